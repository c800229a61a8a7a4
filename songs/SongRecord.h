#pragma once

#include <cstdint>

#include "framework/String.h"
#include "songs/Song.h"
#include "songs/TWTypes.h"

// The song record ("<song file name>.blob"), one per song, parsed front to back from its
// bytes (little-endian): magic 0x2f18ecb, version 3, song id (0..255), title, band name and
// the five credits (stream strings: an int16 count of UTF-16 units, then the units; a
// negative count reads as empty), the difficulty level, then 144 reserved bytes.
//
// Parse answers false, and the record contributes nothing, when the magic, the version or
// the id is wrong or the bytes end before the last reserved byte; it never reads past the
// size it is given. The catalogue never writes song records.
struct SongRecord {
    static constexpr int32_t kMagic = 0x2f18ecb;
    static constexpr int32_t kVersion = 3;
    static constexpr int32_t kReservedBytes = 144;

    TWTypes::SongId id = -1;
    String title;
    String bandName;
    String credits[Song::kCreditCount];
    TWTypes::DifficultyLevel difficultyLevel = -1;

    static bool Parse(const signed char* data, int32_t size, SongRecord& out);
};
