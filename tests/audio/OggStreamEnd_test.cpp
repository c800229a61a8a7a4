// A sound's Ogg stream with bytes after its last page (a damaged or padded file): the source
// ends where the stream does, so the open reads what the stream holds and never what follows
// it, and the sound plays every sample of the stream. Bytes that are not one whole stream (junk
// in the middle, no last page, a last page that fails its checksum) are refused at once. The
// work is counted in bytes read through the decoder's source, on real files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "AudioTestSupport.h"
#include "audio/SoundManager.h"

namespace fs = std::filesystem;

namespace {

// A file source that counts every byte read through it (the page walk's and the decoder's).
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
            // The walk reads page headers and the last page, the decoder its own reads.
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
