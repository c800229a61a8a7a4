/*
 * Holds pending OS events in a fixed array, shared by posting threads and the main thread under
 * one mutex, with the latest tilt reading and the accelerometer listener beside it. ProcessEvents
 * takes the front event under the lock and dispatches it with the lock released. Dispatch routes
 * by type to the pen manager, keyboard manager, accelerometer listener, key sink or handler.
 * Suspend and quit skip the queue. A save-and-restore scope publishes the dispatched touch's time
 * to GetInputEventTime.
 */
#include "framework/EventQueue.h"

#include <mutex>

#include "framework/Accelerometer.h"
#include "framework/Device.h"
#include "framework/KeyManager.h"
#include "framework/PenManager.h"

namespace {

// A constant-initialised mutex: ready before any static constructor or OS callback posts.
std::mutex gEventLock;
IPhoneEvent gEventsQueue[kEventQueueCapacity];
int32_t gEventsCount = 0;
float gAccelEventParams[3] = {0.0f, 0.0f, 0.0f};
bool gAccelerometerSetForCurrentFrame = false;
VnAccelerometerIPhoneImp* gAccelerometerListener = nullptr;
EventHandler* gHandler = nullptr;
KeyEventSink gKeySink = nullptr;

// The input event being handled on the main thread (see InputEventTimeScope).
bool gHasInputTime = false;
int32_t gInputTime = 0;

// Appends under the lock already held; false when the queue is full.
bool AppendLocked(int32_t type, int32_t a, int32_t b, int32_t time) {
    if (gEventsCount >= kEventQueueCapacity) {
        return false;
    }
    gEventsQueue[gEventsCount++] = IPhoneEvent{type, a, b, time};
    return true;
}

void DispatchPen(const IPhoneEvent& event) {
    int16_t x = 0;
    int16_t y = 0;
    UnpackPenEventPosition(event.a, x, y);
    // The pen number is the low byte of b, read as signed.
    const auto pen = static_cast<signed char>(event.b & 0xFF);
    VnPenManager* pens = VnPenManager::Get();
    // Set before the manager call so GetInputEventTime reports this event's time during it; the
    // earlier value comes back when the scope ends.
    const InputEventTimeScope at(event.time);
    switch (event.type) {
    case kEventPenDown:
        pens->OnPenDown(x, y, pen);
        break;
    case kEventPenDrag:
        pens->OnPenDrag(x, y, pen);
        break;
    default:
        pens->OnPenUp(x, y, pen);
        break;
    }
}

void Dispatch(const IPhoneEvent& event) {
    switch (event.type) {
    case kEventAcceleration: {
        FVec3T<float> values;
        VnAccelerometerIPhoneImp* listener = nullptr;
        {
            // The reading is copied and the flag cleared under the lock, so a later reading queues
            // a fresh event rather than updating one already taken off. The listener is then
            // called unlocked, so it may post.
            std::lock_guard<std::mutex> lock(gEventLock);
            values =
                FVec3T<float>(gAccelEventParams[0], gAccelEventParams[1], gAccelEventParams[2]);
            gAccelerometerSetForCurrentFrame = false;
            listener = gAccelerometerListener;
        }
        if (listener != nullptr) {
            listener->UpdateAccelerometerValues(values);
        }
        break;
    }
    case kEventPenDown:
    case kEventPenDrag:
    case kEventPenUp:
        DispatchPen(event);
        break;
    case kEventKeyboardClosed:
        VnKeyManager::GetInstance()->EnableOnScreenKeyboard(false);
        break;
    case kEventKey:
        if (KeyEventSink sink = gKeySink) {
            sink(event.a, event.b != 0);
        }
        break;
    default:
        // Only types 4 to 15 reach the handler; any other value is dropped.
        if (event.type >= kEventOrientation && event.type <= kEventLowMemory && gHandler) {
            gHandler->OnEvent(event);
        }
        break;
    }
}

} // namespace

void SetKeyEventSink(KeyEventSink sink) {
    gKeySink = sink;
}

KeyEventSink GetKeyEventSink() {
    return gKeySink;
}

void SetEventHandler(EventHandler* handler) {
    gHandler = handler;
}

EventHandler* GetEventHandler() {
    return gHandler;
}

