/*
 * Shows the store's list of song packs. On the first visit it asks the content server for the
 * product list, and a completed reply is merged into the song manager's catalogue by a Listing
 * whose phases run over several ticks within a time budget. After that, only a window of rows is
 * built, and it is shifted as the player scrolls. Tapping a row opens a prompt to delete an
 * installed pack or download another; choosing download records the pack and goes to the
 * downloading screen. StartListing, StepListing (one call per tick), EndListing and then
 * FinishRows must run in that order, sharing mListing, mRequestState, mCatalogueLoaded,
 * mStorePacks and mWindowStart.
 */
#include "menus/store/StoreListMenu.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "application/Application.h"
#include "framework/FileStream.h"
#include "framework/ObjectManager.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/CommandIds.h"
#include "game/FileManager.h"
#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "game/View.h"
#include "game/popups/Popup.h"
#include "game/popups/PopupBuilder.h"
#include "game/popups/PopupManager.h"
#include "game/widgets/Hourglass.h"
#include "game/widgets/Scrollbar.h"
#include "game/widgets/ScrollerPenController.h"
#include "graphics/Scroller.h"
#include "graphics/Viewport.h"
#include "menus/lists/ScrollbarPlacement.h"
#include "menus/store/PackageText.h"
#include "menus/store/StoreListSelection.h"
#include "songs/SongManager.h"
#include "songs/SongPack.h"
#include "songs/TWTypes.h"
#include "songs/store/TWMicroTransAPI.h"

namespace {

using C = CommandIds;

// Whether the settings name a content server at all (a setting left out reads as "NULL").
bool HasContentServer() {
    // The comparison is exact, so any other non-empty text counts as a server, even one that
    // cannot be reached.
    const String url = Application::GetPropertyValue(String(u"MTServerURL"));
    return url.GetLength() > 0 && !(url == String(u"NULL"));
}

// Started in Initialize, then stopped and released in Unload.
constexpr int32_t kBackgroundAnimationEntry = 32;
// Choice texts of the prompt popups' package.
constexpr int32_t kDeleteChoice = 13;
constexpr int32_t kDownloadChoice = 14;
constexpr int32_t kCancelChoice = 15;
// The content viewport's height is a whole number of 23-pixel steps above one row.
constexpr int32_t kRowStep = 23;
// Worked example: a scroller 200 pixels high gives (200 - 62) / 23 = 6 steps, so the content
// viewport is 6 * 23 + 62 = 200 pixels; one 210 pixels high also gives 200.
constexpr int32_t kRowBase = 62;

using ListingClock = std::chrono::steady_clock;

} // namespace

// One listing's progress, owned by mListing and alive only while a listing runs. Its phases
// advance in declaration order, and a listing that does not merge starts at kRemove.
struct StoreListMenu::Listing {
    enum Phase { kCopy, kMerge, kRemove, kRows, kLayout, kDone };
    Phase phase = kCopy;
    // Filled during kCopy, then moved into the song manager when that phase ends.
    std::vector<StoreProduct> products; // the arrived list, copied
    int32_t productCount = 0;
    // The smaller of the store pack count and kWindowRows.
    int32_t rows = 0;            // the rows to build (the window's first ones)
    int32_t next = 0;            // the next product, row or pack of the phase
    // Stays null when there are no rows or the scroller has no viewport child; EndListing reads it
    // to tell FinishRows whether the rows were readied.
    Viewport* content = nullptr; // the scroller's window, once the rows are laid out
    int16_t y = 0;               // where the next row stands in it
};

// The scrollbar is made here once and serves every listing this scene runs.
StoreListMenu::StoreListMenu() : SelectableScrollerMenu(kSceneId, kPackage) {
    SetScrollerVisibleHeightCut(kVisibleHeightCut);
    SetScrollbar(new Scrollbar());
}

// Deletes the rows still held by the scroller; mStorePacks holds pack pointers the scene does not
// delete.
StoreListMenu::~StoreListMenu() {
    RemoveSelections();
}

// Content server events are consumed here whether or not they are handled: only completion and
// failure act. Every other message id goes to Menu's handler.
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
    // Fetched anew each time entry points are taken, because Unload releases it.
    mBackgroundAnimation = PackageEntries::As<TimeSystem>(GetPackage(), kBackgroundAnimationEntry);
}

