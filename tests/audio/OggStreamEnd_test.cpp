// A sound's Ogg stream with bytes after its last page (a damaged or padded file): the source
// ends where the stream does, so the open reads what the stream holds and never what follows
// it, and the sound plays every sample of the stream. Bytes that are not one whole stream (junk
// in the middle, no last page, a last page that fails its checksum, more pages that carry
// nothing than the decoder should cross) are refused at once. The search of the stream's end
// reads the file once, front to back in large blocks, and goes on in slices when asked. The
// work is counted in bytes read, on real files: the decoder's through its source, the search's
// through the file reader under it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "AudioTestSupport.h"
#include "audio/OggFileReader.h"
#include "audio/SoundManager.h"
#include "tests/support/OggPages.h"

namespace fs = std::filesystem;

namespace {

// A file source that counts every byte the decoder reads through it (the search of the stream's
// end reads the file reader under it).
class CountingSource : public VnSoundDataSource {
public:
    explicit CountingSource(std::string const& path) : VnSoundDataSource(ToString(path)) {}
    size_t Read(void* buffer, size_t size, size_t count) override {
        size_t const n = VnSoundDataSource::Read(buffer, size, count);
        bytes += static_cast<int64_t>(n * size);
        return n;
    }
    int64_t bytes = 0;
};

// A file reader that tells how it was read: the bytes, the reads that did not begin where the
// one before ended, the seeks.
class CountingReader : public OggFileReader {
public:
    explicit CountingReader(std::string const& path) {
        SetFileName(ToString(path));
        Open();
    }
    size_t Read(void* buffer, size_t size, size_t count) override {
        jumps += GetPosition() != expected ? 1 : 0;
        size_t const n = OggFileReader::Read(buffer, size, count);
        bytes += static_cast<int64_t>(n * size);
        expected = GetPosition();
        return n;
    }
    int Seek(int64_t& offset, int& whence) override {
        ++seeks;
        int const r = OggFileReader::Seek(offset, whence);
        expected = GetPosition();
        return r;
    }
    int64_t bytes = 0;
    int64_t jumps = 0;
    int64_t seeks = 0;
    int64_t expected = 0;
};

struct Opened {
    MixerOGGSoundImp* imp = nullptr;
    CountingSource* source = nullptr;
    ~Opened() { delete imp; }
};

// A sound streamed from the file as the song manager opens one (StreamLock, then the second
// forced fill).
void Open(std::string const& path, Opened& out) {
    out.imp = new MixerOGGSoundImp;
    out.imp->SetFileName(ToString(path));
    out.imp->SetIsStreamed(true);
    out.imp->SetIsFromFile(true);
    out.source = new CountingSource(path);
    out.imp->SetDataSource(out.source);
    out.imp->StreamLock();
    if (out.imp->GetRing() != nullptr) {
        out.imp->PreOggBuffering();
    }
}

// The rest of the sound, fill by fill as the mixer takes it, to its end.
std::vector<int16_t> PlayOn(MixerOGGSoundImp* imp) {
    std::vector<int16_t> out = Drain(imp->GetRing());
    for (int i = 0; i < 1000000 && !imp->IsEndReached(); ++i) {
        imp->DecodeNextBuffer(false, false);
        std::vector<int16_t> const part = Drain(imp->GetRing());
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

class OggStreamEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAudioTypes();
        folder = fs::temp_directory_path() /
                 ("tarnwick_oggend_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::remove_all(folder);
        SoundManager::Destroy();
    }
    // The bytes written to a file of the test's folder; `zeros` more zero bytes after them
    // (a sparse file: nothing is written for them).
    std::string Write(std::string const& name, std::vector<signed char> const& bytes,
                      uintmax_t zeros = 0) {
        std::string const path = (folder / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<char const*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        if (zeros != 0) {
            fs::resize_file(path, bytes.size() + zeros);
        }
        return path;
    }

    fs::path folder;
};

std::vector<signed char> Concat(std::vector<signed char> a, std::vector<signed char> const& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<signed char> RandomBytes(size_t n) {
    std::mt19937 random(7);
    std::vector<signed char> out(n);
    for (signed char& b : out) {
        b = static_cast<signed char>(random());
    }
    return out;
}

} // namespace

TEST_F(OggStreamEndTest, WhateverFollowsTheStreamIsNeverReadAndTheSoundPlaysWhole) {
    std::vector<signed char> const stream = ReadAll(FixturePath("song.ogg")); // 20 s, stereo
    ASSERT_GT(stream.size(), 30000u);
    std::vector<int16_t> const reference = ReferenceDecode(FixturePath("song.ogg"));
    ASSERT_EQ(reference.size(), 2u * 20 * 22050);
    // The stream's start again, cut inside its third page: a page that begins and never ends.
    std::vector<signed char> const partial(stream.begin(), stream.begin() + 6000);
    struct Case {
        char const* name;
        std::vector<signed char> tail;
        uintmax_t zeros;
    } const cases[] = {
        {"none", {}, 0},
        {"a few bytes", {'j', 'u', 'n', 'k', '\n'}, 0},
        {"8 MB of zeros", {}, 8u << 20},
        {"64 MB of zeros", {}, 64u << 20},
        {"1 MB of random bytes", RandomBytes(1 << 20), 0},
        {"a second page cut short", partial, 0},
        {"the whole stream again", stream, 0},
    };
    int64_t alone = -1; // what the open of the stream with nothing after it reads
    int64_t aloneWhole = -1;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const path = Write("song.dat", Concat(stream, c.tail), c.zeros);
        Opened sound;
        Open(path, sound);
        ASSERT_NE(sound.imp->GetRing(), nullptr);
        EXPECT_EQ(sound.source->GetStreamEnd(), static_cast<int64_t>(stream.size()));
        EXPECT_EQ(sound.imp->GetSampleFrames(), 20u * 22050);
        int64_t const opening = sound.source->bytes;
        std::vector<int16_t> const played = PlayOn(sound.imp);
        int64_t const whole = sound.source->bytes;
        EXPECT_TRUE(played == Slice(reference, 2304, reference.size()))
            << played.size() << " samples of " << reference.size() - 2304;
        std::printf("[ tail     ] %-26s open read %8lld bytes, the whole play %8lld\n", c.name,
                    static_cast<long long>(opening), static_cast<long long>(whole));
        if (alone < 0) {
            alone = opening;
            aloneWhole = whole;
            // The decoder's reads to open the stream and fill its ring twice.
            EXPECT_LT(alone, 4 * static_cast<int64_t>(stream.size()) + (256 << 10));
        }
        // At most the rest of the last page's header window more: never the tail.
        EXPECT_LE(opening, alone + 282);
        EXPECT_LE(whole, aloneWhole + 282);
    }
}

// Bytes that are not one whole stream are refused by the walk over their page headers, before
// the decoder reads them: the walk reads at most what lies before the fault.
TEST_F(OggStreamEndTest, BytesThatAreNotOneWholeStreamAreRefusedAtOnce) {
    std::vector<signed char> const stream = ReadAll(FixturePath("song.ogg"));
    size_t const middle = stream.size() / 2;
    std::vector<signed char> junkInside(stream.begin(), stream.begin() + middle);
    junkInside.resize(junkInside.size() + (8u << 20), 0);
    junkInside.insert(junkInside.end(), stream.begin() + middle, stream.end());
    std::vector<signed char> badLastPage = stream;
    badLastPage[badLastPage.size() - 10] ^= 0x20; // inside the last page's body
    // The last page's serial number (bytes 14 to 17 of its header) changed: a page of another
    // stream after the first one's pages, which never ends.
    std::vector<signed char> foreignLast = stream;
    for (size_t at = foreignLast.size() - 27; at > 0; --at) {
        if (std::memcmp(&foreignLast[at], "OggS", 4) == 0) {
            foreignLast[at + 14] ^= 0x55;
            break;
        }
    }
    struct Case {
        char const* name;
        std::vector<signed char> bytes;
        uintmax_t zeros;
    } const cases[] = {
        {"8 MB of zeros in the middle", junkInside, 0},
        {"cut inside its pages", std::vector<signed char>(stream.begin(), stream.end() - 1000), 0},
        {"cut inside its pages, then 64 MB of zeros",
         std::vector<signed char>(stream.begin(), stream.end() - 1000), 64u << 20},
        {"a last page that fails its checksum", badLastPage, 0},
        {"a last page of another stream", foreignLast, 0},
        {"no Ogg at all, 64 MB of zeros", {'R', 'I', 'F', 'F'}, 64u << 20},
        {"nothing", {}, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Opened sound;
        Open(Write("song.dat", c.bytes, c.zeros), sound);
        EXPECT_EQ(sound.imp->GetRing(), nullptr);
        EXPECT_EQ(sound.imp->GetSampleFrames(), 0u);
        EXPECT_EQ(sound.source->GetStreamEnd(), -1);
        EXPECT_LE(sound.source->bytes, static_cast<int64_t>(stream.size()));
    }
}

// A long song (185 s) with a tail plays to its last sample and seeks to any frame of it, its
// decoder sized by the stream alone.
TEST_F(OggStreamEndTest, ALongSongWithATailPlaysToItsEndAndSeeks) {
    std::vector<signed char> const stream = ReadAll(FixturePath("longsong.ogg"));
    std::vector<int16_t> const reference = ReferenceDecode(FixturePath("longsong.ogg")); // mono
    ASSERT_EQ(reference.size(), 185u * 22050);
    std::string const path = Write("longsong.dat", stream, 64u << 20);
    Opened sound;
    Open(path, sound);
    ASSERT_NE(sound.imp->GetRing(), nullptr);
    EXPECT_EQ(sound.imp->GetSampleFrames(), 185u * 22050);
    for (int const ms : {184000, 90500, 1000, 184900}) {
        SCOPED_TRACE(ms);
        sound.imp->SetPositionTo(ms);
        EXPECT_EQ(sound.imp->GetPositionInMS(), ms);
        size_t const frame = static_cast<size_t>(ms) * 22050 / 1000;
        std::vector<int16_t> const heard = Drain(sound.imp->GetRing());
        EXPECT_TRUE(heard == Slice(reference, frame, heard.size())) << heard.size();
    }
    sound.imp->SetPositionTo(180000);
    std::vector<int16_t> const rest = PlayOn(sound.imp);
    EXPECT_TRUE(rest == Slice(reference, 180u * 22050, reference.size())) << rest.size();
    EXPECT_LT(sound.source->bytes, 8 * static_cast<int64_t>(stream.size()));
}

// The same stream held in memory (a package's sound, decoded whole) with junk after it.
TEST_F(OggStreamEndTest, ASoundInMemoryEndsWhereItsStreamEnds) {
    std::vector<signed char> const stream = ReadAll(FixturePath("ramp.ogg"));
    std::vector<int16_t> const reference = ReferenceDecode(FixturePath("ramp.ogg"));
    std::vector<signed char> const bytes = Concat(stream, RandomBytes(1 << 20));
    auto* imp = new MixerOGGSoundImp;
    auto* data = new signed char[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), data);
    imp->GetDataBlob()->SetData(static_cast<int32_t>(bytes.size()), data);
    imp->SetDataSource(new VnSoundDataSource(imp->GetDataBlob()));
    imp->Lock();
    ASSERT_NE(imp->GetRing(), nullptr);
    EXPECT_EQ(imp->GetDataSource()->GetStreamEnd(), static_cast<int64_t>(stream.size()));
    EXPECT_EQ(Drain(imp->GetRing()), reference);
    delete imp;
}

namespace {

using Walked = VnSoundDataSource::EndSearch;

std::vector<signed char> Signed(oggtest::Bytes const& bytes) {
    return std::vector<signed char>(bytes.begin(), bytes.end());
}
oggtest::Bytes Unsigned(std::vector<signed char> const& bytes) {
    return oggtest::Bytes(bytes.begin(), bytes.end());
}

} // namespace

// The search reads the file once from its start in blocks, never seeking between them (only to
// the start before it and after it), and reads at most one block after the stream's end or
// after the page that refuses it: a stream of 2,150,090 empty pages (58 MB) is refused once
// the walk has crossed more of them than the decoder is let cross, its rest never read.
TEST_F(OggStreamEndTest, TheSearchReadsTheFileOnceFrontToBackAndStopsWhereTheStreamDoes) {
    oggtest::Bytes const stream = Unsigned(ReadAll(FixturePath("song.ogg")));
    size_t const bound = VnSoundDataSource::kMaxEmptyPages;
    int64_t const headers =
        static_cast<int64_t>(oggtest::Pages(stream)[0].size() + oggtest::Pages(stream)[1].size());
    int64_t const block = VnSoundDataSource::kWalkBlock;
    struct Case {
        char const* name;
        oggtest::Bytes bytes;
        uintmax_t zeros;
        bool found;
        int64_t mostRead; // bytes the search may read
    } const cases[] = {
        {"the stream", stream, 0, true, static_cast<int64_t>(stream.size())},
        {"the stream and 64 MB of zeros", stream, 64u << 20, true,
         static_cast<int64_t>(stream.size()) + block},
        {"as many empty pages as the decoder is let cross",
         oggtest::WithEmptyPages(stream, bound, 2), 0, true,
         static_cast<int64_t>(stream.size() + 27 * bound)},
        {"one empty page more", oggtest::WithEmptyPages(stream, bound + 1, 2), 0, false,
         headers + 27 * static_cast<int64_t>(bound + 1) + block},
        {"2,150,090 empty pages", oggtest::WithEmptyPages(stream, 2150090, 2), 0, false,
         headers + 27 * static_cast<int64_t>(bound + 1) + block},
        {"the same in the middle", oggtest::WithEmptyPages(stream, 2150090, 5), 0, false,
         static_cast<int64_t>(stream.size()) + 27 * static_cast<int64_t>(bound + 1) + block},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const path = Write("song.dat", Signed(c.bytes), c.zeros);
        CountingReader reader(path);
        VnSoundDataSource source(&reader);
        EXPECT_EQ(source.FindStreamEnd(), c.found);
        EXPECT_EQ(source.GetStreamEnd(), c.found ? static_cast<int64_t>(c.bytes.size()) : -1);
        EXPECT_LE(reader.bytes, c.mostRead);
        EXPECT_EQ(reader.jumps, 0);
        EXPECT_EQ(reader.seeks, 2); // to the start, and back there at the end
        EXPECT_EQ(source.GetPosition(), 0);
        // Asked again, it answers what it found without reading.
        int64_t const read = reader.bytes;
        EXPECT_EQ(source.FindStreamEnd(), c.found);
        EXPECT_EQ(reader.bytes, read);
    }
}

// The search in slices: each call reads about its budget (at least one block) and says whether
// it has ended; a stream's end found a slice at a time is the one found at once, and the sound
// opened on that source plays the stream whole.
TEST_F(OggStreamEndTest, TheSearchGoesOnInSlicesToTheSameEnd) {
    oggtest::Bytes const stream = Unsigned(ReadAll(FixturePath("song.ogg")));
    oggtest::Bytes const longer = oggtest::Lengthened(stream, 2, 8u << 20); // 8 MB of pages
    int64_t const block = VnSoundDataSource::kWalkBlock;
    struct Case {
        char const* name;
        oggtest::Bytes bytes;
        uintmax_t zeros;
        int64_t budget;
    } const cases[] = {
        {"8 MB of pages, a block a slice", longer, 0, 1},
        {"8 MB of pages, a megabyte a slice", longer, 0, 1 << 20},
        {"a song and 64 MB of zeros, a block a slice", stream, 64u << 20, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const path = Write("song.dat", Signed(c.bytes), c.zeros);
        CountingReader reader(path);
        VnSoundDataSource source(&reader);
        int slices = 0;
        Walked result = Walked::kMore;
        for (; result == Walked::kMore && slices < 100000; ++slices) {
            int64_t const before = reader.bytes;
            result = source.SearchStreamEnd(c.budget);
            EXPECT_LE(reader.bytes - before, std::max(c.budget, block) + block - 1);
        }
        EXPECT_EQ(result, Walked::kFound);
        EXPECT_EQ(source.GetStreamEnd(), static_cast<int64_t>(c.bytes.size()));
        int64_t const least = static_cast<int64_t>(c.bytes.size()) / std::max(c.budget, block);
        EXPECT_GE(slices, least);
        EXPECT_LE(slices, least + 2);
        EXPECT_EQ(reader.jumps, 0);
        EXPECT_EQ(reader.seeks, 2);
    }
    // The sound on a source whose end was found in slices.
    std::string const path = Write("song.dat", Signed(stream), 64u << 20);
    auto* source = new VnSoundDataSource(ToString(path));
    while (source->SearchStreamEnd(1) == Walked::kMore) {
    }
    auto* imp = new MixerOGGSoundImp;
    imp->SetIsStreamed(true);
    imp->SetIsFromFile(true);
    imp->SetDataSource(source);
    imp->StreamLock();
    ASSERT_NE(imp->GetRing(), nullptr);
    std::vector<int16_t> const reference = ReferenceDecode(FixturePath("song.ogg"));
    std::vector<int16_t> const played = PlayOn(imp);
    EXPECT_TRUE(played == reference) << played.size() << " samples of " << reference.size();
    delete imp;
}

// Empty pages up to the bound, before the audio or among it, are crossed by the decoder and
// the sound plays every sample; one more and the sound is refused, as is the 58 MB stream of
// them, without its bytes being read.
TEST_F(OggStreamEndTest, EmptyPagesUpToTheBoundPlayAndMoreAreRefused) {
    oggtest::Bytes const stream = Unsigned(ReadAll(FixturePath("song.ogg")));
    std::vector<int16_t> const reference = ReferenceDecode(FixturePath("song.ogg"));
    size_t const bound = VnSoundDataSource::kMaxEmptyPages;
    size_t const middle = oggtest::Pages(stream).size() / 2;
    struct Case {
        char const* name;
        size_t count;
        size_t before;
        bool plays;
    } const cases[] = {
        {"before the audio, up to the bound", bound, 2, true},
        {"in the middle, up to the bound", bound, middle, true},
        {"before the audio, one more", bound + 1, 2, false},
        {"in the middle, one more", bound + 1, middle, false},
        {"before the audio, 58 MB of them", 2150090, 2, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        oggtest::Bytes const bytes = oggtest::WithEmptyPages(stream, c.count, c.before);
        Opened sound;
        Open(Write("song.dat", Signed(bytes)), sound);
        if (!c.plays) {
            EXPECT_EQ(sound.imp->GetRing(), nullptr);
            EXPECT_EQ(sound.imp->GetSampleFrames(), 0u);
            EXPECT_EQ(sound.source->bytes, 0);
            continue;
        }
        ASSERT_NE(sound.imp->GetRing(), nullptr);
        EXPECT_EQ(sound.imp->GetSampleFrames(), 20u * 22050);
        std::vector<int16_t> const played = PlayOn(sound.imp);
        EXPECT_TRUE(played == Slice(reference, 2304, reference.size()))
            << played.size() << " samples of " << reference.size() - 2304;
    }
}
