#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <SDL.h>

#include "AudioTestSupport.h"
#include "audio/AudioOutput.h"
#include "audio/AudioSession.h"
#include "audio/MixerSoundPlayer.h"
#include "audio/PhoneSoundManager.h"
#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "framework/Device.h"
#include "framework/MemoryStream.h"
#include "framework/Package.h"
#include "tests/support/PackageWriter.h"

namespace {

// A sound manager on the capture backend: buffers are played only when the test
// pumps them, and every played buffer is recorded.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAudioTypes(); // for the tests that read sounds from package bytes
        AudioOutput::SetBackend(AudioBackend::Capture);
        AudioOutput::ClearFaults();
        AudioSession::Reset();
        manager = SoundManager::Get();
        manager->SetMixingFlag(true);
        phone = manager->GetPhoneManager();
        ASSERT_TRUE(phone->Construct());
        queue = WaitQueue();
        ASSERT_NE(queue, nullptr);
        // The four buffers filled at set-up, before any player, are silence.
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(queue->Pump());
        }
        queue->TakeCaptured();
    }
    void TearDown() override {
        for (Sound* s : sounds) {
            delete s;
        }
        SoundManager::Destroy();
        AudioOutput::ClearFaults();
        AudioSession::Reset();
        SetShellFirmwareVersion(nullptr);
    }

    // The bytes of a package of `count` entries, each the same Ogg sound played whole.
    static std::vector<uint8_t> WholeSoundPackage(const std::vector<signed char>& ogg, int count) {
        PackageWriter w;
        for (int i = 0; i < count; ++i) {
            w.Entry().Inline(83).Int32(12).Int8(0).Int8(0).Int8(0);
            w.Int32(static_cast<int32_t>(ogg.size())).Raw(ogg.data(), ogg.size());
        }
        return w.Finish();
    }

    AudioOutputQueue* WaitQueue() {
        AudioOutputQueue* q = phone->GetEngine().GetQueue();
        return q != nullptr && q->WaitRunning(5000) ? q : nullptr;
    }

    Sound* Adopt(MixerOGGSoundImp* imp) {
        auto* s = new Sound;
        s->SetImplementation(imp);
        sounds.push_back(s);
        return s;
    }
    MixerSoundPlayerImp* Channel(int i) { return *manager->GetChannelSoundPlayer(i); }

    // What a player sounds like from now on. The four buffers already queued were
    // mixed before, so they are played and dropped first. With a player: pumps
    // until it stops (at most `limit` buffers), then plays out the four buffers
    // mixed last and drops the silence after its end. Without: `extra` buffers.
    std::vector<CapturedBuffer> PlayOut(MixerSoundPlayerImp* player, int limit, int extra = 0) {
        queue->TakeCaptured();
        for (int i = 0; i < 4; ++i) {
            queue->Pump();
        }
        queue->TakeCaptured();
        if (player == nullptr) {
            for (int i = 0; i < extra; ++i) {
                queue->Pump();
            }
            return queue->TakeCaptured();
        }
        for (int i = 0; i < limit && player->IsPlaying(); ++i) {
            queue->Pump();
        }
        for (int i = 0; i < 4; ++i) {
            queue->Pump();
        }
        std::vector<CapturedBuffer> out = queue->TakeCaptured();
        while (!out.empty() && out.back().samples == std::vector<int16_t>(1152, 0)) {
            out.pop_back();
        }
        return out;
    }

    // Another thread that plays buffers without pause until `done` is set.
    std::thread MixWithoutPause(std::atomic<bool>& done) {
        return std::thread([this, &done] {
            while (!done) {
                if (!queue->Pump()) {
                    std::this_thread::yield();
                }
                if (queue->GetCapturedCount() > 64) {
                    queue->TakeCaptured();
                }
            }
        });
    }

    static std::vector<int16_t> Join(std::vector<CapturedBuffer> const& buffers) {
        std::vector<int16_t> all;
        for (CapturedBuffer const& b : buffers) {
            all.insert(all.end(), b.samples.begin(), b.samples.end());
        }
        return all;
    }
    static std::vector<int16_t> Repeat(std::vector<int16_t> const& v, size_t samples) {
        std::vector<int16_t> out;
        while (out.size() < samples) {
            out.insert(out.end(), v.begin(), v.end());
        }
        out.resize(samples);
        return out;
    }

    SoundManager* manager = nullptr;
    IPhoneSoundManagerImp* phone = nullptr;
    AudioOutputQueue* queue = nullptr;
    std::vector<Sound*> sounds;
};

