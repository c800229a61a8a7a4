// The song-pack store's screens in a whole game application over the built bundle, against a
// fake content server on 127.0.0.1: the list built from the real catalogue reply, a pack
// downloaded, unpacked, installed and opened for play, repeated failures, low disk space,
// content-server errors and leaving a download half-way. The screens are rendered by the real
// OpenGL ES renderer; the screenshots are kept in the build's artefacts folder.

#include "tests/game/SceneWorld.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "framework/Device.h"
#include "framework/FileStream.h"
#include "game/popups/Popup.h"
#include "game/popups/PopupManager.h"
#include "game/popups/PromptPopup.h"
#include "game/widgets/Hourglass.h"
#include "graphics/DisplayManager.h"
#include "graphics/Presenter.h"
#include "graphics/Scroller.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "host/GLSurface.h"
#include "menus/store/DownloadingPackMenu.h"
#include "menus/store/StoreListMenu.h"
#include "menus/store/StoreListSelection.h"
#include "menus/store/StoreScenes.h"
#include "services/VnMTContentStoreClient.h"
#include "services/VnMTServer.h"
#include "songs/MediaPlayer.h"
#include "songs/SongManager.h"
#include "songs/SongPack.h"
#include "songs/TWTypes.h"
#include "tests/support/FakeContentServer.h"
#include "tests/support/GLContext.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/ReadBackPresenter.h"
#include "tests/support/SongFiles.h"

