/*
 * Reads and writes little-endian fields at a byte position in a buffer, and each call answers the
 * position just after its field, so calls chain field by field. A writer given a null buffer
 * writes nothing but still advances, so a first pass can measure a message's size. A reader first
 * checks the field against an end position and answers kFailed, without touching its output, when
 * the field does not fit. A string is a length byte, that many UTF-16 units, then a zero unit.
 */
#include "songs/WireBytes.h"

#include <cstring>

#include "framework/String.h"

namespace {

// Byte i holds bits 8i to 8i+7 of the value: 0x1234 with size 2 is stored as 0x34, then 0x12.
int WriteLittleEndian(int8_t* buffer, int pos, uint32_t value, int size) {
    if (buffer != nullptr) {
        for (int i = 0; i < size; ++i) {
            buffer[pos + i] = static_cast<int8_t>(static_cast<uint8_t>(value >> (8 * i)));
        }
    }
    return pos + size;
}

uint32_t ReadLittleEndian(const int8_t* buffer, int pos, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        value |= static_cast<uint32_t>(static_cast<uint8_t>(buffer[pos + i])) << (8 * i);
    }
    return value;
}

} // namespace

// The room left is computed in 64 bits, so a count near the int range cannot overflow: pos 10, end
// 12, count 4 fails because 2 < 4.
bool WireBytes::Fits(int pos, int end, int64_t count) {
    return pos >= 0 && count >= 0 && static_cast<int64_t>(end) - pos >= count;
}

int WireBytes::WriteByte(int8_t* buffer, int pos, int32_t value) {
    return WriteLittleEndian(buffer, pos, static_cast<uint32_t>(value), 1);
}

int WireBytes::WriteShort(int8_t* buffer, int pos, int32_t value) {
    return WriteLittleEndian(buffer, pos, static_cast<uint32_t>(value), 2);
}

int WireBytes::WriteLong(int8_t* buffer, int pos, int32_t value) {
    return WriteLittleEndian(buffer, pos, static_cast<uint32_t>(value), 4);
}

int WireBytes::WriteBool(int8_t* buffer, int pos, bool value) {
    return WriteLittleEndian(buffer, pos, value ? 1 : 0, 1);
}

int WireBytes::WriteData(int8_t* buffer, int pos, const int8_t* data, int32_t count) {
    if (count <= 0) {
        return pos;
    }
    if (buffer != nullptr && data != nullptr) {
        std::memcpy(buffer + pos, data, static_cast<size_t>(count));
    }
    return pos + count;
}

int WireBytes::WriteString(int8_t* buffer, int pos, const String& text) {
    int32_t length = text.GetLength();
    // Longer text is cut to kMaxStringUnits units, and the units beyond are not written.
    if (length > kMaxStringUnits) {
        length = kMaxStringUnits;
    }
    pos = WriteByte(buffer, pos, length);
    const char16_t* units = text.GetData();
    for (int32_t i = 0; i < length; ++i) {
        pos = WriteShort(buffer, pos, units[i]);
    }
    return WriteShort(buffer, pos, 0);
}

int WireBytes::ReadByte(const int8_t* buffer, int pos, int end, int8_t& out) {
    if (!Fits(pos, end, 1)) {
        return kFailed;
    }
    out = buffer[pos];
    return pos + 1;
}

int WireBytes::ReadShort(const int8_t* buffer, int pos, int end, int16_t& out) {
    if (!Fits(pos, end, 2)) {
        return kFailed;
    }
    out = static_cast<int16_t>(ReadLittleEndian(buffer, pos, 2));
    return pos + 2;
}

int WireBytes::ReadLong(const int8_t* buffer, int pos, int end, int32_t& out) {
    if (!Fits(pos, end, 4)) {
        return kFailed;
    }
    out = static_cast<int32_t>(ReadLittleEndian(buffer, pos, 4));
    return pos + 4;
}

int WireBytes::ReadBool(const int8_t* buffer, int pos, int end, bool& out) {
    if (!Fits(pos, end, 1)) {
        return kFailed;
    }
    out = buffer[pos] != 0;
    return pos + 1;
}

int WireBytes::ReadData(const int8_t* buffer, int pos, int end, int8_t* out, int32_t count) {
    if (!Fits(pos, end, count)) {
        return kFailed;
    }
    if (count > 0) {
        std::memcpy(out, buffer + pos, static_cast<size_t>(count));
    }
    return pos + count;
}

int WireBytes::ReadString(const int8_t* buffer, int pos, int end, String& out) {
    if (!Fits(pos, end, 1)) {
        return kFailed;
    }
    const int length = static_cast<uint8_t>(buffer[pos]);
    // The field always spans the declared length plus the terminator: length 3 takes 1 + 2 × 4 = 9
    // bytes.
    const int fieldBytes = 1 + 2 * (length + 1);
    if (!Fits(pos, end, fieldBytes)) {
        return kFailed;
    }
    char16_t units[256];
    int count = 0;
    // A zero unit ends the text early, but the answer still moves past the whole declared field.
    // units has 256 entries: 255, the most a length byte gives, plus the terminator.
    while (count < length) {
        const auto unit = static_cast<char16_t>(ReadLittleEndian(buffer, pos + 1 + 2 * count, 2));
        if (unit == 0) {
            break;
        }
        units[count++] = unit;
    }
    units[count] = 0;
    out.Assign(units);
    return pos + fieldBytes;
}
