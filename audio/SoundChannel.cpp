/*
 * Passes game requests to a channel player that the sound manager owns. The player is reached
 * through a pointer to the manager's slot, so each call uses whatever player sits there now. The
 * channel itself keeps only the sound id and the enabled and locked flags. Stop clears the
 * player's sound and the id, while StopAndKeepSettings only halts playback, so Play(id) can start
 * the prepared sound again.
 */
#include "audio/SoundChannel.h"

#include "audio/MixerSoundPlayer.h"
#include "audio/SoundManager.h"

SoundChannel::SoundChannel(int32_t channel)
    : mChannel(channel), mPlayer(SoundManager::Get()->GetChannelSoundPlayer(channel)) {
    Player()->SetVolume(255);
}

SoundChannel::~SoundChannel() {
    Stop();
}

bool SoundChannel::HoldsSound() const {
    // Either the id or the player's sound counts, so Stop still clears a player whose sound was
    // set without an id.
    return mSoundId != SoundId::kNoSound || Player()->GetSound() != nullptr;
}

void SoundChannel::InitChannel(Sound* sound, SoundId::Id id, bool loop) {
    Player()->SetSound(sound);
    // A null sound records no-sound whatever id is passed, so Play(id) never matches it later.
    mSoundId = sound != nullptr ? id : SoundId::kNoSound;
    Player()->SetLooping(loop);
}

void SoundChannel::Play(Sound* sound, SoundId::Id id, bool loop) {
    // When both id and sound match, the channel is not set up again, so the loop flag passed here
    // is not applied.
    if (mSoundId != id || Player()->GetSound() != sound) {
        InitChannel(sound, id, loop);
    }
    // A stop first, so that the sound starts from its beginning, a paused one included.
    Player()->Stop();
    Player()->Play();
}

void SoundChannel::Play(SoundId::Id id) {
    if (mSoundId == id && mEnabled && !Player()->IsPlaying()) {
        Player()->Play();
    }
}

void SoundChannel::Stop() {
    if (HoldsSound()) {
        Player()->Stop();
        Player()->SetSound(nullptr);
        mSoundId = SoundId::kNoSound;
    }
}

void SoundChannel::StopAndKeepSettings() {
    if (HoldsSound()) {
        Player()->Stop();
    }
}

void SoundChannel::SetEnabled(bool enabled) {
    mEnabled = enabled;
    // Enabling does not restart anything; a disabled channel has already lost its sound and id.
    if (!enabled) {
        Stop();
    }
}

void SoundChannel::SetMuted(bool muted) {
    // The mute flag is written straight into the player.
    Player()->mMuted = muted;
}

bool SoundChannel::IsMuted() const {
    return Player()->mMuted;
}

void SoundChannel::SetVolume(short volume) {
    Player()->SetVolume(volume);
}

short SoundChannel::GetVolume() const {
    return Player()->GetVolume();
}

void SoundChannel::SetTrackPosition(int32_t ms) {
    Player()->SetTrackPosition(ms);
}

int32_t SoundChannel::GetTrackPositionInMS() const {
    return Player()->GetTrackPositionInMS();
}

int32_t SoundChannel::GetHeardPositionInMS() const {
    return Player()->GetHeardPositionInMS();
}

int32_t SoundChannel::GetOutputDelayMs() const {
    return Player()->GetOutputDelayMs();
}

bool SoundChannel::IsPlaying() const {
    return Player()->IsPlaying();
}

const Sound* SoundChannel::GetSound() const {
    return Player()->GetSound();
}
