#include "menus/store/StoreListMenu.h"

#include <vector>

#include "application/Application.h"
#include "framework/FileStream.h"
#include "framework/ObjectManager.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/CommandIds.h"
#include "game/FileManager.h"
#include "game/widgets/Hourglass.h"
#include "game/PackageEntries.h"
#include "menus/store/PackageText.h"
#include "game/popups/Popup.h"
#include "game/popups/PopupBuilder.h"
#include "game/popups/PopupManager.h"
#include "game/widgets/Scrollbar.h"
#include "game/Utilities.h"
#include "game/View.h"
#include "graphics/Scroller.h"
#include "graphics/Viewport.h"
#include "menus/lists/ScrollbarPlacement.h"
#include "menus/store/StoreListSelection.h"
#include "songs/SongManager.h"
#include "songs/SongPack.h"
#include "songs/store/TWMicroTransAPI.h"
#include "songs/TWTypes.h"

namespace {

using C = CommandIds;

// Whether the settings name a content server at all (a setting left out reads as "NULL").
bool HasContentServer() {
    const String url = Application::GetPropertyValue(String(u"MTServerURL"));
    return url.GetLength() > 0 && !(url == String(u"NULL"));
}

constexpr int32_t kBackgroundAnimationEntry = 32;
// Choice texts of the prompt popups' package.
constexpr int32_t kDeleteChoice = 13;
constexpr int32_t kDownloadChoice = 14;
constexpr int32_t kCancelChoice = 15;
// The content viewport's height is a whole number of 23-pixel steps above one row.
constexpr int32_t kRowStep = 23;
constexpr int32_t kRowBase = 62;

} // namespace

StoreListMenu::StoreListMenu() : SelectableScrollerMenu(kSceneId, kPackage) {
    SetScrollerVisibleHeightCut(kVisibleHeightCut);
    SetScrollbar(new Scrollbar());
}

StoreListMenu::~StoreListMenu() {
    RemoveSelections();
}

int32_t StoreListMenu::OnMsg(Component* sender, int32_t id, int32_t param) {
    if (id == kContentServerMsg) {
        switch (TWMicroTransAPI::TranslateMTEvent(param)) {
        case TWMicroTransAPI::kRequestFailed:
            OnError();
            break;
        case TWMicroTransAPI::kRequestCompleted:
            OnSuccess();
            break;
        default:
            break;
        }
        return 1;
    }
    return Menu::OnMsg(sender, id, param);
}

void StoreListMenu::GetEntryPoints() {
    SelectableScrollerMenu::GetEntryPoints();
    mBackgroundAnimation = PackageEntries::As<TimeSystem>(GetPackage(), kBackgroundAnimationEntry);
}

void StoreListMenu::Initialize() {
    SelectableScrollerMenu::Initialize();
    SongManager* songs = SongManager::Get();
    // Rebuilding the song list drops the store's packs, so a store that merged the product
    // list keeps them (with no song at all on the device the list reads as never built).
    if (songs != nullptr && !mCatalogueLoaded && !songs->HasSongListBeenInitialized()) {
        songs->UpdateSongList();
    }
    TWMicroTransAPI::SetEventListener(GetView());
    if (mBackgroundAnimation != nullptr) {
        Utilities::StartAnimationTimeSystem(*mBackgroundAnimation, 0);
    }
    if (mCatalogueLoaded) {
        UpdateStoreList();
    }
}

void StoreListMenu::OnInitialized() {
    BaseScene::OnInitialized();
    if (!mCatalogueLoaded) {
        OnRequestingAppStore(true);
        mRequestState = kProductListRequested;
        TWMicroTransAPI::Init();
        TWMicroTransAPI::DownloadProductList();
    }
}

