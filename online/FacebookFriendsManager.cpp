/*
 * Downloads and holds the player's friend records. The constructor starts the friends request, and
 * AnswerReceived routes each reply by its request type. A friends reply is read into a temporary
 * list before it replaces the stored records, so a broken reply keeps the last good list.
 * Invitations go one at a time, and each reply is compared with the ids that were sent. Failures
 * hide the popup, cancel both requests and pass on to the listener base's failure handler.
 */
#include "online/FacebookFriendsManager.h"

#include "framework/XmlDocument.h"
#include "online/FacebookFriendImpl.h"
#include "online/FacebookManagerImpl.h"
#include "online/HTTPMessage.h"
#include "online/NetworkUtils.h"

namespace {

constexpr int32_t kCancelAndHidePopup = 94;
constexpr int32_t kFacebookErrorNetworkProblem = 225;
constexpr int32_t kFriendsInfoDownloaded = 241;
constexpr int32_t kInvitesNotSent = 245;
constexpr int32_t kInvitesSent = 246;

} // namespace

FacebookFriendsManager::FacebookFriendsManager(const String& url)
    : mFriends(new FacebookFriendImpl*[kMaxFriends]()) {
    mFriendsRequest = std::make_unique<HTTPMessage>(this, HTTPMessage::kFriendsQuery, url, true,
                                                    false, true, false, false, false);
}

FacebookFriendsManager::~FacebookFriendsManager() {
    ReleaseFriends();
}

FacebookFriendImpl* FacebookFriendsManager::GetFacebookFriend(int32_t i) const {
    return mFriends[i];
}

const String& FacebookFriendsManager::GetFriendName(int32_t i) const {
    return mFriends[i]->GetName();
}

const String& FacebookFriendsManager::GetFriendAppId(int32_t i) const {
    return mFriends[i]->GetAppId();
}

bool FacebookFriendsManager::HasGameInstalled(int32_t i) const {
    return mFriends[i]->HasGameInstalled();
}

const String& FacebookFriendsManager::GetFriendUniqueId(int32_t i) const {
    return mFriends[i]->GetUniqueId();
}

std::shared_ptr<Bitmap> FacebookFriendsManager::GetFriendProfileBitmap(int32_t i) const {
    return mFriends[i]->GetProfileBitmap();
}

int32_t FacebookFriendsManager::FindFriend(const String& appId) const {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mFriends[i]->GetAppId().Equals(appId)) {
            return i;
        }
    }
    return -1;
}

bool FacebookFriendsManager::IsFriend(const String& appId) const {
    return FindFriend(appId) >= 0;
}

void FacebookFriendsManager::SetFriendUniqueId(int32_t i, const String& accountId) {
    mFriends[i]->SetUniqueId(accountId);
}

void FacebookFriendsManager::SetFriendUsingTheGame(int32_t i) {
    mFriends[i]->SetGameInstalled(true);
}

void FacebookFriendsManager::SendFacebookInvite(const String& recipientIds,
                                                const String& notification) {
    const String ids = NetworkUtils::DigitsOnlyIdList(recipientIds);
    String url;
    if (const FacebookManagerImpl* social = FacebookManagerImpl::Get()) {
        url = social->GetInviteFriendsRequestString(ids, notification);
    }
    // Dropping the earlier invitation first keeps only one under way. mInvitedIds is the text its
    // reply must echo for 246. Without a manager the URL stays empty, and the message is still
    // created with it.
    mInviteRequest.reset();
    mInvitedIds = ids;
    mInviteRequest = std::make_unique<HTTPMessage>(this, HTTPMessage::kNotificationsSend, url, true,
                                                   false, true, false, false, false);
}

void FacebookFriendsManager::CancelRequest() {
    // Each request is cancelled before it is freed, and a missing one is skipped, so a second call
    // does nothing.
    if (mInviteRequest != nullptr) {
        mInviteRequest->CancelRequest();
        mInviteRequest.reset();
    }
    if (mFriendsRequest != nullptr) {
        mFriendsRequest->CancelRequest();
        mFriendsRequest.reset();
    }
}

void FacebookFriendsManager::ReleaseFriends() {
    // Deletes the first mCount records but leaves mCount as it is, which is why OnFriendsReply
    // sets it to zero right after calling this.
    for (int32_t i = 0; i < mCount; ++i) {
        delete mFriends[i];
        mFriends[i] = nullptr;
    }
}