void StoreListMenu::Initialize() {
    SelectableScrollerMenu::Initialize();
    SongManager* songs = SongManager::Get();
    // Rebuilding the song list drops the store's packs, so a store that merged the product
    // list keeps them (with no song at all on the device the list reads as never built).
    if (songs != nullptr && !mCatalogueLoaded && !songs->HasSongListBeenInitialized()) {
        // This rebuild happens only before this scene has merged a product list, so packs taken
        // from the store are not dropped on later visits.
        songs->UpdateSongList();
    }
    // Points the microtransaction API's events at this scene's view, so they come back through
    // OnMsg.
    TWMicroTransAPI::SetEventListener(GetView());
    if (mBackgroundAnimation != nullptr) {
        Utilities::StartAnimationTimeSystem(*mBackgroundAnimation, 0);
    }
    // A catalogue already merged is not requested again: the rows are rebuilt from it, starting at
    // kRemove.
    if (mCatalogueLoaded) {
        StartListing(false);
    }
}

void StoreListMenu::OnInitialized() {
    BaseScene::OnInitialized();
    if (!mCatalogueLoaded) {
        // Only ← takes touches while the server is waited for: it leaves the store and cancels
        // the request, however slowly the server answers.
        OnRequestingAppStore(true, true);
        // Lets OnSuccess accept the completion, and lets EndListing, OnError or Unload end the
        // request.
        mRequestState = kProductListRequested;
        TWMicroTransAPI::Init();
        TWMicroTransAPI::DownloadProductList();
    }
}

int32_t StoreListMenu::OnCommand(int32_t command) {
    SongManager* songs = SongManager::Get();
    // Row commands are kFirstRowCommand plus a pack id; for example, kFirstRowCommand + 3 opens
    // pack 3 only when there are at least four packs.
    if (command >= StoreListSelection::kFirstRowCommand && songs != nullptr &&
        command - StoreListSelection::kFirstRowCommand < songs->GetSongPackCount()) {
        mChosenPack = command - StoreListSelection::kFirstRowCommand;
        OpenPackPopup(mChosenPack);
        return 1;
    }
    switch (command) {
    // Deletes the chosen pack's files, hides the prompt and rebuilds the rows without merging, so
    // the row shows its new type.
    case C::cmdDeletePack:
        OnRequestingAppStore(false);
        mRequestState = kNoRequest;
        if (songs != nullptr) {
            songs->DeleteSongPackOnDisk(mChosenPack);
        }
        HidePopupWithSelectCmd();
        StartListing(false);
        return 1;
    case C::cmdDownloadPack:
        OnRequestingAppStore(false);
        mRequestState = kNoRequest;
        if (songs != nullptr) {
            // The downloading screen reads this download pack id when it starts.
            songs->SetDownloadSongPackId(mChosenPack);
        }
        HidePopupWithSelectCmd();
        return OnCommand(C::cmdGotoDownloadingPackMenu);
    case C::cmdBack:
        // Cancels any transfer in progress and drops the hourglass before the base scene handles
        // the back command.
        TWMicroTransAPI::Cancel();
        Hourglass::Show(false);
        break;
    default:
        break;
    }
    return BaseScene::OnCommand(command);
}

// While requesting, touches pass through the scroller and the view. With backStaysActive the
// hourglass lets touches reach the back key; otherwise Show(requesting) shows or hides it.
void StoreListMenu::OnRequestingAppStore(bool requesting, bool backStaysActive) {
    if (requesting && backStaysActive) {
        Hourglass::ShowLettingTouchesThrough();
    } else {
        Hourglass::Show(requesting);
    }
    if (Scroller* scroller = GetScroller()) {
        scroller->SetPassThrough(requesting);
    }
    if (View* view = GetView()) {
        view->SetPassThrough(requesting);
    }
}

void StoreListMenu::OnSuccess() {
    // A completion that arrives when no product list is pending, or while a listing already runs,
    // is ignored.
    if (mRequestState != kProductListRequested || mListing != nullptr) {
        return; // nothing of ours was asked for
    }
    // The list is merged and its rows built over the next ticks; the request ends with them.
    StartListing(true);
}

