#pragma once

#include <cstdint>

class TimeSystem;

// The steps the vocal scene's objects take with their package animations. Each does nothing
// for a null animation. Restart: started, clock at 0 and time 0 applied. Reset: clock at 0,
// applied, stopped. PutAt: the poses of time t applied, then stopped (the clock is back at 0,
// the animated objects stay at t). None of them registers the animation in global time or
// takes it out.
namespace TimerSequenceSteps {

void Restart(TimeSystem* animation);
void Reset(TimeSystem* animation);
void PutAt(TimeSystem* animation, int32_t t);
// Registers the animation in global time and stops it.
void RegisterStopped(TimeSystem* animation);
// Takes the animation out of global time.
void Unregister(TimeSystem* animation);

} // namespace TimerSequenceSteps