namespace {

using namespace sceneworld;
using test::FakeContentServer;

constexpr int32_t kPackSellId = 15;
constexpr int32_t kPaidSellId = 16;
constexpr int32_t kSongId = 70;

std::string Utf8(const String* text) {
    std::string out;
    for (int32_t i = 0; text != nullptr && i < text->GetLength(); ++i) {
        out += static_cast<char>(text->GetCharAt(i)); // the tests' texts are ASCII
    }
    return out;
}

std::string Caption(const Text* text) {
    return text != nullptr ? Utf8(text->GetCaption()) : std::string("<none>");
}

using ReadBackPresenter = test::ReadBackPresenter;

// The store's link to the content server, whose time-out a test may shorten (0: the store's).
class StoreLink : public VnMTContentStoreClient {
public:
    void Configure(const String& prefix, int32_t timeoutMs, int32_t chunk) override {
        VnMTContentStoreClient::Configure(prefix, timeout > 0 ? timeout : timeoutMs, chunk);
    }
    int32_t timeout = 0;
};

// The manager factory of the test: the store's screens, the test scenes for the others.
class StoreFactory : public Factory {
public:
    BaseScene* NewScene(const SceneOrder& order) override {
        BaseScene* scene = StoreScenes::New(order);
        return scene != nullptr ? scene : Factory::NewScene(order);
    }
};

class StoreScreensTest : public SceneWorld {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.IsValid()) << gl.Error();
        ASSERT_TRUE(server.Http().IsRunning());
        const VideoMode phone(320, 480, 16);
        ASSERT_TRUE(display.Initialize(phone, phone, false));
        previousDisplay = DisplayManager::SetInstance(&display);
        SceneWorld::SetUp();
        GameManagerFactory::Install(&storeFactory);
        // The content server's address beside the language the scene tests use.
        ASSERT_TRUE(server.WriteConfig(folder.string()));
        std::ofstream(folder / "config.txt", std::ios::app) << "Force-Locale en\n";
        IPhoneBasicFileStream::SetDocumentsFolder(songtest::Str(folder.string()));
        ContentStoreClient::Install(&link);
        std::filesystem::create_directories(TARNWICK_ARTEFACT_DIR);
        BootToMainMenu();
        // Nothing plays the audio output here: with sound effects off, menus close when their
        // animation ends instead of waiting for their sound.
        MediaPlayer::Get()->SetSoundFxEnabled_(false);
    }
    void TearDown() override {
        IPhoneBasicFileStream::SetAvailableSpace(-1);
        SceneWorld::TearDown();
        ContentStoreClient::Install(nullptr);
        VnMTServer::DestroyInstance();
        DisplayManager::SetInstance(previousDisplay);
    }

    // Three packs: the downloadable free one, a paid one of 5 MB and a bit, a third whose
    // title has two separators.
    void OfferPacks(size_t padding = 0) {
        pack = FakeContentServer::OneSongPack(kSongId, u"Downloaded", padding);
        server.SetPack(kPackSellId, pack);
        server.SetReply(
            FakeContentServer::kCataloguePath,
            R"({"resultCode":0,"productData":[)"
            R"({"sellId":15,"title":"Fresh Pack - Volume One","size":)" +
                std::to_string(pack.size()) +
                R"(,"free":"true","released":20261215},)"
                R"({"sellId":16,"title":"Big Rock Pack","size":5543210,"free":"false",)"
                R"("released":20261101},)"
                R"({"sellId":17,"title":"Quiet Songs - Acoustic - Live","size":1048575,)"
                R"("free":"false","released":20261001}]})");
    }

    // Ticks the game (with real time for the server's replies) until `done`.
    bool TickUntil(const std::function<bool()>& done) {
        return test::PumpUntil([&] {
            Tick();
            return done();
        });
    }
    template <class T> T* Active() const {
        BaseScene* scene = Transitions()->GetCurrentScene();
        return scene != nullptr && scene->GetTransitionState() == BaseScene::kActiveState
                   ? dynamic_cast<T*>(scene)
                   : nullptr;
    }
    // The download screen once it has started its request, while it opens or is up (a quick
    // download may end it before it is fully open).
    DownloadingPackMenu* DownloadScreen() {
        DownloadingPackMenu* screen = nullptr;
        EXPECT_TRUE(TickUntil([&] {
            BaseScene* scene = Transitions()->GetCurrentScene();
            screen = dynamic_cast<DownloadingPackMenu*>(
                scene != nullptr ? scene : Transitions()->GetIncomingScene());
            return screen != nullptr && screen->GetState() != DownloadingPackMenu::kBuilt;
        }));
        return screen;
    }
    template <class T> T* ActiveWhenReady() {
        T* scene = nullptr;
        EXPECT_TRUE(TickUntil([&] { return (scene = Active<T>()) != nullptr; }));
        return scene;
    }
    // Opens the store and waits for its rows.
    StoreListMenu* OpenStore() {
        Execute(C::cmdGotoMusicStore);
        StoreListMenu* store = ActiveWhenReady<StoreListMenu>();
        if (store != nullptr) {
            EXPECT_TRUE(TickUntil([&] { return store->GetRequestState() == -1; }));
        }
        return store;
    }
    // The popup on screen once it has fully opened (null when none comes).
    const Popup* ShownPopup() {
        const Popup* shown = nullptr;
        TickUntil([&] {
            const Popup* active = PopupManager::Get()->GetActivePopup();
            if (active != nullptr && active->GetState() == Popup::kShown) {
                shown = active;
            }
            return shown != nullptr;
        });
        return shown;
    }
    int32_t PackIdOf(int32_t sellId) const {
        const SongPack* found = SongManager::Get()->GetSongPackWithSellId(sellId);
        return found != nullptr ? found->GetSongPackId() : -1;
    }
    // Renders the application and keeps the picture under the artefacts folder.
    void Screenshot(const std::string& name) {
        Application::GetInstance()->RequestRedraw();
        display.RenderApplication();
        std::vector<uint8_t> rgba;
        rgba.reserve(presenter.frame.size() * 4);
        for (const auto& pixel : presenter.frame) {
            rgba.insert(rgba.end(), {pixel.r, pixel.g, pixel.b, pixel.a});
        }
        EXPECT_TRUE(WritePng(std::string(TARNWICK_ARTEFACT_DIR) + "/" + name, rgba, 320, 480));
    }
    // Downloads the chosen pack from the store list: the prompt's download choice, then ticks
    // until the store is back. The download screen while it was up, or null.
    void DownloadFromStore(StoreListMenu* store, int32_t packId) {
        store->OnCommand(StoreListSelection::kFirstRowCommand + packId);
        const Popup* prompt = ShownPopup();
        ASSERT_NE(prompt, nullptr);
        ASSERT_EQ(dynamic_cast<const PromptPopup*>(prompt)->GetChoiceCommands(),
                  (std::vector<int32_t>{C::cmdDownloadPack, C::cmdCancelAndHidePopup}));
        store->OnCommand(C::cmdDownloadPack);
        DownloadingPackMenu* screen = DownloadScreen();
        ASSERT_NE(screen, nullptr);
        idleTimerDuringDownload = VnDeviceImplementor::IsIdleTimerEnabled();
        ASSERT_TRUE(TickUntil([&] { return Active<StoreListMenu>() == store; }));
    }

    test::GLContext gl{320, 480};
    ReadBackPresenter presenter{gl};
    DisplayManager display{&presenter};
    DisplayManager* previousDisplay = nullptr;
    StoreFactory storeFactory;
    FakeContentServer server;
    test::ReadThreadScope readThread;
    StoreLink link;
    std::string pack;
    bool idleTimerDuringDownload = true;
};

