/*
 * Sends one wall post in two steps. The permission check request is created at construction, and
 * the post request is created only by StartPost. AnswerReceived sorts replies by message type: a
 * permission reply either starts the post or sets the waiting flag and opens the permission dialog
 * through the social-network manager. A post reply is checked for its root and reported as success
 * or failure. OnMsg takes the dialog's result and resumes or fails the post. The two owned
 * requests are the only work in flight, and CancelRequest stops and drops both.
 */
#include "online/FacebookStreamManager.h"

#include "framework/XmlDocument.h"
#include "game/FacebookManager.h"
#include "game/popups/PopupManager.h"
#include "graphics/Messages.h"
#include "online/HTTPMessage.h"
#include "online/NetworkUtils.h"
#include "services/VnFacebookConnect.h"

namespace {

constexpr int32_t kFacebookErrorNetworkProblem = 225;
constexpr int32_t kPostSuccess = 238;
constexpr int32_t kPostFail = 239;

} // namespace

FacebookStreamManager::FacebookStreamManager(const String& permissionUrl, const String& postUrl,
                                             int32_t postType)
    : mPostUrl(postUrl), mPostType(postType) {
    mPermissionRequest = std::make_unique<HTTPMessage>(
        this, HTTPMessage::kHasAppPermission, permissionUrl, true, false, true, false, false, true);
}

FacebookStreamManager::~FacebookStreamManager() = default;

// FindSubstring returns a negative index when the placeholder is absent, so the text is then left
// unchanged. For example, text "a {x} {x}" with placeholder "{x}" and value "1" becomes "a 1 {x}".
void FacebookStreamManager::ReplaceFirst(String& text, const String& placeholder,
                                         const String& value) {
    const int32_t at = text.FindSubstring(placeholder, 0);
    if (at >= 0) {
        text.ReplaceStringAt(at, value, placeholder.GetLength());
    }
}

// Any earlier post request is replaced. This runs from a granted permission reply and from a
// dialog that was not cancelled.
void FacebookStreamManager::StartPost() {
    mPostRequest = std::make_unique<HTTPMessage>(this, mPostType, mPostUrl, true, false, true,
                                                 false, false, false);
}

bool FacebookStreamManager::IsPermissionGranted(const String& answer) {
    VnXMLDocument document;
    document.Parse(answer);
    const VnXMLNode* root = NetworkUtils::FindChild(&document, u"users_hasAppPermission_response");
    // The first child text must read exactly 1, so "0", an empty answer or a missing root all give
    // false.
    return root != nullptr && NetworkUtils::FirstChildText(root).ToLong() == 1;
}

bool FacebookStreamManager::IsPosted(const String& answer, int32_t postType) {
    VnXMLDocument document;
    document.Parse(answer);
    // Every type other than kStreamPublish is checked against the comments root.
    const char16_t* rootName = postType == HTTPMessage::kStreamPublish ? u"stream_publish_response"
                                                                       : u"comments_add_response";
    return NetworkUtils::FindChild(&document, rootName) != nullptr;
}

void FacebookStreamManager::AnswerReceived(HTTPMessage* message, const String& answer) {
    // A null message gives -1, which matches neither branch, so its answer is ignored.
    const int32_t type = message != nullptr ? message->GetType() : -1;
    if (type == HTTPMessage::kHasAppPermission) {
        // No answer counts as no permission: the player is asked.
        const bool granted = IsPermissionGranted(answer);
        // The permission request is dropped in both outcomes, so a later CancelRequest only has
        // the post request to stop.
        mPermissionRequest.reset();
        if (granted) {
            StartPost();
        } else {
            // This flag is what lets OnMsg accept the dialog's result. Without it the result would
            // be ignored and the post would never start or fail.
            mWaitingForPermission = true;
            if (PopupManager* popups = PopupManager::Get()) {
                // The popup's softkeys stay cleared while the dialog is up and are restored in
                // OnMsg.
                popups->ClearCurrentPopupSoftkeys();
            }
            if (FacebookManager* social = FacebookManager::Get()) {
                social->PermissionDialog(VnFacebookConnect::kPublishStream);
            }
        }
        return;
    }
    if (type == HTTPMessage::kStreamPublish || type == HTTPMessage::kCommentAdd) {
        const bool posted = IsPosted(answer, type);
        // The request is dropped before reporting, so IsPosting is already false when the social
        // manager handles 238 or 239.
        mPostRequest.reset();
        NetworkUtils::ReportToSocialManager(posted ? kPostSuccess : kPostFail);
    }
}

bool FacebookStreamManager::OnMsg(Component*, int32_t id, int32_t parameter) {
    // Returning false leaves other messages, or a result nobody is waiting for, to other handlers.
    if (id != FrameworkMsg::kSocialPermissionFinished || !mWaitingForPermission) {
        return false;
    }
    mWaitingForPermission = false;
    if (PopupManager* popups = PopupManager::Get()) {
        popups->UpdateCurrentPopupSoftkeys();
    }
    // Every parameter other than kCancelled counts as permission given and starts the post.
    if (parameter == VnFacebookConnect::kCancelled) {
        NetworkUtils::ReportToSocialManager(kPostFail);
    } else {
        StartPost();
    }
    return true;
}

void FacebookStreamManager::CancelRequest() {
    if (mPermissionRequest != nullptr) {
        mPermissionRequest->CancelRequest();
        mPermissionRequest.reset();
    }
    if (mPostRequest != nullptr) {
        mPostRequest->CancelRequest();
        mPostRequest.reset();
    }
}

void FacebookStreamManager::RequestFailed(HTTPMessage* message, HTTPErrorType error) {
    // CanRetry is read before CancelRequest, because CancelRequest destroys the owned request
    // objects, and the message may be one of them.
    const bool retryable = message != nullptr && message->CanRetry();
    CancelRequest();
    OnRequestFailed(retryable, error);
}

void FacebookStreamManager::ApplicationRequestError() {
    NetworkUtils::ExecuteCommand(kFacebookErrorNetworkProblem);
}
