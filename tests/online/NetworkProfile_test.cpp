// The online profile: save segment 4 byte for byte in a real save file and read back by the
// next run, logging out, the read state of inbox messages, and read marks sent to the fake
// game server, kept while the client cannot take them and sent with the next mark.
#include "online/NetworkProfileImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/DRXDecoder.h"
#include "online/CircuitInboxMessageExtractor.h"
#include "tests/game/ProfileTestSupport.h"
#include "tests/support/GameClientRig.h"
#include "tests/support/OnlineRecords.h"

namespace {

using profiletest::Bytes;
using profiletest::Launch;
using profiletest::TempFolder;
using profiletest::TestTracker;

// The flag of the network profile segment sits at the offset given for it by the test support
// table, as a 32-bit word read with Le32; the segment's body starts right after those four bytes.
constexpr size_t kProfileFlag = profiletest::kFlagOffset[FileManager::kNetworkProfile];
constexpr size_t kProfileBody = kProfileFlag + 4;

String Text(const std::string& text) {
    return test::Latin1(text);
}

// Appends the low size bytes of value, most significant first: value 0x01020304 with size 4 gives
// 01 02 03 04, and 'a' with size 2 gives 00 61.
void PutBe(Bytes& bytes, uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// The body segment 4 must hold: fans, the id's length, 20, then 20 big-endian units.
Bytes ExpectedBody(int32_t fans, const std::string& storedId) {
    // The body is 4 + 4 + 4 + 20 × 2 = 52 bytes, the same 52 the save test compares and the empty
    // segment below holds; storedId must have at most 20 characters.
    Bytes body;
    // A negative fan count goes through the unsigned cast, so -7 is written as FF FF FF F9.
    PutBe(body, static_cast<uint32_t>(fans), 4);
    PutBe(body, static_cast<uint32_t>(storedId.size()), 4);
    PutBe(body, 20, 4);
    // Unused places are filled with the character '0', so "ab3de" is stored as ab3de and fifteen
    // '0' characters, while its length field stays 5.
    const std::string padded = storedId + std::string(20 - storedId.size(), '0');
    for (const char c : padded) {
        PutBe(body, static_cast<uint8_t>(c), 2);
    }
    return body;
}

// Each case saves in one run, then opens a second run over the same folder and checks what it
// reads. An id of 21 characters does not fit the 20 places, so nothing of it is stored.
TEST(NetworkProfile, SegmentFourByteForByteAndBackInTheNextRun) {
    const struct {
        const char* name;
        std::string id;
        std::string stored; // what the segment keeps
        int32_t fans;
    } cases[] = {
        {"no last login", "", "", 0},
        {"five characters", "ab3de", "ab3de", 120},
        {"twenty characters", "12345678901234567890", "12345678901234567890", -7},
        {"twenty-one characters do not fit", "123456789012345678901", "", 0x01020304},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        TestTracker events;
        {
            // The braces end the first run's objects before the second run starts over the same
            // folder.
            Launch run(folder, false);
            NetworkProfileImpl profile;
            run.files->OnLoad();
            run.EnterMainMenu();
            profile.SetTotalFans(c.fans);
            profile.SetLastLoginAccountId(Text(c.id));
            // The account id is not part of the body checked below.
            profile.SetAccountId(Text("acc")); // never saved
            ASSERT_TRUE(run.Save()) << c.name;
            const Bytes file = folder.Read("a2");
            // The whole save file always has this size, whatever the profile holds.
            ASSERT_EQ(file.size(), 8672u);
            EXPECT_EQ(profiletest::Le32(file, kProfileFlag), 1u) << c.name;
            EXPECT_EQ(Bytes(file.begin() + kProfileBody, file.begin() + kProfileBody + 52),
                      ExpectedBody(c.fans, c.stored))
                << c.name;
        }
        Launch run(folder, false);
        NetworkProfileImpl profile;
        run.files->OnLoad();
        EXPECT_EQ(profile.GetTotalFans(), c.fans) << c.name;
        EXPECT_EQ(test::Bytes(profile.GetLastLoginAccountId()), c.stored) << c.name;
        // Though the first run was logged in, the reloaded profile is not.
        EXPECT_FALSE(profile.IsLoggedIn()) << c.name << ": every run starts logged out";
    }
}

// Fans set before loading survive both a missing save file and a 52-byte segment that is read with
// nothing written to it, and the last login id stays empty.
TEST(NetworkProfile, ASegmentWithoutValidDataLeavesTheDefaults) {
    TempFolder folder;
    TestTracker events;
    Launch run(folder, false);
    NetworkProfileImpl profile;
    profile.SetTotalFans(55);
    run.files->OnLoad(); // no file at all
    EXPECT_EQ(profile.GetTotalFans(), 55);
    FileSegmentStream segment(52);
    segment.SetMode(FileSegmentStream::kRead);
    profile.Read(&segment);
    EXPECT_EQ(profile.GetTotalFans(), 55);
    EXPECT_TRUE(profile.GetLastLoginAccountId().IsEmpty());
}

// LogOut clears the account id, user id and last login id, but keeps the user name, the total
// fans, the fans gained and the invitation count.
TEST(NetworkProfile, LogOutKeepsTheNameAndTheFans) {
    NetworkProfileImpl profile;
    EXPECT_EQ(NetworkProfileImpl::Get(), &profile);
    EXPECT_FALSE(profile.IsLoggedIn());
    profile.SetAccountId(Text("acc"));
    profile.SetUserId(Text("u1"));
    profile.SetUserName(Text("Ann"));
    profile.SetTotalFans(300);
    profile.SetFansGained(20);
    profile.SetInviteMsgCount(2);
    profile.SetLastLoginAccountId(Text("acc"));
    EXPECT_TRUE(profile.IsLoggedIn());
    profile.LogOut();
    EXPECT_FALSE(profile.IsLoggedIn());
    EXPECT_EQ(test::Bytes(profile.GetAccountId()), "");
    EXPECT_EQ(test::Bytes(profile.GetUserId()), "");
    EXPECT_EQ(test::Bytes(profile.GetLastLoginAccountId()), "");
    EXPECT_EQ(test::Bytes(profile.GetUserName()), "Ann");
    EXPECT_EQ(profile.GetTotalFans(), 300);
    EXPECT_EQ(profile.GetFansGained(), 20);
    EXPECT_EQ(profile.GetNewInviteMsgCount(), 2);
}

// Builds an inbox message by decoding one object text: the second field is the message id and the
// third its state, which the test below shows as unread for "N" and read for "R".
std::unique_ptr<CircuitInboxMessage> Invitation(const std::string& id, const std::string& state) {
    DRXDecoder decoder;
    decoder.Decode(Text("0~" + id + "~" + state + "~d~Hit#Band~-1~5~f2~p9~1~f1"),
                   DRXDecoder::kObject);
    return std::unique_ptr<CircuitInboxMessage>(CircuitInboxMessageExtractor::Extract(decoder));
}

// The account id 42 set here is the first parameter of every call the server records.
class ReadMarkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mServer.IsRunning()) << mServer.Error();
        ASSERT_TRUE(mRig.ReadThreadStarted());
        mRecords.profile.SetAccountId(Text("42"));
    }
    // Lists each server call as its method and parameters, and expects every call to have no
    // recorded problem.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& call : mServer.Calls()) {
            EXPECT_EQ(call.problem, "");
            lines.push_back(call.method + " " + call.params);
        }
        return lines;
    }
    // Ticks until the client has no request pending; false if that never happens.
    bool Idle() {
        return mRig.TickUntil([&] { return !mRig.client->IsPending(); });
    }

    test::FakeGameServer mServer;
    test::GameClientRig mRig{mServer};
    test::OnlineRecords mRecords;
};

