/*
 * Builds and owns one SoundChannel per index from first to last. Lookups scan in index order, so
 * the lowest-index match wins. Group-wide setters change every channel, while getters read channel
 * 0 alone.
 */
#include "audio/SoundChannelGroup.h"

#include "audio/SoundChannel.h"
#include "framework/ObjectManager.h"

SoundChannelGroup::SoundChannelGroup(int32_t first, int32_t last)
    : mCount(last >= first ? last - first + 1 : 0) {
    // At least one slot is allocated, so the block is never zero-length; the slots start out null.
    mChannels = new SoundChannel*[mCount > 0 ? mCount : 1]();
    for (int32_t i = 0; i < mCount; ++i) {
        mChannels[i] = new SoundChannel(first + i);
    }
}

SoundChannelGroup::~SoundChannelGroup() {
    for (int32_t i = 0; i < mCount; ++i) {
        SafeRelease(mChannels[i]);
    }
    SafeReleaseBlock(mChannels);
}

SoundChannel* SoundChannelGroup::GetChannel(int32_t id) const {
    for (int32_t i = 0; i < mCount; ++i) {
        // Asking for the no-sound id returns the first channel that holds no sound.
        if (mChannels[i]->GetSoundId() == id) {
            return mChannels[i];
        }
    }
    return nullptr;
}

SoundChannel* SoundChannelGroup::GetFreeChannel() const {
    for (int32_t i = 0; i < mCount; ++i) {
        // A locked channel is skipped even when it is idle.
        if (!mChannels[i]->IsLocked() && !mChannels[i]->IsPlaying()) {
            return mChannels[i];
        }
    }
    return nullptr;
}

bool SoundChannelGroup::IsEnabled() const {
    // An empty group reports itself disabled, and its volume as 0.
    return mCount > 0 && mChannels[0]->IsEnabled();
}

void SoundChannelGroup::SetEnabled(bool enabled) {
    for (int32_t i = 0; i < mCount; ++i) {
        mChannels[i]->SetEnabled(enabled);
    }
}

short SoundChannelGroup::GetVolume() const {
    return mCount > 0 ? mChannels[0]->GetVolume() : 0;
}

void SoundChannelGroup::SetVolume(short volume) {
    for (int32_t i = 0; i < mCount; ++i) {
        mChannels[i]->SetVolume(volume);
    }
}

void SoundChannelGroup::StopChannels() {
    for (int32_t i = 0; i < mCount; ++i) {
        mChannels[i]->Stop();
        // Unlocking after the stop makes every channel available to GetFreeChannel again.
        mChannels[i]->SetLocked(false);
    }
}