// Each tick either moves the window or runs one budgeted step of the listing, ending it once
// StepListing reports kDone.
void StoreListMenu::OnTime(int32_t, int32_t) {
    if (mListing == nullptr) {
        MoveWindowIfNeeded();
    } else if (StepListing(kListingBudgetMs)) {
        EndListing();
    }
}

// Rebuilds the pack order from the catalogue, skipping null packs, and puts the window back at the
// first pack.
void StoreListMenu::TakeStorePacks() {
    mStorePacks.clear();
    mWindowStart = 0;
    if (const SongManager* songs = SongManager::Get()) {
        for (const SongPack* pack : songs->GetSongPacksInStoreOrder()) {
            if (pack != nullptr) {
                mStorePacks.push_back(pack);
            }
        }
    }
}

// The row is readied with its entry points and initialization; the caller gives it a viewport and
// a position.
StoreListSelection* StoreListMenu::NewRow(const SongPack& pack) {
    auto* row = new StoreListSelection(&pack);
    row->GetEntryPoints();
    row->Initialize();
    return row;
}

void StoreListMenu::MoveWindowIfNeeded() {
    Scroller* scroller = GetScroller();
    const Viewport* content = scroller != nullptr ? scroller->GetWindow() : nullptr;
    const int32_t built = scroller != nullptr ? scroller->GetNumElements() : 0;
    const ScrollerPenController* pen = GetPenController();
    // Nothing moves when every pack already has a row or while the pen controller springs the list
    // back.
    if (content == nullptr || built == 0 || GetStorePackCount() <= built ||
        (pen != nullptr && pen->IsSpringingBack())) {
        return;
    }
    // The first shown row is the content offset divided by the row height; the last adds the rows
    // that fit, plus one for a partly shown row.
    const int32_t firstShown = content->GetOffset().y / StoreListSelection::kHeight;
    const int32_t lastShown = firstShown + content->GetHeight() / StoreListSelection::kHeight + 1;
    const int32_t after = GetStorePackCount() - mWindowStart - built;
    // Near the end with packs left after the window, the window moves forward; near the top with
    // packs before it, it moves back. Each move is at most kWindowShift rows.
    if (lastShown > built - kWindowMargin && after > 0) {
        ShiftWindow(std::min(kWindowShift, after));
    } else if (firstShown < kWindowMargin && mWindowStart > 0) {
        ShiftWindow(-std::min(kWindowShift, mWindowStart));
    }
}

// Keeps the built row count the same. For example, with 10 rows built, mWindowStart 0 and rows 3,
// rows 0 to 2 are deleted, rows 3 to 9 move to slots 0 to 6, and new rows for packs 10 to 12 fill
// slots 7 to 9.
void StoreListMenu::ShiftWindow(int32_t rows) {
    Scroller* scroller = GetScroller();
    Viewport* content = scroller->GetWindow();
    const int32_t built = scroller->GetNumElements();
    const int32_t count = rows > 0 ? rows : -rows;
    // The rows that leave lie far from the view (no finger is on them).
    std::vector<Component*> order(static_cast<size_t>(built), nullptr);
    for (int32_t i = 0; i < built; ++i) {
        Component* row = scroller->GetElementAt(i);
        const bool leaves = rows > 0 ? i < count : i >= built - count;
        if (leaves) {
            row->SetViewport(nullptr);
            delete row;
        } else {
            order[static_cast<size_t>(rows > 0 ? i - count : i + count)] = row;
        }
    }
    // The first pack needing a new row: the one after the window when moving forward, or count
    // packs before its start when moving back.
    const int32_t first = rows > 0 ? mWindowStart + built : mWindowStart - count;
    for (int32_t k = 0; k < count; ++k) {
        StoreListSelection* row = NewRow(*mStorePacks[static_cast<size_t>(first + k)]);
        order[static_cast<size_t>(rows > 0 ? built - count + k : k)] = row;
        row->SetViewport(content);
        ScrollerPenController::PrepareElement(row);
    }
    // Every row is laid out again from the top in its new slot order.
    int16_t y = 0;
    for (int32_t i = 0; i < built; ++i) {
        scroller->SetElementAt(i, order[static_cast<size_t>(i)]);
        order[static_cast<size_t>(i)]->SetTopLeft(0, y);
        y = static_cast<int16_t>(y + order[static_cast<size_t>(i)]->GetHeight());
    }
    mWindowStart += rows;
    // The offset moves back by the shifted rows times StoreListSelection::kHeight, so the same
    // packs stay under the view.
    content->OffsetBy(0, static_cast<int16_t>(-rows * StoreListSelection::kHeight));
    if (Scrollbar* bar = GetScrollbar()) {
        bar->UpdateActivePosition();
    }
}

