/*
 * Holds one save-file segment as a fixed body walked by a cursor, with big-endian field writers
 * and readers on top. Every field access asks Reserve for room first, so a field that does not fit
 * marks an overrun and pins the cursor at the end instead of touching memory outside the body.
 * Read and Write move the body to and from a Stream behind a little-endian flag word, and each
 * rewinds through SetMode.
 */
#include "songs/FileSegmentStream.h"

#include <algorithm>
#include <cstring>

#include "framework/Stream.h"

// A negative size becomes 0. One byte past the body is allocated and zeroed, and nothing in this
// class writes it afterwards.
FileSegmentStream::FileSegmentStream(int32_t size, int32_t textOffset)
    : mBodySize(std::max<int32_t>(size, 0)), mTextOffset(textOffset),
      mBody(new int8_t[static_cast<size_t>(mBodySize) + 1]) {
    std::memset(mBody, 0, static_cast<size_t>(mBodySize) + 1);
}

FileSegmentStream::~FileSegmentStream() {
    delete[] mBody;
}

void FileSegmentStream::SetMode(Mode mode) {
    mMode = mode;
    mCursor = 0;
    mOverrun = false;
}

void FileSegmentStream::Clear() {
    std::memset(mBody, 0, static_cast<size_t>(mBodySize));
    mValid = false;
    mFileFlag = 0;
    mModified = false;
    SetMode(kRead);
}

void FileSegmentStream::SetValidDataFlag(bool valid) {
    if (mValid != valid) {
        mValid = valid;
        mModified = true;
    }
}

bool FileSegmentStream::Reserve(int32_t count) {
    // Example: with a body of 10 and the cursor at 8, a 2-byte value fits and a 4-byte one fails;
    // the subtraction form cannot overflow the way cursor plus count could.
    if (count >= 0 && mCursor >= 0 && mBodySize - mCursor >= count) {
        return true;
    }
    MarkOverrun();
    return false;
}

void FileSegmentStream::MarkOverrun() {
    mOverrun = true;
    // Pinning the cursor to the end makes every later access in the same pass fail too, until
    // SetMode rewinds.
    mCursor = mBodySize;
}

void FileSegmentStream::Put(int32_t offset, uint8_t byte) {
    const auto value = static_cast<int8_t>(byte);
    if (mBody[offset] != value) {
        mBody[offset] = value;
        mModified = true;
    }
}

void FileSegmentStream::PutBigEndian(uint32_t value, int32_t size) {
    if (!Reserve(size)) {
        return;
    }
    for (int32_t i = 0; i < size; ++i) {
        Put(mCursor + i, static_cast<uint8_t>(value >> (8 * (size - 1 - i))));
    }
    mCursor += size;
}

uint32_t FileSegmentStream::GetBigEndian(int32_t size) {
    if (!Reserve(size)) {
        return 0;
    }
    uint32_t value = 0;
    for (int32_t i = 0; i < size; ++i) {
        // Bytes 0x01, 0x02 build (0x01 << 8) | 0x02 = 258; the unsigned cast keeps a negative
        // stored byte from spreading sign bits.
        value = (value << 8) | static_cast<uint8_t>(mBody[mCursor + i]);
    }
    mCursor += size;
    return value;
}

void FileSegmentStream::WriteByte(int8_t value) {
    PutBigEndian(static_cast<uint8_t>(value), 1);
}

void FileSegmentStream::WriteBoolean(bool value) {
    PutBigEndian(value ? 1u : 0u, 1);
}

void FileSegmentStream::WriteShort(int16_t value) {
    PutBigEndian(static_cast<uint16_t>(value), 2);
}

void FileSegmentStream::WriteLong(int32_t value) {
    PutBigEndian(static_cast<uint32_t>(value), 4);
}

void FileSegmentStream::WriteTimeData(const TimeData& date) {
    if (!Reserve(4)) {
        return;
    }
    WriteByte(static_cast<int8_t>(date.month));
    WriteByte(static_cast<int8_t>(date.day));
    WriteShort(static_cast<int16_t>(date.year));
}

void FileSegmentStream::WritePaddedString(const String& text, int32_t capacity) {
    capacity = std::max<int32_t>(capacity, 0);
    // The whole field, 8 + 2 × capacity bytes, is reserved before any part is written, so the
    // length and count never land without their units.
    if (!Reserve(PaddedStringSize(capacity))) {
        return;
    }
    // Capacity 5 with a text of 8 writes length 5; a text of 2 writes length 2, then three '0'
    // padding units.
    const int32_t length = std::min(text.GetLength(), capacity);
    WriteLong(length);
    WriteLong(capacity);
    for (int32_t i = 0; i < capacity; ++i) {
        const char16_t unit = i < length ? text.GetCharAt(i) : u'0';
        PutBigEndian(unit, 2);
    }
}

