#pragma once

#include <cstdint>

struct TimeData;

// What a persisted record of the song catalogue and the sessions needs of its save segment:
// a fixed-size body with a cursor and a valid flag, read and written in big-endian order.
// The save store's segment stream implements it, so these records stay below the game
// application that owns the store.
//
// Record contract: Read does nothing when the segment holds no valid data; otherwise it
// reads the record's fields from the start of the body in a fixed order. Write writes every
// field in the same order and then marks the segment valid. The segment never lets a read or
// a write pass the end of its body: reads past it give 0, writes past it are dropped.
class SaveSegment {
public:
    virtual ~SaveSegment() = default;

    virtual bool HasValidData() const = 0;
    virtual void SetValidDataFlag(bool valid) = 0;

    virtual void WriteByte(signed char value) = 0;
    // 1 or 0.
    virtual void WriteBoolean(bool value) = 0;
    // Big-endian 32 bits.
    virtual void WriteLong(int32_t value) = 0;
    // Month byte, day byte, big-endian 16-bit year; the time of day is not stored.
    virtual void WriteTimeData(const TimeData& date) = 0;

    virtual signed char ReadByte() = 0;
    // Any non-zero byte is true.
    virtual bool ReadBoolean() = 0;
    virtual int32_t ReadLong() = 0;
    // The stored date at 0:00:00.
    virtual TimeData ReadTimeData() = 0;
};
