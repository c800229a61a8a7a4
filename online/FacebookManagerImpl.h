#pragma once

#include <cstdint>
#include <memory>

#include "game/FacebookManager.h"

class FacebookAuthenticator;
class FacebookFriendsManager;
class FacebookStreamManager;
class FacebookUsersDownloadManager;

// The working social-network manager: opens the platform session with the application key
// and secret (settings) when created, logs the player in (a stored session resumed, or the
// login dialog), owns the request signer and the friends, users and wall-post managers, and
// runs social-network work by command id. Every result comes back through OnResponseReceived,
// which hides the waiting popup, cancels requests, starts the next step or forwards the
// command to the registered social scene. It also looks the friends up on the game server
// in batches of 100 and names and filters leaderboard entries. Without network (connection
// status not reachable) a request only reports 164. Main thread only.
class FacebookManagerImpl : public FacebookManager {
public:
    static constexpr int32_t kLookupBatch = 100;

    FacebookManagerImpl();
    ~FacebookManagerImpl() override;

    static FacebookManagerImpl* Get();

    void OpenSession();
    bool OnCommand(int32_t command) override;
    bool OnMsg(Component* sender, int32_t id, int32_t parameter) override;
    void SendRequest(int32_t command) override;
    void CancelRequest() override;
    bool Logout() override;
    void SetScene(BaseScene* scene) override { mScene = scene; }
    BaseScene* GetScene() const { return mScene; }
    String GetMyUserId() const override { return mMyUserId; }
    String GetMyUsername() const override { return mMyUsername; }
    void SetSuccessCommand(int32_t command) override { mSuccessCommand = command; }
    int32_t GetSuccessCommand() const { return mSuccessCommand; }
    void OnResponseReceived(int32_t command) override;

    bool IsFriend(const String& appId) const override;
    String GetFriendName(const String& appId) const override;
    void SetFriendUsingTheGame(const String& appId) override;
    void SetFriendUniqueId(const String& appId, const String& accountId) override;
    bool HasLookedUpAllFriends() const override;
    bool IsFriendsListLoaded() const override;
    int32_t GetFriendsCount() const override;
    FacebookFriend* GetFacebookFriend(int32_t i) const override;
    String GetFriendName(int32_t i) const override;
    String GetFriendAppId(int32_t i) const override;
    String GetFriendUniqueId(int32_t i) const override;
    bool HasGameInstalledFriend(int32_t i) const override;
    std::shared_ptr<Bitmap> GetFriendProfileBitmap(int32_t i) override;
    String GetFacebookFriendsWithAppUniqueIdList(int32_t maximum) const override;
    void DownloadUsersInfo(int32_t command, const String& ids) override;
    String GetUsernameFromId(const String& id) const override;
    void SendFacebookInvite(const String& ids, const String& text) const override;
    void PermissionDialog(int32_t permission) override;

    String GetInviteFriendsRequestString(const String& ids, const String& text) const;
    String GetUsersInfoRequestString(const String& ids) const;

    FacebookAuthenticator& GetAuthenticator() const { return *mAuthenticator; }
    FacebookFriendsManager* GetFriendsManager() const { return mFriends.get(); }
    FacebookUsersDownloadManager* GetUsersDownload() const { return mUsers.get(); }
    FacebookStreamManager* GetStreamManager() const { return mStream.get(); }
    int32_t GetLookedUpCount() const { return mLookedUp; }

private:
    void OnRequestConnectToFacebook();
    void Authenticated();
    void OnConnected(int32_t status);
    void DownloadFriendsList();
    void ShowFriendsRequestPopup();
    void OnRequestLookUpFriendsWithApp();
    void OnRequestLeaderboardUsernames();
    void OnRequestFilterLeaderboardUsernames();
    void PostOnWall(bool fans);
    void Hide();
    void Forward(int32_t command);

    std::unique_ptr<FacebookAuthenticator> mAuthenticator;
    std::unique_ptr<FacebookFriendsManager> mFriends;
    std::unique_ptr<FacebookUsersDownloadManager> mUsers;
    std::unique_ptr<FacebookStreamManager> mStream;
    String mMyUserId;
    String mMyUsername;
    BaseScene* mScene = nullptr;
    int32_t mSuccessCommand = 0;
    bool mFriendsListLoaded = false;
    int32_t mLookedUp = 0;
};
