/*
 * Bulk and text forms of the wire format, built on the header's byte helpers. Each writer returns
 * the advanced position even with a null buffer. Each reader checks the whole field against the
 * end before copying and returns kFailed otherwise.
 */
#include "songs/wire/WireBytes.h"

#include <cstring>

#include "framework/String.h"

int WireBytes::WriteData(int8_t* buffer, int pos, const int8_t* data, int32_t count) {
    // A zero or negative count leaves the position as it is; a null buffer or data only advances
    // it.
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
    // A 200-unit text is cut to 127 units, 1 + 254 + 2 = 257 bytes.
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
    // Example: L = 3 makes a field of 1 + 2 x 4 = 9 bytes.
    const int fieldBytes = 1 + 2 * (length + 1);
    if (!Fits(pos, end, fieldBytes)) {
        return kFailed;
    }
    // Room for the 255 units a length byte allows, plus the terminating zero.
    char16_t units[256];
    int count = 0;
    while (count < length) {
        const auto unit = static_cast<char16_t>(Get(buffer, pos + 1 + 2 * count, 2));
        // Units after an early zero unit are skipped, but the position still passes the whole
        // field.
        if (unit == 0) {
            break;
        }
        units[count++] = unit;
    }
    units[count] = 0;
    out.Assign(units);
    return pos + fieldBytes;
}
