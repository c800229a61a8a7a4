#pragma once

#include <cstdint>

#include "audio/SoundId.h"
#include "framework/SingleInstance.h"

class MetaPackage;
class Sound;
class SoundChannel;
class SoundChannelGroup;
class SoundResourcesHandler;

// Whose music plays: 0 the player's own (the game's music group is off when the mode is
// applied, and the audio session ambient), 1 the game's. The values of the sound manager's
// music mode.
class MusicMode {
public:
    enum Mode : int32_t { kPlayerMusic = 0, kGameMusic = 1 };
};

// The game's audio front end: the 16 channel players sorted into a music group (channels 0 and
// 1: the song's two streams, the options screen's music sample) and a sound-effect group (2 to
// 15), sounds named by SoundId, the audio switches of the settings (volumes, effects on or off,
// vibration), the music mode and the device vibration. Created once by the game's registry and
// reached through Get(). Main thread only.
//
// Requests never fail loudly: a disabled group, an id without a sound or a group with no free
// channel drops the request. One Sound is only ever held by one channel: giving a sound to a
// channel first stops any other channel of either group that holds it (the mixer plays a sound
// once, and a second channel would stay "playing" for ever and never be free again).
class MediaPlayer : public SingleInstance<MediaPlayer> {
public:
    static constexpr int32_t kMusicFirst = 0;
    static constexpr int32_t kMusicLast = 1;
    static constexpr int32_t kSoundFxFirst = 2;
    static constexpr int32_t kSoundFxLast = 15;

    // Both groups and the resources handler; music mode 1 without touching the sound manager
    // (the music group enabled); the sound-effect group enabled; vibration enabled.
    MediaPlayer();
    virtual ~MediaPlayer();

    // On the sound-effect group (nothing while it is disabled): the channel already holding
    // the id, else the first free one, else nothing. The third argument has no effect.
    void PlaySoundFx(SoundId::Id id, bool loop, bool unused = false);
    // The same on the music group; a null sound is replaced by the id's package sound.
    void PlayMusic(SoundId::Id id, bool loop, bool unused, Sound* sound);
    // Prepares a sound on the music group's first free channel without playing it, and locks
    // or unlocks that channel. Nothing while the group is disabled unless forced.
    void SetupMusic(SoundId::Id id, bool loop, bool lock, Sound* sound, bool force);
    // Every channel of the group stopped and unlocked (the argument is not used).
    void StopMusic(bool unused = false);
    void StopSoundFx(bool unused = false);

    void SetMusicVolume_(short volume);
    short GetMusicVolume_() const;
    void SetSoundFxVolume_(short volume);
    short GetSoundFxVolume_() const;
    void SetSoundFxEnabled_(bool enabled);
    bool IsSoundFxEnabled_() const;
    // Stores the mode; with apply also sets the sound manager's music mode. The music group is
    // disabled for mode 0 applied, enabled in every other case.
    void SetMusicMode_(MusicMode::Mode mode, bool apply);
    MusicMode::Mode GetMusicMode_() const { return mMusicMode; }
    // Keeps the music mode and applies mode 0; Resume applies the kept mode again.
    void Suspend();
    void Resume();

    void SetMenuSoundsPackage(MetaPackage* handle);
    void SetGameSoundsPackage(MetaPackage* handle);
    void SetInstrumentSoundsPackage(MetaPackage* handle);
    bool IsUserMusicPlaying() const { return false; }

    // Vibrates for a time when vibration is enabled.
    void StartVibration(int32_t ms);
    void StopVibration();
    void SetVibrationEnabled_(bool enabled);
    bool IsVibrationEnabled_() const;

    // Stops vibration, then stops and unlocks every channel of both groups.
    void Terminate();

    SoundChannelGroup* GetMusicGroup() const { return mMusicGroup; }
    SoundChannelGroup* GetSoundFxGroup() const { return mSoundFxGroup; }
    SoundResourcesHandler* GetResources() const { return mResources; }

private:
    // Stops every channel except `keep` that holds the sound.
    void ReleaseSoundElsewhere(const Sound* sound, const SoundChannel* keep);
    // Plays on the group's channel holding the id, else its first free one (nothing while the
    // group is disabled or full); a null sound is the id's package sound.
    void PlayOn(SoundChannelGroup* group, SoundId::Id id, bool loop, Sound* sound);

    SoundResourcesHandler* mResources = nullptr;
    SoundChannelGroup* mMusicGroup = nullptr;
    SoundChannelGroup* mSoundFxGroup = nullptr;
    MusicMode::Mode mMusicMode = MusicMode::kGameMusic;
    MusicMode::Mode mSavedMusicMode = MusicMode::kPlayerMusic;
};
