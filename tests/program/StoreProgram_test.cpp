// The song-pack store as a player opens it: the real program on the built bundle, its content
// server a fake one on this machine, driven by taps of its live script. The store's list asks
// the server for its catalogue over HTTP on the program's read thread while the main thread
// draws and the audio thread mixes the menu's sounds, so this test is also the program's run
// under ThreadSanitizer with all three at work.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/FrameTimesTable.h"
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
constexpr int kRowY(int row) {
    return 96 + row * 42 + 21;
}
constexpr int kStoreRow = 4;
constexpr int kBackX = 288;
constexpr int kBackY = 462;

int TextIn(const Image& image, int x0, int y0, int x1, int y1) {
    return test::Count(image, x0, y0, x1, y1,
                       [](const uint8_t* p) { return test::Near(p, look::kText, 40); });
}

// The last frame written, kept among the build's artefacts under that name.
void Keep(const fs::path& folder, const std::string& name) {
    fs::create_directories(TARNWICK_ARTEFACT_DIR);
    fs::copy_file(folder / "shot.png", std::string(TARNWICK_ARTEFACT_DIR) + "/" + name,
                  fs::copy_options::overwrite_existing);
}

// Starts the program on the bundle with the fake server as its content server, and opens the
// store from the main menu by a tap on its row. Its shots go to folder/shot.png; its standard
// error to folder/errors.txt when `errors` is set.
void OpenStore(const fs::path& folder, const test::FakeContentServer& server,
               std::unique_ptr<test::LiveProgram>& program, const std::string& arguments = "",
               bool errors = false) {
    test::LinkBundle(TARNWICK_BUNDLE_DIR, folder / "bundle",
                     "\nMTServerURL=" + server.BaseUrl() + "\nMT_SellableEntityId=9001\n");
    test::LiveProgram::Setup setup;
    setup.program = TARNWICK_PROGRAM;
    setup.bundle = folder / "bundle";
    setup.data = folder / "data";
    setup.environment = "TARNWICK_CONNECTION_STATUS=1 TARNWICK_URL_OPENER=true";
    setup.arguments = "--movie-duration 0" + arguments;
    setup.shot = folder / "shot.png";
    if (errors) {
        setup.errors = folder / "errors.txt";
    }
    program = std::make_unique<test::LiveProgram>(setup);
    ASSERT_TRUE(program->WaitForScene(kMainMenu)) << program->ScenesText();
    ASSERT_TRUE(program->Tap(160, kRowY(kStoreRow)));
    ASSERT_TRUE(program->WaitForScene(kStoreList)) << program->ScenesText();
}

TEST(StoreProgramTest, TheStoreListsTheCatalogueItsServerSends) {
    const fs::path folder = test::FreshTestFolder("tarnwick_storeprogram");
    test::FakeContentServer server;
    server.SetReply(test::FakeContentServer::kCataloguePath,
                    R"({"resultCode":0,"productData":[)"
                    R"({"sellId":15,"title":"Fresh Pack - Volume One","size":123456,)"
                    R"("free":"true","released":20261215},)"
                    R"({"sellId":16,"title":"Big Rock Pack","size":5543210,"free":"false",)"
                    R"("released":20261101}]})");
    std::unique_ptr<test::LiveProgram> program;
    ASSERT_NO_FATAL_FAILURE(OpenStore(folder, server, program));
    // The catalogue arrives over the network a few frames after the screen opens: its two
    // packs fill the list's rows.
    Image image;
    bool listed = false;
    for (int wait = 0; wait < 40 && !listed; ++wait) {
        ASSERT_TRUE(program->Shot(15, image));
        listed = !server.RequestsOf(test::FakeContentServer::kCataloguePath).empty() &&
                 TextIn(image, 20, 90, 300, 200) > 150;
    }
    Keep(folder, "store-program.png");
    EXPECT_TRUE(listed) << "the catalogue's packs are not listed; requests: "
                        << server.RequestsOf(test::FakeContentServer::kCataloguePath).size();

    // ← goes back to the main menu, and the program ends cleanly.
    ASSERT_TRUE(program->Tap(kBackX, kBackY));
    EXPECT_TRUE(program->WaitForScene(kMainMenu)) << program->ScenesText();
    EXPECT_EQ(program->Quit(), 0);
    program.reset();
    fs::remove_all(folder);
}

