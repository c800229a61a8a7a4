#pragma once

#include <cstdint>

// A fixed-size set of bits with a byte form: bit i is bit (i mod 8), counting from the least
// significant, of byte i / 8. The byte form is the (bits + 7) / 8 bytes in order, with no
// length or header, so both sides must know the bit count (local bands exchange their sets
// of playable songs as 256 bits, 32 bytes).
//
// Bit indexes outside the array are ignored (Get answers false). Assign and Intersect work
// over the bytes every array involved has. Read takes the end of its data: a byte form cut
// short fails (WireBytes::kFailed) and leaves the bits as they were. Main thread only.
class BitArray {
public:
    // n bits, all clear; a negative count gives an empty array.
    explicit BitArray(int32_t bitCount);
    virtual ~BitArray();
    BitArray(const BitArray&) = delete;
    BitArray& operator=(const BitArray&) = delete;

    int32_t GetBitCount() const { return mBitCount; }
    int32_t GetByteCount() const { return (mBitCount + 7) / 8; }
    const int8_t* GetBytes() const { return mBytes; }

    bool Get(int32_t index) const;
    // Sets or clears one bit, leaving the others of its byte.
    void Set(int32_t index, bool on);
    // Copies the bytes of another array of the same size.
    void Assign(const BitArray& other);
    // out receives, byte by byte, the AND of a and b.
    static void Intersect(const BitArray& a, const BitArray& b, BitArray& out);

    // Writes the byte form at a position and returns the position after it (a null buffer
    // only measures).
    int Write(int8_t* buffer, int pos) const;
    // Reads the byte form at a position, given the end of the data.
    int Read(const int8_t* buffer, int pos, int end);

private:
    int32_t mBitCount;
    int8_t* mBytes;
};