TEST_F(StoreScreensTest, APackIsListedDownloadedInstalledAndPlays) {
    OfferPacks();
    StoreListMenu* store = OpenStore();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->IsCatalogueLoaded());
    EXPECT_FALSE(Hourglass::Get()->IsVisible());
    Screenshot("store-list.png");

    // One row per pack in the store order, with the title split at its first " - ", the
    // size in whole megabytes, the status and the badge of a new pack still in the store.
    struct RowCase {
        const char* top;
        const char* centre;
        const char* size;
        const char* status;
    };
    const RowCase rows[] = {
        {"Fresh Pack", "Volume One", "0 MB", "Free"},
        {"Big Rock Pack", "", "5 MB", "Not free"},
        {"Quiet Songs", "Acoustic - Live", "0 MB", "Not free"},
    };
    ASSERT_EQ(store->GetRowCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const StoreListSelection* row = store->GetRow(i);
        EXPECT_EQ(Caption(row->GetTopLeftText()), rows[i].top);
        EXPECT_EQ(Caption(row->GetCentreLeftText()), rows[i].centre);
        EXPECT_EQ(Caption(row->GetBottomRightText()), rows[i].size);
        EXPECT_EQ(Caption(row->GetBottomLeftText()), rows[i].status);
        EXPECT_EQ(row->GetStatusIcon()->GetCurrentFrame(), 4);
        EXPECT_TRUE(row->IsBadgeShown());
        EXPECT_EQ(row->GetTop(), i * StoreListSelection::kHeight);
    }

    const int32_t packId = PackIdOf(kPackSellId);
    ASSERT_GE(packId, 0);
    ASSERT_FALSE(SongManager::Get()->IsSongInCatalogue(kSongId));
    store->OnCommand(StoreListSelection::kFirstRowCommand + packId);
    ASSERT_NE(ShownPopup(), nullptr);
    Screenshot("store-download-prompt.png");
    store->OnCommand(C::cmdDownloadPack);
    DownloadingPackMenu* screen = DownloadScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(VnDeviceImplementor::IsIdleTimerEnabled());
    EXPECT_EQ(screen->GetPack(), packId);
    Screenshot("store-downloading.png");
    ASSERT_TRUE(TickUntil([&] { return Active<StoreListMenu>() == store; }));

    // Back on the same list, no new product-list request, the success popup over it.
    EXPECT_TRUE(VnDeviceImplementor::IsIdleTimerEnabled());
    EXPECT_EQ(server.RequestsOf(FakeContentServer::kCataloguePath).size(), 1u);
    const Popup* result = ShownPopup();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetType(), 0);
    EXPECT_EQ(Utf8(result->GetMessage()),
              "The song pack is installed. Its songs are in your song list.");
    Screenshot("store-pack-installed.png");
    const StoreListSelection* row = store->GetRow(0);
    EXPECT_EQ(Caption(row->GetBottomLeftText()), "Installed");
    EXPECT_EQ(row->GetStatusIcon()->GetCurrentFrame(), 0);
    EXPECT_FALSE(row->IsBadgeShown());

    // The pack's song is in the song catalogue (what the song list shows) and opens for play.
    SongManager* songs = SongManager::Get();
    EXPECT_EQ(songs->GetSongPack(packId)->GetType(), TWTypes::kInstalledPack);
    EXPECT_TRUE(songs->IsSongInCatalogue(kSongId));
    EXPECT_TRUE(songs->InitSong(kSongId, 0));
    EXPECT_TRUE(songs->IsSongReady(kSongId, 0));
    songs->ReleaseAllSongs();

    // An installed pack offers deletion (never a space check, even with no space at all).
    IPhoneBasicFileStream::SetAvailableSpace(0);
    PopupManager::Get()->GetActivePopup(); // the result popup is still up: close it first
    store->OnCommand(C::cmdSelectAndHidePopup);
    ASSERT_TRUE(TickUntil([] { return PopupManager::Get()->GetActivePopup() == nullptr; }));
    store->OnCommand(StoreListSelection::kFirstRowCommand + packId);
    const auto* prompt = dynamic_cast<const PromptPopup*>(ShownPopup());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->GetChoiceCommands(),
              (std::vector<int32_t>{C::cmdDeletePack, C::cmdCancelAndHidePopup}));
    store->OnCommand(C::cmdDeletePack);
    EXPECT_FALSE(songs->IsSongInCatalogue(kSongId));
    EXPECT_EQ(Caption(store->GetRow(0)->GetBottomLeftText()), "Free");
}

// Each failed request is repeated at once; the sixth failure in a row shows the failure popup
// over the store and leaves the pack as it was.
TEST_F(StoreScreensTest, FiveFailuresThenSuccessInstallSixFail) {
    OfferPacks();
    struct Case {
        int failures;
        bool installed;
        const char* message;
    };
    const Case cases[] = {
        {5, true, "The song pack is installed. Its songs are in your song list."},
        {6, false, "The song pack could not be downloaded. Please try again later."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        int answered = 0;
        std::mutex lock;
        server.Http().Route(FakeContentServer::kDownloadPath, [&](const test::ReceivedRequest&) {
            std::lock_guard<std::mutex> hold(lock);
            if (answered++ < c.failures) {
                return test::ScriptedReply::Text("overloaded", 503);
            }
            test::ScriptedReply reply;
            reply.body = pack;
            reply.headers = {{"Content-Type", "application/zip"}};
            return reply;
        });
        StoreListMenu* store = OpenStore();
        ASSERT_NE(store, nullptr);
        const int32_t packId = PackIdOf(kPackSellId);
        const int32_t typeBefore = SongManager::Get()->GetSongPack(packId)->GetType();
        DownloadFromStore(store, packId);
        EXPECT_FALSE(idleTimerDuringDownload);
        EXPECT_TRUE(VnDeviceImplementor::IsIdleTimerEnabled());
        const Popup* result = ShownPopup();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(Utf8(result->GetMessage()), c.message);
        EXPECT_EQ(result->GetType(), c.installed ? 0 : 1);
        {
            std::lock_guard<std::mutex> hold(lock);
            EXPECT_EQ(answered, c.installed ? c.failures + 1 : 6);
        }
        const SongPack* chosen = SongManager::Get()->GetSongPack(packId);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->GetType(), c.installed ? TWTypes::kInstalledPack : typeBefore);
        EXPECT_EQ(SongManager::Get()->IsSongInCatalogue(kSongId), c.installed);
        EXPECT_FALSE(songtest::FileExists((folder / "15.zip").string()) && c.installed);
        if (!c.installed) {
            Screenshot("store-download-failed.png");
        }
        // Back to the main menu for the next case; the installed pack is deleted again.
        store->OnCommand(C::cmdSelectAndHidePopup);
        ASSERT_TRUE(TickUntil([] { return PopupManager::Get()->GetActivePopup() == nullptr; }));
        if (c.installed) {
            SongManager::Get()->DeleteSongPackOnDisk(packId);
        }
        store->OnCommand(C::cmdBack);
        ASSERT_TRUE(RunUntilActive("A"));
    }
}