// A catalogue at the size cap of a reply (some twenty thousand products) reaches the store's
// list whole: its last record, which gives the first product a long title and a size of 99 MB,
// is what the first row shows (the second row shows its own short title). The store list's
// ticks are measured by BM_StoreListAtCap (bench/StoreCatalogue_bench.cpp).
TEST(StoreProgramTest, ACatalogueAtItsCapReachesTheListWhole) {
    const fs::path folder = test::FreshTestFolder("tarnwick_storecap");
    test::FakeContentServer server;
    int32_t products = 0;
    server.SetReply(test::FakeContentServer::kCataloguePath,
                    test::FakeContentServer::CatalogueOfSize(4 << 20, &products));
    ASSERT_GT(products, 10000);
    std::unique_ptr<test::LiveProgram> program;
    ASSERT_NO_FATAL_FAILURE(OpenStore(folder, server, program));

    // Rows of 62 pixels from y = 48: each with its title's first line at the top left and its
    // size at the bottom right.
    constexpr int kFirstRowTop = 48;
    constexpr int kRowHeight = 62;
    const auto titleText = [](const Image& image, int row) {
        const int top = kFirstRowTop + row * kRowHeight;
        return TextIn(image, 50, top + 2, 300, top + 22);
    };
    const auto sizeText = [](const Image& image, int row) {
        const int top = kFirstRowTop + row * kRowHeight;
        return test::Count(image, 250, top + 40, 310, top + 56,
                           [](const uint8_t* p) { return p[0] > 100 && p[1] > 100 && p[2] > 100; });
    };
    Image image;
    bool listed = false;
    for (int wait = 0; wait < 80 && !listed; ++wait) {
        ASSERT_TRUE(program->Shot(15, image));
        listed = titleText(image, 1) > 50;
    }
    Keep(folder, "store-program-cap.png");
    ASSERT_TRUE(listed) << "the catalogue's packs are not listed";
    EXPECT_GT(titleText(image, 0), 2 * titleText(image, 1))
        << "the first row does not show the title of the catalogue's last record";
    EXPECT_GT(sizeText(image, 0), sizeText(image, 1))
        << "the first row does not show the size of the catalogue's last record";

    ASSERT_TRUE(program->Tap(kBackX, kBackY));
    EXPECT_TRUE(program->WaitForScene(kMainMenu)) << program->ScenesText();
    EXPECT_EQ(program->Quit(), 0);
    program.reset();
    fs::remove_all(folder);
}

// A pack whose only song cannot be played (its chart is empty) is downloaded once: the player
// taps its row and "Download pack", and is back on the store's list with the popup that says
// why, as another download would bring the same files. Nothing of the pack stays in the data
// folder.
TEST(StoreProgramTest, APackThatInstallsNoSongIsDownloadedOnceAndToldWhy) {
    const fs::path folder = test::FreshTestFolder("tarnwick_storerefused");
    test::FakeContentServer server;
    test::FakeContentServer::Entries entries =
        test::FakeContentServer::SongEntries({{"ec", 74, u"Empty chart"}});
    for (auto& [name, body] : entries) {
        if (name == "ec_mid.dat") {
            body.clear();
        }
    }
    entries.emplace_back("pack.list", "ec\n");
    entries.emplace_back("pack.info", "info");
    const std::string pack = test::FakeContentServer::ZipBytes(entries);
    server.SetPack(15, pack);
    server.SetReply(test::FakeContentServer::kCataloguePath,
                    R"({"resultCode":0,"productData":[{"sellId":15,"title":"Broken Pack",)"
                    R"("size":)" +
                        std::to_string(pack.size()) + R"(,"free":"true","released":20261215}]})");
    std::unique_ptr<test::LiveProgram> program;
    ASSERT_NO_FATAL_FAILURE(OpenStore(folder, server, program));
    Image image;
    bool listed = false;
    for (int wait = 0; wait < 40 && !listed; ++wait) {
        ASSERT_TRUE(program->Shot(15, image));
        listed = TextIn(image, 50, 50, 300, 70) > 50;
    }
    ASSERT_TRUE(listed) << "the pack is not listed";

    // The pack's row, then the prompt's "Download pack" once the prompt stands open.
    ASSERT_TRUE(program->Tap(160, 79));
    ASSERT_TRUE(program->Shot(40, image));
    ASSERT_GT(TextIn(image, 60, 376, 260, 400), 50) << "no download prompt";
    // The download screen (which a quick download may end before it takes input), then the
    // list again.
    ASSERT_TRUE(program->Tap(160, 388));
    ASSERT_TRUE(program->WaitForScene(kStoreList)) << program->ScenesText();
    ASSERT_TRUE(program->Shot(40, image));
    Keep(folder, "store-program-refused.png");
    EXPECT_EQ(server.RequestsOf(test::FakeContentServer::kDownloadPath).size(), 1u);
    // The failure popup's red panel, its text on it.
    EXPECT_GT(test::Count(image, 0, 370, 320, 440,
                          [](const uint8_t* p) { return p[0] > p[1] + 25 && p[0] > p[2] + 25; }),
              5000)
        << "no failure popup";
    EXPECT_GT(TextIn(image, 10, 380, 310, 430), 100) << "the failure popup has no text";
    for (const auto& entry : fs::directory_iterator(folder / "data")) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(name.rfind("ec", 0), 0u) << name;
        EXPECT_NE(name, "15.pkg");
    }
    EXPECT_EQ(program->Quit(), 0);
    program.reset();
    fs::remove_all(folder);
}

