/*
 * Moves the player's settings between a file segment and the live subsystems. Each audio value
 * goes to the media player when one exists, else into mStoredAudio, and getters read from the same
 * place. Write and Read share one fixed field order, and Read checks each loaded value before
 * pushing audio and language choices back through the setters. Reset restores defaults and resets
 * the song manager.
 */
#include "game/Settings.h"

#include <algorithm>

#include "application/Application.h"
#include "framework/LanguageManager.h"
#include "game/ApplicationLanguage.h"
#include "game/TarnwickEventsTracker.h"
#include "songs/FileSegmentStream.h"
#include "songs/MediaPlayer.h"
#include "songs/SongManager.h"

namespace {

int16_t ClampVolume(int16_t volume) {
    // A stored -5 becomes 0, and anything above kFullVolume becomes kFullVolume.
    return std::clamp<int16_t>(volume, 0, Settings::kFullVolume);
}

// A stored two-valued choice (0 or 1); anything else keeps the fallback.
int32_t Choice(int8_t stored, int32_t fallback) {
    // With fallback 1, a stored 2 or -1 gives 1.
    return stored == 0 || stored == 1 ? stored : fallback;
}

} // namespace

void Settings::SetMusicVolumeSavedPoint() {
    // Once a point is set, Write saves this captured volume instead of the live one, so later live
    // changes are not written.
    mMusicVolumeSavedPoint = GetMusicVolume();
}

int16_t Settings::GetMusicVolume() const {
    const MediaPlayer* player = MediaPlayer::Get();
    // Without a media player the stored copy answers, so a value set before the player exists is
    // still read back.
    return player != nullptr ? player->GetMusicVolume_() : mStoredAudio.musicVolume;
}

void Settings::SetMusicVolume(int16_t volume) {
    if (MediaPlayer* player = MediaPlayer::Get()) {
        player->SetMusicVolume_(volume);
    } else {
        mStoredAudio.musicVolume = volume;
    }
}

int16_t Settings::GetSoundFxVolume() const {
    const MediaPlayer* player = MediaPlayer::Get();
    return player != nullptr ? player->GetSoundFxVolume_() : mStoredAudio.soundFxVolume;
}

void Settings::SetSoundFxVolume(int16_t volume) {
    if (MediaPlayer* player = MediaPlayer::Get()) {
        player->SetSoundFxVolume_(volume);
    } else {
        mStoredAudio.soundFxVolume = volume;
    }
}

bool Settings::IsSoundFxEnabled() const {
    const MediaPlayer* player = MediaPlayer::Get();
    return player != nullptr ? player->IsSoundFxEnabled_() : mStoredAudio.soundFxEnabled;
}

void Settings::SetSoundFxEnabled(bool enabled) {
    if (MediaPlayer* player = MediaPlayer::Get()) {
        player->SetSoundFxEnabled_(enabled);
    } else {
        mStoredAudio.soundFxEnabled = enabled;
    }
}

bool Settings::IsVibrationEnabled() const {
    const MediaPlayer* player = MediaPlayer::Get();
    return player != nullptr ? player->IsVibrationEnabled_() : mStoredAudio.vibrationEnabled;
}

void Settings::SetVibrationEnabled(bool enabled) {
    if (MediaPlayer* player = MediaPlayer::Get()) {
        player->SetVibrationEnabled_(enabled);
    } else {
        mStoredAudio.vibrationEnabled = enabled;
    }
}

void Settings::SetGameMusicMode() {
    if (MediaPlayer* player = MediaPlayer::Get()) {
        player->SetMusicMode_(MusicMode::kGameMusic, false);
    }
}

VnLang::Type Settings::GetApplicationLanguage() const {
    return ::GetApplicationLanguage();
}

void Settings::SetApplicationLanguage(VnLang::Type language) {
    if (LanguageManager* languages = LanguageManager::Get()) {
        languages->SetLanguage(language);
    }
}

int32_t Settings::GetApplicationVersionStamp() {
    // The stamp is built from the application's own version text, "major.minor.build".
    static const int32_t stamp = [] {
        // The value is computed once, on the first call. Example: "1.2.345" gives parts 1, 2 and
        // 345, so the stamp is (1<<24)|(2<<16)|345 = 16908633.
        const String text = Application::GetVersionString();
        uint32_t parts[3] = {};
        int part = 0;
        for (int32_t i = 0; i < text.GetLength() && part < 3; ++i) {
            const char16_t c = text.GetCharAt(i);
            // Characters other than digits and dots are skipped; after a third dot the loop stops,
            // so a fourth part is ignored.
            if (c == u'.') {
                ++part;
            } else if (c >= u'0' && c <= u'9') {
                parts[part] = parts[part] * 10 + static_cast<uint32_t>(c - u'0');
            }
        }
        // Parts are masked to their field widths, so a minor part of 300 is stored as 44.
        return static_cast<int32_t>(((parts[0] & 0xFF) << 24) | ((parts[1] & 0xFF) << 16) |
                                    (parts[2] & 0xFFFF));
    }();
    return stamp;
}