// A pack not on the device needs three times its size free: below that the store shows its
// message (whose key leaves the store) and no download prompt. Sizes are 64-bit: a pack over
// 715 MB needs more than 2 GB.
TEST_F(StoreScreensTest, LowDiskSpaceShowsItsMessage) {
    OfferPacks();
    StoreListMenu* store = OpenStore();
    ASSERT_NE(store, nullptr);
    SongPack* big = SongManager::Get()->GetSongPackWithSellId(kPaidSellId);
    ASSERT_NE(big, nullptr);
    big->SetSize(800 * 1048576); // needs 2.4 GB
    struct Case {
        int64_t free;
        bool prompt;
    };
    const Case cases[] = {
        {int64_t{2400} * 1048576 - 1, false},
        {int64_t{2400} * 1048576, true},
        {0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        IPhoneBasicFileStream::SetAvailableSpace(c.free);
        store->OnCommand(StoreListSelection::kFirstRowCommand + big->GetSongPackId());
        const Popup* popup = ShownPopup();
        ASSERT_NE(popup, nullptr);
        if (c.prompt) {
            EXPECT_NE(dynamic_cast<const PromptPopup*>(popup), nullptr);
        } else {
            EXPECT_EQ(dynamic_cast<const PromptPopup*>(popup), nullptr);
            EXPECT_EQ(Utf8(popup->GetMessage()),
                      "There is not enough free space on this device to download this pack.");
            EXPECT_EQ(popup->GetSelectCommand(), C::cmdBack);
            if (c.free == 0) {
                Screenshot("store-no-space.png");
            }
        }
        store->OnCommand(c.prompt ? C::cmdCancelAndHidePopup : C::cmdSelectAndHidePopup);
        ASSERT_TRUE(TickUntil([] { return PopupManager::Get()->GetActivePopup() == nullptr; }));
    }
}

// The catalogue request's errors each show their message; confirming leaves the store, and
// the next store screen asks again. A reply that breaks off is no error of the store's: it
// cannot be reached.
TEST_F(StoreScreensTest, ContentServerErrorsShowTheirMessageAndLeaveTheStore) {
    constexpr const char* kUnreachable =
        "The music store cannot be reached right now. Please try again later.";
    const auto code = [](int resultCode) {
        test::ScriptedReply reply =
            test::ScriptedReply::Text(R"({"resultCode":)" + std::to_string(resultCode) + "}");
        reply.headers = {{"Content-Type", "application/json"}};
        return reply;
    };
    test::ScriptedReply broken = code(0);
    broken.closeAfter = 5;
    struct Case {
        const char* name;
        test::ScriptedReply reply;
        const char* message;
    };
    const Case cases[] = {
        {"-10005", code(-10005), kUnreachable},
        {"-30008", code(-30008), "The music store is busy. Please try again in a moment."},
        {"-10003", code(-10003), "The music store reported an error. Please try again later."},
        {"broken off", broken, kUnreachable},
    };
    size_t requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Http().Route(FakeContentServer::kCataloguePath, c.reply);
        StoreListMenu* store = OpenStore();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(server.RequestsOf(FakeContentServer::kCataloguePath).size(), ++requests);
        EXPECT_FALSE(store->IsCatalogueLoaded());
        EXPECT_EQ(store->GetRowCount(), 0);
        EXPECT_FALSE(Hourglass::Get()->IsVisible());
        const Popup* popup = ShownPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(Utf8(popup->GetMessage()), c.message);
        EXPECT_EQ(popup->GetType(), 1);
        EXPECT_EQ(popup->GetSelectCommand(), C::cmdBack);
        if (c.name == cases[0].name) {
            Screenshot("store-error.png");
        }
        store->OnCommand(popup->GetSelectCommand()); // the popup's select key
        ASSERT_TRUE(RunUntilActive("A"));
    }
}

// With no content server in the settings, the store says it cannot be reached (the
// not-connected message), not that it reported an error.
TEST_F(StoreScreensTest, WithoutAContentServerTheStoreSaysItCannotBeReached) {
    std::ofstream(folder / "config.txt", std::ios::trunc) << "Force-Locale en\n";
    VnMTServer::DestroyInstance(); // the next request reads the settings again
    StoreListMenu* store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->IsCatalogueLoaded());
    EXPECT_EQ(server.RequestsOf(FakeContentServer::kCataloguePath).size(), 0u);
    const Popup* popup = ShownPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Utf8(popup->GetMessage()),
              "The music store cannot be reached right now. Please try again later.");
    EXPECT_EQ(popup->GetSelectCommand(), C::cmdBack);
}

