#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/FakeGameServer.h"

namespace test {

// A game world behind a fake game server: it answers every request of the game as a game
// server would, from accounts, friends, inboxes, parties and leaderboards the test sets up,
// and keeps what the requests change (scores posted, messages marked read or deleted,
// invitations answered). Installed on a server at construction; it must outlive the server's
// use. Texts are UTF-8 as the server decodes them from the requests; its replies carry them one
// byte a character (Latin-1), as the game reads them, a character beyond Latin-1 as "?".
//
//   test::FakeGameWorld world(server);
//   world.AddAccount("fb1", "acc1", 120);
//   world.AddInvitation("acc1", {"m1", "fb2", "p1", 5, {"fb1", "fb2"}});
//   ... the game logs in and reads its inbox ...
//   world.MessageIds("acc1") == {"m1"}
class FakeGameWorld {
public:
    struct Account {
        std::string socialId;
        std::string accountId;
        int32_t fans = 0;
    };
    // One inbox message; `results` of a co-op result are "user id:instrument:score".
    struct Message {
        std::string id;
        std::string creator; // the party creator (invitation)
        std::string partyId; // (invitation)
        int32_t songId = 0;
        std::vector<std::string> players; // user ids (invitation)
        std::vector<std::string> results; // (co-op result)
        bool read = false;
        std::string title = "Hit";
        std::string band = "Band";
        int32_t packSellId = -1;
        std::string date = "2010-05-01";
        int32_t totalScore = 0;
        int32_t totalFans = 0;
    };
    // A party: the instruments still free (bass 1, drums 2, guitar 4, vocals 8).
    struct Party {
        int32_t freeInstruments = 15;
    };

    explicit FakeGameWorld(FakeGameServer& server);

    void AddAccount(const std::string& socialId, const std::string& accountId, int32_t fans);
    void SetFans(const std::string& accountId, int32_t fans);
    void AddInvitation(const std::string& accountId, const Message& message);
    void AddCoopResult(const std::string& accountId, const Message& message);
    // A raw inbox element (for elements a game server should not send).
    void AddRawElement(const std::string& accountId, const std::string& element);
    void AddParty(const std::string& partyId, int32_t freeInstruments);
    // A names the name filter refuses.
    void RefuseName(const std::string& name);

    // The ids of an account's inbox in order, with "*" after a read one.
    std::vector<std::string> MessageIds(const std::string& accountId) const;
    // Scores posted: "account song instrument points".
    std::vector<std::string> PostedScores() const;
    // Invitation answers: "account message party accept|decline".
    std::vector<std::string> InvitationAnswers() const;
    // Devices reported: "mtxUpdate account ..." or "mtxUpdate2 account ...".
    std::vector<std::string> DeviceReports() const;

private:
    std::string Serve(const GameServerCall& call);
    std::string Login(const std::vector<std::string>& p);
    std::string Register(const std::vector<std::string>& p);
    std::string Lookup(const std::vector<std::string>& ids);
    std::string Inbox(const std::string& accountId) const;
    std::string Ranking(const std::vector<std::string>& p, bool song, bool friends);
    std::string Element(const Message& message, bool coop) const;
    const Account* FindBySocialId(const std::string& socialId) const;
    const Account* FindByAccountId(const std::string& accountId) const;

    mutable std::mutex mLock;
    std::vector<Account> mAccounts;
    struct Entry {
        bool coop;
        Message message;
        std::string raw;
    };
    std::map<std::string, std::vector<Entry>> mInboxes;
    std::map<std::string, Party> mParties;
    std::set<std::string> mRefused;
    std::vector<std::string> mScores;
    std::vector<std::string> mAnswers;
    std::vector<std::string> mDevices;
};

} // namespace test
