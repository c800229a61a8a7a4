#pragma once

// The online leaderboards of the real program, for the program test and the benchmark that
// open them: a game world and a social network on this machine, the player's login scripted by
// the bundle's settings, and the taps that lead from the main menu to the leaderboard choice.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/Look.h"
#include "game/SceneFactory.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/FakeGameWorld.h"
#include "tests/support/FakeSocialServer.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScriptedHTTPServer.h"

namespace test::leaderboards {

constexpr int kMainMenu = SceneFactory::kMainMenuSceneId;
constexpr int kChoiceScene = 36;
constexpr int kBoardScene = 35;
// The main menu's leaderboards row (rows of 42 from y = 96, the fourth).
constexpr int kLeaderboardsRowX = 160, kLeaderboardsRowY = 96 + 3 * 42 + 21;
// A two-choice popup's upper choice (the login question's yes).
constexpr int kYesX = 160, kYesY = 388;
// The choice menu's first row, the fans ranking (rows of 44 from y = 64).
constexpr int kFansRowX = 160, kFansRowY = 64 + 22;
// The ✓ soft key at the bottom left.
constexpr int kOkX = 32, kOkY = 462;

constexpr const char* kMyUid = "10";

// The player's account on the game server and name on the social network.
inline void SetUpWorld(FakeGameWorld& world, FakeSocialServer& social) {
    world.AddAccount(kMyUid, "acc0", 500);
    social.SetUserName(kMyUid, "Me");
}

// A fans ranking of `rows` well-formed rows, "user id~fans~rank", the player ranked 312.
inline std::string FansRanking(int32_t rows) {
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(rows));
    for (int32_t i = 0; i < rows; ++i) {
        items.push_back(std::to_string(9000000 + i) + "~" + std::to_string(900000 - i) + "~" +
                        std::to_string(i + 1));
    }
    return DRXValues().Str(kMyUid).Int(500).Int(312).Array("STRING", items).Text();
}

// The ✓ soft key drawn at the bottom left (white on dark).
inline bool ShowsOkKey(const PngImage& image) {
    return Count(image, 0, 440, 64, 480,
                 [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }) > 100;
}

// A warning message over the screen: the popup's dark red ground across the bottom, closed by
// the ✓ soft key alone (a question, such as a network error's whether to try again, has its
// choices there instead).
inline bool ShowsMessagePopup(const PngImage& image) {
    const int ground = Count(image, 20, 400, 300, 440,
                             [](const uint8_t* p) { return p[0] < 120 && p[0] > p[2] + 20; });
    return ground > 280 * 40 / 2 && ShowsOkKey(image);
}