TEST_F(MixerTest, WholeAndStreamedPlaybackAreBitExact) {
    std::vector<int16_t> ref = ReferenceDecode(FixturePath("ramp.ogg"));
    for (bool streamed : {false, true}) {
        MixerOGGSoundImp* imp = streamed ? NewStreamedFileSound(FixturePath("ramp.ogg"))
                                         : NewWholeSound(FixturePath("ramp.ogg"));
        MixerSoundPlayerImp* player = Channel(0);
        player->SetSound(Adopt(imp));
        player->Play();
        ASSERT_TRUE(player->IsPlaying());
        std::vector<CapturedBuffer> out = PlayOut(player, 200);
        EXPECT_FALSE(player->IsPlaying());
        EXPECT_EQ(Join(out), ref) << (streamed ? "streamed" : "whole");
        // 22050 frames: 38 full buffers and a short final one of 162 frames.
        ASSERT_EQ(out.size(), 39u);
        EXPECT_EQ(out.back().samples.size(), 162u * 2);
        player->SetSound(nullptr);
    }
}

// A package's sound played whole is decoded only from its first play, while it plays: what is
// heard is the sound's own samples, once or looping without a gap, and a sound never played is
// never decoded.
TEST_F(MixerTest, APackageSoundIsDecodedWhilePlayedAndSoundsTheSame) {
    struct Case {
        char const* file;
        bool looping;
    } const cases[] = {{"ramp.ogg", false},
                       {"short.ogg", false},
                       {"ramp.ogg", true},
                       {"short.ogg", true},
                       {"click.ogg", true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.looping ? " looping" : ""));
        std::vector<signed char> ogg = ReadAll(FixturePath(c.file));
        int channels = 0;
        std::vector<int16_t> ref = ReferenceDecode(FixturePath(c.file), &channels);
        if (channels == 1) { // a mono sound is heard on both channels
            std::vector<int16_t> both;
            for (int16_t v : ref) {
                both.insert(both.end(), {v, v});
            }
            ref = both;
        }
        std::vector<uint8_t> bytes = WholeSoundPackage(ogg, 2);
        MemoryStream stream(reinterpret_cast<signed char*>(bytes.data()),
                            static_cast<int32_t>(bytes.size()));
        Package package;
        package.SyncLoad(stream);
        ASSERT_TRUE(package.IsLoaded());
        auto* played = static_cast<Sound*>(package.GetEntryPoint(0));
        auto* unplayed = static_cast<Sound*>(package.GetEntryPoint(1));
        MixerSoundPlayerImp* player = Channel(2);
        player->SetSound(played);
        player->SetLooping(c.looping);
        player->Play();
        ASSERT_TRUE(player->IsPlaying());
        if (c.looping) {
            std::vector<int16_t> all = Join(PlayOut(nullptr, 0, 100));
            EXPECT_TRUE(player->IsPlaying());
            ASSERT_GE(all.size(), ref.size() * 2);
            EXPECT_EQ(all, Repeat(ref, all.size()));
            player->Stop();
        } else {
            EXPECT_EQ(Join(PlayOut(player, 200)), ref);
            EXPECT_FALSE(player->IsPlaying());
            // Played again: from its start, out of what is decoded already.
            player->Play();
            EXPECT_EQ(Join(PlayOut(player, 200)), ref);
        }
        auto* imp = static_cast<MixerOGGSoundImp*>(unplayed->GetImplementation());
        EXPECT_EQ(imp->GetRing(), nullptr);
        EXPECT_EQ(imp->GetStatus() & MixerOGGSoundImp::kOpened, 0);
        player->SetLooping(false);
        player->SetSound(nullptr);
        package.Unload();
    }
}

// Sounds of a package start, stop and go while another thread mixes and decodes them.
TEST_F(MixerTest, PackageSoundsComeAndGoWhileMixing) {
    std::vector<signed char> ogg = ReadAll(FixturePath("ramp.ogg"));
    std::atomic<bool> done{false};
    std::thread mixer = MixWithoutPause(done);
    for (int round = 0; round < 40; ++round) {
        std::vector<uint8_t> bytes = WholeSoundPackage(ogg, 4);
        MemoryStream stream(reinterpret_cast<signed char*>(bytes.data()),
                            static_cast<int32_t>(bytes.size()));
        Package package;
        package.SyncLoad(stream);
        ASSERT_TRUE(package.IsLoaded());
        for (int i = 0; i < 4; ++i) {
            MixerSoundPlayerImp* player = Channel(4 + i);
            player->SetSound(static_cast<Sound*>(package.GetEntryPoint(i)));
            player->SetLooping((round + i) % 2 == 0);
            player->Play();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 4));
        for (int i = 0; i < 4; ++i) {
            MixerSoundPlayerImp* player = Channel(4 + i);
            if ((round + i) % 3 == 0) {
                player->Pause();
                player->Play();
            } else if ((round + i) % 3 == 1) {
                player->Stop();
                player->Play();
            }
        }
        if (round % 2 == 0) {
            for (int i = 0; i < 4; ++i) {
                Channel(4 + i)->SetSound(nullptr);
            }
        }
        package.Unload(); // with its sounds still playing on odd rounds
        for (int i = 0; i < 4; ++i) {
            EXPECT_FALSE(Channel(4 + i)->IsPlaying());
            Channel(4 + i)->SetSound(nullptr);
        }
    }
    done = true;
    mixer.join();
    EXPECT_EQ(phone->GetCount(), 0);
}

