/*
 * Queues popups and hands them one at a time to the scene that takes them. AddPopup puts a popup
 * at the back of mPending and joins the global time; while no popup is active, each tick offers
 * the pending count to the focused component until a scene calls ShowPopup, which saves its soft
 * keys, makes the oldest pending popup active and starts its load. HidePopup hides the active
 * popup, cancels one still loading, or drops the oldest pending one. FreePopup is the release
 * path, and it only resets the request popup.
 */
#include "game/popups/PopupManager.h"

#include "application/Application.h"
#include "framework/ObjectManager.h"
#include "game/BaseScene.h"
#include "game/popups/RequestPopup.h"
#include "game/widgets/Softkey.h"

PopupManager::PopupManager() = default;

PopupManager::~PopupManager() {
    ReleaseCurrentPopup();
    while (!mPending.IsEmpty()) {
        DropNext();
    }
    UnRegisterInGlobalTime();
}

void PopupManager::AddPopup(Popup* popup) {
    if (popup == nullptr) {
        return;
    }
    // A refused popup is freed here, so the caller never keeps it either way.
    if (!mPending.Add(popup)) {
        FreePopup(popup);
    }
    RegisterInGlobalTime();
    // One tick at once, so the focused component hears of the new popup without waiting for the
    // next global-time tick.
    OnTime(0, 0);
}

void PopupManager::OnTime(int32_t, int32_t) {
    if (mPending.IsEmpty()) {
        UnRegisterInGlobalTime();
        return;
    }
    if (mActive != nullptr) {
        return;
    }
    const Application* app = Application::GetInstance();
    // The param is the pending count, e.g. 3 with three waiting; without an application or a focus
    // nothing is sent and the next tick tries again.
    if (Component* focus = app != nullptr ? app->GetCurrentFocus() : nullptr) {
        focus->SendMsg(nullptr, BaseScene::kPopupWaitingMsg, mPending.GetCount());
    }
}

int32_t PopupManager::OnMsg(Component* sender, int32_t id, int32_t param) {
    return mActive != nullptr ? mActive->OnMsg(sender, id, param) : 0;
}

void PopupManager::ShowPopup(BaseScene* scene, Softkey* select, Softkey* clear) {
    if (mActive != nullptr || mPending.IsEmpty()) {
        return;
    }
    // Keys are saved once per run of popups over the same scene, so a later popup of the run does
    // not record the previous popup's keys as the scene's own; another scene, or a run after
    // ClearSaved, saves afresh.
    if (!mSaved || scene != mSavedFor) {
        SoftkeySave(select, clear);
        mSavedFor = scene;
    }
    Popup* popup = mPending.Take();
    mActive = popup;
    // Taking the last waiting popup ends the ticks; AddPopup registers again.
    LeaveWhenEmpty();
    popup->SetParentScene(scene);
    popup->SetSoftKeys(select, clear);
    popup->Load();
}

void PopupManager::HidePopup() {
    Popup* active = mActive;
    const bool isRequest = active != nullptr && active == RequestPopup::Get();
    // The active popup is handled while it is at most shown, the request popup in any state; a
    // popup already closing or hidden falls through to dropping the oldest pending one instead.
    if (active != nullptr && (active->GetState() <= Popup::kShown || isRequest)) {
        active->ClearSoftKeys();
        // Initialised or later: Hide runs the normal close; idle or loading popups are cancelled
        // below.
        if (active->GetState() > Popup::kLoading) {
            active->Hide();
            return;
        }
        if (active->IsCancelled()) {
            return; // its command went to the scene when it was first hidden
        }
        // Not loaded yet: cancelled, released unshown when its load ends; the scene gets its
        // command now, once.
        active->Cancel();
        // Zeroing it after reading means any later reader of the popup's command when hidden gets
        // 0, so the scene gets this command only here.
        const int32_t command = active->GetCommandWhenHidden();
        active->SetCommandWhenHidden(0);
        if (BaseScene* scene = active->GetParentScene()) {
            scene->OnMsg(nullptr, BaseScene::kPopupHiddenBeforeShownMsg, command);
        } else if (const Application* app = Application::GetInstance();
                   app != nullptr && app->GetCurrentFocus() != nullptr) {
            app->GetCurrentFocus()->SendMsg(nullptr, BaseScene::kPopupHiddenBeforeShownMsg,
                                            command);
        }
        return;
    }
    DropNext();
    LeaveWhenEmpty();
}

