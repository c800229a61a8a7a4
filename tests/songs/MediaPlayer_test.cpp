// The game's audio front end over the real mixer on the capture backend: which channel each
// request takes, random ids drawn anew, one sound never on two channels, music modes, and the
// group volumes and muting as they come out of the mix.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "audio/AudioOutput.h"
#include "audio/AudioSession.h"
#include "audio/PhoneSoundManager.h"
#include "audio/SoundChannel.h"
#include "audio/SoundChannelGroup.h"
#include "audio/SoundId.h"
#include "audio/SoundManager.h"
#include "framework/MemoryStream.h"
#include "framework/Package.h"
#include "framework/Vibration.h"
#include "framework/VnMath.h"
#include "songs/MediaPlayer.h"
#include "songs/MetaPackage.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/SoundResourcesHandler.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/audio/CapturedAudio.h"
#include "tests/support/PackageWriter.h"

namespace {

// A package of sounds decoded whole from Ogg files held in the package itself.
MetaPackage* SoundPackage(PackageId id, const std::vector<std::string>& files) {
    // Each name in `files` becomes one entry, in order, so entry i of the package decodes
    // files[i]. The tests rely on this to know which entry holds the ramp and which hold clicks.
    PackageWriter w;
    for (const std::string& file : files) {
        std::vector<signed char> ogg = ReadAll(FixturePath(file.c_str()));
        // Every entry gets the same header bytes; only the Ogg length and payload written next
        // differ.
        w.Entry().Inline(83).Int32(12).Int8(0).Int8(1).Int8(0);
        w.Int32(static_cast<int32_t>(ogg.size())).Raw(ogg.data(), ogg.size());
    }
    // The package is loaded from the finished bytes here, before `bytes` goes out of scope at the
    // end of the function.
    std::vector<uint8_t> bytes = w.Finish();
    MemoryStream stream(reinterpret_cast<signed char*>(bytes.data()),
                        static_cast<int32_t>(bytes.size()));
    auto* package = new Package();
    package->SyncLoad(stream);
    auto* handle = new MetaPackage();
    handle->SetPackage(package, id, VnLang::kEnglish);
    // One reference is taken for the caller; the fixture keeps each handle in a unique_ptr and
    // releases it in TearDown.
    handle->AddRef();
    return handle;
}

// Returns the package's own entry object, so tests can compare it by pointer with the sound the
// player resolved or a channel holds.
Sound* EntryOf(const MetaPackage* handle, int entry) {
    return static_cast<Sound*>(handle->GetPackage()->GetEntryPoint(entry));
}

// Gives each test a player wired to three sound packages and a capture backend whose pumped
// buffers record what the mixer produced.
class MediaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Audio types are registered and capture is started before any package is loaded or the
        // player is made. A null queue fails SetUp, so the test body does not run.
        RegisterAudioTypes();
        queue = StartCapturedAudio();
        ASSERT_NE(queue, nullptr);
        // Menu sounds: the ramp (1 s) at entry 2 (id 1), short clicks elsewhere.
        std::vector<std::string> menu(27, "click.ogg");
        menu[2] = "ramp.ogg";
        // 27 entries cover the menu ids of the first test, whose highest menu entry is 26.
        menuSounds.reset(SoundPackage(PackageIds::kMenuSounds, menu));
        // Three entries: ids 27 to 29 resolve into this package.
        gameSounds.reset(SoundPackage(0x1b801b, {"click.ogg", "click.ogg", "click.ogg"}));
        // Nine entries, 0 to 8: the instrument ids 30 to 48 all resolve into these.
        instrumentSounds.reset(
            SoundPackage(PackageIds::kGuitarSounds, std::vector<std::string>(9, "click.ogg")));
        player = std::make_unique<MediaPlayer>();
        // The player resolves ids through these packages when asked, so a package replaced later
        // changes what later lookups return.
        player->SetMenuSoundsPackage(menuSounds.get());
        player->SetGameSoundsPackage(gameSounds.get());
        player->SetInstrumentSoundsPackage(instrumentSounds.get());
    }
    void TearDown() override {
        // The player is released first, while the packages whose sounds its channels hold are
        // still alive; capture stops last.
        player.reset();
        menuSounds.reset();
        gameSounds.reset();
        instrumentSounds.reset();
        StopCapturedAudio();
    }

    // What the mix sounds like from now on: the four buffers mixed before are dropped, then
    // `count` buffers are played.
    std::vector<int16_t> Hear(int count) {
        for (int i = 0; i < 4; ++i) {
            queue->Pump();
        }
        queue->TakeCaptured();
        for (int i = 0; i < count; ++i) {
            queue->Pump();
        }
        // Buffers are joined in capture order into one vector of samples.
        std::vector<int16_t> all;
        for (const CapturedBuffer& b : queue->TakeCaptured()) {
            all.insert(all.end(), b.samples.begin(), b.samples.end());
        }
        return all;
    }
    SoundChannel* Effect(int channel) const {
        // Effect channels are numbered across the whole player; subtracting kSoundFxFirst gives
        // the index inside the effect group. The tests use numbers 2 to 15.
        return player->GetSoundFxGroup()->GetChannelAt(channel - MediaPlayer::kSoundFxFirst);
    }
    SoundChannel* Music(int channel) const {
        // Music channels are addressed by their index within the music group.
        return player->GetMusicGroup()->GetChannelAt(channel);
    }

    // Comes from StartCapturedAudio and is not deleted here; StopCapturedAudio in TearDown ends
    // the capture.
    AudioOutputQueue* queue = nullptr;
    std::unique_ptr<MetaPackage> menuSounds;
    std::unique_ptr<MetaPackage> gameSounds;
    std::unique_ptr<MetaPackage> instrumentSounds;
    std::unique_ptr<MediaPlayer> player;
};

