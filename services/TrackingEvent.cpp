/*
 * Serializes a TrackingEvent to a Stream and reads one back through BoundedReader, a local helper
 * that checks the bytes left before every read. Write emits the fields in one fixed order, and
 * GetStoredSize counts the bytes of that layout. Read parses into a scratch event and copies it
 * into this one only after every field has been read, so a refused stream leaves the event's
 * fields unchanged.
 */
#include "services/TrackingEvent.h"

#include <cstddef>
#include <vector>

#include "framework/Stream.h"

namespace {

// Reads from a stream only what it holds: each read checks the bytes left first.
class BoundedReader {
public:
    explicit BoundedReader(Stream& stream) : mStream(stream) {
        const int32_t length = stream.GetLength();
        // A negative length means the stream does not know its size; mLeft then stays -1 and Take
        // does not bound reads. Example: length 100 at position 40 leaves 60 bytes.
        mLeft = length < 0 ? -1 : length - stream.GetPosition();
    }

    bool Long(int32_t& value) {
        if (!Take(4)) {
            return false;
        }
        value = mStream.ReadLong();
        return true;
    }
    bool Byte(signed char& value) {
        if (!Take(1)) {
            return false;
        }
        value = mStream.ReadByte();
        return true;
    }
    bool Text(String& value) {
        if (!Take(2)) {
            return false;
        }
        const int16_t count = mStream.ReadShort();
        // A count of 5 needs 10 more bytes. As count is int16, 2 * count always fits in int32.
        if (count < 0 || !Take(2 * count)) {
            return false;
        }
        // One extra unit stays 0 to end the buffer, so a count of 0 gives an empty text.
        std::vector<char16_t> units(static_cast<size_t>(count) + 1, 0);
        for (int16_t i = 0; i < count; ++i) {
            units[i] = static_cast<char16_t>(mStream.ReadShort());
        }
        // A 0 unit inside would end the text early: such a text is no text of the tracker.
        for (int16_t i = 0; i < count; ++i) {
            if (units[i] == 0) {
                return false;
            }
        }
        value = String(units.data());
        return true;
    }

private:
    bool Take(int32_t bytes) {
        // Failure is sticky: after one refused read, every later read is refused too, even a
        // smaller one.
        if (mFailed || (mLeft >= 0 && bytes > mLeft)) {
            mFailed = true;
            return false;
        }
        if (mLeft >= 0) {
            mLeft -= bytes;
        }
        return true;
    }

    Stream& mStream;
    int32_t mLeft;
    bool mFailed = false;
};

} // namespace

TrackingEvent::TrackingEvent() = default;

TrackingEvent::TrackingEvent(int32_t type, int32_t keyType1, const String& value1, int32_t keyType2,
                             const String& value2, const String& timestamp, const String& session,
                             int32_t step, int32_t priority, bool overwrite)
    : mType(type), mKeyType1(keyType1), mValue1(value1), mKeyType2(keyType2), mValue2(value2),
      mTimestamp(timestamp), mSession(session), mStep(step), mPriority(priority),
      mOverwrite(overwrite) {}

TrackingEvent::~TrackingEvent() = default;

int32_t TrackingEvent::GetStoredSize() const {
    const int32_t texts =
        mValue1.GetLength() + mValue2.GetLength() + mTimestamp.GetLength() + mSession.GetLength();
    // Five int32 fields, four int16 string counts, two bytes per UTF-16 unit and one flag byte.
    // Example: texts of 3, 0, 15 and 8 units give 20 + 8 + 52 + 1 = 81.
    return 4 * 5 + 2 * 4 + 2 * texts + 1;
}

void TrackingEvent::Write(Stream& stream) const {
    stream.WriteLong(mType);
    stream.WriteLong(mKeyType1);
    stream.WriteString(mValue1);
    stream.WriteLong(mKeyType2);
    stream.WriteString(mValue2);
    stream.WriteString(mTimestamp);
    stream.WriteString(mSession);
    stream.WriteLong(mStep);
    stream.WriteLong(mPriority);
    stream.WriteByte(mOverwrite ? 1 : 0);
}

bool TrackingEvent::Read(Stream& stream) {
    BoundedReader in(stream);
    // Fields land here first, so *this changes only once the whole event has been read.
    TrackingEvent read;
    signed char overwrite = 0;
    if (!in.Long(read.mType) || !in.Long(read.mKeyType1) || !in.Text(read.mValue1) ||
        !in.Long(read.mKeyType2) || !in.Text(read.mValue2) || !in.Text(read.mTimestamp) ||
        !in.Text(read.mSession) || !in.Long(read.mStep) || !in.Long(read.mPriority) ||
        !in.Byte(overwrite)) {
        return false;
    }
    read.mOverwrite = overwrite != 0;
    mType = read.mType;
    mKeyType1 = read.mKeyType1;
    mValue1 = read.mValue1;
    mKeyType2 = read.mKeyType2;
    mValue2 = read.mValue2;
    mTimestamp = read.mTimestamp;
    mSession = read.mSession;
    mStep = read.mStep;
    mPriority = read.mPriority;
    mOverwrite = read.mOverwrite;
    return true;
}