void Settings::Write(FileSegmentStream* segment) const {
    // The first two fields are written as constants, and Read discards them.
    segment->WriteBoolean(false);
    segment->WriteShort(0);
    segment->WriteByte(static_cast<int8_t>(mOverdriveDetectionAngle));
    segment->WriteBoolean(IsSoundFxEnabled());
    segment->WriteShort(mMusicVolumeSavedPoint != kNoSavedPoint
                            ? static_cast<int16_t>(mMusicVolumeSavedPoint)
                            : GetMusicVolume());
    segment->WriteShort(GetSoundFxVolume());
    segment->WriteBoolean(IsVibrationEnabled());
    segment->WriteLong(GetApplicationLanguage());
    segment->WriteLong(mUserSelectedLanguage);
    segment->WriteLong(GetApplicationVersionStamp());
    segment->WriteBoolean(mInitialCalibrationDone);
    segment->WriteBoolean(mEventsTrackingEnabled);
    segment->WriteLong(mReservedLong);
    segment->WriteLong(mAudioLagDeltaMs);
    segment->WriteLong(mTipsShown);
    segment->WriteByte(static_cast<int8_t>(mSortBySongs));
    segment->WriteByte(static_cast<int8_t>(mSortByMessages));
    // The segment is marked valid only after every field is written; Read checks this flag first.
    segment->SetValidDataFlag(true);
}

void Settings::Read(FileSegmentStream* segment) {
    if (!segment->HasValidData()) {
        // An invalid segment gets full volumes, and every other field keeps its current value.
        SetMusicVolume(kFullVolume);
        SetSoundFxVolume(kFullVolume);
        return;
    }
    // Reads must follow Write's order exactly: even a discarded field has to be consumed to reach
    // the fields after it.
    segment->ReadBoolean();
    segment->ReadShort();
    const int8_t angle = segment->ReadByte();
    // An out-of-range angle falls back to kDefaultAngle.
    mOverdriveDetectionAngle = angle >= kMinAngle && angle <= kMaxAngle ? angle : kDefaultAngle;
    const bool soundFxEnabled = segment->ReadBoolean();
    mLoadedMusicVolume = ClampVolume(segment->ReadShort());
    mLoadedSoundFxVolume = ClampVolume(segment->ReadShort());
    const bool vibrationEnabled = segment->ReadBoolean();
    const auto applicationLanguage = static_cast<VnLang::Type>(segment->ReadLong());
    mUserSelectedLanguage = static_cast<VnLang::Type>(segment->ReadLong());
    const int32_t version = segment->ReadLong();
    mInitialCalibrationDone = segment->ReadBoolean();
    mEventsTrackingEnabled = segment->ReadBoolean();
    mReservedLong = segment->ReadLong();
    mAudioLagDeltaMs = segment->ReadLong();
    const int32_t tips = segment->ReadLong();
    // A negative tip count becomes 0.
    mTipsShown = tips >= 0 ? tips : 0;
    mSortBySongs = Choice(segment->ReadByte(), 1);
    mSortByMessages = Choice(segment->ReadByte(), 0);

    // A stamp that differs from the running build's is only logged; the values read are still
    // applied.
    if (version != GetApplicationVersionStamp()) {
        if (TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get()) {
            tracker->LogEvent(TarnwickEventsTracker::kLaunchDamagedSave, -1, String(), -1,
                              String());
        }
    }

    // Loaded values reach the media player and language manager only here, after every field has
    // been read and checked.
    SetMusicVolume(mLoadedMusicVolume);
    SetSoundFxVolume(mLoadedSoundFxVolume);
    SetGameMusicMode();
    SetSoundFxEnabled(soundFxEnabled);
    SetVibrationEnabled(vibrationEnabled);
    SetApplicationLanguage(applicationLanguage);
    SetUserSelectedLanguage(mUserSelectedLanguage);
}

void Settings::SetUserSelectedLanguage(VnLang::Type language) {
    mUserSelectedLanguage = language;
    if (LanguageManager* languages = LanguageManager::Get()) {
        languages->SetPreset(language);
    }
}

// Music saved point, events tracking and both language choices are left as they are.
void Settings::Reset() {
    mTipsShown = 0;
    SetSoundFxEnabled(true);
    SetGameMusicMode();
    mLoadedMusicVolume = kFullVolume;
    mLoadedSoundFxVolume = kFullVolume;
    SetSoundFxVolume(kFullVolume);
    SetMusicVolume(kFullVolume);
    mOverdriveDetectionAngle = kDefaultAngle;
    SetVibrationEnabled(true);
    mSortBySongs = 1;
    mInitialCalibrationDone = false;
    mReservedLong = 0;
    mAudioLagDeltaMs = 0;
    mSortByMessages = 0;
    if (SongManager* songs = SongManager::Get()) {
        songs->Reset();
    }
}