TEST_F(MediaPlayerTest, EachIdNamesItsPackageAndEntry) {
    struct Case {
        int32_t id;
        int package; // 0 menu, 1 gameplay, 2 instrument, -1 none
        int entry;
    } const cases[] = {{0, 0, 23},   {1, 0, 2},    {6, 0, 24},  {7, 0, 6},    {19, 0, 18},
                       {20, 0, 19},  {24, 0, 26},  {25, 0, 0},  {26, 0, 1},   {27, 1, 0},
                       {28, 1, 2},   {29, 1, 1},   {30, 2, 0},  {31, 2, 3},   {38, 2, 8},
                       {43, 2, 8},   {47, 2, 7},   {48, 2, 4},  {49, -1, -1}, {50, -1, -1},
                       {51, -1, -1}, {55, -1, -1}, {-1, -1, -1}};
    const MetaPackage* packages[3] = {menuSounds.get(), gameSounds.get(), instrumentSounds.get()};
    // Several ids share an entry, such as 38 and 43, which both name instrument entry 8. Ids from
    // 49 on, and -1, name no package.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The entry index comes from the id alone, whether or not a package is installed; ids
        // without a package give -1.
        EXPECT_EQ(c.entry, SoundId::GetPackageEntryPointIndex(c.id));
        Sound* want = c.package < 0 ? nullptr : EntryOf(packages[c.package], c.entry);
        EXPECT_EQ(want, player->GetResources()->GetSound(c.id));
    }
    // With the instrument package removed, id 30 resolves to nothing, as the lookup reads the
    // installed package on each call.
    player->SetInstrumentSoundsPackage(nullptr);
    EXPECT_EQ(nullptr, player->GetResources()->GetSound(30));
}

TEST_F(MediaPlayerTest, EffectsReuseTheirChannelThenTakeTheFirstFreeOne) {
    player->PlaySoundFx(SoundId::kListCommand, false);
    // A fresh player puts the first effect on channel 2.
    EXPECT_EQ(SoundId::kListCommand, Effect(2)->GetSoundId());
    EXPECT_TRUE(Effect(2)->IsPlaying());
    player->PlaySoundFx(SoundId::kListCommand, false); // restarts on the same channel
    // The restart left channel 3 untouched, so no second channel took the same id.
    EXPECT_EQ(SoundId::kNoSound, Effect(3)->GetSoundId());
    Effect(3)->SetLocked(true);
    player->PlaySoundFx(SoundId::kPopupOpens, false);
    EXPECT_EQ(SoundId::kPopupOpens, Effect(4)->GetSoundId()); // the locked channel is skipped

    // Fill every other channel with another id; then there is no room left.
    for (int32_t id = 7; id <= 17; ++id) {
        // These eleven ids take channels 5 to 15 in order: the first free ones after the two held
        // channels and the locked one.
        player->PlaySoundFx(static_cast<SoundId::Id>(id), false);
    }
    EXPECT_EQ(17, Effect(15)->GetSoundId());
    EXPECT_EQ(nullptr, player->GetSoundFxGroup()->GetFreeChannel());
    // With every channel busy, the new effect is dropped rather than given a channel taken from
    // another sound.
    player->PlaySoundFx(SoundId::kCheatActivated, false);
    EXPECT_EQ(nullptr, player->GetSoundFxGroup()->GetChannel(SoundId::kCheatActivated));

    player->StopSoundFx();
    // Stopping all effects also unlocks the channel locked above, so channel 2 is the first free
    // one again.
    EXPECT_FALSE(Effect(3)->IsLocked());
    EXPECT_EQ(Effect(2), player->GetSoundFxGroup()->GetFreeChannel());
    // While effects are disabled, a request leaves the channel empty.
    player->SetSoundFxEnabled_(false);
    player->PlaySoundFx(SoundId::kListCommand, false);
    EXPECT_EQ(SoundId::kNoSound, Effect(2)->GetSoundId());
}