InputEventTimeScope::InputEventTimeScope(int32_t time)
    : mHadTime(gHasInputTime), mTime(gInputTime) {
    // The time is stored even for kNoEventTime, but the flag makes GetInputEventTime ignore it.
    gHasInputTime = time != kNoEventTime;
    gInputTime = time;
}

InputEventTimeScope::~InputEventTimeScope() {
    gHasInputTime = mHadTime;
    gInputTime = mTime;
}

bool GetInputEventTime(int32_t& time) {
    if (!gHasInputTime) {
        return false;
    }
    time = gInputTime;
    return true;
}

int AddEvent(IPhoneEventType type, int32_t a, int32_t b) {
    return AddEventAt(type, a, b, kNoEventTime);
}

int AddEventAt(IPhoneEventType type, int32_t a, int32_t b, int32_t time) {
    // Runs on the posting thread without the lock and returns 0, as nothing is queued.
    if (type == kEventQuitRequest) {
        if (gHandler != nullptr) {
            gHandler->OnQuitRequest();
        }
        return 0;
    }
    if (type == kEventSuspend) {
        if (gHandler != nullptr) {
            gHandler->OnSuspendEvent();
        }
        return 0;
    }
    std::lock_guard<std::mutex> lock(gEventLock);
    return AppendLocked(type, a, b, time) ? 1 : 0;
}

void AddAccelerationEvent(float x, float y, float z) {
    std::lock_guard<std::mutex> lock(gEventLock);
    gAccelEventParams[0] = x;
    gAccelEventParams[1] = y;
    gAccelEventParams[2] = z;
    if (gAccelerometerSetForCurrentFrame) {
        return; // the waiting event delivers these newer values
    }
    // When the queue is full the flag stays false, so the next reading tries to append again.
    if (AppendLocked(kEventAcceleration, 0, 0, kNoEventTime)) {
        gAccelerometerSetForCurrentFrame = true;
    }
}

void ProcessEvents() {
    // The lock is released around each dispatch, so a dispatch may post (the new event is
    // appended and drained in this same call) and other threads are never held up by it.
    for (;;) {
        IPhoneEvent event;
        {
            std::lock_guard<std::mutex> lock(gEventLock);
            if (gEventsCount <= 0) {
                return;
            }
            // Taking the front and shifting the rest down keeps arrival order.
            event = gEventsQueue[0];
            for (int32_t i = 1; i < gEventsCount; ++i) {
                gEventsQueue[i - 1] = gEventsQueue[i];
            }
            --gEventsCount;
        }
        Dispatch(event);
    }
}

int GetEventCount() {
    std::lock_guard<std::mutex> lock(gEventLock);
    return gEventsCount;
}

void ClearEvents() {
    std::lock_guard<std::mutex> lock(gEventLock);
    gEventsCount = 0;
    // Cleared too, or the next reading would take an acceleration event to be waiting and never
    // queue one.
    gAccelerometerSetForCurrentFrame = false;
}

int32_t PackPenEventPosition(int x, int y) {
    // x is clamped to int16 so its low 16 bits unpack to the same value, and y to 0..32767 so it
    // never sets bit 15. Example: (-1, 5) packs to 0xFFFF0005 and unpacks to x -1, y 5; (40000,
    // -3) packs as (32767, 0).
    if (x < -32768) {
        x = -32768;
    } else if (x > 32767) {
        x = 32767;
    }
    if (y < 0) {
        y = 0;
    } else if (y > 32767) {
        y = 32767;
    }
    return static_cast<int32_t>((static_cast<uint32_t>(x) << 16) | static_cast<uint32_t>(y));
}

void UnpackPenEventPosition(int32_t a, int16_t& x, int16_t& y) {
    x = static_cast<int16_t>(a >> 16);
    y = static_cast<int16_t>(a & 0xFFFF);
}

void IPhone_SetAccelerometerListener(VnAccelerometerIPhoneImp* listener) {
    std::lock_guard<std::mutex> lock(gEventLock);
    gAccelerometerListener = listener;
}

VnAccelerometerIPhoneImp* IPhone_GetAccelerometerListener() {
    std::lock_guard<std::mutex> lock(gEventLock);
    return gAccelerometerListener;
}
