// The network result controller with the real popup queue, request popup and command handler,
// the working online profile and a game-server client against the fake game server: the
// command table (popup, closing command, social-network step), the leaderboard road with its
// time-out and retry, and the login result message with its device report and fans
// achievements.
#include "online/NetworkPopupControllerImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/CommandIds.h"
#include "game/DeviceServices.h"
#include "game/GameCommandHandler.h"
#include "game/Rewards.h"
#include "game/popups/Popup.h"
#include "game/popups/PopupManager.h"
#include "game/popups/ProfileContext.h"
#include "game/popups/PromptPopup.h"
#include "game/popups/RequestPopup.h"
#include "online/DRXRequests.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/FakeGameWorld.h"
#include "tests/support/GameClientRig.h"
#include "tests/support/OnlineRecords.h"

namespace {

using test::Bytes;
using test::Latin1;
using C = CommandIds;

// The game's command handler, noting the hide command of the popup each close took away
// (-1 when nothing was on screen).
class ClosingHandler : public GameCommandHandler {
public:
    int32_t Execute(int32_t command) override {
        if (command == C::cmdCancelAndHidePopup) {
            const Popup* shown = NetworkPopupControllerImpl::Current();
            closes.push_back(shown != nullptr ? shown->GetCommandWhenHidden() : -1);
        }
        return GameCommandHandler::Execute(command);
    }
    std::vector<int32_t> closes;
};

// The online fans the rewards see, and the achievement popups they ask for.
class Context : public ProfileContext {
public:
    int32_t GetOnlineFans() const override { return onlineFans; }
    void ShowPopup(const ProfilePopup& popup) override { popups.push_back(popup); }
    int32_t onlineFans = 0;
    std::vector<ProfilePopup> popups;
};

class PushToken : public DeviceServices {
public:
    String GetPushDeviceToken() override { return Latin1(token); }
    std::string token;
};

// "wait 30 s0 cancel 217", "msg 32 s0 sel 93 hide 41 volatile", "choice 37 s1 171/94": the
// kind, popup text (its number for "text <n>"), style and commands of a queued popup.
std::string Describe(const Popup* p) {
    std::string text = p->GetMessage() != nullptr ? Bytes(*p->GetMessage()) : "";
    if (text.rfind("text ", 0) == 0) {
        text = text.substr(5);
    }
    text += " s" + std::to_string(p->GetType());
    if (const auto* prompt = dynamic_cast<const PromptPopup*>(p)) {
        EXPECT_EQ(prompt->GetChoiceTextIds(), (std::vector<int32_t>{0, 1}));
        const std::vector<int32_t>& commands = prompt->GetChoiceCommands();
        EXPECT_EQ(commands.size(), 2u);
        return commands.size() != 2 ? "choice " + text
                                    : "choice " + text + " " + std::to_string(commands[0]) + "/" +
                                          std::to_string(commands[1]);
    }
    if (p == RequestPopup::Get()) {
        // Every waiting popup is volatile and silent, and cancelled by its clear key.
        EXPECT_TRUE(p->IsVolatile() && !p->IsSoundFlagSet() && p->IsClearEnabled() &&
                    !p->IsSelectEnabled())
            << text;
        text = "wait " + text + " cancel " + std::to_string(p->GetClearCommand());
        if (p->GetCommandWhenShown() != 0) {
            text += " shown " + std::to_string(p->GetCommandWhenShown());
        }
        return p->GetCommandWhenHidden() != 0
                   ? text + " hide " + std::to_string(p->GetCommandWhenHidden())
                   : text;
    }
    EXPECT_TRUE(p->IsSelectEnabled() && !p->IsClearEnabled()) << text;
    text = "msg " + text + " sel " + std::to_string(p->GetSelectCommand()) + " hide " +
           std::to_string(p->GetCommandWhenHidden());
    return text + (p->IsVolatile() ? " volatile" : "") + (p->IsSoundFlagSet() ? "" : " mute");
}

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mServer.IsRunning()) << mServer.Error();
        ASSERT_TRUE(mRig.ReadThreadStarted());
        ASSERT_EQ(NetworkPopupController::Get(), &mController);
        mRecords.profile.SetAccountId(Latin1("42"));
        mRecords.profile.SetUserName(Latin1("Ann"));
        ProfileContext::Install(&mContext);
        DeviceServices::Install(&mDevice);
    }
    void TearDown() override {
        ProfileContext::Install(nullptr);
        DeviceServices::Install(nullptr);
        mServer.Http().Release();
    }

    std::vector<std::string> Screen() const {
        std::vector<std::string> popups;
        if (const Popup* active = mPopups.GetActivePopup()) {
            popups.push_back(Describe(active));
        }
        for (int32_t i = 0; i < mPopups.GetPendingCount(); ++i) {
            popups.push_back(Describe(mPopups.GetPending(i)));
        }
        return popups;
    }
    // Back to an empty screen with nothing noted.
    void Clear() {
        mPopups.ReleaseCurrentPopup();
        mPopups.RemovePendingPopups();
        mHandler.closes.clear();
        mRecords.social.requests.clear();
        mRecords.social.successCommands.clear();
        mRecords.social.responses.clear();
    }
    bool Idle() {
        return mRig.TickUntil([&] { return !mRig.client->IsPending(); });
    }

    test::FakeGameServer mServer;
    test::FakeGameWorld mWorld{mServer};
    test::GameClientRig mRig{mServer};
    // Popup texts "text <i>" but for the pieces of the login message; menu texts for the
    // achievement popups.
    gametest::TextPackages mTexts{{},
                                  u"...",
                                  330,
                                  {{17, u"Welcome"},
                                   {39, u"You gained [x] fans"},
                                   {40, u"new invitations"},
                                   {41, u"new invitation"}}};
    RequestPopup mRequest;
    PopupManager mPopups;
    ClosingHandler mHandler;
    test::OnlineRecords mRecords;
    Context mContext;
    PushToken mDevice;
    Rewards mRewards;
    NetworkPopupControllerImpl mController;
};

