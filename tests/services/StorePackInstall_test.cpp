// A pack offered by the content server, bought through the store's facade: listed, downloaded,
// unpacked into the data folder, installed by the song catalogue and opened for play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/FileStream.h"
#include "graphics/Messages.h"
#include "services/VnMTContentStoreClient.h"
#include "services/VnMTXServer.h"
#include "songs/SongManager.h"
#include "songs/TWMicroTransAPI.h"
#include "tests/support/FakeContentServer.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/SongFiles.h"

namespace {

using test::FakeContentServer;

class StorePackInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Http().IsRunning());
        ASSERT_TRUE(server.WriteConfig(bundle.Path()));
        Application::SetFolders(bundle.Path().c_str(), data.Path().c_str());
        IPhoneBasicFileStream::SetDocumentsFolder(songtest::Str(data.Path()));
        ContentStoreClient::Install(&link);
        TWMicroTransAPI::Init();
        TWMicroTransAPI::SetEventListener(&screen);
    }
    void TearDown() override {
        manager.Unload();
        ContentStoreClient::Install(nullptr);
        VnMTServer::DestroyInstance();
    }
    // Ticks the client until the screen hears the end of the request; the game event.
    int32_t TickToEnd() {
        screen.events.clear();
        int32_t last = 0;
        EXPECT_TRUE(test::PumpUntil([&] {
            VnMTXServer::GetInstance()->Iteration();
            last = screen.events.empty() ? 0
                                        : TWMicroTransAPI::TranslateMTEvent(screen.events.back());
            return last == TWMicroTransAPI::kRequestCompleted ||
                   last == TWMicroTransAPI::kRequestFailed ||
                   last == TWMicroTransAPI::kRequestCancelled;
        }));
        return last;
    }

    FakeContentServer server;
    test::ReadThreadScope readThread;
    songtest::TempFolder bundle{"bundle"};
    songtest::TempFolder data{"data"};
    VnMTContentStoreClient link;
    test::ContentEventRecorder screen;
    SongManager manager;
};

TEST_F(StorePackInstallTest, DownloadedPackAppearsInTheSongListAndPlays) {
    const std::string pack = FakeContentServer::OneSongPack(70, u"Downloaded");
    server.SetPack(15, pack);
    server.SetReply(FakeContentServer::kCataloguePath,
                    R"({"resultCode":0,"productData":[{"sellId":15,"title":"Fresh Pack","size":)" +
                        std::to_string(pack.size()) + R"(,"free":"true","released":20261215}]})");

    manager.UpdateSongList();
    ASSERT_FALSE(manager.IsSongInCatalogue(70));
    TWMicroTransAPI::DownloadProductList();
    ASSERT_EQ(TickToEnd(), TWMicroTransAPI::kRequestCompleted);
    const std::vector<StoreProduct> products = TWMicroTransAPI::GetProductList();
    ASSERT_EQ(products.size(), 1u);
    manager.UpdateStoreList(products.data(), static_cast<int32_t>(products.size()));
    int32_t packId = -1;
    for (int32_t i = 0; i < manager.GetSongPackCount(); ++i) {
        if (manager.GetSongPack(i)->GetSellId() == 15) {
            packId = i;
        }
    }
    ASSERT_GE(packId, 0);

    TWMicroTransAPI::DownloadPack(15);
    ASSERT_EQ(TickToEnd(), TWMicroTransAPI::kRequestCompleted);
    EXPECT_EQ(TWMicroTransAPI::GetTransCompletionPct(), 100);
    EXPECT_FALSE(songtest::FileExists(data.Path("15.zip")));
    ASSERT_TRUE(manager.OnSongPackDownload(packId));
    EXPECT_TRUE(manager.IsSongInCatalogue(70));
    EXPECT_EQ(manager.GetSongPack(packId)->GetSongCount(), 1);
    EXPECT_TRUE(manager.InitSong(70, 0));
    manager.ReleaseAllSongs();
}

} // namespace
