#pragma once

#include <cstdint>

#include "game/Menu.h"

class Selector;

// A menu built around one selector (its package's next entry) whose selected element is
// remembered across popups and across leaving and coming back: focus reselects it, and while
// the list scrolls an element centred in the window keeps its place. A selector with no
// elements selects nothing and keeps the remembered index.
class SelectorMenu : public Menu {
public:
    SelectorMenu(int32_t sceneId, PackageId packageId) : Menu(sceneId, packageId) {}

    virtual bool CanSelectFirstSelectionInTheSelector() const { return true; }

    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void GetEntryPoints() override;
    void ReceiveFocus() override;
    void Unload() override;
    void OnPopupHidden() override;

    Selector* GetSelector() const { return mSelector; }
    int32_t GetRememberedSelection() const { return mRemembered; }

protected:
    // A screen that builds its selector in code gives it here (after GetEntryPoints).
    void SetSelector(Selector* selector) { mSelector = selector; }
    // A list that changes its content starts again from its first element.
    void SetRememberedSelection(int32_t index) { mRemembered = index; }

private:
    void ApplyAnchor();

    Selector* mSelector = nullptr;
    int32_t mRemembered = 0;
    int16_t mAnchorTop = 0;
    int16_t mAnchorOffset = 0;
};
