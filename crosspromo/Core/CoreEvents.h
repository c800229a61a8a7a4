#pragma once

#include <cstdint>

// The touch event queue of the screen: one slot per event type (1 down, 2 up, 3 moved; types
// up to 8 are accepted), read once per frame in a fixed order of types. A second event of a
// type already pending is dropped, so the moves between two frames collapse to the first.
namespace moregames {

struct Core_EventInfo {
    uint32_t type = 0; // 0 none, 1 touch down, 2 touch up, 3 touch moved
    float dx = 0.0f;
    float dy = 0.0f;
    float distance = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
};

constexpr uint32_t kCoreEventNone = 0;
constexpr uint32_t kCoreEventTouchDown = 1;
constexpr uint32_t kCoreEventTouchUp = 2;
constexpr uint32_t kCoreEventTouchMoved = 3;

// Creates the session's memory budget (16 MiB) and empties the queue.
void Core_InitHandler();
void Core_AddEvent(const Core_EventInfo& event);

// Whether the screen's event queue and touch handlers trace what they do on standard output
// ("Core_AddEvent: ...", "Core_Events: ..."); off unless the program runs verbose.
void Core_SetTracing(bool on);
bool Core_IsTracing();
// Moves the first pending event (types 8, 6, 7, 1, 4, 5, 3, 2) into the current event and
// returns its type; with nothing pending the type becomes 0 and the rest stays.
uint32_t Core_GetNextEvent();
Core_EventInfo Core_GetCurrentEventInfo();

} // namespace moregames
