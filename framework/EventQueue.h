#pragma once

#include <climits>
#include <cstdint>

// The OS event queue: every OS callback becomes a small fixed-size record posted here, and
// the frame drains the queue at its start. Acceleration, pens and the keyboard-closed event
// go straight to their framework managers and keys to the application's OS key entry (so a
// key posted during a tick arrives at the start of the next frame); every other type goes to
// the installed handler (the frame bridge of the phone layer). Suspend and quit requests are
// never queued: they run at once inside AddEvent.
enum IPhoneEventType : int32_t {
    kEventAcceleration = 0,
    kEventPenDown = 1,
    kEventPenDrag = 2,
    kEventPenUp = 3,
    kEventOrientation = 4,
    kEventSuspend = 5,
    kEventResume = 6,
    kEventVideoEnded = 7,
    kEventKeyboardClosed = 8,
    kEventSocialLogin = 9,
    kEventSocialPermission = 10,
    kEventMailFinished = 11,
    kEventCrossPromo = 12,
    kEventPushNotification = 13,
    kEventQuitRequest = 14,
    kEventLowMemory = 15,
    kEventKey = 16, // a: the OS key, b: 1 released, 0 pressed; to the key event sink
};

struct IPhoneEvent {
    int32_t type;
    int32_t a;
    int32_t b;
    int32_t time; // when the OS saw it (GetTimeMs), or kNoEventTime; presses are judged then
};

// The time of an event whose moment is not known (a scripted step: it happens at the frame).
constexpr int32_t kNoEventTime = INT32_MIN;

constexpr int kEventQueueCapacity = 100;

// Receives the events the queue does not hand to a framework manager itself.
class EventHandler {
public:
    virtual ~EventHandler() = default;
    // A drained event of a type other than 0-3 and 8 (called without the queue's lock).
    virtual void OnEvent(const IPhoneEvent& event) = 0;
    // Type 5, at once.
    virtual void OnSuspendEvent() = 0;
    // Type 14, at once.
    virtual void OnQuitRequest() = 0;
};

// Installs the handler (null removes it). Without one, the events it would receive are
// dropped when drained, and suspend and quit requests do nothing.
void SetEventHandler(EventHandler* handler);
EventHandler* GetEventHandler();

// Where drained key events go: the application installs its OS key entry while it exists
// (so the queue knows nothing of the application). Without one, key events are dropped.
using KeyEventSink = void (*)(int32_t key, bool released);
void SetKeyEventSink(KeyEventSink sink);
KeyEventSink GetKeyEventSink();

// Posts an event; 1 when it was queued, 0 when it ran at once or the queue was full. AddEventAt
// stamps it with the moment (GetTimeMs) the OS tells it happened.
int AddEvent(IPhoneEventType type, int32_t a, int32_t b);
int AddEventAt(IPhoneEventType type, int32_t a, int32_t b, int32_t time);

// The moment (GetTimeMs) of the touch or key being handled: set while a pen event is
// dispatched and while the shell hands a key over, so that a press is judged at the time it
// was made, not at the frame that handles it. False when no such event is being handled.
bool GetInputEventTime(int32_t& time);
// Marks the touch or key handled inside its scope as made at `time` (scopes nest; with
// kNoEventTime it has no moment and is judged at the frame).
class InputEventTimeScope {
public:
    explicit InputEventTimeScope(int32_t time);
    ~InputEventTimeScope();
    InputEventTimeScope(const InputEventTimeScope&) = delete;
    InputEventTimeScope& operator=(const InputEventTimeScope&) = delete;

private:
    bool mHadTime;
    int32_t mTime;
};

// Records a tilt reading; at most one acceleration event waits in the queue, and it
// delivers the latest reading.
void AddAccelerationEvent(float x, float y, float z);

// Drains the queue, oldest first. An event posted while draining (by a dispatch or by
// another thread) is appended and handled before this returns.
void ProcessEvents();

// How many events wait; empties the queue and the acceleration flag (tests, shutdown).
int GetEventCount();
void ClearEvents();

// The packed position of a pen event: x << 16 | y, with x kept to int16 and y to 0..32767.
int32_t PackPenEventPosition(int x, int y);
void UnpackPenEventPosition(int32_t a, int16_t& x, int16_t& y);

class VnAccelerometerIPhoneImp;
// The back end that receives acceleration events (set by its constructor).
void IPhone_SetAccelerometerListener(VnAccelerometerIPhoneImp* listener);
VnAccelerometerIPhoneImp* IPhone_GetAccelerometerListener();
