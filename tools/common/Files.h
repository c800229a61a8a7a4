#pragma once

#include <cstdint>
#include <string>
#include <vector>

// File helpers of the host tools.
namespace tools {

using Bytes = std::vector<uint8_t>;

// The whole file; false when it cannot be read.
bool ReadFile(const std::string& path, Bytes& out);
// Writes the bytes to a temporary file beside `path` and renames it over `path`, so that a
// reader never sees half a file; false on failure.
bool WriteFile(const std::string& path, const Bytes& bytes);
bool WriteFile(const std::string& path, const std::string& text);
// Creates the folder and its parents; false on failure.
bool MakeFolders(const std::string& path);
// The 32 hexadecimal digits of the MD5 digest of the bytes.
std::string Digest(const Bytes& bytes);
std::string Digest(const std::string& text);

// Little-endian byte appenders.
void PutU8(Bytes& out, uint8_t v);
void PutU16(Bytes& out, uint16_t v);
void PutU32(Bytes& out, uint32_t v);
void PutBE16(Bytes& out, uint16_t v);
void PutBE32(Bytes& out, uint32_t v);
// 16-bit samples to and from their little-endian bytes (an odd last byte is ignored).
Bytes PcmBytes(const std::vector<int16_t>& pcm);
std::vector<int16_t> PcmSamples(const Bytes& bytes);
// UTF-8 to UTF-16 code units (invalid sequences become U+FFFD).
std::u16string Utf16(const std::string& utf8);

} // namespace tools
