/*
 * Builds and runs the song choice screen. Initialize reads the stored order, filters the pool
 * through IsSongAvailable, sorts the ids twice and turns each sorted list into header and song
 * rows in its own scroller. Only the scroller of the current order is visible, focused and tied to
 * the scrollbar. Refresh re-applies visibility, row positions, pen control and the scrollbar after
 * every order or offset change. In a live band session the leader's changes set mChanged and are
 * sent from OnTime, while other devices apply the leader's messages in OnMsg. The menu owns every
 * row in mRows until FreeRows, which Unload and the destructor call.
 */
#include "menus/road/SongListMenu.h"

#include <algorithm>

#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/CommandIds.h"
#include "game/FileManager.h"
#include "game/PackageEntries.h"
#include "game/Settings.h"
#include "game/TWNetworkGameState.h"
#include "game/Utilities.h"
#include "game/View.h"
#include "game/popups/PopupBuilder.h"
#include "game/widgets/HorizontalSelector.h"
#include "game/widgets/Scrollbar.h"
#include "graphics/Bitmap.h"
#include "graphics/Messages.h"
#include "graphics/Palette.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Selector.h"
#include "menus/road/GroupHeaderListSelection.h"
#include "menus/road/SongListGroups.h"
#include "menus/road/SongListSelection.h"
#include "songs/CatalogueSortKeys.h"
#include "songs/MediaPlayer.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/SongPack.h"
#include "songs/SongPool.h"
#include "songs/SongSort.h"
#include "songs/TWFacade.h"

namespace {

// Package entry indices; the second sorter, caption and scroller each follow the first one at +1.
constexpr int32_t kTitleSorterEntry = 3;
constexpr int32_t kNoticeEntry = 5;
constexpr int32_t kFirstCaptionEntry = 6;
constexpr int32_t kWaitingTextEntry = 8;
constexpr int32_t kIconEntry = 9;
constexpr int32_t kFirstScrollerEntry = 11;
constexpr int32_t kBackgroundAnimEntry = 13;
constexpr int32_t kArrowsAnimEntry = 14;
// Room added to the pool size for header rows, at most one per letter.
constexpr int32_t kExtraElements = 26;
// Song pack types whose songs may be listed.
constexpr int32_t kBuiltInPack = 0;
constexpr int32_t kInstalledPack = 3;
constexpr PackageId kRowsPackage = static_cast<PackageId>(ListMenuSelection::kPackage);
// String entry of level 0's header name in the rows package; level n uses this + n.
constexpr int32_t kFirstLevelText = 16;
constexpr int32_t kAccessDeniedSound = 5;
constexpr int16_t kScrollbarX = 312;
// A list window is 62 units plus a whole number of 23-unit steps high (see InitializeVSelector).
constexpr int16_t kSelectorBase = 62;
constexpr int16_t kSelectorStep = 23;
constexpr int kStringType = 35;
constexpr int kPaletteType = 33;

bool IsLiveSession() {
    const TWFacade* facade = TWFacade::Get();
    return facade != nullptr && facade->GetCurrentSessionType() == SongListMenu::kLiveSession;
}

// The scroll offset along the scroller's axis, or 0 without a scroller or window; this is the
// value sent to the band and compared with the leader's offset.
int16_t ScrollOffset(const Scroller* scroller) {
    const Viewport* window = scroller != nullptr ? scroller->GetWindow() : nullptr;
    if (window == nullptr) {
        return 0;
    }
    return scroller->IsVertical() ? window->GetOffset().y : window->GetOffset().x;
}

} // namespace

SongListMenu::SongListMenu(int32_t sceneId, PackageId packageId, SongPool& pool)
    : SelectorMenu(sceneId, packageId), mPool(pool) {
    // The scrollbar is created here and later tied to the visible scroller by UpdateScrollbar.
    SetScrollbar(new Scrollbar());
    SetScrollerVisibleHeightCut(kVisibleHeightCut);
}

