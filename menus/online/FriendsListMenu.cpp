/*
 * Lists the social manager's friends who have the game installed, in pages of kPageSize rows, and
 * lets the player tick up to kMaxChosen of them for a private party. mListed maps each listed
 * position to a friend index, and mChosen holds one tick per listed position. Both are sized to
 * the friend count in Initialize. Changing page changes mCurrentPage and shows a request popup
 * whose shown-command loads the page: pictures are unloaded, rows rebuilt and missing pictures
 * requested. The popup closes once every picture on the page has arrived. The select command
 * copies ticked friends into the private-party session.
 */
#include "menus/online/FriendsListMenu.h"

#include <memory>

#include "framework/TimeSystem.h"
#include "game/CommandIds.h"
#include "game/FacebookManager.h"
#include "game/GameCommandHandler.h"
#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "game/popups/NetworkPopupController.h"
#include "game/popups/PopupBuilder.h"
#include "game/widgets/HorizontalSelector.h"
#include "game/widgets/Scrollbar.h"
#include "graphics/Bitmap.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "menus/lists/ScrollbarPlacement.h"
#include "menus/online/FriendListSelection.h"
#include "menus/online/OnlinePopups.h"
#include "menus/store/PackageText.h"
#include "online/FacebookFriend.h"
#include "services/VnConnectionManager.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/PrivatePartySession.h"
#include "songs/TWFacade.h"

namespace {

using C = CommandIds;

constexpr int32_t kPagePopupText = 48;
constexpr int32_t kRefusalEntry = 4;
constexpr int32_t kPageCaptionText = 84;
constexpr int32_t kEmptyListText = 81;

constexpr FriendsListMenu::Entries kFriendsEntries = {12, 5, 6, 7, 8, 9, 10, 11, 13, 14};

FacebookManager* Social() {
    return FacebookManager::Get();
}

PrivatePartySession* Party() {
    TWFacade* facade = TWFacade::Get();
    // Null when there is no facade, or when the current session is not a PrivatePartySession.
    return facade != nullptr ? dynamic_cast<PrivatePartySession*>(facade->GetCurrentSession())
                             : nullptr;
}

} // namespace

FriendsListMenu::FriendsListMenu(int32_t sceneId, PackageId packageId)
    : FriendsListMenu(sceneId, packageId, kFriendsEntries) {}

FriendsListMenu::FriendsListMenu(int32_t sceneId, PackageId packageId, const Entries& entries)
    : ListMenu(sceneId, packageId), mEntries(entries) {
    AddFlags(kSocialScene);
    SetScrollbar(new Scrollbar());
}

FriendsListMenu::~FriendsListMenu() = default;

TimeSystem* FriendsListMenu::GetBackgroundAnimationTimeSystem() {
    return PackageEntries::As<TimeSystem>(GetPackage(), mEntries.background);
}

TimeSystem* FriendsListMenu::GetSorterArrowsAnimationTimeSystem() {
    return PackageEntries::As<TimeSystem>(GetPackage(), mEntries.sorterArrows);
}

void FriendsListMenu::GetEntryPoints() {
    ListMenu::GetEntryPoints();
    GetSpecificEntryPoints();
}

void FriendsListMenu::GetSpecificEntryPoints() {
    Package* package = GetPackage();
    mScroller = PackageEntries::As<Scroller>(package, mEntries.scroller);
    mDefaultPicture = PackageEntries::As<Bitmap>(package, mEntries.defaultPicture);
    mFrame = PackageEntries::As<Bitmap>(package, mEntries.frame);
    mPageCaption = PackageEntries::As<Text>(package, mEntries.caption);
    mPrevious = PackageEntries::As<Selection>(package, mEntries.previous);
    mNext = PackageEntries::As<Selection>(package, mEntries.next);
    mPreviousArrow = PackageEntries::As<IndexedSprite>(package, mEntries.previousArrow);
    mNextArrow = PackageEntries::As<IndexedSprite>(package, mEntries.nextArrow);
}

