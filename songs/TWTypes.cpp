/*
 * Picks random venues and maps instruments to their AvailableInstrument mask bits.
 */
#include "songs/TWTypes.h"

#include "framework/VnMath.h"

TWTypes::Venues TWTypes::GetRandomVenue() {
    return VnMath::Rand(false) % kVenueCount;
}

int32_t AvailableInstrument::GetBit(int32_t instrument) {
    // Translates instrument order into mask order, so guitar 0 gives bit 4 and bass 1 gives bit 1.
    switch (instrument) {
    case TWTypes::kGuitar:
        return kGuitar;
    case TWTypes::kBass:
        return kBass;
    case TWTypes::kDrums:
        return kDrums;
    case TWTypes::kVocals:
        return kVocals;
    default:
        return 0;
    }
}

bool AvailableInstrument::IsAvailable(int32_t instrument, int32_t mask) {
    if (!TWTypes::IsValidInstrument(instrument)) {
        return true;
    }
    return (mask & GetBit(instrument)) != 0;
}
