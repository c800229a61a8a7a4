#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/String.h"
#include "online/ApplicationHTTPRequestListener.h"

class FacebookFriendImpl;
class Bitmap;
class HTTPMessage;

// The player's friends on the social network: the whole list in one signed request (started
// by the constructor), parsed from the "fql_query_response" reply into at most kMaxFriends
// records in reply order; then 241 to the social-network manager. A reply without that root
// fails like a broken connection and keeps the last good list. Also sends one invitation
// notification at a time (246 when the reply lists exactly the invited ids, 245 otherwise).
// Failures hide the waiting popup (94), stop both requests and report 225. Main thread only.
class FacebookFriendsManager : public ApplicationHTTPRequestListener {
public:
    static constexpr int32_t kMaxFriends = 5000;

    explicit FacebookFriendsManager(const String& url);
    ~FacebookFriendsManager() override;
    FacebookFriendsManager(const FacebookFriendsManager&) = delete;
    FacebookFriendsManager& operator=(const FacebookFriendsManager&) = delete;

    int32_t GetFriendsCount() const { return mCount; }
    // Index i in 0..count-1 (callers check).
    FacebookFriendImpl* GetFacebookFriend(int32_t i) const;
    const String& GetFriendName(int32_t i) const;
    const String& GetFriendAppId(int32_t i) const;
    bool HasGameInstalled(int32_t i) const;
    const String& GetFriendUniqueId(int32_t i) const;
    std::shared_ptr<Bitmap> GetFriendProfileBitmap(int32_t i) const;
    bool IsFriend(const String& appId) const;
    // The first friend with that id, or -1.
    int32_t FindFriend(const String& appId) const;
    void SetFriendUniqueId(int32_t i, const String& accountId);
    void SetFriendUsingTheGame(int32_t i);

    // Recipient ids are joined by ","; only ids of decimal digits are sent.
    void SendFacebookInvite(const String& recipientIds, const String& notification);
    void CancelRequest();
    void ReleaseFriends();

    // Reads a friends reply into new records (at most kMaxFriends, in reply order); false,
    // with no record made, when the reply has no "fql_query_response" root.
    static bool ReadFriends(const String& answer, std::vector<FacebookFriendImpl*>& friends);

    void AnswerReceived(HTTPMessage* message, const String& answer) override;
    void RequestFailed(HTTPMessage* message, HTTPErrorType error) override;
    void ApplicationRequestError() override;

private:
    void OnFriendsReply(HTTPMessage* message, const String& answer);
    void OnInviteReply(HTTPMessage* message, const String& answer);
    // The failure rule, decided on the failed request's retryable flag read before it went.
    void Fail(bool retryable, HTTPErrorType error);

    int32_t mCount = 0;
    std::unique_ptr<FacebookFriendImpl*[]> mFriends;
    std::unique_ptr<HTTPMessage> mFriendsRequest;
    std::unique_ptr<HTTPMessage> mInviteRequest;
    String mInvitedIds;
};