void FacebookFriendsManager::AnswerReceived(HTTPMessage* message, const String& answer) {
    // Replies of any other type, or with no message, are ignored.
    if (message != nullptr && message->GetType() == HTTPMessage::kFriendsQuery) {
        OnFriendsReply(message, answer);
    } else if (message != nullptr && message->GetType() == HTTPMessage::kNotificationsSend) {
        OnInviteReply(message, answer);
    }
}

bool FacebookFriendsManager::ReadFriends(const String& answer,
                                         std::vector<FacebookFriendImpl*>& friends) {
    VnXMLDocument document;
    document.Parse(answer);
    const VnXMLNode* root = NetworkUtils::FindChild(&document, u"fql_query_response");
    if (root == nullptr) {
        return false;
    }
    // Stops after kMaxFriends users even when the reply lists more; the later users are never
    // read.
    for (const VnXMLNode* user = root->GetFirstChild();
         user != nullptr && static_cast<int32_t>(friends.size()) < kMaxFriends;
         user = user->GetNextSibling()) {
        // Text, comments and elements other than "user" are skipped and do not count toward the
        // limit.
        if (user->GetKind() != VnXMLNode::kElement || user->GetValue() == nullptr ||
            std::u16string_view(user->GetValue()) != u"user") {
            continue;
        }
        const int32_t presence = NetworkUtils::ExtractOnlinePresence(*user);
        // The id must be a social-network id (decimal digits): it goes into later requests.
        const String appId = NetworkUtils::DigitsOnly(
            NetworkUtils::FirstChildText(NetworkUtils::FindChild(user, u"uid")));
        const String name = NetworkUtils::FirstChildText(NetworkUtils::FindChild(user, u"name"));
        const String picture =
            NetworkUtils::FirstChildText(NetworkUtils::FindChild(user, u"pic_square"));
        // A friend is online only when presence is active, and game-installed always starts false.
        // A picture address that is not http or https is emptied by the record's constructor.
        friends.push_back(new FacebookFriendImpl(
            appId, name, presence == NetworkUtils::kPresenceActive, false, picture));
    }
    return true;
}

void FacebookFriendsManager::OnFriendsReply(HTTPMessage* message, const String& answer) {
    // Read into a temporary list first: for a reply without the root nothing is released, and the
    // old records stay.
    std::vector<FacebookFriendImpl*> friends;
    if (!ReadFriends(answer, friends)) {
        // Handled like a broken connection; whether it may be retried comes from the message
        // itself.
        RequestFailed(message, kUnexpectedReply);
        return;
    }
    ReleaseFriends();
    mCount = 0;
    for (FacebookFriendImpl* record : friends) {
        mFriends[mCount++] = record;
    }
    NetworkUtils::ReportToSocialManager(kFriendsInfoDownloaded);
}

void FacebookFriendsManager::OnInviteReply(HTTPMessage*, const String& answer) {
    // The invitation is over whatever the reply says, so a new one may start.
    mInviteRequest.reset();
    VnXMLDocument document;
    document.Parse(answer);
    const VnXMLNode* root = NetworkUtils::FindChild(&document, u"notifications_send_response");
    if (root == nullptr) {
        // A reply without the root is reported as not retryable.
        Fail(false, kUnexpectedReply);
        return;
    }
    // An exact text match is needed: invited "12,34" with a reply of "12" gives 245, and so does
    // an empty reply element.
    const bool sent =
        root->GetFirstChild() != nullptr && NetworkUtils::FirstChildText(root).Equals(mInvitedIds);
    NetworkUtils::ReportToSocialManager(sent ? kInvitesSent : kInvitesNotSent);
}

void FacebookFriendsManager::RequestFailed(HTTPMessage* message, HTTPErrorType error) {
    Fail(message != nullptr && message->CanRetry(), error);
}

void FacebookFriendsManager::Fail(bool retryable, HTTPErrorType error) {
    // The popup is hidden first, then both requests stop, and then the base handler learns of the
    // failure.
    NetworkUtils::ExecuteCommand(kCancelAndHidePopup);
    CancelRequest();
    OnRequestFailed(retryable, error);
}

void FacebookFriendsManager::ApplicationRequestError() {
    // Only reports the network problem; both requests are left as they are.
    NetworkUtils::ExecuteCommand(kFacebookErrorNetworkProblem);
}
