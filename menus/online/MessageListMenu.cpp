/*
 * Runs the inbox list screen with two categories, match results and invitations. Each category has
 * its own sorter and row scroller, and only the current category's pair is visible. Initialize
 * restores the category saved in settings, builds one row per inbox message, and shows a message
 * when the inbox is empty. SerializeObjects saves the category on leaving when it changed. Opening
 * a pushed row may first download the names of non-friend players through the social-network
 * manager: the row index waits in mPending, and the message launches when the matching download
 * answer arrives. Deleting all sends every message id in one clear request after a confirmation
 * prompt.
 */
#include "menus/online/MessageListMenu.h"

#include <vector>

#include "framework/TimeSystem.h"
#include "game/CommandIds.h"
#include "game/FacebookManager.h"
#include "game/FileManager.h"
#include "game/PackageEntries.h"
#include "game/Settings.h"
#include "game/Utilities.h"
#include "game/popups/NetworkPopupController.h"
#include "game/popups/PopupManager.h"
#include "game/widgets/HorizontalSelector.h"
#include "game/widgets/Scrollbar.h"
#include "graphics/Messages.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Selector.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/lists/ScrollbarPlacement.h"
#include "menus/online/MessageListSelection.h"
#include "menus/online/MessageScreens.h"
#include "menus/online/OnlinePopups.h"
#include "menus/store/PackageText.h"
#include "online/CircuitInboxImpl.h"
#include "online/DRXRequests.h"
#include "online/NetworkProfileImpl.h"
#include "songs/PackageIdsGenerated.h"

namespace {

using C = CommandIds;

// Entry numbers in this screen's package. The delete-all button is built from entries 13, 14, 16,
// 17 and 18.
constexpr int32_t kResultsSorterEntry = 3;
constexpr int32_t kInvitationsSorterEntry = 4;
constexpr int32_t kResultRowsEntry = 9;
constexpr int32_t kInvitationRowsEntry = 10;
constexpr int32_t kBackgroundEntry = 11;
constexpr int32_t kSorterArrowsEntry = 12;
constexpr int32_t kDeleteViewportEntry = 13;
constexpr int32_t kDeleteSelectionEntry = 14;
constexpr int32_t kDeleteBodyEntry = 16;
constexpr int32_t kDeleteEndEntry = 17;
constexpr int32_t kDeleteLabelEntry = 18;

constexpr int32_t kEmptyInboxText = 161;
constexpr int32_t kDeleteAllText = 4;
// The settings segment written when the saved category changes.
constexpr int32_t kSettingsSegment = 0;
// The delete-all button is right-aligned at x 315. It is 20 pixels wider than its label's first
// line, and its body is 12 pixels wider than that line.
constexpr int16_t kButtonRight = 315;
constexpr int16_t kButtonPadding = 20;
constexpr int16_t kButtonBodyPadding = 12;

} // namespace

MessageListMenu::MessageListMenu(int32_t sceneId, PackageId packageId)
    : ListMenu(sceneId, packageId) {
    AddFlags(kSocialScene);
    SetScrollbar(new Scrollbar());
}

Scroller* MessageListMenu::GetScrollerFromIndex(int32_t index) {
    // Any index other than the two categories yields null.
    return index == kResults || index == kInvitations ? mScrollers[index] : nullptr;
}

TimeSystem* MessageListMenu::GetBackgroundAnimationTimeSystem() {
    return PackageEntries::As<TimeSystem>(GetPackage(), kBackgroundEntry);
}

TimeSystem* MessageListMenu::GetSorterArrowsAnimationTimeSystem() {
    return PackageEntries::As<TimeSystem>(GetPackage(), kSorterArrowsEntry);
}

void MessageListMenu::GetEntryPoints() {
    Package* package = GetPackage();
    mSorters[kResults] = PackageEntries::As<Selector>(package, kResultsSorterEntry);
    mSorters[kInvitations] = PackageEntries::As<Selector>(package, kInvitationsSorterEntry);
    mScrollers[kResults] = PackageEntries::As<Scroller>(package, kResultRowsEntry);
    mScrollers[kInvitations] = PackageEntries::As<Scroller>(package, kInvitationRowsEntry);
    ListMenu::GetEntryPoints();
}

