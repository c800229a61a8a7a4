#include "game/Settings.h"

#include <algorithm>

#include "framework/Application.h"
#include "framework/LanguageManager.h"
#include "game/ProfileContext.h"
#include "game/TarnwickEventsTracker.h"
#include "songs/FileSegmentStream.h"

namespace {

Settings* gSettings = nullptr;

// The options Settings keeps itself while no audio front end is installed.
class StoredAudioOptions : public AudioOptions {
public:
    int16_t GetMusicVolume_() const override { return mMusicVolume; }
    void SetMusicVolume_(int16_t volume) override { mMusicVolume = volume; }
    int16_t GetSoundFxVolume_() const override { return mSoundFxVolume; }
    void SetSoundFxVolume_(int16_t volume) override { mSoundFxVolume = volume; }
    bool IsSoundFxEnabled_() const override { return mSoundFxEnabled; }
    void SetSoundFxEnabled_(bool enabled) override { mSoundFxEnabled = enabled; }
    bool IsVibrationEnabled_() const override { return mVibrationEnabled; }
    void SetVibrationEnabled_(bool enabled) override { mVibrationEnabled = enabled; }
    void SetMusicMode_(int32_t, bool) override {}

private:
    int16_t mMusicVolume = Settings::kFullVolume;
    int16_t mSoundFxVolume = Settings::kFullVolume;
    bool mSoundFxEnabled = true;
    bool mVibrationEnabled = true;
};

constexpr int32_t kGameMusic = 1;

int16_t ClampVolume(int16_t volume) {
    return std::clamp<int16_t>(volume, 0, Settings::kFullVolume);
}

// A stored two-valued choice (0 or 1); anything else keeps the fallback.
int32_t Choice(int8_t stored, int32_t fallback) {
    return stored == 0 || stored == 1 ? stored : fallback;
}

} // namespace

Settings::Settings() : mOwnAudio(new StoredAudioOptions) {
    gSettings = this;
}

Settings::~Settings() {
    if (gSettings == this) {
        gSettings = nullptr;
    }
}

Settings* Settings::Get() {
    return gSettings;
}

void Settings::SetAudioOptions(AudioOptions* audio) {
    mAudio = audio;
}

void Settings::SetMusicVolumeSavedPoint() {
    mMusicVolumeSavedPoint = Audio().GetMusicVolume_();
}

int16_t Settings::GetMusicVolume() const {
    return Audio().GetMusicVolume_();
}

void Settings::SetMusicVolume(int16_t volume) {
    Audio().SetMusicVolume_(volume);
}

int16_t Settings::GetSoundFxVolume() const {
    return Audio().GetSoundFxVolume_();
}

void Settings::SetSoundFxVolume(int16_t volume) {
    Audio().SetSoundFxVolume_(volume);
}

bool Settings::IsSoundFxEnabled() const {
    return Audio().IsSoundFxEnabled_();
}

void Settings::SetSoundFxEnabled(bool enabled) {
    Audio().SetSoundFxEnabled_(enabled);
}

bool Settings::IsVibrationEnabled() const {
    return Audio().IsVibrationEnabled_();
}

void Settings::SetVibrationEnabled(bool enabled) {
    Audio().SetVibrationEnabled_(enabled);
}

VnLang::Type Settings::GetApplicationLanguage() const {
    const LanguageManager* languages = LanguageManager::Get();
    return languages != nullptr ? languages->GetLanguage() : mApplicationLanguage;
}

void Settings::SetApplicationLanguage(VnLang::Type language) {
    if (LanguageManager* languages = LanguageManager::Get()) {
        languages->SetLanguage(language);
        return;
    }
    mApplicationLanguage = language;
}

int32_t Settings::GetApplicationVersionStamp() {
    // The stamp is built from the application's own version text, "major.minor.build".
    static const int32_t stamp = [] {
        const String text = Application::GetVersionString();
        uint32_t parts[3] = {};
        int part = 0;
        for (int32_t i = 0; i < text.GetLength() && part < 3; ++i) {
            const char16_t c = text.GetCharAt(i);
            if (c == u'.') {
                ++part;
            } else if (c >= u'0' && c <= u'9') {
                parts[part] = parts[part] * 10 + static_cast<uint32_t>(c - u'0');
            }
        }
        return static_cast<int32_t>(((parts[0] & 0xFF) << 24) | ((parts[1] & 0xFF) << 16) |
                                    (parts[2] & 0xFFFF));
    }();
    return stamp;
}

void Settings::Write(FileSegmentStream* segment) const {
    const AudioOptions& audio = Audio();
    segment->WriteBoolean(false);
    segment->WriteShort(0);
    segment->WriteByte(static_cast<int8_t>(mOverdriveDetectionAngle));
    segment->WriteBoolean(audio.IsSoundFxEnabled_());
    segment->WriteShort(mMusicVolumeSavedPoint != kNoSavedPoint
                            ? static_cast<int16_t>(mMusicVolumeSavedPoint)
                            : audio.GetMusicVolume_());
    segment->WriteShort(audio.GetSoundFxVolume_());
    segment->WriteBoolean(audio.IsVibrationEnabled_());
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
    segment->SetValidDataFlag(true);
}

void Settings::Read(FileSegmentStream* segment) {
    AudioOptions& audio = Audio();
    if (!segment->HasValidData()) {
        audio.SetMusicVolume_(kFullVolume);
        audio.SetSoundFxVolume_(kFullVolume);
        return;
    }
    segment->ReadBoolean();
    segment->ReadShort();
    const int8_t angle = segment->ReadByte();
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
    mTipsShown = tips >= 0 ? tips : 0;
    mSortBySongs = Choice(segment->ReadByte(), 1);
    mSortByMessages = Choice(segment->ReadByte(), 0);

    if (version != GetApplicationVersionStamp()) {
        if (TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get()) {
            tracker->LogEvent(TarnwickEventsTracker::kLaunchDamagedSave, -1, String(), -1,
                              String());
        }
    }

    audio.SetMusicVolume_(mLoadedMusicVolume);
    audio.SetSoundFxVolume_(mLoadedSoundFxVolume);
    audio.SetMusicMode_(kGameMusic, false);
    audio.SetSoundFxEnabled_(soundFxEnabled);
    audio.SetVibrationEnabled_(vibrationEnabled);
    SetApplicationLanguage(applicationLanguage);
}

void Settings::Reset() {
    AudioOptions& audio = Audio();
    mTipsShown = 0;
    audio.SetSoundFxEnabled_(true);
    audio.SetMusicMode_(kGameMusic, false);
    mLoadedMusicVolume = kFullVolume;
    mLoadedSoundFxVolume = kFullVolume;
    audio.SetSoundFxVolume_(kFullVolume);
    audio.SetMusicVolume_(kFullVolume);
    mOverdriveDetectionAngle = kDefaultAngle;
    audio.SetVibrationEnabled_(true);
    mSortBySongs = 1;
    mInitialCalibrationDone = false;
    mReservedLong = 0;
    mAudioLagDeltaMs = 0;
    mSortByMessages = 0;
    ProfileContext::Get().ResetCatalogue();
}
