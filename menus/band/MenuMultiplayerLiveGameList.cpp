/*
 * Lists the nearby bands and joins the one tapped. Initialize resets the countdowns, registers the
 * view in global time and builds the rows. OnTime then rescans every period, rebuilds the list
 * after a candidates notice, and ends a join that takes too long. A row's command leads to
 * ConnectPeer, and the band's notices arrive through OnMsg with a null sender. Unload deletes the
 * rows and undoes what Initialize registered.
 */
#include "menus/band/MenuMultiplayerLiveGameList.h"

#include <cstdio>
#include <vector>

#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/CommandIds.h"
#include "game/PackageEntries.h"
#include "game/TWNetworkGameState.h"
#include "game/Utilities.h"
#include "game/View.h"
#include "game/popups/PopupManager.h"
#include "game/widgets/Scrollbar.h"
#include "game/widgets/VerticalScroller.h"
#include "graphics/Scroller.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "menus/band/MenuMultiplayerLiveParts.h"
#include "menus/band/MultiplayerGameListSelection.h"
#include "menus/lists/ScrollbarPlacement.h"
#include "menus/store/PackageText.h"
#include "songs/TWFacade.h"
#include "songs/TWTypes.h"

namespace {

namespace Parts = MenuMultiplayerLiveParts;

constexpr int32_t kOtherDeviceEntry = 5;
constexpr int32_t kFirstGenerationEntry = 6;
constexpr int32_t kCountEntry = 7;
constexpr int32_t kSearchingEntry = 8;
constexpr int32_t kSearchingCaptionEntry = 9;
constexpr int32_t kBackgroundEntry = 10;

// The band's notices.
constexpr int32_t kNetworkError = TWNetworkGameState::kNoticeNetworkError;
constexpr int32_t kCandidatesChanged = TWNetworkGameState::kNoticePeerCandidatesChanged;
constexpr int32_t kPlayerAdded = TWNetworkGameState::kNoticePlayerAdded;

TWNetworkGameState* Band() {
    return TWNetworkGameState::Get();
}

} // namespace

MenuMultiplayerLiveGameList::MenuMultiplayerLiveGameList(int32_t sceneId, PackageId packageId)
    : ScrollerMenu(sceneId, packageId) {
    // Created with the menu; UpdateScrollbar restarts it each time the rows are rebuilt.
    SetScrollbar(new Scrollbar());
}

void MenuMultiplayerLiveGameList::GetEntryPoints() {
    ScrollerMenu::GetEntryPoints();
    Package* package = GetPackage();
    mBackground = PackageEntries::As<TimeSystem>(package, kBackgroundEntry);
    mCountText = PackageEntries::As<Text>(package, kCountEntry);
    mSearchingText = PackageEntries::As<Text>(package, kSearchingEntry);
    // Only one of the two device pictures is kept, depending on whether the device is of the first
    // generation.
    mDevicePicture = PackageEntries::As<Sprite>(
        package, Parts::IsFirstGenerationDevice() ? kFirstGenerationEntry : kOtherDeviceEntry);
}

void MenuMultiplayerLiveGameList::Initialize() {
    ScrollerMenu::Initialize();
    Parts::CentreSearchingText(mSearchingText, PackageText(GetPackage(), kSearchingCaptionEntry));
    if (mBackground != nullptr) {
        Utilities::StartAnimationTimeSystem(*mBackground, 0);
    }
    // A rescan countdown of 0 makes the first tick search at once: for example, 0 - 16 ms gives
    // -16. A join countdown of -1 means no join is waiting.
    mRescanCountdown = 0;
    mJoinCountdown = -1;
    mListChanged = false;
    if (GetView() != nullptr) {
        GetView()->RegisterInGlobalTime();
    }
    Parts::ShowDevicePicture(PackageEntries::As<Sprite>(GetPackage(), kOtherDeviceEntry),
                             PackageEntries::As<Sprite>(GetPackage(), kFirstGenerationEntry));
    Update();
    UpdateScrollbar();
}

