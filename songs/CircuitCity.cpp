/*
 * A circuit city holds its events in order and derives its state from them. Its stars are the sum
 * of its events' stars, an event opens once the city has as many stars as the event requires, and
 * its fans sum every event's fans over all instruments. Whether the city itself is unlocked is
 * asked of the shared context. Reset, Write and Read go over the events in the same order, so a
 * save must be read back with the same event list.
 */
#include "songs/CircuitCity.h"

#include "songs/CircuitContext.h"
#include "songs/CircuitEvent.h"
#include "songs/EventInfo.h"
#include "songs/UnlockedData.h"

CircuitCity::~CircuitCity() {
    mEvents.FreeMemory();
}

CircuitEvent* CircuitCity::GetEventAt(int32_t index) const {
    // An index out of range gives null rather than an element.
    return index >= 0 && index < mEvents.GetCount() ? mEvents[index] : nullptr;
}

CircuitEvent* CircuitCity::GetEvent(CircuitTypes::Events id) const {
    // The first event with the id is returned, and null when no event has it.
    for (int32_t i = 0; i < mEvents.GetCount(); ++i) {
        if (mEvents[i]->GetEventId() == id) {
            return mEvents[i];
        }
    }
    return nullptr;
}

bool CircuitCity::Contains(const CircuitEvent& event) const {
    for (int32_t i = 0; i < mEvents.GetCount(); ++i) {
        // Events are compared by address, so an equal event from another city does not count.
        if (mEvents[i] == &event) {
            return true;
        }
    }
    return false;
}

int32_t CircuitCity::GetStars() const {
    int32_t stars = 0;
    for (int32_t i = 0; i < mEvents.GetCount(); ++i) {
        stars += mEvents[i]->GetStars();
    }
    return stars;
}

bool CircuitCity::IsUnlocked() const {
    return mContext.IsUnlocked(*this);
}

bool CircuitCity::IsUnlocked(const CircuitEvent& event) const {
    // For example, an event requiring 5 stars opens once the city's events hold 5 stars together.
    return GetStars() >= event.GetStarsRequired();
}

bool CircuitCity::HasIncompleteEvent() const {
    for (int32_t i = 0; i < mEvents.GetCount(); ++i) {
        if (!mEvents[i]->IsCompleted()) {
            return true;
        }
    }
    return false;
}

bool CircuitCity::IsNew() const {
    // A locked city is never new.
    if (!IsUnlocked()) {
        return false;
    }
    // The city is new only when every open event is still new. Locked events are not counted
    // either way, so an unlocked city whose events are all still locked is new.
    for (int32_t i = 0; i < mEvents.GetCount(); ++i) {
        if (IsUnlocked(*mEvents[i]) && !mEvents[i]->IsNew()) {
            return false;
        }
    }
    return true;
}

void CircuitCity::UnlockEvents(CircuitTypes::Cities cityId, UnlockedData& record,
                               int32_t gain) const {
    // Stars are counted before the gain. With 8 stars and a gain of 3, events requiring 9, 10 or
    // 11 stars are recorded by index as newly unlocked, while one requiring 8 was already open.
    const int32_t stars = GetStars();
    for (int32_t i = 0; i < mEvents.GetCount(); ++i) {
        const int32_t required = mEvents[i]->GetStarsRequired();
        if (stars < required && required <= stars + gain) {
            record.SetUnlockNewEvent(true, cityId, i);
        }
    }
}

void CircuitCity::UpdateSongStatus() const {
    for (int32_t i = 0; i < mEvents.GetCount(); ++i) {
        const CircuitEvent& event = *mEvents[i];
        // An event's song also counts as open when the context has an open gig with that song,
        // even if the star requirement is not met. An event without info depends on stars alone.
        const bool open =
            IsUnlocked(event) || (event.GetInfo() != nullptr &&
                                  mContext.HasOpenGigWithSong(event.GetInfo()->GetSongId()));
        event.UpdateSongStatus(!open);
    }
}

int32_t CircuitCity::GetFans() const {
    // Fans are summed in 64 bits and clamped to INT32_MAX, so a large total cannot wrap to a
    // negative number.
    int64_t fans = 0;
    for (int32_t i = 0; i < mEvents.GetCount(); ++i) {
        for (int32_t instrument = 0; instrument < TWTypes::kInstrumentCount; ++instrument) {
            fans += mEvents[i]->GetFans(instrument);
        }
    }
    return fans > INT32_MAX ? INT32_MAX : static_cast<int32_t>(fans);
}

void CircuitCity::Reset() {
    for (int32_t i = 0; i < mEvents.GetCount(); ++i) {
        mEvents[i]->Reset();
    }
}

void CircuitCity::Write(FileSegmentStream& segment) const {
    for (int32_t i = 0; i < mEvents.GetCount(); ++i) {
        mEvents[i]->Write(segment);
    }
}

void CircuitCity::Read(FileSegmentStream& segment) {
    // Only the events' own data goes through the stream; the list of events is neither written nor
    // read.
    for (int32_t i = 0; i < mEvents.GetCount(); ++i) {
        mEvents[i]->Read(segment);
    }
}
