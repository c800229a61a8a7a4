#pragma once

#include <cstdint>
#include <vector>

#include "framework/SingleInstance.h"
#include "framework/String.h"

// The game's usage-event layer, created once by the game's registry and reached through Get().
// For now events are kept in memory only (the most recent 64), nothing is classified, stored
// or sent, and sending requests are only counted.
class TarnwickEventsTracker : public SingleInstance<TarnwickEventsTracker> {
public:
    static constexpr int32_t kKeptEvents = 64;

    struct Event {
        int32_t id;
        int32_t first;
        String firstText;
        int32_t second;
        String secondText;
    };

    TarnwickEventsTracker() = default;
    virtual ~TarnwickEventsTracker() = default;

    void Init() { mInitialized = true; }
    void ApplicationLaunched() { mLaunched = true; }
    void LogEvent(int32_t id, int32_t first, const String& firstText, int32_t second,
                  const String& secondText);
    void SendEventsToServer() { ++mSendRequests; }
    void Terminate() {}
    // 0 "Normal", 1 "Restart"; anything else gives an empty text.
    static String GetEventStartConditionString(int32_t condition);

    bool IsInitialized() const { return mInitialized; }
    bool IsLaunched() const { return mLaunched; }
    int32_t GetSendRequestCount() const { return mSendRequests; }
    const std::vector<Event>& GetEvents() const { return mEvents; }

private:
    std::vector<Event> mEvents;
    int32_t mSendRequests = 0;
    bool mInitialized = false;
    bool mLaunched = false;
};
