#pragma once

#include <cstdint>
#include <memory>

#include "framework/SingleInstance.h"
#include "framework/String.h"

class BaseScene;
class Bitmap;
class Component;
class FacebookFriend;

// The social-network manager as the game sees it. The game's registry creates it through the
// manager factory (the online services supply the working one); reached through Get(). This
// base takes no command and no message, sends nothing, has no user and no friends (so every
// friend is looked up), and forgets the commands handed to it.
class FacebookManager : public SingleInstance<FacebookManager> {
public:
    FacebookManager() = default;
    virtual ~FacebookManager() = default;

    // True when it takes a social scene's command.
    virtual bool OnCommand(int32_t) { return false; }
    // True when it takes a social scene's unhandled message.
    virtual bool OnMsg(Component*, int32_t, int32_t) { return false; }
    virtual void SendRequest(int32_t) {}
    virtual void CancelRequest() {}
    virtual bool Logout() { return false; }
    virtual void SetScene(BaseScene*) {}
    virtual String GetMyUserId() const { return String(); }
    virtual String GetMyUsername() const { return String(); }

    // The command that runs when the manager's current request has ended well.
    virtual void SetSuccessCommand(int32_t) {}
    // A game-server result that continues one of the manager's requests.
    virtual void OnResponseReceived(int32_t) {}

    // Friends: whether a social-network user is a friend of the player, and the friend's
    // name (empty when unknown).
    virtual bool IsFriend(const String&) const { return false; }
    virtual String GetFriendName(const String&) const { return String(); }
    // The game server knows the friend (a user id) as a player, under an account id.
    virtual void SetFriendUsingTheGame(const String&) {}
    virtual void SetFriendUniqueId(const String& /*userId*/, const String& /*accountId*/) {}
    // Whether every friend was looked up on the game server.
    virtual bool HasLookedUpAllFriends() const { return true; }

    // The friends list, in the order the social network gave it (by name). While no list was
    // downloaded these answer as for an empty list. Indexes must lie in 0..count-1.
    virtual bool IsFriendsListLoaded() const { return false; }
    virtual int32_t GetFriendsCount() const { return 0; }
    virtual FacebookFriend* GetFacebookFriend(int32_t) const { return nullptr; }
    virtual String GetFriendName(int32_t) const { return String(); }
    virtual String GetFriendAppId(int32_t) const { return String(); }
    // The friend's game-server account id (empty until looked up).
    virtual String GetFriendUniqueId(int32_t) const { return String(); }
    virtual bool HasGameInstalledFriend(int32_t) const { return false; }
    virtual std::shared_ptr<Bitmap> GetFriendProfileBitmap(int32_t) { return nullptr; }
    // The game-server account ids of the friends that have the game, in list order, joined by
    // ", ", at most `maximum` of them (-1: all; 0 or less: none).
    virtual String GetFacebookFriendsWithAppUniqueIdList(int32_t) const { return String(); }

    // Looks up the names of social-network users (ids joined by ","); `command` is reported
    // to OnResponseReceived when the reply has been read. Afterwards GetUsernameFromId
    // answers the names (the menus' "unknown" text for an id that was not found).
    virtual void DownloadUsersInfo(int32_t /*command*/, const String& /*ids*/) {}
    virtual String GetUsernameFromId(const String&) const { return String(); }
    // Sends a notification to friends (ids joined by ","): command 246 when the social
    // network answered with exactly those ids, 245 otherwise.
    virtual void SendFacebookInvite(const String& /*ids*/, const String& /*text*/) const {}
    // Asks the player for an extended permission (number of the session bridge).
    virtual void PermissionDialog(int32_t) {}

    // The separator of id lists in requests: ",".
    static String GetRequestFieldDelimiter() { return String(u","); }
};