SongListMenu::~SongListMenu() {
    FreeRows();
}

bool SongListMenu::IsMultiplayerLiveInCurrentSession() const {
    return IsLiveSession();
}

bool SongListMenu::IsNonLeader() const {
    const TWNetworkGameState* band = TWNetworkGameState::Get();
    // True only in a live band session; with no band state the device counts as a non-leader.
    return IsMultiplayerLiveInCurrentSession() && (band == nullptr || !band->IsLocalPlayerLeader());
}

int32_t SongListMenu::GetMaxNumElement() const {
    return mPool.Count() + kExtraElements;
}

bool SongListMenu::IsSongAvailable(const Song& song) const {
    if (song.IsLocked()) {
        return false;
    }
    if (IsMultiplayerLiveInCurrentSession() && !song.IsAvailableMultiplayerLive()) {
        return false;
    }
    const SongPack* pack = song.GetSongPack();
    // Only built-in (0) and installed (3) packs qualify; a song without a pack is left out.
    return pack != nullptr &&
           (pack->GetType() == kBuiltInPack || pack->GetType() == kInstalledPack);
}

Scroller* SongListMenu::GetScrollerFromIndex(int32_t index) const {
    return index >= 0 && index < 2 ? mScrollers[index] : nullptr;
}

Scroller* SongListMenu::GetHeaderScroller() const {
    // Order 0 (by title) uses scroller 0, and any other order uses scroller 1.
    return mScrollers[mOrder <= 0 ? 0 : 1];
}

void SongListMenu::GetEntryPoints() {
    SelectorMenu::GetEntryPoints();
    Package* package = GetPackage();
    for (int32_t i = 0; i < 2; ++i) {
        mSorters[i] = PackageEntries::As<Selector>(package, kTitleSorterEntry + i);
        mCaptions[i] = PackageEntries::As<String>(package, kFirstCaptionEntry + i, kStringType);
        mScrollers[i] = PackageEntries::As<Scroller>(package, kFirstScrollerEntry + i);
    }
    mNotice = PackageEntries::As<Selection>(package, kNoticeEntry);
    mWaitingText = PackageEntries::As<String>(package, kWaitingTextEntry, kStringType);
    mIcon = PackageEntries::As<Bitmap>(package, kIconEntry);
    mBackgroundAnim = PackageEntries::As<TimeSystem>(package, kBackgroundAnimEntry);
    mArrowsAnim = PackageEntries::As<TimeSystem>(package, kArrowsAnimEntry);
}