TEST_F(MixerTest, LoopsAreGapless) {
    struct Case {
        char const* file;
        bool streamed;
    } const cases[] = {
        {"ramp.ogg", true}, {"ramp.ogg", false}, {"short.ogg", false}, {"short.ogg", true}};
    for (Case const& c : cases) {
        std::vector<int16_t> ref = ReferenceDecode(FixturePath(c.file));
        MixerOGGSoundImp* imp = c.streamed ? NewStreamedFileSound(FixturePath(c.file))
                                           : NewWholeSound(FixturePath(c.file));
        MixerSoundPlayerImp* player = Channel(1);
        player->SetSound(Adopt(imp));
        player->SetLooping(true);
        player->Play();
        std::vector<int16_t> all = Join(PlayOut(nullptr, 0, 100));
        EXPECT_TRUE(player->IsPlaying());
        ASSERT_GE(all.size(), ref.size() * 2) << c.file;
        EXPECT_EQ(all, Repeat(ref, all.size())) << c.file << " streamed " << c.streamed;
        player->Stop();
        player->SetLooping(false);
        player->SetSound(nullptr);
    }
}

TEST_F(MixerTest, VolumeScalesOnlyWithTheMixingFlag) {
    std::vector<int16_t> ref = ReferenceDecode(FixturePath("ramp.ogg"));
    struct Case {
        short volume;
        bool mixing;
        int expect; // 0 silent, 1 full, 2 scaled
    } const cases[] = {{128, true, 2}, {128, false, 1}, {255, true, 1}, {300, true, 1},
                       {1, false, 1},  {0, true, 0},    {0, false, 0}};
    for (Case const& c : cases) {
        manager->SetMixingFlag(c.mixing);
        MixerSoundPlayerImp* player = Channel(2);
        player->SetSound(Adopt(NewWholeSound(FixturePath("ramp.ogg"))));
        player->SetVolume(c.volume);
        player->Play();
        std::vector<int16_t> got = Join(PlayOut(nullptr, 0, 3));
        ASSERT_EQ(got.size(), 3u * 1152);
        for (size_t i = 0; i < got.size(); ++i) {
            int const s = ref[i];
            int const want = c.expect == 0 ? 0 : (c.expect == 1 ? s : (s * c.volume) >> 8);
            ASSERT_EQ(got[i], want) << "volume " << c.volume << " mixing " << c.mixing;
        }
        player->Stop();
        player->SetSound(nullptr);
    }
}

TEST_F(MixerTest, MonoGoesToBothChannelsAndSumsClamp) {
    std::vector<int16_t> click = ReferenceDecode(FixturePath("click.ogg"));
    MixerSoundPlayerImp* mono = Channel(0);
    mono->SetSound(Adopt(NewWholeSound(FixturePath("click.ogg"))));
    mono->Play();
    std::vector<int16_t> got = Join(PlayOut(mono, 100));
    ASSERT_EQ(got.size(), click.size() * 2);
    for (size_t i = 0; i < click.size(); ++i) {
        ASSERT_EQ(got[2 * i], click[i]);
        ASSERT_EQ(got[2 * i + 1], click[i]);
    }

    std::vector<int16_t> ramp = ReferenceDecode(FixturePath("ramp.ogg"));
    Channel(1)->SetSound(Adopt(NewWholeSound(FixturePath("ramp.ogg"))));
    Channel(2)->SetSound(Adopt(NewWholeSound(FixturePath("ramp.ogg"))));
    Channel(1)->Play();
    Channel(2)->Play();
    got = Join(PlayOut(nullptr, 0, 10));
    int clamped = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        int const sum = std::clamp(2 * ramp[i], -32768, 32767);
        ASSERT_EQ(got[i], sum);
        clamped += sum != 2 * ramp[i];
    }
    EXPECT_GT(clamped, 0);
}

