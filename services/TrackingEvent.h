#pragma once

#include <cstdint>

#include "framework/String.h"

class Stream;

// One usage event of the tracker: its type, up to two key types with their values, the
// local time it was made ("20100131_235959"), the session of the run that made it, its step
// (the how-many-th event of its type in that run), its priority (a smaller value is more
// important) and whether a newer event of its type may overwrite it.
//
// Its stored form, numbers little-endian: type, key type 1 (int32), value 1 (string), key
// type 2 (int32), value 2, timestamp and session (strings), step and priority (int32), the
// overwrite flag (one byte, read as true when not 0); a string is an int16 count of UTF-16
// units and the units. Read takes an event only when the stream holds it whole: a count
// below 0 or bytes missing refuse it and leave the event as it was. Main thread only.
class TrackingEvent {
public:
    // The size bound the tracker used to give one stored event.
    static int32_t GetMaxEventSize() { return 200; }

    // An event of type -1 with empty texts (filled by Read).
    TrackingEvent();
    TrackingEvent(int32_t type, int32_t keyType1, const String& value1, int32_t keyType2,
                  const String& value2, const String& timestamp, const String& session,
                  int32_t step, int32_t priority, bool overwrite);
    virtual ~TrackingEvent();

    virtual int32_t GetEventType() const { return mType; }
    virtual int32_t GetEventKeyType01() const { return mKeyType1; }
    virtual const String& GetEventValue01() const { return mValue1; }
    virtual void SetEventValue01(const String& value) { mValue1 = value; }
    virtual int32_t GetEventKeyType02() const { return mKeyType2; }
    virtual const String& GetEventValue02() const { return mValue2; }
    virtual const String& GetTimestamp() const { return mTimestamp; }
    virtual const String& GetSession() const { return mSession; }
    virtual int32_t GetStep() const { return mStep; }
    virtual void SetStep(int32_t step) { mStep = step; }
    virtual int32_t GetPriority() const { return mPriority; }
    virtual bool CanOverwriteSameEventType() const { return mOverwrite; }

    // The bytes Write gives this event.
    int32_t GetStoredSize() const;
    void Write(Stream& stream) const;
    // False, the event unchanged, when the stream does not hold a whole event.
    bool Read(Stream& stream);

private:
    int32_t mType = -1;
    int32_t mKeyType1 = 0;
    String mValue1;
    int32_t mKeyType2 = 0;
    String mValue2;
    String mTimestamp;
    String mSession;
    int32_t mStep = 0;
    int32_t mPriority = 0;
    bool mOverwrite = false;
};
