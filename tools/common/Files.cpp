/*
 * Whole-file reading and atomic writing, folder creation, MD5 hex digests, little- and big-endian
 * byte appenders, 16-bit PCM packing and UTF-8 to UTF-16 conversion. The string overloads of
 * WriteFile and Digest copy the text into Bytes and call the byte versions, so both paths produce
 * the same result for the same content.
 */
#include "tools/common/Files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "framework/MD5.h"

namespace tools {

bool ReadFile(const std::string& path, Bytes& out) {
    // Opening with ios::ate puts the position at the end, so tellg right after the open gives the
    // file size without a separate stat call.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    // One read of the whole file: the audio files run to megabytes.
    const std::streamoff size = in.tellg();
    // tellg returns -1 when the position cannot be told.
    if (size < 0) {
        return false;
    }
    out.resize(static_cast<size_t>(size));
    // Seek back to the start, because ate left the position at the end.
    in.seekg(0);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
    // A short read clears the buffer, so a false result never comes with partial content.
    if (in.gcount() != static_cast<std::streamsize>(size)) {
        out.clear();
        return false;
    }
    return true;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    // The temporary name holds the process id, so "out.pak" in process 4242 becomes
    // "out.pak.part4242"; two processes writing the same path do not share a temporary, and the
    // rename stays inside one folder.
    const std::string temporary = path + ".part" + std::to_string(getpid());
    {
        // The inner block destroys the stream, which flushes and closes it, before rename makes
        // the file visible under its final name.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // A failed write removes the temporary, so no stray .part file is left behind.
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    // On POSIX, rename replaces an existing file at path in one step.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool WriteFile(const std::string& path, const std::string& text) {
    return WriteFile(path, Bytes(text.begin(), text.end()));
}

bool MakeFolders(const std::string& path) {
    std::error_code error;
    // The error_code overloads keep both calls from throwing; success is judged only by the folder
    // existing afterwards, so a folder that already exists also counts as success.
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

std::string Digest(const Bytes& bytes) {
    md5 context;
    // Fed in pieces: the digest takes lengths of 32 bits.
    for (size_t at = 0; at < bytes.size(); at += (1u << 30)) {
        // Each piece is at most 2^30 bytes, which fits the unsigned int length; a 3 GiB buffer
        // goes in as three 1 GiB pieces.
        const size_t n = std::min<size_t>(bytes.size() - at, 1u << 30);
        context.Update(bytes.data() + at, static_cast<unsigned int>(n));
    }
    context.Finalize();
    // PrintMD5 hands back a new[] buffer that is freed here once its text is copied.
    char* hex = PrintMD5(context.GetDigest());
    std::string digest(hex);
    delete[] hex;
    return digest;
}

std::string Digest(const std::string& text) {
    return Digest(Bytes(text.begin(), text.end()));
}

void PutU8(Bytes& out, uint8_t v) {
    out.push_back(v);
}
// Low byte first: 0x1234 becomes 34 12.
void PutU16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}
Bytes PcmBytes(const std::vector<int16_t>& pcm) {
    Bytes bytes(pcm.size() * 2);
    for (size_t i = 0; i < pcm.size(); ++i) {
        // The cast to uint16_t keeps the shift unsigned: -2 becomes 0xFFFE, which is written as FE
        // FF.
        const auto s = static_cast<uint16_t>(pcm[i]);
        bytes[2 * i] = static_cast<uint8_t>(s);
        bytes[2 * i + 1] = static_cast<uint8_t>(s >> 8);
    }
    return bytes;
}

std::vector<int16_t> PcmSamples(const Bytes& bytes) {
    // Dividing by two drops an odd trailing byte.
    std::vector<int16_t> pcm(bytes.size() / 2);
    for (size_t i = 0; i < pcm.size(); ++i) {
        // The bytes FE FF give 0xFFFE, which the cast turns into -2.
        pcm[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return pcm;
}

// High byte first: 0x1234 becomes 12 34.
void PutBE16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
void PutBE32(Bytes& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

std::u16string Utf16(const std::string& utf8) {
    std::u16string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<uint8_t>(utf8[i]);
        // U+FFFD with a one-byte step covers stray continuation bytes, lead bytes 0xF8 and above,
        // and sequences that run past the end; only the lead byte is skipped, so the bytes after
        // it are decoded afresh.
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < utf8.size()) {
            // For "é", C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            cp = ((c & 0x1Fu) << 6) | (static_cast<uint8_t>(utf8[i + 1]) & 0x3Fu);
            n = 2;
        } else if ((c >> 4) == 14 && i + 2 < utf8.size()) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<uint8_t>(utf8[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<uint8_t>(utf8[i + 2]) & 0x3Fu);
            n = 3;
        } else if ((c >> 3) == 30 && i + 3 < utf8.size()) {
            cp = ((c & 0x07u) << 18) | ((static_cast<uint8_t>(utf8[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<uint8_t>(utf8[i + 2]) & 0x3Fu) << 6) |
                 (static_cast<uint8_t>(utf8[i + 3]) & 0x3Fu);
            n = 4;
        }
        // Code points above the BMP become surrogate pairs: U+1F600 minus 0x10000 is 0xF600, which
        // gives 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += n;
    }
    return out;
}

} // namespace tools
