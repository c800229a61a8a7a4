// A pack offered by the content server, bought through the store's facade: listed, downloaded,
// unpacked into the data folder, installed by the song catalogue and opened for play.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "application/Application.h"
#include "framework/FileStream.h"
#include "graphics/Messages.h"
#include "services/VnMTContentStoreClient.h"
#include "services/VnMTXServer.h"
#include "songs/SongManager.h"
#include "songs/store/TWMicroTransAPI.h"
#include "tests/support/FakeContentServer.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/SmfWriter.h"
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

    // Lists the pack as sell id 15 in the store and answers its pack id.
    int32_t OfferPack(const std::string& pack) {
        server.SetPack(15, pack);
        server.SetReply(FakeContentServer::kCataloguePath,
                        R"({"resultCode":0,"productData":[{"sellId":15,"title":"Pack","size":)" +
                            std::to_string(pack.size()) +
                            R"(,"free":"true","released":20261215}]})");
        manager.UpdateSongList();
        TWMicroTransAPI::DownloadProductList();
        EXPECT_EQ(TickToEnd(), TWMicroTransAPI::kRequestCompleted);
        const std::vector<StoreProduct> products = TWMicroTransAPI::GetProductList();
        manager.UpdateStoreList(products.data(), static_cast<int32_t>(products.size()));
        const SongPack* pack15 = manager.GetSongPackWithSellId(15);
        for (int32_t i = 0; i < manager.GetSongPackCount(); ++i) {
            if (manager.GetSongPack(i) == pack15 && pack15 != nullptr) {
                return i;
            }
        }
        return -1;
    }
    // Every file and folder of the data folder (relative paths, sorted).
    std::vector<std::string> DataFiles() const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data.Path())) {
            out.push_back(std::filesystem::relative(entry.path(), data.Path()).string());
        }
        std::sort(out.begin(), out.end());
        return out;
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

// The entries of a pack whose list names `listed` (no list when empty): the song "dl0" of
// id 70, whatever else is given, and the pack's information file.
FakeContentServer::Entries PackEntries(const std::string& listed,
                                       const FakeContentServer::Entries& extra) {
    songtest::TempFolder stage("stage");
    songtest::SongRecordFields record;
    record.id = 70;
    record.title = u"Downloaded";
    SmfWriter chart(480);
    chart.Tempo(0, 500000).Note(0, 2, 60, 480);
    songtest::InstallSong(stage.Path(), "dl0", record, chart.Finish(),
                          songtest::AudioFixture("short.ogg"));
    FakeContentServer::Entries entries;
    for (const std::string& name : songtest::ListFolder(stage.Path())) {
        std::ifstream in(stage.Path(name), std::ios::binary);
        entries.emplace_back(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    if (!listed.empty()) {
        entries.emplace_back("pack.list", listed);
    }
    entries.emplace_back("pack.info", "info");
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

// What the archive brings besides its songs never reaches the data folder: a pack without a
// list fails and leaves nothing, and a pack with stray files, a song whose record does not
// read and a song that names a missing record installs only its one good song, whose files
// a delete then removes, so that nothing of the pack stays.
TEST_F(StorePackInstallTest, AFailedInstallOrADeleteLeavesNothingOfThePack) {
    const FakeContentServer::Entries stray = {{"junk.txt", "stray"},
                                              {"sub/deep.bin", std::string(3000, 'x')},
                                              {"bad.blob", "not a record"},
                                              {"bad_mid.dat", "chart"}};
    const int32_t unlisted = OfferPack(FakeContentServer::ZipBytes(PackEntries("", stray)));
    ASSERT_GE(unlisted, 0);
    const std::vector<std::string> before = DataFiles();
    TWMicroTransAPI::DownloadPack(15);
    EXPECT_EQ(TickToEnd(), TWMicroTransAPI::kRequestFailed);
    EXPECT_EQ(DataFiles(), before);
    EXPECT_FALSE(manager.OnSongPackDownload(unlisted));
    EXPECT_EQ(DataFiles(), before);

    const int32_t packId =
        OfferPack(FakeContentServer::ZipBytes(PackEntries("dl0\nbad\nmissing\n", stray)));
    ASSERT_GE(packId, 0);
    TWMicroTransAPI::DownloadPack(15);
    ASSERT_EQ(TickToEnd(), TWMicroTransAPI::kRequestCompleted);
    ASSERT_TRUE(manager.OnSongPackDownload(packId));
    EXPECT_TRUE(manager.IsSongInCatalogue(70));
    for (const std::string& name : DataFiles()) {
        const bool song = name.rfind("dl0", 0) == 0;
        const bool record = name.size() > 4 && name.substr(name.size() - 4) == ".pkg";
        EXPECT_TRUE(song || record || std::find(before.begin(), before.end(), name) !=
                                          before.end())
            << name;
    }
    ASSERT_TRUE(manager.DeleteSongPackOnDisk(packId));
    for (const std::string& name : DataFiles()) {
        const bool record = name.size() > 4 && name.substr(name.size() - 4) == ".pkg";
        EXPECT_TRUE(record || std::find(before.begin(), before.end(), name) != before.end())
            << name;
    }
    manager.ReleaseAllSongs();
}

} // namespace
