// The song-pack store as a player opens it: the real program on the built bundle, its content
// server a fake one on this machine, driven by taps of its live script. The store's list asks
// the server for its catalogue over HTTP on the program's read thread while the main thread
// draws and the audio thread mixes the menu's sounds, so this test is also the program's run
// under ThreadSanitizer with all three at work.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content/Look.h"
#include "game/SceneFactory.h"
#include "tests/support/FakeContentServer.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using Image = test::PngImage;

constexpr int kMainMenu = SceneFactory::kMainMenuSceneId;
constexpr int kStoreList = 59;
// The main menu's rows (the list starts at y = 96, rows of 42): the store is the fifth.
constexpr int kRowY(int row) { return 96 + row * 42 + 21; }
constexpr int kStoreRow = 4;
constexpr int kBackX = 288;
constexpr int kBackY = 462;

int TextIn(const Image& image, int x0, int y0, int x1, int y1) {
    return test::Count(image, x0, y0, x1, y1,
                       [](const uint8_t* p) { return test::Near(p, look::kText, 40); });
}

TEST(StoreProgramTest, TheStoreListsTheCatalogueItsServerSends) {
    const fs::path folder = test::FreshTestFolder("tarnwick_storeprogram");
    fs::create_directories(TARNWICK_ARTEFACT_DIR);
    test::FakeContentServer server;
    server.SetReply(test::FakeContentServer::kCataloguePath,
                    R"({"resultCode":0,"productData":[)"
                    R"({"sellId":15,"title":"Fresh Pack - Volume One","size":123456,)"
                    R"("free":"true","released":20261215},)"
                    R"({"sellId":16,"title":"Big Rock Pack","size":5543210,"free":"false",)"
                    R"("released":20261101}]})");
    test::LinkBundle(TARNWICK_BUNDLE_DIR, folder / "bundle",
                     "\nMTServerURL=" + server.BaseUrl() + "\nMT_SellableEntityId=9001\n");

    test::LiveProgram::Setup setup;
    setup.program = TARNWICK_PROGRAM;
    setup.bundle = folder / "bundle";
    setup.data = folder / "data";
    setup.environment = "TARNWICK_CONNECTION_STATUS=1 TARNWICK_URL_OPENER=true";
    setup.arguments = "--movie-duration 0";
    setup.shot = folder / "shot.png";
    auto program = std::make_unique<test::LiveProgram>(setup);

    ASSERT_TRUE(program->WaitForScene(kMainMenu)) << program->ScenesText();
    ASSERT_TRUE(program->Tap(160, kRowY(kStoreRow)));
    ASSERT_TRUE(program->WaitForScene(kStoreList)) << program->ScenesText();
    // The catalogue arrives over the network a few frames after the screen opens: its two
    // packs fill the list's rows.
    Image image;
    bool listed = false;
    for (int wait = 0; wait < 40 && !listed; ++wait) {
        ASSERT_TRUE(program->Shot(15, image));
        listed = !server.RequestsOf(test::FakeContentServer::kCataloguePath).empty() &&
                 TextIn(image, 20, 90, 300, 200) > 150;
    }
    fs::copy_file(folder / "shot.png", std::string(TARNWICK_ARTEFACT_DIR) + "/store-program.png",
                  fs::copy_options::overwrite_existing);
    EXPECT_TRUE(listed) << "the catalogue's packs are not listed; requests: "
                        << server.RequestsOf(test::FakeContentServer::kCataloguePath).size();

    // ← goes back to the main menu, and the program ends cleanly.
    ASSERT_TRUE(program->Tap(kBackX, kBackY));
    EXPECT_TRUE(program->WaitForScene(kMainMenu)) << program->ScenesText();
    EXPECT_EQ(program->Quit(), 0);
    program.reset();
    fs::remove_all(folder);
}

} // namespace
