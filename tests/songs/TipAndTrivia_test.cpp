/*
 * Drives TipAndTrivia against a tips package built in memory and a test game link. Tips registers
 * its package as the EntryPoint package source for as long as it lives. Link installs itself as
 * the SongGameLink and puts the previous link back when destroyed, so both are scoped to a test or
 * a block. The tests cover the first sixteen tips shown in order, random trivia lines of the
 * current song's band, the mystery-song rule, and malformed counts that must give null instead of
 * reading other entries.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/EntryPoint.h"
#include "framework/String.h"
#include "framework/VnMath.h"
#include "songs/Song.h"
#include "songs/SongGameLink.h"
#include "songs/texts/TipAndTrivia.h"
#include "tests/support/PackageWriter.h"

namespace {

struct Band {
    std::u16string name;
    int32_t count; // the count the package states
    std::vector<std::u16string> lines;
};

// The tips package: the bands from entry 1, filler up to entry 240, the tip count at 241
// and the tips from 242.
std::vector<uint8_t> TipsPackage(const std::vector<Band>& bands, int32_t bandCount,
                                 int32_t tipCount, int tipsWritten) {
    PackageWriter w;
    // Counts every entry written so the filler loop can put the tip count at a fixed index,
    // however many entries the bands used.
    int entries = 0;
    auto integer = [&](int32_t value) {
        w.Entry().Inline(5).Int32(value);
        ++entries;
    };
    auto text = [&](const std::u16string& value) {
        w.Entry().Inline(35).StringBody(value);
        ++entries;
    };
    integer(bandCount);
    for (const Band& band : bands) {
        text(band.name);
        integer(band.count);
        for (const auto& line : band.lines) {
            text(line);
        }
    }
    // Filler entries of -7. If the bands already used 241 or more entries, no filler is added and
    // the tip count lands later than index 241.
    while (entries < 241) {
        integer(-7);
    }
    integer(tipCount);
    // Tips read "tip A", "tip B" and so on. tipsWritten may differ from tipCount, so a package can
    // state more tips than it holds.
    for (int i = 0; i < tipsWritten; ++i) {
        text(u"tip " + std::u16string(1, static_cast<char16_t>(u'A' + i)));
    }
    return w.Finish();
}

class Tips : public PreLoadedPackageSource {
public:
    // The destructor clears the package source to null rather than restoring an earlier one. If
    // two instances overlapped, none would be registered once the inner one went away, so the
    // tests create them one after another.
    explicit Tips(std::vector<uint8_t> bytes) : mPackage(std::move(bytes)) {
        EntryPoint::SetPackageSource(this);
    }
    ~Tips() override { EntryPoint::SetPackageSource(nullptr); }
    Package* GetPreLoadedPackage(PackageId id) override {
        // Only the tips package id is served; any other id gets null.
        return id == TipAndTrivia::kTipsPackage ? &mPackage.package : nullptr;
    }

private:
    LoadedPackage mPackage;
};

class Link : public SongGameLink {
public:
    // Install returns the link it replaces, which is kept so the destructor can put it back.
    Link() { mPrevious = Install(this); }
    ~Link() override { Install(mPrevious); }
    bool IsCurrentSongAMystery() const override { return mystery; }
    bool mystery = false;

private:
    SongGameLink* mPrevious;
};

std::u16string Text(const String* s) {
    // Null becomes the text "<null>" so that a missing line shows readably in EXPECT_EQ output.
    return s != nullptr ? std::u16string(s->GetData()) : u"<null>";
}

// A song of a band (one per band name, kept for the test program's run).
const Song& BandSong(const std::u16string& band) {
    // Songs are cached by band name in a function-local static, so the returned reference stays
    // valid across calls and across tests.
    static std::map<std::u16string, std::unique_ptr<Song>> songs;
    std::unique_ptr<Song>& song = songs[band];
    if (!song) {
        song = std::make_unique<Song>();
        song->SetBandName(String(band.c_str()));
    }
    return *song;
}

// The three bands have two lines, one line and no lines; the last checks that a band without lines
// gives null.
const std::vector<Band> kBands = {
    {u"First", 2, {u"first 1", u"first 2"}},
    {u"Solo", 1, {u"solo only"}},
    {u"Quiet", 0, {}},
};

TEST(TipAndTrivia, TheFirstSixteenTipsInOrderThenRandom) {
    Tips tips(TipsPackage(kBands, 3, 20, 20));
    Link link;
    const Song& song = BandSong(u"Nobody");
    // With 20 tips available, the first sixteen calls return tips A to P in order, and each raises
    // the shown count to i + 1.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(Text(TipAndTrivia::GetTipOrTrivia(song)),
                  u"tip " + std::u16string(1, static_cast<char16_t>(u'A' + i)));
        EXPECT_EQ(link.GetTipsShownCount(), i + 1);
    }
    // After sixteen the count stays at 16. "Nobody" is not in the package, so the result is still
    // a tip each time.
    for (int i = 0; i < 50; ++i) {
        const std::u16string text = Text(TipAndTrivia::GetTipOrTrivia(song));
        EXPECT_EQ(text.rfind(u"tip ", 0), 0u) << i; // a band without trivia: always a tip
        EXPECT_EQ(link.GetTipsShownCount(), 16);
    }
}

TEST(TipAndTrivia, TriviaOfTheSongsBand) {
    Tips tips(TipsPackage(kBands, 3, 4, 4));
    Link link;
    // A fixed seed keeps the random trivia picks the same from run to run.
    VnMath::Seed(1);
    std::map<std::u16string, int> seen;
    for (int i = 0; i < 200; ++i) {
        seen[Text(TipAndTrivia::GetTrivia(BandSong(u"First")))]++;
        EXPECT_EQ(Text(TipAndTrivia::GetTrivia(BandSong(u"Solo"))), u"solo only");
    }
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_GT(seen[u"first 1"], 0);
    EXPECT_GT(seen[u"first 2"], 0);
    EXPECT_EQ(TipAndTrivia::GetTrivia(BandSong(u"Quiet")), nullptr);
    // Lowercase "first" does not find "First": band names must match exactly, code unit by code
    // unit.
    EXPECT_EQ(TipAndTrivia::GetTrivia(BandSong(u"first")), nullptr); // unit by unit

    // Past the first sixteen: the trivia on some loading screens, never for a mystery song.
    link.SetTipsShownCount(16);
    // Counts how often Solo's only trivia line is chosen over a tip. It must come up sometimes,
    // but not on every call.
    int trivia = 0;
    for (int i = 0; i < 200; ++i) {
        trivia += Text(TipAndTrivia::GetTipOrTrivia(BandSong(u"Solo"))) == u"solo only";
    }
    EXPECT_GT(trivia, 0);
    EXPECT_LT(trivia, 200);
    // While the current song is a mystery, trivia is never chosen.
    link.mystery = true;
    for (int i = 0; i < 100; ++i) {
        EXPECT_NE(Text(TipAndTrivia::GetTipOrTrivia(BandSong(u"Solo"))), u"solo only");
    }
}

TEST(TipAndTrivia, MalformedPackagesNeverReachOtherEntries) {
    struct Case {
        const char* name;
        std::vector<Band> bands;
        int32_t bandCount;
    };
    // Each case breaks the band section in a different way: more bands stated than written, a
    // negative line count, a line count that reaches the tip entries, and a negative band count.
    // In every case, looking up an absent band must return null rather than read a tip or a filler
    // entry as a line.
    const Case cases[] = {
        {"more bands stated than written", {{u"Only", 1, {u"line"}}}, 9},
        {"negative count", {{u"Bad", -3, {}}, {u"Only", 1, {u"line"}}}, 2},
        {"count reaching the tips", {{u"Bad", 500, {u"x"}}, {u"Only", 1, {u"line"}}}, 2},
        {"band count negative", {{u"Only", 1, {u"line"}}}, -1},
    };
    Link link;
    for (const Case& c : cases) {
        Tips tips(TipsPackage(c.bands, c.bandCount, 2, 2));
        const String* line = TipAndTrivia::GetTrivia(BandSong(u"Missing"));
        EXPECT_EQ(line, nullptr) << c.name;
    }
    // No tips at all and no package: null, never another entry.
    {
        // A package that holds no tips must give null once past the in-order phase.
        Tips tips(TipsPackage({}, 0, 0, 0));
        link.SetTipsShownCount(16);
        EXPECT_EQ(TipAndTrivia::GetTipOrTrivia(BandSong(u"x")), nullptr);
    }
    // With the Tips object gone no package is served, and the call still returns null.
    EXPECT_EQ(TipAndTrivia::GetTipOrTrivia(BandSong(u"x")), nullptr);
    // A negative shown count must not index an entry before the tips. With a single tip in the
    // package, the random choice can only be "tip A".
    link.SetTipsShownCount(-5); // a damaged count: a random tip, not an entry before the tips
    Tips tips(TipsPackage(kBands, 3, 1, 1));
    EXPECT_EQ(Text(TipAndTrivia::GetTipOrTrivia(BandSong(u"x"))), u"tip A");
}

} // namespace
