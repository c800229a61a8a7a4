#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"
#include "framework/String.h"

class BaseScene;
class Component;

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
};
