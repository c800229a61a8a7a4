#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "framework/String.h"
#include "graphics/Component.h"
#include "services/EventTracker.h"
#include "services/TrackingEvent.h"
#include "services/TrackingEventCounter.h"
#include "services/VnMTServer.h"

// The usage-event tracker: it queues small time-stamped events with priorities up to a
// limit, posts them in batches as JSON to the content server ("/tracking/api/core/logEvent"),
// and keeps unsent events across runs in the data folder's "tracking" file (a CRC-led
// FileStream: the events back to back, the purge event first). The game's classifier is its
// one user (through EventTracker).
//
// The queue: an overwritable event of a type already queued in this run only updates that
// event's step; a full queue drops, in priority mode, the queued event with the largest
// priority value (the oldest of equals) and always takes the new one, and otherwise drops
// the oldest event when some queued event is no more important than the new one, else the
// new one; every drop is counted in one purge event (type 70000) that travels last in the
// next batch. Reaching 80 % of the limit sends message -95 to the application once until a
// batch is delivered. Events logged while a batch is out wait in a pending list and are
// queued when the batch ends.
//
// The content-server client is shared: the tracker takes it (Configure, SetListener,
// Request) only when no other request runs, otherwise it waits for the client to be idle,
// so a pack download never loses its events and the catalogue is never emptied. It takes a
// completion as the delivery of its batch only while a batch of its own is out, and as the
// user id only while it asked for one. A store that fails its checksum or is cut short
// gives back the events read whole before the fault. The file stays on disk as long as the
// events it gave back are only in memory: it goes when they are delivered, and it is replaced
// when the store is written at the end of the run; a store that gave back nothing is deleted.
// While disabled every call is ignored. Main thread only.
class VnEventTrackerManager : public Component, public EventTracker, public VnMTServer::IdleWaiter {
public:
    enum State : int32_t { kIdle = 1, kBatchOut = 2, kWaitingForUserId = 3 };

    static constexpr int32_t kPurgeEventType = 70000;
    static constexpr int32_t kMaxValueLength = 20;
    static constexpr int32_t kBatchCharsPerEvent = 315;
    static constexpr int32_t kBatchChars = 220;
    static constexpr int32_t kClientTimeoutMs = 30000;
    static constexpr int32_t kClientChunk = 1000;
    static constexpr const char16_t* kStoreName = u"tracking";

    // The one tracker, created on first use.
    static VnEventTrackerManager* GetInstance();
    static void DestroyInstance();

    ~VnEventTrackerManager() override;

    // Enabled flag, counter size, the most events queued, priority mode, timer off, and the
    // interval between automatic sends (with the timer on).
    void ConfigureParameters(bool enabled, int32_t counterSize, int32_t limit, bool priorityMode,
                             bool timerOff, int32_t intervalMs) override;
    void LogEvent(int32_t type, int32_t keyType1, const String& value1, int32_t keyType2,
                  const String& value2, int32_t priority, bool overwrite) override;
    // Queues an event and takes it over.
    void LogEvent(TrackingEvent* event);
    bool IsLastEventLoggedOfType(int32_t type) const override;
    // With the timer off, tracking on and nothing out or waiting: starts (or, while the
    // client serves another request, schedules) a send and returns true; false otherwise.
    bool SendEvents();
    void SendEventsToServer() override { SendEvents(); }
    // Writes the store (not into a data folder another program holds) and empties the queue
    // and the pending list.
    void Terminate() override;

    void OnTime(int32_t total, int32_t elapsed) override;
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void OnDraw(DisplayContext&) const override {}
    void OnContentServerIdle() override;

    State GetState() const { return mState; }
    bool IsEnabled() const { return mEnabled; }
    const String& GetSessionId() const { return mSessionId; }
    int32_t GetQueuedCount() const { return static_cast<int32_t>(mQueue.size()); }
    const TrackingEvent* GetQueuedEvent(int32_t index) const;
    int32_t GetPendingCount() const { return static_cast<int32_t>(mPending.size()); }
    const TrackingEvent* GetPurgeEvent() const { return mPurge.get(); }
    bool IsSendScheduled() const { return mSendScheduled; }
    // The batch as it would be sent now.
    String BuildBatch() const;
    // "%4d%02d%02d_%02d%02d%02d" of the local time now.
    static String Timestamp();

private:
    VnEventTrackerManager();

    using EventPtr = std::unique_ptr<TrackingEvent>;

    TrackingEvent* CreateEvent(int32_t type, int32_t keyType1, const String& value1,
                               int32_t keyType2, const String& value2, int32_t priority,
                               bool overwrite);
    void Enqueue(EventPtr event);
    void OnQueueFull(EventPtr event);
    void CountPurge();
    void StartSend();
    void RequeuePending();
    void ReloadStore();
    String StorePath() const;
    void UpdateTimerRegistration();

    String mSessionId;
    std::deque<EventPtr> mQueue;
    std::deque<EventPtr> mPending;
    TrackingEventCounter mCounter;
    bool mEnabled = false;
    int32_t mLimit = 100;
    bool mPriorityMode = false;
    bool mTimerOff = true;
    int32_t mIntervalMs = 36000;
    int32_t mLastSendTime = 0;
    State mState = kIdle;
    EventPtr mPurge;
    bool mNearFullSent = false;
    bool mSendScheduled = false;
    // The store on disk holds events that were reloaded and not yet delivered or written anew.
    bool mStoreHoldsQueued = false;
};