// Offers one free pack of these bytes as product 15 ("Pack").
void OfferPack(test::FakeContentServer& server, const std::string& pack) {
    server.SetPack(15, pack);
    server.SetReply(test::FakeContentServer::kCataloguePath,
                    R"({"resultCode":0,"productData":[{"sellId":15,"title":"Pack","size":)" +
                        std::to_string(pack.size()) + R"(,"free":"true","released":20261215}]})");
}

// On the store list once its pack is listed: the pack's row, then the prompt's "Download pack"
// once the prompt stands open. The download screen comes.
void DownloadThePack(test::LiveProgram& program) {
    Image image;
    bool listed = false;
    for (int wait = 0; wait < 40 && !listed; ++wait) {
        ASSERT_TRUE(program.Shot(15, image));
        listed = TextIn(image, 50, 50, 300, 70) > 50;
    }
    ASSERT_TRUE(listed) << "the pack is not listed";
    ASSERT_TRUE(program.Tap(160, 79));
    ASSERT_TRUE(program.Shot(40, image));
    ASSERT_GT(TextIn(image, 60, 376, 260, 400), 50) << "no download prompt";
    ASSERT_TRUE(program.Tap(160, 388));
}

// The popups the program reports ("popup <text>"), in order.
std::shared_ptr<std::vector<std::string>> HearPopups(test::LiveProgram& program) {
    auto popups = std::make_shared<std::vector<std::string>>();
    program.OnReport([popups](const std::string& line) {
        if (line.rfind("popup ", 0) == 0) {
            popups->push_back(line.substr(6));
        }
    });
    return popups;
}

constexpr int kDownloading = 62;
constexpr const char* kInstalledText =
    "The song pack is installed. Its songs are in your song list.";

