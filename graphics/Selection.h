#pragma once

#include <cstdint>

#include "graphics/Viewport.h"

// The framework's button: a viewport (its children are its pictures and texts) that can
// be enabled, selected and pushed, reacts to the pen and to the select key, and reports
// every change as a message from itself to itself, so that it reaches its own OnMsg first
// and then climbs to its scroller, menu and scene:
//
//   -127 selected state (1 or 0)     -125 pushed: 1 pressed, 0 released (a click),
//   -126 enabled state (1 or 0)           2 auto-repeat, 3 cancelled
//   -124 activated: 1 from the pen, otherwise the value given to SetSelectedState
//
// With auto-repeat on, a held selection sends -125/2 first after more than 500 ms and
// then after every further 150 ms or more.
class Selection : public Viewport {
public:
    static constexpr int kTypeId = 97;
    static constexpr int32_t kSelectKey = 5;
    static constexpr int32_t kRepeatStart = -350;
    static constexpr int32_t kRepeatInterval = 150;

    Selection();
    ~Selection() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    // The auto-repeat clock; the selection is in the global time only while it is pushed
    // with auto-repeat on.
    void OnTime(int32_t total, int32_t delta) override;
    // The focus target when enabled and one is set, else the selection itself.
    Component* ForwardFocus() override;
    int32_t OnDefaultMsg(Component* sender, int32_t id, int32_t param) override;

    // Only while enabled: a change of state sends -127; then, if selected and notify,
    // -124 with param (also when it was selected already).
    void SetSelectedState(bool selected, bool notify, bool param);
    // Only while enabled and when the state changes; sends -125 with 1 or 0.
    void SetPushedState(bool pushed);
    // Disabling cancels a push (-125/3), deselects (-127/0), sends -126/0 and keeps a focus
    // that lay inside the selection on the selection itself.
    void SetEnabledState(bool enabled);

    bool IsEnabled() const { return mEnabled; }
    bool IsSelected() const { return mSelected; }
    bool IsPushed() const { return mPushed; }
    int8_t GetHotkey() const { return mHotkey; }
    void SetHotkey(int8_t key) { mHotkey = key; }
    int16_t GetCommand() const { return mCommand; }
    void SetCommand(int16_t command) { mCommand = command; }
    Component* GetFocusTarget() const { return mFocusTarget; }
    void SetFocusTarget(Component* target) { mFocusTarget = target; }
    bool IsAutoRepeat() const { return mAutoRepeat; }
    void SetAutoRepeat(bool on) { mAutoRepeat = on; }
    int32_t GetRepeatTimer() const { return mRepeatTimer; }

    // Package form: the Viewport fields, then the focus target reference (type 67, may be
    // null), enabled (byte), hotkey (int8), command (int16), auto-repeat (byte).
    void OnSerialize(Package& package);

private:
    // Stores the pushed state, starts or stops the repeat clock and sends -125/1 or -125/0.
    void ApplyPush(bool pushed);
    void StopRepeat();
    void Notify(int32_t id, int32_t param) { SendMsg(this, id, param); }

    bool mEnabled = false;
    bool mSelected = false;
    bool mPushed = false;
    int8_t mHotkey = -1;
    int16_t mCommand = 0;
    Component* mFocusTarget = nullptr;
    bool mAutoRepeat = false;
    int32_t mRepeatTimer = 0;
};
