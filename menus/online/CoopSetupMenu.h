#pragma once

#include <cstdint>

#include "menus/lists/SelectorMenu.h"

class Scroller;
class Selection;
class String;
class Text;

// The co-op set-up menu: the player chooses a private party (selection 9, the default) or an
// open jam (selection 10); a scrolling description (text scroller 6, texts 7 and 8) follows the
// choice. Command 24 makes the chosen kind the current session, resets it, and goes on to the
// friends list (53, to invite the party) for a private party or to the song list (24) for an
// open jam. Title 4, title bar 5. Main thread only.
class CoopSetupMenu : public SelectorMenu {
public:
    CoopSetupMenu(int32_t sceneId, PackageId packageId);

    Text* GetTitleText() override;
    Component* GetTitleRightBarSprite() override;
    void OnScrolling(bool scrolling) override;
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    int32_t OnCommand(int32_t command) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;

    void UpdateVisual();
    int32_t GetChosenSessionType() const { return mChosen; }
    Scroller* GetDescriptionScroller() const { return mDescription; }

private:
    int32_t mChosen;
    const String* mOpenJamText = nullptr;
    const String* mPrivatePartyText = nullptr;
    Selection* mPrivatePartyChoice = nullptr;
    Selection* mOpenJamChoice = nullptr;
    Scroller* mDescription = nullptr;
};
