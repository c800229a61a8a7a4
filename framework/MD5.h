#pragma once

#include <cstdint>

// The MD5 message digest of RFC 1321.
class md5 {
public:
    // A context with the initial state and an empty message.
    md5();

    // Restarts with the initial state and an empty message.
    void Init();
    // Adds bytes to the message.
    void Update(unsigned char const* input, unsigned int length);
    // Compresses one 64-byte block into the state.
    void Transform(unsigned char const* block);
    // Pads the message, writes the digest, then clears state, bit count and buffer.
    void Finalize();

    unsigned char const* GetDigest() const { return digest; }

private:
    uint32_t state[4];
    uint32_t count[2]; // message length in bits, modulo 2^64, low word first
    unsigned char buffer[64];
    unsigned char digest[16];
};

// The 64-byte padding block: 0x80 and then zeros.
extern const unsigned char PADDING[64];

// The 32 lower-case hexadecimal digits of a 16-byte digest and a 0 byte, in a new array of
// 33 bytes that the caller frees with delete[]. Null for a null digest.
char* PrintMD5(unsigned char const* digest);

// The hexadecimal digest of count bytes at data, as PrintMD5 gives it. Null for a negative
// count or for a null range of non-zero count.
char* MD5Bytes(signed char const* data, int count);
