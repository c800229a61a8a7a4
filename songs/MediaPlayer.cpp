/*
 * Routes the game's sound requests to two channel groups, taking a sound from the resources
 * handler when the caller gives none. Before a channel gets a sound, ReleaseSoundElsewhere frees
 * every other channel of both groups that holds it. The music mode is stored here and pushed to
 * the sound manager only when applied. Suspend and Resume save it and restore it around mode 0.
 * Vibration calls go straight to the vibration manager.
 */
#include "songs/MediaPlayer.h"

#include "audio/SoundChannel.h"
#include "audio/SoundChannelGroup.h"
#include "audio/SoundManager.h"
#include "framework/ObjectManager.h"
#include "framework/Vibration.h"
#include "songs/SoundResourcesHandler.h"

MediaPlayer::MediaPlayer()
    : mResources(new SoundResourcesHandler()),
      mMusicGroup(new SoundChannelGroup(kMusicFirst, kMusicLast)),
      mSoundFxGroup(new SoundChannelGroup(kSoundFxFirst, kSoundFxLast)) {
    // The initializer list builds the groups first, in member order, because SetMusicMode_ enables
    // the music group; apply false leaves the sound manager untouched.
    SetMusicMode_(MusicMode::kGameMusic, false);
    mSoundFxGroup->SetEnabled(true);
    SetVibrationEnabled_(true);
}

MediaPlayer::~MediaPlayer() {
    SafeRelease(mResources);
    SafeRelease(mMusicGroup);
    SafeRelease(mSoundFxGroup);
}

void MediaPlayer::ReleaseSoundElsewhere(const Sound* sound, const SoundChannel* keep) {
    // A null sound returns at once; otherwise every channel holding no sound would match and be
    // stopped.
    if (sound == nullptr) {
        return;
    }
    for (SoundChannelGroup* group : {mMusicGroup, mSoundFxGroup}) {
        for (int32_t i = 0; i < group->GetCount(); ++i) {
            SoundChannel* channel = group->GetChannelAt(i);
            if (channel != keep && channel->GetSound() == sound) {
                channel->Stop();
                // The channel is unlocked as well as stopped, undoing a lock that SetupMusic may
                // have set.
                channel->SetLocked(false);
            }
        }
    }
}

void MediaPlayer::PlayOn(SoundChannelGroup* group, SoundId::Id id, bool loop, Sound* sound) {
    if (!group->IsEnabled()) {
        return;
    }
    // Reusing the channel that already holds the id makes a replay restart there instead of taking
    // a second channel.
    SoundChannel* channel = group->GetChannel(id);
    if (channel == nullptr) {
        channel = group->GetFreeChannel();
    }
    if (channel == nullptr) {
        return;
    }
    if (sound == nullptr) {
        sound = mResources->GetSound(id);
    }
    // Done before Play, so the chosen channel becomes the only holder of the sound.
    ReleaseSoundElsewhere(sound, channel);
    channel->Play(sound, id, loop);
}

void MediaPlayer::PlaySoundFx(SoundId::Id id, bool loop, bool) {
    PlayOn(mSoundFxGroup, id, loop, nullptr);
}

void MediaPlayer::PlayMusic(SoundId::Id id, bool loop, bool, Sound* sound) {
    PlayOn(mMusicGroup, id, loop, sound);
}

void MediaPlayer::SetupMusic(SoundId::Id id, bool loop, bool lock, Sound* sound, bool force) {
    // Force lets a caller prepare music while the group is disabled, as it is after mode 0 has
    // been applied.
    if (!mMusicGroup->IsEnabled() && !force) {
        return;
    }
    // Always a free channel, never the one already holding the id, unlike PlayOn.
    SoundChannel* channel = mMusicGroup->GetFreeChannel();
    if (channel == nullptr) {
        return;
    }
    if (sound == nullptr) {
        sound = mResources->GetSound(id);
    }
    ReleaseSoundElsewhere(sound, channel);
    channel->InitChannel(sound, id, loop);
    channel->SetLocked(lock);
}

void MediaPlayer::StopMusic(bool) {
    mMusicGroup->StopChannels();
}

void MediaPlayer::StopSoundFx(bool) {
    mSoundFxGroup->StopChannels();
}

void MediaPlayer::SetMusicVolume_(short volume) {
    mMusicGroup->SetVolume(volume);
}

short MediaPlayer::GetMusicVolume_() const {
    return mMusicGroup->GetVolume();
}

void MediaPlayer::SetSoundFxVolume_(short volume) {
    mSoundFxGroup->SetVolume(volume);
}

short MediaPlayer::GetSoundFxVolume_() const {
    return mSoundFxGroup->GetVolume();
}

void MediaPlayer::SetSoundFxEnabled_(bool enabled) {
    mSoundFxGroup->SetEnabled(enabled);
}

bool MediaPlayer::IsSoundFxEnabled_() const {
    return mSoundFxGroup->IsEnabled();
}

void MediaPlayer::SetMusicMode_(MusicMode::Mode mode, bool apply) {
    mMusicMode = mode;
    if (apply) {
        // Without a sound manager, the mode is still stored and the group still follows the rule
        // below.
        if (SoundManager* sound = SoundManager::Peek()) {
            sound->SetMusicMode(static_cast<SoundManager::MusicMode>(mode));
        }
    }
    // Example: SetMusicMode_(0, false) stores mode 0 but leaves the group enabled; only
    // SetMusicMode_(0, true) disables it.
    mMusicGroup->SetEnabled(!(mode == MusicMode::kPlayerMusic && apply));
}

void MediaPlayer::Suspend() {
    // Calls do not nest: a second Suspend before Resume saves mode 0, and Resume then applies mode
    // 0.
    mSavedMusicMode = mMusicMode;
    SetMusicMode_(MusicMode::kPlayerMusic, true);
}

void MediaPlayer::Resume() {
    SetMusicMode_(mSavedMusicMode, true);
}

void MediaPlayer::SetMenuSoundsPackage(MetaPackage* handle) {
    mResources->SetMenuSoundsPackage(handle);
}

void MediaPlayer::SetGameSoundsPackage(MetaPackage* handle) {
    mResources->SetGameSoundsPackage(handle);
}

void MediaPlayer::SetInstrumentSoundsPackage(MetaPackage* handle) {
    mResources->SetInstrumentSoundsPackage(handle);
}

void MediaPlayer::StartVibration(int32_t ms) {
    VibrationManager* vibration = VibrationManager::Get();
    // Only the start checks the enabled flag; StopVibration stops whatever the flag says.
    if (vibration->IsEnabled()) {
        vibration->Start(ms);
    }
}

void MediaPlayer::StopVibration() {
    VibrationManager::Get()->Stop();
}

void MediaPlayer::SetVibrationEnabled_(bool enabled) {
    VibrationManager::Get()->SetEnabled(enabled);
}

bool MediaPlayer::IsVibrationEnabled_() const {
    return VibrationManager::Get()->IsEnabled();
}

void MediaPlayer::Terminate() {
    // Vibration is stopped first, then both groups stop and unlock every channel.
    StopVibration();
    mMusicGroup->StopChannels();
    mSoundFxGroup->StopChannels();
}
