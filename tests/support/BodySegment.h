#pragma once

#include <cstdint>
#include <vector>

#include "framework/Date.h"
#include "songs/SaveSegment.h"

// A save segment held in memory: a fixed-size body with a cursor and a valid flag, numbers
// big-endian as the save file stores them. Reads past the body give 0; writes past it are
// dropped. Rewind puts the cursor back at the start.
class BodySegment : public SaveSegment {
public:
    explicit BodySegment(size_t size) : mBody(size, 0) {}

    void Rewind() { mCursor = 0; }
    const std::vector<uint8_t>& GetBody() const { return mBody; }
    std::vector<uint8_t>& GetBody() { return mBody; }
    size_t GetCursor() const { return mCursor; }

    bool HasValidData() const override { return mValid; }
    void SetValidDataFlag(bool valid) override { mValid = valid; }

    void WriteByte(signed char value) override { Put(static_cast<uint8_t>(value)); }
    void WriteBoolean(bool value) override { Put(value ? 1 : 0); }
    void WriteLong(int32_t value) override {
        const auto v = static_cast<uint32_t>(value);
        for (int shift = 24; shift >= 0; shift -= 8) {
            Put(static_cast<uint8_t>(v >> shift));
        }
    }
    void WriteTimeData(const TimeData& date) override {
        Put(static_cast<uint8_t>(date.month));
        Put(static_cast<uint8_t>(date.day));
        Put(static_cast<uint8_t>(date.year >> 8));
        Put(static_cast<uint8_t>(date.year));
    }

    signed char ReadByte() override { return static_cast<signed char>(Take()); }
    bool ReadBoolean() override { return Take() != 0; }
    int32_t ReadLong() override {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v = (v << 8) | Take();
        }
        return static_cast<int32_t>(v);
    }
    TimeData ReadTimeData() override {
        const int month = Take();
        const int day = Take();
        const int year = (Take() << 8) | Take();
        return TimeData(month, day, year);
    }

private:
    void Put(uint8_t byte) {
        if (mCursor < mBody.size()) {
            mBody[mCursor] = byte;
        }
        ++mCursor;
    }
    uint8_t Take() { return mCursor < mBody.size() ? mBody[mCursor++] : (++mCursor, 0); }

    std::vector<uint8_t> mBody;
    size_t mCursor = 0;
    bool mValid = false;
};
