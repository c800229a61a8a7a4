// A pack offered by the content server, bought through the store's facade: listed, downloaded,
// unpacked into the data folder, installed by the song catalogue and opened for play.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "application/Application.h"
#include "audio/SoundDataSource.h"
#include "framework/FileStream.h"
#include "graphics/Messages.h"
#include "services/VnMTContentStoreClient.h"
#include "services/VnMTRequest.h"
#include "services/VnMTXServer.h"
#include "songs/SongManager.h"
#include "songs/store/TWMicroTransAPI.h"
#include "tests/support/FakeContentServer.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/OggPages.h"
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
            last =
                screen.events.empty() ? 0 : TWMicroTransAPI::TranslateMTEvent(screen.events.back());
            return last == TWMicroTransAPI::kRequestCompleted ||
                   last == TWMicroTransAPI::kRequestFailed ||
                   last == TWMicroTransAPI::kRequestCancelled;
        }));
        return last;
    }

    // Lists the pack in the store (the catalogue giving its size plus `sizeError`) after the
    // song list is built from the folders, as a start does, and answers its pack id.
    int32_t OfferPack(const std::string& pack, int32_t sellId = 15, bool free = true,
                      int64_t sizeError = 0) {
        server.SetPack(sellId, pack);
        server.SetReply(FakeContentServer::kCataloguePath,
                        R"({"resultCode":0,"productData":[{"sellId":)" + std::to_string(sellId) +
                            R"(,"title":"Pack","size":)" +
                            std::to_string(static_cast<int64_t>(pack.size()) + sizeError) +
                            R"(,"free":")" + (free ? "true" : "false") +
                            R"(","released":20261215}]})");
        manager.UpdateSongList();
        TWMicroTransAPI::Init(); // as the store list does: the catalogue read anew
        TWMicroTransAPI::DownloadProductList();
        EXPECT_EQ(TickToEnd(), TWMicroTransAPI::kRequestCompleted);
        const std::vector<StoreProduct> products = TWMicroTransAPI::GetProductList();
        manager.UpdateStoreList(products.data(), static_cast<int32_t>(products.size()));
        const SongPack* offered = manager.GetSongPackWithSellId(sellId);
        return offered != nullptr ? offered->GetSongPackId() : -1;
    }
    // Offers the pack, downloads it and installs it as the download screen does; true when
    // it installed. `leftOut` receives the songs of its list that were left out.
    bool Install(const std::string& pack, int32_t sellId, bool free = true,
                 int32_t* leftOut = nullptr) {
        const int32_t packId = OfferPack(pack, sellId, free);
        TWMicroTransAPI::DownloadPack(sellId);
        return packId >= 0 && TickToEnd() == TWMicroTransAPI::kRequestCompleted &&
               manager.OnSongPackDownload(packId, leftOut);
    }
    // Every file and folder of the data folder (relative paths, sorted).
    std::vector<std::string> DataFiles() const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data.Path())) {
            // Lexically: a link in the folder is named, not followed.
            out.push_back(entry.path().lexically_relative(data.Path()).string());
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
        EXPECT_TRUE(song || record || std::find(before.begin(), before.end(), name) != before.end())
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

// A digest of the bytes of every file of the data folder whose name starts with `prefix`.
std::map<std::string, size_t> FilesOf(const std::string& folder, const std::string& prefix) {
    std::map<std::string, size_t> files;
    for (const std::string& name : songtest::ListFolder(folder)) {
        if (name.rfind(prefix, 0) == 0) {
            std::ifstream in(folder + name, std::ios::binary);
            files[name] =
                std::hash<std::string>()(std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }
    return files;
}

// The song names a pack record in the data folder lists.
std::vector<std::string> RecordSongs(SongManager& manager, int32_t sellId) {
    SongPack record(1);
    record.SetSellId(sellId);
    manager.ReadPkgFile(&record);
    std::vector<std::string> names;
    for (int32_t i = 0; i < record.GetSongCount(); ++i) {
        names.push_back(test::Bytes(*record.GetSong(i)));
    }
    return names;
}

// A second pack whose song has the file name of an installed pack's song, or the id of one,
// never replaces it: those songs are left out (and counted), the pack's other song installs,
// and neither the first pack's files nor its song in the list change, even when the second
// pack is deleted or the list is built again.
TEST_F(StorePackInstallTest, ASecondPackNeverReplacesAnInstalledPacksSong) {
    ASSERT_TRUE(Install(FakeContentServer::PackOf({{"nw1", 100, u"First"}}), 15));
    const auto firstFiles = FilesOf(data.Path(), "nw1");
    ASSERT_EQ(firstFiles.size(), 10u);

    int32_t leftOut = -1;
    ASSERT_TRUE(
        Install(FakeContentServer::PackOf(
                    {{"nw1", 111, u"Same name"}, {"nw2", 112, u"Other"}, {"bx", 100, u"Same id"}}),
                16, true, &leftOut));
    EXPECT_EQ(leftOut, 2);
    EXPECT_EQ(RecordSongs(manager, 16), std::vector<std::string>{"nw2"});
    EXPECT_TRUE(FilesOf(data.Path(), "bx").empty());
    for (const bool rebuilt : {false, true}) {
        SCOPED_TRACE(rebuilt ? "the list built again" : "right after the install");
        if (rebuilt) {
            manager.UpdateSongList();
        }
        EXPECT_EQ(FilesOf(data.Path(), "nw1"), firstFiles);
        ASSERT_TRUE(manager.IsSongInCatalogue(100));
        EXPECT_EQ(test::Bytes(manager.GetSong(100)->GetTitle()), "First");
        EXPECT_EQ(manager.GetSong(100)->GetSongPack(), manager.GetSongPackWithSellId(15));
        EXPECT_FALSE(manager.IsSongInCatalogue(111));
        EXPECT_TRUE(manager.IsSongInCatalogue(112));
        const SongPool* pool = manager.GetSongPool();
        std::set<int32_t> listed;
        for (int32_t i = 0; i < pool->Count(); ++i) {
            EXPECT_TRUE(listed.insert(pool->GetSongId(i)).second) << pool->GetSongId(i);
        }
    }

    ASSERT_TRUE(manager.DeleteSongPackOnDisk(manager.GetSongPackWithSellId(16)->GetSongPackId()));
    EXPECT_EQ(FilesOf(data.Path(), "nw1"), firstFiles);
    EXPECT_TRUE(FilesOf(data.Path(), "nw2").empty());
    EXPECT_TRUE(manager.InitSong(100, 0));
    EXPECT_TRUE(manager.IsSongReady(100, 0));
    manager.ReleaseAllSongs();
}

// A pack that would install no song (its only song has the id of a song that comes with the
// game, or its list names only unusable entries, or its only song's chart is empty) is refused
// with the error that says no retry can mend it, the catalogue keeps why, and it leaves nothing:
// no record, no file, the pack as it was.
TEST_F(StorePackInstallTest, APackThatInstallsNoSongFailsAndLeavesNothing) {
    songtest::SongRecordFields home;
    home.id = 5;
    home.title = u"Home";
    SmfWriter chart(480);
    chart.Tempo(0, 500000).Note(0, 2, 60, 480);
    songtest::InstallSong(bundle.Path(), "home", home, chart.Finish(),
                          songtest::AudioFixture("short.ogg"));

    FakeContentServer::Entries linked = FakeContentServer::SongEntries({{"ln", 90, u"Linked"}});
    for (auto& [name, body] : linked) {
        if (name == "ln.blob") {
            body = "../home.blob";
        }
    }
    linked.emplace_back("pack.list", "ln\n");
    FakeContentServer::Entries escaping = FakeContentServer::SongEntries({{"x", 91, u"Up"}});
    escaping.emplace_back("pack.list", "../../x\n..\n");
    FakeContentServer::Entries builtInId = FakeContentServer::SongEntries({{"dl5", 5, u"Thief"}});
    builtInId.emplace_back("pack.list", "\ndl5\n\n"); // blank lines name no song
    FakeContentServer::Entries emptyChart = FakeContentServer::SongEntries({{"ec", 92, u"Empty"}});
    for (auto& [name, body] : emptyChart) {
        if (name == "ec_mid.dat") {
            body.clear();
        }
    }
    emptyChart.emplace_back("pack.list", "ec\n");
    using Refusal = SongManager::PackRefusal;
    const struct {
        const char* name;
        std::string pack;
        Refusal refusal;
    } cases[] = {
        {"the id of a song of the game", FakeContentServer::ZipBytes(builtInId),
         Refusal::kSongsTaken},
        {"names leaving the folder", FakeContentServer::ZipBytes(escaping), Refusal::kDamaged},
        {"a record stored as a link", FakeContentServer::ZipBytes(linked, true, {"ln.blob"}),
         Refusal::kDamaged},
        {"an empty chart", FakeContentServer::ZipBytes(emptyChart), Refusal::kDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t packId = OfferPack(c.pack);
        ASSERT_GE(packId, 0);
        const std::vector<std::string> before = DataFiles();
        TWMicroTransAPI::DownloadPack(15);
        EXPECT_EQ(TickToEnd(), TWMicroTransAPI::kRequestFailed);
        EXPECT_EQ(VnMTXServer::GetInstance()->GetError(), VnMTRequest::kPackRefused);
        EXPECT_EQ(TWMicroTransAPI::GetErrorCode(), TWMicroTransAPI::kPackRefused);
        EXPECT_EQ(manager.GetPackRefusal(), c.refusal);
        EXPECT_EQ(DataFiles(), before);
        EXPECT_FALSE(manager.OnSongPackDownload(packId));
        EXPECT_EQ(DataFiles(), before);
        EXPECT_EQ(manager.GetSongPack(packId)->GetType(), TWTypes::kOfferedPack);
        EXPECT_EQ(test::Bytes(manager.GetSong(5)->GetTitle()), "Home");
    }
}

// A song whose files could not be played (its chart empty, not a chart, cut short or with a
// tempo of 0; a stream empty, not Ogg, cut short or with more pages that carry nothing than the
// decoder is let cross) is refused at install and none of its files reaches the data folder;
// the pack's other song installs and plays on every instrument.
TEST_F(StorePackInstallTest, ASongWhoseFilesCannotBePlayedIsLeftOutAndTheRestInstalls) {
    const auto chartOf = [](uint32_t tempo) {
        SmfWriter chart(480);
        const songtest::Bytes bytes = chart.Tempo(0, tempo).Note(0, 2, 60, 480).Finish();
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string whole = chartOf(500000);
    const songtest::Bytes ogg = songtest::ReadFile(songtest::AudioFixture("short.ogg"));
    ASSERT_FALSE(ogg.empty());
    const songtest::Bytes emptyPages =
        oggtest::WithEmptyPages(ogg, VnSoundDataSource::kMaxEmptyPages + 1, 2);
    const struct {
        const char* file;
        std::string body;
        bool stored = false; // the archive's entries stored rather than deflated
    } cases[] = {
        {"bd_mid.dat", ""},
        {"bd_mid.dat", std::string(4096, 'x')},
        {"bd_mid.dat", std::string("MThd\0\0\0\6", 8)},
        {"bd_mid.dat", whole.substr(0, whole.size() - 6)},
        {"bd_mid.dat", chartOf(0)},
        {"bd_bass_solo.dat", ""},
        {"bd_bass_solo.dat", std::string(8192, 'x')},
        {"bd_gtr_trks.dat", std::string(ogg.begin(), ogg.begin() + ogg.size() * 2 / 3)},
        {"bd_drums_trks.dat", std::string(emptyPages.begin(), emptyPages.end()), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.body.size()) + " bytes");
        FakeContentServer::Entries entries =
            FakeContentServer::SongEntries({{"bd", 80, u"Bad"}, {"ok", 81, u"Good"}});
        for (auto& [name, body] : entries) {
            if (name == c.file) {
                body = c.body;
            }
        }
        entries.emplace_back("pack.list", "bd\nok\n");
        int32_t leftOut = -1;
        ASSERT_TRUE(Install(FakeContentServer::ZipBytes(entries, c.stored), 15, true, &leftOut));
        EXPECT_EQ(leftOut, 1);
        EXPECT_EQ(manager.GetPackRefusal(), SongManager::PackRefusal::kNone);
        EXPECT_EQ(RecordSongs(manager, 15), std::vector<std::string>{"ok"});
        EXPECT_FALSE(manager.IsSongInCatalogue(80));
        EXPECT_TRUE(FilesOf(data.Path(), "bd").empty());
        for (int32_t instrument = 0; instrument < TWTypes::kInstrumentCount; ++instrument) {
            EXPECT_TRUE(manager.InitSong(81, instrument));
            EXPECT_TRUE(manager.IsSongReady(81, instrument)) << instrument;
        }
        manager.ReleaseAllSongs();
        ASSERT_TRUE(
            manager.DeleteSongPackOnDisk(manager.GetSongPackWithSellId(15)->GetSongPackId()));
    }
}

// A catalogue that gives the archive a size larger than it is does not block the pack: the
// archive, whole as the server sent it, is installed at its own size, and nothing of it is
// kept for a resume that could never end.
// Each stream of a pack is read through once by its install: the check of the unpacked files
// judges it, and the install that follows, once the files are in the data folder, takes that
// verdict without reading the stream again. (The kernel tells every closing of a file that was
// opened for reading, in the private unpacking folder and in the data folder.)
TEST_F(StorePackInstallTest, EachStreamOfAPackIsReadOnceByItsInstall) {
    const std::string pack =
        FakeContentServer::PackOf({{"once1", 81, u"Once"}, {"once2", 82, u"Twice"}});
    const int32_t packId = OfferPack(pack);
    ASSERT_GE(packId, 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, data.Path().c_str(), IN_CLOSE_NOWRITE), 0);
    TWMicroTransAPI::DownloadPack(15);
    // The private folder is watched as soon as the unpacking has made it (its files are
    // judged only once they are all unpacked and flushed, ticks later).
    screen.events.clear();
    bool watched = false;
    ASSERT_TRUE(test::PumpUntil([&] {
        VnMTServer* client = VnMTXServer::GetInstance();
        client->Iteration();
        if (!watched && client->IsUnpacking()) {
            watched =
                inotify_add_watch(watch, data.Path(".pack-unpack").c_str(), IN_CLOSE_NOWRITE) >= 0;
        }
        return screen.Ended();
    }));
    ASSERT_TRUE(watched);
    ASSERT_EQ(TWMicroTransAPI::TranslateMTEvent(screen.events.back()),
              TWMicroTransAPI::kRequestCompleted);
    ASSERT_TRUE(manager.OnSongPackDownload(packId));
    std::map<std::string, int> reads;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0) {
                ++reads[event->name];
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    for (const char* song : {"once1", "once2"}) {
        for (const std::string& stream : songtest::StreamFileNames(song)) {
            EXPECT_EQ(reads[stream], 1) << stream;
        }
        EXPECT_EQ(reads[std::string(song) + "_mid.dat"], 1) << song;
    }
    EXPECT_TRUE(manager.IsSongInCatalogue(81));
    EXPECT_TRUE(manager.IsSongInCatalogue(82));
}

// Leaving while the unpacked songs are being judged stops the judging: nothing of the pack
// stays, and the song catalogue judges nothing more.
TEST_F(StorePackInstallTest, ACancelWhileThePackIsJudgedLeavesNothing) {
    const int32_t packId = OfferPack(
        FakeContentServer::PackOf({{"cj1", 83, u"One"}, {"cj2", 84, u"Two"}, {"cj3", 85, u"3"}}));
    ASSERT_GE(packId, 0);
    const std::vector<std::string> before = DataFiles();
    TWMicroTransAPI::DownloadPack(15);
    screen.events.clear();
    // The judging begins in the tick after the unpacked files were flushed, and goes on over
    // the ticks that follow.
    ASSERT_TRUE(test::PumpUntil([&] {
        VnMTXServer::GetInstance()->Iteration();
        return manager.IsSelectingPackFiles() || screen.Ended();
    }));
    ASSERT_TRUE(manager.IsSelectingPackFiles()) << "the request ended first";
    TWMicroTransAPI::Cancel();
    TWMicroTransAPI::SetEventListener(&screen);
    EXPECT_TRUE(test::PumpUntil([&] {
        VnMTXServer::GetInstance()->Iteration();
        return !VnMTXServer::GetInstance()->IsBusy();
    }));
    EXPECT_FALSE(manager.IsSelectingPackFiles());
    EXPECT_EQ(DataFiles(), before);
    EXPECT_FALSE(manager.IsSongInCatalogue(83));
    EXPECT_EQ(manager.GetSongPack(packId)->GetType(), TWTypes::kOfferedPack);
}

TEST_F(StorePackInstallTest, AnArchiveShorterThanTheCatalogueSaysStillInstalls) {
    for (const int64_t error : {int64_t{1}, int64_t{1} << 20}) {
        SCOPED_TRACE(error);
        const int32_t packId =
            OfferPack(FakeContentServer::OneSongPack(70, u"Downloaded"), 15, true, error);
        ASSERT_GE(packId, 0);
        TWMicroTransAPI::DownloadPack(15);
        ASSERT_EQ(TickToEnd(), TWMicroTransAPI::kRequestCompleted);
        EXPECT_EQ(TWMicroTransAPI::GetTransCompletionPct(), 100);
        EXPECT_FALSE(songtest::FileExists(data.Path("15.zip")));
        ASSERT_TRUE(manager.OnSongPackDownload(packId));
        EXPECT_TRUE(manager.InitSong(70, 0));
        EXPECT_TRUE(manager.IsSongReady(70, 0));
        manager.ReleaseAllSongs();
        ASSERT_TRUE(manager.DeleteSongPackOnDisk(packId));
    }
}

// Deleting a pack changes its record (deleted for a free pack, rewritten with no songs for a
// paid one) before the first of its song files goes: a deletion cut short never leaves a
// record that names a song whose files are partly gone.
TEST_F(StorePackInstallTest, DeletingAPackChangesItsRecordBeforeItsFiles) {
    for (const bool free : {true, false}) {
        SCOPED_TRACE(free ? "free" : "paid");
        ASSERT_TRUE(Install(FakeContentServer::OneSongPack(70, u"Downloaded"), 15, free));
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, data.Path().c_str(), IN_DELETE | IN_MOVED_TO), 0);
        ASSERT_TRUE(
            manager.DeleteSongPackOnDisk(manager.GetSongPackWithSellId(15)->GetSongPackId()));
        // The folder's changes in order: (deleted, name) pairs.
        std::vector<std::pair<bool, std::string>> changes;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                changes.emplace_back((event->mask & IN_DELETE) != 0,
                                     event->len > 0 ? event->name : "");
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        close(watch);
        const auto record =
            std::find(changes.begin(), changes.end(), std::make_pair(free, std::string("15.pkg")));
        const auto firstSongFile = std::find_if(changes.begin(), changes.end(), [](const auto& c) {
            return c.first && c.second.rfind("dl0", 0) == 0;
        });
        ASSERT_NE(record, changes.end());
        ASSERT_NE(firstSongFile, changes.end());
        EXPECT_LT(record - changes.begin(), firstSongFile - changes.begin());
        EXPECT_EQ(std::count_if(changes.begin(), changes.end(),
                                [](const auto& c) { return c.first && c.second != "15.pkg"; }),
                  10);
        EXPECT_TRUE(FilesOf(data.Path(), "dl0").empty());
        std::error_code ignored;
        std::filesystem::remove(data.Path("15.pkg"), ignored);
    }
}

// A start after installs and deletions that did not end puts the data folder in order before
// the song list is built: a record's song whose files are not all there leaves the record
// with its other files (the record itself goes when a free pack keeps no song, and stays
// empty for a paid pack), and what no record names goes: the song files of an install that
// had not written its record, its pack list, the private unpacking folder and stale
// archives. Everything else stays, and every song listed plays.
TEST_F(StorePackInstallTest, AStartTidiesWhatUnfinishedInstallsAndDeletionsLeft) {
    ASSERT_TRUE(
        Install(FakeContentServer::PackOf({{"kp0", 70, u"Kept"}, {"cut", 71, u"Cut"}}), 15));
    ASSERT_TRUE(Install(FakeContentServer::PackOf({{"pd0", 72, u"Paid"}}), 16, false));
    ASSERT_TRUE(Install(FakeContentServer::PackOf({{"fr0", 73, u"Free"}}), 17));
    // What deletions of the files first, cut short, left: songs missing some of their files.
    for (const char* file : {"cut_vox_solo.dat", "pd0_gtr_trks.dat", "fr0.blob"}) {
        ASSERT_TRUE(std::filesystem::remove(data.Path(file))) << file;
    }
    // What a cut install left: its song files without a record, its list, its unpacking
    // folder, an archive; and files the store does not own.
    for (const auto& [name, body] : FakeContentServer::SongEntries({{"orph", 74, u"Orphan"}})) {
        songtest::WriteText(data.Path(name), body);
    }
    std::filesystem::create_directories(data.Path(".pack-unpack/sub"));
    for (const char* file : {".pack-unpack/sub/orph.blob", "pack.list", "pack.info", "18.zip", "a1",
                             "notes.dat", "tracking"}) {
        songtest::WriteText(data.Path(file), "bytes");
    }
    const auto kept = FilesOf(data.Path(), "kp0");

    VnMTContentStoreClient::TidyDataFolder();
    manager.UpdateSongList();

    std::vector<std::string> expected = {"15.pkg", "16.pkg", "a1", "notes.dat", "tracking"};
    for (const auto& [name, body] : kept) {
        expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DataFiles(), expected);
    EXPECT_EQ(FilesOf(data.Path(), "kp0"), kept);
    EXPECT_EQ(RecordSongs(manager, 15), std::vector<std::string>{"kp0"});
    EXPECT_TRUE(RecordSongs(manager, 16).empty());
    EXPECT_EQ(manager.GetSongPackWithSellId(16)->GetType(), TWTypes::kRecordOnlyPack);
    EXPECT_EQ(manager.GetSongPackWithSellId(17), nullptr);
    const SongPool* pool = manager.GetSongPool();
    ASSERT_EQ(pool->Count(), 1);
    EXPECT_EQ(pool->GetSongId(0), 70);
    for (int32_t instrument = 0; instrument < TWTypes::kInstrumentCount; ++instrument) {
        EXPECT_TRUE(manager.InitSong(70, instrument));
        EXPECT_TRUE(manager.IsSongReady(70, instrument)) << instrument;
    }
    manager.ReleaseAllSongs();
}

// A pack record that cannot be read whole (emptied, cut to half, two bytes of its names
// flipped) no longer names every song it stood for. A start keeps every song file, even those
// no record names, names the record on standard error and lists none of its songs; the store
// offers its pack as a pack without a record and leaves the record as it is. Downloading the
// pack again writes the record anew, and the next start tidies as before.
TEST_F(StorePackInstallTest, ARecordThatCannotBeReadWholeKeepsEverySongFile) {
    std::vector<FakeContentServer::PackSong> songs;
    for (int i = 0; i < 6; ++i) {
        songs.push_back({"pd" + std::to_string(i), 80 + i, u"Paid"});
    }
    const std::string pack = FakeContentServer::PackOf(songs);
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string record = data.Path("16.pkg");
    struct Damage {
        const char* name;
        std::string (*apply)(std::string);
    };
    const Damage damages[] = {
        {"empty", [](std::string) { return std::string(); }},
        {"half", [](std::string bytes) { return bytes.substr(0, bytes.size() / 2); }},
        {"fewer names", // its count byte: names follow that it does not count
         [](std::string bytes) {
             bytes[21] = 2;
             return bytes;
         }},
        {"flipped",
         [](std::string bytes) {
             bytes[bytes.size() / 2] ^= '\xff';
             bytes[bytes.size() / 2 + 5] ^= '\xff';
             return bytes;
         }},
    };
    ASSERT_TRUE(Install(pack, 16, false));
    const std::string whole = read(record);
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Beside it, the song files of another pack's install that was cut short.
        for (const auto& [name, body] : FakeContentServer::SongEntries({{"orph", 90, u"Orphan"}})) {
            songtest::WriteText(data.Path(name), body);
        }
        songtest::WriteText(record, damage.apply(whole));
        const auto before = FilesOf(data.Path(), "");
        ASSERT_EQ(before.size(), 1 + 7 * 10u);

        testing::internal::CaptureStderr();
        VnMTContentStoreClient::TidyDataFolder();
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find("the pack record 16.pkg cannot be read whole"), std::string::npos)
            << told;
        EXPECT_EQ(FilesOf(data.Path(), ""), before);
        const int32_t packId = OfferPack(pack, 16, false);
        ASSERT_GE(packId, 0);
        EXPECT_EQ(manager.GetSongPack(packId)->GetType(), TWTypes::kOfferedPack);
        EXPECT_EQ(manager.GetSongPool()->Count(), 0);
        EXPECT_EQ(FilesOf(data.Path(), ""), before) << "the store rewrote the record";

        TWMicroTransAPI::DownloadPack(16);
        ASSERT_EQ(TickToEnd(), TWMicroTransAPI::kRequestCompleted);
        ASSERT_TRUE(manager.OnSongPackDownload(packId));
        EXPECT_EQ(read(record), whole);
        testing::internal::CaptureStderr();
        VnMTContentStoreClient::TidyDataFolder();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(FilesOf(data.Path(), "orph").empty());
        EXPECT_EQ(FilesOf(data.Path(), "pd").size(), 60u);
        manager.UpdateSongList();
        EXPECT_EQ(manager.GetSongPool()->Count(), 6);
    }
}