void FriendsListMenu::Initialize() {
    ListMenu::Initialize();
    SetRowScrollerCount(1);
    const FacebookManager* social = Social();
    const int32_t n = social != nullptr ? social->GetFriendsCount() : 0;
    // Both vectors are sized to every friend, but only the first mListedCount positions are read
    // once InitializeSelections has filled them.
    mChosen.assign(static_cast<size_t>(n), 0);
    mListed.assign(static_cast<size_t>(n), -1);
    if (Selector* sorter = GetSelector()) {
        HorizontalSelector::Initialize(sorter, GetRememberedSelection());
    }
    if (mScroller != nullptr) {
        mScroller->SetMaxNumElements(n);
    }
    mListedCount = 0;
    mCurrentPage = 1;
    mPagePopupShown = false;
    UpdateSorterCaption();
    InitializeSelections();
    InitializePlayerSelectedFromSession();
    UpdateSoftkeys();
    // pictures stays true only while every friend on the first page has a loaded picture or no
    // record. Then, or with nothing listed, the page loads at once; otherwise the popup's
    // shown-command loads it.
    bool pictures = true;
    for (int32_t listed = FirstOfPage(); listed < EndOfPage() && social != nullptr; ++listed) {
        const FacebookFriend* person = social->GetFacebookFriend(ListedFriend(listed));
        pictures = pictures && (person == nullptr || person->IsProfilePictureLoaded());
    }
    if (mListedCount == 0 || pictures) {
        OnCommand(C::cmdFriendsListMenuLoadPage);
    } else {
        ShowLoadingPagePopup();
    }
    // An unreachable connection shows the network error popup, but the list has already been built
    // from what the social manager holds.
    if (VnConnectionManager::GetInstance()->GetConnectionStatus() !=
        VnConnectionManager::kReachable) {
        if (NetworkPopupController* popups = NetworkPopupController::Get()) {
            popups->OnCommand(C::cmdNetworkConnectionStatusNotAvailableError);
        }
    }
}

int32_t FriendsListMenu::EndOfPage() const {
    // The end is exclusive and is cut at mListedCount. For example, with a page size of 8, page 3
    // of 19 listed friends ends at 19 rather than 24.
    const int32_t end = mCurrentPage * kPageSize;
    return end < mListedCount ? end : mListedCount;
}

int32_t FriendsListMenu::ListedFriend(int32_t listed) const {
    // Any position outside the listed range gives -1 rather than reading past the filled part of
    // mListed.
    return listed >= 0 && listed < mListedCount ? mListed[static_cast<size_t>(listed)] : -1;
}

bool FriendsListMenu::IsChosen(int32_t listed) const {
    // mChosen is indexed by listed position, not by friend index, so a tick follows the friend's
    // place in this list.
    return listed >= 0 && listed < mListedCount && mChosen[static_cast<size_t>(listed)] != 0;
}

void FriendsListMenu::InitializeSelections() {
    const FacebookManager* social = Social();
    const int32_t n = static_cast<int32_t>(mListed.size());
    // Scans every friend index in order and hands those with the game installed to AddListed. The
    // page count is derived once all have been added.
    for (int32_t i = 0; social != nullptr && i < n; ++i) {
        if (social->HasGameInstalledFriend(i)) {
            AddListed(i);
        }
    }
    SetPageCountFromListed();
}

void FriendsListMenu::InitializePlayerSelectedFromSession() {
    const PrivatePartySession* party = Party();
    const FacebookManager* social = Social();
    // Only friends of the list that are ticked count: a session player who is not listed
    // here holds no place the player could untick.
    int32_t chosen = 0;
    for (int32_t listed = 0; party != nullptr && social != nullptr && listed < mListedCount;
         ++listed) {
        const String id = social->GetFriendUniqueId(ListedFriend(listed));
        // An empty id matches no player. The inner loop stops at the first match, so each friend
        // adds one to the count at most.
        for (int32_t p = 0; !id.IsEmpty() && p < party->GetPlayerCount(); ++p) {
            if (party->GetPlayerId(p) == id) {
                mChosen[static_cast<size_t>(listed)] = 1;
                ++chosen;
                break;
            }
        }
    }
    mChosenCount = chosen;
}

