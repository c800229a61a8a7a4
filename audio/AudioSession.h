#pragma once

#include <cstdint>
#include <vector>

#include "audio/AudioOutput.h"

// The host's audio session: which category the game's audio has (whether other
// audio may play alongside), whether the session is active, and the two
// notifications the game listens to: interruptions (a call, an alarm: state 1
// begins, 0 ends) and audio route changes (headphones plugged or unplugged).
// On a desktop nothing interrupts and no route changes by itself; the session
// keeps the game's requests and lets tests (and the host shell) raise the
// notifications. Calls answer a status code (0 success) and can be failed on
// purpose like the output's.

enum class AudioSessionCall { Initialize, AddPropertyListener, SetProperty, SetActive, Count };

enum : uint32_t {
    kAudioSessionCategoryAmbient = 0x616d6269,     // 'ambi': mixes with other audio
    kAudioSessionCategorySoloAmbient = 0x736f6c6f, // 'solo': replaces other audio
};
constexpr uint32_t kAudioSessionPropertyCategory = 0x61636174;    // 'acat'
constexpr uint32_t kAudioSessionPropertyRouteChange = 0x726f6368; // 'roch'
constexpr uint32_t kAudioSessionBeginInterruption = 1;
constexpr uint32_t kAudioSessionEndInterruption = 0;

// The value handed to route-change listeners.
struct AudioRouteChange {
    char const* oldRoute; // e.g. "Headphone", "Speaker"
    char const* newRoute;
};

using AudioSessionInterruptionListener = void (*)(void* user, uint32_t state);
using AudioSessionPropertyListener = void (*)(void* user, uint32_t property, uint32_t size,
                                              void const* value);

namespace AudioSession {
AudioStatus Initialize(AudioSessionInterruptionListener listener, void* user);
AudioStatus AddPropertyListener(uint32_t property, AudioSessionPropertyListener listener,
                                void* user);
// Removes every listener registered with this user pointer.
void RemoveListeners(void* user);
AudioStatus SetProperty(uint32_t property, uint32_t size, void const* value);
AudioStatus SetActive(bool active);

uint32_t GetCategory();
bool IsActive();

// Raises the notifications, on the calling thread.
void RaiseInterruption(uint32_t state);
void RaiseRouteChange(char const* oldRoute, char const* newRoute);

void SetFault(AudioSessionCall call, AudioStatus status = kAudioErrInjected, int count = 1);
// Forgets listeners, category, activation and faults.
void Reset();
} // namespace AudioSession
