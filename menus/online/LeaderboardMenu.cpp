/*
 * Shows two leaderboards, players and friends, each in its own scroller, and toggles between them
 * on the sort command. Initialize reads the shared LeaderboardResult store to fill the captions,
 * rank, score and wall-post button, then copies the player leaders and builds their rows. The
 * friends board is built only on the first switch: LoadFriendsResult makes sure the social friends
 * list is loaded, then sends a request with the friend ids, and the network reply calls
 * InitializeFriendsLeaderboard. For either board, StartRows keeps the work in mPending and
 * StepRows builds rows against a time budget; long boards go on in OnTime, with the view frozen,
 * until EndRows runs the board's finish step. Unload drops any half-built rows, the tickers and
 * the rows, and clears every package pointer.
 */
#include "menus/online/LeaderboardMenu.h"

#include <chrono>

#include "framework/TimeSystem.h"
#include "game/CommandIds.h"
#include "game/FacebookManager.h"
#include "game/GameCommandHandler.h"
#include "game/LeaderboardResult.h"
#include "game/NetworkProfile.h"
#include "game/PackageEntries.h"
#include "game/TWUtils.h"
#include "game/Utilities.h"
#include "game/View.h"
#include "game/widgets/Hourglass.h"
#include "game/widgets/Scrollbar.h"
#include "game/widgets/VerticalScroller.h"
#include "graphics/Font.h"
#include "graphics/Messages.h"
#include "graphics/Scroller.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/lists/ScrollbarPlacement.h"
#include "menus/online/LeaderboardSelection.h"
#include "menus/online/OnlinePopups.h"
#include "menus/store/PackageText.h"
#include "menus/widgets/TextTickerView.h"
#include "online/DRXRequests.h"
#include "songs/Song.h"
#include "songs/SongManager.h"

namespace {

using C = CommandIds;

// Indices of entries in the menu's package; kFirstBackgroundEntry and the entry after it give the
// two background time systems.
constexpr int32_t kPlayersScrollerEntry = 3;
constexpr int32_t kFriendsScrollerEntry = 4;
constexpr int32_t kBoardTitleEntry = 5;
constexpr int32_t kCaption6Entry = 6;
constexpr int32_t kCaption7Entry = 7;
constexpr int32_t kSubtitleEntry = 8;
constexpr int32_t kRankEntry = 9;
constexpr int32_t kCaption10Entry = 10;
constexpr int32_t kScoreEntry = 11;
constexpr int32_t kFriendsCaptionEntry = 12;
constexpr int32_t kPlayersCaptionEntry = 13;
constexpr int32_t kWallPostEntry = 15;
constexpr int32_t kWallPostBodyEntry = 16;
constexpr int32_t kWallPostEndEntry = 17;
constexpr int32_t kWallPostLabelEntry = 18;
constexpr int32_t kFirstBackgroundEntry = 19;

// Menu texts of the captions: (fans ranking, song ranking).
constexpr int32_t kText10[2] = {128, 127};
// Both caption tables are indexed by the song flag from Initialize: index 0 for a fans ranking,
// index 1 for a song ranking.
constexpr int32_t kText6[2] = {124, 126};
// Used only for a fans ranking; a song ranking puts the instrument icon in caption 7 instead.
constexpr int32_t kFansText7 = 122;
constexpr int32_t kFansSubtitle = 129;
constexpr int32_t kEmptyBoardText = 123;
constexpr int32_t kUnknownNameText = 3;

// Layout style passed to VerticalScroller::Initialize for both boards.
constexpr int32_t kLayoutStyle = 3;
// The wall-post button is right-aligned at x 315, and its width is the label's first line plus 38.
// Example: a label 100 wide gives a button 138 wide whose left edge is at 177.
constexpr int16_t kButtonRight = 315;
constexpr int16_t kButtonPadding = 38;

// Shared by both tickers: a 1000 ms pause and a 33 ms step.
constexpr int32_t kTickerPauseMs = 1000;
constexpr int32_t kTickerIntervalMs = 33;

// A null text is ignored, so package entries that are missing cost nothing.
void SetCaption(Text* text, const String& caption) {
    if (text != nullptr) {
        text->SetCaption(new String(caption), false);
    }
}

// A menu text that is not found gives an empty caption rather than leaving the old one.
void SetMenuCaption(Text* text, int32_t menuText) {
    const String* caption = Utilities::GetMenuString(menuText);
    SetCaption(text, caption != nullptr ? *caption : String());
}

// Returns 0 for a null text or a text with no lines, so the button then keeps only its padding.
int16_t FirstLineWidth(Text* text) {
    return text != nullptr && text->GetNbLines() > 0 ? text->GetLineWidth(0) : 0;
}

// The ids of a list the social manager joins with its delimiter (and spaces after it).
std::vector<String> SplitIds(const String& joined) {
    // Commas split the ids and spaces are dropped anywhere, even inside an id; empty pieces are
    // skipped. Example: "a, b,,c " gives {"a","b","c"}.
    std::vector<String> ids;
    String id;
    for (int32_t i = 0; i < joined.GetLength(); ++i) {
        const char16_t c = joined.GetData()[i];
        if (c == u',') {
            if (!id.IsEmpty()) {
                ids.push_back(id);
            }
            id = String();
        } else if (c != u' ') {
            // Appends one UTF-16 unit as a NUL-terminated array.
            const char16_t unit[2] = {c, 0};
            id += unit;
        }
    }
    if (!id.IsEmpty()) {
        ids.push_back(id);
    }
    return ids;
}

} // namespace