// Registers or unregisters only when the state actually changes, so repeated calls are harmless.
void StoreListMenu::RegisterForTicks(bool registered) {
    View* view = GetView();
    if (view != nullptr && registered && !view->IsRegisteredInGlobalTime()) {
        view->RegisterInGlobalTime();
    } else if (view != nullptr && !registered && view->IsRegisteredInGlobalTime()) {
        view->UnRegisterInGlobalTime();
    }
}

// A merge starts at kCopy with the server's product count; without a merge the copy and merge
// phases are skipped.
void StoreListMenu::StartListing(bool merge) {
    mListing = std::make_unique<Listing>();
    mListing->phase = merge ? Listing::kCopy : Listing::kRemove;
    mListing->productCount = merge ? TWMicroTransAPI::GetProductCount() : 0;
    // A short list is made at once; a long one goes on over the ticks, the list frozen.
    if (StepListing(kListingBudgetMs)) {
        EndListing();
        return;
    }
    // A listing that did not finish in its first step freezes the list behind the hourglass and
    // continues on ticks.
    mRequestState = kListing;
    OnRequestingAppStore(true);
    RegisterForTicks(true);
}

void StoreListMenu::EndListing() {
    // Read before the reset, since the listing owns the content pointer.
    const bool placed = mListing->content != nullptr;
    mListing.reset();
    // A list longer than its window keeps the ticks that move the window.
    RegisterForTicks(GetStorePackCount() > GetRowCount());
    // Only a product-list request or a listing is ended here; any other request state is left
    // alone.
    if (mRequestState == kProductListRequested || mRequestState == kListing) {
        OnRequestingAppStore(false);
        mRequestState = kNoRequest;
    }
    // A listing that placed its rows readied them; one of a list without window did not.
    FinishRows(placed);
}

// Runs phases in order until the budget is spent. It returns false to be resumed on the next tick,
// and true once kDone is reached.
bool StoreListMenu::StepListing(int32_t budgetMs) {
    Listing& listing = *mListing;
    const ListingClock::time_point end = ListingClock::now() + std::chrono::milliseconds(budgetMs);
    // Checked every few items: a row takes some microseconds, a product less.
    const auto outOfTime = [&](int32_t done, int32_t every) {
        // The clock is read only after every every-th item (for example after items 64, 128, and
        // so on), so a step can overrun its budget by up to that many items.
        return done % every == 0 && ListingClock::now() >= end;
    };
    SongManager* songs = SongManager::Get();
    Scroller* scroller = GetScroller();
    for (;;) {
        switch (listing.phase) {
        case Listing::kCopy:
            while (listing.next < listing.productCount) {
                listing.products.push_back(
                    TWMicroTransAPI::GetProductFromListWithIndex(listing.next++));
                if (outOfTime(listing.next, 64)) {
                    return false;
                }
            }
            if (songs != nullptr) {
                // The move empties listing.products.
                songs->BeginStoreListUpdate(std::move(listing.products));
            }
            listing.phase = Listing::kMerge;
            break;
        case Listing::kMerge: {
            // The merge gets what remains of the budget, and at least 1 ms even when the budget is
            // already spent.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - ListingClock::now());
            if (songs != nullptr && !songs->StepStoreListUpdate(
                                        std::max<int32_t>(1, static_cast<int32_t>(left.count())))) {
                return false;
            }
            if (songs != nullptr) {
                songs->CheckNewSongPack();
                songs->OnStoreVisit();
            }
            // Set only after the whole list is merged; Initialize and OnInitialized then skip the
            // server request on later visits.
            mCatalogueLoaded = true;
            listing.phase = Listing::kRemove;
            listing.next = 0;
            break;
        }
        case Listing::kRemove:
            // The rows of before go first, from the top (each then the first of its window).
            while (scroller != nullptr && listing.next < scroller->GetNumElements()) {
                Component* row = scroller->GetElementAt(listing.next);
                // The slot is cleared before its row is deleted, so the scroller never points at a
                // deleted row, even when the step stops partway.
                scroller->SetElementAt(listing.next++, nullptr);
                if (row != nullptr) {
                    row->SetViewport(nullptr);
                    delete row;
                }
                if (outOfTime(listing.next, 16)) {
                    return false;
                }
            }
            // Clears whatever slots remain and sets both element counts to zero before the new
            // pack order is taken.
            RemoveSelections();
            TakeStorePacks();
            listing.rows = std::min<int32_t>(GetStorePackCount(), kWindowRows);
            if (scroller != nullptr) {
                scroller->SetMaxNumElements(listing.rows);
            }
            listing.phase = Listing::kRows;
            listing.next = 0;
            break;
        case Listing::kRows:
            while (listing.next < listing.rows) {
                AddStoreSelectionToScroller(*mStorePacks[static_cast<size_t>(listing.next)]);
                if (outOfTime(++listing.next, 16)) {
                    return false;
                }
            }
            // Keeps the scroller's table size equal to the number of rows actually built.
            if (scroller != nullptr &&
                scroller->GetMaxNumElements() != scroller->GetNumElements()) {
                scroller->SetMaxNumElements(scroller->GetNumElements());
            }
            // Null when no row was built; the layout phase then does nothing.
            listing.content = PrepareScrollerWindow();
            listing.phase = Listing::kLayout;
            listing.next = 0;
            break;
        case Listing::kLayout:
            // Each row is readied for the pen controller as it is placed (see FinishRows).
            while (listing.content != nullptr && listing.next < scroller->GetNumElements()) {
                Component* row = scroller->GetElementAt(listing.next++);
                PlaceRow(row, listing.content, listing.y);
                ScrollerPenController::PrepareElement(row);
                if (outOfTime(listing.next, 64)) {
                    return false;
                }
            }
            if (listing.content != nullptr) {
                scroller->ResetScroller();
            }
            listing.phase = Listing::kDone;
            break;
        case Listing::kDone:
            return true;
        }
    }
}