void SongListMenu::Initialize() {
    SelectorMenu::Initialize();
    StartAnim(mBackgroundAnim);
    StartAnim(mArrowsAnim);
    const Settings* settings = Settings::Get();
    // Any stored value other than 1 starts the title order.
    mOrder = settings != nullptr && settings->GetSortBySongs() == 1 ? 1 : 0;
    mChanged = false;

    // Visibility and focus are set before the sorters are initialised; the remembered selection
    // goes only to the sorter of the current order, and the other starts at 0.
    UpdateCurrentSorterComponents();
    const int32_t remembered = GetRememberedSelection();
    HorizontalSelector::Initialize(mSorters[0], mOrder == 0 ? remembered : 0);
    HorizontalSelector::Initialize(mSorters[1], mOrder == 1 ? remembered : 0);
    // Each scroller is emptied with room for every song and its headers, so UpdateSelections can
    // append rows from index 0.
    for (Scroller* scroller : mScrollers) {
        if (scroller != nullptr) {
            scroller->SetMaxNumElements(GetMaxNumElement());
            scroller->SetNumElements(0);
        }
    }
    UpdateSelections();
    // The window height is fixed only for scrollers that received rows.
    for (Scroller* scroller : mScrollers) {
        if (scroller != nullptr && scroller->GetNumElements() > 0) {
            InitializeVSelector(scroller);
        }
    }
    Refresh();

    const bool nonLeader = IsNonLeader();
    if (mNotice != nullptr) {
        mNotice->SetVisible(nonLeader);
    }
    // A non-leader cannot select a song; its list mirrors the leader's.
    if (nonLeader) {
        SoftkeySelectSetEnabled(false);
    }
    if (IsMultiplayerLiveInCurrentSession()) {
        if (nonLeader) {
            ShowWaitingPopup();
        }
        if (TWNetworkGameState* band = TWNetworkGameState::Get()) {
            band->PlayerRemoveDisconnected();
        }
        // mInTime records the registration so that Unload undoes it only when it was made.
        if (GetView() != nullptr) {
            GetView()->RegisterInGlobalTime();
            mInTime = true;
        }
    }
    const TWFacade* facade = TWFacade::Get();
    // In a leaderboard session the background bitmap of the colouring package is given that
    // package's palette; if either entry is missing, nothing changes.
    if (facade != nullptr && facade->GetCurrentSessionType() == kLeaderboardSession) {
        Bitmap* background = PackageEntries::As<Bitmap>(PackageIds::kLeaderboardColouring, 0);
        const Palette* palette =
            PackageEntries::As<Palette>(PackageIds::kLeaderboardColouring, 1, kPaletteType);
        if (background != nullptr && palette != nullptr) {
            background->SetPalette(palette);
        }
    }
}

void SongListMenu::ReceiveFocus() {
    SelectorMenu::ReceiveFocus();
    // Focus goes to the visible list only when this device may scroll it.
    if (!IsNonLeader()) {
        if (Scroller* header = GetHeaderScroller()) {
            header->TakeFocus();
        }
    }
}

void SongListMenu::UpdateSelections() {
    SongManager* songs = SongManager::Get();
    if (songs == nullptr) {
        return;
    }
    // Both temporary pools get a capacity of at least 1, even for an empty pool.
    const int32_t capacity = std::max(mPool.GetCapacity(), 1);
    SongPool byTitle(capacity, 5);
    SongPool byLevel(capacity, 5);
    // Ids with no song in the manager, or not available here, are dropped before sorting, from
    // both lists alike.
    for (int32_t i = 0; i < mPool.Count(); ++i) {
        const int32_t id = mPool.GetSongId(i);
        const Song* song = songs->GetSong(id);
        if (song != nullptr && IsSongAvailable(*song)) {
            byTitle.Add(id);
            byLevel.Add(id);
        }
    }
    const CatalogueSortKeys keys(*songs);
    SongSort::BubbleSort(byTitle.GetData(), byTitle.Count(), SongSort::kByTitle, keys);
    SongSort::BubbleSort(byLevel.GetData(), byLevel.Count(), SongSort::kByDifficulty, keys);
    AddRows(mScrollers[0], byTitle.GetData(), byTitle.Count(), SongListGroups::kByTitle);
    AddRows(mScrollers[1], byLevel.GetData(), byLevel.Count(), SongListGroups::kByDifficulty);
}

