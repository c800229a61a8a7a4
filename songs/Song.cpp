/*
 * Keeps one catalogue song's texts, flags and save record, and owns the chart buffer and the solo
 * and track sounds loaded for play. Setters hand a replaced chart or sound to the release helpers
 * before storing the new one; FreeMemory, reached from Unload, Reset and the destructor, releases
 * them all.
 */
#include "songs/Song.h"

#include "application/Application.h"
#include "audio/Sound.h"
#include "framework/LanguageManager.h"
#include "framework/ObjectManager.h"
#include "songs/FileSegmentStream.h"
#include "songs/SongGameLink.h"
#include "songs/SongPack.h"

Song::Song() = default;

Song::~Song() {
    FreeMemory();
}

bool Song::IsLocked() const {
    // The cheat is asked on every call, so switching it off locks the songs again without touching
    // mLocked.
    return mLocked && !SongGameLink::Get().IsUnlockAllSongsActive();
}

void Song::SetCredit(const String& credit, CreditLanguage language) {
    // The unsigned cast also rejects negative values: -1 becomes 4294967295, which is not below 5.
    if (static_cast<uint32_t>(language) < static_cast<uint32_t>(kCreditCount)) {
        mCredits[language] = credit;
    }
}

const String& Song::GetCredit() const {
    int32_t language = VnLang::kEnglish;
    // An installed application decides even when a language manager exists; with neither, the
    // English code selects the English credit.
    if (const Application* application = Application::GetInstance()) {
        language = application->GetGameLanguage();
    } else if (const LanguageManager* manager = LanguageManager::Get()) {
        language = manager->GetLanguage();
    }
    return GetCredit(language);
}

const String& Song::GetCredit(int32_t languageCode) const {
    switch (languageCode) {
    case VnLang::kGerman:
        return mCredits[kCreditGerman];
    case VnLang::kSpanish:
        return mCredits[kCreditSpanish];
    case VnLang::kFrench:
        return mCredits[kCreditFrench];
    case VnLang::kItalian:
        return mCredits[kCreditItalian];
    default:
        return mCredits[kCreditEnglish];
    }
}

String Song::GetSongLocation() const {
    return mSongPack != nullptr ? mSongPack->GetSongPackLocation() : String();
}

void Song::SetMidiBuffer(signed char* chart, int32_t size) {
    // Passing the buffer already held skips the release, so setting the same chart again never
    // frees the bytes it keeps.
    if (chart != mMidi) {
        SafeReleaseBlock(mMidi);
    }
    mMidi = chart;
    mMidiSize = chart != nullptr && size > 0 ? size : 0;
}

void Song::SetSound(int32_t instrument, int layer, Sound* sound) {
    if (!TWTypes::IsValidInstrument(instrument)) {
        return;
    }
    Sound*& slot = mSounds[instrument][layer];
    // Storing the same sound again, or into an empty slot, releases nothing.
    if (slot != sound && slot != nullptr) {
        SafeRelease(slot);
    }
    slot = sound;
}

Sound* Song::GetSound(int32_t instrument, int layer) const {
    return TWTypes::IsValidInstrument(instrument) ? mSounds[instrument][layer] : nullptr;
}

void Song::SetSoloSound(int32_t instrument, Sound* sound) {
    SetSound(instrument, kSolo, sound);
}

Sound* Song::GetSoloSound(int32_t instrument) const {
    return GetSound(instrument, kSolo);
}

void Song::SetTrackSound(int32_t instrument, Sound* sound) {
    SetSound(instrument, kTrack, sound);
}

Sound* Song::GetTrackSound(int32_t instrument) const {
    return GetSound(instrument, kTrack);
}

bool Song::AreTracksLoaded(int32_t instrument) const {
    return GetSoloSound(instrument) != nullptr && GetTrackSound(instrument) != nullptr;
}

void Song::FreeMemory() {
    SafeReleaseBlock(mMidi);
    mMidiSize = 0;
    // Every instrument's solo and track slot is released when it holds a sound.
    for (auto& layers : mSounds) {
        for (Sound*& sound : layers) {
            if (sound != nullptr) {
                SafeRelease(sound);
            }
        }
    }
}

void Song::Reset() {
    FreeMemory();
    // The song file name, the game code and the live multiplayer flag are left as they are.
    mTitle.Assign(u"");
    mBandName.Assign(u"");
    for (String& credit : mCredits) {
        credit.Assign(u"");
    }
    mDifficultyLevel = -1;
    mLocked = false;
    mId = -1;
    mSongPack = nullptr;
}

void Song::Write(FileSegmentStream& segment) const {
    segment.WriteLong(mId);
    segment.WriteLong(mGameCode);
}

void Song::Read(FileSegmentStream& segment) {
    // A segment without valid data leaves the id and game code unchanged; otherwise both longs are
    // read, in the order Write stores them, before either is used.
    if (!segment.HasValidData()) {
        return;
    }
    const int32_t id = segment.ReadLong();
    const int32_t gameCode = segment.ReadLong();
    // The id is the song's place in the catalogue: a save cannot move a song to another id
    // or outside 0..255. A song not yet given its id takes a valid stored one.
    if (id == mId || (mId == -1 && TWTypes::IsValidSong(id))) {
        mId = id;
    }
    mGameCode = gameCode;
}
