/*
 * Runs the co-op set-up screen, where two selections choose between a private party and an open
 * jam. OnMsg records a newly selected choice in mChosen. UpdateVisual then refills the description
 * scroller with the matching package text, shows it from the top and sends pen drags to it. When
 * the song-list command arrives, the chosen kind becomes the facade's current session, that
 * session is reset, and a private party is redirected to the friends list. Entry pointers are read
 * in GetEntryPoints and cleared in Unload.
 */
#include "menus/online/CoopSetupMenu.h"

#include "game/CommandIds.h"
#include "game/PackageEntries.h"
#include "game/widgets/Scrollbar.h"
#include "game/widgets/VerticalTextScroller.h"
#include "graphics/Messages.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Text.h"
#include "menus/lists/ScrollbarPlacement.h"
#include "menus/store/PackageText.h"
#include "songs/TWFacade.h"
#include "songs/TWSession.h"
#include "songs/TWTypes.h"

namespace {

constexpr int32_t kTitleEntry = 4;
constexpr int32_t kRightBarEntry = 5;
constexpr int32_t kDescriptionEntry = 6;
constexpr int32_t kPrivatePartyTextEntry = 7;
constexpr int32_t kOpenJamTextEntry = 8;
constexpr int32_t kPrivatePartyEntry = 9;
constexpr int32_t kOpenJamEntry = 10;

} // namespace

CoopSetupMenu::CoopSetupMenu(int32_t sceneId, PackageId packageId)
    : SelectorMenu(sceneId, packageId), mChosen(TWTypes::kPrivateParty) {
    AddFlags(kSocialScene);
    SetScrollbar(new Scrollbar());
    SetScrollerVisibleHeightCut(0);
}

Text* CoopSetupMenu::GetTitleText() {
    return PackageEntries::As<Text>(GetPackage(), kTitleEntry);
}

Component* CoopSetupMenu::GetTitleRightBarSprite() {
    return PackageEntries::As<Component>(GetPackage(), kRightBarEntry);
}

void CoopSetupMenu::GetEntryPoints() {
    SelectorMenu::GetEntryPoints();
    Package* package = GetPackage();
    mOpenJamText = PackageText(package, kOpenJamTextEntry);
    mPrivatePartyText = PackageText(package, kPrivatePartyTextEntry);
    mPrivatePartyChoice = PackageEntries::As<Selection>(package, kPrivatePartyEntry);
    mOpenJamChoice = PackageEntries::As<Selection>(package, kOpenJamEntry);
    mDescription = PackageEntries::As<Scroller>(package, kDescriptionEntry);
}

void CoopSetupMenu::Initialize() {
    SelectorMenu::Initialize();
    UpdateVisual();
}

void CoopSetupMenu::UpdateVisual() {
    if (mDescription == nullptr) {
        return;
    }
    // Any value of mChosen other than private party shows the open-jam text.
    VerticalTextScroller::Initialize(
        mDescription, mChosen == TWTypes::kPrivateParty ? mPrivatePartyText : mOpenJamText, false);
    // The scrollbar is only made to follow the description when the menu has one.
    if (Scrollbar* bar = GetScrollbar()) {
        FollowScroller(*this, mDescription);
        bar->SetVisibleIfNeeded(true);
    }
    // Dragging is routed to the description, so a long text can be scrolled.
    SetPenController(mDescription);
    // The laid-out text, element 0, goes back to the origin, so a newly chosen description is
    // shown from its top.
    if (Component* text = mDescription->GetElementAt(0)) {
        text->SetTopLeft(0, 0);
    }
}

int32_t CoopSetupMenu::OnMsg(Component* sender, int32_t id, int32_t param) {
    // The base handles the message first, and its result is returned unchanged whatever happens
    // below.
    const int32_t result = SelectorMenu::OnMsg(sender, id, param);
    // Only a selection that became selected (param 1) counts. A sender that is neither choice
    // leaves mChosen as it is but still refreshes the description.
    if (id == FrameworkMsg::kSelectedChanged && param == 1) {
        if (sender == mPrivatePartyChoice) {
            mChosen = TWTypes::kPrivateParty;
        } else if (sender == mOpenJamChoice) {
            mChosen = TWTypes::kOpenJam;
        }
        UpdateVisual();
    }
    return result;
}

void CoopSetupMenu::OnScrolling(bool scrolling) {
    SelectorMenu::OnScrolling(scrolling);
    // While the description scrolls, both choices let input pass through them; they are restored
    // when scrolling stops.
    for (Selection* choice : {mPrivatePartyChoice, mOpenJamChoice}) {
        if (choice != nullptr) {
            choice->SetPassThrough(scrolling);
        }
    }
}

int32_t CoopSetupMenu::OnCommand(int32_t command) {
    // With no facade, nothing is set or reset, but the command is still passed on, rewritten for a
    // private party.
    if (command == CommandIds::cmdGotoCompleteSongListMenu) {
        if (TWFacade* facade = TWFacade::Get()) {
            facade->SetCurrentSession(mChosen);
            if (TWSession* session = facade->GetCurrentSession()) {
                session->Reset();
            }
        }
        // For example, with a private party chosen, the song-list command becomes the friends-list
        // command. An open jam keeps the song-list command.
        if (mChosen == TWTypes::kPrivateParty) {
            command = CommandIds::cmdGotoFriendsListMenu;
        }
    }
    return SelectorMenu::OnCommand(command);
}

void CoopSetupMenu::Unload() {
    mOpenJamText = nullptr;
    mPrivatePartyText = nullptr;
    mPrivatePartyChoice = nullptr;
    mOpenJamChoice = nullptr;
    mDescription = nullptr;
    SelectorMenu::Unload();
}