// Leaving the download screen half-way cancels the transfer and turns the idle timer back on;
// the partial file stays and choosing the pack again resumes it with a range request.
TEST_F(StoreScreensTest, LeavingADownloadKeepsThePartialFileAndTheNextOneResumes) {
    // Larger than one written chunk (750,000 bytes), held after 1,000,000 bytes.
    OfferPacks(1600000);
    test::ScriptedReply stalled;
    stalled.body = pack;
    stalled.stallAfter = 1000000;
    server.SetDownloadReply(stalled);
    StoreListMenu* store = OpenStore();
    ASSERT_NE(store, nullptr);
    const int32_t packId = PackIdOf(kPackSellId);
    store->OnCommand(StoreListSelection::kFirstRowCommand + packId);
    ASSERT_NE(ShownPopup(), nullptr);
    store->OnCommand(C::cmdDownloadPack);
    DownloadingPackMenu* screen = DownloadScreen();
    ASSERT_NE(screen, nullptr);
    const std::string partial = (folder / "15.zip").string();
    ASSERT_TRUE(TickUntil([&] {
        return screen->GetState() == DownloadingPackMenu::kRunning &&
               screen->GetProgressBar()->GetWidth() > 0;
    }));
    EXPECT_FALSE(VnDeviceImplementor::IsIdleTimerEnabled());
    Screenshot("store-download-progress.png");
    screen->OnCommand(C::cmdBack); // the clear soft key
    ASSERT_TRUE(TickUntil([&] { return Active<StoreListMenu>() == store; }));
    EXPECT_TRUE(VnDeviceImplementor::IsIdleTimerEnabled());
    EXPECT_TRUE(SongManager::Get()->GetSongPack(packId)->HasStartedDownload());
    const auto kept = std::filesystem::file_size(partial);
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, pack.size());

    // The whole pack this time, from where the file stopped.
    server.Http().Release();
    server.SetPack(kPackSellId, pack);
    DownloadFromStore(store, packId);
    const std::vector<test::ReceivedRequest> downloads =
        server.RequestsOf(FakeContentServer::kDownloadPath);
    ASSERT_EQ(downloads.size(), 2u);
    EXPECT_EQ(downloads[0].Header("Range"), "");
    EXPECT_EQ(downloads[1].Header("Range"),
              "bytes=" + std::to_string(kept) + "-" + std::to_string(pack.size() - 1));
    EXPECT_TRUE(SongManager::Get()->IsSongInCatalogue(kSongId));
}

// A link slower than the least rate a reply must keep to go on past the time-out brings the pack
// whole: each attempt ends at its bound keeping what arrived, the next asks for the rest, and
// attempts that took the download on are not counted among the five retries. A trickle, which
// takes it on by a few bytes an attempt, fails after the sixth request with the store's
// message. (The store's time-out here is 200 ms, not 20 s: one attempt at 6,000 bytes a second
// then ends after some 0.75 s and 4.5 KB, so a pack of 40 KB needs nine attempts; with 20 s,
// some 75 s and 448 KB.)
TEST_F(StoreScreensTest, ASlowLinkCompletesThePackByResumingAndATrickleEnds) {
    OfferPacks(8000);
    ASSERT_GT(pack.size(), 40000u);
    StoreListMenu* store = OpenStore();
    ASSERT_NE(store, nullptr);
    const int32_t packId = PackIdOf(kPackSellId);
    const struct {
        const char* name;
        size_t piece; // bytes sent every 100 ms
        const char* message;
    } cases[] = {
        {"6,000 bytes a second", 600,
         "The song pack is installed. Its songs are in your song list."},
        {"a byte every 100 ms", 1,
         "The song pack could not be downloaded. Please try again later."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetDownloadReply(
            test::ScriptedReply{.headers = {{"ETag", FakeContentServer::EntityTag(pack)}},
                                .body = pack,
                                .pieceSize = c.piece,
                                .pauseMs = 100,
                                .honourRange = true});
        link.timeout = 200;
        const size_t before = server.RequestsOf(FakeContentServer::kDownloadPath).size();
        DownloadFromStore(store, packId);
        const Popup* result = ShownPopup();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(Utf8(result->GetMessage()), c.message);
        const std::vector<test::ReceivedRequest> asked =
            server.RequestsOf(FakeContentServer::kDownloadPath);
        const size_t requests = asked.size() - before;
        const bool slow = c.piece > 1;
        EXPECT_EQ(SongManager::Get()->IsSongInCatalogue(kSongId), slow);
        if (slow) {
            EXPECT_GT(requests, 6u) << "the pack came in fewer attempts than the retries";
            // Each attempt asked for the rest of what the one before kept.
            for (size_t i = before + 1; i < asked.size(); ++i) {
                EXPECT_NE(asked[i].Header("Range"), "") << i;
            }
        } else {
            EXPECT_EQ(requests, 6u);
        }
        link.timeout = 0;
        store->OnCommand(C::cmdSelectAndHidePopup);
        ASSERT_TRUE(TickUntil([] { return PopupManager::Get()->GetActivePopup() == nullptr; }));
        if (slow) {
            SongManager::Get()->DeleteSongPackOnDisk(packId);
        }
    }
}

// An archive that unpacks past twice its size cannot be installed: it is downloaded once, the
// popup says the pack cannot be installed (not to try again later), standard error names the
// cause, and nothing of it stays.
TEST_F(StoreScreensTest, AnArchivePastItsUnpackingCapIsToldItCannotBeInstalled) {
    OfferPacks();
    FakeContentServer::Entries entries = FakeContentServer::SongEntries({{"big", 71, u"Big"}});
    entries.emplace_back("pack.list", "big\n");
    entries.emplace_back("zeros.bin", std::string(1 << 20, '\0')); // deflates to 1 KB
    const std::string bomb = FakeContentServer::ZipBytes(entries);
    server.SetPack(18, bomb);
    server.SetReply(FakeContentServer::kCataloguePath,
                    R"({"resultCode":0,"productData":[{"sellId":18,"title":"Bomb","size":)" +
                        std::to_string(bomb.size()) + R"(,"free":"true","released":20261216}]})");
    StoreListMenu* store = OpenStore();
    ASSERT_NE(store, nullptr);
    const std::vector<std::string> before = songtest::ListFolder(folder.string() + "/");
    ::testing::internal::CaptureStderr();
    DownloadFromStore(store, PackIdOf(18));
    const Popup* result = ShownPopup();
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Utf8(result->GetMessage()),
              "The song pack cannot be installed: its download is not a pack the game can "
              "unpack. Downloading it again would not change this.");
    EXPECT_EQ(result->GetType(), 1);
    EXPECT_NE(said.find("tarnwick: the downloaded pack 18.zip cannot be installed: it unpacks to "
                        "more than " +
                        std::to_string(2 * bomb.size()) + " bytes, twice the size of its archive"),
              std::string::npos)
        << said;
    EXPECT_EQ(server.RequestsOf(FakeContentServer::kDownloadPath).size(), 1u);
    EXPECT_EQ(songtest::ListFolder(folder.string() + "/"), before);
    EXPECT_FALSE(SongManager::Get()->IsSongInCatalogue(71));
    Screenshot("store-pack-cannot-be-installed.png");
}

