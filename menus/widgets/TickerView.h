#pragma once

#include <cstdint>

#include "game/Controllable.h"

// Moves the first child of a clipping "ticker viewport" by a fixed step at a fixed interval,
// while registered in the global time. States: 0 stopped, 1 waiting (the timer counts down
// the delay given to Start), 2 moving (the timer counts down to the next move; several moves
// are made in one tick when several intervals have come due). After each move a constraint
// rule keeps the moving component in place: with wrap it re-enters on the other side;
// without wrap it is pulled back so it covers the window as far as it can, and the ticker
// stops there and reports OnStopFromConstraint.
//
// Bad settings never hang a tick: a move interval of 0 or less is taken as 1 ms, so a
// long tick makes a bounded number of moves. Without a ticker viewport (or one without a
// child) nothing moves. Main thread only.
class TickerView : public Controllable {
public:
    enum State : int32_t { kStopped = 0, kWaiting = 1, kMoving = 2 };

    TickerView() = default;
    ~TickerView() override;

    void OnTime(int32_t total, int32_t elapsed) override;

    virtual bool NeedsToTick() { return false; }
    virtual void OnStop() {}
    virtual void OnStopFromConstraint() {}
    virtual void OnStart() {}
    virtual void OnMove() {}

    // Stops a running ticker (OnStop), then keeps the viewport (not owned).
    void SetTickerViewport(Viewport* viewport);
    bool HasTickerViewport() const { return mTickerViewport != nullptr; }
    Viewport* GetTickerViewport() const { return mTickerViewport; }
    void SetScrollSpeed(int32_t interval, int32_t step, int32_t = 0);
    void Start(int32_t delay);
    void SetWrap(bool wrap) { mWrap = wrap; }
    void SetInverted(bool inverted) { mInverted = inverted; }
    bool IsInverted() const { return mInverted; }
    int32_t GetState() const { return mState; }
    int32_t GetStep() const { return mStep; }

    int16_t GetX() const;
    void SetX(int16_t x);
    bool IsLeftVisible() const;
    bool IsRightVisible() const;
    void ApplyConstraint();

protected:
    Component* Moving() const;
    void StopRunning();

private:
    Viewport* mTickerViewport = nullptr;
    int32_t mStep = 0;
    int32_t mInterval = 0;
    int32_t mState = kStopped;
    int32_t mTimer = 0;
    bool mWrap = true;
    bool mInverted = false;
};
