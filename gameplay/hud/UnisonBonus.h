#pragma once

#include "songs/TWTypes.h"

class GroupNode;

// The unison bonus banner of a live band. This form keeps whether the banner runs; it is not
// drawn yet. Main thread only.
class UnisonBonus {
public:
    UnisonBonus() = default;
    virtual ~UnisonBonus() = default;
    UnisonBonus(const UnisonBonus&) = delete;
    UnisonBonus& operator=(const UnisonBonus&) = delete;

    void GetEntryPoints() {}
    void SetParentSceneGraph(GroupNode*) {}
    void Initialize() {}
    // The banner comes in with an icon per assigned instrument (four flags).
    void StartAnim(const bool*) { mRunning = true; }
    void Update(int32_t) {}
    void StopAnim() { mRunning = false; }
    void Reset() { mRunning = false; }
    void Unload() { mRunning = false; }
    bool IsRunning() const { return mRunning; }

private:
    bool mRunning = false;
};