void StoreListMenu::OnError() {
    const int32_t code = TWMicroTransAPI::GetErrorCode();
    // Without a content server no request leaves the device, and a server that could not be
    // connected to, broke off its reply or did not answer in time reported nothing: the
    // player reads that the store cannot be reached (the not-connected message), not that it
    // reported an error.
    const bool unreachable = !HasContentServer() || TWMicroTransAPI::IsServerUnreachable();
    // An unreachable server and error 20 both show kErrorCode3Text, error 25 shows
    // kErrorCode2Text, and any other code shows kOtherErrorText.
    const int32_t text = unreachable                         ? kErrorCode3Text
                         : code == TWMicroTransAPI::kError20 ? kErrorCode3Text
                         : code == TWMicroTransAPI::kError25 ? kErrorCode2Text
                                                             : kOtherErrorText;
    // Accepting this popup sends back, which leaves the store.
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
    // Both popup builders add kVolatile.
    builder.AddProperty(PopupBuilder::kVolatile);
    builder.Build();
}

void StoreListMenu::BuildPromptPopup(int32_t type, int32_t text, int32_t choice, int32_t command) {
    // The prompt's second choice is always cancel, which hides the popup.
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
    // A popup that is already closing is not asked to hide again.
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
    // An installed pack can only be deleted, with the free or paid text chosen by the pack; any
    // other pack is first checked for disk space before the download prompt opens.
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
    // The cast relies on every element coming from NewRow, which is how all rows in the shown code
    // are made.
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
    // Both counts drop to zero, so the next listing starts with an empty table.
    scroller->SetNumElements(0);
    scroller->SetMaxNumElements(0);
}

void StoreListMenu::AddStoreSelectionToScroller(const SongPack& pack) {
    Scroller* scroller = GetScroller();
    if (scroller == nullptr) {
        return;
    }
    const int32_t n = scroller->GetNumElements();
    StoreListSelection* row = NewRow(pack);
    // The table grows only when it is full, so a table sized in advance by the caller is kept.
    if (n + 1 > scroller->GetMaxNumElements()) {
        scroller->SetMaxNumElements(n + 1);
    }
    scroller->SetNumElements(n + 1);
    scroller->SetElementAt(n, row);
}

