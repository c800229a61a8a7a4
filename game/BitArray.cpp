/*
 * Stores a fixed count of bits packed eight to a byte, least significant bit first, and moves them
 * to and from a byte stream through WireBytes. Get and Set check each index against the bit count,
 * while Assign and Intersect touch only the bytes that every array involved has.
 */
#include "game/BitArray.h"

#include <algorithm>

#include "framework/ObjectManager.h"
#include "songs/wire/WireBytes.h"

BitArray::BitArray(int32_t bitCount)
    : mBitCount(std::max(bitCount, 0)), mBytes(new int8_t[GetByteCount() + 1]()) {}

BitArray::~BitArray() {
    SafeReleaseBlock(mBytes);
}

bool BitArray::Get(int32_t index) const {
    if (index < 0 || index >= mBitCount) {
        return false;
    }
    return ((mBytes[index / 8] >> (index % 8)) & 1) != 0;
}

void BitArray::Set(int32_t index, bool on) {
    if (index < 0 || index >= mBitCount) {
        return;
    }
    // For index 10 the mask is 1 << 2 in byte 1; the unsigned copy keeps the masking free of sign
    // extension.
    const auto bit = static_cast<uint8_t>(1u << (index % 8));
    auto byte = static_cast<uint8_t>(mBytes[index / 8]);
    byte = on ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
    mBytes[index / 8] = static_cast<int8_t>(byte);
}

void BitArray::Assign(const BitArray& other) {
    // A larger destination keeps its bytes beyond the shorter count unchanged.
    const int32_t count = std::min(GetByteCount(), other.GetByteCount());
    std::copy(other.mBytes, other.mBytes + count, mBytes);
}

void BitArray::Intersect(const BitArray& a, const BitArray& b, BitArray& out) {
    const int32_t count = std::min({a.GetByteCount(), b.GetByteCount(), out.GetByteCount()});
    for (int32_t i = 0; i < count; ++i) {
        out.mBytes[i] = static_cast<int8_t>(a.mBytes[i] & b.mBytes[i]);
    }
}

int BitArray::Write(int8_t* buffer, int pos) const {
    return WireBytes::WriteData(buffer, pos, mBytes, GetByteCount());
}

int BitArray::Read(const int8_t* buffer, int pos, int end) {
    return WireBytes::ReadData(buffer, pos, end, mBytes, GetByteCount());
}
