#pragma once

#include <cstdint>

// The game's sound identifiers 0 to 54 and where each one's sound lies: an entry point of the
// menu, gameplay or current instrument sound package. Ids 49 and 50 are the song's two
// streamed tracks, whose sounds are passed in; 51 is no sound. Ids 52 to 54 stand for a
// random pick among several ids, drawn anew every time they are resolved (the framework's
// shared generator).
class SoundId {
public:
    enum Id : int32_t {
        kPopupCancel = 0,
        kMainMenuAmbiance = 1,
        kStudioMenuAmbiance = 4,
        kListCommand = 5,
        kPopupOpens = 6,
        kMusicTestSample = 17,
        kSoundFxTestSample = 18,
        kCheatActivated = 20,
        kCitySwitch = 24,
        kResultsFailed = 25,
        kResultsSucceeded = 26,
        kStarAdded = 27,
        kUnisonBonus = 28,
        kOverdriveDetector = 29,
        kIntro = 30,
        kOverdriveActivated = 31,
        kPlayerFailed = 32,
        kBandmateSaved = 33,
        kSongBackingTrack = 49,
        kSongPartTrack = 50,
        kNoSound = 51,
        kRandomMenuTransition = 52,   // one of 7 to 19
        kRandomMusicianAmbiance = 53, // one of 2 to 3
        kRandomPopupSelect = 54,      // one of 20 to 23
    };
    static constexpr int32_t kIdCount = 55;

    enum Source : int32_t {
        kNoPackage = -1,
        kMenuPackage = 0,
        kGameplayPackage = 1,
        kInstrumentPackage = 2
    };

    static bool IsRandom(int32_t id) {
        return id >= kRandomMenuTransition && id <= kRandomPopupSelect;
    }
    // A random id drawn for 52 to 54; any other value unchanged.
    static int32_t Resolve(int32_t id);
    // The package an id's sound lies in (random ids: the menu package).
    static Source GetSource(int32_t id);
    // The entry point of the id's sound in its package, random ids resolved first; -1 for 49,
    // 50, 51 and any value outside the table.
    static int32_t GetPackageEntryPointIndex(int32_t id);
    // The entry of an id that is not random (no draw); -1 as above.
    static int32_t GetFixedEntryPointIndex(int32_t id);
    // A random missed-gem sound of an instrument: guitar (0) 39 to 43, bass (1) 34 to 38, drums
    // (2) 44 to 47, vocals (3) 48; any other value gives the bass range.
    static Id GetMissedGemSoundId(int32_t instrument);
};