TEST_F(ControllerTest, EveryCommandOfTheTable) {
    // before: a request command run first (its waiting popup on screen), 0 for an empty screen.
    // closes: the hide command each close found on the popup it took away (-1: none there).
    // social: what the social-network manager was handed.
    const struct Case {
        int32_t before;
        int32_t command;
        bool handled;
        std::vector<int32_t> closes;
        std::vector<std::string> screen;
        std::string social = "";
    } cases[] = {
        {0, 47, true, {-1}, {}, "response 47"},
        // A ranking too long for a board: its own message, no retry.
        {208, 35, true, {0}, {"msg 63 s1 sel 94 hide 0 volatile mute"}},
        {0, 159, false, {}, {}},
        {0, 162, false, {}, {}},
        {204, 163, true, {0}, {}},
        {0, 164, true, {-1}, {"msg 36 s1 sel 94 hide 0 volatile mute"}},
        {0, 165, true, {-1}, {"msg 34 s1 sel 94 hide 0 volatile mute"}},
        {172, 166, true, {0}, {"msg 35 s1 sel 94 hide 0 volatile mute"}},
        {202, 167, true, {0}, {"choice 37 s1 171/94"}},
        {202, 168, true, {0}, {"choice 38 s1 171/94"}},
        {0, 169, false, {}, {}},
        {0, 170, false, {}, {}},
        {0, 172, true, {}, {"wait 30 s0 cancel 163"}},
        {0, 173, false, {}, {}},
        {172, 174, true, {45}, {}},
        {0, 175, true, {}, {"wait 23 s0 cancel 163"}},
        {0, 180, true, {}, {"wait 26 s0 cancel 163"}},
        {180, 181, true, {0}, {"msg 32 s0 sel 93 hide 41 volatile"}},
        {0, 182, true, {}, {"wait 22 s0 cancel 163"}},
        {182, 183, true, {122}, {"msg 25 s0 sel 93 hide 0 volatile"}},
        {182, 184, true, {24}, {}},
        {182, 185, true, {0}, {"msg 24 s1 sel 93 hide 0"}},
        {0, 186, true, {}, {"wait 27 s0 cancel 163"}},
        {186, 187, true, {75}, {}},
        {186, 188, true, {126}, {"msg 33 s1 sel 93 hide 0 volatile"}},
        {0, 189, true, {}, {"wait 28 s0 cancel 163"}},
        {189, 190, true, {0}, {"msg 32 s0 sel 93 hide 41 volatile"}},
        {0, 191, true, {-1}, {"wait 29 s1 cancel 163"}},
        {0, 192, false, {}, {}},
        {0, 193, true, {-1}, {"wait 30 s0 cancel 163"}},
        {193, 194, true, {130}, {}},
        {193, 195, true, {131}, {}},
        {0, 196, true, {}, {"wait 29 s1 cancel 163"}},
        {196, 197, true, {134}, {}},
        {196, 198, true, {0}, {"choice 38 s0 171/134"}},
        {0, 199, true, {}, {"wait 26 s0 cancel 163"}},
        {199, 200, true, {0}, {"msg 32 s0 sel 93 hide 41 volatile"}},
        {0, 201, false, {}, {}},
        {0, 202, true, {}, {"wait 21 s0 cancel 163"}},
        {202, 203, true, {0}, {"msg 31 s0 sel 93 hide 51 volatile"}},
        {0, 204, true, {}, {"wait 30 s0 cancel 217"}},
        {204, 205, true, {}, {"wait 30 s0 cancel 217"}, "success 47 request 205"},
        {0, 206, true, {}, {"wait 30 s0 cancel 163"}},
        {206, 207, true, {0}, {}, "response 207"},
        {0, 208, true, {}, {"wait 30 s0 cancel 217"}},
        {208, 209, true, {}, {"wait 30 s0 cancel 217"}, "success 47 request 209"},
        {0, 210, true, {}, {"wait 30 s0 cancel 163"}},
        {210, 211, true, {0}, {}, "response 211"},
        {0, 212, false, {}, {}},
        {0, 213, false, {}, {}},
        {0, 214, false, {}, {}},
        {0, 215, true, {}, {}},
        {0, 216, true, {}, {}},
        {204, 217, true, {0}, {}},
        {0, 218, false, {}, {}},
        {235, 219, true, {0}, {}},
        {228, 220, true, {229}, {}},
        {0, 221, false, {}, {}},
        {0, 227, false, {}, {}},
        {0, 228, true, {}, {"wait 23 s0 cancel 220 shown 227 hide 229"}},
        {0, 229, false, {}, {}},
        {0, 230, false, {}, {}},
        {0, 231, true, {}, {"msg 45 s0 sel 93 hide 0"}},
        {0, 232, true, {}, {"msg 46 s1 sel 93 hide 0"}},
        {0, 233, false, {}, {}},
        {0, 234, false, {}, {}},
        {0, 235, true, {}, {"wait 30 s0 cancel 219"}},
        {0, 236, true, {}, {"wait 50 s0 cancel 219"}},
        {0, 237, true, {}, {"wait 50 s0 cancel 219"}},
        {0, 238, true, {}, {"msg 52 s0 sel 93 hide 0"}},
        {0, 239, true, {}, {"msg 51 s1 sel 93 hide 0"}},
        {0, 240, true, {-1}, {}, "response 240"},
        {0, 241, false, {}, {}},
        {0, 249, false, {}, {}},
        {0, 250, true, {}, {}, "request 250"},
        {0, 45, false, {}, {}},
        {0, 251, false, {}, {}},
        {0, -68, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Clear();
        if (c.before != 0) {
            ASSERT_TRUE(mController.OnCommand(c.before));
            mHandler.closes.clear();
        }
        const int32_t remembered = mController.GetLastRequestCommand();
        EXPECT_EQ(mController.OnCommand(c.command), c.handled);
        EXPECT_EQ(mHandler.closes, c.closes);
        EXPECT_EQ(Screen(), c.screen);
        std::string social;
        for (int32_t s : mRecords.social.successCommands) {
            social += (social.empty() ? "" : " ") + std::string("success ") + std::to_string(s);
        }
        for (int32_t r : mRecords.social.requests) {
            social += (social.empty() ? "" : " ") + std::string("request ") + std::to_string(r);
        }
        for (int32_t r : mRecords.social.responses) {
            social += (social.empty() ? "" : " ") + std::string("response ") + std::to_string(r);
        }
        EXPECT_EQ(social, c.social);
        // Only the request rows change the remembered request.
        const bool request = !c.screen.empty() && c.screen.back().rfind("wait", 0) == 0 &&
                             c.command != 205 && c.command != 209;
        EXPECT_EQ(mController.GetLastRequestCommand(), request ? c.command : remembered);
    }
}

TEST_F(ControllerTest, SecondInboxRequestAndRetries) {
    // A second inbox request while the first waits leaves the screen as it is.
    EXPECT_TRUE(mController.OnCommand(C::cmdNetworkRequestInboxGetMessages));
    EXPECT_TRUE(mController.OnCommand(C::cmdNetworkRequestInboxGetMessages));
    EXPECT_EQ(Screen(), (std::vector<std::string>{"wait 30 s0 cancel 163"}));

    // A waiting popup asked for while one waits is the same popup, described anew and queued
    // once more.
    EXPECT_TRUE(mController.OnCommand(C::cmdFacebookRequestPostFansOnWall));
    EXPECT_EQ(Screen(),
              (std::vector<std::string>{"wait 50 s0 cancel 219", "wait 50 s0 cancel 219"}));

    // A retry shows the remembered request's waiting popup, in its style, cancelled by 163.
    const struct {
        int32_t request;
        std::string retried;
    } retries[] = {
        {C::cmdNetworkRequestDeleteMessages, "wait 29 s1 cancel 163"},
        {C::cmdFacebookOnPopupShownRequestLogin, "wait 23 s0 cancel 163"},
        {C::cmdNetworkRequestLeaderboardOnlineFans, "wait 30 s0 cancel 163"},
    };
    for (const auto& r : retries) {
        SCOPED_TRACE(r.request);
        Clear();
        mController.OnCommand(r.request);
        mController.OnCommand(C::cmdNetworkNotResponding);
        EXPECT_TRUE(mController.OnCommand(C::cmdNetworkRetryLastRequest));
        EXPECT_EQ(Screen(), std::vector<std::string>{r.retried});
    }

    // No request remembered yet: the retry closes and shows nothing.
    NetworkPopupControllerImpl fresh;
    Clear();
    mController.OnCommand(C::cmdNetworkError);
    mHandler.closes.clear();
    EXPECT_TRUE(fresh.OnCommand(C::cmdNetworkRetryLastRequest));
    EXPECT_EQ(mHandler.closes, (std::vector<int32_t>{0}));
    EXPECT_TRUE(Screen().empty());
}

// The leaderboard of a song: the request's waiting popup (cancelled through the social
// network's cancel), the reply handing the board to the social network while the popup stays,
// and the board opening through 47.
TEST_F(ControllerTest, TheSongBoardRoad) {
    mServer.Answer("getSocialSongRanking", test::DRXValues()
                                               .Byte(7)
                                               .Byte(1)
                                               .Str("")
                                               .Int(900)
                                               .Int(3)
                                               .Array("STRING", {"u1~1000~1", "u2~950~2"})
                                               .Text());
    ASSERT_EQ(LeaderboardScoreBySongRequest::Send(7, 1), DRXOutcome::kSent);
    EXPECT_EQ(Screen(), (std::vector<std::string>{"wait 30 s0 cancel 217"}));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(mRecords.leaderboard.leaders.GetCount(), 2);
    EXPECT_EQ(Screen(), (std::vector<std::string>{"wait 30 s0 cancel 217"}));
    EXPECT_EQ(mRecords.social.successCommands, (std::vector<int32_t>{47}));
    EXPECT_EQ(mRecords.social.requests, (std::vector<int32_t>{205}));
    EXPECT_TRUE(mHandler.closes.empty());

    // The social network has the names: the board opens.
    EXPECT_TRUE(mController.OnCommand(C::cmdGotoLeaderboardMenu));
    EXPECT_EQ(mHandler.closes, (std::vector<int32_t>{0}));
    EXPECT_TRUE(Screen().empty());
    EXPECT_EQ(mRecords.social.responses, (std::vector<int32_t>{47}));
}

// A time-out of the same request offers a retry; the player's retry sends the request again
// under the waiting popup, now cancelled by the plain cancel (163).
TEST_F(ControllerTest, ATimeOutOffersARetryWithThePlainCancel) {
    mServer.Answer("getSocialSongRanking", [](const test::GameServerCall&) {
        return test::ScriptedReply{.neverAnswer = true};
    });
    ASSERT_EQ(LeaderboardScoreBySongRequest::Send(7, 1), DRXOutcome::kSent);
    ASSERT_TRUE(mRig.TickUntil([&] { return mRig.engine.GetPhase() == HTTPEngine::kReading; }));
    mRig.clock.Advance(30001);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Screen(), (std::vector<std::string>{"choice 37 s1 171/94"}));

    mHandler.closes.clear();
    mHandler.Execute(C::cmdNetworkRetryLastRequest); // the player's choice
    EXPECT_TRUE(mRig.client->IsPending());
    EXPECT_EQ(mHandler.closes, (std::vector<int32_t>{0}));
    EXPECT_EQ(Screen(), (std::vector<std::string>{"wait 30 s0 cancel 163"}));
}