// A cut download outlives leaving the screen but not the run, and the screen says so: the
// first download of a pack in a run starts from nothing, whatever an earlier run left of its
// archive (the range request above is for a download cut in the same run).
TEST_F(StoreScreensTest, ADownloadCutInAnEarlierRunStartsAgainAsTheScreenSays) {
    OfferPacks();
    // What an earlier run left: the first half of the archive.
    std::ofstream(folder / "15.zip", std::ios::binary) << pack.substr(0, pack.size() / 2);
    StoreListMenu* store = OpenStore();
    ASSERT_NE(store, nullptr);
    const int32_t packId = PackIdOf(kPackSellId);
    EXPECT_FALSE(SongManager::Get()->GetSongPack(packId)->HasStartedDownload());
    store->OnCommand(StoreListSelection::kFirstRowCommand + packId);
    ASSERT_NE(ShownPopup(), nullptr);
    store->OnCommand(C::cmdDownloadPack);
    DownloadingPackMenu* screen = DownloadScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Caption(screen->GetTipText()),
              "Keep the game open while the pack downloads. Leaving this screen stops it; "
              "coming back resumes it, unless the game was closed.");
    ASSERT_TRUE(TickUntil([&] { return Active<StoreListMenu>() == store; }));
    const std::vector<test::ReceivedRequest> downloads =
        server.RequestsOf(FakeContentServer::kDownloadPath);
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].Header("Range"), "");
    EXPECT_TRUE(SongManager::Get()->IsSongInCatalogue(kSongId));
}

