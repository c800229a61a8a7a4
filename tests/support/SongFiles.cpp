/*
 * Builds the byte images of song and pack records for tests, and writes, reads and lists files in
 * temporary folders. LittleEndian is a chained builder: each call appends to one byte vector and
 * returns itself. SongRecordBytes and PackRecordBytes drive it field by field, in the order the
 * records are laid out. InstallSong puts a record, an optional chart and copies of one Ogg file
 * under a song name. TempFolder gives a fresh folder whose path ends in '/', so callers can append
 * file names directly.
 */
#include "tests/support/SongFiles.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace songtest {

// Lowest byte first: -2 (0xFFFFFFFE) gives FE FF FF FF. Going through uint32_t keeps the right
// shifts free of sign extension.
LittleEndian& LittleEndian::Long(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        mBytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    return *this;
}

LittleEndian& LittleEndian::Byte(int8_t value) {
    mBytes.push_back(static_cast<uint8_t>(value));
    return *this;
}

// The count is written as given and need not match the text, so a test can make them disagree.
// Each UTF-16 unit takes two bytes, low byte first: u"ab" with count 2 gives 02 00 61 00 62 00.
LittleEndian& LittleEndian::StrWithCount(const std::u16string& text, int16_t count) {
    const auto c = static_cast<uint16_t>(count);
    mBytes.push_back(static_cast<uint8_t>(c));
    mBytes.push_back(static_cast<uint8_t>(c >> 8));
    for (char16_t unit : text) {
        mBytes.push_back(static_cast<uint8_t>(unit));
        mBytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return *this;
}

LittleEndian& LittleEndian::Str(const std::u16string& text) {
    // The count is the number of UTF-16 units, not bytes: u"Band" gets count 4 followed by 8 bytes
    // of text.
    return StrWithCount(text, static_cast<int16_t>(text.size()));
}

LittleEndian& LittleEndian::Zeros(size_t count) {
    mBytes.insert(mBytes.end(), count, 0);
    return *this;
}

Bytes SongRecordBytes(const SongRecordFields& fields) {
    LittleEndian out;
    // These calls follow the record layout: magic, version, id, title, band, the five credit
    // strings, then difficulty and zero padding. Reordering them changes the bytes a reader sees.
    out.Long(fields.magic).Long(fields.version).Long(fields.id).Str(fields.title).Str(fields.band);
    for (const auto& credit : fields.credits) {
        out.Str(credit);
    }
    out.Long(fields.difficultyLevel).Zeros(fields.reservedBytes);
    return out.Get();
}

Bytes PackRecordBytes(const PackRecordFields& fields) {
    LittleEndian out;
    out.Str(fields.title)
        .Long(fields.releaseDate)
        .Long(fields.size)
        .Byte(0)
        .Byte(0)
        .Byte(fields.freeByte);
    // -1000 marks the count as unset, and the byte then holds the number of songs. Any other value
    // is written as given, so a test can make the count disagree with the names that follow.
    out.Byte(static_cast<int8_t>(fields.countByte == -1000 ? static_cast<int>(fields.songs.size())
                                                           : fields.countByte));
    for (const auto& name : fields.songs) {
        out.Str(name);
    }
    return out.Get();
}

TempFolder::TempFolder(const char* prefix) {
    // mkdtemp replaces the trailing XXXXXX in place with a unique suffix, so the pattern must be a
    // writable string.
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + ".XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    // The trailing '/' lets Path(name) and callers join file names by plain concatenation.
    mPath = pattern + "/";
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing if removal fails.
    fs::remove_all(mPath, ignored);
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // True only when both the open and the write succeeded, since the stream state records both.
    return static_cast<bool>(out);
}

bool WriteText(const std::string& path, const std::string& text) {
    return WriteFile(path, Bytes(text.begin(), text.end()));
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, the same as an empty file.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool FileExists(const std::string& path) {
    return fs::exists(path);
}

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no set order; sorting makes listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> StreamFileNames(const std::string& name) {
    std::vector<std::string> names;
    // Four instruments times two layers give eight names: "song" gives "song_gtr_solo.dat" first
    // and "song_vox_trks.dat" last.
    for (const char* instrument : {"_gtr", "_bass", "_drums", "_vox"}) {
        for (const char* layer : {"_solo", "_trks"}) {
            names.push_back(name + instrument + layer + ".dat");
        }
    }
    return names;
}

void InstallSong(const std::string& folder, const std::string& name, const SongRecordFields& fields,
                 const Bytes& chart, const std::string& ogg) {
    // The record is always written; the chart and the streams are each skipped when their input is
    // empty.
    WriteFile(folder + name + ".blob", SongRecordBytes(fields));
    if (!chart.empty()) {
        WriteFile(folder + name + "_mid.dat", chart);
    }
    if (!ogg.empty()) {
        // The Ogg file is read once, and the same bytes go into all eight stream files.
        const Bytes stream = ReadFile(ogg);
        for (const auto& file : StreamFileNames(name)) {
            WriteFile(folder + file, stream);
        }
    }
}

std::string AudioFixture(const char* name) {
    char exe[4096] = {};
    // readlink does not add a terminator, so the length n is used. On failure n is -1 and dir
    // starts empty.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    std::string dir(exe, n > 0 ? static_cast<size_t>(n) : 0);
    // Keeps the program's folder and drops the file name.
    dir = dir.substr(0, dir.find_last_of('/'));
    // Test programs sit in build/tests, benchmarks in build/bench.
    for (const char* candidate : {"/audio-fixtures/", "/../tests/audio-fixtures/"}) {
        const std::string path = dir + candidate + name;
        if (fs::exists(path)) {
            return path;
        }
    }
    // When neither candidate exists, the first location is returned anyway, so the caller's open
    // reports the missing file.
    return dir + "/audio-fixtures/" + name;
}

} // namespace songtest