// Flags the scene as social and gives it its own scrollbar.
LeaderboardMenu::LeaderboardMenu(int32_t sceneId, PackageId packageId)
    : SelectableScrollerMenu(sceneId, packageId) {
    AddFlags(kSocialScene);
    SetScrollbar(new Scrollbar());
}

// Unload deletes the tickers and sets them to null, so a menu that was unloaded deletes nothing
// twice here.
LeaderboardMenu::~LeaderboardMenu() {
    delete mPlayersTicker;
    delete mFriendsTicker;
}

// Null when the board has no scroller or the element is not a LeaderboardSelection.
LeaderboardSelection* LeaderboardMenu::GetRow(int32_t board, int32_t index) const {
    const Scroller* scroller = GetBoardScroller(board);
    return scroller != nullptr ? dynamic_cast<LeaderboardSelection*>(scroller->GetElementAt(index))
                               : nullptr;
}

void LeaderboardMenu::GetEntryPoints() {
    SelectableScrollerMenu::GetEntryPoints();
    Package* package = GetPackage();
    mSubtitleViewport = PackageEntries::As<Viewport>(package, kSubtitleEntry);
    mCaptions[kPlayersBoard] = PackageText(package, kPlayersCaptionEntry);
    mCaptions[kFriendsBoard] = PackageText(package, kFriendsCaptionEntry);
    mBoardTitle = PackageEntries::As<Text>(package, kBoardTitleEntry);
    // Old tickers are deleted before new ones are made, so calling GetEntryPoints again does not
    // leak them.
    delete mPlayersTicker;
    delete mFriendsTicker;
    mPlayersTicker = new TextTickerView(false, false, kTickerPauseMs, kTickerIntervalMs, 1, 0);
    mFriendsTicker = new TextTickerView(false, false, kTickerPauseMs, kTickerIntervalMs, 1, 0);
    mBoards[kPlayersBoard] = PackageEntries::As<Scroller>(package, kPlayersScrollerEntry);
    mBoards[kFriendsBoard] = PackageEntries::As<Scroller>(package, kFriendsScrollerEntry);
    mBackgrounds[0] = PackageEntries::As<TimeSystem>(package, kFirstBackgroundEntry);
    mBackgrounds[1] = PackageEntries::As<TimeSystem>(package, kFirstBackgroundEntry + 1);
    mRankText = PackageEntries::As<Text>(package, kRankEntry);
}