void MessageListMenu::Initialize() {
    ListMenu::Initialize();
    SetRowScrollerCount(2);
    const Settings* settings = Settings::Get();
    // Any saved category other than invitations, or missing settings, falls back to results.
    mCategory = settings != nullptr && settings->GetSortByMessages() == kInvitations ? kInvitations
                                                                                     : kResults;
    // A pushed row or a pending download left from an earlier visit is forgotten.
    mPushed = nullptr;
    mPending = kNoPending;
    UpdateCurrentSorterComponents();
    for (int32_t category = 0; category < 2; ++category) {
        if (mSorters[category] != nullptr) {
            // Only the current category's sorter starts at the remembered selection. The other
            // starts at 0.
            HorizontalSelector::Initialize(mSorters[category],
                                           category == mCategory ? GetRememberedSelection() : 0);
        }
    }
    UpdateDeleteAllSelection();
    UpdateSelections();
    const CircuitInboxImpl* inbox = CircuitInboxImpl::Get();
    // A missing inbox counts as empty.
    if (inbox == nullptr || inbox->GetTotalMsgCount() == 0) {
        onlinepopups::ShowMessage(Utilities::GetMenuString(kEmptyInboxText));
    }
}

// Shows only the current category's sorter and scroller, then gives focus to the header scroller.
void MessageListMenu::UpdateCurrentSorterComponents() {
    for (int32_t category = 0; category < 2; ++category) {
        if (mSorters[category] != nullptr) {
            mSorters[category]->SetVisible(category == mCategory);
        }
        if (mScrollers[category] != nullptr) {
            mScrollers[category]->SetVisible(category == mCategory);
        }
    }
    if (Scroller* header = GetHeaderScroller()) {
        header->TakeFocus();
    }
}

// Sizes the delete-all button from its label's first line. A 60-pixel line gives an 80-pixel
// viewport from x 235 to 315, a 72-pixel body, and the end piece placed at 80 minus its own width.
// A missing viewport or label leaves the button as the package has it. A label with no lines gives
// a 20-pixel button.
void MessageListMenu::UpdateDeleteAllSelection() {
    Package* package = GetPackage();
    auto* viewport = PackageEntries::As<Viewport>(package, kDeleteViewportEntry);
    auto* label = PackageEntries::As<Text>(package, kDeleteLabelEntry);
    if (viewport == nullptr || label == nullptr) {
        return;
    }
    const int16_t w = label->GetNbLines() > 0 ? label->GetLineWidth(0) : 0;
    const auto width = static_cast<int16_t>(w + kButtonPadding);
    viewport->SetRect(static_cast<int16_t>(kButtonRight - width), viewport->GetTop(), width,
                      viewport->GetHeight());
    if (auto* selection = PackageEntries::As<Selection>(package, kDeleteSelectionEntry)) {
        selection->SetSize(width, viewport->GetHeight());
    }
    if (auto* body = PackageEntries::As<Component>(package, kDeleteBodyEntry)) {
        body->SetSize(static_cast<int16_t>(w + kButtonBodyPadding), body->GetHeight());
    }
    if (auto* end = PackageEntries::As<Component>(package, kDeleteEndEntry)) {
        end->SetTopLeft(static_cast<int16_t>(width - end->GetWidth()), end->GetTop());
    }
    label->SetSize(width, label->GetHeight());
}

// Builds both categories' rows first, then updates visibility, positions, pen input and the
// scrollbar for the current category.
void MessageListMenu::UpdateSelections() {
    UpdateResultsSelections();
    UpdateInviteSelections();
    UpdateCurrentSorterComponents();
    UpdateSelectionsPosition();
    SetPenController(GetHeaderScroller());
    UpdateScrollbar();
}

CircuitInboxMessage* MessageListMenu::MessageAt(int32_t category, int32_t index) const {
    const CircuitInboxImpl* inbox = CircuitInboxImpl::Get();
    if (inbox == nullptr) {
        return nullptr;
    }
    // Null outside the inbox's counts.
    return category == kResults ? static_cast<CircuitInboxMessage*>(inbox->GetResultsMessage(index))
                                : inbox->GetInviteMessage(index);
}

void MessageListMenu::UpdateResultsSelections() {
    AddRows(kResults);
}

void MessageListMenu::UpdateInviteSelections() {
    AddRows(kInvitations);
}

// Reserves room for every message, then adds rows one at a time, raising the element count before
// each row is set and initialized. For example, 3 results give counts 1, 2 and 3. The vertical
// selector is set up only when at least one row exists, and a missing inbox gives no rows.
void MessageListMenu::AddRows(int32_t category) {
    const CircuitInboxImpl* inbox = CircuitInboxImpl::Get();
    Scroller* scroller = mScrollers[category];
    if (scroller == nullptr) {
        return;
    }
    const int32_t n = inbox == nullptr       ? 0
                      : category == kResults ? inbox->GetResultsMsgCount()
                                             : inbox->GetInviteMsgCount();
    scroller->SetMaxNumElements(n);
    for (int32_t i = 0; i < n; ++i) {
        auto* row = new MessageListSelection(*MessageAt(category, i));
        scroller->SetNumElements(i + 1);
        scroller->SetElementAt(i, row);
        row->GetEntryPoints();
        row->Initialize();
    }
    if (scroller->GetNumElements() > 0) {
        InitializeVSelector(category);
    }
}

