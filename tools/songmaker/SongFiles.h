#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/Files.h"
#include "tools/songmaker/Song.h"

// The files of a song pack, byte by byte as the song catalogue reads them. Numbers are
// little-endian; a string is an int16 count of UTF-16 units and the units, no terminator.
namespace songs {

constexpr int32_t kSongRecordMagic = 0x2f18ecb;
constexpr int32_t kSongRecordVersion = 3;

// "<name>.blob": magic, version, id, title, band, five credits (de, en, es, fr, it),
// difficulty level, 144 reserved bytes.
tools::Bytes SongRecord(const Song& song);
// "<sell id>.pkg" of a downloaded pack: title, release date, size, two reserved bytes, the
// free byte, the song count byte and the song names.
tools::Bytes PackRecord(const std::string& title, int32_t releaseDate, int32_t size, bool free,
                        const std::vector<std::string>& songNames);
// "pack.list": one song name per line.
std::string PackList(const std::vector<std::string>& songNames);

// The chart: "<name>_mid.dat".
std::string ChartFileName(const std::string& name);
// A stream: "<name>_<gtr|bass|drums|vox>_<solo|trks>.dat"; `solo` is the instrument's own
// part, otherwise the backing without it.
std::string StreamFileName(const std::string& name, Part instrument, bool solo);

} // namespace songs
