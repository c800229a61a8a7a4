/*
 * Builds Stream's typed reads and writes on its virtual Read and Write. Integers are assembled
 * from, or split into, little-endian bytes, and a float travels as its 32-bit pattern through
 * ReadLong and WriteLong. A String travels as an int16 unit count followed by one ReadShort or
 * WriteShort per UTF-16 unit, and String's stream constructor uses the same reader.
 */
#include "framework/Stream.h"

#include "framework/String.h"

#include <cstring>
#include <vector>

Stream::~Stream() = default;

namespace {

// Reads `count` bytes; bytes the stream could not supply stay 0.
void ReadExactly(Stream& stream, unsigned char* bytes, int32_t count) {
    // The buffer is cleared first and Read's count is ignored, so on a short stream the missing
    // bytes read as 0.
    std::memset(bytes, 0, static_cast<size_t>(count));
    stream.Read(reinterpret_cast<signed char*>(bytes), count);
}

} // namespace

signed char Stream::ReadByte() {
    unsigned char b[1];
    ReadExactly(*this, b, 1);
    return static_cast<signed char>(b[0]);
}

int16_t Stream::ReadShort() {
    unsigned char b[2];
    ReadExactly(*this, b, 2);
    // Example: bytes 0x34, 0x12 give 0x1234; bytes 0xFF, 0xFF give -1 through the uint16 cast.
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

int32_t Stream::ReadLong() {
    unsigned char b[4];
    ReadExactly(*this, b, 4);
    const uint32_t v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                       (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return static_cast<int32_t>(v);
}

float Stream::ReadReal() {
    const uint32_t bits = static_cast<uint32_t>(ReadLong());
    float value;
    // The bit pattern is copied as it is; no numeric conversion takes place.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

String Stream::ReadString() {
    return ReadStringFromStream(*this);
}

void Stream::WriteByte(signed char value) {
    Write(&value, 1);
}

void Stream::WriteShort(int16_t value) {
    const uint16_t v = static_cast<uint16_t>(value);
    // Low byte first: 0x1234 is written as 0x34 then 0x12, the order ReadShort expects.
    const signed char b[2] = {static_cast<signed char>(v & 0xFF), static_cast<signed char>(v >> 8)};
    Write(b, 2);
}

void Stream::WriteLong(int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    const signed char b[4] = {
        static_cast<signed char>(v & 0xFF), static_cast<signed char>((v >> 8) & 0xFF),
        static_cast<signed char>((v >> 16) & 0xFF), static_cast<signed char>(v >> 24)};
    Write(b, 4);
}

void Stream::WriteReal(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLong(static_cast<int32_t>(bits));
}

void Stream::WriteString(const String& text) {
    WriteStringToStream(*this, text, true);
}

void Stream::WriteText(const String& text) {
    WriteStringToStream(*this, text, false);
}

String::String(Stream& stream) : String() {
    Assign(ReadStringFromStream(stream));
}

String ReadStringFromStream(Stream& stream) {
    const int16_t n = stream.ReadShort();
    // A count of 0, a negative count, or a stream that has ended (ReadShort then gives 0) all
    // yield an empty string.
    if (n <= 0) {
        return String();
    }
    // One extra zero unit keeps the buffer terminated for Assign.
    std::vector<char16_t> units(static_cast<size_t>(n) + 1, 0);
    for (int16_t i = 0; i < n; ++i) {
        units[static_cast<size_t>(i)] = static_cast<char16_t>(stream.ReadShort());
    }
    String text;
    text.Assign(units.data(), 0, n);
    return text;
}

void WriteStringToStream(Stream& stream, const String& text, bool withLength) {
    const int32_t length = text.GetLength();
    // WriteText omits this count, so its output can be read back only by a reader that already
    // knows the length.
    if (withLength) {
        stream.WriteShort(static_cast<int16_t>(length));
    }
    const char16_t* units = text.GetData();
    for (int32_t i = 0; i < length; ++i) {
        stream.WriteShort(static_cast<int16_t>(units[i]));
    }
}
