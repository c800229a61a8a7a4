/*
 * Decides, before an online command runs, whether the player must log in or fetch the friends list
 * first. Handle reads the network profile's account id to tell logged in from logged out. Logged
 * in, it sends a friends-gated command to the social manager's friends download, replays the kept
 * command on registration complete, or sends the inbox request. Logged out, it sends login or
 * registration, starts the social login, or keeps a login-gated command in mPendingCommand and
 * shows a two-choice prompt. A true result means the command was consumed here; false lets it go
 * on unchanged.
 */
#include "online/LoginFlowHandlerImpl.h"

#include "framework/EntryPoint.h"
#include "game/CommandHandler.h"
#include "game/CommandIds.h"
#include "game/FacebookManager.h"
#include "game/popups/Popup.h"
#include "game/popups/PopupBuilder.h"
#include "game/popups/PopupManager.h"
#include "online/DRXRequests.h"
#include "online/NetworkProfileImpl.h"
#include "online/NetworkUtils.h"

namespace {

using C = CommandIds;

// Entry in the popup text package used as the logged-out prompt.
constexpr int32_t kLoginPromptText = 16;

// Without a profile implementation this returns an empty String, and the login or registration
// request is sent with it.
String SocialUserId() {
    const NetworkProfileImpl* profile = NetworkProfileImpl::Get();
    return profile != nullptr ? String(profile->GetUserId()) : String();
}

} // namespace

// The eight commands that need a game-server account; any other command is left to the caller when
// logged out, unless Handle's explicit cases take it.
bool LoginFlowHandlerImpl::IsLoginGated(int32_t command) {
    switch (command) {
    case C::cmdGotoPlayLiveMenu:
    case C::cmdGotoLeaderboardSelectionMenu:
    case C::cmdPostScore:
    case C::cmdNetworkRequestInboxGetMessages:
    case C::cmdNetworkRequestLoginBeforeInboxGetMessages:
    case C::cmdNetworkRequestSubmitOpenJamTrack:
    case C::cmdNetworkRequestCreatePrivateParty:
    case C::cmdNetworkRequestInviteSubmitTrack:
        return true;
    default:
        return false;
    }
}

// Every login-gated command except posting a score: cmdPostScore gives false, cmdGotoPlayLiveMenu
// gives true.
bool LoginFlowHandlerImpl::IsFriendsGated(int32_t command) {
    return command != C::cmdPostScore && IsLoginGated(command);
}

// With a popup up, the command is stored on it and the popup is hidden through
// cmdSelectAndHidePopup, so the command runs only after hiding; with no manager or no active popup
// it runs at once.
void LoginFlowHandlerImpl::RemoveCurrentPopup(int32_t command) {
    PopupManager* popups = PopupManager::Get();
    if (popups != nullptr && popups->GetActivePopup() != nullptr) {
        popups->GetActivePopup()->SetCommandWhenHidden(command);
        NetworkUtils::ExecuteCommand(C::cmdSelectAndHidePopup);
        return;
    }
    NetworkUtils::ExecuteCommand(command);
}

bool LoginFlowHandlerImpl::Handle(int32_t command) {
    const NetworkProfile* profile = NetworkProfile::Get();
    FacebookManager* social = FacebookManager::Get();
    const bool loggedIn = profile != nullptr && !profile->GetAccountId().IsEmpty();
    if (loggedIn) {
        // The command becomes the social manager's success command, so it comes back after the
        // friends download; returning true stops it for now.
        if (social != nullptr && !social->IsFriendsListLoaded() && IsFriendsGated(command)) {
            social->SetSuccessCommand(command);
            social->SendRequest(C::cmdFacebookRequestDownloadFriends);
            return true;
        }
        if (command == C::cmdLoginRegistrationComplete) {
            // Cleared before executing, so a Handle reached from the replayed command sees no
            // stale kept command; the value executed is 0 when nothing was kept.
            const int32_t pending = mPendingCommand;
            mPendingCommand = 0;
            NetworkUtils::ExecuteCommand(pending);
            return true;
        }
        if (command == C::cmdNetworkRequestLoginBeforeInboxGetMessages) {
            InboxGetMessages::Send(profile->GetAccountId());
            return true;
        }
        // Logged in, every other command passes through.
        return false;
    }
    switch (command) {
    case C::cmdProcessLogin:
        LoginRequest::Send(SocialUserId());
        return true;
    case C::cmdProcessRegistration:
        RegistrationRequest::Send(SocialUserId());
        return true;
    case C::cmdGotoLoginFlow:
        RemoveCurrentPopup(C::cmdFacebookOnPopupShownRequestLogin);
        return true;
    default:
        break;
    }
    // Not gated: the caller runs the command as usual.
    if (!IsLoginGated(command)) {
        return false;
    }
    // Kept both here, for the registration path, and on the social manager, for the social login's
    // success path.
    mPendingCommand = command;
    if (social != nullptr) {
        social->SetSuccessCommand(command);
    }
    // Static arrays, because the builder holds only pointers to them: label entries 0 and 1, with
    // the first choice starting the login flow and the second cancelling.
    static constexpr int32_t kChoiceTexts[] = {0, 1};
    static constexpr int32_t kChoiceCommands[] = {C::cmdGotoLoginFlow, C::cmdCancelAndHidePopup};
    PopupBuilder builder;
    builder.text = EntryPoint::GetString(CommandHandler::kPopupTextPackage, kLoginPromptText);
    builder.choiceCount = 2;
    builder.choiceTextIds = kChoiceTexts;
    builder.choiceCommands = kChoiceCommands;
    builder.type = 0;
    builder.AddProperty(PopupBuilder::kVolatile);
    builder.soundEnabled = true;
    builder.Build();
    return true;
}