TEST_F(MixerTest, OutputLevelFollowsMasterVolumeAndSilence) {
    manager->SetMasterVolume(51);
    EXPECT_EQ(manager->GetMasterVolume(), 51);
    Channel(0)->SetSound(Adopt(NewWholeSound(FixturePath("click.ogg"))));
    Channel(0)->Play();
    std::vector<CapturedBuffer> played = PlayOut(Channel(0), 100);
    ASSERT_FALSE(played.empty());
    EXPECT_FLOAT_EQ(played.front().volume, 51 / 255.0f);
    // With nobody registered the buffers are silent; from the fourth the level is 0.
    std::vector<CapturedBuffer> silent = PlayOut(nullptr, 0, 6);
    for (CapturedBuffer const& b : silent) {
        EXPECT_EQ(b.samples, std::vector<int16_t>(1152, 0));
    }
    EXPECT_EQ(queue->GetVolume(), 0.0f);
    manager->SetMasterVolume(300);
    EXPECT_EQ(manager->GetMasterVolume(), 255);
    manager->SetMasterVolume(-5);
    EXPECT_EQ(manager->GetMasterVolume(), 0);
}

TEST_F(MixerTest, PlayerRegistrationRules) {
    Sound* a = Adopt(NewWholeSound(FixturePath("ramp.ogg")));
    Sound* b = Adopt(NewWholeSound(FixturePath("ramp.ogg")));
    Sound* c = Adopt(NewWholeSound(FixturePath("click.ogg")));
    Channel(0)->SetSound(a);
    Channel(1)->SetSound(a);
    Channel(2)->SetSound(b);
    Channel(3)->SetSound(c);
    Channel(0)->Play();
    Channel(1)->Play(); // same sound: neither mixed nor marked playing
    EXPECT_FALSE(Channel(1)->IsPlaying());
    EXPECT_EQ(phone->GetCount(), 1);
    Channel(2)->Play();
    Channel(3)->Play();
    ASSERT_EQ(phone->GetCount(), 3);
    Channel(2)->Stop();
    EXPECT_EQ(phone->GetChannel(0), Channel(0));
    EXPECT_EQ(phone->GetChannel(1), Channel(3));
    // Pause keeps the place; a stopped whole sound starts from its beginning.
    PlayOut(nullptr, 0, 2);
    int const at = Channel(0)->GetTrackPositionInMS();
    Channel(0)->Pause();
    EXPECT_TRUE(Channel(0)->IsPaused());
    Channel(0)->SetTrackPosition(0);
    Channel(0)->Play();
    EXPECT_EQ(Channel(0)->GetTrackPositionInMS(), 0); // set while paused
    Channel(0)->SetTrackPosition(700);                // ignored while playing
    EXPECT_EQ(Channel(0)->GetTrackPositionInMS(), 0);
    EXPECT_GT(at, 0);
    Channel(0)->Stop();
    Channel(0)->Play();
    EXPECT_EQ(Channel(0)->GetTrackPositionInMS(), 0);
}

TEST_F(MixerTest, MutedStreamKeepsTime) {
    std::vector<int16_t> ref = ReferenceDecode(FixturePath("song.ogg"));
    MixerSoundPlayerImp* player = Channel(0);
    player->SetSound(Adopt(NewStreamedFileSound(FixturePath("song.ogg"))));
    player->Play();
    PlayOut(nullptr, 0, 2);
    player->mMuted = true;
    std::vector<int16_t> silent = Join(PlayOut(nullptr, 0, 3));
    EXPECT_EQ(silent, std::vector<int16_t>(silent.size(), 0));
    player->mMuted = false;
    std::vector<int16_t> after = Join(PlayOut(nullptr, 0, 1));
    EXPECT_EQ(after, Slice(ref, 13 * 1152, 1152));
}

// A seek while the player is stopped is heard at once: nothing of the old position is
// left in the ring.
TEST_F(MixerTest, SeekOnAStoppedStreamPlaysFromTheNewPosition) {
    std::vector<int16_t> ref = ReferenceDecode(FixturePath("song.ogg")); // 20 s
    struct Case {
        int ms;
        int frame; // first frame heard
    } const cases[] = {{1000, 22050}, {12345, 272207}, {0, 0}, {30000, 0}, {-5, 0}};
    for (Case const& c : cases) {
        MixerSoundPlayerImp* player = Channel(0);
        player->SetSound(Adopt(NewStreamedFileSound(FixturePath("song.ogg"))));
        // Played a little and stopped first, except for the fresh stream of the first case.
        if (c.ms != 1000) {
            player->Play();
            PlayOut(nullptr, 0, 2);
            player->Stop();
        }
        player->SetTrackPosition(c.ms);
        EXPECT_EQ(player->GetTrackPositionInMS(), c.frame * 1000LL / 22050) << c.ms;
        player->Play();
        std::vector<int16_t> got = Join(PlayOut(nullptr, 0, 3));
        EXPECT_EQ(got, Slice(ref, static_cast<size_t>(c.frame) * 2, 3 * 1152)) << c.ms;
        player->Stop();
        player->SetSound(nullptr);
    }
}