void MessageListMenu::UpdateScrollbar() {
    FollowRows(*this, GetHeaderScroller());
}

// Remembers the last pushed selection, which OpenPushedMessage later looks up among the rows.
// Messages from other senders leave it unchanged.
int32_t MessageListMenu::OnMsg(Component* sender, int32_t id, int32_t param) {
    if (id == FrameworkMsg::kPushed) {
        if (auto* selection = AsKind<Selection>(sender)) {
            mPushed = selection;
        }
    }
    return ListMenu::OnMsg(sender, id, param);
}

// Joins the ids of non-friend players with the social-network manager's delimiter, skipping empty
// ids and friends. For example, slots holding "a", nothing and "b", where "b" is a friend, give
// "a".
String MessageListMenu::GetFacebookIdsForRequest(const CircuitInboxMessage& message) const {
    String ids;
    for (int32_t instrument = 0; instrument < CircuitInboxMessage::kSlots; ++instrument) {
        const String id = message.GetPlayerId(instrument);
        if (id.IsEmpty() || message.IsPlayerFriend(instrument)) {
            continue;
        }
        if (!ids.IsEmpty()) {
            ids += FacebookManager::GetRequestFieldDelimiter();
        }
        ids += id;
    }
    return ids;
}

// Marks the message as the one to read, then opens the results or invite screen according to the
// message's dynamic type. Any other type is only marked.
void MessageListMenu::Launch(CircuitInboxMessage& message) {
    if (NetworkProfileImpl* profile = NetworkProfileImpl::Get()) {
        profile->SetMsgToRead(&message);
    }
    if (auto* result = dynamic_cast<CircuitInboxResultCoopMessage*>(&message)) {
        MessageScreens::LaunchMessageResultsMenu(*result);
    } else if (auto* invitation = dynamic_cast<CircuitInboxInviteMessage*>(&message)) {
        MessageScreens::LaunchMessageInviteMenu(*invitation);
    }
}

// Returns false when nothing was pushed, the scroller is missing, or the pushed selection maps to
// no message; the caller then passes the command to the list menu. If the pushed selection is not
// a row of this scroller, the index stays kNoPending.
bool MessageListMenu::OpenPushedMessage(int32_t category, int32_t namedCommand) {
    Scroller* scroller = mScrollers[category];
    if (scroller == nullptr || mPushed == nullptr) {
        return false;
    }
    int32_t index = kNoPending;
    for (int32_t i = 0; i < scroller->GetNumElements(); ++i) {
        if (scroller->GetElementAt(i) == mPushed) {
            index = i;
            break;
        }
    }
    CircuitInboxMessage* message = MessageAt(category, index);
    if (message == nullptr) {
        return false;
    }
    const String ids = GetFacebookIdsForRequest(*message);
    FacebookManager* social = FacebookManager::Get();
    // With ids to look up and a social-network manager, shows the waiting popup, keeps the row
    // index, and asks for the users' info, whose answer arrives as namedCommand. Otherwise the
    // message launches at once.
    if (!ids.IsEmpty() && social != nullptr) {
        if (NetworkPopupController* popups = NetworkPopupController::Get()) {
            popups->OnCommand(C::cmdFacebookRequestWaiting);
        }
        mPending = index;
        social->DownloadUsersInfo(namedCommand, ids);
    } else {
        Launch(*message);
    }
    return true;
}

void MessageListMenu::OpenPendingMessage(int32_t category) {
    // The index was taken before the download: the inbox may have changed since.
    CircuitInboxMessage* message = MessageAt(category, mPending);
    // Cleared before anything else, so each pending index serves a single answer.
    mPending = kNoPending;
    if (message == nullptr) {
        return;
    }
    const FacebookManager* social = FacebookManager::Get();
    // Fills each non-friend player's name from the downloaded info before the message's screen
    // opens.
    for (int32_t instrument = 0; instrument < CircuitInboxMessage::kSlots; ++instrument) {
        const String id = message->GetPlayerId(instrument);
        if (!id.IsEmpty() && !message->IsPlayerFriend(instrument) && social != nullptr) {
            message->SetPlayerName(social->GetUsernameFromId(id), instrument);
        }
    }
    Launch(*message);
}

