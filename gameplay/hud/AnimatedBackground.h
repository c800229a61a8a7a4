#pragma once

#include <cstdint>

class Component;
class GameplayEventSender;
class GameSceneRenderingState;

// The stage behind the highway, whose animation follows the chart's background changes. This
// form keeps the sequence asked for last (its type and end time); nothing is loaded or drawn
// yet. Main thread only.
class AnimatedBackground {
public:
    AnimatedBackground() = default;
    virtual ~AnimatedBackground() = default;
    AnimatedBackground(const AnimatedBackground&) = delete;
    AnimatedBackground& operator=(const AnimatedBackground&) = delete;

    void Load() {}
    bool IsLoaded() const { return true; }
    void GetEntryPoints() {}
    void SetGameSceneRenderingState(GameSceneRenderingState*) {}
    void SetParentViewport(Component*) {}
    void SetGameplayEventSender(GameplayEventSender*) {}
    void Initialize() {}
    void OnTime(int32_t, int32_t) {}
    // The sequence (0 to 4) lasting until the end time (ms of the song).
    void SetBackgroundSequenceType(int32_t type, int32_t endTime) {
        mSequenceType = type;
        mEndTime = endTime;
    }
    void Unload() {}
    int32_t GetSequenceType() const { return mSequenceType; }
    int32_t GetSequenceEndTime() const { return mEndTime; }

private:
    int32_t mSequenceType = 0;
    int32_t mEndTime = 0;
};
