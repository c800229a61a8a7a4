// The song-list and song loading screens inside the whole game over the built bundle: a song
// whose files are missing or damaged ends in the song-not-loaded popup and back at the song
// list; the song-list preparation waits at most 45 s for the store; a band lost while the
// screen waits for the merged song list shows the connection-lost popup and goes back.

#include "PlayRoadWorld.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/Date.h"
#include "game/TWNetworkGameState.h"
#include "menus/road/DownloadSongLoadingMenu.h"
#include "menus/road/InitSongListLoadingMenu.h"
#include "songs/FileSegmentStream.h"
#include "tests/support/OggPages.h"
#include "tests/support/SmfWriter.h"

namespace {

using playroad::C;

struct Damage {
    const char* name;
    const char* file; // a file of the song "harbourlights" on guitar
    bool remove;
    std::string bytes;
    std::string (*make)() = nullptr; // the bytes, made when the test runs (a large file)
};

class DamagedSongTest : public playroad::PlayRoadWorld,
                        public ::testing::WithParamInterface<Damage> {
protected:
    void PrepareBundle() override {
        const Damage& damage = GetParam();
        if (damage.remove) {
            std::filesystem::remove(bundle / damage.file);
        } else {
            WriteBundleFile(damage.file, damage.make != nullptr ? damage.make() : damage.bytes);
        }
    }
};

TEST_P(DamagedSongTest, EndsInTheSongNotLoadedPopupAndBackAtTheSongList) {
    BootToMainMenu();
    StartQuickPlay();
    Execute(C::cmdGotoCompleteSongListMenu);
    ASSERT_TRUE(RunUntilActive(kSongList));
    Session()->SetInstrument(TWTypes::kGuitar);
    Session()->SetDifficulty(TWTypes::kEasy);
    Execute(C::cmdCheckForSongInMemory);
    std::string text;
    ASSERT_TRUE(DismissPopup(&text));
    EXPECT_EQ(text, "This song could not be loaded.");
    ASSERT_TRUE(RunUntilActive(kSongList));
    EXPECT_EQ(Stack()->GetCount(), 2);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), kGameScene), 0);
    EXPECT_FALSE(SongManager::Get()->IsSongReady(Session()->GetSongId(), TWTypes::kGuitar));
}

std::string Garbage(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 151 + 7) & 0xff);
    }
    return bytes;
}

