/*
 * Keeps waiting popups in a fixed array with the oldest at index 0. Hiding shifts the rest down
 * and frees the oldest. FreePopup resets the shared request popup instead of releasing it.
 */
#include "game/PopupManager.h"

#include "framework/ObjectManager.h"
#include "game/Popup.h"
#include "game/RequestPopup.h"

PopupManager::~PopupManager() {
    RemovePendingPopups();
}

void PopupManager::AddPopup(Popup* popup) {
    if (popup == nullptr) {
        return;
    }
    // The shared request popup is described anew while it waits; it is never queued twice.
    for (int32_t i = 0; i < mCount; ++i) {
        if (mQueue[i] == popup) {
            return;
        }
    }
    if (mCount >= kCapacity) {
        FreePopup(popup);
        return;
    }
    mQueue[mCount++] = popup;
}

void PopupManager::HidePopup() {
    if (mCount == 0) {
        return;
    }
    // Taken out and its slot cleared before freeing, so the queue never holds a released pointer.
    Popup* next = mQueue[0];
    for (int32_t i = 1; i < mCount; ++i) {
        mQueue[i - 1] = mQueue[i];
    }
    mQueue[--mCount] = nullptr;
    FreePopup(next);
}

void PopupManager::RemovePendingPopups() {
    while (mCount > 0) {
        HidePopup();
    }
}

Popup* PopupManager::GetPending(int32_t i) const {
    return i >= 0 && i < mCount ? mQueue[i] : nullptr;
}

void PopupManager::FreePopup(Popup* popup) {
    if (popup == nullptr) {
        return;
    }
    // The shared request popup outlives every hide; it is only cleared.
    if (popup == RequestPopup::Get()) {
        popup->Reset();
        return;
    }
    SafeRelease(popup);
}