// Each visit starts on the players board, with the friends board hidden and marked not loaded, so
// the first sort press requests friends again.
void LeaderboardMenu::Initialize() {
    SelectableScrollerMenu::Initialize();
    StartAnim(mBackgrounds[0]);
    StartAnim(mBackgrounds[1]);
    mCurrentBoard = kPlayersBoard;
    mFriendsLoaded = false;
    if (mBoards[kFriendsBoard] != nullptr) {
        mBoards[kFriendsBoard]->SetVisible(false);
    }
    LeaderboardResult* store = LeaderboardResult::Get();
    // With no store, the menu shows the fans captions.
    const bool song = store != nullptr && store->isSongLeaderboard;
    Package* package = GetPackage();
    SetMenuCaption(PackageEntries::As<Text>(package, kCaption10Entry), kText10[song]);
    SetMenuCaption(PackageEntries::As<Text>(package, kCaption6Entry), kText6[song]);
    Text* caption7 = PackageEntries::As<Text>(package, kCaption7Entry);
    String subtitle;
    if (song) {
        // A song ranking shows the instrument icon and a "band - title" subtitle; an unknown song
        // leaves the subtitle empty.
        const String* icon = TWUtils::GetInstrumentIcon(store->instrument);
        SetCaption(caption7, icon != nullptr ? *icon : String());
        const SongManager* songs = SongManager::Get();
        const Song* played = songs != nullptr
                                 ? songs->GetSong(static_cast<TWTypes::SongId>(store->songId))
                                 : nullptr;
        if (played != nullptr) {
            subtitle = played->GetBandName();
            subtitle += u" - ";
            subtitle += played->GetTitle();
        }
    } else {
        SetMenuCaption(caption7, kFansText7);
        if (const String* fans = Utilities::GetMenuString(kFansSubtitle)) {
            subtitle = *fans;
        }
    }
    // The subtitle text is the viewport's first child. It is sized to the subtitle's full text
    // width, or 0 when it has no font.
    Text* subtitleText = mSubtitleViewport != nullptr && mSubtitleViewport->GetChildCount() > 0
                             ? AsKind<Text>(mSubtitleViewport->GetChild(0))
                             : nullptr;
    if (subtitleText != nullptr) {
        SetCaption(subtitleText, subtitle);
        const Font* font = subtitleText->GetFont();
        subtitleText->SetSize(
            font != nullptr ? static_cast<int16_t>(Utilities::TextWidth(subtitle, *font)) : 0,
            subtitleText->GetHeight());
    }
    // With no store the rank is 0, which also hides the wall-post button.
    const int32_t rank = store != nullptr ? store->playerRank : 0;
    SetCaption(mRankText, TWUtils::GetScoreString(rank));
    SetCaption(PackageEntries::As<Text>(package, kScoreEntry),
               TWUtils::GetScoreString(store != nullptr ? store->playerScore : 0));
    InitializePlayersLeaderboard();
    LayoutWallPostButton(song, rank);
}

// Picks the wall-post command by ranking kind and shows the button only when the player has a
// nonzero rank, then lays out its pieces from the label's width.
void LeaderboardMenu::LayoutWallPostButton(bool songRanking, int32_t playerRank) {
    Package* package = GetPackage();
    auto* button = PackageEntries::As<Selection>(package, kWallPostEntry);
    if (button == nullptr) {
        return;
    }
    button->SetCommand(static_cast<int16_t>(songRanking ? C::cmdFacebookRequestPostScoreOnWall
                                                        : C::cmdFacebookRequestPostFansOnWall));
    button->SetVisible(playerRank != 0);
    Text* label = PackageEntries::As<Text>(package, kWallPostLabelEntry);
    const int16_t w = FirstLineWidth(label);
    button->SetRect(static_cast<int16_t>(kButtonRight - (w + kButtonPadding)), button->GetTop(),
                    static_cast<int16_t>(w + kButtonPadding), button->GetHeight());
    auto* body = PackageEntries::As<Component>(package, kWallPostBodyEntry);
    if (body != nullptr) {
        body->SetSize(w, body->GetHeight());
    }
    auto* end = PackageEntries::As<Component>(package, kWallPostEndEntry);
    if (end != nullptr) {
        // The end piece sits at the button's inner right edge. Example: a label 100 wide and an
        // end 10 wide give x = 128.
        end->SetTopLeft(static_cast<int16_t>(w + kButtonPadding - end->GetWidth()),
                        body != nullptr ? body->GetTop() : end->GetTop());
    }
    if (label != nullptr) {
        label->SetSize(w, label->GetHeight());
    }
}

// Each call sets the element count to index + 1, so rows must be added in index order, starting at
// 0.
void LeaderboardMenu::AddRow(Scroller* scroller, int32_t index, LeaderboardSelection* row,
                             TextTickerView* ticker) {
    row->GetEntryPoints();
    row->Initialize();
    row->SetUsernameTicker(ticker);
    scroller->SetNumElements(index + 1);
    scroller->SetElementAt(index, row);
}

