/*
 * Each test points the application at the bundle folder and a fresh temporary data folder, then
 * rebuilds the song list, so the manager reads only what the build put in the bundle. Listing goes
 * through the SongPool and the manager's song and pack lookups. Playback loads each song per
 * instrument and decodes its MIDI buffer with MidiDecoder into a SongData set up for that part and
 * difficulty. All songs are released before the next id is loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/Application.h"
#include "songs/MidiDecoder.h"
#include "songs/SongData.h"
#include "songs/SongManager.h"
#include "tests/support/SongFiles.h"

// The catalogue over the bundle the build makes: its built-in songs are listed, set up for
// every instrument with real streams, and their charts decode for every part and difficulty.
namespace {

using songtest::U16;

class BuiltinCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        Application::SetFolders((std::string(TARNWICK_BUNDLE_DIR) + "/").c_str(),
                                data.Path().c_str());
        manager.UpdateSongList();
    }
    void TearDown() override { manager.Unload(); }

    songtest::TempFolder data{"builtin-data"};
    SongManager manager;
};

TEST_F(BuiltinCatalogue, ListsTheBuiltInSongsByTitle) {
    const std::vector<std::pair<int32_t, std::u16string>> expected = {
        {0, u"Harbour Lights"}, {1, u"Iron Step"}, {2, u"Paper Waltz"}};
    SongPool* pool = manager.GetSongPool();
    ASSERT_EQ(pool->Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pool->GetSongId(i), expected[i].first);
        const Song* song = manager.GetSong(expected[i].first);
        EXPECT_EQ(U16(song->GetTitle()), expected[i].second);
        EXPECT_FALSE(song->GetBandName().IsEmpty());
        // Game codes run one above the pool ids: id 0 has code 1, id 2 has code 3.
        EXPECT_EQ(song->GetGameCode(), expected[i].first + 1);
        // All three songs belong to pack 0, the only pack.
        EXPECT_EQ(song->GetSongPack(), manager.GetSongPack(0));
    }
    EXPECT_EQ(manager.GetSongPackCount(), 1);
}

TEST_F(BuiltinCatalogue, EverySongPlaysOnEveryPartAndDifficulty) {
    for (int32_t id = 0; id < 3; ++id) {
        for (int32_t instrument = 0; instrument < 4; ++instrument) {
            ASSERT_TRUE(manager.InitSong(id, instrument)) << id << "/" << instrument;
            ASSERT_TRUE(manager.IsSongReady(id, instrument)) << id << "/" << instrument;
            const Song* song = manager.GetSong(id);
            // 3 songs by 4 instruments by 3 difficulties make 36 decoded charts.
            for (int32_t difficulty = 0; difficulty < 3; ++difficulty) {
                SongData chart;
                chart.SetupSongData(instrument, difficulty);
                // Starting from kNotAChart, the status check fails unless BuildTargets writes kOk.
                MidiDecoder::Status status = MidiDecoder::kNotAChart;
                const int32_t duration = MidiDecoder::BuildTargets(
                    song->GetMidiBuffer(), song->GetMidiBufferSize(), chart, &status);
                EXPECT_EQ(status, MidiDecoder::kOk) << id << "/" << instrument;
                EXPECT_GT(duration, 10000) << id << "/" << instrument;
                EXPECT_GT(chart.GetGemCount(), 10) << id << "/" << instrument << "/" << difficulty;
                EXPECT_GT(chart.GetTemposArray().GetCount(), 0);
                EXPECT_GT(chart.Get4thNoteDuration(0), 0);
                EXPECT_GT(chart.GetBeatsPerMeasure(0), 0);
            }
        }
        // Songs are released after all four instruments of an id, before the next id is set up.
        manager.ReleaseAllSongs();
    }
}

} // namespace
