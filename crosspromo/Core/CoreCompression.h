#pragma once

#include <cstdint>

// The library's run-length compression. A compressed block starts with the 8-byte signature
// 59 CC 0B A9 2C E9 9D 24 and the little-endian 32-bit output size; then pairs of a count n
// and a byte b: n copies of b, or, when n is 0, the b bytes that follow copied as they are.
// Data without the signature, or with an output size of 0, is raw. Decoding never writes past
// the output size nor reads past the stored bytes: a run is cut at either end, and what the
// runs leave unwritten keeps the budget's fill byte.
namespace moregames {

constexpr uint32_t kCoreCompressedHeaderSize = 12;

bool Core_IsDataCompressed(const uint8_t* data, uint32_t size);
// The output size a compressed block states (0 for raw data).
uint32_t Core_GetUncompressedSize(const uint8_t* data, uint32_t size);
// Decodes a compressed block into a new block of the memory budget (the caller frees it) and
// stores its size; null for raw data or when the budget cannot hold the output.
uint8_t* Core_UncompressData(const uint8_t* data, uint32_t size, uint32_t* outputSize);
// Decodes into a buffer of the caller's; returns the bytes written.
uint32_t Core_UncompressInto(const uint8_t* data, uint32_t size, uint8_t* out, uint32_t capacity);

} // namespace moregames
