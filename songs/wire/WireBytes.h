#pragma once

#include <cstdint>

class String;

// The little-endian byte forms of the game's wire messages (local multiplayer, the score's
// 20-byte form). Every value is written at a position of a caller's buffer and the position
// after it is returned, so calls chain; multi-byte numbers go lowest byte first on every host.
//
// Writers: a null buffer writes nothing and still returns the advanced position, so the same
// calls measure a message before it is written. The caller sizes the buffer.
//
// Readers take the end of the readable data (one past its last byte). A read that would pass
// the end, or that is handed a failed position (kFailed, or any negative position), returns
// kFailed and leaves its destination untouched. A chain of reads thus fails at the first short
// field and stays failed, and the caller drops the whole message; no reader ever touches a
// byte at or past the end.
//
// Texts: one length byte L (0 to 127 from the writer; a reader accepts up to 255), the L
// UTF-16 code units low byte first, then one zero unit: 2 L + 3 bytes.
class WireBytes {
public:
    static constexpr int kFailed = -1;
    // Longer texts are cut to this many code units when written.
    static constexpr int kMaxStringUnits = 127;

    static int WriteByte(int8_t* buffer, int pos, int32_t value) { // low 8 bits
        return Put(buffer, pos, static_cast<uint32_t>(value), 1);
    }
    static int WriteShort(int8_t* buffer, int pos, int32_t value) { // low 16 bits
        return Put(buffer, pos, static_cast<uint32_t>(value), 2);
    }
    static int WriteLong(int8_t* buffer, int pos, int32_t value) {
        return Put(buffer, pos, static_cast<uint32_t>(value), 4);
    }
    static int WriteBool(int8_t* buffer, int pos, bool value) { // 1 or 0
        return Put(buffer, pos, value ? 1u : 0u, 1);
    }
    // Copies count bytes; a negative count writes nothing.
    static int WriteData(int8_t* buffer, int pos, const int8_t* data, int32_t count);
    static int WriteString(int8_t* buffer, int pos, const String& text);

    static int ReadByte(const int8_t* buffer, int pos, int end, int8_t& out) {
        if (!Fits(pos, end, 1)) {
            return kFailed;
        }
        out = buffer[pos];
        return pos + 1;
    }
    static int ReadShort(const int8_t* buffer, int pos, int end, int16_t& out) {
        if (!Fits(pos, end, 2)) {
            return kFailed;
        }
        out = static_cast<int16_t>(Get(buffer, pos, 2));
        return pos + 2;
    }
    static int ReadLong(const int8_t* buffer, int pos, int end, int32_t& out) {
        if (!Fits(pos, end, 4)) {
            return kFailed;
        }
        out = static_cast<int32_t>(Get(buffer, pos, 4));
        return pos + 4;
    }
    // Any non-zero byte is true.
    static int ReadBool(const int8_t* buffer, int pos, int end, bool& out) {
        if (!Fits(pos, end, 1)) {
            return kFailed;
        }
        out = buffer[pos] != 0;
        return pos + 1;
    }
    // Copies count bytes; a negative count fails.
    static int ReadData(const int8_t* buffer, int pos, int end, int8_t* out, int32_t count);
    // The text is the units up to the first zero unit, at most L of them; the position
    // advances by the whole field, 1 + 2 (L + 1), whatever the text's real length.
    static int ReadString(const int8_t* buffer, int pos, int end, String& out);

private:
    // Whether count bytes can be read at pos (pos not failed, count within the end).
    static bool Fits(int pos, int end, int64_t count) {
        return pos >= 0 && count >= 0 && static_cast<int64_t>(end) - pos >= count;
    }
    static int Put(int8_t* buffer, int pos, uint32_t value, int size) {
        if (buffer != nullptr) {
            for (int i = 0; i < size; ++i) {
                buffer[pos + i] = static_cast<int8_t>(static_cast<uint8_t>(value >> (8 * i)));
            }
        }
        return pos + size;
    }
    static uint32_t Get(const int8_t* buffer, int pos, int size) {
        uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            value |= static_cast<uint32_t>(static_cast<uint8_t>(buffer[pos + i])) << (8 * i);
        }
        return value;
    }
};
