#include "game/TarnwickEventsTracker.h"

#include <cstddef>

void TarnwickEventsTracker::LogEvent(int32_t id, int32_t first, const String& firstText,
                                     int32_t second, const String& secondText) {
    if (mEvents.size() >= static_cast<std::size_t>(kKeptEvents)) {
        mEvents.erase(mEvents.begin());
    }
    mEvents.push_back(Event{id, first, firstText, second, secondText});
}

String TarnwickEventsTracker::GetEventStartConditionString(int32_t condition) {
    return condition == 0 ? String(u"Normal") : condition == 1 ? String(u"Restart") : String();
}
