/*
 * Exercises the song data types through their public calls: SongRecord parsing of a flat byte
 * record, SongPack record writing, reading and store fields, SongPool storage, and Song credits,
 * locking, chart buffers and save records. Byte inputs come from the songtest builders, which lay
 * out little-endian records from field structs so each case can change one field or cut bytes off
 * the end. Failure cases check that refused input leaves the target untouched, or, for pack
 * records, that reading keeps what was whole before the cut. The lock test replaces the installed
 * SongGameLink and must put the previous one back before it returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Lang.h"
#include "framework/MemoryStream.h"
#include "songs/FileSegmentStream.h"
#include "songs/Song.h"
#include "songs/SongGameLink.h"
#include "songs/SongPack.h"
#include "songs/SongPool.h"
#include "songs/SongRecord.h"
#include "tests/support/SongFiles.h"

namespace {

using songtest::Bytes;
using songtest::PackRecordFields;
using songtest::SongRecordFields;
using songtest::Str;
using songtest::U16;

// Adapts a byte vector to the signed pointer and 32-bit length that SongRecord::Parse takes; the
// result is Parse's own success flag.
bool ParseRecord(const Bytes& bytes, SongRecord& out) {
    return SongRecord::Parse(reinterpret_cast<const signed char*>(bytes.data()),
                             static_cast<int32_t>(bytes.size()), out);
}

// The credits are never set here, so the parsed credits must match whatever the field struct holds
// by default, proving each of the five credit strings is read in order.
TEST(SongRecord, ParsesAValidRecord) {
    SongRecordFields fields;
    fields.id = 42;
    fields.title = u"Night Drive";
    fields.band = u"The Lamps";
    fields.difficultyLevel = 5;
    SongRecord record;
    ASSERT_TRUE(ParseRecord(songtest::SongRecordBytes(fields), record));
    EXPECT_EQ(record.id, 42);
    EXPECT_EQ(U16(record.title), u"Night Drive");
    EXPECT_EQ(U16(record.bandName), u"The Lamps");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(U16(record.credits[i]), fields.credits[i]);
    }
    EXPECT_EQ(record.difficultyLevel, 5);
}

// Every case must both return false and leave the output record as it was, so a parse that fails
// halfway may not leave a partly filled record.
TEST(SongRecord, RefusesBadRecordsWhole) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Builds a valid record from the default fields after applying one change, so each case
    // differs from a good record in a single place.
    auto with = [](auto change) {
        SongRecordFields fields;
        change(fields);
        return songtest::SongRecordBytes(fields);
    };
    // A valid record with its final byte dropped, so the parser must check the length right up to
    // the end.
    Bytes cut = with([](SongRecordFields&) {});
    cut.pop_back();
    // A title whose count runs past the record.
    const Bytes longTitle =
        songtest::LittleEndian().Long(0x2f18ecb).Long(3).Long(1).StrWithCount(u"ab", 30000).Get();
    // The magic is off by one from the valid value, versions on each side of 3 are refused, ids
    // outside 0 to 255 are refused, and 143 reserved bytes is one short of the 144 a good record
    // carries. The 11-byte header is shorter than the three 4-byte fields that open a record.
    const Case cases[] = {
        {"other magic", with([](SongRecordFields& s) { s.magic = 0x2f18ecc; })},
        {"version 2", with([](SongRecordFields& s) { s.version = 2; })},
        {"version 4", with([](SongRecordFields& s) { s.version = 4; })},
        {"id 256", with([](SongRecordFields& s) { s.id = 256; })},
        {"id -1", with([](SongRecordFields& s) { s.id = -1; })},
        {"143 reserved bytes", with([](SongRecordFields& s) { s.reservedBytes = 143; })},
        {"last byte missing", cut},
        {"title past the end", longTitle},
        {"empty", {}},
        {"header only", Bytes(11, 0)},
    };
    for (const Case& c : cases) {
        SongRecord record;
        // The title is preset to a marker so any write into the record before the failure shows up
        // in the check below.
        record.title = String(u"kept");
        EXPECT_FALSE(ParseRecord(c.bytes, record)) << c.name;
        EXPECT_EQ(U16(record.title), u"kept") << c.name;
    }
    // A negative count reads as an empty text, as the stream form does.
    const Bytes negative = songtest::LittleEndian()
                               .Long(0x2f18ecb)
                               .Long(3)
                               .Long(7)
                               .StrWithCount(u"", -4)
                               .Str(u"b")
                               .Str(u"")
                               .Str(u"")
                               .Str(u"")
                               .Str(u"")
                               .Str(u"")
                               .Long(1)
                               .Zeros(144)
                               .Get();
    // Here the title count is -4, then come band "b", five empty credits, difficulty 1 and the 144
    // reserved bytes; the parse must succeed with an empty title rather than reject the record.
    SongRecord record;
    ASSERT_TRUE(ParseRecord(negative, record));
    EXPECT_EQ(U16(record.title), u"");
    EXPECT_EQ(U16(record.bandName), u"b");
}

// The record is a 2-byte unit count and UTF-16 units for the title, then the release date and size
// as 4-byte little-endian values, then four more bytes, giving 14 fixed bytes plus 2 per title
// unit: "Rock" is 14 + 8 = 22.
TEST(SongPack, RecordBytesAndSize) {
    SongPack pack(3);
    pack.SetTitle(String(u"Rock"));
    pack.SetReleaseDate(0x01020304);
    pack.SetSize(5000);
    pack.SetIsFree(true);
    EXPECT_EQ(pack.GetRecordSize(), 14 + 8);
    // The buffer is larger than the record, so the position check shows WriteRecord wrote exactly
    // GetRecordSize bytes and no more.
    std::vector<signed char> buffer(64, 0x55);
    MemoryStream empty(buffer.data(), 64);
    ASSERT_TRUE(pack.WriteRecord(empty));
    ASSERT_EQ(empty.GetPosition(), 22);
    // 0x01020304 appears as 4, 3, 2, 1 and 5000 = 0x1388 as 0x88, 0x13, 0, 0, both little-endian.
    const Bytes expected = {4, 0, 'R', 0,    'o',  0, 'c', 0, 'k', 0, 4,
                            3, 2, 1,   0x88, 0x13, 0, 0,   0, 0,   1, 0};
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 22), expected);

    pack.AddSong(String(u"ab"));
    pack.AddSong(String(u""));
    // Each song adds a 2-byte count plus 2 bytes per unit: "ab" adds 6 and the empty name adds 2.
    EXPECT_EQ(pack.GetRecordSize(), 14 + 8 + (2 + 4) + 2);
    MemoryStream full(buffer.data(), 64);
    ASSERT_TRUE(pack.WriteRecord(full));
    EXPECT_EQ(full.GetPosition(), pack.GetRecordSize());

    // A pack built with a different id reads the written bytes back; an index past the song count
    // yields a null pointer rather than failing.
    SongPack back(4);
    MemoryStream in(buffer.data(), pack.GetRecordSize());
    ASSERT_TRUE(back.ReadRecord(in));
    EXPECT_EQ(U16(back.GetTitle()), u"Rock");
    EXPECT_EQ(back.GetReleaseDate(), 0x01020304);
    EXPECT_EQ(back.GetSize(), 5000);
    EXPECT_TRUE(back.GetIsFree());
    ASSERT_EQ(back.GetSongCount(), 2);
    EXPECT_EQ(U16(*back.GetSong(0)), u"ab");
    EXPECT_EQ(U16(*back.GetSong(1)), u"");
    EXPECT_EQ(back.GetSong(2), nullptr);
}

// ReadRecord returns true only for a whole record, yet keeps every field and song it finished
// before a cut; the title is read first, so it survives in every case.
TEST(SongPack, ReadsRecordsAsFarAsTheyAreWhole) {
    struct Case {
        const char* name;
        PackRecordFields fields;
        int cutBytes;
        bool whole;
        int songs;
        bool isFree;
    };
    PackRecordFields two;
    two.songs = {u"one", u"two"};
    PackRecordFields zero;
    zero.countByte = 0;
    zero.songs = {u"ignored"};
    PackRecordFields negative;
    negative.countByte = -3;
    negative.songs = {u"ignored"};
    PackRecordFields free2 = two;
    free2.freeByte = 2; // only 1 is free
    PackRecordFields free1 = two;
    free1.freeByte = 1;
    // A count of 0 or below reads no songs and still counts as whole, with the name after it
    // ignored; cutting one byte from the last name keeps the first song only.
    const Case cases[] = {
        {"two songs", two, 0, true, 2, false},
        {"count 0", zero, 0, true, 0, false},
        {"negative count", negative, 0, true, 0, false},
        {"free byte 2", free2, 0, true, 2, false},
        {"free byte 1", free1, 0, true, 2, true},
        {"second name cut", two, 1, false, 1, false},
        {"count byte missing", two, 2 + 2 * 4, false, 0, false},
    };
    for (const Case& c : cases) {
        Bytes bytes = songtest::PackRecordBytes(c.fields);
        bytes.resize(bytes.size() - static_cast<size_t>(c.cutBytes));
        std::vector<signed char> data(bytes.begin(), bytes.end());
        MemoryStream stream(data.data(), static_cast<int32_t>(data.size()));
        SongPack pack(1);
        EXPECT_EQ(pack.ReadRecord(stream), c.whole) << c.name;
        EXPECT_EQ(pack.GetSongCount(), c.songs) << c.name;
        EXPECT_EQ(pack.GetIsFree(), c.isFree) << c.name;
        EXPECT_EQ(U16(pack.GetTitle()), u"Pack") << c.name;
    }
}

// The buffer is exactly GetRecordSize long, so a refusal here comes from a count that cannot be
// stored: at most 127 songs, and at most 32767 units in the title or in any song name.
TEST(SongPack, RefusesRecordsItsCountsCannotHold) {
    const std::u16string tooLong(32768, u'x');
    struct Case {
        const char* name;
        int songs;
        std::u16string title, song;
        bool written;
    };
    const Case cases[] = {
        {"127 songs", 127, u"t", u"s", true},
        {"128 songs", 128, u"t", u"s", false},
        {"title of 32768 units", 1, tooLong, u"s", false},
        {"name of 32768 units", 1, u"t", tooLong, false},
        {"title of 32767 units", 1, tooLong.substr(1), u"s", true},
    };
    for (const Case& c : cases) {
        SongPack pack(1);
        pack.SetTitle(String(c.title.c_str()));
        for (int i = 0; i < c.songs; ++i) {
            pack.AddSong(String(c.song.c_str()));
        }
        std::vector<signed char> buffer(static_cast<size_t>(pack.GetRecordSize()), 0);
        MemoryStream stream(buffer.data(), static_cast<int32_t>(buffer.size()));
        EXPECT_EQ(pack.WriteRecord(stream), c.written) << c.name;
        // A refused write must leave the stream position at 0, so nothing is written before the
        // limits are checked.
        EXPECT_EQ(stream.GetPosition(), c.written ? pack.GetRecordSize() : 0) << c.name;
    }
}

// Type, sell id and ordered index all start at -1, and the download flag starts false until
// OnStartingDownload sets it.
TEST(SongPack, StoreFields) {
    SongPack pack(2);
    EXPECT_EQ(pack.GetSongPackId(), 2);
    EXPECT_EQ(pack.GetType(), -1);
    EXPECT_EQ(pack.GetSellId(), -1);
    EXPECT_EQ(pack.GetOrderedIdx(), -1);
    EXPECT_FALSE(pack.HasStartedDownload());
    pack.OnStartingDownload();
    EXPECT_TRUE(pack.HasStartedDownload());
    // GetSizeMB divides by 1048576 and rounds down, so one byte short of a megabyte gives 0.
    const std::pair<int32_t, int32_t> sizes[] = {{1048575, 0}, {1048576, 1}, {5 << 20, 5}};
    for (const auto& [bytes, mb] : sizes) {
        pack.SetSize(bytes);
        EXPECT_EQ(pack.GetSizeMB(), mb) << bytes;
    }
    pack.SetSize(0x7fffffff);
    // Three times the largest 32-bit size overflows 32 bits, so the disk space must come back as a
    // 64-bit value.
    EXPECT_EQ(pack.GetSpaceNeededOnDiskToDownload(), 3LL * 0x7fffffff);
    for (int32_t index = -1; index <= 6; ++index) {
        pack.SetOrderedIdx(index);
        // Only ordered indices 0 to 4 count as new; -1, 5 and 6 do not.
        EXPECT_EQ(pack.GetIsNew(), index >= 0 && index <= 4) << index;
    }
    for (int32_t type = -1; type <= 4; ++type) {
        pack.SetType(type);
        // Only types 1 to 3 count as in the store.
        EXPECT_EQ(pack.IsInStore(), type >= 1 && type <= 3) << type;
    }
    pack.SetSellId(31);
    // The package file name is the sell id followed by ".pkg".
    EXPECT_EQ(U16(pack.GetSongPackFileName()), u"31.pkg");
    pack.AddSong(String(u"x"));
    pack.ReleaseSongs();
    EXPECT_EQ(pack.GetSongCount(), 0);
}

// Accepted names may hold spaces, dots and letters outside ASCII, but not be empty, contain "..",
// contain either slash, or contain control characters, including DEL (0x7f) and the C1 code 0x85.
TEST(SongPack, SafeFileNames) {
    const std::pair<std::u16string, bool> names[] = {
        {u"song01", true},   {u"My Song.v2", true}, {u"._hidden", true},   {u"", false},
        {u"..", false},      {u"../up", false},     {u"a..b", false},      {u"a/b", false},
        {u"a\\b", false},    {u"/abs", false},      {u"tab\there", false}, {u"nl\n", false},
        {u"del\x7f", false}, {u"c1\x85", false},    {u"caf\u00e9", true},
    };
    for (const auto& [name, safe] : names) {
        EXPECT_EQ(SongPack::IsSafeFileName(String(name.c_str())), safe)
            << std::string(name.begin(), name.end());
    }
}

// With capacity 2 and growth 3, the third add grows the pool to 5. Remove drops the last 4, at
// index 2, and keeps the order of the others; removing an absent id does nothing, and reading past
// the count gives -1.
TEST(SongPool, AddGrowsRemoveTakesTheLastOccurrence) {
    SongPool pool(2, 3);
    for (int id : {4, 7, 4, 9}) {
        pool.Add(id);
    }
    EXPECT_EQ(pool.Count(), 4);
    EXPECT_EQ(pool.GetCapacity(), 5); // 2 + 3
    pool.Remove(4);
    ASSERT_EQ(pool.Count(), 3);
    EXPECT_EQ(pool.GetSongId(0), 4);
    EXPECT_EQ(pool.GetSongId(1), 7);
    EXPECT_EQ(pool.GetSongId(2), 9);
    pool.Remove(100);
    EXPECT_EQ(pool.Count(), 3);
    EXPECT_EQ(pool.GetSongId(3), -1);
    // SetSongId takes the id first and the index second.
    pool.SetSongId(11, 2);
    pool.SetSongId(12, 3); // outside the count: nothing
    EXPECT_EQ(pool.GetSongId(2), 11);
    // Even a pool with no room and no growth accepts adds, as the count of 2 shows.
    SongPool noGrowth(0, 0);
    noGrowth.Add(1);
    noGrowth.Add(2);
    EXPECT_EQ(noGrowth.Count(), 2);
    EXPECT_TRUE(noGrowth.Contains(2));
    EXPECT_FALSE(noGrowth.Contains(3));
}

// Credits are stored per CreditLanguage 0 to 4; index 5 is outside the range and is ignored. Any
// game language without its own credit, including unknown, menu and out-of-range values, falls
// back to the English credit.
TEST(Song, CreditOfTheGameLanguage) {
    Song song;
    const std::u16string credits[5] = {u"de", u"en", u"es", u"fr", u"it"};
    for (int i = 0; i < 5; ++i) {
        song.SetCredit(String(credits[i].c_str()), static_cast<Song::CreditLanguage>(i));
    }
    song.SetCredit(String(u"ignored"), static_cast<Song::CreditLanguage>(5));
    const std::pair<int32_t, std::u16string> cases[] = {
        {VnLang::kGerman, u"de"},
        {VnLang::kEnglish, u"en"},
        {VnLang::kSpanish, u"es"},
        {VnLang::kFrench, u"fr"},
        {VnLang::kItalian, u"it"},
        {VnLang::kUnknown, u"en"},
        {VnLang::kMenu, u"en"},
        {13, u"en"},
        {-1, u"en"},
    };
    for (const auto& [language, credit] : cases) {
        EXPECT_EQ(U16(song.GetCredit(language)), credit) << language;
    }
    EXPECT_EQ(U16(song.GetCredit()), u"en"); // no application or language manager
}

// Reports the unlock-all cheat from a field the test flips while the song is live.
class CheatLink : public SongGameLink {
public:
    bool IsUnlockAllSongsActive() const override { return unlockAll; }
    bool unlockAll = false;
};

// IsLocked is the stored lock with the cheat overriding it, read on each call; the previous link
// is installed again at the end so later tests see it.
TEST(Song, UnlockAllSongsCheatOverridesTheLock) {
    CheatLink link;
    SongGameLink* previous = SongGameLink::Install(&link);
    Song song;
    EXPECT_FALSE(song.IsLocked());
    song.SetLocked(true);
    EXPECT_TRUE(song.IsLocked());
    link.unlockAll = true;
    EXPECT_FALSE(song.IsLocked());
    link.unlockAll = false;
    EXPECT_TRUE(song.IsLocked());
    SongGameLink::Install(previous);
}

// Instruments -1, 4 and 100 must neither store a solo sound nor report tracks, so setters and
// getters check the range.
TEST(Song, InstrumentsOutsideTheRangeHoldNothing) {
    Song song;
    for (int32_t instrument : {-1, 4, 100}) {
        song.SetSoloSound(instrument, nullptr);
        EXPECT_EQ(song.GetSoloSound(instrument), nullptr);
        EXPECT_EQ(song.GetTrackSound(instrument), nullptr);
        EXPECT_FALSE(song.AreTracksLoaded(instrument));
    }
    // SetMidiBuffer takes ownership of the array; Reset later frees the second buffer and returns
    // id and difficulty level to -1.
    auto* chart = new signed char[4]{1, 2, 3, 4};
    song.SetMidiBuffer(chart, 4);
    EXPECT_TRUE(song.IsMidiFileLoaded());
    EXPECT_EQ(song.GetMidiBufferSize(), 4);
    song.SetMidiBuffer(new signed char[2]{5, 6}, 2); // the first chart is freed
    EXPECT_EQ(song.GetMidiBuffer()[1], 6);
    song.Reset();
    EXPECT_FALSE(song.IsMidiFileLoaded());
    EXPECT_EQ(song.GetId(), -1);
    EXPECT_EQ(song.GetDifficultyLevel(), -1);
}

// Each case writes a song and reads it into another: a song that already has an id keeps it, one
// with id -1 takes the stored id only when it is acceptable (8 is, 300 is not), and the game code
// is always read.
TEST(Song, SaveRecordKeepsTheSongsOwnId) {
    struct Case {
        int32_t ownId, storedId, expectId;
    };
    const Case cases[] = {{5, 5, 5}, {5, 6, 5}, {5, 999, 5}, {-1, 8, 8}, {-1, 300, -1}};
    for (const Case& c : cases) {
        // The segment is written in write mode, marked valid, then switched to read mode; without
        // the valid flag Read changes nothing, as the last check shows.
        FileSegmentStream segment(8);
        segment.SetMode(FileSegmentStream::kWrite);
        Song stored;
        stored.SetId(c.storedId);
        stored.SetGameCode(c.storedId + 1);
        stored.Write(segment);
        segment.SetValidDataFlag(true);
        segment.SetMode(FileSegmentStream::kRead);
        Song song;
        song.SetId(c.ownId);
        song.Read(segment);
        EXPECT_EQ(song.GetId(), c.expectId) << c.storedId;
        EXPECT_EQ(song.GetGameCode(), c.storedId + 1) << c.storedId;
    }
    FileSegmentStream notValid(8);
    Song song;
    song.SetGameCode(3);
    song.Read(notValid);
    EXPECT_EQ(song.GetGameCode(), 3);
}

} // namespace