void FriendsListMenu::ShowLoadingPagePopup() {
    // While a page popup is up, another request shows none; mPagePopupShown is cleared when the
    // popup closes.
    if (mPagePopupShown) {
        return;
    }
    mPagePopupShown = true;
    PopupBuilder popup;
    popup.AddProperty(PopupBuilder::kVolatile);
    popup.AddProperty(PopupBuilder::kRequest);
    popup.text = PackageText(PackageIds::kPopupTexts, kPagePopupText);
    popup.soundEnabled = false;
    popup.clearEnabled = true;
    popup.clearCommand = C::cmdFriendsListMenuHidePagePopup;
    // Loading happens through the popup's shown-command. Clearing the popup sends the hide
    // command, which resets mPagePopupShown.
    popup.commandWhenShown = C::cmdFriendsListMenuLoadPage;
    popup.Build();
}

void FriendsListMenu::LoadPage() {
    FacebookManager* social = Social();
    // Pictures of every listed friend are unloaded, not only the page's, so UpdateSelections then
    // loads just the new page's pictures.
    for (int32_t listed = 0; social != nullptr && listed < mListedCount; ++listed) {
        if (FacebookFriend* person = social->GetFacebookFriend(ListedFriend(listed))) {
            person->UnloadProfilePicture();
        }
    }
    UpdateSelections();
    // The vertical selector is reset to the first row only when the page has rows.
    if (mScroller != nullptr && mScroller->GetNumElements() > 0) {
        InitializeVSelector(0);
    }
    UpdateVisual();
    UpdatePictureProfiles();
}

void FriendsListMenu::UpdateSelections() {
    RemoveSelections();
    FacebookManager* social = Social();
    for (int32_t listed = FirstOfPage(); listed < EndOfPage() && social != nullptr; ++listed) {
        const int32_t index = ListedFriend(listed);
        FacebookFriend* person = social->GetFacebookFriend(index);
        // Starts loading a missing picture. The row gets whatever bitmap is there now, and the
        // placeholder when there is none.
        if (person != nullptr && !person->IsProfilePictureLoaded()) {
            person->LoadProfilePicture();
        }
        const std::shared_ptr<Bitmap> picture = social->GetFriendProfileBitmap(index);
        AddFriendSelectionToScroller(mScroller, social->GetFriendName(index), picture.get(),
                                     IsChosen(listed));
    }
    // With nothing listed, the scroller is emptied and the empty-list message is shown in place of
    // rows.
    if (mListedCount == 0) {
        if (mScroller != nullptr) {
            mScroller->SetNumElements(0);
            mScroller->SetMaxNumElements(0);
        }
        AddEmptyMessage();
    }
}

void FriendsListMenu::AddFriendSelectionToScroller(Scroller* scroller, const String& name,
                                                   Bitmap* picture, bool chosen) {
    if (scroller == nullptr) {
        return;
    }
    // The row is appended at index i, the current count. The scroller's capacity is grown by one
    // before the row is stored.
    const int32_t i = scroller->GetNumElements();
    auto* row = new FriendListSelection(name, chosen);
    scroller->SetMaxNumElements(i + 1);
    scroller->SetNumElements(i + 1);
    scroller->SetElementAt(i, row);
    row->GetEntryPoints();
    row->Initialize();
    // The row's command encodes its page position: the third row gets kFirstRowCommand + 2, which
    // OnCommand turns back into row 2.
    row->SetCommand(static_cast<int16_t>(kFirstRowCommand + i));
    row->SetProfilePicture(picture != nullptr ? picture : mDefaultPicture, mFrame);
}

void FriendsListMenu::RemoveSelections() {
    // Each friend row runs OnDelete first, so its picture is freed and its check detached. The
    // capacity is then dropped to 0.
    DeleteRows(mScroller, [](Component* row) {
        if (auto* friendRow = dynamic_cast<FriendListSelection*>(row)) {
            friendRow->OnDelete();
        }
    });
    if (mScroller != nullptr) {
        mScroller->SetMaxNumElements(0);
    }
}