int8_t FileSegmentStream::ReadByte() {
    return static_cast<int8_t>(GetBigEndian(1));
}

bool FileSegmentStream::ReadBoolean() {
    return GetBigEndian(1) != 0;
}

int16_t FileSegmentStream::ReadShort() {
    return static_cast<int16_t>(GetBigEndian(2));
}

int32_t FileSegmentStream::ReadLong() {
    return static_cast<int32_t>(GetBigEndian(4));
}

TimeData FileSegmentStream::ReadTimeData() {
    if (!Reserve(4)) {
        return TimeData(0, 0, 0);
    }
    const int month = ReadByte();
    const int day = ReadByte();
    const int year = ReadShort();
    return TimeData(month, day, year);
}

void FileSegmentStream::ReadString(String& text) {
    const int32_t count = ReadLong();
    if (count <= 0) {
        return;
    }
    // Halving the remaining bytes gives how many units fit: with 10 bytes left, a count of 6
    // overruns, since 5 < 6.
    if ((mBodySize - mCursor) / 2 < count) {
        MarkOverrun();
        return;
    }
    char16_t* units = new char16_t[static_cast<size_t>(count) + 1];
    for (int32_t i = 0; i < count; ++i) {
        units[i] = static_cast<char16_t>(GetBigEndian(2));
    }
    units[count] = 0;
    text.AddAssign(units);
    delete[] units;
}

String FileSegmentStream::ReadPaddedString(int32_t capacity) {
    int32_t length = ReadLong();
    String units;
    ReadString(units);
    // ReadString reports a count running past the body only through the overrun mark, so the mark
    // is checked here.
    if (mOverrun) {
        return String();
    }
    // A stored length of 9 with 4 units and capacity 3 becomes min(clamp(9, 0, 4), 3) = 3
    // characters.
    length = std::clamp(length, 0, units.GetLength());
    if (capacity != kAnyLength) {
        length = std::min(length, std::max<int32_t>(capacity, 0));
    }
    return length == units.GetLength() ? units : units.Substring(0, length);
}

bool FileSegmentStream::Write(Stream* stream) {
    SetMode(kWrite);
    // Example: a file flag of 7 reads as not valid; if the segment is never set valid, 7 is
    // written back, while setting it valid writes 1.
    const uint32_t word = mValid == (mFileFlag == 1) ? mFileFlag : (mValid ? 1u : 0u);
    signed char flag[4];
    for (int i = 0; i < 4; ++i) {
        flag[i] = static_cast<signed char>(static_cast<uint8_t>(word >> (8 * i)));
    }
    const bool ok =
        stream->Write(flag, 4) == 4 &&
        stream->Write(reinterpret_cast<const signed char*>(mBody), mBodySize) == mBodySize;
    return ok;
}

bool FileSegmentStream::Read(Stream* stream) {
    SetMode(kRead);
    unsigned char flag[4] = {};
    const bool flagRead = stream->Read(reinterpret_cast<signed char*>(flag), 4) == 4;
    const uint32_t value = static_cast<uint32_t>(flag[0]) | (static_cast<uint32_t>(flag[1]) << 8) |
                           (static_cast<uint32_t>(flag[2]) << 16) |
                           (static_cast<uint32_t>(flag[3]) << 24);
    mFileFlag = flagRead ? value : 0;
    mValid = mFileFlag == 1;
    int32_t got = 0;
    if (flagRead) {
        got = std::max<int32_t>(stream->Read(reinterpret_cast<signed char*>(mBody), mBodySize), 0);
    }
    // Zeros after the bytes read keep a short file from leaving an earlier body's data behind.
    std::memset(mBody + got, 0, static_cast<size_t>(mBodySize - got));
    mModified = false;
    return flagRead && got == mBodySize;
}

bool FileSegmentStream::IsLayoutSound() const {
    if (mTextOffset < 0) {
        return true;
    }
    // The eight bytes are the stored length and count that open the padded string.
    if (mBodySize - mTextOffset < 8) {
        return false;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(mBody + mTextOffset + 4);
    const int32_t count = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) |
                                               (static_cast<uint32_t>(p[1]) << 16) |
                                               (static_cast<uint32_t>(p[2]) << 8) | p[3]);
    // Example: a body of 100 with the string at offset 20 leaves 72 bytes, so a count of up to 36
    // units passes.
    return count <= (mBodySize - mTextOffset - 8) / 2;
}