TEST_F(MediaPlayerTest, ARepeatedRandomIdPlaysANewPick) {
    // A fixed seed makes the sequence of random picks the same on every run.
    VnMath::Seed(7);
    std::set<const Sound*> heard;
    std::set<const Sound*> allowed;
    // The random id chooses among menu entries 19 to 22; every pick must be one of them.
    for (int entry = 19; entry <= 22; ++entry) {
        allowed.insert(EntryOf(menuSounds.get(), entry));
    }
    for (int i = 0; i < 16; ++i) {
        player->PlaySoundFx(SoundId::kRandomPopupSelect, false);
        // Always the same channel, holding the random id itself, playing the latest pick.
        EXPECT_EQ(SoundId::kRandomPopupSelect, Effect(2)->GetSoundId());
        EXPECT_EQ(SoundId::kNoSound, Effect(3)->GetSoundId());
        EXPECT_TRUE(Effect(2)->IsPlaying());
        EXPECT_EQ(1u, allowed.count(Effect(2)->GetSound()));
        heard.insert(Effect(2)->GetSound());
    }
    // Across 16 plays with seed 7, more than one entry was chosen, so each play draws anew instead
    // of reusing the first pick.
    EXPECT_GT(heard.size(), 1u);
}

TEST_F(MediaPlayerTest, OneSoundNeverHoldsTwoChannels) {
    player->PlayMusic(SoundId::kMusicTestSample, false, false, nullptr);
    EXPECT_EQ(SoundId::kMusicTestSample, Music(0)->GetSoundId());
    player->PlaySoundFx(SoundId::kMusicTestSample, false);
    // Playing the same id as an effect empties and stops the music channel that held it.
    EXPECT_EQ(SoundId::kNoSound, Music(0)->GetSoundId());
    EXPECT_FALSE(Music(0)->IsPlaying());
    EXPECT_EQ(SoundId::kMusicTestSample, Effect(2)->GetSoundId());
    // The effect is really mixed: the short click ends and its channel is free again.
    Hear(12);
    EXPECT_FALSE(Effect(2)->IsPlaying());
    EXPECT_EQ(Effect(2), player->GetSoundFxGroup()->GetFreeChannel());

    // Prepared music takes the sound back from the effect channel.
    player->SetupMusic(SoundId::kMusicTestSample, false, true, nullptr, false);
    // Setting up music clears the effect channel holding the same id, then locks the music channel
    // without starting it.
    EXPECT_EQ(SoundId::kNoSound, Effect(2)->GetSoundId());
    EXPECT_TRUE(Music(0)->IsLocked());
    EXPECT_FALSE(Music(0)->IsPlaying());
}

TEST_F(MediaPlayerTest, PreparedMusicPlaysOnlyByItsIdAndOnlyWhenEnabled) {
    Sound* backing = EntryOf(menuSounds.get(), 2);
    Sound* part = EntryOf(menuSounds.get(), 3);
    player->SetupMusic(SoundId::kSongBackingTrack, false, true, backing, false);
    player->SetupMusic(SoundId::kSongPartTrack, false, true, part, false);
    // Both prepared channels are locked to their ids, and neither is offered as free.
    EXPECT_EQ(nullptr, player->GetMusicGroup()->GetFreeChannel());
    SoundChannel* partChannel = player->GetMusicGroup()->GetChannel(SoundId::kSongPartTrack);
    ASSERT_EQ(Music(1), partChannel);
    partChannel->Play(SoundId::kSongBackingTrack); // another id: nothing
    EXPECT_FALSE(partChannel->IsPlaying());
    partChannel->Play(SoundId::kSongPartTrack);
    EXPECT_TRUE(partChannel->IsPlaying());
    // Stopping this way keeps the sound and id on the channel, so the same id can start it again.
    partChannel->StopAndKeepSettings();
    EXPECT_EQ(part, partChannel->GetSound());
    EXPECT_EQ(SoundId::kSongPartTrack, partChannel->GetSoundId());
    player->StopMusic();

    SoundChannel empty(5);
    empty.StopAndKeepSettings(); // holds no sound: nothing
    EXPECT_EQ(SoundId::kNoSound, empty.GetSoundId());

    // Suspended: the music group is off; set-up does nothing unless forced.
    player->Suspend();
    EXPECT_FALSE(player->GetMusicGroup()->IsEnabled());
    // Suspending also hands the music mode to others in the sound manager.
    EXPECT_EQ(SoundManager::kMusicModeOthers, SoundManager::Get()->GetMusicMode());
    player->SetupMusic(SoundId::kSongBackingTrack, false, true, backing, false);
    EXPECT_EQ(SoundId::kNoSound, Music(0)->GetSoundId());
    // The last argument forces the set-up while suspended; the channel takes the id but stays
    // silent.
    player->SetupMusic(SoundId::kSongBackingTrack, false, true, backing, true);
    EXPECT_EQ(SoundId::kSongBackingTrack, Music(0)->GetSoundId());
    Music(0)->Play(SoundId::kSongBackingTrack); // a disabled channel does not play
    EXPECT_FALSE(Music(0)->IsPlaying());
    // Resuming re-enables the group and takes the music mode back as the player's own.
    player->Resume();
    EXPECT_TRUE(player->GetMusicGroup()->IsEnabled());
    EXPECT_EQ(MusicMode::kGameMusic, player->GetMusicMode_());
    EXPECT_EQ(SoundManager::kMusicModeOwn, SoundManager::Get()->GetMusicMode());
}