TEST_F(ReadMarkTest, AMarkGoesToTheServerAndTheMessageIsReadAtOnce) {
    const auto fresh = Invitation("m1", "N");
    const auto read = Invitation("m0", "R");
    EXPECT_FALSE(mRecords.profile.IsMsgRead(fresh.get()));
    EXPECT_TRUE(mRecords.profile.IsMsgRead(read.get()));
    EXPECT_FALSE(mRecords.profile.IsMsgRead(nullptr));

    // The mark counts as read locally at once. Nothing waits because the client takes the request
    // straight away, and the reply turns into command 214.
    mRecords.profile.SetMsgToRead(fresh.get());
    EXPECT_TRUE(mRecords.profile.IsMsgRead(fresh.get())) << "without waiting for the server";
    EXPECT_EQ(mRecords.profile.GetWaitingReadMarkCount(), 0);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"markReadMessagesSocial 42|STRING, m1"}));
    EXPECT_EQ(mRig.Commands(), (std::vector<int32_t>{214}));
}

TEST_F(ReadMarkTest, AMarkTheClientCannotTakeWaitsForTheNextOne) {
    const auto first = Invitation("m1", "N");
    const auto second = Invitation("m2", "N");
    // A request pending and a follow-up held: a third request would be dropped.
    ASSERT_EQ(mRig.client->Process(DRXRequest::kGetSocialFansRanking, Text("42|"), 30000, 30000),
              TWDRXClientImpl::Outcome::kSent);
    ASSERT_EQ(mRig.client->Process(DRXRequest::kMtxUpdate2, Text("42|900"), 30000, 30000),
              TWDRXClientImpl::Outcome::kHeld);
    mRecords.profile.SetMsgToRead(first.get());
    EXPECT_TRUE(mRecords.profile.IsMsgRead(first.get()));
    EXPECT_TRUE(mRecords.profile.IsReadMarkWaiting(Text("m1")));
    // Marking the same message again does not add a second waiting id.
    mRecords.profile.SetMsgToRead(first.get()); // marked again: one id waits
    EXPECT_EQ(mRecords.profile.GetWaitingReadMarkCount(), 1);
    ASSERT_TRUE(Idle());

    // The next mark carries the waiting m1 along with m2 in one call, the third after the ranking
    // request and the held update.
    mRecords.profile.SetMsgToRead(second.get());
    EXPECT_EQ(mRecords.profile.GetWaitingReadMarkCount(), 0);
    ASSERT_TRUE(Idle());
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "markReadMessagesSocial 42|STRING, m1, m2");

    // Without the network the mark waits too; logging out forgets it with the account.
    mRig.SetConnectionStatus(VnConnectionManager::kNotReachable);
    mRecords.profile.SetMsgToRead(first.get());
    EXPECT_TRUE(mRecords.profile.IsReadMarkWaiting(Text("m1")));
    mRecords.profile.LogOut();
    EXPECT_EQ(mRecords.profile.GetWaitingReadMarkCount(), 0);
}

} // namespace
