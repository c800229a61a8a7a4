#pragma once

#include <cstdint>

#include "framework/Date.h"
#include "framework/String.h"

class Stream;

// One segment of a save file held in memory: a body of fixed size with a cursor, a valid
// flag and a modified flag. Records write their fields into the body and read them back
// with the big-endian writers and readers below; the save file keeps the segment as a
// little-endian valid flag (1 valid, anything else not) followed by the raw body.
//
// Value forms inside a body (written at the cursor, which then moves past them):
//   byte: 1 signed byte. boolean: 1 or 0 written, any non-zero byte reads true.
//   short / long: 16 / 32-bit signed, most significant byte first.
//   date: month byte, day byte, year as a short; read back at 0:00:00.
//   padded string of capacity n: length L (long), count M = n (long), then M UTF-16 units,
//   most significant byte first: the text, then "0" characters up to n. A text longer than
//   its capacity is cut to it, so the field always takes 8 + 2 n bytes.
//
// Writes compare every byte with the one already in the body: the segment becomes modified
// only where a byte (or the valid flag) really changes, so a record that writes what the body
// already holds leaves it unmodified.
//
// Bounds: nothing is ever read or written outside the body. A value that does not fit in
// what is left of the body is not written (its reader answers 0, false or the empty text),
// the cursor moves to the end and the segment records an overrun until the next SetMode.
// A padded string read takes L only up to the stored count M (and up to a capacity given to
// the reader); a count of 0 or less reads no units; a count that runs past the body is an
// overrun and reads as the empty text.
//
// Main thread only.
class FileSegmentStream {
public:
    enum Mode : int32_t { kRead = 0, kWrite = 1 };
    // "No capacity" for ReadPaddedString: the stored count is the only limit.
    static constexpr int32_t kAnyLength = -1;

    // A zeroed body of `size` bytes (0 for a negative size); not valid, not modified,
    // cursor 0, mode read. `textOffset` names where the record keeps a padded string at a
    // fixed place (-1: none); a file whose valid segment has a count there running past the
    // body is refused when it is read (see IsLayoutSound).
    explicit FileSegmentStream(int32_t size, int32_t textOffset = -1);
    virtual ~FileSegmentStream();
    FileSegmentStream(const FileSegmentStream&) = delete;
    FileSegmentStream& operator=(const FileSegmentStream&) = delete;

    // The bytes the segment takes in a file: the body and its 4-byte flag.
    int32_t GetSize() const { return mBodySize + 4; }
    int32_t GetBodySize() const { return mBodySize; }
    const int8_t* GetBody() const { return mBody; }
    int32_t GetCursor() const { return mCursor; }

    // Records the mode, puts the cursor at 0 and clears the overrun mark.
    void SetMode(Mode mode);
    Mode GetMode() const { return mMode; }

    // A change of the flag marks the segment modified.
    void SetValidDataFlag(bool valid);
    bool HasValidData() const { return mValid; }
    bool IsModified() const { return mModified; }
    // The segment now matches what the file holds (after a save reached the disk).
    void ClearModified() { mModified = false; }
    // Back to the state of a new segment: zeroed body, not valid, not modified, cursor 0.
    void Clear();
    // Whether a read or write since the last SetMode ran past the body.
    bool HasOverrun() const { return mOverrun; }

    void WriteByte(int8_t value);
    void WriteBoolean(bool value);
    void WriteShort(int16_t value);
    void WriteLong(int32_t value);
    void WriteTimeData(const TimeData& date);
    void WritePaddedString(const String& text, int32_t capacity);

    int8_t ReadByte();
    bool ReadBoolean();
    int16_t ReadShort();
    int32_t ReadLong();
    TimeData ReadTimeData();
    // The text of a padded string, at most `capacity` characters when one is given.
    String ReadPaddedString(int32_t capacity = kAnyLength);
    // Reads a count and that many units and appends them to `text` (units after a zero
    // unit are dropped, as a String ends at its first zero).
    void ReadString(String& text);

    // Bytes a padded string of that capacity takes.
    static int32_t PaddedStringSize(int32_t capacity) {
        return 8 + 2 * (capacity > 0 ? capacity : 0);
    }

    // Mode write, cursor 0: the valid flag as a little-endian long, then the body. The flag is
    // 1 or 0, except that a flag word read from a file that no write has changed since (a
    // segment no record took, or a not-valid one that stayed so) goes back as it was read.
    // False when the stream took fewer bytes. The modified flag is left as it is: the file
    // owner clears it once the whole file has reached the disk.
    bool Write(Stream* stream);
    // Mode read, cursor 0: the flag (valid exactly when it is 1), then the whole body,
    // whatever the flag; clears the modified flag. False when the stream ran out before the
    // flag and the body were complete (the body then holds what was read, zeros after it).
    bool Read(Stream* stream);

    // Whether the body's fixed padded string, if the segment has one, keeps its stored count
    // within the body. Always true for a segment without one.
    bool IsLayoutSound() const;

private:
    // Whether `count` bytes remain at the cursor; marks an overrun and moves the cursor to
    // the end when they do not.
    bool Reserve(int32_t count);
    void MarkOverrun();
    void Put(int32_t offset, uint8_t byte);
    void PutBigEndian(uint32_t value, int32_t size);
    uint32_t GetBigEndian(int32_t size);

    int32_t mBodySize;
    int32_t mTextOffset;
    int8_t* mBody;
    int32_t mCursor = 0;
    bool mValid = false;
    // The flag word last read from a file (0 for a new segment).
    uint32_t mFileFlag = 0;
    bool mModified = false;
    bool mOverrun = false;
    Mode mMode = kRead;
};