// A second player of a sound that is being mixed neither disturbs the first nor claims to
// play: the first goes on where it was.
TEST_F(MixerTest, SecondPlayerOfAPlayingSoundLeavesItAlone) {
    std::vector<int16_t> ref = ReferenceDecode(FixturePath("song.ogg"));
    for (bool streamed : {false, true}) {
        Sound* sound = Adopt(streamed ? NewStreamedFileSound(FixturePath("song.ogg"))
                                      : NewWholeSound(FixturePath("song.ogg")));
        Channel(0)->SetSound(sound);
        Channel(1)->SetSound(sound);
        Channel(0)->Play();
        PlayOut(nullptr, 0, 2); // six buffers mixed
        int const at = Channel(0)->GetTrackPositionInMS();
        Channel(1)->Play();
        EXPECT_FALSE(Channel(1)->IsPlaying()) << streamed;
        EXPECT_FALSE(Channel(1)->IsPaused()) << streamed;
        EXPECT_EQ(Channel(0)->GetTrackPositionInMS(), at) << streamed;
        std::vector<int16_t> got = Join(PlayOut(nullptr, 0, 1));
        EXPECT_EQ(got, Slice(ref, 6 * 1152, 1152)) << streamed;
        // Once the first has stopped, the second plays.
        Channel(0)->Stop();
        Channel(1)->Play();
        EXPECT_TRUE(Channel(1)->IsPlaying()) << streamed;
        Channel(1)->Stop();
        Channel(0)->SetSound(nullptr);
        Channel(1)->SetSound(nullptr);
    }
}

// The game thread changes players and reads positions while the mixer runs on another
// thread (checked by the ThreadSanitizer run).
TEST_F(MixerTest, PlayerSettingsChangeWhileMixing) {
    Channel(0)->SetSound(Adopt(NewWholeSound(FixturePath("ramp.ogg"))));
    Channel(1)->SetSound(Adopt(NewStreamedFileSound(FixturePath("song.ogg"))));
    Channel(0)->SetLooping(true);
    Channel(0)->Play();
    Channel(1)->Play();
    std::atomic<bool> done{false};
    std::thread mixer = MixWithoutPause(done);
    int positions = 0;
    for (int i = 0; i < 400; ++i) {
        MixerSoundPlayerImp* player = Channel(i % 2);
        player->SetVolume(static_cast<short>(i % 256));
        player->SetLooping(i % 3 != 0 || i % 2 == 0);
        player->mMuted = i % 5 == 0;
        manager->SetMasterVolume(static_cast<short>(i % 256));
        positions += Channel(0)->GetTrackPositionInMS() >= 0;
        positions += Channel(1)->GetTrackPositionInMS() >= 0;
        std::this_thread::yield();
    }
    done = true;
    mixer.join();
    EXPECT_EQ(positions, 800);
    EXPECT_GE(phone->GetEngine().GetLastOutputVolume(), 0.0f);
}

// The engine is closed while its thread may still be starting the queue it closes.
TEST_F(MixerTest, EngineClosesWhileItsThreadStartsTheQueue) {
    SoundEngine engine;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(engine.Construct(manager)) << i;
        engine.Start();
        engine.Start();
        engine.Close();
        EXPECT_EQ(engine.GetQueue(), nullptr) << i;
    }
}