// The question whether to log in: its two choices, "Yes" over "No", white in the popup.
inline bool ShowsLoginQuestion(const PngImage& image) {
    const auto white = [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    return Count(image, 130, 378, 190, 398, white) > 80 &&
           Count(image, 130, 422, 190, 442, white) > 80;
}

// Whether two frames draw the same bottom of the screen (from y = 400), which each popup of
// the road covers once it stands open: a popup that opens or closes moves it.
inline bool SameBottom(const PngImage& a, const PngImage& b) {
    if (a.width != b.width || a.height != b.height || a.height <= 400) {
        return false;
    }
    const size_t from = static_cast<size_t>(400) * static_cast<size_t>(a.width) * 4;
    return std::equal(a.rgba.begin() + static_cast<std::ptrdiff_t>(from), a.rgba.end(),
                      b.rgba.begin() + static_cast<std::ptrdiff_t>(from));
}

// Taps (x, y) on the popup that `shows` finds in the frame, as a person does: once it stands
// still, and again for as long as it stands unmoved, since a tap made while a popup still
// opens is dropped; a tap that reaches it starts its closing, which moves it. Everything is
// counted in frames of the program, so a slow program only makes the road longer.
inline void TapPopup(LiveProgram& program, const std::function<bool(const PngImage&)>& shows, int x,
                     int y, const char* what) {
    PngImage previous;
    PngImage image;
    bool still = false;
    for (int64_t waited = 0; waited < LiveProgram::kScreenGuardFrames && !still; waited += 3) {
        ASSERT_TRUE(program.Shot(3, image)) << what;
        still = shows(image) && SameBottom(previous, image);
        previous = image;
    }
    ASSERT_TRUE(still) << what << " does not come; scenes " << program.ScenesText();
    for (int tap = 0; tap < 20; ++tap) {
        ASSERT_TRUE(program.Tap(x, y)) << what;
        ASSERT_TRUE(program.Shot(10, image)) << what;
        if (!SameBottom(previous, image)) {
            return;
        }
    }
    FAIL() << what << " takes no tap";
}

// The pixels of text in the board's rows.
inline int RowTextPixels(const PngImage& image) {
    return Count(image, 0, 90, 320, 400, [](const uint8_t* p) { return Near(p, look::kText, 40); });
}

// What the servers were asked, for a failure's message.
inline std::string Calls(const FakeGameServer& gameServer, const FakeSocialServer& social) {
    std::string text = "; game server:";
    for (const GameServerCall& call : gameServer.Calls()) {
        text += " " + call.method + (call.problem.empty() ? "" : " (" + call.problem + ")");
    }
    text += "; social network:";
    for (const SocialCall& call : social.Calls()) {
        text += " " + call.method + (call.problem.empty() ? "" : " (" + call.problem + ")");
    }
    return text;
}

// The bundle's settings for the servers, their certificate and a login that succeeds as the
// player.
inline std::string BundleSettings(const FakeGameServer& gameServer, const FakeSocialServer& social,
                                  const TemporaryCertificate& certificate) {
    return "\n" + gameServer.ConfigText() + social.ConfigText() +
           "TLS_CA_FILE=" + certificate.Files().certificate +
           "\nSOCIAL_LOGIN_RESULT=succeeded\nSOCIAL_LOGIN_UID=" + kMyUid +
           "\nSOCIAL_LOGIN_SESSION_KEY=" + FakeSocialServer::kSessionKey + "\n";
}

// Starts the program with the fake servers and opens the leaderboard choice from the main
// menu by taps: the leaderboards row, the login question's yes (the login and the game server's
// registration follow) and the ✓ of the welcome, after which the choice opens. `arguments` go
// to the program.
inline void OpenChoice(const std::filesystem::path& folder, const FakeGameServer& gameServer,
                       const FakeSocialServer& social, const TemporaryCertificate& certificate,
                       const std::string& programPath, const std::string& bundleDir,
                       const std::string& arguments, std::unique_ptr<LiveProgram>& program) {
    LinkBundle(bundleDir, folder / "bundle", BundleSettings(gameServer, social, certificate));
    LiveProgram::Setup setup;
    setup.program = programPath;
    setup.bundle = folder / "bundle";
    setup.data = folder / "data";
    setup.environment = "TARNWICK_CONNECTION_STATUS=1 TARNWICK_URL_OPENER=true";
    setup.arguments = "--movie-duration 0 " + arguments;
    setup.shot = folder / "shot.png";
    program = std::make_unique<LiveProgram>(setup);
    ASSERT_TRUE(program->WaitForScene(kMainMenu)) << program->ScenesText();
    ASSERT_TRUE(program->Tap(kLeaderboardsRowX, kLeaderboardsRowY));
    // The question whether to log in opens over the menu; its yes starts the login and the
    // game server's registration, which end in the welcome that the ✓ closes.
    ASSERT_NO_FATAL_FAILURE(
        TapPopup(*program, ShowsLoginQuestion, kYesX, kYesY, "the question whether to log in"));
    ASSERT_NO_FATAL_FAILURE(TapPopup(*program, ShowsOkKey, kOkX, kOkY, "the welcome"));
    // The friends list is fetched, and the leaderboards the player asked for open.
    ASSERT_TRUE(program->WaitForScene(kChoiceScene))
        << program->ScenesText() << Calls(gameServer, social);
    ASSERT_TRUE(program->Advance(30));
}

} // namespace test::leaderboards