// Something other than a file that can be read at a pack record's path (a folder, a link to
// nothing, a link that leads back to itself, a named pipe) is a record that cannot be read
// whole: a start names it on standard error and deletes no song file, neither its pack's nor
// those no record names, and the song list lists none of its songs (a pipe is never waited on).
TEST_F(StorePackInstallTest, ARecordThatIsNoFileKeepsEverySongFile) {
    namespace fs = std::filesystem;
    std::vector<FakeContentServer::PackSong> songs;
    for (int i = 0; i < 6; ++i) {
        songs.push_back({"pd" + std::to_string(i), 80 + i, u"Paid"});
    }
    ASSERT_TRUE(Install(FakeContentServer::PackOf(songs), 23, false));
    const std::string record = data.Path("23.pkg");
    struct Kind {
        const char* name;
        void (*make)(const std::string& path);
    };
    const Kind kinds[] = {
        {"a folder", [](const std::string& path) { fs::create_directories(path + "/kept"); }},
        {"a link to nothing", [](const std::string& path) { fs::create_symlink("gone", path); }},
        {"a link loop", [](const std::string& path) { fs::create_symlink("23.pkg", path); }},
        {"a named pipe",
         [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
    };
    // Beside it, the song files of another pack's install that was cut short.
    for (const auto& [name, body] : FakeContentServer::SongEntries({{"orph", 90, u"Orphan"}})) {
        songtest::WriteText(data.Path(name), body);
    }
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        fs::remove_all(record);
        kind.make(record);
        const std::vector<std::string> before = DataFiles();
        ASSERT_EQ(FilesOf(data.Path(), "pd").size(), 60u);
        testing::internal::CaptureStderr();
        VnMTContentStoreClient::TidyDataFolder();
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find("the pack record 23.pkg cannot be read whole"), std::string::npos)
            << told;
        EXPECT_EQ(DataFiles(), before) << "every file stays";
        manager.UpdateSongList();
        EXPECT_EQ(manager.GetSongPool()->Count(), 0);
    }
}

} // namespace