void FriendsListMenu::UpdateVisual() {
    UpdateSelectionsPosition();
    SetPenController(GetHeaderScroller());
    if (mScroller != nullptr && mScroller->GetNumElements() > 0) {
        UpdateScrollbar();
    }
    UpdateSorterCaption();
    UpdateSorterArrows();
    UpdateSoftkeys();
}

void FriendsListMenu::UpdatePictureProfiles() {
    FacebookManager* social = Social();
    bool complete = true;
    for (int32_t listed = FirstOfPage(); listed < EndOfPage() && social != nullptr; ++listed) {
        const int32_t index = ListedFriend(listed);
        const std::shared_ptr<Bitmap> picture = social->GetFriendProfileBitmap(index);
        // The page row is listed - FirstOfPage(), which matches the order UpdateSelections added
        // the rows in.
        auto* row = mScroller != nullptr ? dynamic_cast<FriendListSelection*>(
                                               mScroller->GetElementAt(listed - FirstOfPage()))
                                         : nullptr;
        if (picture != nullptr && row != nullptr) {
            row->UpdateProfilePicture(picture);
        }
        const FacebookFriend* person = social->GetFacebookFriend(index);
        complete = complete && (person == nullptr || person->IsProfilePictureLoaded());
    }
    // Only the page popup closes: an empty list's message stays.
    if (complete && mPagePopupShown) {
        GameCommandHandler::Get()->Execute(C::cmdCancelAndHidePopup);
        mPagePopupShown = false;
    }
}

void FriendsListMenu::UpdateSorterCaption() {
    if (mPageCaption == nullptr) {
        return;
    }
    String caption;
    if (const String* lead = Utilities::GetMenuString(kPageCaptionText)) {
        caption = *lead;
    }
    if (mListedCount > 0) {
        // The caption shows a one-based range: positions 8 to 15 read "9-16".
        caption += String(FirstOfPage() + 1);
        caption += u"-";
        caption += String(EndOfPage());
    } else {
        // An empty list shows 0 after the lead text.
        caption += String(0);
    }
    mPageCaption->SetCaption(new String(caption), false);
}

void FriendsListMenu::UpdateSorterArrows() {
    // At either end, that arrow is hidden and its button is disabled and lets input pass through.
    const bool previous = mCurrentPage > 1;
    const bool next = mCurrentPage < mPageCount;
    if (mPreviousArrow != nullptr) {
        mPreviousArrow->SetVisible(previous);
    }
    if (mPrevious != nullptr) {
        mPrevious->SetEnabledState(previous);
        mPrevious->SetPassThrough(!previous);
    }
    if (mNextArrow != nullptr) {
        mNextArrow->SetVisible(next);
    }
    if (mNext != nullptr) {
        mNext->SetEnabledState(next);
        mNext->SetPassThrough(!next);
    }
}

void FriendsListMenu::UpdateSoftkeys() {
    // Select is enabled only while at least one friend is ticked.
    SoftkeySelectSetEnabled(mChosenCount > 0);
    SoftkeySelectSetCommand(C::cmdGotoPrivatePartySession);
}

void FriendsListMenu::AddEmptyMessage() {
    onlinepopups::ShowMessage(Utilities::GetMenuString(kEmptyListText));
}

bool FriendsListMenu::FlipRow(int32_t row) {
    const int32_t listed = FirstOfPage() + row;
    // The command's row must be one of the page's rows.
    if (row < 0 || row >= kPageSize || listed >= EndOfPage()) {
        return false;
    }
    uint8_t& chosen = mChosen[static_cast<size_t>(listed)];
    // The tick toggles and the count moves by one the same way, never going below 0.
    chosen = chosen != 0 ? 0 : 1;
    mChosenCount += chosen != 0 ? 1 : -1;
    if (mChosenCount < 0) {
        mChosenCount = 0;
    }
    // The row is laid out again, so its check frame follows the new state.
    if (auto* friendRow = dynamic_cast<FriendListSelection*>(
            mScroller != nullptr ? mScroller->GetElementAt(row) : nullptr)) {
        friendRow->SetSelectedItem(chosen != 0);
        friendRow->UpdateLayout();
    }
    return true;
}