// Both boards get the players count as their maximum for now; the friends board is set to its own
// count when its reply arrives.
void LeaderboardMenu::InitializePlayersLeaderboard() {
    LeaderboardResult* store = LeaderboardResult::Get();
    const int32_t n = store != nullptr ? store->leaders.GetCount() : 0;
    for (Scroller* board : mBoards) {
        if (board != nullptr) {
            board->SetMaxNumElements(n);
        }
    }
    // The rows are built from a copy of the entries: the store is emptied at once.
    auto pending = std::make_unique<PendingRows>();
    pending->board = kPlayersBoard;
    pending->entries.reserve(static_cast<size_t>(n));
    // With no store n is 0, so the loop never dereferences a null store.
    for (int32_t i = 0; i < n; ++i) {
        pending->entries.push_back(std::make_unique<LeaderboardLeader>(*store->leaders.GetAt(i)));
    }
    if (store != nullptr) {
        store->ResetLeaders();
    }
    StartRows(std::move(pending));
}

// Runs once every player row is built: it lays out the board, binds the scrollbar and pen to it,
// and reports an empty board.
void LeaderboardMenu::FinishPlayersBoard() {
    Scroller* players = mBoards[kPlayersBoard];
    if (players != nullptr && players->GetNumElements() > 0) {
        VerticalScroller::Initialize(players, 0, kLayoutStyle, 0, 0);
    }
    UpdateScrollbar();
    SetPenController(CurrentScroller());
    Scroller* current = CurrentScroller();
    if (current == nullptr || current->GetNumElements() == 0) {
        ShowEmptyBoardMessage();
    }
}

// The first budget is spent at once, inside the caller. Only when rows remain does the view freeze
// so that OnTime carries on.
void LeaderboardMenu::StartRows(std::unique_ptr<PendingRows> pending) {
    mPending = std::move(pending);
    // A short board is built at once; a long one goes on over the ticks, the screen frozen.
    if (StepRows(kRowsBudgetMs)) {
        EndRows();
        return;
    }
    Freeze(true);
}

// The board is read before mPending is reset, because the finish step depends on it.
void LeaderboardMenu::EndRows() {
    const int32_t board = mPending->board;
    mPending.reset();
    Freeze(false);
    if (board == kFriendsBoard) {
        FinishFriendsBoard();
    } else {
        FinishPlayersBoard();
    }
}

// Freezing shows the hourglass, lets input pass through the view and registers it in global time
// so that OnTime is called; unfreezing undoes each step.
void LeaderboardMenu::Freeze(bool frozen) {
    Hourglass::Show(frozen);
    if (View* view = GetView()) {
        view->SetPassThrough(frozen);
        if (frozen && !view->IsRegisteredInGlobalTime()) {
            view->RegisterInGlobalTime();
        } else if (!frozen && view->IsRegisteredInGlobalTime()) {
            view->UnRegisterInGlobalTime();
        }
    }
}

void LeaderboardMenu::OnTime(int32_t, int32_t elapsed) {
    // The time system reaches a view registered during its pass in that same pass, with no
    // time elapsed: the rows started there have had this tick's budget already.
    if (elapsed == 0) {
        return;
    }
    if (mPending != nullptr && StepRows(kRowsBudgetMs)) {
        EndRows();
    }
}

// Returns true once every entry has a row, or at once when the board has no scroller. mBoards is
// indexed by the friends flag, so players sit at 0 and friends at 1.
bool LeaderboardMenu::StepRows(int32_t budgetMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(budgetMs);
    PendingRows& pending = *mPending;
    const bool friends = pending.board == kFriendsBoard;
    Scroller* scroller = mBoards[friends];
    if (scroller == nullptr) {
        return true;
    }
    const FacebookManager* social = FacebookManager::Get();
    const NetworkProfile* profile = NetworkProfile::Get();
    const String myId = social != nullptr ? social->GetMyUserId() : String();
    // A row takes some microseconds: the clock is read every few rows.
    while (pending.next < pending.entries.size()) {
        LeaderboardLeader& entry = *pending.entries[pending.next];
        if (friends) {
            // A friend's name comes from the social manager. If none is found, the player's own
            // entry uses their social name, then the profile name; any other entry gets the
            // unknown-name menu text.
            String name = social != nullptr ? social->GetFriendName(entry.userId) : String();
            if (name.IsEmpty()) {
                if (!myId.IsEmpty() && entry.userId == myId) {
                    name = social->GetMyUsername();
                    if (name.IsEmpty() && profile != nullptr) {
                        name = profile->GetUserName();
                    }
                } else if (const String* unknown = Utilities::GetMenuString(kUnknownNameText)) {
                    name = *unknown;
                }
            }
            entry.username.Assign(name);
        }
        const auto index = static_cast<int32_t>(pending.next++);
        AddRow(scroller, index, new LeaderboardSelection(entry, friends),
               friends ? mFriendsTicker : mPlayersTicker);
        // The clock is checked only at indices 15, 31, 47 and so on. Each call therefore builds
        // rows up to the next multiple of 16 before it can stop, unless fewer rows remain.
        if (index % 16 == 15 && Clock::now() >= end) {
            break;
        }
    }
    return pending.next >= pending.entries.size();
}

