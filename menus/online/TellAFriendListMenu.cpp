/*
 * The friends-list screen for inviting friends who lack the game. It lists only friends without it
 * installed, enables select while any row is ticked, and sends one invite naming every ticked
 * friend. It builds on FriendsListMenu with its own package entry table. Sending first raises the
 * network "waiting" popup. The sent and not-sent responses then each show a message, and row
 * commands on the current page toggle ticks. Commands this class does not handle go to
 * FriendsListMenu.
 */
#include "menus/online/TellAFriendListMenu.h"

#include "game/CommandIds.h"
#include "game/FacebookManager.h"
#include "game/Utilities.h"
#include "game/popups/NetworkPopupController.h"
#include "menus/online/OnlinePopups.h"

namespace {

using C = CommandIds;

// Package entry numbers handed to the base list; their order is set by FriendsListMenu::Entries.
constexpr FriendsListMenu::Entries kTellAFriendEntries = {11, 4, 5, 6, 7, 8, 9, 10, 12, 13};
constexpr int32_t kEmptyListText = 82;
constexpr int32_t kSentText = 299;
constexpr int32_t kNotSentText = 300;
constexpr int32_t kNoneTickedText = 301;
constexpr int32_t kInvitationText = 303;

} // namespace

TellAFriendListMenu::TellAFriendListMenu(int32_t sceneId, PackageId packageId)
    : FriendsListMenu(sceneId, packageId, kTellAFriendEntries) {}

void TellAFriendListMenu::InitializeSelections() {
    const FacebookManager* social = FacebookManager::Get();
    const int32_t n = social != nullptr ? social->GetFriendsCount() : 0;
    // Friend indices are bounded by both the friend count and the size of Chosen(), so extra
    // friends beyond the chosen storage are never listed.
    for (int32_t i = 0; i < n && i < static_cast<int32_t>(Chosen().size()); ++i) {
        if (!social->HasGameInstalledFriend(i)) {
            AddListed(i);
        }
    }
    // Pages are counted from the listed friends only, after filtering.
    SetPageCountFromListed();
}

void TellAFriendListMenu::UpdateSoftkeys() {
    SoftkeySelectSetEnabled(GetChosenCount() > 0);
    SoftkeySelectSetCommand(C::cmdFacebookRequestSendInvite);
}

void TellAFriendListMenu::AddEmptyMessage() {
    onlinepopups::ShowMessage(Utilities::GetMenuString(kEmptyListText));
}

int32_t TellAFriendListMenu::OnCommand(int32_t command) {
    switch (command) {
    case C::cmdFacebookRequestSendInvite: {
        FacebookManager* social = FacebookManager::Get();
        // With nothing ticked or no social manager, a message is shown and the base still handles
        // the command.
        if (GetChosenCount() == 0 || social == nullptr) {
            onlinepopups::ShowMessage(Utilities::GetMenuString(kNoneTickedText));
            return FriendsListMenu::OnCommand(command);
        }
        String ids;
        // Ids are joined in listed order with the delimiter between them. Ticked rows 0 and 2 give
        // "id0", delimiter, "id2".
        for (int32_t listed = 0; listed < GetListedCount(); ++listed) {
            if (!IsChosen(listed)) {
                continue;
            }
            if (!ids.IsEmpty()) {
                ids += FacebookManager::GetRequestFieldDelimiter();
            }
            ids += social->GetFriendAppId(ListedFriend(listed));
        }
        if (NetworkPopupController* popups = NetworkPopupController::Get()) {
            // The waiting popup goes up before the request is sent.
            popups->OnCommand(C::cmdFacebookRequestWaiting);
        }
        const String* text = Utilities::GetMenuString(kInvitationText);
        // A missing invitation text sends an empty message string.
        social->SendFacebookInvite(ids, text != nullptr ? *text : String());
        return 1;
    }
    case C::cmdFacebookResponseInvitesSent:
        onlinepopups::ShowMessage(Utilities::GetMenuString(kSentText));
        return 1;
    case C::cmdFacebookResponseInvitesNotSent:
        onlinepopups::ShowMessage(Utilities::GetMenuString(kNotSentText));
        return 1;
    default:
        // Commands from kFirstRowCommand up to kFirstRowCommand + kPageSize - 1 map to rows on the
        // current page, so kFirstRowCommand + 2 flips the third row. They are consumed even when
        // the list is empty.
        if (command >= kFirstRowCommand && command < kFirstRowCommand + kPageSize) {
            if (GetListedCount() > 0) {
                FlipRow(command - kFirstRowCommand);
                UpdateSoftkeys();
            }
            return 1;
        }
        return FriendsListMenu::OnCommand(command);
    }
}