void SongListMenu::AddRows(Scroller* scroller, const int32_t* ids, int32_t count, int32_t order) {
    SongManager* songs = SongManager::Get();
    if (scroller == nullptr || songs == nullptr) {
        return;
    }
    CatalogueSortKeys keys(*songs);
    const std::vector<SongListGroups::Row> rows =
        SongListGroups::Build(ids, count, static_cast<SongListGroups::Order>(order), keys);
    // A scroller is never given fewer slots than rows.
    if (scroller->GetMaxNumElements() < static_cast<int>(rows.size())) {
        scroller->SetMaxNumElements(static_cast<int>(rows.size()));
    }
    // Rows are parented to the scroller's window when it has one, otherwise to the scroller
    // itself.
    Viewport* window = scroller->GetWindow() != nullptr ? scroller->GetWindow() : scroller;
    mRows.reserve(mRows.size() + rows.size());
    for (const SongListGroups::Row& plan : rows) {
        Selection* row = nullptr;
        if (plan.header) {
            String name;
            // Title headers show the letter, so group 2 gives "C". Level headers use string entry
            // kFirstLevelText + level (19 for level 3), or the plain level number when that entry
            // is missing.
            if (order == SongListGroups::kByTitle) {
                const char16_t letter[2] = {static_cast<char16_t>(u'A' + plan.group), 0};
                name = String(letter);
            } else if (const String* level =
                           EntryPoint::GetString(kRowsPackage, kFirstLevelText + plan.group)) {
                name = *level;
            } else {
                name = String(static_cast<int>(plan.group));
            }
            auto* header = new GroupHeaderListSelection(name, plan.count);
            header->Initialize();
            row = header;
        } else {
            const Song* song = songs->GetSong(plan.songId);
            // A song the manager no longer has gets no row.
            if (song == nullptr) {
                continue;
            }
            auto* songRow = new SongListSelection(*song, mIcon);
            songRow->Initialize();
            row = songRow;
        }
        row->SetViewport(window);
        // The element count is raised before the row is stored at the new last index.
        const int index = scroller->GetNumElements();
        scroller->SetNumElements(index + 1);
        scroller->SetElementAt(index, row);
        // mRows keeps ownership so that FreeRows can delete each row exactly once.
        mRows.push_back(row);
    }
}

void SongListMenu::UpdateCurrentSorterComponents() {
    for (int32_t i = 0; i < 2; ++i) {
        // Order 0 shows sorter and scroller 0 and hides 1; order 1 does the reverse.
        const bool shown = (mOrder == 0) == (i == 0);
        if (mSorters[i] != nullptr) {
            mSorters[i]->SetVisible(shown);
        }
        if (mScrollers[i] != nullptr) {
            mScrollers[i]->SetVisible(shown);
        }
    }
    if (!IsNonLeader()) {
        if (Scroller* header = GetHeaderScroller()) {
            header->TakeFocus();
        }
    }
}

void SongListMenu::UpdateSelectionsPosition() {
    Scroller* header = GetHeaderScroller();
    if (header == nullptr) {
        return;
    }
    // Stacks the visible list's rows with no gaps: heights 30 and 50 give tops 0, 30 and 80. Empty
    // slots are skipped.
    int16_t y = 0;
    for (int i = 0; i < header->GetNumElements(); ++i) {
        if (Component* element = header->GetElementAt(i)) {
            element->SetTopLeft(0, y);
            y = static_cast<int16_t>(y + element->GetHeight());
        }
    }
    header->UpdateScroller();
}

void SongListMenu::InitializeVSelector(Scroller* scroller) {
    if (Viewport* window = scroller->GetWindow()) {
        // Rounds the window height down to 62 + n * 23: a scroller 180 high gives n = 5 and a
        // window of 177, while a height of 62 or less gives a window of 62.
        const int16_t available = scroller->GetHeight();
        const int16_t steps =
            available > kSelectorBase
                ? static_cast<int16_t>((available - kSelectorBase) / kSelectorStep)
                : 0;
        window->SetSize(window->GetWidth(),
                        static_cast<int16_t>(kSelectorBase + steps * kSelectorStep));
    }
    scroller->ResetScroller();
}

void SongListMenu::Refresh() {
    UpdateCurrentSorterComponents();
    UpdateSelectionsPosition();
    // Rows are placed first; then pen input and the scrollbar follow the scroller that is now
    // visible.
    SetPenController(GetHeaderScroller());
    UpdateScrollbar();
}

void SongListMenu::UpdateScrollbar() {
    Scrollbar* bar = GetScrollbar();
    Scroller* header = GetHeaderScroller();
    if (bar == nullptr || header == nullptr) {
        return;
    }
    // The bar follows the visible list and sits at x 312, level with the list's top.
    bar->SetScroller(header, GetScrollerVisibleHeightCut());
    bar->SetVisibleIfNeeded(true);
    bar->SetTopLeft(kScrollbarX, header->GetAbsoluteTop());
}

