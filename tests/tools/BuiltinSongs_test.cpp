// The built-in songs of the built bundle: their records, their charts (standard MIDI with
// every part and difficulty, read as the game's decoder reads them) and their streams (Ogg
// Vorbis decoded with Tremor), and that what the chart asks for is what the stream plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/audio/AudioTestSupport.h"
#include "tests/tools/ChartReader.h"
#include "tools/common/Files.h"
#include "tools/songmaker/ChartWriter.h"
#include "tools/songmaker/SongFiles.h"

namespace {

namespace fs = std::filesystem;
using charttest::Chart;
using charttest::Gem;

std::string BundleFile(const std::string& name) {
    return std::string(TARNWICK_BUNDLE_DIR) + "/" + name;
}

std::vector<uint8_t> Read(const std::string& path) {
    tools::Bytes bytes;
    tools::ReadFile(path, bytes);
    return bytes;
}

// The song records of the bundle, as the catalogue finds them: names holding ".blob".
std::vector<std::string> SongNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(TARNWICK_BUNDLE_DIR)) {
        const std::string file = entry.path().filename().string();
        if (file.find(".blob") != std::string::npos && file.find(".blob") > 0) {
            names.push_back(file.substr(0, file.size() - 5));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Record {
    int32_t magic = 0, version = 0, id = -1, level = -1;
    std::vector<std::u16string> strings;
    size_t reserved = 0;
};

Record ReadRecord(const std::vector<uint8_t>& b) {
    Record r;
    size_t at = 0;
    auto i32 = [&]() {
        int32_t v = 0;
        for (int k = 0; k < 4 && at < b.size(); ++k) {
            v |= static_cast<int32_t>(b[at++]) << (8 * k);
        }
        return v;
    };
    r.magic = i32();
    r.version = i32();
    r.id = i32();
    for (int s = 0; s < 7; ++s) {
        const int n = static_cast<int16_t>(b[at] | (b[at + 1] << 8));
        at += 2;
        std::u16string text;
        for (int k = 0; k < n; ++k, at += 2) {
            text.push_back(static_cast<char16_t>(b[at] | (b[at + 1] << 8)));
        }
        r.strings.push_back(text);
    }
    r.level = i32();
    r.reserved = b.size() - at;
    return r;
}

// Energy of the stream in 5 ms frames.
std::vector<double> FrameEnergy(const std::vector<int16_t>& pcm) {
    constexpr double kFrame = 22050.0 / 200.0; // samples in 5 ms
    std::vector<double> energy(static_cast<size_t>(pcm.size() / kFrame) - 1);
    for (size_t f = 0; f < energy.size(); ++f) {
        double sum = 0.0;
        const auto end = static_cast<size_t>((f + 1) * kFrame);
        for (auto i = static_cast<size_t>(f * kFrame); i < end; ++i) {
            const double s = pcm[i] / 32768.0;
            sum += s * s;
        }
        energy[f] = sum;
    }
    return energy;
}

TEST(BuiltinSongsTest, EverySongHasItsRecordChartAndEightStreams) {
    const std::vector<std::string> names = SongNames();
    ASSERT_GE(names.size(), 2u);
    std::map<int32_t, std::string> ids;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Record r = ReadRecord(Read(BundleFile(name + ".blob")));
        EXPECT_EQ(r.magic, songs::kSongRecordMagic);
        EXPECT_EQ(r.version, songs::kSongRecordVersion);
        EXPECT_TRUE(r.id >= 0 && r.id <= 255);
        EXPECT_TRUE(ids.emplace(r.id, name).second) << "id used twice";
        EXPECT_FALSE(r.strings[0].empty()); // title
        EXPECT_FALSE(r.strings[1].empty()); // band
        EXPECT_TRUE(r.level >= 0 && r.level <= 6);
        EXPECT_EQ(r.reserved, 144u);
        EXPECT_TRUE(fs::exists(BundleFile(songs::ChartFileName(name))));
        for (int p = 0; p < songs::kPlayableParts; ++p) {
            for (bool solo : {true, false}) {
                EXPECT_TRUE(fs::exists(
                    BundleFile(songs::StreamFileName(name, static_cast<songs::Part>(p), solo))));
            }
        }
    }
}

// The about page lists the credits of every song one after another: each credit, in every
// language, names its song and band first, so no two songs' credits read the same.
TEST(BuiltinSongsTest, EachCreditNamesItsSong) {
    std::set<std::u16string> credits;
    for (const std::string& name : SongNames()) {
        SCOPED_TRACE(name);
        const Record r = ReadRecord(Read(BundleFile(name + ".blob")));
        ASSERT_EQ(r.strings.size(), 7u);
        const std::u16string heading = r.strings[0] + u" (" + r.strings[1] + u")\n";
        for (int language = 0; language < 5; ++language) {
            const std::u16string& credit = r.strings[static_cast<size_t>(2 + language)];
            EXPECT_EQ(credit.rfind(heading, 0), 0u) << language;
            EXPECT_GT(credit.size(), heading.size()) << language;
            EXPECT_TRUE(credits.insert(credit).second) << language;
        }
    }
}

TEST(BuiltinSongsTest, ChartsHoldEveryPartDifficultyAndMarker) {
    std::map<std::string, std::pair<int, int>> metres;
    int tempoChanges = 0;
    for (const std::string& name : SongNames()) {
        SCOPED_TRACE(name);
        const Chart c = charttest::ReadChart(Read(BundleFile(songs::ChartFileName(name))));
        ASSERT_TRUE(c.wellFormed) << c.error;
        EXPECT_EQ(c.format, 0);
        EXPECT_EQ(c.tracks, 1);
        EXPECT_GT(c.durationMs, 60000);
        EXPECT_LT(c.durationMs, 90000);
        int tempos = 0;
        for (const charttest::Event& e : c.events) {
            if (e.channel < 0 && e.status == 0x51) {
                ++tempos;
            }
            if (e.channel < 0 && e.status == 0x58) {
                metres[name] = {e.meta[0], 1 << e.meta[1]};
            }
        }
        tempoChanges += tempos > 1 ? 1 : 0;
        for (int channel = 0; channel < 4; ++channel) {
            SCOPED_TRACE(channel);
            for (int base : {60, 72, 84}) {
                EXPECT_FALSE(charttest::Notes(c, channel, base, base + 3).empty());
            }
            EXPECT_EQ(charttest::Notes(c, channel, 125, 125).size(), 1u); // sync
            EXPECT_FALSE(charttest::Notes(c, channel, 116, 116).empty()); // overdrive
        }
        EXPECT_FALSE(charttest::Notes(c, 2, 103, 103).empty()); // the guitar solo
        EXPECT_FALSE(charttest::Notes(c, 3, 96, 96).empty());   // vocal claps
        EXPECT_FALSE(charttest::Notes(c, 4, 0, 127).empty());   // backgrounds
        // Harder difficulties chart more.
        EXPECT_LT(charttest::Notes(c, 2, 60, 63).size(), charttest::Notes(c, 2, 72, 75).size());
        EXPECT_LT(charttest::Notes(c, 2, 72, 75).size(), charttest::Notes(c, 2, 84, 87).size());
    }
    EXPECT_GE(tempoChanges, 1);
    EXPECT_TRUE(std::any_of(metres.begin(), metres.end(),
                            [](const auto& m) { return m.second != std::make_pair(4, 4); }));
}

// Every instrument has three charts of its own: each harder difficulty charts more gems
// than the one below it, and none is a copy of another.
TEST(BuiltinSongsTest, EveryInstrumentHasThreeDistinctDifficulties) {
    for (const std::string& name : SongNames()) {
        SCOPED_TRACE(name);
        const Chart c = charttest::ReadChart(Read(BundleFile(songs::ChartFileName(name))));
        ASSERT_TRUE(c.wellFormed) << c.error;
        for (int channel : {0, 1, 2}) { // drums, bass, guitar
            SCOPED_TRACE(channel);
            const size_t easy = charttest::Notes(c, channel, 60, 63).size();
            const size_t medium = charttest::Notes(c, channel, 72, 75).size();
            const size_t hard = charttest::Notes(c, channel, 84, 87).size();
            EXPECT_LT(easy, medium);
            EXPECT_LT(medium, hard);
        }
    }
}

// The streams decode to the chart's length and a tail; the hard drum gems (kick and snare)
// line up with the attacks of the drum stream, before and after any tempo change.
TEST(BuiltinSongsTest, StreamsDecodeAndTheirAttacksMatchTheChart) {
    for (const std::string& name : SongNames()) {
        SCOPED_TRACE(name);
        const Chart c = charttest::ReadChart(Read(BundleFile(songs::ChartFileName(name))));
        int channels = 0;
        const std::vector<int16_t> drums = ReferenceDecode(
            BundleFile(songs::StreamFileName(name, songs::kDrums, true)), &channels);
        ASSERT_EQ(channels, 1);
        const double seconds = drums.size() / 22050.0;
        EXPECT_NEAR(seconds, c.durationMs / 1000.0 + 1.5, 0.1);
        std::vector<Gem> lastNotes = charttest::Notes(c, 2, 84, 87);
        ASSERT_FALSE(lastNotes.empty());
        EXPECT_LT(lastNotes.back().end / 1000.0, seconds);
        for (int p = 0; p < songs::kPlayableParts; ++p) {
            const std::vector<int16_t> other = ReferenceDecode(
                BundleFile(songs::StreamFileName(name, static_cast<songs::Part>(p), false)));
            EXPECT_EQ(other.size(), drums.size());
        }

        const std::vector<double> energy = FrameEnergy(drums);
        std::vector<Gem> hits = charttest::Notes(c, 0, 84, 85);
        // Eight hits spread over the song.
        for (size_t k = 1; k <= 8; ++k) {
            const Gem& g = hits[k * (hits.size() - 1) / 9];
            SCOPED_TRACE(g.start);
            // The strongest rise of energy within 60 ms of the gem.
            const int frame = g.start / 5;
            int best = frame;
            double rise = -1.0;
            for (int f = std::max(1, frame - 12);
                 f <= frame + 12 && f < static_cast<int>(energy.size()); ++f) {
                const double r = energy[f] - energy[f - 1];
                if (r > rise) {
                    rise = r;
                    best = f;
                }
            }
            EXPECT_GT(rise, 0.0);
            EXPECT_LE(std::abs(best * 5 - g.start), 30);
        }
    }
}

} // namespace
