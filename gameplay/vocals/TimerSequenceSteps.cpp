/*
 * Null-tolerant helpers that drive a TimeSystem through fixed call sequences: restart it from
 * zero, pose it at a time and leave it stopped, or add it to or take it out of global time.
 */
#include "gameplay/vocals/TimerSequenceSteps.h"

#include "framework/TimeSystem.h"

namespace TimerSequenceSteps {

void Restart(TimeSystem* animation) {
    if (animation == nullptr) {
        return;
    }
    animation->Start();
    animation->SetTotalTimeRecursively(0);
    animation->OnTime(0, 0);
}

void PutAt(TimeSystem* animation, int32_t t) {
    if (animation == nullptr) {
        return;
    }
    // A stopped clock ignores ticks: it is started for the one tick that applies time t.
    animation->SetTotalTimeRecursively(t);
    animation->Start();
    animation->OnTime(t, 0);
    animation->Stop();
}

void Reset(TimeSystem* animation) {
    // Reset is PutAt at time 0, so it also leaves the animation stopped.
    PutAt(animation, 0);
}

void RegisterStopped(TimeSystem* animation) {
    if (animation != nullptr) {
        // Registers only if not yet registered; the stop happens either way.
        if (!animation->IsRegisteredInGlobalTime()) {
            animation->RegisterInGlobalTime();
        }
        animation->Stop();
    }
}

void Unregister(TimeSystem* animation) {
    if (animation != nullptr) {
        animation->UnRegisterInGlobalTime();
    }
}

} // namespace TimerSequenceSteps
