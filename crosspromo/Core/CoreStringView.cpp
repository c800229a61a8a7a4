/*
 * Keeps up to ten texts per frame and the labels that show them. Core_StringViewSetup takes the
 * zeroed slot array from the memory budget. Each Core_StringViewAdd fills the next slot for the
 * frame, copying the text when its address changed and marking the slot dirty.
 * Core_StringViewUpdate then applies the queued slots to their labels, creating each label once
 * and keeping it in its slot, and resets the queue so the next frame fills from slot 0.
 * Core_StringViewCleanup removes and deletes every label and frees the copied texts and the slot
 * array.
 */
#include "crosspromo/Core/CoreStringView.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "crosspromo/App/MoreGamesWindowModule.h"
#include "crosspromo/Core/CoreFatal.h"
#include "crosspromo/Core/CoreLabel.h"
#include "crosspromo/Core/CoreMemory.h"
#include "crosspromo/Core/CoreString.h"
#include "crosspromo/OpenGLSupport/MoreGamesEAGLView.h"

namespace moregames {

namespace {

Core_StringView* gspCore_StringViewEntry = nullptr;
uint32_t guiCore_StringViewCount = 0;

// Strings come from new[] in Core_StringViewAdd, so delete[] matches them, and a null string makes
// it do nothing.
void ReleaseString(Core_StringView& slot) {
    delete[] slot.string;
    slot.string = nullptr;
    slot.stringLength = 0;
}

} // namespace

void Core_StringViewSetup() {
    // Slots and their labels survive a second set-up; only the frame's queue is reset.
    if (gspCore_StringViewEntry == nullptr) {
        gspCore_StringViewEntry = static_cast<Core_StringView*>(
            Core_MemAlloc(sizeof(Core_StringView) * kCoreStringViewSlots));
        if (gspCore_StringViewEntry == nullptr) {
            Core_FatalAlert("Core_StringViewAdd: Core_MemAlloc failed");
        }
        std::memset(gspCore_StringViewEntry, 0, sizeof(Core_StringView) * kCoreStringViewSlots);
    }
    guiCore_StringViewCount = 0;
}

void Core_StringViewAdd(const Core_StringView& view, uint32_t count) {
    // Without set-up, or past the tenth text of a frame, the text is dropped.
    if (gspCore_StringViewEntry == nullptr || guiCore_StringViewCount >= kCoreStringViewSlots) {
        return;
    }
    Core_StringView& slot = gspCore_StringViewEntry[guiCore_StringViewCount];
    // A null text, or the same address as the slot's last text, keeps the copy, label and
    // placement; the dirty mark stays as it was.
    if (view.text == nullptr || view.text == slot.text) {
        slot.r = view.r;
        slot.g = view.g;
        slot.b = view.b;
        slot.a = view.a;
    } else {
        // The caller's part: from x up to the font size.
        std::memcpy(&slot, &view, offsetof(Core_StringView, label));
        ReleaseString(slot);
        // 0xFFFF asks for the length up to the zero unit; any other count copies exactly that many
        // units, so 5 copies 5 units and adds a zero.
        const uint32_t units = count == 0xFFFF ? Core_StrLen(view.text) : count;
        slot.string = new char16_t[units + 1];
        std::memcpy(slot.string, view.text, units * sizeof(char16_t));
        slot.string[units] = 0;
        slot.stringLength = units;
        slot.dirty = 1;
    }
    ++guiCore_StringViewCount;
}

void Core_StringViewUpdate(MoreGames_EAGLView* view) {
    if (gspCore_StringViewEntry == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < guiCore_StringViewCount; ++i) {
        Core_StringView& slot = gspCore_StringViewEntry[i];
        // An unchanged slot only follows the new alpha, while its text and placement stay.
        if (slot.dirty == 0) {
            if (slot.label != nullptr) {
                slot.label->SetAlpha(slot.a);
            }
            continue;
        }
        if (slot.label == nullptr) {
            slot.label = new MoreGames_Label();
            slot.label->SetAlpha(1.0f);
            if (view != nullptr) {
                view->AddSubview(slot.label);
            }
            // The quarter turn is set once, when the label is made.
            slot.label->SetRotation(static_cast<float>(M_PI) / 2.0f);
            slot.label->SetFont(slot.font, slot.fontSize);
        }
        MoreGames_Label* label = slot.label;
        if (slot.shadowA != 0.0f) {
            label->SetShadowColor(slot.shadowR, slot.shadowG, slot.shadowB, slot.shadowA);
        }
        label->SetTextColor(slot.r, slot.g, slot.b, slot.a);
        label->SetAlignment(static_cast<int>(slot.alignment));
        label->SetFont(slot.font, slot.fontSize);
        label->SetText(slot.string, slot.stringLength);
        const ViewPoint mapped = MoreGames_Window_PointToView({slot.x, slot.y});
        float measuredWidth = 0.0f;
        float measuredHeight = 0.0f;
        label->SizeWithFont(slot.boxWidth, slot.boxHeight, measuredWidth, measuredHeight);
        // The placement replaces the caller's x and y in the slot: a mapped x of 100.3 with a
        // measured height of 20 gives x = round(90.3) = 90.
        slot.x = std::round(mapped.x - measuredHeight / 2.0f);
        slot.y = std::round(mapped.y);
        label->SetCenter(slot.x, slot.y);
        label->SetBounds(slot.boxWidth, slot.boxHeight);
        slot.dirty = 0;
        label->SetAlpha(slot.a);
    }
    // The next frame's texts fill the slots from the first again.
    guiCore_StringViewCount = 0;
}

void Core_StringViewCleanup() {
    if (gspCore_StringViewEntry == nullptr) {
        return;
    }
    // All ten slots are walked, not only those queued this frame, because labels outlive the
    // frame.
    for (uint32_t i = 0; i < kCoreStringViewSlots; ++i) {
        Core_StringView& slot = gspCore_StringViewEntry[i];
        if (slot.label != nullptr) {
            if (MoreGames_EAGLView* view = MoreGames_Window_GetView()) {
                view->RemoveSubview(slot.label);
            }
            delete slot.label;
            slot.label = nullptr;
        }
        ReleaseString(slot);
    }
    Core_MemFree(gspCore_StringViewEntry);
    gspCore_StringViewEntry = nullptr;
    guiCore_StringViewCount = 0;
}

uint32_t Core_GetStringViewCount() {
    // The number of texts queued since the last update.
    return guiCore_StringViewCount;
}

const Core_StringView* Core_GetStringViewSlot(uint32_t index) {
    // Gives any of the ten slots, whether it was queued this frame or not.
    if (gspCore_StringViewEntry == nullptr || index >= kCoreStringViewSlots) {
        return nullptr;
    }
    return &gspCore_StringViewEntry[index];
}

} // namespace moregames
