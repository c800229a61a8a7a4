#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"

class Popup;

// Keeps the popups waiting to be shown, oldest first, at most ten (a popup added to a full
// queue is released at once; a popup already waiting keeps its place and is not added again).
// Created once by the game's registry and reached through Get(). For now no popup is ever
// shown: the oldest waiting popup stands for the one on screen, and hiding drops it.
class PopupManager : public SingleInstance<PopupManager> {
public:
    static constexpr int32_t kCapacity = 10;
    enum PopupSoundType : int32_t { kSelectSound = 0, kCancelSound = 1 };

    PopupManager() = default;
    // Releases every waiting popup.
    virtual ~PopupManager();

    void AddPopup(Popup* popup);
    // Drops the next waiting popup.
    void HidePopup();
    void ForceHideClosingPopup() {}
    // Plays a sound of the active popup; nothing without one.
    void PlaySound(PopupSoundType) {}
    void RemovePendingPopups();
    bool IsPopupPending() const { return mCount > 0; }
    bool HasActivePopup() const { return false; }
    int32_t GetPendingCount() const { return mCount; }
    // Waiting popup i (0 the oldest), or null.
    Popup* GetPending(int32_t i) const;
    // The request popup is only reset; any other popup is released. Null: nothing.
    static void FreePopup(Popup* popup);

private:
    Popup* mQueue[kCapacity] = {};
    int32_t mCount = 0;
};
