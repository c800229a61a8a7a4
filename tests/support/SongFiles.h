#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/String.h"

// The song catalogue's files written byte by byte for tests and benchmarks: song records,
// pack records and pack lists, whole installed songs (record, chart and the eight stream
// files), and temporary folders that are removed with everything in them.
namespace songtest {

using Bytes = std::vector<uint8_t>;

// Little-endian numbers and the framework's stream string form (int16 unit count, units).
class LittleEndian {
public:
    LittleEndian& Long(int32_t value);
    LittleEndian& Byte(int8_t value);
    LittleEndian& Str(const std::u16string& text);
    // A stream string whose count says `count` units but holds the text's units only.
    LittleEndian& StrWithCount(const std::u16string& text, int16_t count);
    LittleEndian& Zeros(size_t count);
    const Bytes& Get() const { return mBytes; }

private:
    Bytes mBytes;
};

struct SongRecordFields {
    int32_t id = 0;
    std::u16string title = u"Title";
    std::u16string band = u"Band";
    std::u16string credits[5] = {u"de", u"en", u"es", u"fr", u"it"};
    int32_t difficultyLevel = 2;
    int32_t magic = 0x2f18ecb;
    int32_t version = 3;
    size_t reservedBytes = 144;
};
Bytes SongRecordBytes(const SongRecordFields& fields);

struct PackRecordFields {
    std::u16string title = u"Pack";
    int32_t releaseDate = 100;
    int32_t size = 1000;
    int8_t freeByte = 0;
    std::vector<std::u16string> songs;
    // The count byte; the number of songs when not set.
    int countByte = -1000;
};
Bytes PackRecordBytes(const PackRecordFields& fields);

// A folder under the system's temporary folder, removed with its contents at destruction.
// Path() ends in '/'.
class TempFolder {
public:
    explicit TempFolder(const char* prefix = "songs");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return mPath; }
    std::string Path(const std::string& name) const { return mPath + name; }

private:
    std::string mPath;
};

bool WriteFile(const std::string& path, const Bytes& bytes);
bool WriteText(const std::string& path, const std::string& text);
Bytes ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// The names of a folder's entries, sorted.
std::vector<std::string> ListFolder(const std::string& folder);

// A song installed in a folder: "<name>.blob", "<name>_mid.dat" (when the chart is not
// empty) and the eight "<name>_<instrument>_<layer>.dat" streams, copies of `ogg` (none
// when it is empty).
void InstallSong(const std::string& folder, const std::string& name, const SongRecordFields& fields,
                 const Bytes& chart, const std::string& ogg);
// The eight stream file names of a song.
std::vector<std::string> StreamFileNames(const std::string& name);

// The units of a String, and a String of UTF-8 text.
inline std::u16string U16(const String& text) {
    return std::u16string(text.GetData());
}
inline String Str(const std::string& utf8) {
    return String::DecodeUTF8(utf8.c_str());
}

// The path of an Ogg file made at build time beside the test or benchmark programs.
std::string AudioFixture(const char* name);

} // namespace songtest
