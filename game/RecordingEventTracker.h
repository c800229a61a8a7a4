#pragma once

#include <cstdint>
#include <vector>

#include "framework/String.h"
#include "services/EventTracker.h"

// The usage-event tracker of this build: it records what the game logs, in memory, and sends
// nothing. It behaves as the tracker's contract says as far as the game can see: disabled it
// drops its events and records none; texts are cut to 20 characters; events survive
// Terminate (they count as stored), so a later launch in the same process sees the last
// stored event. Enabled until configured otherwise. Main thread only.
class RecordingEventTracker : public EventTracker {
public:
    static constexpr int32_t kMaxTextLength = 20;

    struct Event {
        int32_t id;
        int32_t key1;
        String value1;
        int32_t key2;
        String value2;
        int32_t priorityClass;
    };

    struct Configuration {
        bool enabled = true;
        int32_t capacity = 0;
        int32_t counterTableSize = 0;
        bool option1 = false;
        bool option2 = false;
        int32_t periodMs = 0;
    };

    void ConfigureParameters(bool enabled, int32_t capacity, int32_t counterTableSize, bool option1,
                             bool option2, int32_t periodMs) override;
    void LogEvent(int32_t id, int32_t key1, const String& value1, int32_t key2,
                  const String& value2, int32_t priorityClass, bool flag) override;
    bool IsLastEventLoggedOfType(int32_t id) const override;
    void SendEventsToServer() override { ++mSendRequests; }
    void Terminate() override { ++mTerminations; }

    const std::vector<Event>& GetEvents() const { return mEvents; }
    // The ids in the order logged.
    std::vector<int32_t> GetEventIds() const;
    const Configuration& GetConfiguration() const { return mConfiguration; }
    // Whether ConfigureParameters was called.
    bool IsConfigured() const { return mConfigured; }
    int32_t GetSendRequests() const { return mSendRequests; }
    int32_t GetTerminations() const { return mTerminations; }
    void Clear() { mEvents.clear(); }

private:
    std::vector<Event> mEvents;
    Configuration mConfiguration;
    bool mConfigured = false;
    int32_t mSendRequests = 0;
    int32_t mTerminations = 0;
};