// A pack of 24 songs made of the built-in songs' real streams (some 60 MB) installs while the
// download screen keeps drawing: its songs are checked a few milliseconds a tick, once, and the
// store list that follows does not check them again. The program's own tick table, begun again
// when the download screen comes, gives the longest tick of that screen and of the store list
// after it in the main thread's CPU. Checking the pack in one tick took 145 to 256 ms; here,
// where every tick also records its pipeline states and the machine may be busy, a tick of the
// screens alone takes up to some 20 ms, and the bound is four frames (the store's other tests
// show the slicing itself). BM_InstallTicks (bench/StoreInstall_bench.cpp) gives the figures
// against a 16 ms frame, for packs up to the store's size cap.
TEST(StoreProgramTest, APackOfTwentyFourSongsOfRealStreamsInstallsWithoutHoldingTheGame) {
    const fs::path folder = test::FreshTestFolder("tarnwick_storerealpack");
    test::FakeContentServer server;
    const std::string pack =
        test::FakeContentServer::PackOfBundleSongs(TARNWICK_BUNDLE_DIR, 24, 100);
    ASSERT_GT(pack.size(), 40000000u);
    OfferPack(server, pack);
    std::unique_ptr<test::LiveProgram> program;
    ASSERT_NO_FATAL_FAILURE(OpenStore(folder, server, program, " --frame-times"));
    const auto popups = HearPopups(*program);
    ASSERT_NO_FATAL_FAILURE(DownloadThePack(*program));
    ASSERT_TRUE(program->WaitForScene(kDownloading)) << program->ScenesText();
    ASSERT_TRUE(program->Signal(SIGUSR1)); // the tick table begins again
    popups->clear();
    // Downloading, unpacking and checking some 60 MB: well within 6,000 frames.
    ASSERT_TRUE(program->WaitForScene(kStoreList, 6000)) << program->ScenesText();
    ASSERT_TRUE(program->WaitFor([&] { return !popups->empty(); }, 400));
    EXPECT_EQ(popups->back(), kInstalledText);
    EXPECT_TRUE(fs::exists(folder / "data" / "15.pkg"));
    EXPECT_TRUE(fs::exists(folder / "data" / "rs23_vox_trks.dat"));
    std::string rest;
    EXPECT_EQ(program->Quit(&rest), 0);
    const bench::FrameTimesTable ticks = bench::ReadFrameTimes(rest);
    const bench::FrameTimesRow* download = ticks.Find(kDownloading);
    const bench::FrameTimesRow* list = ticks.Find(kStoreList);
    ASSERT_NE(download, nullptr) << rest;
    ASSERT_NE(list, nullptr) << rest;
    std::printf("longest tick in CPU time: download screen %.2f ms, store list %.2f ms\n",
                download->Get("cpu max"), list->Get("cpu max"));
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(download->Get("cpu max"), 4 * 16.0) << rest;
    EXPECT_LT(list->Get("cpu max"), 4 * 16.0) << rest;
#endif
    program.reset();
    fs::remove_all(folder);
}

// A pack sent at 6,000 bytes a second, below the least rate a reply must keep to go on past
// the store's time-out (8 KiB a second), reaches the program whole and installs. One request
// at that rate ends at its bound after some 75 s with some 448 KB, which it keeps; the pack
// (480 KB, a song and padding that stays out of the data folder) is 32 KB more, which the
// resumed request asks for alone and brings in some 5 s.
TEST(StoreProgramTest, APackSentAtSixThousandBytesASecondReachesTheProgramWhole) {
    const fs::path folder = test::FreshTestFolder("tarnwick_storeslowlink");
    test::FakeContentServer server;
    const std::string pack = test::FakeContentServer::OneSongPack(70, u"Slow", 452000);
    ASSERT_GT(pack.size(), 470000u);
    ASSERT_LT(pack.size(), 490000u);
    OfferPack(server, pack);
    server.SetDownloadReply(
        test::ScriptedReply{.headers = {{"ETag", test::FakeContentServer::EntityTag(pack)}},
                            .body = pack,
                            .pieceSize = 600,
                            .pauseMs = 100,
                            .honourRange = true});
    std::unique_ptr<test::LiveProgram> program;
    ASSERT_NO_FATAL_FAILURE(OpenStore(folder, server, program));
    const auto popups = HearPopups(*program);
    ASSERT_NO_FATAL_FAILURE(DownloadThePack(*program));
    popups->clear(); // the prompt's
    // The second request asks for the rest of what the first kept.
    ASSERT_TRUE(program->WaitFor(
        [&] { return server.RequestsOf(test::FakeContentServer::kDownloadPath).size() >= 2; },
        12000))
        << "the first request never ended";
    const test::ReceivedRequest resumed =
        server.RequestsOf(test::FakeContentServer::kDownloadPath)[1];
    const std::string range = resumed.Header("Range");
    ASSERT_EQ(range.rfind("bytes=", 0), 0u) << "the second request asks for the whole pack";
    const long kept = std::atol(range.c_str() + 6);
    EXPECT_GT(kept, 400000) << range;
    EXPECT_EQ(range, "bytes=" + std::to_string(kept) + "-" + std::to_string(pack.size() - 1));
    ASSERT_TRUE(program->WaitForScene(kStoreList, 4000)) << program->ScenesText();
    ASSERT_TRUE(program->WaitFor([&] { return !popups->empty(); }, 400));
    EXPECT_EQ(popups->back(), kInstalledText);
    EXPECT_EQ(server.RequestsOf(test::FakeContentServer::kDownloadPath).size(), 2u);
    EXPECT_TRUE(fs::exists(folder / "data" / "15.pkg"));
    EXPECT_EQ(program->Quit(), 0);
    program.reset();
    fs::remove_all(folder);
}