void MenuMultiplayerLiveGameList::OnTime(int32_t total, int32_t elapsed) {
    ScrollerMenu::OnTime(total, elapsed);
    // The candidates notice only sets this flag; the rebuild itself happens here, on the next
    // tick.
    if (mListChanged) {
        mListChanged = false;
        UpdateGameList();
    }
    // A negative rescan countdown means scanning is stopped, as after back or an unavailable link.
    // When it runs out, it restarts at kRescanPeriodMs and searches only while the band has no
    // connection. The list is rebuilt either way.
    if (mRescanCountdown >= 0) {
        mRescanCountdown -= elapsed;
        if (mRescanCountdown < 0) {
            mRescanCountdown = kRescanPeriodMs;
            TWNetworkGameState* band = Band();
            if (band != nullptr && band->GetConnectionCount() == 0) {
                band->StartPeerSearching(kNetworkType, false);
            }
            UpdateGameList();
        }
    }
    if (mJoinCountdown >= 0) {
        mJoinCountdown -= elapsed;
        // The join timed out: the band is disconnected, the connecting popup is hidden and a
        // failure popup is shown.
        if (mJoinCountdown < 0) {
            mJoinCountdown = -1;
            if (TWNetworkGameState* band = Band()) {
                band->Disconnect();
            }
            if (PopupManager* popups = PopupManager::Get()) {
                popups->HidePopup();
            }
            Parts::ShowPopup(Parts::Popup::kConnectionFailed);
        }
    }
    // The searching caption is rebuilt only when StepEllipsis reports a change of mEllipsisState.
    if (Parts::StepEllipsis(mEllipsisTimer, mEllipsisState, elapsed) && mSearchingText != nullptr) {
        mSearchingText->SetCaption(
            Parts::CreateSearchingString(PackageText(GetPackage(), kSearchingCaptionEntry),
                                         mEllipsisState),
            false);
    }
}

int32_t MenuMultiplayerLiveGameList::GetRowCount() const {
    const Scroller* scroller = GetScroller();
    return scroller != nullptr ? scroller->GetNumElements() : 0;
}

// Each slot is emptied before its row is detached and deleted, so the scroller never keeps a
// deleted row. List rows get OnDelete first, and the scroller ends with no elements.
void MenuMultiplayerLiveGameList::RemoveSelections() {
    Scroller* scroller = GetScroller();
    if (scroller == nullptr) {
        return;
    }
    for (int32_t i = 0; i < scroller->GetNumElements(); ++i) {
        Component* row = scroller->GetElementAt(i);
        scroller->SetElementAt(i, nullptr);
        if (row == nullptr) {
            continue;
        }
        row->SetViewport(nullptr);
        if (auto* listRow = dynamic_cast<ListMenuSelection*>(row)) {
            listRow->OnDelete();
        }
        delete row;
    }
    scroller->SetNumElements(0);
}

void MenuMultiplayerLiveGameList::Update() {
    RemoveSelections();
    const TWNetworkGameState* band = Band();
    Scroller* scroller = GetScroller();
    int32_t n = band != nullptr ? band->GetPeerCandidateCount() : 0;
    if (n > 0 && scroller != nullptr) {
        std::vector<String> ids(static_cast<size_t>(n));
        // The ids call may return fewer ids than the count, and only those become rows. The
        // maximum stays at least 1.
        n = band->GetPeerCandidateIds(ids.data(), n);
        scroller->SetMaxNumElements(n > 0 ? n : 1);
        for (int32_t i = 0; i < n; ++i) {
            auto* row = new MultiplayerGameListSelection(band->GetPeerCandidateDeviceName(ids[i]));
            // The element count grows before each row is stored, and each row reads its entries
            // before it initializes.
            scroller->SetNumElements(i + 1);
            scroller->SetElementAt(i, row);
            row->GetEntryPoints();
            row->Initialize();
            // Row i gets command kFirstRowCommand + i, which OnCommand turns back into the index.
            // Only the last row is made taller, by kLastRowExtraHeight.
            row->SetCommand(static_cast<int16_t>(kFirstRowCommand + i));
            if (i == n - 1) {
                row->SetSize(row->GetWidth(),
                             static_cast<int16_t>(row->GetHeight() + kLastRowExtraHeight));
            }
        }
        VerticalScroller::Initialize(scroller, 2, 1, 10, 12);
    } else {
        n = 0;
    }
    // Three rows give the caption (3); with no band, no scroller or no candidates, it reads (0).
    if (mCountText != nullptr) {
        char count[16];
        std::snprintf(count, sizeof count, "(%d)", n);
        mCountText->SetCaption(new String(String::DecodeUTF8(count)), false);
    }
}

void MenuMultiplayerLiveGameList::UpdateGameList() {
    Update();
    // After a rebuild, the pen controller is set to the scroller again and the scrollbar is
    // restarted.
    SetPenController(GetScroller());
    UpdateScrollbar();
}

