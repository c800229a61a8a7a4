/*
 * Maps sound ids to their package and entry point: a fixed table gives each of ids 0 to 48 its
 * entry point within its own package, so entry numbers start over in each package. The three
 * random ids are first resolved to a freshly drawn id, and missed-gem sounds are drawn from the
 * range of the instrument given.
 */
#include "audio/SoundId.h"

#include "framework/VnMath.h"

namespace {

// Entry points of ids 0 to 48.
constexpr int8_t kEntries[49] = {
    23, 2,  3,  4,  5,  25, 24,                               // 0-6
    6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,       // 7-19
    19, 20, 21, 22, 26, 0,  1,                                // 20-26
    0,  2,  1,                                                // 27-29 gameplay
    0,  3,  1,  2,                                            // 30-33 instrument
    4,  5,  6,  7,  8,  4,  5,  6,  7,  8,  4,  5,  6,  7, 4, // 34-48 missed gems
};

// The instrument codes of the game's shared types.
constexpr int32_t kGuitar = 0;
constexpr int32_t kDrums = 2;
constexpr int32_t kVocals = 3;

} // namespace

int32_t SoundId::Resolve(int32_t id) {
    switch (id) {
    case kRandomMenuTransition:
        return VnMath::Random(7, 19);
    case kRandomMusicianAmbiance:
        return VnMath::Random(2, 3);
    case kRandomPopupSelect:
        return VnMath::Random(20, 23);
    default:
        return id;
    }
}

SoundId::Source SoundId::GetSource(int32_t id) {
    // Random ids count as menu sounds, since every id they resolve to lies in 0 to 26.
    if ((id >= 0 && id <= 26) || IsRandom(id)) {
        return kMenuPackage;
    }
    if (id >= 27 && id <= 29) {
        return kGameplayPackage;
    }
    if (id >= 30 && id <= 48) {
        return kInstrumentPackage;
    }
    return kNoPackage;
}

int32_t SoundId::GetFixedEntryPointIndex(int32_t id) {
    // Negative ids and 49 to 51 fall outside the table.
    return id >= 0 && id < 49 ? kEntries[id] : -1;
}

int32_t SoundId::GetPackageEntryPointIndex(int32_t id) {
    // For example, 54 may resolve to 21, whose entry is 20; because of the draw, two calls can
    // give different entries.
    return GetFixedEntryPointIndex(Resolve(id));
}

SoundId::Id SoundId::GetMissedGemSoundId(int32_t instrument) {
    switch (instrument) {
    case kGuitar:
        return static_cast<Id>(VnMath::Random(39, 43));
    case kDrums:
        return static_cast<Id>(VnMath::Random(44, 47));
    case kVocals:
        return static_cast<Id>(48);
    default:
        // Any instrument other than 0, 2 and 3, bass (1) included, takes ids 34 to 38.
        return static_cast<Id>(VnMath::Random(34, 38));
    }
}