// A pack whose archive unpacks past twice its size cannot be installed: it is downloaded once,
// the popup says so (never to try again later), standard error names the cause, and nothing
// of the pack stays.
TEST(StoreProgramTest, APackPastItsUnpackingCapIsToldItCannotBeInstalled) {
    const fs::path folder = test::FreshTestFolder("tarnwick_storepastcap");
    test::FakeContentServer server;
    test::FakeContentServer::Entries entries =
        test::FakeContentServer::SongEntries({{"cap", 74, u"Past the cap"}});
    entries.emplace_back("pack.list", "cap\n");
    entries.emplace_back("zeros.bin", std::string(4 << 20, '\0')); // deflates to some 4 KB
    const std::string pack = test::FakeContentServer::ZipBytes(entries);
    ASSERT_LT(pack.size(), 1u << 20);
    OfferPack(server, pack);
    std::unique_ptr<test::LiveProgram> program;
    ASSERT_NO_FATAL_FAILURE(OpenStore(folder, server, program, "", true));
    const auto popups = HearPopups(*program);
    ASSERT_NO_FATAL_FAILURE(DownloadThePack(*program));
    popups->clear(); // the prompt's
    ASSERT_TRUE(program->WaitForScene(kStoreList)) << program->ScenesText();
    ASSERT_TRUE(program->WaitFor([&] { return !popups->empty(); }, 400));
    EXPECT_EQ(popups->back(),
              "The song pack cannot be installed: its download is not a pack the game can "
              "unpack. Downloading it again would not change this.");
    Image image;
    ASSERT_TRUE(program->Shot(40, image));
    Keep(folder, "store-program-cannot-install.png");
    EXPECT_EQ(server.RequestsOf(test::FakeContentServer::kDownloadPath).size(), 1u);
    for (const auto& entry : fs::directory_iterator(folder / "data")) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(name.rfind("cap", 0), 0u) << name;
        EXPECT_NE(name, "15.pkg");
        EXPECT_NE(name, "15.zip");
        EXPECT_NE(name, ".pack-unpack");
    }
    EXPECT_EQ(program->Quit(), 0);
    program.reset();
    std::ifstream in(folder / "errors.txt");
    const std::string errors((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(errors.find("tarnwick: the downloaded pack 15.zip cannot be installed: it unpacks "
                          "to more than " +
                          std::to_string(2 * pack.size()) +
                          " bytes, twice the size of its archive"),
              std::string::npos)
        << errors;
    fs::remove_all(folder);
}

// A content server that answers the user-id request a byte every 100 ms, never silent for
// long, and would take minutes to finish.
void TrickleTheUserId(test::FakeContentServer& server) {
    test::ScriptedReply trickle;
    trickle.body = R"({"resultCode":0,"uid":4242)" + std::string(4000, ' ') + "}";
    trickle.pieceSize = 1;
    trickle.pauseMs = 100;
    server.Http().Route(test::FakeContentServer::kUidPath, trickle);
}

// The hourglass's panel at the centre of the screen.
bool HourglassShown(const Image& image) {
    return test::Count(image, 120, 190, 200, 290,
                       [](const uint8_t* p) { return test::Near(p, look::kPanel, 12); }) > 4000;
}

// While the store waits on a server that trickles its reply, its ← leaves it at once: the
// request is cancelled and the main menu comes, as from a store that is not waiting.
TEST(StoreProgramTest, BackLeavesTheStoreWhileItsServerTrickles) {
    const fs::path folder = test::FreshTestFolder("tarnwick_storetrickleback");
    test::FakeContentServer server;
    TrickleTheUserId(server);
    std::unique_ptr<test::LiveProgram> program;
    ASSERT_NO_FATAL_FAILURE(OpenStore(folder, server, program));
    ASSERT_TRUE(server.Http().WaitForRequests(1));
    Image image;
    ASSERT_TRUE(program->Shot(30, image));
    Keep(folder, "store-program-trickle.png");
    ASSERT_TRUE(HourglassShown(image)) << "the store does not wait with its hourglass";

    // Its ✓ does nothing meanwhile (it has no command there).
    ASSERT_TRUE(program->Tap(32, kBackY));
    ASSERT_TRUE(program->Shot(10, image));
    EXPECT_TRUE(HourglassShown(image)) << "the store stopped waiting at a tap on its ✓";
    EXPECT_EQ(program->Current(), kStoreList) << program->ScenesText();

    // The store answers the tap at once: its hourglass is gone a few frames later, the screen
    // leaving; the main menu takes input once the screens' transition (about 65 frames, as
    // from a store that is not waiting) is over.
    ASSERT_TRUE(program->Tap(kBackX, kBackY));
    ASSERT_TRUE(program->Shot(8, image));
    Keep(folder, "store-program-trickle-back.png");
    EXPECT_FALSE(HourglassShown(image)) << "the store still waits after its ← was tapped";
    EXPECT_TRUE(program->WaitForScene(kMainMenu, 100)) << program->ScenesText();
    ASSERT_TRUE(program->Shot(5, image));
    EXPECT_FALSE(HourglassShown(image)) << "the hourglass stays over the main menu";
    EXPECT_TRUE(server.RequestsOf(test::FakeContentServer::kCataloguePath).empty());
    EXPECT_EQ(program->Quit(), 0);
    program.reset();
    fs::remove_all(folder);
}

// A store left waiting on a server that trickles its reply gives up when its time-out has
// passed (20 s from the request's start, and the few bytes that came add a few milliseconds)
// and says that the store cannot be reached; its select key leaves the store.
TEST(StoreProgramTest, ATricklingRequestLeftAloneEndsWithTheStoresMessage) {
    const fs::path folder = test::FreshTestFolder("tarnwick_storetrickleend");
    test::FakeContentServer server;
    TrickleTheUserId(server);
    std::unique_ptr<test::LiveProgram> program;
    ASSERT_NO_FATAL_FAILURE(OpenStore(folder, server, program));
    ASSERT_TRUE(server.Http().WaitForRequests(1));
    const auto asked = std::chrono::steady_clock::now();

    // The message popup's red panel with its text, once the request has ended.
    const auto popupShown = [](const Image& image) {
        return test::Count(image, 0, 370, 320, 440,
                           [](const uint8_t* p) { return p[0] > p[1] + 25 && p[0] > p[2] + 25; }) >
                   5000 &&
               TextIn(image, 10, 380, 310, 430) > 100;
    };
    Image image;
    bool shown = false;
    double seconds = 0;
    while (!shown && seconds < 60) {
        ASSERT_TRUE(program->Shot(15, image));
        shown = popupShown(image);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    }
    Keep(folder, "store-program-trickle-ended.png");
    ASSERT_TRUE(shown) << "no message after " << seconds << " s";
    EXPECT_GT(seconds, 19.0) << "the request ended before its time-out";
    EXPECT_LT(seconds, 30.0) << "the request outlasted its bound";
    EXPECT_FALSE(HourglassShown(image));
    EXPECT_TRUE(server.RequestsOf(test::FakeContentServer::kCataloguePath).empty());

    // The popup's select key (✓ at the bottom left) leaves the store, once the popup stands
    // open: it takes no input while it is still coming in.
    ASSERT_TRUE(program->Shot(40, image));
    ASSERT_TRUE(popupShown(image));
    ASSERT_TRUE(program->Tap(32, kBackY));
    EXPECT_TRUE(program->WaitForScene(kMainMenu)) << program->ScenesText();
    EXPECT_EQ(program->Quit(), 0);
    program.reset();
    fs::remove_all(folder);
}

} // namespace
