/*
 * Serialises a song pack's records into byte buffers and builds its text list and file names.
 * SongRecord and PackRecord write fixed-width numbers through the tools Put helpers and strings
 * through PutString, so both records share one string layout. The name helpers only join strings
 * and touch no files.
 */
#include "tools/songmaker/SongFiles.h"

namespace songs {

namespace {

// Converts to UTF-16 first so the length prefix counts code units, not UTF-8 bytes: "é" is two
// bytes in UTF-8 but one unit here.
void PutString(tools::Bytes& out, const std::string& utf8) {
    const std::u16string units = tools::Utf16(utf8);
    tools::PutU16(out, static_cast<uint16_t>(units.size()));
    for (char16_t unit : units) {
        tools::PutU16(out, unit);
    }
}

} // namespace

tools::Bytes SongRecord(const Song& song) {
    tools::Bytes out;
    tools::PutU32(out, kSongRecordMagic);
    tools::PutU32(out, kSongRecordVersion);
    tools::PutU32(out, static_cast<uint32_t>(song.id));
    PutString(out, song.title);
    PutString(out, song.band);
    for (const std::string& credit : song.credits) {
        PutString(out, credit);
    }
    tools::PutU32(out, static_cast<uint32_t>(song.difficultyLevel));
    out.insert(out.end(), 144, 0);
    return out;
}

tools::Bytes PackRecord(const std::string& title, int32_t releaseDate, int32_t size, bool free,
                        const std::vector<std::string>& songNames) {
    tools::Bytes out;
    PutString(out, title);
    tools::PutU32(out, static_cast<uint32_t>(releaseDate));
    tools::PutU32(out, static_cast<uint32_t>(size));
    // The two zero bytes come first, then the free flag as 0 or 1, then the number of names that
    // follow.
    out.insert(out.end(),
               {0, 0, static_cast<uint8_t>(free ? 1 : 0), static_cast<uint8_t>(songNames.size())});
    for (const std::string& name : songNames) {
        PutString(out, name);
    }
    return out;
}

std::string PackList(const std::vector<std::string>& songNames) {
    std::string text;
    for (const std::string& name : songNames) {
        // Every name, the last included, ends in a newline; an empty list gives an empty string.
        text += name + "\n";
    }
    return text;
}

std::string ChartFileName(const std::string& name) {
    return name + "_mid.dat";
}

std::string StreamFileName(const std::string& name, Part instrument, bool solo) {
    static const char* const kSuffixes[kPlayableParts] = {"_gtr", "_bass", "_drums", "_vox"};
    // An instrument outside the suffix table gets no instrument suffix, so "x" with solo false
    // becomes "x_trks.dat"; instrument 1 gives "x_bass_trks.dat".
    const char* suffix =
        instrument >= 0 && instrument < kPlayableParts ? kSuffixes[instrument] : "";
    return name + suffix + (solo ? "_solo" : "_trks") + ".dat";
}

} // namespace songs