bool SongListMenu::SortList() {
    if (IsNonLeader() || !IsAphabeticalOrderAvailable()) {
        return false;
    }
    // Toggles between 0 and 1; a live leader flags the change so that OnTime sends the new order
    // to the band.
    mOrder = (mOrder + 1) % 2;
    Refresh();
    if (IsMultiplayerLiveInCurrentSession()) {
        mChanged = true;
    }
    return true;
}

bool SongListMenu::OnKeyUp(int32_t key) {
    // The sort key is consumed even when sorting is refused.
    if (key == kSortKey) {
        SortList();
        return true;
    }
    return SelectorMenu::OnKeyUp(key);
}

int32_t SongListMenu::OnMsg(Component* sender, int32_t id, int32_t param) {
    // A row whose selection changed is laid out again before the base class handles the message.
    if (id == FrameworkMsg::kSelectedChanged) {
        if (auto* row = dynamic_cast<ListMenuSelection*>(sender)) {
            row->UpdateLayout();
        }
    }
    const int32_t handled = SelectorMenu::OnMsg(sender, id, param);
    if (!IsMultiplayerLiveInCurrentSession()) {
        return handled;
    }
    if (!IsNonLeader()) {
        // The leader marks a change for any message the base handled, and for every scroll or
        // selection change even when unhandled.
        if (handled != 0 || id == FrameworkMsg::kScrolled || id == FrameworkMsg::kSelectedChanged) {
            mChanged = true;
        }
        return handled;
    }
    // Non-leaders apply the leader's notices and report them handled (1); other messages return
    // what the base returned.
    Scroller* header = GetHeaderScroller();
    switch (id) {
    case kLeaderOrderMsg:
        // Only 0 or 1 is accepted, and an unchanged order causes no refresh.
        if ((param == 0 || param == 1) && param != mOrder) {
            mOrder = param;
            Refresh();
        }
        return 1;
    case kLeaderOffsetMsg:
        // The offset moves the window along the scroll axis only and keeps the other axis; an
        // equal offset does nothing.
        if (header != nullptr && header->GetWindow() != nullptr && param != ScrollOffset(header)) {
            const auto offset = static_cast<int16_t>(param);
            if (header->IsVertical()) {
                header->GetWindow()->OffsetTo(header->GetWindow()->GetOffset().x, offset);
            } else {
                header->GetWindow()->OffsetTo(offset, header->GetWindow()->GetOffset().y);
            }
            Refresh();
        }
        return 1;
    case kLeaderSelectionMsg:
        // Exactly the row at index param is selected and the rest are cleared; an out-of-range
        // param, such as -1, clears them all.
        for (int i = 0; header != nullptr && i < header->GetNumElements(); ++i) {
            if (auto* row = AsKind<Selection>(header->GetElementAt(i))) {
                row->SetSelectedState(i == param, false, false);
                if (auto* listRow = dynamic_cast<ListMenuSelection*>(row)) {
                    listRow->UpdateLayout();
                }
            }
        }
        return 1;
    default:
        return handled;
    }
}

void SongListMenu::OnTime(int32_t totalMs, int32_t elapsedMs) {
    SelectorMenu::OnTime(totalMs, elapsedMs);
    // Sends only from a leader in a live session with a pending change, so there is at most one
    // update per tick however many messages arrived.
    if (!mChanged || !IsMultiplayerLiveInCurrentSession() || IsNonLeader()) {
        return;
    }
    mChanged = false;
    Scroller* header = GetHeaderScroller();
    if (TWNetworkGameState* band = TWNetworkGameState::Get()) {
        // Sends the order, the offset along the axis and the selected row index, which is -1
        // without a visible scroller.
        band->OnMenuSongListUpdateLocal(mOrder, ScrollOffset(header),
                                        header != nullptr ? Utilities::GetSingleSelection(header)
                                                          : -1);
    }
}