void LeaderboardMenu::ShowEmptyBoardMessage() {
    onlinepopups::ShowMessage(Utilities::GetMenuString(kEmptyBoardText));
}

// Commands it handles return 1; all others go to the base menu.
int32_t LeaderboardMenu::OnCommand(int32_t command) {
    switch (command) {
    case C::cmdSortList:
        // The first sort press on the players board requests friends instead of toggling. The
        // board changes only when the rows are finished. Until friends are loaded, a further press
        // on the players board sends the request again.
        if (!mFriendsLoaded && mCurrentBoard != kFriendsBoard) {
            LoadFriendsResult();
        } else {
            ChangeLeaderboard();
        }
        return 1;
    case C::cmdNetworkResponseLeaderboardFriendScoreBySong:
    case C::cmdNetworkResponseLeaderboardFriendOnlineFans:
        InitializeFriendsLeaderboard();
        return 1;
    // Success command of the friends-list download: it closes the popup and retries, now with the
    // list loaded.
    case C::cmdNetworkRequestDownloadFriendsFromDX:
        GameCommandHandler::Get()->Execute(C::cmdCancelAndHidePopup);
        LoadFriendsResult();
        return 1;
    default:
        return SelectableScrollerMenu::OnCommand(command);
    }
}

// Does nothing without a social manager. Without a loaded friends list, it downloads the list
// first and comes back through the success command.
void LeaderboardMenu::LoadFriendsResult() {
    FacebookManager* social = FacebookManager::Get();
    if (social == nullptr) {
        return;
    }
    if (!social->IsFriendsListLoaded()) {
        social->SetSuccessCommand(C::cmdNetworkRequestDownloadFriendsFromDX);
        social->SendRequest(C::cmdFacebookRequestDownloadFriends);
        return;
    }
    // Ids of friends who use the app, up to kFriendsRequestLimit, split into a list for the
    // request.
    const std::vector<String> ids =
        SplitIds(social->GetFacebookFriendsWithAppUniqueIdList(kFriendsRequestLimit));
    const LeaderboardResult* store = LeaderboardResult::Get();
    if (store != nullptr && store->isSongLeaderboard) {
        LeaderboardFriendsScoreBySongRequest::Send(store->songId, store->instrument, ids);
    } else {
        LeaderboardFriendsOnlineFansRequest::Send(ids);
    }
}

// Every exit empties the store's friend leaders, whether or not their rows get built.
void LeaderboardMenu::InitializeFriendsLeaderboard() {
    LeaderboardResult* store = LeaderboardResult::Get();
    Scroller* friends = mBoards[kFriendsBoard];
    // A second reply while the board is built replaces nothing: rows are built once a visit.
    if (store == nullptr || friends == nullptr || mFriendsLoaded || mPending != nullptr) {
        if (store != nullptr) {
            store->ResetFriendLeaders();
        }
        return;
    }
    const int32_t n = store->friendLeaders.GetCount();
    friends->SetMaxNumElements(n);
    // Each entry is named as its row is built; the names are kept in the store too.
    auto pending = std::make_unique<PendingRows>();
    pending->board = kFriendsBoard;
    pending->entries.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        pending->entries.push_back(
            std::make_unique<LeaderboardLeader>(*store->friendLeaders.GetAt(i)));
    }
    store->ResetFriendLeaders();
    // Set before building, so later sort presses toggle boards rather than request again, and a
    // second reply is ignored.
    mFriendsLoaded = true;
    StartRows(std::move(pending));
}

