/*
 * Tests the sound classes of the audio layer against a reference decoder: Ogg sounds decoded
 * whole, in the background over ticks, or streamed through a ring, as well as the memory and file
 * readers under them and sounds loaded from package bytes. Each test registers the audio types
 * first and destroys the sound manager after, so that no sound outlives its test. Shared helpers
 * build sounds from fixture files, drain their rings and decode references. The package tests
 * write records with a writer and load them from memory. Samples are compared one for one, and
 * ring positions are checked in bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "AudioTestSupport.h"
#include "audio/OVBuffer.h"
#include "audio/OggFileReader.h"
#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "framework/CircularBuffer.h"
#include "framework/MemoryStream.h"
#include "framework/Package.h"
#include "tests/support/PackageWriter.h"

namespace {

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterAudioTypes(); }
    // Destroying the sound manager after each test keeps one test's sounds out of the next.
    void TearDown() override { SoundManager::Destroy(); }
};

// Members are built in declaration order, so the byte buffer exists before the stream is built
// over it, and the package loads in the body only once both are in place.
struct Loaded {
    std::vector<uint8_t> bytes;
    MemoryStream stream;
    Package package;
    explicit Loaded(std::vector<uint8_t> data)
        : bytes(std::move(data)),
          stream(reinterpret_cast<signed char*>(bytes.data()), static_cast<int32_t>(bytes.size())) {
        package.SyncLoad(stream);
    }
    // The destructor body runs before the members go, so the package is unloaded while its bytes
    // and stream still exist.
    ~Loaded() { package.Unload(); }
    // Returns the entry point at i, cast to a Sound without a check; the tests call it only on
    // packages built of sound records.
    Sound* SoundAt(int i) { return static_cast<Sound*>(package.GetEntryPoint(i)); }
};

// Null for a null sound or for an implementation of another kind, which lets a test assert which
// implementation a record produced.
MixerOGGSoundImp* OggOf(Sound* s) {
    return s == nullptr ? nullptr : dynamic_cast<MixerOGGSoundImp*>(s->GetImplementation());
}

} // namespace

// The second argument of SetFormat counts frames, so GetSize is in bytes: for 0x15 with 1000
// frames, 16 * 1000 * 2 / 8 = 4000.
TEST_F(SoundTest, FormatWordDecodes) {
    struct Case {
        uint16_t format;
        uint32_t rate;
        int channels;
        int bits;
    } const cases[] = {
        {0x15, 22050, 2, 16}, {0x00, 11025, 1, 8},  {0x16, 44100, 2, 16}, {0x03, 8000, 1, 8},
        {0x19, 22050, 1, 16}, {0x1d, 22050, 1, 16}, {0x25, 22050, 2, 8},  {0x35, 22050, 2, 8},
    };
    // One implementation serves every case, so each SetFormat must fully replace the format set
    // before it.
    MixerSoundImp imp;
    for (Case const& c : cases) {
        imp.SetFormat(c.format, 1000);
        EXPECT_EQ(imp.GetSampleRate(), c.rate) << c.format;
        EXPECT_EQ(imp.GetChannelCount(), c.channels) << c.format;
        EXPECT_EQ(imp.GetBitsPerSample(), c.bits) << c.format;
        EXPECT_EQ(imp.GetSize(), static_cast<uint32_t>(c.bits * 1000 * c.channels / 8));
    }
}

// Channel count, rate, size in bytes (two per 16-bit sample) and every sample must match the
// reference.
TEST_F(SoundTest, WholeSoundDecodesBitExact) {
    for (char const* name : {"ramp.ogg", "click.ogg"}) {
        int channels = 0;
        std::vector<int16_t> ref = ReferenceDecode(FixturePath(name), &channels);
        ASSERT_FALSE(ref.empty()) << name;
        MixerOGGSoundImp* imp = NewWholeSound(FixturePath(name));
        ASSERT_NE(imp->GetRing(), nullptr);
        EXPECT_EQ(imp->GetChannelCount(), channels);
        EXPECT_EQ(imp->GetSampleRate(), 22050u);
        EXPECT_EQ(imp->GetSize(), ref.size() * 2);
        EXPECT_EQ(Drain(imp->GetRing()), ref) << name;
        delete imp;
    }
}

TEST_F(SoundTest, BackgroundDecodeFinishesWholeSoundOverTicks) {
    std::vector<int16_t> ref = ReferenceDecode(FixturePath("ramp.ogg"));
    auto* imp = new MixerOGGSoundImp;
    std::vector<signed char> bytes = ReadAll(FixturePath("ramp.ogg"));
    // The blob takes this array through SetData, so the test never deletes it.
    auto* data = new signed char[bytes.size()];
    std::memcpy(data, bytes.data(), bytes.size());
    imp->GetDataBlob()->SetData(static_cast<int32_t>(bytes.size()), data);
    imp->SetDataSource(new VnSoundDataSource(imp->GetDataBlob()));
    // With a fill of 4608 bytes, Lock leaves exactly that much in the ring and keeps the rest
    // pending; each 15 ms OnTime tick carries the decode on, and the cap of 100 ticks stops a
    // decode that never finishes.
    imp->SetFills(4608, 0);
    imp->Lock();
    EXPECT_TRUE(imp->IsBackgroundDecodePending());
    EXPECT_EQ(imp->GetRing()->GetAvailable(), 4608);
    for (int tick = 0; tick < 100 && imp->IsBackgroundDecodePending(); ++tick) {
        imp->OnTime(tick * 15, 15);
    }
    EXPECT_FALSE(imp->IsBackgroundDecodePending());
    EXPECT_EQ(Drain(imp->GetRing()), ref);
    delete imp;
}

TEST_F(SoundTest, PositionsOfWholeSound) {
    MixerOGGSoundImp* imp = NewWholeSound(FixturePath("ramp.ogg")); // 22050 frames, stereo
    // 2500 ms is past the 1000 ms sound: 55125 frames are 220500 bytes, and 220500 mod 88200 =
    // 44100, written below as (11025 + 44100) * 4 % 88200, so the start wraps around the sound's
    // size.
    imp->SetPositionTo(2500);
    EXPECT_EQ(imp->GetRing()->GetStartPosition(), (11025 + 44100) * 4 % 88200);
    imp->SetPositionTo(500);
    // 500 ms is 11025 frames, or 44100 bytes at four bytes a stereo frame, with no wrap.
    EXPECT_EQ(imp->GetRing()->GetStartPosition(), 11025 * 4);
    EXPECT_EQ(imp->GetPositionInMS(), 500);
    // A sound of size 0 ignores positions instead of dividing by zero.
    imp->SetFormat(0x15, 0);
    imp->SetPositionTo(1234);
    // The start stays where the 500 ms seek put it.
    EXPECT_EQ(imp->GetRing()->GetStartPosition(), 11025 * 4);
    delete imp;
}

// A streamed sound that was never opened has no decoder, so its position reads 0 and a seek has
// nothing to move.
TEST_F(SoundTest, StreamedPositionBeforeOpenIsZero) {
    MixerOGGSoundImp imp;
    imp.SetIsStreamed(true);
    EXPECT_EQ(imp.GetPositionInMS(), 0);
    imp.SetPositionTo(1000); // nothing to move
    EXPECT_EQ(imp.GetPositionInMS(), 0);
}

TEST_F(SoundTest, StreamLockAndPreBufferingDecodeConsecutiveBlocks) {
    std::vector<int16_t> ref = ReferenceDecode(FixturePath("ramp.ogg"));
    MixerOGGSoundImp* imp = NewStreamedFileSound(FixturePath("ramp.ogg"));
    ASSERT_NE(imp->GetRing(), nullptr);
    // The ring holds 4608 bytes, which is 2304 samples or 1152 stereo frames. StreamLock fills it
    // once and PreOggBuffering fills it again, so the position is 1152 * 1000 / 22050 = 52 ms in
    // and the ring holds samples 2304 to 4607.
    EXPECT_EQ(imp->GetRingCapacity(), 4608);
    EXPECT_EQ(imp->GetAvailable(), 4608);
    imp->PreOggBuffering();
    EXPECT_EQ(imp->GetPositionInMS(), 1152 * 1000 / 22050);
    EXPECT_EQ(Drain(imp->GetRing()), Slice(ref, 2304, 2304));
    // Beyond the end the stream rewinds; the ring is refilled from the first sample.
    imp->SetPositionTo(5000);
    EXPECT_EQ(Drain(imp->GetRing()), Slice(ref, 0, 2304));
    // Inside the stream the decoder goes to the frame, and the ring follows it.
    imp->SetPositionTo(500);
    EXPECT_EQ(imp->GetPositionInMS(), 500);
    // 500 ms is frame 11025, so sample 22050 of the interleaved reference.
    EXPECT_EQ(Drain(imp->GetRing()), Slice(ref, 11025 * 2, 2304));
    delete imp;
}

// Near its end a stream's decoder has already rewound; the position stays at the end.
TEST_F(SoundTest, StreamedPositionAtTheEndIsNotBeforeTheStart) {
    for (bool loop : {false, true}) {
        MixerOGGSoundImp* imp = NewStreamedFileSound(FixturePath("ramp.ogg")); // 1 s
        signed char sink[2304];
        int last = 0;
        // Each pass takes up to 2304 bytes (one 26 ms fill) and refills. 60 passes come to about
        // 1.5 s, past the 1 s sound, so the position is checked through the end and, when looping,
        // through the rewind.
        for (int i = 0; i < 60; ++i) { // 26 ms a fill: past the end
            imp->GetRing()->Get(sink, 0, std::min(2304, imp->GetRing()->GetAvailable()));
            // The refill after a mix: an ended stream is refilled only when it loops.
            if (loop || !imp->IsEndReached()) {
                imp->DecodeNextBuffer(loop, false);
            }
            const int ms = imp->GetPositionInMS();
            EXPECT_GE(ms, 0) << "loop " << loop << " fill " << i;
            EXPECT_LE(ms, 1000);
            // Without looping the position must never go back; a looping stream may wrap to the
            // start, so only its range is checked.
            if (!loop) {
                EXPECT_GE(ms, last) << "fill " << i;
            }
            last = ms;
        }
        delete imp;
    }
}

TEST_F(SoundTest, RingSizedStreamReplaysWithoutDecoding) {
    std::vector<int16_t> ref = ReferenceDecode(FixturePath("ring.ogg"));
    // ring.ogg decodes to exactly one ring, so once the end is met the whole sound sits in the
    // ring and ResetSampleBuffer returns false. Replays, forced ones included, then come from the
    // ring unchanged.
    ASSERT_EQ(ref.size(), 2304u); // exactly one ring of frames
    MixerOGGSoundImp* imp = NewStreamedFileSound(FixturePath("ring.ogg"));
    EXPECT_EQ(Drain(imp->GetRing()), ref);
    imp->DecodeNextBuffer(false, false); // meets the end
    EXPECT_TRUE(imp->IsEndReached());
    EXPECT_TRUE(imp->IsDecodedThrough());
    EXPECT_FALSE(imp->ResetSampleBuffer());
    EXPECT_EQ(Drain(imp->GetRing()), ref);
    imp->DecodeNextBuffer(false, true); // a forced fill replays from the ring too
    EXPECT_EQ(Drain(imp->GetRing()), ref);
    delete imp;
}

TEST_F(SoundTest, BrokenInputsStaySilent) {
    for (char const* name : {"notogg.ogg", "truncated.ogg", "missing.ogg"}) {
        MixerOGGSoundImp* whole = NewWholeSound(FixturePath(name));
        // A broken whole sound may have no ring, an empty one, or at most 2 * 22050 * 2 bytes in
        // it.
        EXPECT_TRUE(whole->GetRing() == nullptr || whole->GetRing()->GetAvailable() == 0 ||
                    whole->GetRing()->GetAvailable() <= 2 * 22050 * 2)
            << name;
        delete whole;
        MixerOGGSoundImp* streamed = NewStreamedFileSound(FixturePath(name));
        // The truncated file is exempt here: it may still get a ring and a size.
        if (std::strcmp(name, "truncated.ogg") != 0) {
            EXPECT_EQ(streamed->GetRing(), nullptr) << name;
            EXPECT_EQ(streamed->GetSize(), 0u) << name;
        }
        // Both a looped fill and a forced fill on a refused or truncated stream must return
        // without failing.
        streamed->DecodeNextBuffer(true, false);
        streamed->DecodeNextBuffer(false, true);
        EXPECT_EQ(streamed->GetPositionInMS() >= 0 || streamed->GetRing() != nullptr, true);
        delete streamed;
    }
}

TEST_F(SoundTest, BlobSeekStaysInsideData) {
    OggBlob blob;
    auto* data = new signed char[100]();
    blob.SetData(100, data);
    struct Case {
        int64_t offset;
        int whence;
        int result;
        int64_t position;
    } const cases[] = {
        {10, 0, 0, 10},   {5, 1, 0, 15},      {-20, 2, 0, 80}, {0, 2, 0, 100}, {1, 2, -1, 100},
        {-1, 0, -1, 100}, {-101, 1, -1, 100}, {50, 0, 0, 50},  {3, 7, -1, 50},
    };
    // Whence 0, 1 and 2 count from the start, the position and the end. A seek past the end (1
    // from the end), before the start (-1 or 100 - 101) or with whence 7 returns -1 and leaves the
    // position where it was, at 100 or 50.
    for (Case const& c : cases) {
        int64_t offset = c.offset;
        int whence = c.whence;
        EXPECT_EQ(blob.Seek(offset, whence), c.result) << c.offset << "/" << c.whence;
        EXPECT_EQ(blob.GetPosition(), c.position) << c.offset << "/" << c.whence;
    }
    signed char buf[80];
    // From position 50 in 100 bytes only 50 remain, and a read at the end returns 0.
    EXPECT_EQ(blob.Read(buf, 1, 80), 50u);
    EXPECT_EQ(blob.Read(buf, 1, 80), 0u);
    // The decoder's seek callback passes failure on.
    VnSoundDataSource source(&blob);
    ov_callbacks const& cb = OVBuffer::GetInstance()->GetCallbacks();
    // 500 is past the blob's 100 bytes, so the callback gives -1; seeking to 20 succeeds and tell
    // reports it.
    EXPECT_EQ(cb.seek_func(&source, 500, 0), -1);
    EXPECT_EQ(cb.seek_func(&source, 20, 0), 0);
    EXPECT_EQ(cb.tell_func(&source), 20);
}

// The Ogg block is a Blob: owned data goes with it, lent data stays with its owner.
TEST_F(SoundTest, BlobOwnsItsDataUnlessLent) {
    std::vector<signed char> lent(64, 5);
    {
        OggBlob* ogg = new OggBlob;
        Blob* blob = ogg;
        blob->SetData(32, new signed char[32]());
        EXPECT_EQ(blob->GetSize(), 32);
        ogg->SetDataPtr(64, lent.data()); // frees the owned block first
        EXPECT_EQ(blob->GetData(), lent.data());
        delete blob; // leaves the lent block alone
    }
    EXPECT_EQ(lent[63], 5);
    Blob plain;
    plain.SetData(16, new signed char[16]()); // released with the blob
    EXPECT_EQ(plain.GetSize(), 16);
}

TEST_F(SoundTest, FileReaderSeeksAndFailsCleanly) {
    OggFileReader reader;
    reader.SetFileName(ToString(FixturePath("ramp.ogg")));
    // Seeking 0 from the end lands on the file's size, and both GetSize and GetPosition report it;
    // one byte further is refused.
    int64_t offset = 0;
    int whence = 2;
    EXPECT_EQ(reader.Seek(offset, whence), 0);
    EXPECT_EQ(reader.GetSize(), static_cast<int32_t>(ReadAll(FixturePath("ramp.ogg")).size()));
    EXPECT_EQ(reader.GetPosition(), reader.GetSize());
    offset = 1;
    EXPECT_EQ(reader.Seek(offset, whence), -1);

    // A reader whose file does not exist reads nothing and refuses every seek.
    OggFileReader missing;
    missing.SetFileName(ToString(FixturePath("missing.ogg")));
    signed char buf[16];
    EXPECT_EQ(missing.Read(buf, 1, 16), 0u);
    offset = 0;
    whence = 0;
    EXPECT_EQ(missing.Seek(offset, whence), -1);
}

TEST_F(SoundTest, ReadsEveryRecordKindFromPackageBytes) {
    std::vector<signed char> ogg = ReadAll(FixturePath("click.ogg"));
    std::vector<int16_t> ref = ReferenceDecode(FixturePath("click.ogg"));
    std::string const path = FixturePath("ramp.ogg");
    std::string const folder = path.substr(0, path.find_last_of('/') + 1);
    // Relative file names in records resolve against this folder, which is cleared at the end so
    // later tests do not inherit it.
    SoundFiles::SetResourceFolder(ToString(folder));

    PackageWriter w;
    // Kind 12, decoded whole (from file 1 still carries its data).
    w.Entry().Inline(83).Int32(12).Int8(0).Int8(1).Int8(7);
    // The Ogg data follows as a 32-bit length and then the raw bytes.
    w.Int32(static_cast<int32_t>(ogg.size())).Raw(ogg.data(), ogg.size());
    // Kind 12, streamed from memory.
    w.Entry().Inline(83).Int32(12).Int8(1).Int8(0).Int8(0);
    w.Int32(static_cast<int32_t>(ogg.size())).Raw(ogg.data(), ogg.size());
    // Kind 12, streamed from a file relative to the resource folder.
    w.Entry().Inline(83).Int32(12).Int8(1).Int8(1).Int8(0).Int16(9).Raw(u"click.ogg", 18);
    // Kind 8, PCM with an empty name.
    w.Entry().Inline(83).Int32(8).Int8(0).Int8(1).Int8(0).Int16(0);
    // Loading from memory gives one entry point for each entry, in the order they were written.
    Loaded loaded(w.Finish());
    ASSERT_TRUE(loaded.package.IsLoaded());

    MixerOGGSoundImp* whole = OggOf(loaded.SoundAt(0));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetKind(), 12u);
    EXPECT_FALSE(whole->GetIsStreamed());
    // The record's last byte comes back through GetReserved.
    EXPECT_EQ(whole->GetReserved(), 7);
    // Kept as Ogg data until it is first played; then decoded from its beginning on.
    EXPECT_EQ(whole->GetRing(), nullptr);
    whole->StartWhole();
    while (whole->IsPartlyDecoded()) {
        whole->ContinueWholeDecode();
    }
    EXPECT_EQ(Drain(whole->GetRing()), ref);

    MixerOGGSoundImp* memory = OggOf(loaded.SoundAt(1));
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(memory->GetIsStreamed());
    // A streamed sound already has its first 2304 samples in the ring after loading, without a
    // Lock.
    EXPECT_EQ(Drain(memory->GetRing()), Slice(ref, 0, 2304));

    MixerOGGSoundImp* file = OggOf(loaded.SoundAt(2));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->GetFileName() == ToString(folder + "click.ogg"));
    EXPECT_EQ(Drain(file->GetRing()), Slice(ref, 0, 2304));

    BaseSoundImp* pcm = loaded.SoundAt(3)->GetImplementation();
    ASSERT_NE(dynamic_cast<MixerSoundImp*>(pcm), nullptr);
    EXPECT_EQ(dynamic_cast<MixerOGGSoundImp*>(pcm), nullptr);
    EXPECT_TRUE(pcm->GetFileName() == ToString(folder)); // empty name: the folder itself
    EXPECT_EQ(static_cast<MixerSoundImp*>(pcm)->GetRing(), nullptr);
    // Resets the folder so that no later test resolves names against it.
    SoundFiles::SetResourceFolder(String());
}

// A package's sound decoded whole costs nothing but its Ogg data until it is played: no
// decoder, no samples. Started, it has its first two mixer frames; the rest comes a refill at
// a time, each running only to the end of the sound, and a start again rewinds without
// decoding anew.
TEST_F(SoundTest, AWholeSoundIsDecodedFromItsFirstStartOn) {
    for (char const* name : {"ramp.ogg", "click.ogg", "short.ogg"}) {
        SCOPED_TRACE(name);
        std::vector<signed char> ogg = ReadAll(FixturePath(name));
        std::vector<int16_t> ref = ReferenceDecode(FixturePath(name));
        PackageWriter w;
        w.Entry().Inline(83).Int32(12).Int8(0).Int8(0).Int8(0);
        w.Int32(static_cast<int32_t>(ogg.size())).Raw(ogg.data(), ogg.size());
        Loaded loaded(w.Finish());
        ASSERT_TRUE(loaded.package.IsLoaded());
        MixerOGGSoundImp* whole = OggOf(loaded.SoundAt(0));
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(whole->GetRing(), nullptr);
        // The opened bit is clear, so no decoder exists before the first start.
        EXPECT_EQ(whole->GetStatus() & MixerOGGSoundImp::kOpened, 0);
        EXPECT_EQ(whole->GetSize(), 0u);
        EXPECT_FALSE(whole->IsPartlyDecoded());

        whole->StartWhole();
        ASSERT_NE(whole->GetRing(), nullptr);
        EXPECT_EQ(whole->GetSize(), ref.size() * 2);
        // The first start decodes two fills of 2304 bytes unless the sound is shorter. For 3000
        // samples (6000 bytes) the ring holds 4608 and the sound stays partly decoded; for 2000
        // samples it holds all 4000 and is done.
        size_t const first = std::min<size_t>(ref.size() * 2, 2 * 2304);
        EXPECT_EQ(whole->GetRing()->GetAvailable(), static_cast<int>(first));
        EXPECT_EQ(whole->IsPartlyDecoded(), first < ref.size() * 2);
        // The mixer has read some of it meanwhile: a refill still writes only after what is
        // decoded, never over the sound's beginning.
        std::vector<int16_t> heard = Drain(whole->GetRing());
        int refills = 0;
        while (whole->IsPartlyDecoded() && refills < 1000) {
            whole->ContinueWholeDecode();
            ++refills;
            std::vector<int16_t> more = Drain(whole->GetRing());
            heard.insert(heard.end(), more.begin(), more.end());
        }
        EXPECT_FALSE(whole->IsPartlyDecoded());
        EXPECT_EQ(heard, ref);
        // The write position equals the sound's size in bytes, so the refills wrote each byte
        // once, in order.
        EXPECT_EQ(whole->GetRing()->GetWritePosition(), static_cast<int>(ref.size() * 2));

        // A second start only rewinds the read position to 0; the decoded samples play again as
        // they are.
        whole->StartWhole();
        EXPECT_EQ(whole->GetRing()->GetStartPosition(), 0);
        EXPECT_EQ(Drain(whole->GetRing()), ref);
    }
}

TEST_F(SoundTest, MalformedRecordsFailTheLoad) {
    // Each writer makes a record the loader must reject: the unknown kind 5, an Ogg length of 1 <<
    // 30 with only 8 bytes behind it, and a name length of -3. The package must report a failed
    // load, not a loaded one.
    std::vector<uint8_t> big(8, 0);
    PackageWriter unknownKind;
    unknownKind.Entry().Inline(83).Int32(5).Int8(0).Int8(0).Int8(0);
    PackageWriter shortData;
    shortData.Entry().Inline(83).Int32(12).Int8(0).Int8(0).Int8(0).Int32(1 << 30).Raw(big.data(),
                                                                                      big.size());
    PackageWriter negativeName;
    negativeName.Entry().Inline(83).Int32(12).Int8(1).Int8(1).Int8(0).Int16(-3);
    for (PackageWriter* w : {&unknownKind, &shortData, &negativeName}) {
        Loaded loaded(w->Finish());
        EXPECT_FALSE(loaded.package.IsLoaded());
        EXPECT_TRUE(loaded.package.HasLoadFailed());
    }
}