int32_t StoreListMenu::OnCommand(int32_t command) {
    SongManager* songs = SongManager::Get();
    if (command >= StoreListSelection::kFirstRowCommand && songs != nullptr &&
        command - StoreListSelection::kFirstRowCommand < songs->GetSongPackCount()) {
        mChosenPack = command - StoreListSelection::kFirstRowCommand;
        OpenPackPopup(mChosenPack);
        return 1;
    }
    switch (command) {
    case C::cmdDeletePack:
        OnRequestingAppStore(false);
        mRequestState = kNoRequest;
        if (songs != nullptr) {
            songs->DeleteSongPackOnDisk(mChosenPack);
        }
        HidePopupWithSelectCmd();
        UpdateStoreList();
        return 1;
    case C::cmdDownloadPack:
        OnRequestingAppStore(false);
        mRequestState = kNoRequest;
        if (songs != nullptr) {
            songs->SetDownloadSongPackId(mChosenPack);
        }
        HidePopupWithSelectCmd();
        return OnCommand(C::cmdGotoDownloadingPackMenu);
    case C::cmdBack:
        TWMicroTransAPI::Cancel();
        Hourglass::Show(false);
        break;
    default:
        break;
    }
    return BaseScene::OnCommand(command);
}

void StoreListMenu::OnRequestingAppStore(bool requesting) {
    Hourglass::Show(requesting);
    if (Scroller* scroller = GetScroller()) {
        scroller->SetPassThrough(requesting);
    }
    if (View* view = GetView()) {
        view->SetPassThrough(requesting);
    }
}

void StoreListMenu::OnSuccess() {
    if (mRequestState != kProductListRequested) {
        return; // nothing of ours was asked for
    }
    OnRequestingAppStore(false);
    mRequestState = kNoRequest;
    if (SongManager* songs = SongManager::Get()) {
        const std::vector<StoreProduct> products = TWMicroTransAPI::GetProductList();
        songs->UpdateStoreList(products.data(), static_cast<int32_t>(products.size()));
        songs->CheckNewSongPack();
        songs->OnStoreVisit();
    }
    mCatalogueLoaded = true;
    UpdateStoreList();
}

void StoreListMenu::OnError() {
    const int32_t code = TWMicroTransAPI::GetErrorCode();
    // Without a content server no request leaves the device: the player reads that the
    // store cannot be reached (the not-connected message), not that it reported an error.
    const int32_t text = !HasContentServer()                  ? kErrorCode3Text
                         : code == TWMicroTransAPI::kError20   ? kErrorCode3Text
                         : code == TWMicroTransAPI::kError25 ? kErrorCode2Text
                                                             : kOtherErrorText;
    BuildMessagePopup(1, text, C::cmdBack);
    OnRequestingAppStore(false);
    mRequestState = kNoRequest;
}

void StoreListMenu::BuildMessagePopup(int32_t type, int32_t text, int32_t command) {
    PopupBuilder builder;
    builder.text = PackageText(GetPackage(), text);
    builder.type = type;
    builder.selectEnabled = true;
    builder.selectCommand = command;
    builder.AddProperty(PopupBuilder::kVolatile);
    builder.Build();
}

void StoreListMenu::BuildPromptPopup(int32_t type, int32_t text, int32_t choice,
                                     int32_t command) {
    const int32_t choices[] = {choice, kCancelChoice};
    const int32_t commands[] = {command, C::cmdCancelAndHidePopup};
    PopupBuilder builder;
    builder.text = PackageText(GetPackage(), text);
    builder.type = type;
    builder.choiceCount = 2;
    builder.choiceTextIds = choices;
    builder.choiceCommands = commands;
    builder.AddProperty(PopupBuilder::kVolatile);
    builder.Build();
}

void StoreListMenu::HidePopupWithSelectCmd() {
    const PopupManager* popups = PopupManager::Get();
    const Popup* active = popups != nullptr ? popups->GetActivePopup() : nullptr;
    if (active != nullptr && active->GetState() != Popup::kClosing) {
        BaseScene::OnCommand(C::cmdSelectAndHidePopup);
    }
}

void StoreListMenu::OpenPackPopup(int32_t packId) {
    const SongManager* songs = SongManager::Get();
    const SongPack* pack = songs != nullptr ? songs->GetSongPack(packId) : nullptr;
    if (pack == nullptr) {
        return;
    }
    if (pack->GetType() == TWTypes::kInstalledPack) {
        BuildPromptPopup(1, pack->GetIsFree() ? kDeleteFreePrompt : kDeletePaidPrompt,
                         kDeleteChoice, C::cmdDeletePack);
        return;
    }
    if (!FileStream::IsSpaceAvailable(pack->GetSpaceNeededOnDiskToDownload())) {
        BuildMessagePopup(1, kNoSpaceText, C::cmdBack);
        return;
    }
    BuildPromptPopup(0, kDownloadPrompt, kDownloadChoice, C::cmdDownloadPack);
}

