#pragma once

#include <cstdint>

#include "game/CommandIds.h"
#include "menus/lists/ScrollerMenu.h"

class Component;
class Scroller;
class ScrollerPenController;
class String;
class Text;

// A page of text with a short list of selections under it: the menu's scroller (entry 3)
// holds the text, laid out whole; scroller 7 of the package holds the selections and is
// dragged by its own touch controller, which gets every pen message first. Entries 4 and 6 are
// the title and the bar right of it. The scrollbar follows the text; the visible height cut is
// 0. Base of the tracking page and the terms page.
class TextPageMenu : public ScrollerMenu {
public:
    static constexpr int32_t kSelectionScrollerEntry = 7;

    TextPageMenu(int32_t sceneId, PackageId packageId);
    ~TextPageMenu() override;

    int32_t OnPenMsg(Component* sender, int32_t id, int32_t param) override;
    Text* GetTitleText() override { return mTitle; }
    Component* GetTitleRightBarSprite() override { return mRightBar; }
    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;
    void UpdateScrollbar() override;

    Scroller* GetSelectionScroller() const { return mSelections; }

protected:
    // Shows a menu text in the text scroller (from its top) and updates the scrollbar.
    void ShowText(int32_t menuText);
    // What the page does after its touch controller saw a pen message.
    virtual void AfterPenMsg(int32_t) {}

private:
    void ReleaseController();

    Text* mTitle = nullptr;
    Component* mRightBar = nullptr;
    Scroller* mSelections = nullptr;
    ScrollerPenController* mController = nullptr;
};

// The usage-tracking page (scene 78, package 0x2d805b): texts 177 and caption 179 while
// tracking is on, 176 and 178 while it is off; the button (selection 8, command 144) flips
// the setting, shows the texts of the new state from the top and configures the usage
// tracker again at once. The button caption is text 5 of the package.
class OptInOptOutMenu : public TextPageMenu {
public:
    static constexpr int32_t kToggleCommand = CommandIds::cmdToggleOptInOptOutButton;

    OptInOptOutMenu(int32_t sceneId, PackageId packageId) : TextPageMenu(sceneId, packageId) {}

    int32_t OnCommand(int32_t command) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;

    Text* GetButtonCaption() const { return mCaption; }

private:
    void ShowState();

    Text* mCaption = nullptr;
    Component* mButton = nullptr;
};

// The terms page (scene 79, package 0x2d005a): text 189 over the package's selections; a
// finger lifted anywhere leaves none of them highlighted.
class PoliticsMenu : public TextPageMenu {
public:
    PoliticsMenu(int32_t sceneId, PackageId packageId) : TextPageMenu(sceneId, packageId) {}

    void Initialize() override;

protected:
    void AfterPenMsg(int32_t id) override;
};