void FriendsListMenu::AddFriendInPrivateParty(int32_t row) {
    const int32_t listed = FirstOfPage() + row;
    // Negative rows and rows past the page end are ignored here; FlipRow also checks the page
    // size.
    if (row < 0 || listed >= EndOfPage()) {
        return;
    }
    // Ticking below the limit, or unticking a chosen row, goes through. With kMaxChosen friends
    // already ticked, tapping an unticked row shows the refusal text and lays that row out again
    // unchanged.
    if (mChosenCount < kMaxChosen || IsChosen(listed)) {
        FlipRow(row);
        return;
    }
    onlinepopups::ShowMessage(PackageText(GetPackage(), kRefusalEntry));
    if (auto* friendRow = dynamic_cast<FriendListSelection*>(
            mScroller != nullptr ? mScroller->GetElementAt(row) : nullptr)) {
        friendRow->UpdateLayout();
    }
}

int32_t FriendsListMenu::OnCommand(int32_t command) {
    switch (command) {
    // The party is rebuilt from scratch: it is reset, and each ticked friend on every page is
    // added before the base handles the navigation.
    case C::cmdGotoPrivatePartySession: {
        PrivatePartySession* party = Party();
        const FacebookManager* social = Social();
        if (party != nullptr && social != nullptr) {
            party->Reset();
            for (int32_t listed = 0; listed < mListedCount; ++listed) {
                if (IsChosen(listed)) {
                    const int32_t index = ListedFriend(listed);
                    party->AddPlayerInfo(social->GetFriendName(index),
                                         social->GetFriendUniqueId(index));
                }
            }
        }
        return ListMenu::OnCommand(command);
    }
    case C::cmdNextPage:
    case C::cmdPreviousPage: {
        // A page outside 1 to mPageCount is ignored but still reported as handled.
        const int32_t page = mCurrentPage + (command == C::cmdNextPage ? 1 : -1);
        if (page < 1 || page > mPageCount) {
            return 1;
        }
        // The page number changes right after the popup is requested; the rows are rebuilt when
        // the popup's shown-command runs LoadPage.
        ShowLoadingPagePopup();
        mCurrentPage = page;
        return 1;
    }
    case C::cmdFriendsListMenuLoadPage:
        LoadPage();
        return 1;
    case C::cmdFriendsListMenuHidePagePopup:
        // Clearing the flag lets the next page change show a popup again.
        GameCommandHandler::Get()->Execute(C::cmdCancelAndHidePopup);
        mPagePopupShown = false;
        return 1;
    case C::cmdFacebookResponseProfilePictureLoaded:
        // Each arriving picture refreshes the page's rows and may close the page popup. The base
        // also receives the command.
        UpdatePictureProfiles();
        UpdateVisual();
        return ListMenu::OnCommand(command);
    default:
        // Only commands within one page's range of rows toggle a friend; the softkey is refreshed
        // after each.
        if (command >= kFirstRowCommand && command < kFirstRowCommand + kPageSize) {
            AddFriendInPrivateParty(command - kFirstRowCommand);
            UpdateSoftkeys();
            return 1;
        }
        return ListMenu::OnCommand(command);
    }
}

void FriendsListMenu::UpdateScrollbar() {
    // The scrollbar follows the friend rows.
    FollowRows(*this, mScroller);
}

void FriendsListMenu::Unload() {
    FacebookManager* social = Social();
    // As in LoadPage, every listed friend's picture is unloaded. Then the lists are cleared.
    for (int32_t listed = 0; social != nullptr && listed < mListedCount; ++listed) {
        if (FacebookFriend* person = social->GetFacebookFriend(ListedFriend(listed))) {
            person->UnloadProfilePicture();
        }
    }
    mListed.clear();
    mChosen.clear();
    mListedCount = 0;
    // Rows are removed while mScroller is still set, since RemoveSelections works through it. The
    // pointers are cleared after that.
    RemoveSelections();
    mScroller = nullptr;
    mDefaultPicture = nullptr;
    mFrame = nullptr;
    mPageCaption = nullptr;
    mPrevious = mNext = nullptr;
    mPreviousArrow = mNextArrow = nullptr;
    ListMenu::Unload();
}
