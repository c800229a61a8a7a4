/*
 * Exercises SongManager, a catalogue of 256 preallocated songs and their packs, against real
 * temporary folders: a bundle folder of built-in songs and a data folder of downloaded songs and
 * ".pkg" pack records. Each case builds files with the songtest helpers and calls UpdateSongList
 * to scan both folders. It then drives loading, saving, pack installation and removal, store-list
 * merging or the new-pack timers through the manager's public calls. Sliced operations are stepped
 * with a budget of zero until they report completion, and where a one-call form exists their
 * result is checked against it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "application/Application.h"
#include "audio/MixerOggSound.h"
#include "audio/Sound.h"
#include "audio/SoundDataSource.h"
#include "framework/FileStream.h"
#include "framework/Lang.h"
#include "game/FileManager.h"
#include "songs/FileSegmentStream.h"
#include "songs/SongManager.h"
#include "songs/store/StoreProduct.h"
#include "tests/support/HeldDataFolder.h"
#include "tests/support/OggPages.h"
#include "tests/support/SmfWriter.h"
#include "tests/support/SongFiles.h"

namespace {

using songtest::Bytes;
using songtest::PackRecordFields;
using songtest::SongRecordFields;
using songtest::Str;
using songtest::U16;

// Builds the fields of a valid song record. The band name is derived from the title, so Record(5,
// u"Zeta") gives the band "Band Zeta", which the catalogue case checks. Fields not set here keep
// the defaults of SongRecordFields.
SongRecordFields Record(int32_t id, const std::u16string& title, int32_t level = 1) {
    SongRecordFields fields;
    fields.id = id;
    fields.title = title;
    fields.band = u"Band " + title;
    fields.difficultyLevel = level;
    return fields;
}

// A minimal standard MIDI chart: 480 ticks per quarter note, a tempo of 500000 microseconds per
// quarter (120 beats a minute) and two notes. Every song is installed with these same bytes, so a
// loaded chart buffer can be compared byte for byte with a fresh Chart().
Bytes Chart() {
    SmfWriter w(480);
    w.Tempo(0, 500000).Note(0, 2, 60, 480).Note(0, 2, 61, 480);
    return w.Finish();
}

// A bundle folder and a data folder, installed as the application's folders.
class SongManagerTest : public ::testing::Test {
protected:
    // Points the application's bundle and data folders at the two temporary folders, and makes the
    // data folder the documents folder of IPhoneBasicFileStream, so that the manager's files are
    // read and written inside the temporary folders.
    void SetUp() override {
        Application::SetFolders(bundle.Path().c_str(), data.Path().c_str());
        IPhoneBasicFileStream::SetDocumentsFolder(Str(data.Path()));
    }
    // Members are destroyed in reverse order of declaration, so the manager goes before the two
    // temporary folders it may still refer to; Unload runs before either.
    void TearDown() override { manager.Unload(); }

    // Installs a song's record, chart and streams in the bundle folder. With the default empty ogg
    // path the song gets no stream, as the silent song in InitSongWithoutChartOrPlayableStreams
    // shows.
    void Bundle(const std::string& name, const SongRecordFields& fields,
                const std::string& ogg = "") {
        songtest::InstallSong(bundle.Path(), name, fields, Chart(), ogg);
    }
    // Same as Bundle, but into the data folder, where downloaded packs' songs live.
    void Data(const std::string& name, const SongRecordFields& fields,
              const std::string& ogg = "") {
        songtest::InstallSong(data.Path(), name, fields, Chart(), ogg);
    }
    // A pack record is named after its sell id, so sell id 12 gives "12.pkg" in the data folder;
    // the scan turns that name back into the pack's sell id.
    void PackRecord(int sellId, const PackRecordFields& fields) {
        songtest::WriteFile(data.Path(std::to_string(sellId) + ".pkg"),
                            songtest::PackRecordBytes(fields));
    }
    // Walks the pool by position, mapping each position to a song id and the id to its registry
    // song, so the titles come out in the pool's own order.
    std::vector<std::u16string> PoolTitles() {
        std::vector<std::u16string> titles;
        SongPool* pool = manager.GetSongPool();
        for (int32_t i = 0; i < pool->Count(); ++i) {
            titles.push_back(U16(manager.GetSong(pool->GetSongId(i))->GetTitle()));
        }
        return titles;
    }

    songtest::TempFolder bundle{"bundle"};
    songtest::TempFolder data{"data"};
    SongManager manager;
};

// GetSong answers for ids 0 to 255 even before any scan, and gives nullptr just outside that
// range. A new manager has no packs, no download pack and no invite pack (both -1).
// ResetInviteSongPackSellId undoes SetInviteSongPackSellId.
TEST_F(SongManagerTest, RegistryInstance) {
    EXPECT_EQ(SongManager::Get(), &manager);
    for (int32_t id = 0; id < 256; ++id) {
        ASSERT_EQ(manager.GetSong(id)->GetId(), id);
    }
    EXPECT_EQ(manager.GetSong(256), nullptr);
    EXPECT_EQ(manager.GetSong(-1), nullptr);
    EXPECT_EQ(manager.GetSongPackCount(), 0);
    EXPECT_FALSE(manager.HasSongListBeenInitialized());
    EXPECT_EQ(manager.GetDownloadSongPackId(), -1);
    EXPECT_EQ(manager.GetInviteSongPackSellId(), -1);
    manager.SetInviteSongPackSellId(4);
    manager.ResetInviteSongPackSellId();
    EXPECT_EQ(manager.GetInviteSongPackSellId(), -1);
}

// Of the four bundle files only zeta and alpha are valid: a record of version 2 or of magic 1 is
// refused, and the text file is no song. In the data folder only names "<number>.pkg" become
// packs, so ".pkg" and "12.pkg.Ab12Cd" are skipped. That leaves the built-in pack and the packs of
// 12, 7 and 30, four in all.
TEST_F(SongManagerTest, CatalogueFromTheBundleAndTheDataFolder) {
    Bundle("zeta", Record(5, u"Zeta", 3));
    Bundle("alpha", Record(9, u"Alpha", 1));
    SongRecordFields old = Record(10, u"Old");
    old.version = 2;
    Bundle("old", old);
    SongRecordFields foreign = Record(11, u"Foreign");
    foreign.magic = 1;
    Bundle("foreign", foreign);
    songtest::WriteText(bundle.Path("readme.txt"), "not a song");

    Data("dl1", Record(200, u"Middle", 4));
    Data("dl2", Record(201, u"Beta", 2));
    PackRecordFields installed;
    installed.title = u"Pack Twelve";
    installed.songs = {u"dl1", u"dl2"};
    PackRecord(12, installed);
    PackRecordFields owned;
    owned.title = u"Pack Seven";
    PackRecord(7, owned);
    PackRecordFields negative;
    negative.countByte = -2; // no names follow
    // A record whose count byte is negative still gives a pack; like 7 it lists no songs, so it
    // stays record-only.
    PackRecord(30, negative);
    songtest::WriteFile(data.Path(".pkg"), songtest::PackRecordBytes(owned));
    songtest::WriteFile(data.Path("12.pkg.Ab12Cd"), songtest::PackRecordBytes(installed));

    // The pool takes the valid songs of both folders and orders them by title, not by folder or
    // id: Alpha (9), Beta (201), Middle (200), Zeta (5).
    manager.UpdateSongList();
    ASSERT_TRUE(manager.HasSongListBeenInitialized());
    EXPECT_EQ(PoolTitles(), (std::vector<std::u16string>{u"Alpha", u"Beta", u"Middle", u"Zeta"}));

    const SongPack* builtIn = manager.GetSongPack(0);
    EXPECT_EQ(builtIn->GetType(), TWTypes::kBuiltInPack);
    EXPECT_EQ(U16(builtIn->GetTitle()), u"Default");
    EXPECT_EQ(builtIn->GetSongCount(), 4);
    EXPECT_FALSE(builtIn->IsInStore());

    // Packs 1 to 3 in the order the folder lists their records.
    ASSERT_EQ(manager.GetSongPackCount(), 4);
    // The order of a folder listing is the file system's, so the expected sell ids are read from
    // ListAllFiles rather than fixed; pack ids 1 to 3 follow that order.
    std::vector<int32_t> listed;
    std::unique_ptr<PtrArray<String>> names{FileStream::ListAllFiles(Str(data.Path()))};
    for (int32_t i = 0; i < names->GetCount(); ++i) {
        const std::u16string name = U16(*names->GetAt(i));
        if (name == u"12.pkg" || name == u"7.pkg" || name == u"30.pkg") {
            // The names are ASCII, so narrowing each char16_t through the iterator-pair
            // constructor gives the digits; stoi stops at the dot, so "12.pkg" yields 12.
            listed.push_back(std::stoi(std::string(name.begin(), name.end())));
        }
    }
    ASSERT_EQ(listed.size(), 3u);
    for (int32_t packId = 1; packId <= 3; ++packId) {
        const SongPack* pack = manager.GetSongPack(packId);
        EXPECT_EQ(pack->GetSongPackId(), packId);
        EXPECT_EQ(pack->GetSellId(), listed[static_cast<size_t>(packId - 1)]);
        // Only pack 12's record names song files (dl1 and dl2), so it is installed; 7 and 30 name
        // none and stay record-only.
        EXPECT_EQ(pack->GetType(),
                  pack->GetSellId() == 12 ? TWTypes::kInstalledPack : TWTypes::kRecordOnlyPack);
    }
    EXPECT_EQ(U16(manager.GetSongPackWithSellId(12)->GetTitle()), u"Pack Twelve");
    EXPECT_EQ(manager.GetSongPackWithSellId(99), nullptr);
    // The three packs that come from records count as in the store; the built-in pack does not.
    EXPECT_EQ(manager.GetSongPackCountInStore(), 3);

    const Song* zeta = manager.GetSong(5);
    EXPECT_EQ(zeta->GetGameCode(), 6);
    // The file name is the base name the song was installed under. Its location is the folder it
    // was found in: the bundle for song 5 and the data folder for song 200.
    EXPECT_EQ(U16(zeta->GetSongFileName()), u"zeta");
    EXPECT_EQ(U16(zeta->GetBandName()), u"Band Zeta");
    EXPECT_EQ(U16(zeta->GetCredit(VnLang::kFrench)), u"fr");
    EXPECT_EQ(zeta->GetDifficultyLevel(), 3);
    EXPECT_EQ(zeta->GetSongPack(), builtIn);
    EXPECT_EQ(U16(zeta->GetSongLocation()), U16(Str(bundle.Path())));
    EXPECT_EQ(manager.GetSong(200)->GetSongPack(), manager.GetSongPackWithSellId(12));
    EXPECT_EQ(U16(manager.GetSong(200)->GetSongLocation()), U16(Str(data.Path())));
    // Records that are not valid contribute nothing.
    EXPECT_EQ(manager.GetSong(10)->GetSongPack(), nullptr);
    EXPECT_EQ(manager.GetSong(11)->GetGameCode(), -1);
    EXPECT_FALSE(manager.IsSongInCatalogue(10));
    EXPECT_TRUE(manager.IsSongInCatalogue(201));

    // Building again gives the same list, not every pack twice.
    manager.UpdateSongList();
    EXPECT_EQ(manager.GetSongPackCount(), 4);
    EXPECT_EQ(manager.GetSongPool()->Count(), 4);
}

// With both folders empty the built-in pack still exists with no songs. An empty pool does not
// count as initialized and asks for the init loading menu. A second scan still leaves one pack.
TEST_F(SongManagerTest, EmptyFoldersGiveTheBuiltInPackAlone) {
    manager.UpdateSongList();
    ASSERT_EQ(manager.GetSongPackCount(), 1);
    EXPECT_EQ(manager.GetSongPack(0)->GetSongCount(), 0);
    EXPECT_FALSE(manager.HasSongListBeenInitialized());
    EXPECT_TRUE(manager.MustShowInitSongListLoadingMenu());
    manager.UpdateSongList();
    EXPECT_EQ(manager.GetSongPackCount(), 1);

    // Folders that cannot be listed contribute nothing.
    Application::SetFolders((bundle.Path() + "missing/").c_str(),
                            (data.Path() + "missing/").c_str());
    // Folders ending in a subfolder that does not exist cannot be listed, and still leave only the
    // built-in pack.
    manager.UpdateSongList();
    EXPECT_EQ(manager.GetSongPackCount(), 1);
}

TEST_F(SongManagerTest, FileNamesOfASong) {
    // Song 3 needs no record here: every registry song takes a file name directly.
    manager.GetSong(3)->SetSongFileName(String(u"tune"));
    struct Case {
        int32_t instrument, layer;
        std::u16string name;
    };
    const Case cases[] = {
        {0, 0, u"tune_mid.dat"},      {3, 0, u"tune_mid.dat"},       {-1, 0, u"tune_mid.dat"},
        {0, 1, u"tune_gtr_solo.dat"}, {1, 2, u"tune_bass_trks.dat"}, {2, 1, u"tune_drums_solo.dat"},
        {3, 2, u"tune_vox_trks.dat"}, {7, 1, u"tune_solo.dat"},      {-1, 2, u"tune_trks.dat"},
        {0, 9, u"tune_gtr_trks.dat"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U16(manager.GetSongFileName(3, c.instrument, c.layer)), c.name)
            << c.instrument << "/" << c.layer;
    }
    EXPECT_EQ(U16(manager.GetSongFileName(256, 0, 0)), u"");
}

// After InitSong for guitar the song is ready only for guitar. Its chart buffer holds exactly the
// Chart() bytes. Both its solo and track sounds are streamed from file through a MixerOGGSoundImp
// whose ring buffer already holds data.
TEST_F(SongManagerTest, InitSongOpensTheChartAndTwoRealStreams) {
    Bundle("tune", Record(3, u"Tune"), songtest::AudioFixture("short.ogg"));
    manager.UpdateSongList();
    ASSERT_TRUE(manager.IsSongOnDisk(3, TWTypes::kGuitar));
    ASSERT_TRUE(manager.InitSong(3, TWTypes::kGuitar));
    EXPECT_TRUE(manager.IsSongReady(3, TWTypes::kGuitar));
    EXPECT_FALSE(manager.IsSongReady(3, TWTypes::kBass));
    const Song* song = manager.GetSong(3);
    const Bytes chart = Chart();
    ASSERT_EQ(song->GetMidiBufferSize(), static_cast<int32_t>(chart.size()));
    EXPECT_TRUE(std::equal(chart.begin(), chart.end(),
                           reinterpret_cast<const uint8_t*>(song->GetMidiBuffer())));
    for (Sound* sound : {song->GetSoloSound(0), song->GetTrackSound(0)}) {
        auto* imp = dynamic_cast<MixerOGGSoundImp*>(sound->GetImplementation());
        ASSERT_NE(imp, nullptr);
        EXPECT_EQ(imp->GetKind(), 12u);
        EXPECT_TRUE(imp->GetIsStreamed());
        EXPECT_TRUE(imp->GetIsFromFile());
        EXPECT_NE(imp->GetRing(), nullptr);
        EXPECT_GT(imp->GetAvailable(), 0);
    }
    // The solo stream's file carries the layer-1 guitar name that FileNamesOfASong derives.
    EXPECT_NE(
        U16(song->GetSoloSound(0)->GetImplementation()->GetFileName()).find(u"tune_gtr_solo.dat"),
        std::u16string::npos);

    // Again, and for a second instrument: the streams it held are released (the leak
    // checker of the sanitizer build sees any that is not).
    const Sound* first = song->GetSoloSound(0);
    // InitSong again for the same instrument, then for vocals, replaces the streams held each
    // time. ReleaseAllSongs then unloads the chart and the streams, so nothing is ready.
    ASSERT_TRUE(manager.InitSong(3, TWTypes::kGuitar));
    ASSERT_TRUE(manager.InitSong(3, TWTypes::kVocals));
    EXPECT_NE(song->GetSoloSound(0), nullptr);
    EXPECT_TRUE(manager.IsSongReady(3, TWTypes::kVocals));
    (void)first;
    manager.ReleaseAllSongs();
    EXPECT_FALSE(manager.IsSongReady(3, TWTypes::kGuitar));
    EXPECT_FALSE(song->IsMidiFileLoaded());
}

// A song's load in slices: each step with no time to spare searches one slice of a stream (an
// 8 MB backing track takes eight and more), the song is not ready until the last step has opened
// both streams, and then it plays as one loaded at once. A load dropped, or overtaken by a release
// of every song, leaves nothing.
TEST_F(SongManagerTest, ASongLoadsInSlicesAndALoadDroppedLeavesNothing) {
    const std::string ogg = songtest::AudioFixture("song.ogg");
    Bundle("tune", Record(3, u"Tune"), ogg);
    // The guitar track stream alone is replaced by a copy lengthened beyond 8 MiB (8u << 20 =
    // 8388608 bytes). The solo stream stays short, so the slices counted are mostly those of the
    // long track.
    const Bytes track = oggtest::Lengthened(songtest::ReadFile(ogg), 2, 8u << 20);
    ASSERT_GT(track.size(), 8u << 20);
    ASSERT_TRUE(songtest::WriteFile(bundle.Path("tune_gtr_trks.dat"), track));
    manager.UpdateSongList();
    // The loop counts BeginSongLoad as step 1 and each StepSongLoad(0) that returns false as one
    // more. The cap of 1000 stops a load that never ends.
    ASSERT_TRUE(manager.BeginSongLoad(3, TWTypes::kGuitar));
    int steps = 1;
    for (; !manager.StepSongLoad(0) && steps < 1000; ++steps) {
        EXPECT_TRUE(manager.IsSongLoading());
        EXPECT_FALSE(manager.IsSongReady(3, TWTypes::kGuitar));
    }
    EXPECT_FALSE(manager.IsSongLoading());
    // At one slice a step, an 8 MiB track takes at least eight steps; the upper bound of 8 + 3
    // allows only a few steps beyond those slices.
    EXPECT_GE(steps, 8);
    EXPECT_LE(steps, 8 + 3);
    ASSERT_TRUE(manager.IsSongReady(3, TWTypes::kGuitar));
    const Song* song = manager.GetSong(3);
    auto* imp = dynamic_cast<MixerOGGSoundImp*>(song->GetTrackSound(0)->GetImplementation());
    ASSERT_NE(imp, nullptr);
    // The stream end equals the file's size, so the whole lengthened file was searched before the
    // track opened.
    EXPECT_EQ(imp->GetDataSource()->GetStreamEnd(), static_cast<int64_t>(track.size()));
    EXPECT_GT(imp->GetAvailable(), 0);

    for (const bool release : {false, true}) {
        SCOPED_TRACE(release ? "every song released" : "dropped");
        // Each pass begins a fresh load and takes one step, so the load is under way. It is then
        // dropped by CancelSongLoad or overtaken by ReleaseAllSongs; either way no load runs and
        // the guitar tracks are not loaded.
        ASSERT_TRUE(manager.BeginSongLoad(3, TWTypes::kGuitar));
        EXPECT_FALSE(manager.StepSongLoad(0));
        if (release) {
            manager.ReleaseAllSongs();
        } else {
            manager.CancelSongLoad();
        }
        EXPECT_FALSE(manager.IsSongLoading());
        EXPECT_TRUE(manager.StepSongLoad(0)); // nothing left to load
        EXPECT_FALSE(manager.GetSong(3)->AreTracksLoaded(TWTypes::kGuitar));
    }
}

// Three songs that cannot play. nochart is installed with an empty chart argument, broken has a
// stream file that is not ogg, and silent has no streams at all.
TEST_F(SongManagerTest, InitSongWithoutChartOrPlayableStreams) {
    songtest::InstallSong(bundle.Path(), "nochart", Record(4, u"No chart"), {},
                          songtest::AudioFixture("short.ogg"));
    Bundle("broken", Record(5, u"Broken"), songtest::AudioFixture("notogg.ogg"));
    Bundle("silent", Record(6, u"Silent"));
    manager.UpdateSongList();

    EXPECT_FALSE(manager.IsSongOnDisk(4, 0));
    EXPECT_TRUE(manager.InitSong(4, 0)); // the streams still open
    EXPECT_TRUE(manager.GetSong(4)->AreTracksLoaded(0));
    // The tracks are loaded but the song is not ready, since the chart is missing.
    EXPECT_FALSE(manager.IsSongReady(4, 0));

    // For broken and silent the chart loads but no solo sound opens. InitSong still returns true
    // while IsSongReady stays false.
    for (int32_t id : {5, 6}) {
        EXPECT_TRUE(manager.InitSong(id, 0)) << id;
        EXPECT_TRUE(manager.GetSong(id)->IsMidiFileLoaded()) << id;
        EXPECT_EQ(manager.GetSong(id)->GetSoloSound(0), nullptr) << id;
        EXPECT_FALSE(manager.IsSongReady(id, 0)) << id;
    }
}

// Song 40 comes from the data folder through the record of pack 8; song 3 comes from the bundle.
TEST_F(SongManagerTest, InitSongRefusesSongsThatAreNotThere) {
    Bundle("tune", Record(3, u"Tune"), songtest::AudioFixture("short.ogg"));
    Data("dl", Record(40, u"Downloaded"), songtest::AudioFixture("short.ogg"));
    PackRecordFields fields;
    fields.songs = {u"dl"};
    PackRecord(8, fields);
    manager.UpdateSongList();
    ASSERT_TRUE(manager.InitSong(40, 1));

    struct Case {
        int32_t id, instrument;
    };
    // Refused: ids outside 0 to 255 (-1, 256, 1000), id 7 that no folder provides, and instruments
    // 4 and -1 outside 0 to 3.
    const Case refused[] = {{-1, 0}, {256, 0}, {1000, 0}, {7, 0}, {3, 4}, {3, -1}};
    for (const Case& c : refused) {
        EXPECT_FALSE(manager.InitSong(c.id, c.instrument)) << c.id << "/" << c.instrument;
        EXPECT_FALSE(manager.IsSongReady(c.id, c.instrument));
    }
    // GetCatalogueSong gives nullptr for an id the scan did not find, and the registry song itself
    // otherwise.
    EXPECT_EQ(manager.GetCatalogueSong(7), nullptr);
    EXPECT_EQ(manager.GetCatalogueSong(3), manager.GetSong(3));

    // Once its pack is removed from the device, a song is not on disk.
    manager.ReleaseAllSongs();
    // The songs are released before the pack is deleted, as every delete in this file does.
    // DeleteSongPackOnDisk takes the pack id, looked up here from sell id 8.
    ASSERT_TRUE(manager.DeleteSongPackOnDisk(manager.GetSongPackWithSellId(8)->GetSongPackId()));
    EXPECT_FALSE(manager.InitSong(40, 1));
    EXPECT_FALSE(manager.IsSongOnDisk(40, 1));
    EXPECT_FALSE(manager.GetSong(40)->AreTracksLoaded(1));
}

TEST_F(SongManagerTest, SaveSegmentRoundTrip) {
    Bundle("tune", Record(3, u"Tune"));
    manager.UpdateSongList();
    manager.GetSong(3)->SetGameCode(4);
    // Song 200 is not in the catalogue, yet its registry slot still saves game code -7.
    manager.GetSong(200)->SetGameCode(-7);
    manager.CheckNewSongPack(); // nothing newer than -1: no flag, dates set
    // The save body, traced by the checks below: 256 pairs of big-endian longs (id, game code), 8
    // bytes a song, so song 3 starts at 3 × 8 = 24 and song 1 at 8. The flag byte sits at 2048 and
    // the newest release date (-1 here) at 2049. Then come dates of four bytes each (month, day,
    // two-byte year high byte first): the popup timer at 2053 and the check timer at 2057.
    FileSegmentStream segment(SongManager::kSaveBodySize);
    segment.SetMode(FileSegmentStream::kWrite);
    manager.Write(segment);
    EXPECT_TRUE(segment.HasValidData());
    EXPECT_FALSE(segment.HasOverrun());
    EXPECT_EQ(segment.GetCursor(), SongManager::kSaveBodySize);
    const auto* body = reinterpret_cast<const uint8_t*>(segment.GetBody());
    EXPECT_EQ(Bytes(body + 24, body + 32), (Bytes{0, 0, 0, 3, 0, 0, 0, 4}));
    EXPECT_EQ(Bytes(body + 8, body + 16), (Bytes{0, 0, 0, 1, 0xff, 0xff, 0xff, 0xff}));
    EXPECT_EQ(body[2048], 0);
    EXPECT_EQ(Bytes(body + 2049, body + 2053), (Bytes{0xff, 0xff, 0xff, 0xff}));
    // The popup timer: 1 January of year 0.
    EXPECT_EQ(Bytes(body + 2053, body + 2057), (Bytes{1, 1, 0, 0}));
    // A default-constructed TimeData is compared here with the check timer that CheckNewSongPack
    // stamped.
    const TimeData today;
    EXPECT_EQ(body[2057], today.month);
    EXPECT_EQ(body[2058], today.day);
    EXPECT_EQ((body[2059] << 8) | body[2060], today.year);

    // A new pack flagged and a newer date, then read back into a fresh catalogue.
    SongPack* pack = manager.GetSongPack(0);
    const_cast<SongPack*>(pack)->SetReleaseDate(0x01020304);
    manager.CheckNewSongPack();
    manager.OnShowNewPackPopup();
    FileSegmentStream second(SongManager::kSaveBodySize);
    second.SetMode(FileSegmentStream::kWrite);
    manager.Write(second);
    // The flag byte at 2048 is now set.
    EXPECT_EQ(second.GetBody()[2048], 1);
    second.SetMode(FileSegmentStream::kRead);
    manager.Unload();
    {
        // A second manager built while the fixture's still exists becomes the one Get returns, as
        // checked at the end of this scope.
        SongManager fresh;
        fresh.Read(second);
        EXPECT_TRUE(fresh.GetHasFoundNewPack());
        EXPECT_EQ(fresh.GetNewestReleaseDate(), 0x01020304);
        EXPECT_EQ(fresh.GetSong(3)->GetGameCode(), 4);
        EXPECT_EQ(fresh.GetSong(200)->GetGameCode(), -7);
        EXPECT_EQ(fresh.GetSong(100)->GetGameCode(), -1);
        EXPECT_EQ(fresh.GetSong(100)->GetId(), 100);
        const TimeData& popup = fresh.GetNewPackPopupTimer();
        EXPECT_EQ(popup.year, today.year);
        EXPECT_EQ(popup.month, today.month);
        EXPECT_EQ(popup.day, today.day);
        EXPECT_EQ(popup.hour, 0);
        EXPECT_EQ(popup.minute, 0);
        EXPECT_EQ(fresh.GetNewPackCheckTimer().second, 0);
        EXPECT_EQ(fresh.GetReservedDate().day, today.day);

        // A segment that is not valid changes nothing; ids in the body never move a song.
        FileSegmentStream hostile(SongManager::kSaveBodySize);
        hostile.SetMode(FileSegmentStream::kWrite);
        for (int32_t id = 0; id < 256; ++id) {
            hostile.WriteLong(0x7f000000 + id);
            hostile.WriteLong(-1);
        }
        hostile.WriteByte(2); // not 1: not flagged
        hostile.SetMode(FileSegmentStream::kRead);
        // The segment is read before it is marked valid, so Read refuses it and the flag found
        // earlier stays set.
        fresh.Read(hostile);
        EXPECT_TRUE(fresh.GetHasFoundNewPack());
        hostile.SetValidDataFlag(true);
        hostile.SetMode(FileSegmentStream::kRead);
        // Now marked valid, the body is read: the flag is cleared, and each song keeps its own
        // slot's id despite the ids written.
        fresh.Read(hostile);
        EXPECT_FALSE(fresh.GetHasFoundNewPack());
        for (int32_t id = 0; id < 256; ++id) {
            ASSERT_EQ(fresh.GetSong(id)->GetId(), id);
        }
        EXPECT_EQ(SongManager::Get(), &fresh);
    }
    // With fresh destroyed, Get returns nullptr even though the fixture's manager is still alive.
    EXPECT_EQ(SongManager::Get(), nullptr);
}

// The catalogue is written as one object of the FileManager save store. The game code is reset to
// -1 before reloading, so the 10 seen afterwards can only come from the saved file.
TEST_F(SongManagerTest, TheSaveStoreCarriesTheCatalogue) {
    manager.GetSong(9)->SetGameCode(10);
    manager.OnShowNewPackPopup();
    {
        FileManager store(Str(data.Path()));
        store.OnLoad();
        store.EnableWriteObject();
        store.WriteObject(FileManager::kSongManager);
        ASSERT_TRUE(store.OnSave());
    }
    manager.GetSong(9)->SetGameCode(-1);
    FileManager store(Str(data.Path()));
    store.OnLoad(); // reads segment 8 into the live catalogue
    EXPECT_EQ(manager.GetSong(9)->GetGameCode(), 10);
    EXPECT_EQ(manager.GetSong(9)->GetId(), 9);
}

// Reset clears every registry song's title, difficulty (-1), pack and lock, and empties the packs
// and the pool. It keeps the pool object and the download pack id, and leaves the folders alone,
// so a later scan finds the song again.
TEST_F(SongManagerTest, ResetEmptiesTheCatalogueKeepingTheStoreState) {
    Bundle("tune", Record(3, u"Tune", 4));
    manager.UpdateSongList();
    manager.SetDownloadSongPackId(2);
    manager.SetLocked(3, true);
    manager.Reset();
    EXPECT_EQ(manager.GetSongPackCount(), 0);
    ASSERT_NE(manager.GetSongPool(), nullptr);
    EXPECT_EQ(manager.GetSongPool()->Count(), 0);
    for (int32_t id = 0; id < 256; ++id) {
        const Song* song = manager.GetSong(id);
        ASSERT_EQ(song->GetId(), id);
        ASSERT_TRUE(song->GetTitle().IsEmpty());
        ASSERT_EQ(song->GetDifficultyLevel(), -1);
        ASSERT_EQ(song->GetSongPack(), nullptr);
        ASSERT_FALSE(song->IsLocked());
    }
    EXPECT_EQ(manager.GetDownloadSongPackId(), 2);
    manager.UpdateSongList();
    EXPECT_EQ(manager.GetSongPool()->Count(), 1);
}

// SetLocked takes a whole pool or a single id. An id outside the registry is ignored by SetLocked
// and by SetUnavailableMultiplayerLive alike. ResetAvailableMultiplayerLive makes every song
// available again.
TEST_F(SongManagerTest, LocksAndLiveMultiplayer) {
    Bundle("a", Record(1, u"A"));
    Bundle("b", Record(2, u"B"));
    manager.UpdateSongList();
    manager.SetLocked(*manager.GetSongPool(), true);
    EXPECT_TRUE(manager.GetSong(1)->IsLocked());
    EXPECT_TRUE(manager.GetSong(2)->IsLocked());
    manager.SetLocked(300, true); // ignored
    manager.SetUnavailableMultiplayerLive(2);
    manager.SetUnavailableMultiplayerLive(-4); // ignored
    EXPECT_FALSE(manager.GetSong(2)->IsAvailableMultiplayerLive());
    manager.ResetAvailableMultiplayerLive();
    EXPECT_TRUE(manager.GetSong(2)->IsAvailableMultiplayerLive());
}

// --- Pack files and installation ---

TEST_F(SongManagerTest, PackRecordFiles) {
    // A record is "<sell id>.pkg": 14 bytes plus two per UTF-16 title character, so "Forty" gives
    // 14 + 2 × 5 = 24. With no songs the last byte is the count, 0. GetPkgSerializationSize gives
    // the same 24.
    SongPack pack(1);
    pack.SetType(TWTypes::kRecordOnlyPack);
    pack.SetSellId(44);
    pack.SetTitle(String(u"Forty"));
    EXPECT_FALSE(manager.IsPkgFileExists(&pack));
    ASSERT_TRUE(manager.WritePkgFile(&pack));
    const Bytes bytes = songtest::ReadFile(data.Path("44.pkg"));
    EXPECT_EQ(bytes.size(), 14u + 2 * 5);
    EXPECT_EQ(bytes.back(), 0); // the count byte
    EXPECT_EQ(manager.GetPkgSerializationSize(&pack), 24);
    EXPECT_TRUE(manager.IsPkgFileExists(&pack));

    SongPack back(2);
    back.SetSellId(44);
    ASSERT_TRUE(manager.ReadPkgFile(&back));
    EXPECT_EQ(U16(back.GetTitle()), u"Forty");

    for (int i = 0; i < 128; ++i) {
        pack.AddSong(String(u"s"));
    }
    // 128 song names are more than a record holds, so the write fails and the earlier file is left
    // as it was.
    EXPECT_FALSE(manager.WritePkgFile(&pack));
    EXPECT_EQ(songtest::ReadFile(data.Path("44.pkg")), bytes); // untouched
    EXPECT_TRUE(manager.DeletePkgFile(&pack));
    EXPECT_FALSE(manager.IsPkgFileExists(&pack));
    EXPECT_FALSE(manager.ReadPkgFile(&back));

    SongPack builtIn(0);
    builtIn.SetType(TWTypes::kBuiltInPack);
    // The built-in pack has no record to write or delete.
    EXPECT_FALSE(manager.WritePkgFile(&builtIn));
    EXPECT_FALSE(manager.DeletePkgFile(&builtIn));
}

// Lines split on LF, with CR, spaces and tabs trimmed from both ends. A blank line between two
// names gives an empty name, while a trailing newline adds none, so "only\n" gives one song.
TEST_F(SongManagerTest, PackListLines) {
    songtest::WriteText(data.Path("pack.list"), "  first \r\nsecond\n\n\tthird\t\r\nlast");
    SongPack pack(1);
    ASSERT_TRUE(manager.AddSongsInPackFromListFile(&pack));
    const std::u16string expected[] = {u"first", u"second", u"", u"third", u"last"};
    ASSERT_EQ(pack.GetSongCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(U16(*pack.GetSong(i)), expected[i]);
    }
    songtest::WriteText(data.Path("pack.list"), "only\n");
    SongPack one(2);
    ASSERT_TRUE(manager.AddSongsInPackFromListFile(&one));
    EXPECT_EQ(one.GetSongCount(), 1);

    songtest::WriteText(data.Path("pack.info"), "info");
    // DeleteUnusedUnzippedFile removes both pack.list and pack.info. Without a list a pack cannot
    // be filled.
    manager.DeleteUnusedUnzippedFile();
    EXPECT_FALSE(songtest::FileExists(data.Path("pack.list")));
    EXPECT_FALSE(songtest::FileExists(data.Path("pack.info")));
    EXPECT_FALSE(manager.AddSongsInPackFromListFile(&one)); // no list
}

// The two store products become packs 1 and 2 after the built-in pack. Each pack gets two
// data-folder songs with ids 50 + 10 × pack id and the next (60 and 61, then 70 and 71), listed in
// pack.list. OnSongPackDownload installs the pack, writes its record and removes the list and info
// files.
TEST_F(SongManagerTest, InstallingAndRemovingDownloadedPacks) {
    manager.UpdateSongList();
    StoreProduct products[2];
    products[0].sellId = 15;
    products[0].title = String(u"Free Pack");
    products[0].isFree = true;
    products[0].releaseDate = 3;
    products[0].size = 100;
    products[1].sellId = 16;
    products[1].title = String(u"Paid Pack");
    products[1].releaseDate = 4;
    manager.UpdateStoreList(products, 2);
    ASSERT_EQ(manager.GetSongPackCount(), 3);

    for (int32_t packId : {1, 2}) {
        const int base = 50 + 10 * packId;
        std::string list;
        for (int s = 0; s < 2; ++s) {
            const std::string name = "p" + std::to_string(packId) + "s" + std::to_string(s);
            Data(name, Record(base + s, Str(name).GetData()), songtest::AudioFixture("short.ogg"));
            list += name + "\n";
        }
        songtest::WriteText(data.Path("pack.list"), list);
        songtest::WriteText(data.Path("pack.info"), "info");
        ASSERT_TRUE(manager.OnSongPackDownload(packId));
        const SongPack* pack = manager.GetSongPack(packId);
        EXPECT_EQ(pack->GetType(), TWTypes::kInstalledPack);
        EXPECT_EQ(pack->GetSongCount(), 2);
        EXPECT_TRUE(manager.IsSongInCatalogue(base));
        EXPECT_TRUE(manager.IsSongInCatalogue(base + 1));
        EXPECT_FALSE(songtest::FileExists(data.Path("pack.list")));
        EXPECT_FALSE(songtest::FileExists(data.Path("pack.info")));
        EXPECT_TRUE(manager.IsPkgFileExists(pack));
    }
    ASSERT_TRUE(manager.InitSong(60, 0));

    // The free pack loses its record and goes back to the store.
    manager.ReleaseAllSongs();
    // Deleting the free pack (sell id 15) removes its record and the files of its songs, while
    // pack 2's files stay.
    ASSERT_TRUE(manager.DeleteSongPackOnDisk(1));
    EXPECT_EQ(manager.GetSongPack(1)->GetType(), TWTypes::kOfferedPack);
    EXPECT_EQ(manager.GetSongPack(1)->GetSongCount(), 0);
    EXPECT_FALSE(songtest::FileExists(data.Path("15.pkg")));
    EXPECT_FALSE(manager.IsSongInCatalogue(60));
    for (const auto& file : songtest::StreamFileNames("p1s0")) {
        EXPECT_FALSE(songtest::FileExists(data.Path(file))) << file;
    }
    EXPECT_FALSE(songtest::FileExists(data.Path("p1s0_mid.dat")));
    EXPECT_FALSE(songtest::FileExists(data.Path("p1s1.blob")));
    EXPECT_TRUE(songtest::FileExists(data.Path("p2s0.blob")));

    // The paid pack keeps a record with no songs and lists as owned at the next start.
    ASSERT_TRUE(manager.DeleteSongPackOnDisk(2));
    EXPECT_EQ(manager.GetSongPack(2)->GetType(), TWTypes::kRecordOnlyPack);
    // The record left is 14 + 2 × 9 bytes for "Paid Pack" with no songs, and it is the only file
    // left in the data folder.
    EXPECT_EQ(songtest::ReadFile(data.Path("16.pkg")).size(), 14u + 2 * 9);
    EXPECT_EQ(songtest::ListFolder(data.Path()), std::vector<std::string>{"16.pkg"});
    // Without the store list merged again, a rescan finds only the built-in pack and this record,
    // which becomes pack 1 under the title the product gave it.
    manager.UpdateSongList();
    ASSERT_EQ(manager.GetSongPackCount(), 2);
    EXPECT_EQ(manager.GetSongPack(1)->GetType(), TWTypes::kRecordOnlyPack);
    EXPECT_EQ(U16(manager.GetSongPack(1)->GetTitle()), u"Paid Pack");

    // Pack 0 is built in and pack 9 does not exist. A download is refused for the built-in pack
    // and for a negative id.
    EXPECT_FALSE(manager.DeleteSongPackOnDisk(0)); // the built-in pack
    EXPECT_FALSE(manager.DeleteSongPackOnDisk(9));
    EXPECT_FALSE(manager.OnSongPackDownload(0));
    EXPECT_FALSE(manager.OnSongPackDownload(-1));
}

// A record's count holds at most 127 songs. A list of 128 is refused: no record is written and the
// pack stays offered. A list of 127 installs. Either way pack.list and pack.info are removed, and
// the record left by the second pass reads back 127 songs.
TEST_F(SongManagerTest, APackListOfMoreThan127SongsIsRefused) {
    manager.UpdateSongList();
    StoreProduct product;
    product.sellId = 5;
    product.title = String(u"Big");
    manager.UpdateStoreList(&product, 1);
    // Every song the lists name is whole, so that the count alone decides.
    for (int i = 0; i < 128; ++i) {
        const std::string name = "song" + std::to_string(i);
        Data(name, Record(i, Str(name).GetData()), songtest::AudioFixture("short.ogg"));
    }
    for (int count : {128, 127}) {
        std::string list;
        for (int i = 0; i < count; ++i) {
            list += "song" + std::to_string(i) + "\n";
        }
        songtest::WriteText(data.Path("pack.list"), list);
        songtest::WriteText(data.Path("pack.info"), "info");
        const bool installed = manager.OnSongPackDownload(1);
        EXPECT_EQ(installed, count <= 127) << count;
        EXPECT_EQ(manager.GetSongPack(1)->GetSongCount(), installed ? count : 0) << count;
        EXPECT_EQ(manager.GetSongPack(1)->GetType(),
                  installed ? TWTypes::kInstalledPack : TWTypes::kOfferedPack);
        EXPECT_EQ(songtest::FileExists(data.Path("5.pkg")), installed) << count;
        EXPECT_FALSE(songtest::FileExists(data.Path("pack.list"))) << count;
        EXPECT_FALSE(songtest::FileExists(data.Path("pack.info"))) << count;
    }
    const Bytes record = songtest::ReadFile(data.Path("5.pkg"));
    SongPack back(1);
    back.SetSellId(5);
    ASSERT_TRUE(manager.ReadPkgFile(&back));
    EXPECT_EQ(back.GetSongCount(), 127);
}

// A folder named 17.pkg blocks the record, so the install fails and the pack stays offered with
// none of its songs in the catalogue. Once that folder is removed, the data folder holds exactly
// the files it held before the pack's songs and lists were written, so those files are removed
// too.
TEST_F(SongManagerTest, APackWhoseRecordCannotBeWrittenIsNotInstalledAndLeavesNoSong) {
    manager.UpdateSongList();
    StoreProduct product;
    product.sellId = 17;
    product.title = String(u"Pack");
    manager.UpdateStoreList(&product, 1);
    const auto before = songtest::ListFolder(data.Path());
    // The record's place is taken by a folder: the record cannot be written there.
    ASSERT_EQ(mkdir(data.Path("17.pkg").c_str(), 0755), 0);
    std::string list;
    for (int s = 0; s < 2; ++s) {
        const std::string name = "w" + std::to_string(s);
        Data(name, Record(90 + s, Str(name).GetData()), songtest::AudioFixture("short.ogg"));
        list += name + "\n";
    }
    songtest::WriteText(data.Path("pack.list"), list);
    songtest::WriteText(data.Path("pack.info"), "info");

    EXPECT_FALSE(manager.OnSongPackDownload(1));
    const SongPack* pack = manager.GetSongPack(1);
    EXPECT_EQ(pack->GetType(), TWTypes::kOfferedPack);
    EXPECT_EQ(pack->GetSongCount(), 0);
    EXPECT_FALSE(manager.IsSongInCatalogue(90));
    EXPECT_FALSE(manager.IsSongInCatalogue(91));
    ASSERT_EQ(rmdir(data.Path("17.pkg").c_str()), 0);
    EXPECT_EQ(songtest::ListFolder(data.Path()), before) << "no file of the pack stays";
}

// "thief" uses id 5, which the bundle's zeta already holds. It is skipped with a message on
// standard error, the install still succeeds for "fine", and zeta keeps its title and the built-in
// pack.
TEST_F(SongManagerTest, ADownloadedSongWithTheIdOfABuiltInSongIsLeftOut) {
    Bundle("zeta", Record(5, u"Zeta", 3));
    manager.UpdateSongList();
    StoreProduct product;
    product.sellId = 18;
    product.title = String(u"Pack");
    manager.UpdateStoreList(&product, 1);
    Data("thief", Record(5, u"Thief"), songtest::AudioFixture("short.ogg"));
    Data("fine", Record(95, u"Fine"), songtest::AudioFixture("short.ogg"));
    songtest::WriteText(data.Path("pack.list"), "thief\nfine\n");

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(manager.OnSongPackDownload(1));
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("\"thief\" uses the id 5 of a song that comes with the game"),
              std::string::npos)
        << message;
    EXPECT_EQ(U16(manager.GetSong(5)->GetTitle()), u"Zeta");
    EXPECT_EQ(manager.GetSong(5)->GetSongPack(), manager.GetSongPack(0));
    EXPECT_TRUE(manager.IsSongInCatalogue(95));
    EXPECT_EQ(U16(manager.GetSong(95)->GetTitle()), u"Fine");
}

// An install leaves out a song whose chart is empty, as one whose id is taken, and the pack's
// other songs install; a pack none of whose songs installs is refused, and the catalogue
// keeps why for the player.
TEST_F(SongManagerTest, AnInstallLeavesOutSongsThatCannotBePlayedAndKeepsWhyAPackIsRefused) {
    Bundle("zeta", Record(5, u"Zeta", 3));
    manager.UpdateSongList();
    StoreProduct product;
    product.sellId = 19;
    product.title = String(u"Pack");
    manager.UpdateStoreList(&product, 1);
    const std::string ogg = songtest::AudioFixture("short.ogg");
    Data("thief", Record(5, u"Thief"), ogg);
    Data("good", Record(96, u"Good"), ogg);
    // The chart is given empty and then an empty empty_mid.dat is written, so the chart file
    // exists but holds nothing.
    songtest::InstallSong(data.Path(), "empty", Record(97, u"Empty"), {}, ogg);
    ASSERT_TRUE(songtest::WriteFile(data.Path("empty_mid.dat"), {}));
    using Refusal = SongManager::PackRefusal;
    // Only a taken id gives kSongsTaken; only damaged songs, or an empty list, give kDamaged; both
    // give kTakenOrDamaged. When the pack installs, the refusal is kNone and leftOut counts the
    // songs left out (empty and thief, 2); a refused pack reports 0.
    const struct {
        const char* list;
        bool installs;
        Refusal refusal;
    } cases[] = {
        {"thief\n", false, Refusal::kSongsTaken},
        {"empty\n", false, Refusal::kDamaged},
        {"thief\nempty\n", false, Refusal::kTakenOrDamaged},
        {"", false, Refusal::kDamaged},
        {"empty\ngood\nthief\n", true, Refusal::kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        songtest::WriteText(data.Path("pack.list"), c.list);
        // Starting at -1 shows that OnSongPackDownload writes leftOut whether or not the pack
        // installs.
        int32_t leftOut = -1;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(manager.OnSongPackDownload(1, &leftOut), c.installs);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(manager.GetPackRefusal(), c.refusal);
        EXPECT_EQ(leftOut, c.installs ? 2 : 0);
        EXPECT_FALSE(manager.IsSongInCatalogue(97));
        EXPECT_EQ(manager.IsSongInCatalogue(96), c.installs);
    }
    EXPECT_EQ(U16(manager.GetSong(5)->GetTitle()), u"Zeta");
    EXPECT_TRUE(manager.InitSong(96, 0));
    EXPECT_TRUE(manager.IsSongReady(96, 0));
}

// A downloaded pack's songs are judged a piece at a time (a song's files and record, its chart,
// each stream's walk and opening), so that a step of no budget does one piece whatever the
// pack holds, and they are installed the same way; the steps reach the verdicts of the whole
// check. The install does not judge again what the check found playable, unless the file
// changed since: a stream replaced between the check and the install is judged again, and its
// song left out.
TEST_F(SongManagerTest, APacksSongsAreJudgedAndInstalledInPieces) {
    StoreProduct product;
    product.sellId = 22;
    product.title = String(u"Pack");
    manager.UpdateSongList();
    manager.UpdateStoreList(&product, 1);
    const std::string ogg = songtest::AudioFixture("song.ogg");
    const std::vector<std::string> songs = {"s0", "s1", "s2", "bad"};
    for (size_t i = 0; i < songs.size(); ++i) {
        Data(songs[i], Record(100 + static_cast<int32_t>(i), Str(songs[i]).GetData()), ogg);
    }
    ASSERT_TRUE(songtest::WriteFile(data.Path("bad_vox_solo.dat"),
                                    songtest::ReadFile(songtest::AudioFixture("notogg.ogg"))));
    songtest::WriteText(data.Path("pack.list"), "s0\ns1\nbad\ns2\n");
    // The folder listing taken before any selection. SelectDownloadedPackFiles filters a copy of
    // it in one call; the sliced selection gets the same listing and must keep the same files.
    const std::vector<std::string> files = songtest::ListFolder(data.Path());

    std::vector<std::string> whole = files;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(manager.SelectDownloadedPackFiles(22, data.Path(), whole));
    ::testing::internal::GetCapturedStderr();
    std::sort(whole.begin(), whole.end());
    // s0, s1 and s2 are playable and bad is left out, so the selection is one file plus the
    // SongFileNames set of each of the three playable songs.
    EXPECT_EQ(whole.size(), 1 + 3 * SongManager::SongFileNames(Str("s0")).size());

    std::vector<std::string> kept;
    ASSERT_TRUE(manager.BeginPackSelection(22, data.Path(), files));
    int steps = 0;
    SongManager::Selection step = SongManager::Selection::kMore;
    ::testing::internal::CaptureStderr();
    // Each StepPackSelection(0) does one piece of the check and returns kMore until the verdict,
    // kKept here. The cap stops a selection that never ends.
    while ((step = manager.StepPackSelection(0, kept)) == SongManager::Selection::kMore) {
        ++steps;
        ASSERT_LT(steps, 10000);
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(step, SongManager::Selection::kKept);
    EXPECT_FALSE(manager.IsSelectingPackFiles());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, whole);
    // Three songs of ten pieces (their files and record, the chart, eight streams), and the
    // bad one up to its stream that does not open.
    EXPECT_GE(steps, 3 * 10 + 8);
    EXPECT_NE(said.find("\"bad\" is left out: its stream \"bad_vox_solo.dat\""), std::string::npos)
        << said;

    // The stream of s1 is replaced after the check: the install judges it again.
    ASSERT_TRUE(songtest::WriteFile(data.Path("s1_gtr_trks.dat"),
                                    songtest::ReadFile(songtest::AudioFixture("truncated.ogg"))));
    // BeginSongPackInstall takes the pack id, 1 for the product with sell id 22.
    ASSERT_TRUE(manager.BeginSongPackInstall(1));
    bool installed = false;
    int32_t leftOut = -1;
    int installSteps = 0;
    ::testing::internal::CaptureStderr();
    while (!manager.StepSongPackInstall(0, installed, &leftOut)) {
        ++installSteps;
        ASSERT_LT(installSteps, 10000);
    }
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(installed);
    // Two songs are left out: bad, already refused by the check, and s1, whose replaced stream is
    // judged again. s0 changed nothing, so it is not mentioned.
    EXPECT_EQ(leftOut, 2);
    EXPECT_GE(installSteps, 3 * 10 + 1);
    EXPECT_FALSE(manager.IsInstallingPack());
    EXPECT_NE(told.find("\"s1\" is left out: its stream \"s1_gtr_trks.dat\""), std::string::npos)
        << told;
    EXPECT_EQ(told.find("s0"), std::string::npos) << told;
    for (const TWTypes::SongId id : {100, 102}) {
        EXPECT_TRUE(manager.IsSongInCatalogue(id)) << id;
    }
    EXPECT_FALSE(manager.IsSongInCatalogue(101));
    EXPECT_FALSE(manager.IsSongInCatalogue(103));
}

// An install opens every stream of a song as its loading would: a song with a stream that holds
// more pages that carry nothing than the decoder is let cross is left out, and standard error
// says which stream; one with as many as it may hold installs and loads, as does the pack's
// good song.
TEST_F(SongManagerTest, AnInstallLeavesOutASongWhoseStreamWouldNotOpen) {
    StoreProduct product;
    product.sellId = 21;
    product.title = String(u"Pack");
    manager.UpdateSongList();
    manager.UpdateStoreList(&product, 1);
    const std::string ogg = songtest::AudioFixture("short.ogg");
    const songtest::Bytes stream = songtest::ReadFile(ogg);
    ASSERT_FALSE(stream.empty());
    // The edge song's bass track carries exactly kMaxEmptyPages empty pages and installs; the
    // pages song carries one more and is left out, so leftOut is 1.
    const int64_t bound = VnSoundDataSource::kMaxEmptyPages;
    Data("good", Record(96, u"Good"), ogg);
    Data("edge", Record(99, u"Edge"), ogg);
    ASSERT_TRUE(songtest::WriteFile(data.Path("edge_bass_trks.dat"),
                                    oggtest::WithEmptyPages(stream, bound, 2)));
    Data("pages", Record(98, u"Pages"), ogg);
    ASSERT_TRUE(songtest::WriteFile(data.Path("pages_bass_trks.dat"),
                                    oggtest::WithEmptyPages(stream, bound + 1, 2)));
    songtest::WriteText(data.Path("pack.list"), "pages\ngood\nedge\n");
    int32_t leftOut = -1;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(manager.OnSongPackDownload(1, &leftOut));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(leftOut, 1);
    EXPECT_NE(said.find("the downloaded song \"pages\" is left out: its stream "
                        "\"pages_bass_trks.dat\" cannot be played"),
              std::string::npos)
        << said;
    EXPECT_FALSE(manager.IsSongInCatalogue(98));
    for (const TWTypes::SongId id : {96, 99}) {
        ASSERT_TRUE(manager.IsSongInCatalogue(id)) << id;
        // Both installed songs load for bass, the instrument whose stream held the empty pages.
        EXPECT_TRUE(manager.InitSong(id, TWTypes::kBass)) << id;
        EXPECT_TRUE(manager.IsSongReady(id, TWTypes::kBass)) << id;
    }
}

TEST_F(SongManagerTest, HostileNamesNeverLeaveThePacksFolder) {
    // A valid record and a chart one folder up, beside the data folder.
    songtest::TempFolder outside{"outside"};
    // The data folder sits inside outside, and up's record and chart sit in outside itself, one
    // level above the data folder.
    Application::SetFolders(bundle.Path().c_str(), (outside.Path() + "data/").c_str());
    const std::string dataDir = outside.Path() + "data/";
    ASSERT_EQ(mkdir(dataDir.c_str(), 0755), 0);
    songtest::InstallSong(outside.Path(), "up", Record(77, u"Up"), Chart(),
                          songtest::AudioFixture("short.ogg"));
    songtest::InstallSong(dataDir, "ok", Record(78, u"Ok"), Chart(),
                          songtest::AudioFixture("short.ogg"));
    const auto before = songtest::ListFolder(outside.Path());

    manager.UpdateSongList();
    StoreProduct product;
    product.sellId = 9;
    manager.UpdateStoreList(&product, 1);
    // Of these names only "ok" is a plain file name in the data folder. "../up", "..", an absolute
    // path, names with a slash or a backslash, an empty line and a name with a control character
    // are all skipped, so song 77 never enters the catalogue.
    songtest::WriteText(dataDir + "pack.list",
                        "../up\n..\n/etc/passwd\nsub/ok\nsub\\ok\n\nbell\x07\nok\n");
    ASSERT_TRUE(manager.OnSongPackDownload(1));
    EXPECT_FALSE(manager.IsSongInCatalogue(77));
    EXPECT_TRUE(manager.IsSongInCatalogue(78));
    EXPECT_EQ(manager.GetSong(77)->GetSongPack(), nullptr);

    // A song given an unsafe name by any other way is neither opened nor deleted.
    manager.GetSong(78)->SetSongFileName(String(u"../up"));
    EXPECT_FALSE(manager.IsSongOnDisk(78, 0));
    EXPECT_FALSE(manager.DeleteSongOnDisk(78));
    ASSERT_TRUE(manager.DeleteSongPackOnDisk(1));
    // Outside's listing is unchanged, so up's files survived both the install and the pack delete.
    EXPECT_EQ(songtest::ListFolder(outside.Path()), before);
}

// Records 21 and 22 give packs 1 and 2 in folder order, hence the look-ups by sell id. In the
// merge, product 22 matches its record, stays record-only and takes store position 0. Product 31
// is new and is appended as pack 3, offered, at position 1. Sell id -1 also becomes a new pack, 4,
// at position 2, apart from the built-in pack. Record 21, absent from the list, and the built-in
// pack get position -1.
TEST_F(SongManagerTest, MergingTheProductList) {
    PackRecordFields owned;
    owned.title = u"Old title";
    PackRecord(21, owned);
    PackRecord(22, owned);
    manager.UpdateSongList();
    ASSERT_EQ(manager.GetSongPackCount(), 3);
    const int32_t packOf22 = manager.GetSongPackWithSellId(22)->GetSongPackId();
    const int32_t packOf21 = manager.GetSongPackWithSellId(21)->GetSongPackId();

    StoreProduct products[3];
    products[0].sellId = 22;
    products[0].title = String(u"New title");
    products[0].size = 2 << 20;
    products[0].isFree = true;
    products[0].releaseDate = 90;
    products[1].sellId = 31;
    products[2].sellId = -1; // the built-in pack's id is no product of it
    manager.UpdateStoreList(products, 3);

    ASSERT_EQ(manager.GetSongPackCount(), 5);
    const SongPack* matched = manager.GetSongPack(packOf22);
    EXPECT_EQ(matched->GetOrderedIdx(), 0);
    EXPECT_EQ(matched->GetType(), TWTypes::kRecordOnlyPack);
    EXPECT_EQ(manager.GetSongPack(3)->GetSellId(), 31);
    EXPECT_EQ(manager.GetSongPack(3)->GetOrderedIdx(), 1);
    EXPECT_EQ(manager.GetSongPack(3)->GetType(), TWTypes::kOfferedPack);
    EXPECT_EQ(manager.GetSongPack(4)->GetSellId(), -1);
    EXPECT_EQ(manager.GetSongPack(4)->GetOrderedIdx(), 2);
    EXPECT_EQ(manager.GetSongPack(packOf21)->GetOrderedIdx(), -1);
    EXPECT_EQ(manager.GetSongPack(0)->GetOrderedIdx(), -1);
    EXPECT_EQ(U16(manager.GetSongPack(0)->GetTitle()), u"Default");
    EXPECT_EQ(manager.GetSongPackWithOrderedIdx(1), manager.GetSongPack(3));
    EXPECT_FALSE(songtest::FileExists(data.Path("31.pkg"))); // no record: none written

    // The existing record now carries the product's fields.
    SongPack back(9);
    back.SetSellId(22);
    ASSERT_TRUE(manager.ReadPkgFile(&back));
    EXPECT_EQ(U16(back.GetTitle()), u"New title");
    EXPECT_EQ(back.GetReleaseDate(), 90);
    EXPECT_EQ(back.GetSize(), 2 << 20);
    EXPECT_TRUE(back.GetIsFree());
}

// The packs of a data folder another program holds are that program's: the product list
// merged in rewrites no record, and deleting a pack removes none of its files.
TEST_F(SongManagerTest, ThePacksOfAFolderAnotherProgramHoldsAreLeftAsTheyAre) {
    Data("held", Record(60, u"Held"), songtest::AudioFixture("short.ogg"));
    PackRecordFields owned;
    owned.title = u"Old title";
    owned.freeByte = 1;
    owned.songs = {u"held"};
    PackRecord(22, owned);
    manager.UpdateSongList();
    const SongPack* pack = manager.GetSongPackWithSellId(22);
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->GetSongCount(), 1);
    test::HeldDataFolder other(data.Path());
    ASSERT_TRUE(other.Held());
    const std::vector<std::string> files = songtest::ListFolder(data.Path());
    const Bytes record = songtest::ReadFile(data.Path("22.pkg"));
    StoreProduct product;
    product.sellId = 22;
    product.title = String(u"New title");
    product.isFree = true;
    // The merge leaves 22.pkg byte for byte. The delete then fails and keeps every file, and song
    // 60 stays in the catalogue.
    manager.UpdateStoreList(&product, 1);
    manager.ReleaseAllSongs();
    EXPECT_FALSE(manager.DeleteSongPackOnDisk(pack->GetSongPackId()));
    EXPECT_EQ(songtest::ListFolder(data.Path()), files);
    EXPECT_EQ(songtest::ReadFile(data.Path("22.pkg")), record);
    EXPECT_TRUE(manager.IsSongInCatalogue(60));
}

// A long product list merged in steps (a few a step here) gives the packs, store order and
// records the merge at once gives; the store order in one pass is the one looked up place by
// place.
TEST_F(SongManagerTest, ALongProductListMergedInStepsIsMergedAtOnce) {
    PackRecordFields owned;
    owned.title = u"Old title";
    PackRecord(250, owned);
    std::vector<StoreProduct> products(300);
    for (int32_t i = 0; i < 300; ++i) {
        // 7 and 300 share no factor, so the 300 products get 300 distinct sell ids from 100 to
        // 399. Only i = 150 (7 × 150 = 1050, and 1050 mod 300 = 150) gives 250, the record's sell
        // id, so that record takes the title "Pack 150".
        products[i].sellId = 100 + (i * 7) % 300; // 250 among them, the rest new
        products[i].title = String(u"Pack ") + String(i);
        products[i].size = i << 10;
        products[i].releaseDate = i;
    }
    // Flattens the store order into "sell id/pack id/title " per pack. The titles are ASCII, so
    // narrowing each char16_t keeps them exact.
    const auto describe = [&] {
        std::string out;
        for (const SongPack* pack : manager.GetSongPacksInStoreOrder()) {
            out += std::to_string(pack->GetSellId()) + "/" + std::to_string(pack->GetSongPackId()) +
                   "/";
            for (char16_t c : U16(pack->GetTitle())) {
                out += static_cast<char>(c);
            }
            out += " ";
        }
        return out;
    };
    manager.UpdateSongList();
    manager.UpdateStoreList(products.data(), 300);
    const std::string atOnce = describe();
    SongPack back(9);
    back.SetSellId(250);
    ASSERT_TRUE(manager.ReadPkgFile(&back));
    const std::u16string record = U16(back.GetTitle());

    // Reset empties packs and pool but leaves the data folder, so the rescan finds 250.pkg again
    // before the stepped merge.
    manager.Reset();
    manager.UpdateSongList();
    manager.BeginStoreListUpdate(products);
    int steps = 1;
    while (!manager.StepStoreListUpdate(0)) {
        ++steps;
    }
    // More than two steps show the merge really was split.
    EXPECT_GT(steps, 2);
    EXPECT_EQ(describe(), atOnce);
    ASSERT_TRUE(manager.ReadPkgFile(&back));
    EXPECT_EQ(U16(back.GetTitle()), record);
    // Looking up each store position one at a time gives the same pack as the one-pass order.
    for (int32_t i = 0; i < manager.GetSongPackCountInStore(); ++i) {
        EXPECT_EQ(manager.GetSongPacksInStoreOrder()[i], manager.GetSongPackWithOrderedIdx(i));
    }
}

// --- New-pack announcements ---

// The date a number of days before today.
TimeData DaysAgo(int days) {
    std::time_t now = std::time(nullptr);
    std::tm local = *std::localtime(&now);
    local.tm_mday -= days;
    local.tm_hour = 12;
    std::mktime(&local);
    // tm_mon counts months from 0 and tm_year counts years from 1900, so both are shifted back for
    // TimeData.
    return TimeData(local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
}

// A save body with the flag and the two timers.
void SavedDates(FileSegmentStream& segment, bool flagged, const TimeData& popup,
                const TimeData& check) {
    // Writes the body in the layout Manager.Write uses: 256 pairs of (id, -1), the flag, 5 as the
    // newest release date, the popup timer, the check timer and a default TimeData as the reserved
    // date. It then marks the segment valid so that Read accepts it.
    segment.SetMode(FileSegmentStream::kWrite);
    for (int32_t id = 0; id < 256; ++id) {
        segment.WriteLong(id);
        segment.WriteLong(-1);
    }
    segment.WriteBoolean(flagged);
    segment.WriteLong(5);
    segment.WriteTimeData(popup);
    segment.WriteTimeData(check);
    segment.WriteTimeData(TimeData());
    segment.SetValidDataFlag(true);
    segment.SetMode(FileSegmentStream::kRead);
}

// Not flagged: a check is due when the check timer is more than three days old (4, not 2), and no
// popup shows. Flagged: the popup is due when its timer is more than three days old, and no check
// is due whatever its timer says. The pool is not empty, so the init loading menu follows the
// check.
TEST_F(SongManagerTest, NewPackChecksAndPopupsWaitMoreThanThreeDays) {
    Bundle("tune", Record(3, u"Tune"));
    manager.UpdateSongList();
    struct Case {
        bool flagged;
        int popupDays, checkDays;
        bool mustCheck, mustShow;
    };
    // Whole days counted from the stored date; 2 stays below 4 and 4 above 3 even if the
    // day changes while the test runs.
    const Case cases[] = {
        {false, 0, 2, false, false}, {false, 0, 4, true, false}, {true, 2, 4, false, false},
        {true, 4, 0, false, true},   {true, 4, 4, false, true},
    };
    for (const Case& c : cases) {
        FileSegmentStream segment(SongManager::kSaveBodySize);
        SavedDates(segment, c.flagged, DaysAgo(c.popupDays), DaysAgo(c.checkDays));
        manager.Read(segment);
        EXPECT_EQ(manager.MustCheckNewSongPack(), c.mustCheck) << c.popupDays << c.checkDays;
        EXPECT_EQ(manager.MustShowNewPackPopup(), c.mustShow) << c.popupDays << c.checkDays;
        EXPECT_EQ(manager.MustShowInitSongListLoadingMenu(), c.mustCheck);
    }
}

TEST_F(SongManagerTest, CheckNewSongPackFlagsANewerRelease) {
    manager.UpdateSongList();
    EXPECT_TRUE(manager.MustShowInitSongListLoadingMenu()); // empty pool, whatever the dates
    StoreProduct product;
    product.sellId = 3;
    product.releaseDate = 0;
    manager.UpdateStoreList(&product, 1);
    manager.CheckNewSongPack(); // stored -1
    EXPECT_TRUE(manager.GetHasFoundNewPack());
    EXPECT_EQ(manager.GetNewestReleaseDate(), 0);
    // The popup timer is still at year 0, so the popup is due at once. CheckNewSongPack stamped
    // the check timer today, so no check is due.
    EXPECT_TRUE(manager.MustShowNewPackPopup());
    EXPECT_FALSE(manager.MustCheckNewSongPack());
    manager.OnShowNewPackPopup();
    EXPECT_FALSE(manager.MustShowNewPackPopup());
    manager.CheckNewSongPack(); // nothing newer: the flag stays, both timers reset
    EXPECT_TRUE(manager.GetHasFoundNewPack());
    EXPECT_TRUE(manager.MustShowNewPackPopup());
    EXPECT_EQ(manager.GetNewPackPopupTimer().year, 0);
    // A store visit clears the flag, so the popup is no longer due.
    manager.OnStoreVisit();
    EXPECT_FALSE(manager.GetHasFoundNewPack());
    EXPECT_FALSE(manager.MustShowNewPackPopup());
    EXPECT_FALSE(manager.MustCheckNewSongPack()); // checked today
}

} // namespace