void PopupManager::ReleaseCurrentPopup() {
    Popup* popup = mActive;
    if (popup == nullptr) {
        return;
    }
    // Cleared before Unload, so the manager already reports no active popup while it is unloaded
    // and released.
    mActive = nullptr;
    popup->Unload();
    FreePopup(popup);
}

void PopupManager::ReleaseVolatilePopups() {
    if (mActive != nullptr && mActive->IsVolatile()) {
        ReleaseCurrentPopup();
    }
    // The count is read once: each of count Takes is followed by at most one Add, so every popup
    // present at the start is visited once and kept ones stay in their order.
    const int32_t count = mPending.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        Popup* popup = mPending.Take();
        if (popup->IsVolatile()) {
            FreePopup(popup);
        } else {
            mPending.Add(popup);
        }
    }
    LeaveWhenEmpty();
}

void PopupManager::RemovePendingPopups() {
    while (!mPending.IsEmpty()) {
        DropNext();
    }
    UnRegisterInGlobalTime();
}

void PopupManager::ForceHideClosingPopup() {
    if (mActive != nullptr && mActive->GetState() >= Popup::kClosing) {
        mActive->Hide();
    }
}

// -------------------------------------------------------------------------------------------
// Soft keys

void PopupManager::Save(SavedKey& saved, const Softkey* key) {
    if (key == nullptr) {
        return;
    }
    saved.command = key->GetCommand();
    saved.enabled = key->IsEnabled();
    saved.frame = key->GetIndexedSpriteFrameIndex();
}

void PopupManager::Restore(const SavedKey& saved, Softkey* key) {
    if (key == nullptr) {
        return;
    }
    Softkey::Update(key, saved.command, saved.enabled);
    key->SetIndexedSpriteFrameIndex(saved.frame);
}

void PopupManager::SoftkeySave(Softkey* select, Softkey* clear) {
    Save(mSelect, select);
    Save(mClear, clear);
    mSaved = true;
}

// The scene's own changes to a key during a run update the saved copy, so they are what
// OnPopupHidden restores.
void PopupManager::OnSoftkeySelectUpdated(Softkey* select) {
    if (mSaved) {
        Save(mSelect, select);
    }
}

void PopupManager::OnSoftkeyClearUpdated(Softkey* clear) {
    if (mSaved) {
        Save(mClear, clear);
    }
}

void PopupManager::OnPopupHidden(Softkey* select, Softkey* clear) {
    // While more wait, the keys and the saved copy stay as they are, so the next ShowPopup over
    // the same scene does not save again.
    if (!mPending.IsEmpty()) {
        return; // the next popup takes the keys over
    }
    Restore(mSelect, select);
    Restore(mClear, clear);
    ClearSaved();
}

void PopupManager::ClearSaved() {
    mSaved = false;
    mSavedFor = nullptr;
    mSelect = {Popup::kDefaultSelectCommand, false, kSavedSelectFrame};
    mClear = {Popup::kDefaultClearCommand, false, kSavedClearFrame};
}

// -------------------------------------------------------------------------------------------
// Releasing

void PopupManager::FreePopup(Popup* popup) {
    if (popup == nullptr) {
        return;
    }
    if (popup == RequestPopup::Get()) {
        popup->Reset();
        return;
    }
    SafeRelease(popup);
}

void PopupManager::DropNext() {
    FreePopup(mPending.Take());
}

void PopupManager::LeaveWhenEmpty() {
    if (mPending.IsEmpty()) {
        UnRegisterInGlobalTime();
    }
}

void PopupManager::PlaySound(PopupSoundType type) {
    if (mActive != nullptr) {
        mActive->PlaySound(type);
    }
}

void PopupManager::UpdateCurrentPopupSoftkeys() {
    if (mActive != nullptr) {
        mActive->UpdatePopupSoftKeys();
    }
}

void PopupManager::ClearCurrentPopupSoftkeys() {
    if (mActive != nullptr) {
        mActive->ClearSoftKeys();
    }
}
