// The online leaderboards as a player opens them on the real program: its game server and its
// social network fake ones on this machine (the social network over TLS), the login scripted
// by the bundle's settings, the screens reached by taps of its live script. A ranking of more
// rows than a board can show is refused with its own message while the screen goes on drawing,
// and a ranking of as many rows as a board holds opens the board. How long the ticks of these
// screens take is measured by bench/Leaderboards_bench.cpp.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/LeaderboardResult.h"
#include "game/SceneFactory.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/FakeGameWorld.h"
#include "tests/support/FakeSocialServer.h"
#include "tests/support/LeaderboardRun.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScriptedHTTPServer.h"

namespace fs = std::filesystem;

namespace {

using Image = test::PngImage;
using test::leaderboards::kBoardScene;
using test::leaderboards::kChoiceScene;

void Keep(const fs::path& folder, const std::string& name) {
    fs::create_directories(TARNWICK_ARTEFACT_DIR);
    fs::copy_file(folder / "shot.png", std::string(TARNWICK_ARTEFACT_DIR) + "/" + name,
                  fs::copy_options::overwrite_existing);
}

TEST(LeaderboardProgramTest, ARankingTooLongForTheBoardIsRefusedAndOneThatFitsIsShown) {
    const fs::path folder = test::FreshTestFolder("tarnwick_leaderboards");
    test::TemporaryCertificate certificate;
    ASSERT_TRUE(certificate.Made()) << certificate.Error();
    test::FakeGameServer gameServer;
    test::FakeGameWorld world(gameServer);
    test::FakeSocialServer social(certificate.Files());
    ASSERT_TRUE(gameServer.IsRunning()) << gameServer.Error();
    ASSERT_TRUE(social.IsRunning());
    test::leaderboards::SetUpWorld(world, social);

    // 100,000 well-formed rows (1.8 MB, under the reply's cap).
    constexpr int32_t kFlood = 100000;
    const std::string flood = test::leaderboards::FansRanking(kFlood);
    ASSERT_GT(flood.size(), 1500000u);
    gameServer.Answer("getSocialFansRanking", flood);

    std::unique_ptr<test::LiveProgram> program;
    ASSERT_NO_FATAL_FAILURE(test::leaderboards::OpenChoice(folder, gameServer, social, certificate,
                                                           TARNWICK_PROGRAM, TARNWICK_BUNDLE_DIR,
                                                           "", program));

    // The fans ranking: the reply is refused with the board's own message, a warning popup
    // with one soft key and no choice to try again, over the choice menu, which keeps drawing.
    ASSERT_TRUE(program->Tap(test::leaderboards::kFansRowX, test::leaderboards::kFansRowY));
    Image image;
    bool refused = false;
    for (int wait = 0; wait < 120 && !refused; ++wait) {
        ASSERT_TRUE(program->Shot(10, image));
        refused = gameServer.CallCount() > 0 && test::leaderboards::ShowsMessagePopup(image);
    }
    ASSERT_TRUE(refused) << "no message for the refused ranking; scenes " << program->ScenesText();
    // Once the popup has opened.
    ASSERT_TRUE(program->Shot(40, image));
    Keep(folder, "leaderboard-program-refused.png");
    EXPECT_EQ(kChoiceScene, program->Current()) << program->ScenesText();
    EXPECT_TRUE(social.CallsOf("users.getInfo").size() <= 1)
        << "the refused ranking's players were looked up";
    // Its soft key closes it; the menu takes taps again.
    ASSERT_NO_FATAL_FAILURE(test::leaderboards::TapPopup(
        *program, test::leaderboards::ShowsMessagePopup, test::leaderboards::kOkX,
        test::leaderboards::kOkY, "the refused ranking's message"));
    ASSERT_TRUE(program->Shot(60, image));
    EXPECT_FALSE(test::leaderboards::ShowsMessagePopup(image));

    // As many rows as a board holds: the board opens and shows its rows.
    gameServer.Answer("getSocialFansRanking",
                      test::leaderboards::FansRanking(LeaderboardResult::kMaxLeaders));
    ASSERT_TRUE(program->Tap(test::leaderboards::kFansRowX, test::leaderboards::kFansRowY));
    ASSERT_TRUE(program->WaitForScene(kBoardScene)) << program->ScenesText();
    ASSERT_TRUE(program->Shot(30, image));
    Keep(folder, "leaderboard-program-board.png");
    EXPECT_GT(test::leaderboards::RowTextPixels(image), 2000) << "the board shows no rows";

    EXPECT_EQ(program->Quit(), 0);
    program.reset();
    fs::remove_all(folder);
}

} // namespace