TEST_F(MediaPlayerTest, GroupVolumesAndMutingReachTheMix) {
    // The reference decode of the ramp is what the mix should equal at full volume.
    const std::vector<int16_t> ramp = ReferenceDecode(FixturePath("ramp.ogg"));
    struct Case {
        bool music;
        short volume;
        bool muted;
    } const cases[] = {{true, 255, false},
                       {true, 128, false},
                       {false, 64, false},
                       {false, 200, true},
                       {true, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        SoundChannel* channel = nullptr;
        if (c.music) {
            player->SetMusicVolume_(c.volume);
            EXPECT_EQ(c.volume, player->GetMusicVolume_());
            // kMainMenuAmbiance resolves to the ramp, so the mix can be compared sample by sample
            // with the reference.
            player->PlayMusic(SoundId::kMainMenuAmbiance, false, false, nullptr);
            channel = Music(0);
        } else {
            player->SetSoundFxVolume_(c.volume);
            EXPECT_EQ(c.volume, player->GetSoundFxVolume_());
            player->PlaySoundFx(SoundId::kMainMenuAmbiance, false);
            channel = Effect(2);
        }
        channel->SetMuted(c.muted);
        const std::vector<int16_t> got = Hear(3);
        // Each pumped buffer holds 1152 samples here, so three give 3456.
        ASSERT_EQ(3u * 1152, got.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // Volume 255 passes samples through. Lower volumes scale by volume/256 with a right
            // shift, so a sample of 1000 at volume 64 becomes 64000 >> 8 = 250, and volume 0 gives
            // 0. Muting gives silence whatever the volume.
            const int want = c.muted ? 0 : c.volume >= 255 ? ramp[i] : (ramp[i] * c.volume) >> 8;
            ASSERT_EQ(want, got[i]) << i;
        }
        // Each case unmutes its channel and terminates the player, so the next case starts again
        // from Music(0) or Effect(2).
        channel->SetMuted(false);
        player->Terminate();
    }
}

TEST_F(MediaPlayerTest, MissedGemSoundsAndVibration) {
    struct Case {
        int32_t instrument;
        int32_t low;
        int32_t high;
    } const cases[] = {{0, 39, 43}, {1, 34, 38}, {2, 44, 47},
                       {3, 48, 48}, {9, 34, 38}, {-1, 34, 38}};
    for (const Case& c : cases) {
        // The id is drawn at random, so each instrument is asked twenty times and every answer
        // must lie in its range. Instrument 9 and -1 get the same range as instrument 1.
        for (int i = 0; i < 20; ++i) {
            const int32_t id = SoundId::GetMissedGemSoundId(c.instrument);
            ASSERT_GE(id, c.low) << c.instrument;
            ASSERT_LE(id, c.high) << c.instrument;
        }
    }
    EXPECT_TRUE(player->IsVibrationEnabled_());
    player->StartVibration(300);
    EXPECT_TRUE(VibrationManager::Get()->GetImp().IsVibrating());
    // Disabling vibration stops one already running, and later starts are ignored while it is off.
    player->SetVibrationEnabled_(false);
    EXPECT_FALSE(VibrationManager::Get()->GetImp().IsVibrating());
    player->StartVibration(300);
    EXPECT_FALSE(VibrationManager::Get()->GetImp().IsVibrating());
    EXPECT_FALSE(player->IsUserMusicPlaying());
}

} // namespace
