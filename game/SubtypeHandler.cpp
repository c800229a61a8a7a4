/*
 * Reacts to messages from menu selections by their subtype code, changing fonts, child frames,
 * bars and arrows to show whether each is selected or enabled. Deselection is shown at once, while
 * a new selection's look waits kSelectedLookDelayMs of global time, for one selection at a time,
 * and is applied only if that selection is still inside the scene's view. The scene and the
 * waiting selection are plain pointers that OnDelete clears; the destructor and OnDelete both stop
 * the time callbacks.
 */
#include "game/SubtypeHandler.h"

#include "framework/ClassRecord.h"
#include "game/BaseScene.h"
#include "game/PackageEntries.h"
#include "game/SelectionHooks.h"
#include "game/View.h"
#include "graphics/Font.h"
#include "graphics/Messages.h"
#include "graphics/Selection.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "songs/PackageIdsGenerated.h"

namespace {

using F = MenuFontsEntries;

// A font look: the text child it changes (for subtypes -10 and 22 the text inside that child)
// and the fonts (entries of the fonts package) when not selected and when selected.
struct FontLook {
    int32_t child;
    int32_t notSelected;
    int32_t selected;
};

// False for subtypes without a font look, so OnSelectedMsg changes nothing for them; some subtypes
// share a look, such as -2 and -1, or 16 and 17.
bool FontLookOf(int32_t subtype, FontLook& look) {
    switch (subtype) {
    case -10:
        look = {0, F::kItem, F::kItemSelected};
        return true;
    case -9:
        look = {1, F::kItem, F::kItemSelected};
        return true;
    case -2:
    case -1:
        look = {0, F::kItem, F::kItemSelected};
        return true;
    case 3:
        look = {0, F::kMainMenuItem, F::kMainMenuItemSelected};
        return true;
    case 4:
        look = {0, F::kUnavailableItem, F::kMainMenuItemSelected};
        return true;
    case 5:
        look = {0, F::kMoreGamesItem, F::kMoreGamesItemSelected};
        return true;
    case 6:
        look = {0, F::kDifficultyItem, F::kDifficultyItemSelected};
        return true;
    case 8:
        look = {0, F::kPauseMenuItem, F::kPauseMenuItemSelected};
        return true;
    case 9:
        look = {0, F::kPromptChoice, F::kPromptChoiceSelected};
        return true;
    case 10:
    case 11:
        look = {2, F::kSubMenuItem, F::kSubMenuItemSelected};
        return true;
    case 12:
        look = {0, F::kResultsItem, F::kResultsItemSelected};
        return true;
    case 15:
        look = {1, F::kCoopItem, F::kCoopItemSelected};
        return true;
    case 16:
    case 17:
        look = {0, F::kLoginItem, F::kLoginItemSelected};
        return true;
    case 19:
        look = {0, F::kNameEntryItem, F::kNameEntryItemSelected};
        return true;
    case 21:
        look = {0, F::kNameEntryName, F::kNameEntryNameSelected};
        return true;
    case 22:
        look = {1, F::kProgressionItem, F::kProgressionItemSelected};
        return true;
    case 24:
        look = {3, F::kTermsItem, F::kTermsItemSelected};
        return true;
    default:
        return false;
    }
}

bool ShowsEnabledArrow(int32_t subtype) {
    // Subtypes -8 to -5 only show or hide their arrow and never take a font look.
    return subtype >= -8 && subtype <= -5;
}

Component* ChildOf(Component* component, int32_t index) {
    Viewport* viewport = AsKind<Viewport>(component);
    if (viewport == nullptr || index < 0 || index >= viewport->GetChildCount()) {
        return nullptr;
    }
    return viewport->GetChild(index);
}

const Font* MenuFont(int32_t index) {
    return PackageEntries::As<Font>(static_cast<PackageId>(SubtypeHandler::kFontsPackage), index);
}

void SetFrame(Component* component, int32_t frame) {
    if (IndexedSprite* sprite = AsKind<IndexedSprite>(component)) {
        sprite->SetCurrentFrame(frame);
    }
}

bool Contains(const Component* tree, const Component* wanted) {
    // Depth-first over viewports, checking each node itself before its children.
    if (tree == wanted) {
        return true;
    }
    const Viewport* viewport = AsKind<Viewport>(const_cast<Component*>(tree));
    if (viewport == nullptr) {
        return false;
    }
    for (const Component* child = viewport->GetFirstChild(); child != nullptr;
         child = child->GetNextSibling()) {
        if (Contains(child, wanted)) {
            return true;
        }
    }
    return false;
}

} // namespace

SubtypeHandler::~SubtypeHandler() {
    // Stops the time callbacks so none arrive after the handler is gone.
    UnRegisterInGlobalTime();
}