// Builds the window's first rows at once, without the tick-spread Listing. The rows are placed but
// not readied, hence FinishRows(false).
void StoreListMenu::UpdateStoreList() {
    RemoveSelections();
    SongManager* songs = SongManager::Get();
    if (songs == nullptr) {
        return;
    }
    // The rows of the window's start in store order; the scroller's table is made once.
    TakeStorePacks();
    const int32_t rows = std::min<int32_t>(GetStorePackCount(), kWindowRows);
    if (Scroller* scroller = GetScroller()) {
        scroller->SetMaxNumElements(rows);
    }
    for (int32_t i = 0; i < rows; ++i) {
        AddStoreSelectionToScroller(*mStorePacks[static_cast<size_t>(i)]);
    }
    if (Scroller* scroller = GetScroller();
        scroller != nullptr && scroller->GetMaxNumElements() != scroller->GetNumElements()) {
        scroller->SetMaxNumElements(scroller->GetNumElements());
    }
    InitializeScroller();
    FinishRows(false);
    RegisterForTicks(GetStorePackCount() > GetRowCount());
}

void StoreListMenu::FinishRows(bool rowsPrepared) {
    SongManager* songs = SongManager::Get();
    if (songs == nullptr) {
        return;
    }
    if (Scroller* scroller = GetScroller()) {
        // rowsPrepared tells the pen controller whether each row was already readied during
        // layout.
        SetPenController(scroller, rowsPrepared);
    }
    UpdateScrollbar();
    const int32_t inviteSellId = songs->GetInviteSongPackSellId();
    // An invited pack opens its popup through its row command, as if tapped; an unknown one shows
    // a not-found message. The invite is then cleared, so it acts only once.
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

// Places the rows without readying them for the pen controller.
void StoreListMenu::InitializeScroller() {
    Viewport* content = PrepareScrollerWindow();
    if (content == nullptr) {
        return;
    }
    Scroller* scroller = GetScroller();
    int16_t y = 0;
    for (int32_t i = 0; i < scroller->GetNumElements(); ++i) {
        PlaceRow(scroller->GetElementAt(i), content, y);
    }
    scroller->ResetScroller();
}

Viewport* StoreListMenu::PrepareScrollerWindow() {
    Scroller* scroller = GetScroller();
    if (scroller == nullptr || scroller->GetNumElements() == 0) {
        return nullptr;
    }
    // The scroller's first child must be a Viewport; without one, no rows are placed.
    auto* content = AsKind<Viewport>(scroller->GetFirstChild());
    if (content == nullptr) {
        return nullptr;
    }
    scroller->SetWindow(content);
    const int32_t height = (scroller->GetHeight() - kRowBase) / kRowStep * kRowStep + kRowBase;
    content->SetRect(0, 0, scroller->GetWidth(), static_cast<int16_t>(height));
    return content;
}

// Advances y by the row's own height, so rows stack without gaps.
void StoreListMenu::PlaceRow(Component* row, Viewport* content, int16_t& y) {
    row->SetViewport(content);
    row->SetTopLeft(0, y);
    y = static_cast<int16_t>(y + row->GetHeight());
}

void StoreListMenu::UpdateScrollbar() {
    RestartRowsScrollbar(*this, GetScroller());
}

// The song manager object is written only when leaving the scene.
void StoreListMenu::SerializeObjects(TransitionContext context) {
    if (context == kLeaving) {
        if (FileManager* files = FileManager::Get()) {
            files->WriteObject(FileManager::kSongManager);
        }
    }
}

void StoreListMenu::Unload() {
    TWMicroTransAPI::Cancel();
    // A list left half made is dropped (the catalogue counts as loaded only once it was
    // merged whole); the hourglass goes down with it.
    mListing.reset();
    RegisterForTicks(false);
    if (mRequestState == kProductListRequested || mRequestState == kListing) {
        OnRequestingAppStore(false);
        mRequestState = kNoRequest;
    }
    RemoveSelections();
    mStorePacks.clear();
    mWindowStart = 0;
    if (mBackgroundAnimation != nullptr) {
        Utilities::StopAnimationTimeSystem(*mBackgroundAnimation);
        // Released here after stopping; GetEntryPoints fetches it again on the next load.
        SafeRelease(mBackgroundAnimation);
    }
    SelectableScrollerMenu::Unload();
}
