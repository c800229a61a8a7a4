/*
 * Drives the band waiting room. GetEntryPoints binds the package entries. Initialize clears the
 * band's session data, creates one name ticker per slot, and starts the background animation and
 * the view's global time. Each tick may run UpdateNetwork and step the searching ellipsis. Band
 * notices reach OnMsg with a null sender and redraw the names, count and start key through
 * UpdateVisual. Every command reaches Menu::OnCommand after the lobby's own handling. Unload stops
 * the connecting, frees the tickers and clears each entry pointer before the base unload.
 */
#include "menus/band/MenuMultiplayerLiveLobby.h"

#include <cstdio>

#include "framework/Device.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/CommandIds.h"
#include "game/GameCommandHandler.h"
#include "game/PackageEntries.h"
#include "game/TWNetworkGameState.h"
#include "game/Utilities.h"
#include "game/View.h"
#include "game/popups/PopupManager.h"
#include "game/widgets/Softkey.h"
#include "graphics/Font.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/band/MenuMultiplayerLiveParts.h"
#include "menus/store/PackageText.h"
#include "menus/widgets/TextTickerView.h"
#include "songs/TWTypes.h"

namespace {

namespace Parts = MenuMultiplayerLiveParts;

constexpr int32_t kCountEntry = 3;
constexpr int32_t kSearchingEntry = 4;
constexpr int32_t kFirstNameEntry = 5;
constexpr int32_t kFirstNameBoxEntry = 9;
constexpr int32_t kOtherDeviceEntry = 13;
constexpr int32_t kFirstGenerationEntry = 14;
constexpr int32_t kSearchingCaptionEntry = 15;
constexpr int32_t kBackgroundEntry = 16;
// Player count of a full band. At four, the searching caption is blank. Once a player has been
// added, the start key also stays off at four, because the host's lobby then starts by itself.
constexpr int32_t kFullBand = 4;

// The band's notices.
constexpr int32_t kNetworkError = TWNetworkGameState::kNoticeNetworkError;
constexpr int32_t kPlayerLeft = TWTypes::kMsgPlayerLeft;
constexpr int32_t kPlayerAdded = TWNetworkGameState::kNoticePlayerAdded;
constexpr int32_t kPlayerNamed = TWNetworkGameState::kNoticePlayerNamed;
constexpr int32_t kPlayerLinks = TWNetworkGameState::kNoticePlayerLinkChanged;

// May return null; every caller in this file checks before use.
TWNetworkGameState* Band() {
    return TWNetworkGameState::Get();
}

// False when there is no popup manager.
bool PopupShown() {
    const PopupManager* popups = PopupManager::Get();
    return popups != nullptr && popups->HasActivePopup();
}

} // namespace

MenuMultiplayerLiveLobby::~MenuMultiplayerLiveLobby() {
    ReleaseTickers();
}

// Each ticker is detached from its name box before deletion and its slot nulled. The destructor's
// call after Unload therefore finds nothing left to free.
void MenuMultiplayerLiveLobby::ReleaseTickers() {
    for (TextTickerView*& ticker : mTickers) {
        if (ticker != nullptr) {
            ticker->SetTickerViewport(nullptr);
            delete ticker;
            ticker = nullptr;
        }
    }
}

void MenuMultiplayerLiveLobby::GetEntryPoints() {
    Menu::GetEntryPoints();
    Package* package = GetPackage();
    mCountText = PackageEntries::As<Text>(package, kCountEntry);
    mSearchingText = PackageEntries::As<Text>(package, kSearchingEntry);
    for (int32_t slot = 0; slot < 4; ++slot) {
        mNames[slot] = PackageEntries::As<Text>(package, kFirstNameEntry + slot);
        mNameBoxes[slot] = PackageEntries::As<Viewport>(package, kFirstNameBoxEntry + slot);
    }
    Sprite* other = PackageEntries::As<Sprite>(package, kOtherDeviceEntry);
    Sprite* first = PackageEntries::As<Sprite>(package, kFirstGenerationEntry);
    // Both pictures are fetched, but only the one matching this device's generation is kept.
    mDevicePicture = Parts::IsFirstGenerationDevice() ? first : other;
    mBackground = PackageEntries::As<TimeSystem>(package, kBackgroundEntry);
}

