#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"
#include "framework/TimeControlled.h"
#include "game/TWCircularQueue.h"
#include "game/popups/Popup.h"

class BaseScene;
class Component;
class Softkey;

// Shows the popups one at a time. Popups wait in a first-in, first-out queue of ten (one added
// to a full queue is released at once, never shown); while any wait, the manager is in the
// global time and offers the next one every tick by sending message 46 (the pending count) to
// the focused component, until a scene that is ready takes it with ShowPopup. The scene's soft
// keys are saved before the first popup of a run and given back when the last has gone (the
// scene's own changes meanwhile are kept). Popups bound to a scene that is being left
// (volatile) are released by ReleaseVolatilePopups.
//
// Hiding a popup that has not finished loading cancels it: its scene gets message 47 with the
// popup's command when hidden at once (soft keys and focus back, then the command), and the
// popup is released unshown when its load ends; hiding it again does nothing more.
//
// Created once by the game's registry and reached through Get(); its destructor releases the
// active popup and every pending one. The application's request popup is never destroyed
// here, only reset. Main thread only.
class PopupManager : public TimeControlled, public SingleInstance<PopupManager> {
public:
    static constexpr int32_t kCapacity = 10;
    using PopupSoundType = Popup::PopupSoundType;
    static constexpr PopupSoundType kSelectSound = Popup::kSelectSound;
    static constexpr PopupSoundType kCancelSound = Popup::kCancelSound;
    static constexpr int32_t kSavedSelectFrame = 2;
    static constexpr int32_t kSavedClearFrame = 4;

    PopupManager();
    ~PopupManager() override;

    using SingleInstance<PopupManager>::Get;

    void AddPopup(Popup* popup);
    void OnTime(int32_t total, int32_t elapsed) override;
    virtual int32_t OnMsg(Component* sender, int32_t id, int32_t param);
    void ShowPopup(BaseScene* scene, Softkey* select, Softkey* clear);
    void HidePopup();
    void ReleaseCurrentPopup();
    void ReleaseVolatilePopups();
    void RemovePendingPopups();
    void ForceHideClosingPopup();
    void OnPopupHidden(Softkey* select, Softkey* clear);
    void SoftkeySave(Softkey* select, Softkey* clear);
    void OnSoftkeySelectUpdated(Softkey* select);
    void OnSoftkeyClearUpdated(Softkey* clear);
    // The request popup is only reset; any other popup is unloaded and released. Null:
    // nothing.
    static void FreePopup(Popup* popup);

    bool IsPopupPending() const { return !mPending.IsEmpty(); }
    bool HasActivePopup() const { return mActive != nullptr; }
    bool IsPopupClosing() const { return mActive != nullptr && mActive->GetState() > 4; }
    void PlaySound(PopupSoundType type);
    void UpdateCurrentPopupSoftkeys();
    void ClearCurrentPopupSoftkeys();

    Popup* GetActivePopup() const { return mActive; }
    int32_t GetPendingCount() const { return mPending.GetCount(); }
    // Waiting popup i (0 the oldest), or null.
    Popup* GetPending(int32_t i) const { return mPending.Peek(i); }
    bool AreSoftkeysSaved() const { return mSaved; }

private:
    struct SavedKey {
        int32_t command;
        bool enabled;
        int32_t frame;
    };
    static void Save(SavedKey& saved, const Softkey* key);
    static void Restore(const SavedKey& saved, Softkey* key);
    void ClearSaved();
    void LeaveWhenEmpty();
    // Takes the next pending popup and releases it unshown.
    void DropNext();

    TWCircularQueue<Popup> mPending{kCapacity};
    Popup* mActive = nullptr;
    bool mSaved = false;
    // The scene whose keys were saved (only compared): a popup shown over another scene saves
    // that scene's keys afresh.
    const BaseScene* mSavedFor = nullptr;
    SavedKey mSelect{Popup::kDefaultSelectCommand, false, kSavedSelectFrame};
    SavedKey mClear{Popup::kDefaultClearCommand, false, kSavedClearFrame};
};