// A pack some of whose songs cannot install (they would replace songs already on the device,
// a song of the same name or of the same id, or their chart is empty) installs the others,
// which play, and says that some were left out. A pack none of whose songs installs is not
// installed and says why at once: another download would bring the same files, so the pack is
// downloaded once. The installed pack's song stays as it was, and nothing of a refused song
// stays in the data folder.
TEST_F(StoreScreensTest, APackWhoseSongsCannotInstallSaysWhyAtOnce) {
    OfferPacks();
    StoreListMenu* store = OpenStore();
    ASSERT_NE(store, nullptr);
    DownloadFromStore(store, PackIdOf(kPackSellId));
    ASSERT_TRUE(SongManager::Get()->IsSongInCatalogue(kSongId));
    store->OnCommand(C::cmdSelectAndHidePopup);
    ASSERT_TRUE(TickUntil([] { return PopupManager::Get()->GetActivePopup() == nullptr; }));
    const std::vector<std::string> firstPack = songtest::ListFolder(folder.string() + "/");

    const char* const leftOut =
        "The song pack is installed, but some of its songs were left out: they would replace "
        "songs already on the device, or their files are damaged.";
    const char* const taken =
        "The song pack was not installed: its songs would replace songs already on the device.";
    const char* const damaged = "The song pack was not installed: its files are damaged.";
    struct Case {
        const char* name;
        std::vector<FakeContentServer::PackSong> songs;
        std::set<std::string> emptyCharts;
        std::string list; // the pack list; the songs in order when empty
        const char* message;
        int32_t listed; // the song that joins the list, or -1
        std::vector<int32_t> refused;
    };
    const Case cases[] = {
        {"some clash",
         {{"dl0", 71, u"Same name"}, {"dl8", kSongId, u"Same id"}, {"dl9", 72, u"Fresh"}},
         {},
         "",
         leftOut,
         72,
         {71}},
        {"the only song has a name taken", {{"dl0", 73, u"Same name"}}, {}, "", taken, -1, {73}},
        {"the only song has an id taken", {{"dlx", kSongId, u"Same id"}}, {}, "", taken, -1, {}},
        {"one song has an empty chart",
         {{"ec", 74, u"Empty chart"}, {"gd", 75, u"Good"}},
         {"ec"},
         "",
         leftOut,
         75,
         {74}},
        {"the only song has an empty chart",
         {{"ec", 74, u"Empty chart"}},
         {"ec"},
         "",
         damaged,
         -1,
         {74}},
        {"the list names no song of the archive",
         {{"gd", 75, u"Good"}},
         {},
         "ghost\n",
         damaged,
         -1,
         {75}},
        {"one song clashes, the other has an empty chart",
         {{"dl0", 76, u"Same name"}, {"ec", 77, u"Empty chart"}},
         {"ec"},
         "",
         "The song pack was not installed: its songs would replace songs already on the "
         "device, or their files are damaged.",
         -1,
         {76, 77}},
    };
    constexpr int32_t kClashSellId = 18;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeContentServer::Entries entries = FakeContentServer::SongEntries(c.songs);
        for (auto& [file, body] : entries) {
            for (const std::string& song : c.emptyCharts) {
                if (file == song + "_mid.dat") {
                    body.clear();
                }
            }
        }
        std::string list = c.list;
        for (const FakeContentServer::PackSong& song : c.songs) {
            list += c.list.empty() ? song.name + "\n" : "";
        }
        entries.emplace_back("pack.list", list);
        entries.emplace_back("pack.info", "info");
        const std::string offered = FakeContentServer::ZipBytes(entries);
        server.SetPack(kClashSellId, offered);
        server.SetReply(FakeContentServer::kCataloguePath,
                        R"({"resultCode":0,"productData":[{"sellId":18,"title":"Clash","size":)" +
                            std::to_string(offered.size()) +
                            R"(,"free":"true","released":20261216}]})");
        store->OnCommand(C::cmdBack);
        ASSERT_TRUE(RunUntilActive("A"));
        store = OpenStore();
        ASSERT_NE(store, nullptr);
        const size_t downloads = server.RequestsOf(FakeContentServer::kDownloadPath).size();
        DownloadFromStore(store, PackIdOf(kClashSellId));
        const Popup* result = ShownPopup();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(Utf8(result->GetMessage()), c.message);
        EXPECT_EQ(result->GetType(), c.listed >= 0 ? 0 : 1);
        EXPECT_EQ(server.RequestsOf(FakeContentServer::kDownloadPath).size(), downloads + 1)
            << "the pack was downloaded more than once";
        if (c.listed >= 0 && c.emptyCharts.empty()) {
            Screenshot("store-pack-songs-left-out.png");
        } else if (c.message == taken) {
            Screenshot("store-pack-refused.png");
        }
        SongManager* songs = SongManager::Get();
        const SongPack* pack = songs->GetSongPackWithSellId(kClashSellId);
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(pack->GetType(), c.listed >= 0 ? TWTypes::kInstalledPack : TWTypes::kOfferedPack);
        if (c.listed >= 0) {
            EXPECT_TRUE(songs->IsSongInCatalogue(c.listed));
            for (int32_t instrument = 0; instrument < TWTypes::kInstrumentCount; ++instrument) {
                EXPECT_TRUE(songs->InitSong(c.listed, instrument));
                EXPECT_TRUE(songs->IsSongReady(c.listed, instrument)) << instrument;
            }
            songs->ReleaseAllSongs();
        }
        for (const int32_t id : c.refused) {
            EXPECT_FALSE(songs->IsSongInCatalogue(id)) << id;
        }
        EXPECT_EQ(songs->GetSong(kSongId)->GetSongPack(),
                  songs->GetSongPackWithSellId(kPackSellId));
        EXPECT_EQ(Utf8(&songs->GetSong(kSongId)->GetTitle()), "Downloaded");
        store->OnCommand(C::cmdSelectAndHidePopup);
        ASSERT_TRUE(TickUntil([] { return PopupManager::Get()->GetActivePopup() == nullptr; }));
        if (c.listed >= 0) {
            songs->DeleteSongPackOnDisk(pack->GetSongPackId());
        }
        EXPECT_EQ(songtest::ListFolder(folder.string() + "/"), firstPack);
    }
}

} // namespace