// The engine and session across the manager's transitions, step by step.
TEST_F(MixerTest, TransitionsOfEngineAndSession) {
    SetShellFirmwareVersion("2.2.1");
    bool videoPlaying = true;
    static int stops;
    stops = 0;
    IPhoneSoundManagerImp::SetVideoHooks({[] { return true; }, [] { ++stops; }});
    Channel(0)->SetSound(Adopt(NewStreamedFileSound(FixturePath("song.ogg"))));
    Channel(0)->SetLooping(true);
    Channel(0)->Play();

    enum Action {
        kSuspend,
        kResume,
        kMode1,
        kMode0,
        kInterruptBegin,
        kInterruptEnd,
        kHeadphonesOut,
        kSpeakerOut,
        kStopAll,
        kPlay
    };
    struct Step {
        Action action;
        bool constructed;
        bool sessionActive;
        uint32_t category;
        bool suspended;
        bool playing;
        int videoStops;
    } const steps[] = {
        {kSuspend, true, false, kAudioSessionCategoryAmbient, true, false, 0},
        {kResume, true, true, kAudioSessionCategoryAmbient, false, true, 0},
        {kMode1, true, true, kAudioSessionCategorySoloAmbient, false, true, 0},
        {kSuspend, false, false, kAudioSessionCategorySoloAmbient, true, false, 0},
        {kResume, true, true, kAudioSessionCategorySoloAmbient, false, true, 0},
        {kMode0, true, true, kAudioSessionCategoryAmbient, false, true, 0},
        {kInterruptBegin, false, true, kAudioSessionCategoryAmbient, true, true, 0},
        {kInterruptEnd, true, true, kAudioSessionCategoryAmbient, false, true, 0},
        {kHeadphonesOut, true, true, kAudioSessionCategoryAmbient, false, true, 1},
        {kSpeakerOut, true, true, kAudioSessionCategoryAmbient, false, true, 1},
        {kStopAll, true, true, kAudioSessionCategoryAmbient, false, false, 1},
        {kPlay, true, true, kAudioSessionCategoryAmbient, false, true, 1},
    };
    int index = 0;
    for (Step const& s : steps) {
        switch (s.action) {
        case kSuspend:
            phone->Suspend();
            break;
        case kResume:
            phone->Resume();
            break;
        case kMode1:
            manager->SetMusicMode(SoundManager::kMusicModeOwn);
            break;
        case kMode0:
            manager->SetMusicMode(SoundManager::kMusicModeOthers);
            break;
        case kInterruptBegin:
            AudioSession::RaiseInterruption(kAudioSessionBeginInterruption);
            break;
        case kInterruptEnd:
            AudioSession::RaiseInterruption(kAudioSessionEndInterruption);
            break;
        case kHeadphonesOut:
            AudioSession::RaiseRouteChange("headphone", "Speaker");
            break;
        case kSpeakerOut:
            AudioSession::RaiseRouteChange("Speaker", "Headphone");
            break;
        case kStopAll:
            manager->StopAllSoundPlayers();
            break;
        case kPlay:
            Channel(0)->Play();
            break;
        }
        EXPECT_EQ(phone->GetEngine().IsConstructed(), s.constructed) << "step " << index;
        EXPECT_EQ(AudioSession::IsActive(), s.sessionActive) << "step " << index;
        EXPECT_EQ(AudioSession::GetCategory(), s.category) << "step " << index;
        EXPECT_EQ(phone->IsSuspended(), s.suspended) << "step " << index;
        EXPECT_EQ(Channel(0)->IsPlaying(), s.playing) << "step " << index;
        EXPECT_EQ(stops, s.videoStops) << "step " << index;
        if (s.constructed && !s.suspended) {
            // A running queue mixes the stream again.
            queue = WaitQueue();
            ASSERT_NE(queue, nullptr) << "step " << index;
            queue->TakeCaptured();
            EXPECT_TRUE(queue->Pump()) << "step " << index;
        }
        ++index;
    }
    (void)videoPlaying;
    IPhoneSoundManagerImp::SetVideoHooks({nullptr, nullptr});
}

TEST_F(MixerTest, InterruptionsActOnlyOnVersionTwo) {
    SetShellFirmwareVersion("3.0");
    AudioSession::RaiseInterruption(kAudioSessionBeginInterruption);
    EXPECT_TRUE(phone->GetEngine().IsConstructed());
    EXPECT_FALSE(phone->IsSuspended());
}

TEST_F(MixerTest, MusicModeWhileSuspendedIsOnlyRecorded) {
    phone->Suspend();
    manager->SetMusicMode(SoundManager::kMusicModeOwn);
    EXPECT_EQ(manager->GetMusicMode(), SoundManager::kMusicModeOwn);
    EXPECT_EQ(AudioSession::GetCategory(), kAudioSessionCategoryAmbient);
    phone->Resume();
    EXPECT_EQ(AudioSession::GetCategory(), kAudioSessionCategorySoloAmbient);
    manager->SetMusicMode(SoundManager::kMusicModeOwn); // same mode: nothing
    EXPECT_FALSE(phone->IsSuspended());
}

TEST_F(MixerTest, SuspendPausesAndResumeReplaysEveryPlayer) {
    for (int i = 0; i < 5; ++i) {
        Channel(i)->SetSound(Adopt(NewWholeSound(FixturePath("ramp.ogg"))));
        Channel(i)->SetLooping(true);
        Channel(i)->Play();
    }
    phone->Suspend();
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Channel(i)->IsPaused());
    }
    EXPECT_EQ(phone->GetCount(), 0);
    phone->Resume();
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Channel(i)->IsPlaying());
    }
    EXPECT_EQ(phone->GetCount(), 5);
}

