/*
 * Keeps at most one pending touch event per type in a slot array indexed by the type, and hands
 * them out one at a time in a fixed priority order; the event handed out stays readable as the
 * current event until the next read.
 */
#include "crosspromo/Core/CoreEvents.h"

#include <cstdio>

#include "crosspromo/Core/CoreMemory.h"

namespace moregames {

namespace {

// Nine slots let types 1 to 8 index directly; slot 0 is never filled, since a type of 0 marks a
// slot as empty.
constexpr uint32_t kSlotCount = 9;
Core_EventInfo gEventSlots[kSlotCount];
Core_EventInfo gCurrentEvent;
bool gTracing = false;

// A trace line, printed only while tracing.
template <class... Args> void Trace(const char* format, Args... args) {
    if (gTracing) {
        std::printf(format, args...);
    }
}

} // namespace

void Core_SetTracing(bool on) {
    gTracing = on;
}

bool Core_IsTracing() {
    return gTracing;
}

void Core_InitHandler() {
    Core_MemoryInit(kCoreMemoryBudget);
    for (Core_EventInfo& slot : gEventSlots) {
        slot = Core_EventInfo{};
    }
}

void Core_AddEvent(const Core_EventInfo& event) {
    if (event.type == 0 || event.type >= kSlotCount) {
        Trace("Core_AddEvent: ** did not add %u\n", event.type);
        return;
    }
    Core_EventInfo& slot = gEventSlots[event.type];
    // When a slot is taken, the new event of that type is dropped and the earlier one is kept.
    if (slot.type != 0) {
        Trace("Core_AddEvent: ** duplicate event %u\n", event.type);
        return;
    }
    slot = event;
    Trace("Core_AddEvent: %u\n", event.type);
}

uint32_t Core_GetNextEvent() {
    static constexpr uint32_t kOrder[] = {8, 6, 7, 1, 4, 5, 3, 2};
    gCurrentEvent.type = 0;
    for (uint32_t type : kOrder) {
        if (gEventSlots[type].type != 0) {
            gCurrentEvent = gEventSlots[type];
            // Emptying the slot lets the next event of this type be queued and keeps this event
            // from being returned twice.
            gEventSlots[type] = Core_EventInfo{};
            break;
        }
    }
    return gCurrentEvent.type;
}

Core_EventInfo Core_GetCurrentEventInfo() {
    return gCurrentEvent;
}

} // namespace moregames