namespace {

// A pack named by an invitation opens its popup as soon as the list is built; a sell id that
// no pack has shows the "not found" message, whose key leaves the store. Either way the
// invitation is used up.
TEST_F(StoreScreensTest, AnInvitationOpensItsPacksPopupOrSaysItIsNotThere) {
    OfferPacks();
    struct Case {
        int32_t sellId;
        bool prompt;
    };
    for (const Case c : {Case{kPaidSellId, true}, Case{99, false}}) {
        SCOPED_TRACE(c.sellId);
        SongManager::Get()->SetInviteSongPackSellId(c.sellId);
        StoreListMenu* store = OpenStore();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(SongManager::Get()->GetInviteSongPackSellId(), -1);
        const Popup* popup = ShownPopup();
        ASSERT_NE(popup, nullptr);
        if (c.prompt) {
            EXPECT_NE(dynamic_cast<const PromptPopup*>(popup), nullptr);
            EXPECT_EQ(store->GetChosenPack(), PackIdOf(c.sellId));
        } else {
            EXPECT_EQ(Utf8(popup->GetMessage()),
                      "The pack of this invitation is not in the music store.");
            EXPECT_EQ(popup->GetSelectCommand(), C::cmdBack);
        }
        store->OnCommand(C::cmdBack);
        ASSERT_TRUE(RunUntilActive("A"));
    }
}

// A list longer than the window of rows shows its packs in order wherever it is scrolled: as the
// view nears an end of the window, rows leave at the other end and as many are built on this
// one, the packs in view staying where they are on the screen; the window reaches the list's
// end and comes back to its start.
TEST_F(StoreScreensTest, ALongListShowsItsPacksThroughAWindowOfRows) {
    constexpr int32_t kPacks = 1100;
    std::string catalogue = R"({"resultCode":0,"productData":[)";
    for (int32_t i = 0; i < kPacks; ++i) {
        catalogue += (i == 0 ? "" : ",") + std::string(R"({"sellId":)") + std::to_string(500 + i) +
                     R"(,"title":"Pack","size":1000})";
    }
    server.SetReply(FakeContentServer::kCataloguePath, catalogue + "]}");
    StoreListMenu* store = OpenStore();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->GetStorePackCount(), kPacks);
    ASSERT_EQ(store->GetRowCount(), StoreListMenu::kWindowRows);
    Viewport* content = store->GetScroller()->GetWindow();
    ASSERT_NE(content, nullptr);
    // The sell id of the pack of the row at a height of the screen, and that the rows of the
    // window hold consecutive packs.
    const auto packAt = [&](int32_t y) {
        const int32_t row = (content->GetOffset().y + y) / StoreListSelection::kHeight;
        return store->GetRow(row)->GetSongPack()->GetSellId();
    };
    const auto consecutive = [&] {
        for (int32_t i = 0; i < store->GetRowCount(); ++i) {
            if (store->GetRow(i)->GetSongPack()->GetSellId() != 500 + store->GetWindowStart() + i ||
                store->GetRow(i)->GetTop() != i * StoreListSelection::kHeight) {
                return false;
            }
        }
        return true;
    };
    // Down the list a screen at a time, then back up.
    int32_t moves = 0;
    for (const int32_t direction : {1, -1}) {
        for (int32_t step = 0; step < 400; ++step) {
            const int32_t before = packAt(10);
            const int32_t window = store->GetWindowStart();
            content->OffsetBy(0, static_cast<int16_t>(direction * 5 * StoreListSelection::kHeight));
            const int32_t shown = packAt(10);
            Tick();
            moves += store->GetWindowStart() != window ? 1 : 0;
            EXPECT_EQ(packAt(10), shown) << "the pack in view moved with the window";
            EXPECT_EQ(shown - before, direction * 5);
            if ((direction > 0 && store->GetWindowStart() + store->GetRowCount() == kPacks &&
                 content->GetOffset().y >
                     (StoreListMenu::kWindowRows - 20) * StoreListSelection::kHeight) ||
                (direction < 0 && store->GetWindowStart() == 0 &&
                 content->GetOffset().y < 20 * StoreListSelection::kHeight)) {
                break;
            }
        }
        EXPECT_TRUE(consecutive());
        EXPECT_EQ(store->GetWindowStart(), direction > 0 ? kPacks - StoreListMenu::kWindowRows : 0);
    }
    EXPECT_GE(moves, 6);
}

// The row's parts that follow from its pack alone: the title's two lines, the status icon and
// the "new" badge, which only the first five packs of the store order carry while in the store.
TEST(StoreListSelectionTest, TitleLinesIconAndBadgeFollowThePack) {
    struct TitleCase {
        const char16_t* title;
        const char16_t* first;
        const char16_t* second;
    };
    const TitleCase titles[] = {
        {u"Rock - Live", u"Rock", u"Live"},
        {u"A - B - C", u"A", u"B - C"},
        {u"No separator", u"No separator", u""},
        {u"Dash-without-blanks", u"Dash-without-blanks", u""},
        {u" - Leading", u"", u"Leading"},
        {u"", u"", u""},
    };
    for (const TitleCase& c : titles) {
        EXPECT_TRUE(StoreListSelection::TitleFirstLine(String(c.title)) == String(c.first));
        EXPECT_TRUE(StoreListSelection::TitleSecondLine(String(c.title)) == String(c.second));
    }
    struct BadgeCase {
        int32_t type;
        int32_t order;
        bool badge;
        int32_t frame;
    };
    const BadgeCase badges[] = {
        {TWTypes::kOfferedPack, 0, true, 4},     {TWTypes::kOfferedPack, 4, true, 4},
        {TWTypes::kOfferedPack, 5, false, 4},    {TWTypes::kOfferedPack, -1, false, 4},
        {TWTypes::kRecordOnlyPack, 0, false, 1}, {TWTypes::kInstalledPack, 0, false, 0},
    };
    for (const BadgeCase& c : badges) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.order);
        SongPack pack(3);
        pack.SetType(c.type);
        pack.SetOrderedIdx(c.order);
        const StoreListSelection row(&pack);
        EXPECT_EQ(row.IsBadgeShown(), c.badge);
        EXPECT_EQ(StoreListSelection::StatusFrame(c.type), c.frame);
    }
}

} // namespace