// ChangeLeaderboard toggles the board, so a request sent from the players board shows the friends
// board here.
void LeaderboardMenu::FinishFriendsBoard() {
    Scroller* friends = mBoards[kFriendsBoard];
    if (friends != nullptr && friends->GetNumElements() > 0) {
        VerticalScroller::Initialize(friends, 0, kLayoutStyle, 0, 0);
    }
    ChangeLeaderboard();
    Scroller* current = CurrentScroller();
    if (current == nullptr || current->GetNumElements() == 0) {
        ShowEmptyBoardMessage();
    }
}

void LeaderboardMenu::ChangeLeaderboard() {
    // Toggles the board and shows only the current one. The rank shown is the friends rank or the
    // players rank; with no store it is 0.
    mCurrentBoard = mCurrentBoard == kFriendsBoard ? kPlayersBoard : kFriendsBoard;
    for (int32_t board = 0; board < 2; ++board) {
        if (mBoards[board] != nullptr) {
            mBoards[board]->SetVisible(board == mCurrentBoard);
        }
    }
    const LeaderboardResult* store = LeaderboardResult::Get();
    const int32_t rank = store == nullptr                 ? 0
                         : mCurrentBoard == kFriendsBoard ? store->playerFriendRank
                                                          : store->playerRank;
    SetCaption(mRankText, TWUtils::GetScoreString(rank));
    const String* title = mCaptions[mCurrentBoard];
    SetCaption(mBoardTitle, title != nullptr ? *title : String());
    UpdateScrollbar();
    // The scrollbar and pen controller are bound both before and after the scroller takes focus.
    SetPenController(CurrentScroller());
    if (Scroller* current = CurrentScroller()) {
        current->TakeFocus();
    }
    UpdateScrollbar();
    SetPenController(CurrentScroller());
}

// The base handler always runs first. When a row becomes selected, every other selection in the
// current board is deselected. Selection changes and scrolls with param 0 then report 1, whatever
// the base returned.
int32_t LeaderboardMenu::OnMsg(Component* sender, int32_t id, int32_t param) {
    const int32_t result = SelectableScrollerMenu::OnMsg(sender, id, param);
    auto* row = dynamic_cast<LeaderboardSelection*>(sender);
    if (id == FrameworkMsg::kSelectedChanged && row != nullptr) {
        if (row->IsSelected()) {
            Scroller* current = CurrentScroller();
            for (int32_t i = 0; current != nullptr && i < current->GetNumElements(); ++i) {
                auto* other = dynamic_cast<Selection*>(current->GetElementAt(i));
                if (other != nullptr && other != row) {
                    other->SetSelectedState(false, false, true);
                }
            }
        }
        return 1;
    }
    if (id == FrameworkMsg::kScrolled && param == 0) {
        return 1;
    }
    return result;
}

// Binds the players ticker to the subtitle viewport and gives focus to the current board.
void LeaderboardMenu::ReceiveFocus() {
    SelectableScrollerMenu::ReceiveFocus();
    if (mPlayersTicker != nullptr) {
        mPlayersTicker->SetTickerViewport(mSubtitleViewport);
    }
    if (Scroller* current = CurrentScroller()) {
        current->TakeFocus();
    }
    UpdateScrollbar();
}

// The scrollbar follows whichever board is current.
void LeaderboardMenu::UpdateScrollbar() {
    FollowRows(*this, CurrentScroller());
}

void LeaderboardMenu::Unload() {
    // Rows left half built go with the rest; the hourglass goes down.
    if (mPending != nullptr) {
        mPending.reset();
        Freeze(false);
    }
    // Each ticker is detached from its viewport before it is deleted, and set to null so the
    // destructor skips it.
    for (TextTickerView** ticker : {&mPlayersTicker, &mFriendsTicker}) {
        if (*ticker != nullptr) {
            (*ticker)->SetTickerViewport(nullptr);
            delete *ticker;
            *ticker = nullptr;
        }
    }
    for (Scroller* board : mBoards) {
        // Rows are deleted with a callback that does nothing, for both boards.
        DeleteRows(board, [](Component*) {});
    }
    mRankText = nullptr;
    StopAnim(mBackgrounds[0]);
    StopAnim(mBackgrounds[1]);
    mBackgrounds[0] = mBackgrounds[1] = nullptr;
    mBoards[0] = mBoards[1] = nullptr;
    mSubtitleViewport = nullptr;
    mBoardTitle = nullptr;
    mCaptions[0] = mCaptions[1] = nullptr;
    SelectableScrollerMenu::Unload();
}
