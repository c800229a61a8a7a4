/*
 * Gathers queued user ids into one delimited users.getInfo request and reads the reply into
 * parallel name and id arrays. EnqueueFacebookUser fills the queue, PostEnqueuedFacebookUsers
 * joins it, sizes the arrays and creates the request, then drops the queue. AnswerReceived parses
 * the reply and passes the stored command to the social-network manager. Failures cancel the
 * request and go to the base class's handling.
 */
#include "online/FacebookUsersDownloadManager.h"

#include <string>

#include "framework/XmlDocument.h"
#include "game/FacebookManager.h"
#include "game/Utilities.h"
#include "online/FacebookManagerImpl.h"
#include "online/HTTPMessage.h"
#include "online/NetworkUtils.h"

namespace {

constexpr int kUnknownNameText = 3;
constexpr int32_t kCancelAndHidePopup = 94;
constexpr int32_t kFacebookErrorNetworkProblem = 225;

// Returns an empty string when the menu text is missing.
String UnknownName() {
    const String* text = Utilities::GetMenuString(kUnknownNameText);
    return text != nullptr ? String(*text) : String();
}

} // namespace

FacebookUsersDownloadManager::FacebookUsersDownloadManager(int32_t command) : mCommand(command) {}

FacebookUsersDownloadManager::~FacebookUsersDownloadManager() {
    ClearFacebookUsersList();
}

// The queue is created on first use. Duplicate ids are kept as separate entries and are posted
// twice.
void FacebookUsersDownloadManager::EnqueueFacebookUser(const String& id) {
    if (mQueue == nullptr) {
        mQueue = std::make_unique<std::vector<String>>();
    }
    mQueue->emplace_back(id);
}

void FacebookUsersDownloadManager::PostEnqueuedFacebookUsers() {
    // Joined in one buffer that grows by doubling, each id read once.
    const String delimiter = FacebookManager::GetRequestFieldDelimiter();
    std::u16string units;
    mPosted = 0;
    if (mQueue != nullptr) {
        for (const String& id : *mQueue) {
            // The delimiter goes only between ids. Ids "a", "b", "c" with delimiter "," give
            // "a,b,c" and mPosted 3.
            if (mPosted > 0) {
                units.append(delimiter.GetData(), static_cast<size_t>(delimiter.GetLength()));
            }
            units.append(id.GetData(), static_cast<size_t>(id.GetLength()));
            ++mPosted;
        }
    }
    const String joined(units.data(), static_cast<int32_t>(units.size()));
    // Both arrays get one empty slot per posted id, so ReadUsers can write indices 0 to mPosted-1
    // without growing them.
    mNames.assign(static_cast<size_t>(mPosted), String());
    mIds.assign(static_cast<size_t>(mPosted), String());
    // An empty join creates no request, so AnswerReceived never runs and no command is reported.
    if (!joined.IsEmpty()) {
        String url;
        if (const FacebookManagerImpl* social = FacebookManagerImpl::Get()) {
            url = social->GetUsersInfoRequestString(joined);
        }
        // Signed requests carry the session key: always over https.
        mRequest = std::make_unique<HTTPMessage>(this, HTTPMessage::kUsersGetInfo, url, true, false,
                                                 true, false, false, true);
    }
    // The queue is dropped after posting, so the next batch starts empty.
    ClearFacebookUsersList();
}

void FacebookUsersDownloadManager::CancelRequest() {
    if (mRequest != nullptr) {
        mRequest->CancelRequest();
        mRequest.reset();
    }
    // Zeroing the command means an answer that still arrives later reports command 0.
    mCommand = 0;
}

void FacebookUsersDownloadManager::ClearFacebookUsersList() {
    mQueue.reset();
}

void FacebookUsersDownloadManager::SetPostedCount(int32_t count) {
    mPosted = count;
    mNames.assign(static_cast<size_t>(count), String());
    mIds.assign(static_cast<size_t>(count), String());
}

void FacebookUsersDownloadManager::AnswerReceived(HTTPMessage*, const String& answer) {
    ReadUsers(answer);
    mRequest.reset();
    mAnswered = true;
    // The command is copied before the call, because the manager's handling can cancel requests,
    // and CancelRequest sets mCommand to 0.
    const int32_t command = mCommand;
    if (FacebookManager* social = FacebookManager::Get()) {
        social->OnResponseReceived(command);
    }
}

void FacebookUsersDownloadManager::ReadUsers(const String& answer) {
    VnXMLDocument document;
    document.Parse(answer);
    if (const VnXMLNode* root = NetworkUtils::FindChild(&document, u"users_getInfo_response")) {
        int32_t read = 0;
        // At most mPosted users are read. For example, with 2 posted and 3 user elements in the
        // reply, only the first 2 are kept.
        for (const VnXMLNode* user = root->GetFirstChild(); user != nullptr && read < mPosted;
             user = user->GetNextSibling()) {
            // Text nodes and elements not named "user" are skipped without using up a slot.
            if (user->GetKind() != VnXMLNode::kElement || user->GetValue() == nullptr ||
                std::u16string_view(user->GetValue()) != u"user") {
                continue;
            }
            const VnXMLNode* name = NetworkUtils::FindChild(user, u"name");
            // A name element with no content gets the unknown text as well.
            mNames[static_cast<size_t>(read)] = name != nullptr && name->GetFirstChild() != nullptr
                                                    ? NetworkUtils::FirstChildText(name)
                                                    : UnknownName();
            mIds[static_cast<size_t>(read)] =
                NetworkUtils::FirstChildText(NetworkUtils::FindChild(user, u"uid"));
            ++read;
        }
        // mDownloaded changes only when the root is found, so a reply without it keeps the earlier
        // count.
        mDownloaded = read;
    }
}

void FacebookUsersDownloadManager::RequestFailed(HTTPMessage* message, HTTPErrorType error) {
    // CanRetry is read before CancelRequest destroys the owned request.
    const bool retryable = message != nullptr && message->CanRetry();
    CancelRequest();
    OnRequestFailed(retryable, error);
}

void FacebookUsersDownloadManager::ApplicationRequestError() {
    // Without an answer the names never come: the waiting popup goes and the player is told
    // the social network did not answer, as after a time-out.
    NetworkUtils::ExecuteCommand(kCancelAndHidePopup);
    NetworkUtils::ExecuteCommand(kFacebookErrorNetworkProblem);
}
