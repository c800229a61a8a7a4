#pragma once

#include <cstdint>

#include "framework/Lang.h"
#include "framework/SingleInstance.h"
#include "game/Constants.h"

class FileSegmentStream;

// The player's options, kept in save segment 0 (38 bytes, big-endian):
//   0 reserved boolean (false), 1 reserved short (0), 3 overdrive angle (byte), 4 sound
//   effects on, 5 music volume (short; the saved point while one is set), 7 sound effects
//   volume (short), 9 vibration on, 10 application language (long), 14 user-selected language
//   (long), 18 version stamp (long: major << 24 | minor << 16 | build), 22 calibration done,
//   23 usage tracking on, 24 reserved long, 28 audio lag in ms (long), 32 tips shown (long),
//   36 song list sort (byte), 37 message list category (byte).
//
// Volumes, sound effects and vibration live in the game's audio front end (MediaPlayer), the
// application language in the language manager; Settings forwards to them. While no audio
// front end exists Settings keeps those values itself.
//
// Reading a segment that is not valid only sets both volumes to 255. Out-of-range stored
// values never reach the game: an angle outside 25-75 reads as 50, volumes are held to 0-255,
// a sort or category other than 0 and 1 and a negative tip count keep their defaults. A
// version stamp of another version is logged as usage event 10003 and otherwise accepted.
//
// The one live instance is reached through Get(). Main thread only.
class Settings : public SingleInstance<Settings> {
public:
    static constexpr int16_t kDefaultAngle = Constants::overdriveTiltDetectionAngleInitialValue;
    static constexpr int16_t kMinAngle = Constants::overdriveTiltDetectionAngleMin;
    static constexpr int16_t kMaxAngle = Constants::overdriveTiltDetectionAngleMax;
    static constexpr int16_t kFullVolume = 255;
    static constexpr int32_t kNoSavedPoint = -1;

    Settings() = default;
    virtual ~Settings() = default;

    int16_t GetOverdriveDetectionAngle() const { return mOverdriveDetectionAngle; }
    void SetOverdriveDetectionAngle(int16_t angle) { mOverdriveDetectionAngle = angle; }
    bool IsEventsTrackingEnabled() const { return mEventsTrackingEnabled; }
    void SetEventsTrackingEnabled(bool enabled) { mEventsTrackingEnabled = enabled; }
    int32_t GetSortBySongs() const { return mSortBySongs; }
    void SetSortBySongs(int32_t category) { mSortBySongs = category; }
    int32_t GetSortByMessages() const { return mSortByMessages; }
    void SetSortByMessages(int32_t category) { mSortByMessages = category; }
    bool IsInitialCalibrationDone() const { return mInitialCalibrationDone; }
    int32_t GetAudioLagDeltaMs() const { return mAudioLagDeltaMs; }
    void SetAudioLagDeltaMs(int32_t ms) { mAudioLagDeltaMs = ms; }
    int32_t GetTipsShown() const { return mTipsShown; }
    void SetTipsShown(int32_t count) { mTipsShown = count; }
    int16_t GetLoadedMusicVolume() const { return mLoadedMusicVolume; }
    int16_t GetLoadedSoundFxVolume() const { return mLoadedSoundFxVolume; }

    // The saved point takes the present music volume; while it is set, a save stores it
    // instead of the present volume (a song may lower the volume during play).
    void SetMusicVolumeSavedPoint();
    int32_t GetMusicVolumeSavedPoint() const { return mMusicVolumeSavedPoint; }
    void ResetMusicVolumeSavedPoint() { mMusicVolumeSavedPoint = kNoSavedPoint; }

    // Forwarded to the audio front end.
    int16_t GetMusicVolume() const;
    void SetMusicVolume(int16_t volume);
    int16_t GetSoundFxVolume() const;
    void SetSoundFxVolume(int16_t volume);
    bool IsSoundFxEnabled() const;
    void SetSoundFxEnabled(bool enabled);
    bool IsVibrationEnabled() const;
    void SetVibrationEnabled(bool enabled);

    // The language manager's current language (English without one; a language outside the
    // five gives English).
    VnLang::Type GetApplicationLanguage() const;
    void SetApplicationLanguage(VnLang::Type language);
    // The language the player picked in the language menu (2, "let the player choose", until
    // one is picked). It is also the language manager's preset, which the boot consults
    // before the system's language.
    VnLang::Type GetUserSelectedLanguage() const { return mUserSelectedLanguage; }
    void SetUserSelectedLanguage(VnLang::Type language);

    // The running application's version stamp (1.2.19 gives 0x01020013).
    static int32_t GetApplicationVersionStamp();

    void Write(FileSegmentStream* segment) const;
    void Read(FileSegmentStream* segment);
    // Back to the defaults, keeping the tracking opt-in, the saved point and both languages;
    // then the catalogue's own reset.
    void Reset();

private:
    // The audio front end's music mode 1 (the game's music), without touching the output.
    void SetGameMusicMode();

    // The audio switches kept here while the game's audio front end does not exist.
    struct StoredAudio {
        int16_t musicVolume = kFullVolume;
        int16_t soundFxVolume = kFullVolume;
        bool soundFxEnabled = true;
        bool vibrationEnabled = true;
    };
    StoredAudio mStoredAudio;
    bool mInitialCalibrationDone = false;
    bool mEventsTrackingEnabled = true;
    int32_t mReservedLong = 0;
    int32_t mAudioLagDeltaMs = 0;
    int32_t mTipsShown = 0;
    int16_t mLoadedMusicVolume = kFullVolume;
    int16_t mLoadedSoundFxVolume = kFullVolume;
    int32_t mMusicVolumeSavedPoint = kNoSavedPoint;
    int16_t mOverdriveDetectionAngle = kDefaultAngle;
    int32_t mSortBySongs = 1;
    int32_t mSortByMessages = 0;
    VnLang::Type mUserSelectedLanguage = VnLang::kMenu;
};