// Collects every results id, then every invitation id, and sends them all in one clear request.
// Nothing is sent when the inbox is empty or missing.
void MessageListMenu::DeleteAll() {
    const CircuitInboxImpl* inbox = CircuitInboxImpl::Get();
    if (inbox == nullptr || inbox->GetTotalMsgCount() == 0) {
        return;
    }
    std::vector<String> ids;
    for (int32_t i = 0; i < inbox->GetResultsMsgCount(); ++i) {
        ids.push_back(inbox->GetResultsMessage(i)->GetMsgId());
    }
    for (int32_t i = 0; i < inbox->GetInviteMsgCount(); ++i) {
        ids.push_back(inbox->GetInviteMessage(i)->GetMsgId());
    }
    InboxClearMessages::Send(ids.data(), static_cast<int32_t>(ids.size()));
}

int32_t MessageListMenu::OnCommand(int32_t command) {
    CircuitInboxImpl* inbox = CircuitInboxImpl::Get();
    // The inbox state is read once per command. A missing inbox counts as empty.
    const bool empty = inbox == nullptr || inbox->GetTotalMsgCount() == 0;
    switch (command) {
    case C::cmdGotoMessageResults:
        if (OpenPushedMessage(kResults, C::cmdFacebookResponseResultsUsersInfoDownloaded)) {
            return 1;
        }
        return ListMenu::OnCommand(command);
    case C::cmdGotoMessageInvite:
        if (OpenPushedMessage(kInvitations, C::cmdFacebookResponseInviteUsersInfoDownloaded)) {
            return 1;
        }
        return ListMenu::OnCommand(command);
    case C::cmdFacebookResponseResultsUsersInfoDownloaded:
        OpenPendingMessage(kResults);
        return ListMenu::OnCommand(command);
    case C::cmdFacebookResponseInviteUsersInfoDownloaded:
        OpenPendingMessage(kInvitations);
        return ListMenu::OnCommand(command);
    case C::cmdMessageListMenuRequestClearMessages:
        // On an empty inbox, the confirmed clear only hides the popup.
        if (empty) {
            if (PopupManager* popups = PopupManager::Get()) {
                popups->HidePopup();
            }
        } else {
            DeleteAll();
        }
        return 1;
    case C::cmdDeleteMessagesConfirmationPopup:
        // The confirmation prompt appears only when there is something to delete. Its first button
        // sends the clear request.
        if (!empty) {
            static constexpr int32_t kLabels[2] = {0, 1};
            static constexpr int32_t kCommands[2] = {C::cmdMessageListMenuRequestClearMessages,
                                                     C::cmdCancelAndHidePopup};
            onlinepopups::ShowPrompt(PackageText(PackageIds::kPopupTexts, kDeleteAllText), 1, 2,
                                     kLabels, kCommands);
        }
        return 1;
    case C::cmdDeleteMessagesAndGoBack:
        // Leaving first empties the trash when it holds messages. The answer to that,
        // cmdMessageListMenuResponseDeleteMessages, then goes back.
        if (inbox != nullptr && !inbox->IsTrashBinEmpty()) {
            inbox->EmptyTrash();
        } else {
            ListMenu::OnCommand(C::cmdBack);
        }
        return 1;
    case C::cmdMessageListMenuResponseDeleteMessages:
        ListMenu::OnCommand(C::cmdBack);
        return 1;
    // Switches category without rebuilding rows, since both were built in Initialize. Only
    // visibility, positions, pen input and the scrollbar change, and the remembered selection
    // resets to the first row.
    case C::cmdChangeMessageCategory:
        mCategory = mCategory == kResults ? kInvitations : kResults;
        SetRememberedSelection(0);
        UpdateCurrentSorterComponents();
        UpdateSelectionsPosition();
        SetPenController(GetHeaderScroller());
        UpdateScrollbar();
        return 1;
    default:
        return ListMenu::OnCommand(command);
    }
}

// Writes the settings segment only on leaving, and only when the category differs from the saved
// one, so most exits write no file.
void MessageListMenu::SerializeObjects(TransitionContext context) {
    if (context != kLeaving) {
        return;
    }
    Settings* settings = Settings::Get();
    if (settings != nullptr && settings->GetSortByMessages() != mCategory) {
        settings->SetSortByMessages(mCategory);
        if (FileManager* files = FileManager::Get()) {
            files->WriteObject(kSettingsSegment);
        }
    }
}