int32_t SongListMenu::OnCommand(int32_t command) {
    // Sorting is reported handled even when it is refused.
    if (command == CommandIds::cmdSortList) {
        SortList();
        return 1;
    }
    // On a non-leader, access denied stops any playing effect, plays the access-denied sound and
    // shows the waiting popup again; the command then still reaches the base class.
    if (command == CommandIds::cmdAccessDenied && IsNonLeader()) {
        if (MediaPlayer* player = MediaPlayer::Get()) {
            player->StopSoundFx();
            player->PlaySoundFx(static_cast<SoundId::Id>(kAccessDeniedSound), false);
        }
        ShowWaitingPopup();
    }
    // In a live session, Back goes to the band state instead of the base class and is reported
    // handled.
    if (command == CommandIds::cmdBack && IsMultiplayerLiveInCurrentSession()) {
        if (TWNetworkGameState* band = TWNetworkGameState::Get()) {
            band->OnMenuCommandSynchronizedLocal(command);
        }
        return 1;
    }
    return SelectorMenu::OnCommand(command);
}

void SongListMenu::ShowWaitingPopup() {
    PopupBuilder popup;
    // The popup is volatile and silent, Select hides it and Clear is disabled.
    popup.AddProperty(PopupBuilder::kVolatile);
    popup.text = mWaitingText;
    popup.soundEnabled = false;
    popup.type = 0;
    popup.selectEnabled = true;
    popup.selectCommand = CommandIds::cmdSelectAndHidePopup;
    popup.clearEnabled = false;
    popup.Build();
}

void SongListMenu::SerializeObjects(TransitionContext context) {
    // Runs only when leaving; the settings are written (object 0) only if the order differs from
    // the stored one.
    if (context != kLeaving) {
        return;
    }
    Settings* settings = Settings::Get();
    if (settings != nullptr && settings->GetSortBySongs() != mOrder) {
        settings->SetSortBySongs(mOrder);
        if (FileManager* files = FileManager::Get()) {
            files->WriteObject(0);
        }
    }
}

void SongListMenu::FreeRows() {
    for (Scroller* scroller : mScrollers) {
        if (scroller != nullptr) {
            // Every slot up to the maximum is cleared, not just the used ones, before the rows are
            // deleted, so no scroller keeps a pointer to a freed row.
            for (int i = 0; i < scroller->GetMaxNumElements(); ++i) {
                scroller->SetElementAt(i, nullptr);
            }
            scroller->SetNumElements(0);
        }
    }
    for (Selection* row : mRows) {
        // List rows release their own parts (a song row its icon sprite) before being detached and
        // deleted.
        if (auto* listRow = dynamic_cast<ListMenuSelection*>(row)) {
            listRow->OnDelete();
        }
        row->SetViewport(nullptr);
        delete row;
    }
    mRows.clear();
}

void SongListMenu::Unload() {
    // Unregisters only what Initialize registered.
    if (mInTime && GetView() != nullptr) {
        GetView()->UnRegisterInGlobalTime();
    }
    mInTime = false;
    ReleasePenController();
    // Rows are freed while mScrollers still point at the package scrollers, since FreeRows clears
    // their slots.
    FreeRows();
    StopAnim(mBackgroundAnim);
    StopAnim(mArrowsAnim);
    // Package entries are only borrowed: the pointers are cleared, not deleted.
    for (int32_t i = 0; i < 2; ++i) {
        mSorters[i] = nullptr;
        mCaptions[i] = nullptr;
        mScrollers[i] = nullptr;
    }
    mNotice = nullptr;
    mWaitingText = nullptr;
    mIcon = nullptr;
    mBackgroundAnim = nullptr;
    mArrowsAnim = nullptr;
    SelectorMenu::Unload();
}