String* MenuMultiplayerLiveLobby::CreateSearchingString(int32_t state) const {
    return Parts::CreateSearchingString(PackageText(GetPackage(), kSearchingCaptionEntry), state);
}

void MenuMultiplayerLiveLobby::Initialize() {
    Menu::Initialize();
    Parts::CentreSearchingText(mSearchingText, PackageText(GetPackage(), kSearchingCaptionEntry));
    if (TWNetworkGameState* band = Band()) {
        band->ClearSessionData();
    }
    mAutoAdvance = false;
    mNetworkUpdates = true;
    mEllipsisState = 0;
    mEllipsisTimer = 0;
    ReleaseTickers();
    for (TextTickerView*& ticker : mTickers) {
        // The old tickers were released just above, so a second Initialize does not leave earlier
        // tickers behind.
        ticker = new TextTickerView(false, false, 1000, 33, 1, 0);
    }
    UpdateVisual();
    if (mBackground != nullptr) {
        Utilities::StartAnimationTimeSystem(*mBackground, 0);
    }
    if (GetView() != nullptr) {
        GetView()->RegisterInGlobalTime();
    }
    Parts::ShowDevicePicture(PackageEntries::As<Sprite>(GetPackage(), kOtherDeviceEntry),
                             PackageEntries::As<Sprite>(GetPackage(), kFirstGenerationEntry));
}

void MenuMultiplayerLiveLobby::ReceiveFocus() {
    Menu::ReceiveFocus();
    UpdateVisual();
}

void MenuMultiplayerLiveLobby::UpdateVisual() {
    const TWNetworkGameState* band = Band();
    for (int32_t slot = 0; slot < 4; ++slot) {
        Text* name = mNames[slot];
        if (name == nullptr) {
            continue;
        }
        const TWNetworkPlayerState* player = band != nullptr ? band->GetPlayerState(slot) : nullptr;
        // Members only: a device taken in that has not sent its player has no name to show.
        const bool shown = player != nullptr && band->IsMember(slot) && band->IsConnected(slot);
        // Empty for a slot whose device is not both a member and connected, so a device taken in
        // but not yet named shows a blank.
        auto* caption = new String(shown ? ShownDeviceName(player->GetDeviceName()) : String());
        const Font* font = name->GetFont();
        const int32_t width = caption->GetLength() > 0 && font != nullptr
                                  ? font->GetLineWidth(*caption, 0, -1, true, true)
                                  : 0;
        name->SetCaption(caption, false);
        name->SetSize(static_cast<int16_t>(width), name->GetHeight());
        // Width 0 when the caption is empty or there is no font. The name sits at x 0 of its text,
        // and the ticker attached to the slot's box scrolls it.
        name->SetTopLeft(0, name->GetTop());
        if (mTickers[slot] != nullptr && mNameBoxes[slot] != nullptr) {
            mTickers[slot]->SetTickerViewport(mNameBoxes[slot]);
        }
    }
    const int32_t players = band != nullptr ? band->GetPlayerCount() : 0;
    if (mCountText != nullptr) {
        char count[16];
        std::snprintf(count, sizeof count, "(%d)", players);
        mCountText->SetCaption(new String(String::DecodeUTF8(count)), false);
    }
    // While a popup is shown, the select key is left untouched. Example: the leader is fully
    // connected, a player was added (auto-advance on) and there are 4 players, so the key is
    // disabled. With 3 players it is enabled.
    if (!PopupShown()) {
        const bool canStart = band != nullptr && band->IsLocalPlayerLeader() &&
                              band->IsNetworkFullyConnected() &&
                              !(mAutoAdvance && players == kFullBand);
        SoftkeySelectSetCommand(kStartCommand);
        SoftkeySelectSetEnabled(canStart);
    }
}

