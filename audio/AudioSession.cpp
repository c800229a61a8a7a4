/*
 * Keeps the host audio session's state in file-level globals guarded by one mutex: the registered
 * listeners, the category, the active flag and one fault counter per call. Each call that changes
 * state first takes any injected fault for itself and, if one is set, returns its status without
 * changing anything. The Raise functions copy the listener list under the lock and call the
 * listeners after releasing it, so a listener may call back into the session, for example
 * RemoveListeners, without deadlocking. Reset returns everything to its starting values.
 */
#include "audio/AudioSession.h"

#include <mutex>

namespace {

struct Listener {
    AudioSessionInterruptionListener interruption = nullptr;
    AudioSessionPropertyListener property = nullptr;
    uint32_t propertyId = 0;
    void* user = nullptr;
};

struct Fault {
    AudioStatus status = kAudioOk;
    int count = 0;
};

std::mutex gLock;
std::vector<Listener> gListeners;
uint32_t gCategory = kAudioSessionCategorySoloAmbient;
bool gActive = false;
Fault gFaults[static_cast<int>(AudioSessionCall::Count)];

// A count of 0 means no fault. A positive count goes down by one with each failed call, while a
// negative count is never decremented, so the call keeps failing until the fault is replaced.
// Example: count 2 fails two calls, then the third returns kAudioOk.
AudioStatus TakeFault(AudioSessionCall call) {
    Fault& f = gFaults[static_cast<int>(call)];
    if (f.count == 0) {
        return kAudioOk;
    }
    if (f.count > 0) {
        --f.count;
    }
    return f.status;
}

} // namespace

namespace AudioSession {

AudioStatus Initialize(AudioSessionInterruptionListener listener, void* user) {
    std::lock_guard<std::mutex> guard(gLock);
    if (AudioStatus s = TakeFault(AudioSessionCall::Initialize)) {
        return s;
    }
    // A null listener still succeeds; it just registers nothing.
    if (listener != nullptr) {
        Listener l;
        l.interruption = listener;
        l.user = user;
        gListeners.push_back(l);
    }
    return kAudioOk;
}

AudioStatus AddPropertyListener(uint32_t property, AudioSessionPropertyListener listener,
                                void* user) {
    std::lock_guard<std::mutex> guard(gLock);
    if (AudioStatus s = TakeFault(AudioSessionCall::AddPropertyListener)) {
        return s;
    }
    // The fault is taken before the arguments are checked, so an injected failure uses up one
    // count even when the arguments are invalid.
    if (listener == nullptr || property != kAudioSessionPropertyRouteChange) {
        return kAudioErrParam;
    }
    Listener l;
    l.property = listener;
    l.propertyId = property;
    l.user = user;
    gListeners.push_back(l);
    return kAudioOk;
}

void RemoveListeners(void* user) {
    std::lock_guard<std::mutex> guard(gLock);
    // Drops interruption and route-change entries alike when they share this user pointer.
    std::erase_if(gListeners, [user](Listener const& l) { return l.user == user; });
}

AudioStatus SetProperty(uint32_t property, uint32_t size, void const* value) {
    std::lock_guard<std::mutex> guard(gLock);
    if (AudioStatus s = TakeFault(AudioSessionCall::SetProperty)) {
        return s;
    }
    if (property != kAudioSessionPropertyCategory || size != sizeof(uint32_t) || value == nullptr) {
        return kAudioErrParam;
    }
    uint32_t const category = *static_cast<uint32_t const*>(value);
    // Any other category is refused and the stored category is left as it was.
    if (category != kAudioSessionCategoryAmbient && category != kAudioSessionCategorySoloAmbient) {
        return kAudioErrParam;
    }
    gCategory = category;
    return kAudioOk;
}

AudioStatus SetActive(bool active) {
    std::lock_guard<std::mutex> guard(gLock);
    if (AudioStatus s = TakeFault(AudioSessionCall::SetActive)) {
        return s;
    }
    gActive = active;
    return kAudioOk;
}

uint32_t GetCategory() {
    std::lock_guard<std::mutex> guard(gLock);
    return gCategory;
}

bool IsActive() {
    std::lock_guard<std::mutex> guard(gLock);
    return gActive;
}

void RaiseInterruption(uint32_t state) {
    std::vector<Listener> listeners;
    {
        std::lock_guard<std::mutex> guard(gLock);
        // The copy lets listeners run outside the lock; a listener removed during the loop is
        // still called this time.
        listeners = gListeners;
    }
    for (Listener const& l : listeners) {
        if (l.interruption != nullptr) {
            l.interruption(l.user, state);
        }
    }
}

void RaiseRouteChange(char const* oldRoute, char const* newRoute) {
    std::vector<Listener> listeners;
    {
        std::lock_guard<std::mutex> guard(gLock);
        listeners = gListeners;
    }
    AudioRouteChange change{oldRoute, newRoute};
    for (Listener const& l : listeners) {
        if (l.property != nullptr && l.propertyId == kAudioSessionPropertyRouteChange) {
            l.property(l.user, l.propertyId, sizeof(change), &change);
        }
    }
}

void SetFault(AudioSessionCall call, AudioStatus status, int count) {
    std::lock_guard<std::mutex> guard(gLock);
    // Overwrites any earlier fault for this call; a count of 0 clears it.
    gFaults[static_cast<int>(call)] = Fault{status, count};
}

void Reset() {
    std::lock_guard<std::mutex> guard(gLock);
    gListeners.clear();
    gCategory = kAudioSessionCategorySoloAmbient;
    gActive = false;
    for (Fault& f : gFaults) {
        f = Fault{};
    }
}

} // namespace AudioSession
