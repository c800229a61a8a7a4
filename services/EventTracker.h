#pragma once

#include <cstdint>

class String;

// The framework's usage-event tracker as the game uses it: it keeps time-stamped events in
// the data folder and sends them to the content server in batches. Main thread only.
class EventTracker {
public:
    virtual ~EventTracker() = default;

    // Stores the settings: the enabled flag, the size of the per-type counter, the most
    // events queued, priority mode, timer off (events leave only on SendEventsToServer) and
    // `periodMs`, the time between automatic sends with the timer on. Disabled, the tracker
    // drops every queued and stored event and keeps none from then on; enabled with nothing
    // queued, it takes back the stored events.
    virtual void ConfigureParameters(bool enabled, int32_t counterSize, int32_t limit,
                                     bool priorityMode, bool timerOff, int32_t periodMs) = 0;
    // While enabled, queues one event (texts cut to 20 characters) with its priority class.
    virtual void LogEvent(int32_t id, int32_t key1, const String& value1, int32_t key2,
                          const String& value2, int32_t priorityClass, bool flag) = 0;
    // Whether the most recent stored event has that id.
    virtual bool IsLastEventLoggedOfType(int32_t id) const = 0;
    // Sends the queued events now.
    virtual void SendEventsToServer() = 0;
    // Stores every queued event and empties the queue.
    virtual void Terminate() = 0;
};