void MenuMultiplayerLiveLobby::OnTime(int32_t total, int32_t elapsed) {
    Menu::OnTime(total, elapsed);
    const CommandHandler* commands = GameCommandHandler::Get();
    // Nothing runs until the current scene is ready, so neither updates nor the ellipsis advance
    // during a transition.
    if (commands == nullptr || !commands->IsCurrentSceneReady()) {
        return;
    }
    // Runs at most once per tick when a 512 ms boundary is crossed. Example: total 1030, elapsed
    // 40 gives 2 against 1 (990 >> 9), so it updates. Total 1100, elapsed 50 gives 2 against 2, so
    // no update. A 1500 ms tick still updates once.
    if (mNetworkUpdates &&
        (total >> kUpdatePeriodShift) != ((total - elapsed) >> kUpdatePeriodShift)) {
        UpdateNetwork();
    }
    const View* view = GetView();
    // The ellipsis timer advances only while the view has focus and no popup is shown. With four
    // players the caption is set empty instead of dotted.
    if (view != nullptr && view->DescendentOrSelfHasFocus() && !PopupShown() &&
        Parts::StepEllipsis(mEllipsisTimer, mEllipsisState, elapsed) && mSearchingText != nullptr) {
        const TWNetworkGameState* band = Band();
        const bool full = band != nullptr && band->GetPlayerCount() == kFullBand;
        mSearchingText->SetCaption(full ? new String() : CreateSearchingString(mEllipsisState),
                                   false);
    }
}

// The shared part of each update: players whose links dropped are removed. Host and joiner add
// their own steps after this.
void MenuMultiplayerLiveLobby::UpdateNetwork() {
    if (TWNetworkGameState* band = Band()) {
        band->PlayerRemoveDisconnected();
    }
}

// With the latest protocol, the ready command runs at once. Otherwise the older-protocol popup
// appears, and closing it sends the ready command.
void MenuMultiplayerLiveLobby::CheckNetworkProtocolVersion() {
    const TWNetworkGameState* band = Band();
    if (band != nullptr && band->IsUsingLatestNetworkProtocolVersion()) {
        OnCommand(kReadyCommand);
    } else {
        Parts::ShowPopup(Parts::Popup::kOlderProtocol);
    }
}

// Kind 0 means the link is not available; any other kind means the connection failed. Both popups
// return to the main menu on closing.
void MenuMultiplayerLiveLobby::OnNetworkError(int32_t kind) {
    mNetworkUpdates = false;
    if (TWNetworkGameState* band = Band()) {
        band->Disconnect();
    }
    Parts::ShowPopup(kind == 0 ? Parts::Popup::kLinkNotAvailable
                               : Parts::Popup::kConnectionFailedLobby);
}

int32_t MenuMultiplayerLiveLobby::OnCommand(int32_t command) {
    TWNetworkGameState* band = Band();
    if (command == CommandIds::cmdBack) {
        mNetworkUpdates = false;
        if (band != nullptr) {
            band->Disconnect();
        }
    } else if (command == kStartCommand) {
        mNetworkUpdates = false;
        if (band != nullptr) {
            band->ConnectStop();
        }
        CheckNetworkProtocolVersion();
    } else if (command == kReadyCommand) {
        // When the band is not fully connected, updates resume so the lobby keeps waiting and can
        // be started again.
        if (band != nullptr && band->IsNetworkFullyConnected()) {
            band->OnMenuCommandSynchronizedLocal(kStartBandCommand);
        } else {
            mNetworkUpdates = true;
        }
    }
    return Menu::OnCommand(command);
}

// Notices come with a null sender. Handled ones return 1 and do not reach Menu. A player added
// also arms auto-advance for the host's self-start.
int32_t MenuMultiplayerLiveLobby::OnMsg(Component* sender, int32_t id, int32_t param) {
    if (sender == nullptr) {
        switch (id) {
        case kNetworkError:
            OnNetworkError(param);
            return 1;
        case kPlayerAdded:
            mAutoAdvance = true;
            UpdateVisual();
            return 1;
        case kPlayerLeft:
        case kPlayerNamed:
        case kPlayerLinks:
            UpdateVisual();
            return 1;
        default:
            break;
        }
    }
    return Menu::OnMsg(sender, id, param);
}

void MenuMultiplayerLiveLobby::Unload() {
    if (TWNetworkGameState* band = Band()) {
        // The connecting is stopped before the screen's parts go, so the band stops making new
        // links once the lobby is gone.
        band->ConnectStop();
    }
    ReleaseTickers();
    if (mBackground != nullptr) {
        Utilities::StopAnimationTimeSystem(*mBackground);
        mBackground = nullptr;
    }
    if (GetView() != nullptr) {
        GetView()->UnRegisterInGlobalTime();
    }
    mCountText = mSearchingText = nullptr;
    for (int32_t slot = 0; slot < 4; ++slot) {
        mNames[slot] = nullptr;
        mNameBoxes[slot] = nullptr;
    }
    mDevicePicture = nullptr;
    Menu::Unload();
}
