/*
 * Keeps one tracker that queues usage events, sends them as a JSON batch through the shared
 * content-server client, and saves unsent ones in the data folder's store between runs. Events
 * enter through LogEvent, which diverts them to mPending while a batch is out and otherwise passes
 * them to Enqueue, where overwriting, the queue limit and the purge count apply. Sends start from
 * OnTime (timer on) or SendEvents (timer off), possibly after a user-id request or an idle wait,
 * and OnMsg ends them. ConfigureParameters must come first, since the tracker starts disabled and
 * ignores logging until then; Terminate writes the store.
 */
#include "services/VnEventTrackerManager.h"

#include <algorithm>
#include <cstdio>

#include "application/Application.h"
#include "framework/BlJson.h"
#include "framework/BlJsonWriter.h"
#include "framework/DataFolderLock.h"
#include "framework/Date.h"
#include "framework/Device.h"
#include "framework/FileStream.h"
#include "framework/VnMath.h"
#include "graphics/Messages.h"
#include "services/VnMTXRequest.h"
#include "services/VnMTXServer.h"

namespace {

// Set by GetInstance, and cleared by DestroyInstance or by the destructor of the tracker it points
// to.
VnEventTrackerManager* gTracker = nullptr;

// Widens each byte to one UTF-16 unit through unsigned char, so a byte above 127 keeps its value
// instead of turning negative; used only for the formatted digit texts.
String FromAscii(const char* text) {
    String out;
    for (const char* c = text; *c != 0; ++c) {
        out += String::FromChar(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    }
    return out;
}

// Keeps at most kMaxValueLength (20) units: a 25-unit value becomes its first 20, and shorter ones
// are returned whole.
String Cut(const String& text) {
    return text.GetLength() > VnEventTrackerManager::kMaxValueLength
               ? text.Substring(0, VnEventTrackerManager::kMaxValueLength)
               : text;
}

BlString Bl(const String& text) {
    return BlString(text.GetData());
}

// A decimal text as a number for the batch; 0 when it is no number.
double NumberOf(const String& text) {
    const int32_t length = text.GetLength();
    // Texts longer than 18 characters give 0, which keeps ToLong64 within a 64-bit integer, since
    // eighteen nines is below 2^63.
    bool digits = length > 0 && length <= 18;
    for (int32_t i = 0; digits && i < length; ++i) {
        const char16_t c = text.GetCharAt(i);
        // A minus is allowed only in front and never alone: "-12" gives -12, while "-", "12a" and
        // the empty text give 0.
        digits = (c >= u'0' && c <= u'9') || (i == 0 && c == u'-' && length > 1);
    }
    return digits ? static_cast<double>(text.ToLong64()) : 0.0;
}

} // namespace

VnEventTrackerManager* VnEventTrackerManager::GetInstance() {
    if (gTracker == nullptr) {
        gTracker = new VnEventTrackerManager();
    }
    return gTracker;
}

void VnEventTrackerManager::DestroyInstance() {
    delete gTracker;
    gTracker = nullptr;
}

// The session id is the local time as 14 digits followed by ten draws of Rand modulo 10. Events of
// one run share it, and Enqueue merges only with events that carry it.
VnEventTrackerManager::VnEventTrackerManager() {
    const TimeData now;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%4d%02d%02d%02d%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    mSessionId = FromAscii(digits);
    for (int i = 0; i < 10; ++i) {
        mSessionId += String(VnMath::Rand(false) % 10);
    }
    // The timer interval counts from construction until the first configuration or send.
    mLastSendTime = Application::GetRealTime();
}

VnEventTrackerManager::~VnEventTrackerManager() {
    // Detaches from the shared client so that it never calls back into a deleted tracker. The idle
    // wait is cancelled, and the listener is cleared only if it is still this tracker.
    UnRegisterInGlobalTime();
    if (VnMTServer* client = VnMTServer::Peek()) {
        client->CancelWhenIdle(this);
        if (client->GetListener() == this) {
            client->SetListener(nullptr);
        }
    }
    // A tracker deleted directly also leaves GetInstance able to make a new one.
    if (gTracker == this) {
        gTracker = nullptr;
    }
}

String VnEventTrackerManager::Timestamp() {
    const TimeData now;
    char text[32];
    std::snprintf(text, sizeof text, "%4d%02d%02d_%02d%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    return FromAscii(text);
}

String VnEventTrackerManager::StorePath() const {
    return Application::GetDataDir() + kStoreName;
}

void VnEventTrackerManager::ConfigureParameters(bool enabled, int32_t counterSize, int32_t limit,
                                                bool priorityMode, bool timerOff,
                                                int32_t intervalMs) {
    mEnabled = enabled;
    // A limit below 1 is raised to 1, so a full queue always has an event for OnQueueFull to look
    // at.
    mLimit = std::max(limit, 1);
    mPriorityMode = priorityMode;
    mTimerOff = timerOff;
    mIntervalMs = intervalMs;
    // Restarts the automatic-send interval from this call.
    mLastSendTime = Application::GetRealTime();
    mCounter.Reserve(counterSize);
    // The store of a data folder another program holds is that program's: its events are
    // neither taken nor deleted here, and this run's are kept in memory alone.
    const bool ownsStore = DataFolderLock::MayWrite();
    // Turning tracking off discards the store (when owned), the queue, the pending list, and any
    // send waiting for the client to be idle.
    if (!enabled) {
        if (ownsStore) {
            FileStream::FileDelete(StorePath());
        }
        mStoreHoldsQueued = false;
        mQueue.clear();
        mPending.clear();
        if (mSendScheduled) {
            mSendScheduled = false;
            if (VnMTServer* client = VnMTServer::Peek()) {
                client->CancelWhenIdle(this);
            }
        }
    } else if (ownsStore && mQueue.empty() && FileStream::FileExists(StorePath())) {
        ReloadStore();
    }
    // Must follow the assignments above, as it reads mEnabled and mTimerOff.
    UpdateTimerRegistration();
}

void VnEventTrackerManager::UpdateTimerRegistration() {
    if (mEnabled && !mTimerOff) {
        RegisterInGlobalTime();
    } else {
        UnRegisterInGlobalTime();
    }
}

void VnEventTrackerManager::ReloadStore() {
    FileStream store(StorePath(), FileStream::kRead, 1024, true);
    int32_t reloaded = 0;
    if (store.IsValid()) {
        // Events are read back to back until the end. Each one goes through LogEvent, so the
        // limit, overwrite and purge rules apply to reloaded events just as to new ones.
        while (store.GetPosition() < store.GetSize()) {
            EventPtr event(new TrackingEvent());
            if (!event->Read(store)) {
                break; // a cut event: the ones before it are kept
            }
            LogEvent(event.release());
            ++reloaded;
        }
    }
    store.Close();
    // The file keeps its events until they are delivered or the store is written anew, so a
    // run that ends without writing it (killed, or its write failing) loses none of them. A
    // store that gave nothing back holds nothing worth keeping; one that could not be opened
    // (no plain file at its path, too many files open) is not known to be empty, and stays.
    mStoreHoldsQueued = reloaded > 0;
    // An open error of 0 means the file was opened, so only an opened store that yielded no event
    // is deleted.
    if (!mStoreHoldsQueued && store.GetOpenError() == 0) {
        FileStream::FileDelete(StorePath());
    }
}

TrackingEvent* VnEventTrackerManager::CreateEvent(int32_t type, int32_t keyType1,
                                                  const String& value1, int32_t keyType2,
                                                  const String& value2, int32_t priority,
                                                  bool overwrite) {
    // The step is the counter's value for this type, taken when the event is made.
    const int32_t step = mCounter.Count(type);
    return new TrackingEvent(type, keyType1, Cut(value1), keyType2, Cut(value2), Timestamp(),
                             mSessionId, step, priority, overwrite);
}

void VnEventTrackerManager::LogEvent(int32_t type, int32_t keyType1, const String& value1,
                                     int32_t keyType2, const String& value2, int32_t priority,
                                     bool overwrite) {
    if (!mEnabled) {
        return;
    }
    LogEvent(CreateEvent(type, keyType1, value1, keyType2, value2, priority, overwrite));
}

void VnEventTrackerManager::LogEvent(TrackingEvent* event) {
    // Ownership is taken first, so an event passed while disabled, or while a batch is out, is
    // never leaked.
    EventPtr owned(event);
    if (!mEnabled || owned == nullptr) {
        return;
    }
    // While a batch is out, the queue is the batch's content. New events wait in mPending until
    // OnMsg ends the batch and requeues them.
    if (mState == kBatchOut) {
        mPending.push_back(std::move(owned));
        return;
    }
    Enqueue(std::move(owned));
}

void VnEventTrackerManager::Enqueue(EventPtr event) {
    bool merged = false;
    // An overwritable event only updates the step of the first queued event of its type from this
    // session, and is then destroyed. Queued events from another session are left alone.
    if (event->CanOverwriteSameEventType()) {
        for (EventPtr& queued : mQueue) {
            if (queued->GetEventType() == event->GetEventType() &&
                queued->GetSession() == mSessionId) {
                queued->SetStep(event->GetStep());
                merged = true;
                break;
            }
        }
    }
    if (!merged) {
        if (static_cast<int32_t>(mQueue.size()) < mLimit) {
            mQueue.push_back(std::move(event));
        } else {
            OnQueueFull(std::move(event));
        }
    }
    // The test is size*5 >= limit*4, done in 64 bits so the product cannot overflow. With a limit
    // of 100 the message goes at the 80th queued event; with a limit of 1, at the first.
    // mNearFullSent holds it back until a delivered batch clears it.
    if (!mNearFullSent &&
        static_cast<int64_t>(mQueue.size()) * 5 >= static_cast<int64_t>(mLimit) * 4) {
        mNearFullSent = true;
        if (Application* app = Application::GetInstance()) {
            app->SendMsg(nullptr, FrameworkMsg::kTrackerNearlyFull, 0);
        }
    }
}

void VnEventTrackerManager::OnQueueFull(EventPtr event) {
    // In priority mode the event with the largest priority value goes, and the strict comparison
    // keeps the first (oldest) of equals. The new event is always appended.
    if (mPriorityMode) {
        size_t largest = 0;
        for (size_t i = 1; i < mQueue.size(); ++i) {
            if (mQueue[i]->GetPriority() > mQueue[largest]->GetPriority()) {
                largest = i;
            }
        }
        mQueue.erase(mQueue.begin() + static_cast<std::ptrdiff_t>(largest));
        mQueue.push_back(std::move(event));
    } else {
        // Otherwise the oldest event gives way only when some queued priority value is at least
        // the new one's; if none is, the new event is dropped here. Example: with queued
        // priorities 3 and 5, a new 4 removes the front event and is appended, while a new 6 is
        // dropped.
        const bool replaceable =
            std::any_of(mQueue.begin(), mQueue.end(), [&](const EventPtr& queued) {
                return queued->GetPriority() >= event->GetPriority();
            });
        if (replaceable) {
            mQueue.pop_front();
            mQueue.push_back(std::move(event));
        }
    }
    // The drop is counted whether the new event or a queued one was lost.
    CountPurge();
}

void VnEventTrackerManager::CountPurge() {
    // The first drop makes the purge event with value "1"; later drops set its value and step to
    // the counter's value for the purge type. It is kept outside the queue, so the limit and
    // overwrite rules never touch it.
    if (mPurge == nullptr) {
        mPurge.reset(CreateEvent(kPurgeEventType, 5, String(u"1"), 0, String(), 0, false));
        return;
    }
    const int32_t count = mCounter.Count(kPurgeEventType);
    mPurge->SetEventValue01(String(count));
    mPurge->SetStep(count);
}

bool VnEventTrackerManager::IsLastEventLoggedOfType(int32_t type) const {
    // Returns false on an empty queue; pending events are not considered.
    return !mQueue.empty() && mQueue.back()->GetEventType() == type;
}

const TrackingEvent* VnEventTrackerManager::GetQueuedEvent(int32_t index) const {
    // Out-of-range indexes, negative ones included, give null.
    return index >= 0 && index < GetQueuedCount() ? mQueue[static_cast<size_t>(index)].get()
                                                  : nullptr;
}

bool VnEventTrackerManager::SendEvents() {
    // Only the manual mode (timer off) sends from here, and a send that is already out, waiting
    // for a user id or scheduled is never started twice.
    if (!mTimerOff || !mEnabled || mState != kIdle || mSendScheduled) {
        return false;
    }
    StartSend();
    return true;
}

void VnEventTrackerManager::StartSend() {
    VnMTServer* client = VnMTXServer::GetInstance();
    if (client->IsBusy()) {
        // Another user's request runs: its listener and catalogue are left alone.
        mSendScheduled = true;
        client->WhenIdle(this);
        return;
    }
    // Without a user id, the id is requested with the device id, and OnMsg starts the send again
    // once the id arrives.
    if (client->GetUserId().IsEmpty()) {
        mState = kWaitingForUserId;
        client->Configure(String(), kClientTimeoutMs, kClientChunk);
        client->SetListener(this);
        client->Request(VnMTRequest::kUserId, VnDeviceImplementor::GetUniqueDeviceID().ToLong(),
                        false, 0, nullptr);
        return;
    }
    // With nothing queued no request is made and the interval restarts; a purge event on its own
    // waits for a queued event.
    if (mQueue.empty()) {
        mState = kIdle;
        mLastSendTime = Application::GetRealTime();
        return;
    }
    // The state is set before the request, so events logged from now on go to mPending and the
    // queue stays as it was sent.
    mState = kBatchOut;
    String batch = BuildBatch();
    client->Configure(String(), kClientTimeoutMs, kClientChunk);
    client->SetListener(this);
    client->Request(VnMTRequest::kLogEvents, -1, false, 0, &batch);
    // The interval counts from the start of the send, so after a failure the timer waits a full
    // interval before trying again.
    mLastSendTime = Application::GetRealTime();
}

void VnEventTrackerManager::OnContentServerIdle() {
    // If tracking was turned off or a send started meanwhile, nothing is sent.
    mSendScheduled = false;
    if (mEnabled && mState == kIdle) {
        StartSend();
    }
}

// Events follow in queue order with the purge event last. A key type of 0 or less leaves out both
// that key and its value.
String VnEventTrackerManager::BuildBatch() const {
    const VnMTServer* client = VnMTXServer::GetInstance();
    auto* root = new BlJsonObject();
    root->SetMember(BlString(u"hwId"), new BlJsonString(BlString(VnMTXRequest::kHardwareId)));
    root->SetMember(BlString(u"apiVer"), new BlJsonString(BlString(u"1.0.0")));
    root->SetMember(BlString(u"now_timestamp"), new BlJsonString(Bl(Timestamp())));
    // uid and sellId are sent as numbers, so a text that is not a plain decimal of up to 18
    // characters goes as 0.
    root->SetMember(BlString(u"uid"), new BlJsonNumber(NumberOf(client->GetUserId())));
    root->SetMember(BlString(u"sellId"), new BlJsonNumber(NumberOf(client->GetSellId())));
    root->SetMember(BlString(u"buildId"), new BlJsonString(Bl(Application::GetVersionString())));
    root->SetMember(BlString(u"firmwareVer"),
                    new BlJsonString(Bl(VnDeviceImplementor::GetFirmwareVersion())));
    auto* events = new BlJsonArray();
    auto add = [&](const TrackingEvent& event) {
        auto* object = new BlJsonObject();
        object->SetMember(BlString(u"eventType"), new BlJsonNumber(event.GetEventType()));
        if (event.GetEventKeyType01() > 0) {
            object->SetMember(BlString(u"eventKeyType01"),
                              new BlJsonNumber(event.GetEventKeyType01()));
            object->SetMember(BlString(u"eventValue01"),
                              new BlJsonString(Bl(event.GetEventValue01())));
        }
        if (event.GetEventKeyType02() > 0) {
            object->SetMember(BlString(u"eventKeyType02"),
                              new BlJsonNumber(event.GetEventKeyType02()));
            object->SetMember(BlString(u"eventValue02"),
                              new BlJsonString(Bl(event.GetEventValue02())));
        }
        object->SetMember(BlString(u"timestamp"), new BlJsonString(Bl(event.GetTimestamp())));
        object->SetMember(BlString(u"session"), new BlJsonString(Bl(event.GetSession())));
        object->SetMember(BlString(u"step"), new BlJsonNumber(event.GetStep()));
        events->Append(object);
    };
    for (const EventPtr& event : mQueue) {
        add(*event);
    }
    if (mPurge != nullptr) {
        add(*mPurge);
    }
    root->SetMember(BlString(u"events"), events);

    // The capacity is 315 characters per event plus 220. For example, ten queued events and a
    // purge event reserve 11*315+220 = 3685.
    const int32_t reserved = kBatchCharsPerEvent * GetQueuedCount() + kBatchChars +
                             (mPurge != nullptr ? kBatchCharsPerEvent : 0);
    BlString text;
    text.EnsureCapacity(reserved);
    BlJsonWriter().Write(root, text);
    delete root;
    return String(text.ToUtf16().GetData());
}

void VnEventTrackerManager::RequeuePending() {
    // The swap empties mPending before the events are logged again. With the state back at kIdle,
    // each one goes through Enqueue in the order it was logged.
    std::deque<EventPtr> pending;
    pending.swap(mPending);
    for (EventPtr& event : pending) {
        LogEvent(event.release());
    }
}

int32_t VnEventTrackerManager::OnMsg(Component*, int32_t id, int32_t param) {
    // Only content-server state changes are handled; any other message returns 0.
    if (id != FrameworkMsg::kContentServerState) {
        return 0;
    }
    switch (param) {
    case VnMTServer::kCompleted:
        // A completion counts as the user id only while the tracker asked for one, and as a
        // delivery only while its own batch is out.
        if (mState == kWaitingForUserId) {
            mState = kIdle;
            if (!VnMTXServer::GetInstance()->GetUserId().IsEmpty()) {
                StartSend();
            }
            return 1;
        }
        if (mState == kBatchOut) {
            // Once delivered, the queue and purge count are cleared, the near-full message may be
            // sent again, and the events logged meanwhile fill the emptied queue.
            mQueue.clear();
            mPurge.reset();
            if (mStoreHoldsQueued) {
                // The stored events went with the batch.
                FileStream::FileDelete(StorePath());
                mStoreHoldsQueued = false;
            }
            mNearFullSent = false;
            mState = kIdle;
            RequeuePending();
            return 1;
        }
        return 0; // no request of the tracker's own was out
    case VnMTServer::kFailed:
    case VnMTServer::kCancelled:
        // On failure or cancellation the queue is kept whole for the next send, and the pending
        // events join it behind the unsent ones.
        if (mState == kWaitingForUserId || mState == kBatchOut) {
            mState = kIdle;
            RequeuePending();
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

void VnEventTrackerManager::OnTime(int32_t, int32_t) {
    // Runs only in timer mode, with nothing out or scheduled.
    if (!mEnabled || mTimerOff || mState != kIdle || mSendScheduled) {
        return;
    }
    // Example: with an interval of 36000 and the last send at 1000, the first tick at a real time
    // of 37000 or later starts a send.
    if (Application::GetRealTime() - mLastSendTime >= mIntervalMs) {
        StartSend();
    }
}

void VnEventTrackerManager::Terminate() {
    if (!mEnabled) {
        return;
    }
    // A data folder held by another program is not written, so these events are lost.
    if (!DataFolderLock::MayWrite()) {
        mQueue.clear(); // nowhere to keep them: the folder is another program's
        mPending.clear();
        return;
    }
    // The buffer holds exactly the events written, however long their texts.
    int32_t bytes = mPurge != nullptr ? mPurge->GetStoredSize() : 0;
    for (const EventPtr& event : mQueue) {
        bytes += event->GetStoredSize();
    }
    for (const EventPtr& event : mPending) {
        bytes += event->GetStoredSize();
    }
    FileStream store(StorePath(), FileStream::kWrite, std::max(bytes, 1), true);
    // The order (purge event, then queue, then pending) is the order ReloadStore reads them back
    // in; on reload the purge event comes back as an ordinary queued event.
    if (mPurge != nullptr) {
        mPurge->Write(store);
    }
    for (const EventPtr& event : mQueue) {
        event->Write(store);
    }
    for (const EventPtr& event : mPending) {
        event->Write(store);
    }
    // A store that cannot be written leaves the file as it was, with what it held.
    if (store.Close()) {
        // After a good write the file holds the events being cleared here, so a later delivery
        // must not delete it through mStoreHoldsQueued.
        mStoreHoldsQueued = false;
    }
    mQueue.clear();
    mPending.clear();
}