// The built song's guitar backing stream, cut short inside its pages (a download or copy that
// ended early), or with a megabyte of zeros inside it (a file damaged on disk): neither is one
// whole stream, and the song is refused before its sound is decoded.
std::string BackingStream() {
    std::ifstream in(std::string(TARNWICK_BUNDLE_DIR) + "/harbourlights_gtr_trks.dat",
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
std::string StreamCutShort() {
    const std::string stream = BackingStream();
    return stream.substr(0, stream.size() * 2 / 3);
}
std::string StreamWithZerosInside() {
    const std::string stream = BackingStream();
    const size_t half = stream.size() / 2;
    return stream.substr(0, half) + std::string(1 << 20, '\0') + stream.substr(half);
}

// The backing stream with 2,150,090 pages that carry nothing (58 MB) put before its audio, every
// checksum right: more than the decoder is let cross, so the song is refused before its sound is
// decoded.
std::string StreamOfEmptyPages() {
    const std::string stream = BackingStream();
    const oggtest::Bytes bytes =
        oggtest::WithEmptyPages(oggtest::Bytes(stream.begin(), stream.end()), 2150090, 2);
    return std::string(bytes.begin(), bytes.end());
}

// A guitar chart whose first tempo is 0 microseconds a quarter: every note before the next
// tempo would be at 0 ms.
std::string ChartWithTempoZero() {
    SmfWriter w(480);
    w.Tempo(0, 0);
    for (int i = 0; i < 8; ++i) {
        w.Note(240, 2, 60 + i % 4, 120);
    }
    w.Tempo(0, 500000);
    for (int i = 0; i < 8; ++i) {
        w.Note(240, 2, 60 + i % 4, 120);
    }
    const SmfWriter::Bytes bytes = w.Finish();
    return std::string(bytes.begin(), bytes.end());
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedSongTest,
    ::testing::Values(
        Damage{"ChartMissing", "harbourlights_mid.dat", true, ""},
        Damage{"ChartNotAMidiFile", "harbourlights_mid.dat", false, Garbage(4096)},
        Damage{"ChartCutShort", "harbourlights_mid.dat", false, std::string("MThd\0\0\0\6", 8)},
        Damage{"ChartTempoZero", "harbourlights_mid.dat", false, ChartWithTempoZero()},
        Damage{"PartStreamMissing", "harbourlights_gtr_solo.dat", true, ""},
        Damage{"PartStreamNotOgg", "harbourlights_gtr_solo.dat", false, Garbage(8192)},
        Damage{"BackingStreamEmpty", "harbourlights_gtr_trks.dat", false, ""},
        Damage{"BackingStreamCutShort", "harbourlights_gtr_trks.dat", false, StreamCutShort()},
        Damage{"BackingStreamWithZerosInside", "harbourlights_gtr_trks.dat", false,
               StreamWithZerosInside()},
        Damage{"BackingStreamOfEmptyPages", "harbourlights_gtr_trks.dat", false, "",
               StreamOfEmptyPages}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// The backing stream made 64 MB long of its own pages: a stream that takes many slices to read
// through. The loading screen stays while it is read, the song not ready until both streams are
// open, and the song then starts.
class LongStreamTest : public playroad::PlayRoadWorld {
protected:
    void PrepareBundle() override {
        const std::string stream = BackingStream();
        const oggtest::Bytes bytes =
            oggtest::Lengthened(oggtest::Bytes(stream.begin(), stream.end()), 2, 64u << 20);
        WriteBundleFile("harbourlights_gtr_trks.dat", std::string(bytes.begin(), bytes.end()));
    }
};

TEST_F(LongStreamTest, IsReadInSlicesWhileTheLoadingScreenTicksThenTheSongStarts) {
    BootToMainMenu();
    StartQuickPlay();
    Execute(C::cmdGotoCompleteSongListMenu);
    ASSERT_TRUE(RunUntilActive(kSongList));
    Session()->SetInstrument(TWTypes::kGuitar);
    Session()->SetDifficulty(TWTypes::kEasy);
    Execute(C::cmdCheckForSongInMemory);
    // The ticks of the loading screen while it reads the song's streams.
    int ticks = 0;
    for (int i = 0; i < 4000; ++i) {
        const auto* loading = dynamic_cast<DownloadSongLoadingMenu*>(Current());
        if (loading != nullptr && loading->IsLoading()) {
            ++ticks;
            EXPECT_FALSE(SongManager::Get()->IsSongReady(Session()->GetSongId(), TWTypes::kGuitar));
        } else if (ticks > 0) {
            EXPECT_FALSE(loading != nullptr && loading->HasFailed());
            break;
        }
        Tick();
    }
    std::printf("the 64 MB stream read in %d ticks after the first slice\n", ticks);
    ASSERT_TRUE(RunUntilActive(kGameScene));
    EXPECT_TRUE(SongManager::Get()->IsSongReady(Session()->GetSongId(), TWTypes::kGuitar));
}

class SongListLoadingTest : public playroad::PlayRoadWorld {
protected:
    // The song manager's save record as a profile last checked for new packs long ago.
    static void ReadRecordCheckedIn2010() {
        SongManager* songs = SongManager::Get();
        FileSegmentStream segment(SongManager::kSaveBodySize);
        segment.SetMode(FileSegmentStream::kWrite);
        for (int32_t id = 0; id < TWTypes::kSongCount; ++id) {
            songs->GetSong(id)->Write(segment);
        }
        segment.WriteBoolean(false);
        segment.WriteLong(0);
        for (int i = 0; i < 3; ++i) {
            segment.WriteTimeData(TimeData(1, 1, 2010));
        }
        segment.SetValidDataFlag(true);
        segment.SetMode(FileSegmentStream::kRead);
        songs->Read(segment);
    }
};

TEST_F(SongListLoadingTest, TheStoreIsGivenFortyFiveSecondsFromTheFirstTickThenLoadingGoesOn) {
    BootToMainMenu();
    TWFacade::Get()->SetCurrentSession(TWTypes::kQuickPlay);
    ReadRecordCheckedIn2010();
    ASSERT_TRUE(SongManager::Get()->MustCheckNewSongPack());
    Execute(C::cmdGotoInitSongListLoadingMenuAndCompleteSongListMenu);
    auto* loading = RunUntilScreen<InitSongListLoadingMenu>(kLoading);
    ASSERT_NE(loading, nullptr);
    // No content server answers here: the store request runs until the limit.
    EXPECT_EQ(loading->GetStoreState(), 0);
    EXPECT_TRUE(SongManager::Get()->HasSongListBeenInitialized());
    while (loading->GetStoreTime() + 15 < InitSongListLoadingMenu::kStoreLimitMs) {
        Tick();
        ASSERT_EQ(Current(), loading);
        ASSERT_EQ(loading->GetStoreState(), 0);
        ASSERT_FALSE(loading->IsSongListReady());
    }
    Tick();
    EXPECT_EQ(loading->GetStoreState(), -1);
    ASSERT_TRUE(RunUntilActive(kSongList));
}

TEST_F(SongListLoadingTest, AFreshListWithNoStoreCheckDueGoesOnAtTheFirstTick) {
    BootToMainMenu();
    TWFacade::Get()->SetCurrentSession(TWTypes::kQuickPlay);
    SongManager::Get()->UpdateSongList();
    SongManager::Get()->CheckNewSongPack();
    ASSERT_FALSE(SongManager::Get()->MustCheckNewSongPack());
    Execute(C::cmdGotoInitSongListLoadingMenuAndCompleteSongListMenu);
    ASSERT_TRUE(RunUntilActive(kSongList));
    EXPECT_EQ(shown.back(), kSongList);
    EXPECT_EQ(shown[shown.size() - 2], kLoading);
}

TEST_F(SongListLoadingTest, ABandLostWhileWaitingForTheMergedListShowsThePopupAndGoesBack) {
    BootToMainMenu();
    // The band of this test holds no player: it is lost from the start.
    TWFacade::Get()->SetCurrentSession(TWTypes::kMultiplayerLive);
    ASSERT_TRUE(InitSongListLoadingMenu::IsBandLost(*TWNetworkGameState::Get()));
    Execute(C::cmdGotoInitSongListLoadingMenuAndCompleteSongListMenu);
    auto* loading = RunUntilScreen<InitSongListLoadingMenu>(kLoading);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->GetStoreState(), -1); // no store request in a band game
    std::string text;
    ASSERT_TRUE(DismissPopup(&text));
    EXPECT_EQ(text, "The connection was lost.");
    EXPECT_TRUE(RunUntilActive(kMainMenu));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), kSongList), 0);
}

} // namespace
