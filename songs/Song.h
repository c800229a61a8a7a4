#pragma once

#include <cstdint>

#include "framework/String.h"
#include "songs/TWTypes.h"

class FileSegmentStream;
class Sound;
class SongPack;

// One song of the catalogue (the catalogue holds 256, index = song id). It keeps the texts
// of its song record, its pack, its lock and live-multiplayer flags, and while the song is
// set up for play its chart (the "_mid.dat" bytes, owned) and the solo-layer and track-layer
// streams of each instrument (owned). The chart and sounds go back to their package when a
// package owns them, else they are deleted.
//
// Instrument arguments outside 0..3 set nothing and get null or false. The save record is
// the long id and the long game code; a stored id other than the song's own is not taken
// (a song's id is its catalogue index and never changes through a save). Main thread only.
class Song {
public:
    // Indexes of the credits.
    enum CreditLanguage : int32_t {
        kCreditGerman = 0,
        kCreditEnglish = 1,
        kCreditSpanish = 2,
        kCreditFrench = 3,
        kCreditItalian = 4,
    };
    static constexpr int32_t kCreditCount = 5;

    Song();
    ~Song();
    Song(const Song&) = delete;
    Song& operator=(const Song&) = delete;

    void SetId(TWTypes::SongId id) { mId = id; }
    TWTypes::SongId GetId() const { return mId; }

    void SetLocked(bool locked) { mLocked = locked; }
    // The locked flag, unless the unlock-all-songs cheat is on.
    bool IsLocked() const;
    void SetAvailableMultiplayerLive(bool available) { mAvailableMultiplayerLive = available; }
    bool IsAvailableMultiplayerLive() const { return mAvailableMultiplayerLive; }

    void SetTitle(const String& title) { mTitle = title; }
    const String& GetTitle() const { return mTitle; }
    void SetBandName(const String& name) { mBandName = name; }
    const String& GetBandName() const { return mBandName; }
    void SetSongFileName(const String& name) { mSongFileName = name; }
    const String& GetSongFileName() const { return mSongFileName; }
    // A credit outside 0..4 is not stored.
    void SetCredit(const String& credit, CreditLanguage language);
    // The credit of the game language (the application's, else the language manager's).
    const String& GetCredit() const;
    // The credit of a language code: German 9 gives credit 0, Spanish 12 credit 2, French 14
    // credit 3, Italian 19 credit 4, every other code the English credit 1.
    const String& GetCredit(int32_t languageCode) const;

    void SetDifficultyLevel(TWTypes::DifficultyLevel level) { mDifficultyLevel = level; }
    TWTypes::DifficultyLevel GetDifficultyLevel() const { return mDifficultyLevel; }
    void SetGameCode(int32_t code) { mGameCode = code; }
    int32_t GetGameCode() const { return mGameCode; }
    void SetSongPack(SongPack* pack) { mSongPack = pack; }
    SongPack* GetSongPack() const { return mSongPack; }
    // The folder of the song's pack; empty for a song without a pack.
    String GetSongLocation() const;

    // Frees the previous chart (unless a package owns it) and keeps the new one with its
    // size in bytes.
    void SetMidiBuffer(signed char* chart, int32_t size);
    const signed char* GetMidiBuffer() const { return mMidi; }
    int32_t GetMidiBufferSize() const { return mMidiSize; }
    bool IsMidiFileLoaded() const { return mMidi != nullptr; }

    // Store a layer's sound, releasing the one it replaces.
    void SetSoloSound(int32_t instrument, Sound* sound);
    Sound* GetSoloSound(int32_t instrument) const;
    void SetTrackSound(int32_t instrument, Sound* sound);
    Sound* GetTrackSound(int32_t instrument) const;
    // Both layers of the instrument are present.
    bool AreTracksLoaded(int32_t instrument) const;

    // Releases the chart and the eight sounds.
    void FreeMemory();
    void Unload() { FreeMemory(); }
    // Frees memory; empty texts; difficulty level -1; unlocked; id -1; no pack.
    void Reset();

    void Write(FileSegmentStream& segment) const;
    void Read(FileSegmentStream& segment);

private:
    enum Layer { kSolo = 0, kTrack = 1 };
    void SetSound(int32_t instrument, int layer, Sound* sound);
    Sound* GetSound(int32_t instrument, int layer) const;

    TWTypes::SongId mId = -1;
    bool mLocked = false;
    bool mAvailableMultiplayerLive = true;
    signed char* mMidi = nullptr;
    int32_t mMidiSize = 0;
    Sound* mSounds[TWTypes::kInstrumentCount][2] = {};
    int32_t mGameCode = -1;
    SongPack* mSongPack = nullptr;
    String mSongFileName;
    String mTitle;
    String mBandName;
    String mCredits[kCreditCount];
    TWTypes::DifficultyLevel mDifficultyLevel = -1;
};