int32_t StoreListMenu::GetRowCount() const {
    const Scroller* scroller = GetScroller();
    return scroller != nullptr ? scroller->GetNumElements() : 0;
}

StoreListSelection* StoreListMenu::GetRow(int32_t index) const {
    const Scroller* scroller = GetScroller();
    return scroller != nullptr ? static_cast<StoreListSelection*>(scroller->GetElementAt(index))
                               : nullptr;
}

void StoreListMenu::RemoveSelections() {
    Scroller* scroller = GetScroller();
    if (scroller == nullptr) {
        return;
    }
    for (int32_t i = 0; i < scroller->GetNumElements(); ++i) {
        Component* row = scroller->GetElementAt(i);
        scroller->SetElementAt(i, nullptr);
        if (row != nullptr) {
            row->SetViewport(nullptr);
            delete row;
        }
    }
    scroller->SetNumElements(0);
    scroller->SetMaxNumElements(0);
}

void StoreListMenu::AddStoreSelectionToScroller(const SongPack& pack) {
    Scroller* scroller = GetScroller();
    if (scroller == nullptr) {
        return;
    }
    const int32_t n = scroller->GetNumElements();
    auto* row = new StoreListSelection(&pack);
    scroller->SetMaxNumElements(n + 1);
    scroller->SetNumElements(n + 1);
    scroller->SetElementAt(n, row);
    row->GetEntryPoints();
    row->Initialize();
}

void StoreListMenu::UpdateStoreList() {
    RemoveSelections();
    SongManager* songs = SongManager::Get();
    if (songs == nullptr) {
        return;
    }
    const int32_t count = songs->GetSongPackCountInStore();
    for (int32_t i = 0; i < count; ++i) {
        if (const SongPack* pack = songs->GetSongPackWithOrderedIdx(i)) {
            AddStoreSelectionToScroller(*pack);
        }
    }
    InitializeScroller();
    if (Scroller* scroller = GetScroller()) {
        SetPenController(scroller);
    }
    UpdateScrollbar();
    const int32_t inviteSellId = songs->GetInviteSongPackSellId();
    if (inviteSellId != -1) {
        const SongPack* invited = songs->GetSongPackWithSellId(inviteSellId);
        if (invited == nullptr) {
            BuildMessagePopup(1, kInviteNotFoundText, C::cmdBack);
        } else {
            OnCommand(StoreListSelection::kFirstRowCommand + invited->GetSongPackId());
        }
        songs->ResetInviteSongPackSellId();
    }
}

void StoreListMenu::InitializeScroller() {
    Scroller* scroller = GetScroller();
    if (scroller == nullptr || scroller->GetNumElements() == 0) {
        return;
    }
    auto* content = AsKind<Viewport>(scroller->GetFirstChild());
    if (content == nullptr) {
        return;
    }
    scroller->SetWindow(content);
    const int32_t height = (scroller->GetHeight() - kRowBase) / kRowStep * kRowStep + kRowBase;
    content->SetRect(0, 0, scroller->GetWidth(), static_cast<int16_t>(height));
    int16_t y = 0;
    for (int32_t i = 0; i < scroller->GetNumElements(); ++i) {
        Component* row = scroller->GetElementAt(i);
        row->SetViewport(content);
        row->SetTopLeft(0, y);
        y = static_cast<int16_t>(y + row->GetHeight());
    }
    scroller->ResetScroller();
}

void StoreListMenu::UpdateScrollbar() {
    RestartRowsScrollbar(*this, GetScroller());
}

void StoreListMenu::SerializeObjects(TransitionContext context) {
    if (context == kLeaving) {
        if (FileManager* files = FileManager::Get()) {
            files->WriteObject(FileManager::kSongManager);
        }
    }
}

void StoreListMenu::Unload() {
    TWMicroTransAPI::Cancel();
    if (mRequestState == kProductListRequested) {
        OnRequestingAppStore(false);
        mRequestState = kNoRequest;
    }
    RemoveSelections();
    if (mBackgroundAnimation != nullptr) {
        Utilities::StopAnimationTimeSystem(*mBackgroundAnimation);
        SafeRelease(mBackgroundAnimation);
    }
    SelectableScrollerMenu::Unload();
}
