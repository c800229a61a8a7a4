#pragma once

// The online leaderboards of the real program, for the program test and the benchmark that
// open them: a game world and a social network on this machine, the player's login scripted by
// the bundle's settings, and the taps that lead from the main menu to the leaderboard choice.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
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
// registration follow), the ✓ of the welcome, and the leaderboards row again. `arguments` go to
// the program.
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
    // The question whether to log in opens over the menu.
    ASSERT_TRUE(program->Advance(60));
    ASSERT_TRUE(program->Tap(kYesX, kYesY));
    // The login, the game server's registration and its welcome, which the ✓ closes.
    PngImage image;
    bool welcomed = false;
    for (int wait = 0; wait < 100 && !welcomed; ++wait) {
        ASSERT_TRUE(program->Shot(10, image));
        welcomed = ShowsOkKey(image);
    }
    ASSERT_TRUE(welcomed) << "no welcome after the login";
    // A tap made while the popup still opens is dropped, as a person's would be: the ✓ is
    // tapped again while the welcome shows, the row again once it has gone.
    bool chosen = false;
    for (int attempt = 0; attempt < 6 && !chosen; ++attempt) {
        ASSERT_TRUE(program->Shot(30, image));
        if (program->Current() == kChoiceScene) {
            chosen = true; // it came late
            break;
        }
        if (ShowsOkKey(image)) {
            ASSERT_TRUE(program->Tap(kOkX, kOkY));
            continue;
        }
        ASSERT_TRUE(program->Tap(kLeaderboardsRowX, kLeaderboardsRowY));
        chosen = program->WaitForScene(kChoiceScene, 400);
    }
    ASSERT_TRUE(chosen) << program->ScenesText() << Calls(gameServer, social);
    ASSERT_TRUE(program->Advance(30));
}

} // namespace test::leaderboards