void MenuMultiplayerLiveGameList::UpdateScrollbar() {
    RestartRowsScrollbar(*this, GetScroller());
}

void MenuMultiplayerLiveGameList::ConnectPeer(int32_t index) {
    TWNetworkGameState* band = Band();
    const int32_t n = band != nullptr ? band->GetPeerCandidateCount() : 0;
    // The index is checked against the band's live candidate list, which can differ from the rows
    // on screen. The ids are fetched again for the same reason.
    if (n <= 0 || index < 0 || index >= n) {
        return;
    }
    std::vector<String> ids(static_cast<size_t>(n));
    if (index >= band->GetPeerCandidateIds(ids.data(), n)) {
        return;
    }
    // The popup and the join timeout are set before the band is asked to connect.
    Parts::ShowPopup(Parts::Popup::kConnecting);
    mJoinCountdown = kJoinTimeoutMs;
    band->ConnectPeer(kNetworkType, ids[index]);
}

int32_t MenuMultiplayerLiveGameList::OnCommand(int32_t command) {
    TWNetworkGameState* band = Band();
    // Back stops everything this menu started: no session is current, the band loses its
    // controller and disconnects, and both countdowns stop. The base then handles the command.
    if (command == CommandIds::cmdBack) {
        if (TWFacade* facade = TWFacade::Get()) {
            facade->SetCurrentSession(-1);
        }
        if (band != nullptr) {
            band->SetController(nullptr);
            band->Disconnect();
        }
        mRescanCountdown = -1;
        mJoinCountdown = -1;
    } else if (command >= kFirstRowCommand && command < kFirstRowCommand + 4 * 64) {
        ConnectPeer(command - kFirstRowCommand);
        return 1;
    } else if (command == CommandIds::cmdCancelAndHidePopup) {
        mJoinCountdown = -1;
        if (band != nullptr) {
            band->Disconnect();
        }
    }
    return ScrollerMenu::OnCommand(command);
}

int32_t MenuMultiplayerLiveGameList::OnMsg(Component* sender, int32_t id, int32_t param) {
    // Only messages without a sender are treated as the band's notices; everything else goes to
    // the base.
    if (sender == nullptr) {
        switch (id) {
        case kNetworkError:
            mJoinCountdown = -1;
            // A param of 0 means no link is available: the matching popup is shown and rescanning
            // stops.
            if (param == 0) {
                Parts::ShowPopup(Parts::Popup::kLinkNotAvailable);
                mRescanCountdown = -1;
            } else {
                if (PopupManager* popups = PopupManager::Get()) {
                    popups->HidePopup();
                }
                // A lost link is the band this device was in falling apart (its leader gone);
                // a full band turned this device away; any other error is a join that did not
                // succeed.
                Parts::ShowPopup(param == TWTypes::kSessionDropped ? Parts::Popup::kConnectionLost
                                 : param == TWTypes::kBandFull     ? Parts::Popup::kBandFull
                                                               : Parts::Popup::kConnectionFailed);
            }
            return 1;
        case kCandidatesChanged:
            mListChanged = true;
            return 1;
        case kPlayerAdded: {
            const TWNetworkGameState* band = Band();
            // When the band reports its first player, the join timeout is cancelled and the menu
            // goes to the joiner's lobby.
            if (band != nullptr && band->GetPlayerCount() == 1) {
                mJoinCountdown = -1;
                OnCommand(CommandIds::cmdGotoMenuMultiplayerLiveLobbyClient);
            }
            return 1;
        }
        default:
            break;
        }
    }
    return ScrollerMenu::OnMsg(sender, id, param);
}

void MenuMultiplayerLiveGameList::Suspend() {
    if (PopupManager* popups = PopupManager::Get()) {
        popups->HidePopup();
    }
    ScrollerMenu::Suspend();
}

void MenuMultiplayerLiveGameList::Unload() {
    // The rows are deleted, the background animation is stopped and the view is unregistered from
    // global time, undoing Initialize. The package pointers are then cleared before the base
    // unload.
    RemoveSelections();
    if (mBackground != nullptr) {
        Utilities::StopAnimationTimeSystem(*mBackground);
        mBackground = nullptr;
    }
    if (GetView() != nullptr) {
        GetView()->UnRegisterInGlobalTime();
    }
    mCountText = nullptr;
    mSearchingText = nullptr;
    mDevicePicture = nullptr;
    ScrollerMenu::Unload();
}