// A player destroyed while the manager is suspended is not replayed at resume.
TEST_F(MixerTest, PlayerDestroyedWhileSuspendedIsForgotten) {
    auto* gone = new MixerSoundPlayerImp(phone);
    gone->SetSound(Adopt(NewStreamedFileSound(FixturePath("song.ogg"))));
    gone->SetLooping(true);
    gone->Play();
    Channel(0)->SetSound(Adopt(NewWholeSound(FixturePath("ramp.ogg"))));
    Channel(0)->SetLooping(true);
    Channel(0)->Play();
    ASSERT_EQ(phone->GetCount(), 2);
    phone->Suspend();
    delete gone;
    phone->Resume();
    EXPECT_TRUE(Channel(0)->IsPlaying());
    ASSERT_EQ(phone->GetCount(), 1);
    EXPECT_EQ(phone->GetChannel(0), Channel(0));
}

TEST(SoundEngineCommands, RingKeepsTheNewestThree) {
    struct Case {
        std::vector<uint32_t> posted;
        std::vector<uint32_t> left;
    } const cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0}},    {{1, 0}, {}},
        {{1, 1, 0}, {1, 1, 0}},       {{0, 1, 1, 0}, {1, 1, 0}},
        {{0, 1, 0, 1, 0}, {0, 1, 0}},
    };
    for (Case const& c : cases) {
        SoundEngine engine;
        for (uint32_t cmd : c.posted) {
            engine.PostCommand(cmd);
        }
        uint32_t got[3] = {};
        int const n = engine.GetCommands(got);
        EXPECT_EQ(std::vector<uint32_t>(got, got + n), c.left);
    }
}

TEST_F(MixerTest, EngineFailuresAreReportedAndRecovered) {
    SoundEngine& engine = phone->GetEngine();
    for (AudioCall call : {AudioCall::NewOutput, AudioCall::AddPropertyListener,
                           AudioCall::AllocateBuffer, AudioCall::EnqueueBuffer}) {
        engine.Release();
        AudioOutput::SetFault(call);
        EXPECT_FALSE(engine.Construct(manager)) << static_cast<int>(call);
        EXPECT_FALSE(engine.IsConstructed());
        EXPECT_TRUE(engine.Construct(manager)); // the next attempt works
    }
    AudioOutput::SetFault(AudioCall::Start);
    engine.Release();
    ASSERT_TRUE(engine.Construct(manager));
    engine.Start();
    ASSERT_TRUE(engine.WaitCommandsTaken(5000));
    EXPECT_FALSE(engine.GetQueue()->IsRunning());
    engine.Start();
    EXPECT_TRUE(engine.GetQueue()->WaitRunning(5000));
    // A failed enqueue in the callback loses that buffer; the rest go on.
    queue = engine.GetQueue();
    AudioOutput::SetFault(AudioCall::EnqueueBuffer);
    EXPECT_TRUE(queue->Pump());
    EXPECT_EQ(queue->GetQueuedCount(), 3);
    // A failed stop on close is reported; the engine thread's own teardown or the
    // next close (whichever runs first) still disposes of the queue.
    AudioOutput::SetFault(AudioCall::Stop);
    engine.Close();
    engine.Close();
    EXPECT_EQ(engine.GetQueue(), nullptr);
}

// Streams are made, played and destroyed while another thread mixes without pause.
TEST_F(MixerTest, StreamsComeAndGoWhileMixing) {
    std::vector<signed char> bytes = ReadAll(FixturePath("song.ogg"));
    std::atomic<bool> done{false};
    std::thread mixer = MixWithoutPause(done);
    for (int i = 0; i < 1000; ++i) {
        auto* imp = new MixerOGGSoundImp;
        auto* data = new signed char[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), data);
        imp->GetDataBlob()->SetData(static_cast<int32_t>(bytes.size()), data);
        imp->SetIsStreamed(true);
        imp->SetIsFromFile(false);
        imp->SetDataSource(new VnSoundDataSource(imp->GetDataBlob()));
        imp->StreamLock();
        auto* sound = new Sound;
        sound->SetImplementation(imp);
        MixerSoundPlayerImp* player = Channel(i % 4);
        player->SetSound(sound);
        player->SetLooping(i % 2 == 0);
        player->Play();
        if (i % 3 == 0) {
            player->Stop();
        }
        if (i % 5 != 0) {
            player->SetSound(nullptr);
        }
        delete sound; // on every fifth round while its player still plays it
        if (i % 5 == 0) {
            EXPECT_FALSE(player->IsPlaying());
            player->SetSound(nullptr);
        }
    }
    done = true;
    mixer.join();
}