TEST_F(ControllerTest, LoginResultMessages) {
    const struct {
        int32_t command;
        const char* name;
        int32_t fansGained;
        int32_t invitations;
        std::string token;
        std::string text;
    } cases[] = {
        {176, "Ann", 20, 1, "", "Welcome Ann!"},
        {177, "Ann", 20, 1, "", "Welcome Ann!\nYou gained 20 fans\n1 new invitation"},
        {178, "A[x]n", 20, 3, "<tok1>", "Welcome A[x]n!\nYou gained 20 fans"},
        {179, "Ann", 0, 2, "", "Welcome Ann!\n2 new invitations"},
        {179, "Ann", 0, 0, "<tok2>", "Welcome Ann!\n0 new invitation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Clear();
        mRecords.profile.SetUserName(Latin1(c.name));
        mRecords.profile.SetFansGained(c.fansGained);
        mRecords.profile.SetInviteMsgCount(c.invitations);
        mDevice.token = c.token;
        const size_t reports = mWorld.DeviceReports().size();
        mController.OnCommand(C::cmdNetworkRequestLogin);
        mHandler.closes.clear();

        EXPECT_TRUE(mController.OnCommand(c.command));
        EXPECT_EQ(mHandler.closes, (std::vector<int32_t>{0}));
        EXPECT_EQ(Screen(),
                  (std::vector<std::string>{"msg " + c.text + " s0 sel 93 hide 226 volatile"}));
        // The device is reported with its push token when it has one.
        ASSERT_TRUE(Idle());
        const auto devices = mWorld.DeviceReports();
        ASSERT_EQ(devices.size(), reports + 1);
        EXPECT_EQ(devices.back().rfind(c.token.empty() ? "mtxUpdate2 42|" : "mtxUpdate 42|", 0), 0u)
            << devices.back();
        if (!c.token.empty()) {
            // The token is sent without the brackets of its text form.
            EXPECT_NE(devices.back().find("|" + c.token.substr(1, 4)), std::string::npos)
                << devices.back();
        }
    }
    EXPECT_TRUE(mContext.popups.empty());
}

TEST_F(ControllerTest, ALoginAfterAFansAchievementLeavesTheFriendsForLater) {
    mContext.onlineFans = 1000;
    mController.OnCommand(C::cmdNetworkRequestLogin);
    EXPECT_TRUE(mController.OnCommand(C::cmdNetworkResponseLogin));
    EXPECT_EQ(Screen(), (std::vector<std::string>{"msg Welcome Ann! s0 sel 93 hide 0 volatile"}));
    ASSERT_EQ(mContext.popups.size(), 1u);
    EXPECT_EQ(mContext.popups[0].followUpCommand, C::cmdFacebookRequestDownloadFriends);
    EXPECT_EQ(mRewards.GetAchievementRewardState(Rewards::kFirstFansAchievement), Rewards::kShown);
    EXPECT_TRUE(Idle());
}

} // namespace
