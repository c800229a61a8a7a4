#pragma once

#include <cstdint>

class String;

// An abstract byte stream. Numbers are little-endian; a string travels as an int16
// count of UTF-16 units followed by the units.
//
// Read and Write return the number of bytes actually transferred, which is less than
// asked when the stream ends (or its bound is reached). The number readers give 0 for
// bytes the stream could not supply, so a short stream never yields stray memory.
class Stream {
public:
    virtual ~Stream();

    // Moves the position by `count` bytes (negative moves back).
    virtual void Skip(int32_t count) = 0;
    virtual int32_t Read(signed char* dst, int32_t count) = 0;
    virtual int32_t Write(const signed char* src, int32_t count) = 0;

    virtual signed char ReadByte();
    virtual int16_t ReadShort();
    virtual int32_t ReadLong();
    virtual float ReadReal();
    // int16 count n, then n units read with ReadShort; a negative count reads as empty.
    virtual String ReadString();

    virtual void WriteByte(signed char value);
    virtual void WriteShort(int16_t value);
    virtual void WriteLong(int32_t value);
    virtual void WriteReal(float value);
    // int16 length in units (no terminator), then each unit.
    virtual void WriteString(const String& text);
    // The units only, no length.
    virtual void WriteText(const String& text);

    virtual int32_t GetPosition() const = 0;
    virtual void SetPosition(int32_t position) = 0;
    // The number of bytes the stream holds (positions 0 .. length - 1), -1 when unknown.
    virtual int32_t GetLength() const { return -1; }
    virtual bool IsValid() const { return true; }
    // Finishes the stream; false when its data could not be stored.
    virtual bool Close() { return true; }
    virtual void SetBufferSize(int size) { (void)size; }
};

// The stream form of a String: an int16 count, then the units (same as Stream::ReadString).
String ReadStringFromStream(Stream& stream);
// Writes a String's stream form; `withLength` puts the int16 length first.
void WriteStringToStream(Stream& stream, const String& text, bool withLength);
