#pragma once

#include "game/Menu.h"

class Scroller;

// A menu built around one scroller, its package's next entry (entry 3 unless a base took it),
// that can be dragged by touch from Initialize on. A package whose entry is not a scroller
// leaves the menu without one (no touch scrolling). The scroller belongs to the package.
class ScrollerMenu : public Menu {
public:
    ScrollerMenu(int32_t sceneId, PackageId packageId) : Menu(sceneId, packageId) {}

    void GetEntryPoints() override;
    void Initialize() override;
    void ReceiveFocus() override;
    void Unload() override;

    Scroller* GetScroller() const { return mScroller; }

private:
    Scroller* mScroller = nullptr;
};

// A scroller menu whose elements are selections: every one is unselected whenever the menu
// gets the focus.
class SelectableScrollerMenu : public ScrollerMenu {
public:
    SelectableScrollerMenu(int32_t sceneId, PackageId packageId)
        : ScrollerMenu(sceneId, packageId) {}

    virtual void UnselectAllSelections();
    void ReceiveFocus() override;
};
