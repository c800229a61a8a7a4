#pragma once

// The records the game-server replies write into, for the online tests: a social-network
// manager of the test (friends, the player's own id and name, and a log of what it was asked),
// the working online profile and inbox, and the leaderboard store.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/String.h"
#include "game/FacebookManager.h"
#include "game/LeaderboardResult.h"
#include "online/CircuitInboxImpl.h"
#include "online/NetworkProfileImpl.h"
#include "tests/support/HTTPTestSupport.h"

namespace test {

// A social-network manager whose friends and own identity the test sets; it records the
// requests, success commands and forwarded results handed to it, and the friends the game
// server reported.
class TestSocial : public FacebookManager {
public:
    String GetMyUserId() const override { return Latin1(myUserId); }
    String GetMyUsername() const override { return Latin1(myName); }
    bool IsFriend(const String& userId) const override { return friends.count(Bytes(userId)) > 0; }
    String GetFriendName(const String& userId) const override {
        const auto found = friends.find(Bytes(userId));
        return found != friends.end() ? Latin1(found->second) : String();
    }
    void SendRequest(int32_t command) override { requests.push_back(command); }
    void SetSuccessCommand(int32_t command) override { successCommands.push_back(command); }
    void OnResponseReceived(int32_t command) override { responses.push_back(command); }
    void SetFriendUsingTheGame(const String& userId) override {
        usingTheGame.push_back(Bytes(userId));
    }
    void SetFriendUniqueId(const String& userId, const String& accountId) override {
        accounts[Bytes(userId)] = Bytes(accountId);
    }
    bool HasLookedUpAllFriends() const override { return lookedUpAll; }

    std::string myUserId = "me";
    std::string myName = "Ann";
    std::map<std::string, std::string> friends = {{"f1", "Bea"}, {"f2", "Cid"}};
    bool lookedUpAll = true;
    std::vector<int32_t> requests;
    std::vector<int32_t> successCommands;
    std::vector<int32_t> responses;
    std::vector<std::string> usingTheGame;
    std::map<std::string, std::string> accounts;
};

// The live records of the online services, made in the registry's order after whatever the
// test made before (so Get() answers these).
struct OnlineRecords {
    TestSocial social;
    LeaderboardResult leaderboard;
    NetworkProfileImpl profile;
    CircuitInboxImpl inbox;
};

} // namespace test
