/*
 * Stores each logged event in a vector while the configuration is enabled, with both texts cut to
 * kMaxTextLength. Queries are answered from that vector.
 */
#include "game/RecordingEventTracker.h"

namespace {

// Example: a 25-character text keeps its first 20 characters; one of 20 or fewer is returned
// whole.
String Cut(const String& text) {
    return text.GetLength() > RecordingEventTracker::kMaxTextLength
               ? text.Substring(0, RecordingEventTracker::kMaxTextLength)
               : text;
}

} // namespace

void RecordingEventTracker::ConfigureParameters(bool enabled, int32_t capacity,
                                                int32_t counterTableSize, bool option1,
                                                bool option2, int32_t periodMs) {
    mConfiguration = {enabled, capacity, counterTableSize, option1, option2, periodMs};
    mConfigured = true;
    if (!enabled) {
        // Disabling drops what was recorded, so re-enabling starts from an empty list.
        mEvents.clear();
    }
}

void RecordingEventTracker::LogEvent(int32_t id, int32_t key1, const String& value1, int32_t key2,
                                     const String& value2, int32_t priorityClass, bool) {
    // The final flag is not stored; only the enabled setting decides whether an event is kept.
    if (mConfiguration.enabled) {
        mEvents.push_back({id, key1, Cut(value1), key2, Cut(value2), priorityClass});
    }
}

bool RecordingEventTracker::IsLastEventLoggedOfType(int32_t id) const {
    return !mEvents.empty() && mEvents.back().id == id;
}

std::vector<int32_t> RecordingEventTracker::GetEventIds() const {
    std::vector<int32_t> ids;
    for (const Event& event : mEvents) {
        ids.push_back(event.id);
    }
    return ids;
}