void SubtypeHandler::OnSubtype(BaseScene* scene, Component* sender, int32_t id, int32_t param) {
    Selection* selection = AsKind<Selection>(sender);
    if (selection == nullptr) {
        return;
    }
    const int32_t subtype = selection->GetSubtypeCode();
    if (ShowsEnabledArrow(subtype)) {
        // Arrow subtypes refresh on enable changes, pushes and attach with param 1, and ignore
        // selected changes.
        if (id == FrameworkMsg::kEnabledChanged || id == FrameworkMsg::kPushed ||
            (id == FrameworkMsg::kAttached && param == 1)) {
            if (Component* arrow = ChildOf(selection, 0)) {
                arrow->SetVisible(selection->IsEnabled());
            }
        }
        return;
    }
    if (id != FrameworkMsg::kSelectedChanged) {
        return;
    }
    mScene = scene;
    // Deselection and subtypes 16 and 17 skip the delay and get their look at once.
    if (!selection->IsSelected() || subtype == 16 || subtype == 17) {
        OnSelectedMsg(selection);
        return;
    }
    // A newer selection replaces any waiting one and restarts the count, so only the last selected
    // item gets the delayed look.
    mWaiting = selection;
    mWaited = 0;
    RegisterInGlobalTime();
}

void SubtypeHandler::OnTime(int32_t, int32_t elapsed) {
    if (mWaiting == nullptr) {
        UnRegisterInGlobalTime();
        return;
    }
    mWaited += elapsed;
    // The summed wait must pass the delay strictly: with a delay of 200 and steps of 100 ms, the
    // look comes at 300, not 200.
    if (mWaited <= kSelectedLookDelayMs) {
        return;
    }
    Selection* selection = mWaiting;
    // Cleared and unregistered before the look is applied, so each wait applies it once.
    mWaiting = nullptr;
    UnRegisterInGlobalTime();
    if (IsStillShown(selection)) {
        OnSelectedMsg(selection);
    }
}

bool SubtypeHandler::IsStillShown(const Selection* selection) const {
    // The pointer is only compared, never followed, until it is found in the scene's view.
    if (mScene == nullptr) {
        // Without a known scene there is no view to search, so the selection is taken as shown.
        return true;
    }
    const View* view = mScene->GetView();
    return view != nullptr && Contains(view, selection);
}

void SubtypeHandler::OnSelectedMsg(Selection* selection) {
    if (selection == nullptr) {
        return;
    }
    const int32_t subtype = selection->GetSubtypeCode();
    // Subtypes 1, 14 and 23 lay themselves out instead of taking a font look; only 23 also
    // refreshes its tickers.
    if (subtype == 1 || subtype == 14 || subtype == 23) {
        if (auto* row = dynamic_cast<SelfLayingSelection*>(selection)) {
            row->UpdateLayout();
            if (subtype == 23) {
                row->UpdateTickers();
            }
        }
        return;
    }
    FontLook look;
    if (!FontLookOf(subtype, look)) {
        return;
    }
    // UpdateSelectionTextColor and the check below both stop on a disabled selection, so it keeps
    // its font and its child frames.
    UpdateSelectionTextColor(selection, look.child, MenuFont(look.notSelected),
                             MenuFont(look.selected));
    if (!selection->IsEnabled()) {
        return;
    }
    const bool selected = selection->IsSelected();
    if (subtype == 10 || subtype == 11) {
        UpdateSubMenuSelectionBar(selection);
    } else if (subtype == 15) {
        SetFrame(ChildOf(selection, 0), selected ? 0 : 1);
    } else if (subtype == 24) {
        const int32_t count = selection->GetChildCount();
        // The last child is left out; children 1 and 2 take frames 2 and 0, the others 3 and 1.
        // With five children, child 0 shows 3 when selected and 1 when not, and child 4 is
        // untouched.
        for (int32_t i = 0; i + 1 < count; ++i) {
            const bool pair = i == 1 || i == 2;
            SetFrame(ChildOf(selection, i), pair ? (selected ? 2 : 0) : (selected ? 3 : 1));
        }
    }
}

void SubtypeHandler::UpdateSelectionTextColor(Selection* selection, int32_t child,
                                              const Font* notSelected, const Font* selected) {
    if (selection == nullptr || !selection->IsEnabled()) {
        return;
    }
    const bool isSelected = selection->IsSelected();
    Component* holder = ChildOf(selection, child);
    const int32_t subtype = selection->GetSubtypeCode();
    const bool inner = subtype == -10 || subtype == 22;
    // For -10 and 22 the font goes on the text inside the holder child rather than on the holder
    // itself.
    Component* target = inner ? ChildOf(holder, 0) : holder;
    if (Text* text = AsKind<Text>(target)) {
        if (const Font* font = isSelected ? selected : notSelected) {
            text->SetFont(font);
        }
    }
    if (subtype == -10) {
        // Subtype -10's holder may tick its text: deselecting stops and resets it, selecting
        // starts it only when it needs to tick.
        if (auto* ticker = dynamic_cast<TickingText*>(holder)) {
            if (!isSelected) {
                ticker->StopAndResetTicking();
            } else if (ticker->NeedsToTick()) {
                ticker->StartTicking();
            }
        }
    }
}

void SubtypeHandler::UpdateSubMenuSelectionBar(Selection* selection) {
    if (selection == nullptr || !selection->IsEnabled() || selection->GetChildCount() < 2) {
        return;
    }
    const bool selected = selection->IsSelected();
    // Children 0 and 1 swap visibility: 0 shows while selected, 1 while not.
    ChildOf(selection, 0)->SetVisible(selected);
    ChildOf(selection, 1)->SetVisible(!selected);
}

void SubtypeHandler::OnDelete() {
    // Drops both pointers before unregistering, so a callback still arriving finds nothing
    // waiting.
    mWaiting = nullptr;
    mScene = nullptr;
    UnRegisterInGlobalTime();
}