// Players of streams are made and destroyed while another thread mixes and refills.
TEST_F(MixerTest, PlayersComeAndGoWhileMixing) {
    Sound* song = Adopt(NewStreamedFileSound(FixturePath("song.ogg")));
    std::atomic<bool> done{false};
    std::thread mixer = MixWithoutPause(done);
    for (int i = 0; i < 300; ++i) {
        auto* player = new MixerSoundPlayerImp(phone);
        player->SetSound(song);
        player->SetLooping(i % 2 == 0);
        player->Play();
        std::this_thread::yield();
        delete player;
    }
    done = true;
    mixer.join();
    EXPECT_EQ(phone->GetCount(), 0);
}

// A real device (SDL's disk driver when headless) and the real-rate sink.
TEST(AudioDevice, PlaysOnDeviceAndOnSink) {
    for (char const* driver : {"", "no-such-driver"}) {
        std::string const saved =
            std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
        if (*driver != 0) {
            setenv("SDL_AUDIODRIVER", driver, 1);
        }
        AudioOutput::SetBackend(AudioBackend::Device);
        SoundManager* manager = SoundManager::Get();
        manager->GetPhoneManager()->Construct();
        Sound sound;
        sound.SetImplementation(NewWholeSound(FixturePath("ramp.ogg")));
        MixerSoundPlayerImp* player = *manager->GetChannelSoundPlayer(0);
        player->SetSound(&sound);
        player->Play();
        auto const start = std::chrono::steady_clock::now();
        while (player->IsPlaying() &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(player->IsPlaying()) << driver;
        // One second of sound, mixed at most four buffers (105 ms) ahead of the output.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(850));
        if (*driver != 0) {
            EXPECT_TRUE(AudioOutput::LastDeviceFellBack());
        }
        player->SetSound(nullptr);
        SoundManager::Destroy();
        if (saved.empty()) {
            unsetenv("SDL_AUDIODRIVER");
        } else {
            setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
        }
    }
    AudioOutput::SetBackend(AudioBackend::Capture);
    SDL_Quit();
}

} // namespace

namespace {

// The heard position of a stream is the part of it that the output has played: behind the
// mixer's read position by the buffers queued after it (four at the start, all silence).
TEST_F(MixerTest, TheHeardPositionIsWhatTheOutputHasPlayed) {
    MixerSoundPlayerImp* player = Channel(0);
    player->SetSound(Adopt(NewStreamedFileSound(FixturePath("song.ogg"))));
    player->Play();
    int64_t trackFrames = 0; // frames of the stream captured so far
    for (int pumped = 0; pumped <= 10; ++pumped) {
        // Four buffers mixed before the start, then the stream's.
        int64_t const queued = pumped < 4 ? 4 - pumped : 0;
        int64_t const expectedMs = (trackFrames - queued * 576) * 1000 / 22050;
        EXPECT_NEAR(player->GetHeardPositionInMS(), expectedMs, 1) << pumped;
        EXPECT_NEAR(player->GetOutputDelayMs(), 4 * 576 * 1000 / 22050, 1) << pumped;
        ASSERT_TRUE(queue->Pump());
        trackFrames += pumped >= 4 ? 576 : 0;
    }
    player->Stop();
    player->SetSound(nullptr);
}

// Read from the main thread while the sink plays on its own thread: the heard position never
// goes back, keeps behind the mixer by at most the queue and the device's pull, and moves at
// the rate of the sound.
TEST(MixerThreads, TheHeardPositionMovesWithTheSoundWhileTheOutputPlays) {
    AudioOutput::SetBackend(AudioBackend::Sink);
    AudioOutput::ClearFaults();
    AudioSession::Reset();
    SoundManager* manager = SoundManager::Get();
    ASSERT_TRUE(manager->GetPhoneManager()->Construct());
    Sound sound;
    sound.SetImplementation(NewStreamedFileSound(FixturePath("song.ogg")));
    MixerSoundPlayerImp* player = *manager->GetChannelSoundPlayer(0);
    player->SetSound(&sound);
    player->Play();
    using Clock = std::chrono::steady_clock;
    auto const begin = Clock::now();
    int first = player->GetHeardPositionInMS();
    int last = first;
    while (Clock::now() - begin < std::chrono::milliseconds(600)) {
        int const heard = player->GetHeardPositionInMS();
        int const mixed = player->GetTrackPositionInMS();
        EXPECT_GE(heard, last - 1);
        EXPECT_LE(heard, mixed + 1);
        // Five buffers at most: the four queued and the one the device took last.
        EXPECT_LE(mixed - heard, 5 * 576 * 1000 / 22050 + 20);
        last = heard;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    double const wall = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    EXPECT_NEAR(last - first, wall, 60.0);
    player->Stop();
    player->SetSound(nullptr);
    SoundManager::Destroy();
    AudioOutput::SetBackend(AudioBackend::Capture);
}

} // namespace
