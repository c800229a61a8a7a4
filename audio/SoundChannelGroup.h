#pragma once

#include <cstdint>

#include "audio/SoundId.h"

class SoundChannel;

// The channels first to last (inclusive) of the sound manager, handled as one group: the
// game's music group is 0 and 1, its sound-effect group 2 to 15. The group's enabled state and
// volume are those of its first channel; setting them sets every channel. Main thread only.
class SoundChannelGroup {
public:
    SoundChannelGroup(int32_t first, int32_t last);
    // Releases every channel (each stops).
    virtual ~SoundChannelGroup();
    SoundChannelGroup(const SoundChannelGroup&) = delete;
    SoundChannelGroup& operator=(const SoundChannelGroup&) = delete;

    // The first channel holding the id, or null.
    SoundChannel* GetChannel(int32_t id) const;
    SoundChannel* GetDedicatedChannel(int32_t id) const { return GetChannel(id); }
    // The first channel that is neither locked nor playing, or null.
    SoundChannel* GetFreeChannel() const;
    int32_t GetCount() const { return mCount; }
    SoundChannel* GetChannelAt(int32_t i) const { return mChannels[i]; }

    bool IsEnabled() const;
    void SetEnabled(bool enabled);
    short GetVolume() const;
    void SetVolume(short volume);
    // Every channel stopped and unlocked.
    void StopChannels();
    void Terminate() { StopChannels(); }

private:
    SoundChannel** mChannels = nullptr;
    int32_t mCount = 0;
};
