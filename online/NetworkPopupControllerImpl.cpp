/*
 * Turns network and social-network command ids into popups. OnCommand dispatches each id: requests
 * record mLastRequest and show a waiting popup whose clear action runs a cancel command; responses
 * close the current popup, often after giving it the command to run once hidden; errors show an
 * error message or a retry choice; login responses build a greeting from the profile. TextOf and
 * StyleOf pick each command's popup text entry and style. mLastRequest is shared by Request, the
 * inbox and social login cases, and the retry case, which shows the waiting popup for it again.
 */
#include "online/NetworkPopupControllerImpl.h"

#include "framework/EntryPoint.h"
#include "framework/String.h"
#include "game/CommandHandler.h"
#include "game/CommandIds.h"
#include "game/DeviceServices.h"
#include "game/FacebookManager.h"
#include "game/GameCommandHandler.h"
#include "game/Rewards.h"
#include "game/popups/Popup.h"
#include "game/popups/PopupBuilder.h"
#include "game/popups/PopupManager.h"
#include "online/DRXRequests.h"
#include "online/NetworkProfileImpl.h"

namespace {

using C = CommandIds;

// Popup texts of the login result.
constexpr int32_t kLoginText = 17;
// Entries appended to the login greeting: the fans line, which carries kFansMark, and the plural
// and singular invitation lines.
constexpr int32_t kFansGainedText = 39;
constexpr int32_t kInvitationsText = 40;
constexpr int32_t kInvitationText = 41;
// The choice popup of a failed trash emptying asks, as a network error does, whether to retry.
constexpr int32_t kEmptyTrashErrorText = 38;

// Placeholder inside the fans text that AddFansString replaces with the number of fans gained.
const char16_t kFansMark[] = u"[x]";

// The popup text of a command's popup, -1 for none.
int32_t TextOf(int32_t command) {
    // Several commands share one entry; for example, every waiting request of the inbox,
    // leaderboards and social wait uses 30, and cmdNetworkError uses 38, the same entry as
    // kEmptyTrashErrorText.
    switch (command) {
    case C::cmdNetworkConnectionStatusNotAvailableError:
        return 36;
    case C::cmdNetworkConnectionStatusDisconnectedError:
        return 34;
    case C::cmdNetworkConnectionStatusFailedError:
        return 35;
    case C::cmdNetworkNotResponding:
        return 37;
    case C::cmdNetworkError:
        return 38;
    case C::cmdNetworkLeaderboardTooLong:
        return 63;
    case C::cmdNetworkRequestInboxGetMessages:
    case C::cmdNetworkRequestInvitationReply:
    case C::cmdNetworkRequestLeaderboardScoreBySong:
    case C::cmdNetworkRequestLeaderboardFriendScoreBySong:
    case C::cmdNetworkRequestLeaderboardOnlineFans:
    case C::cmdNetworkRequestLeaderboardFriendOnlineFans:
    case C::cmdFacebookRequestWaiting:
        return 30;
    case C::cmdNetworkRequestLogin:
    case C::cmdFacebookOnPopupShownRequestLogin:
        return 23;
    case C::cmdNetworkResponseLogin:
    case C::cmdNetworkResponseLoginFansGainedNewInviteMsg:
    case C::cmdNetworkResponseLoginFansGained:
    case C::cmdNetworkResponseLoginNewInviteMsg:
        return kLoginText;
    case C::cmdNetworkRequestSubmitOpenJamTrack:
    case C::cmdNetworkRequestInviteSubmitTrack:
        return 26;
    case C::cmdNetworkResponseOpenJamTrackSubmited:
    case C::cmdNetworkResponseCreatePrivatePartySuccess:
    case C::cmdNetworkResponseInviteSubmitTrackSuccess:
        return 32;
    case C::cmdNetworkRequestValidateName:
        return 22;
    case C::cmdNetworkResponseValidateMoreName:
        return 25;
    case C::cmdNetworkUserNameNotFound:
        return 24;
    case C::cmdNetworkRequestValidateInstrument:
        return 27;
    case C::cmdNetworkResponseInstrumentInvalid:
        return 33;
    case C::cmdNetworkRequestCreatePrivateParty:
        return 28;
    case C::cmdNetworkRequestClearMessages:
    case C::cmdNetworkRequestDeleteMessages:
        return 29;
    case C::cmdNetworkRequestLeaderboardPostSongScore:
        return 21;
    case C::cmdNetworkResponseLeaderboardPostSongScore:
        return 31;
    case C::cmdFacebookResponseSuccessLogout:
        return 45;
    case C::cmdFacebookResponseFailLogout:
        return 46;
    case C::cmdFacebookRequestPostFansOnWall:
    case C::cmdFacebookRequestPostScoreOnWall:
        return 50;
    case C::cmdFacebookResponsePostSuccess:
        return 52;
    case C::cmdFacebookResponsePostFail:
        return 51;
    default:
        return -1;
    }
}

// The alternate style (1) of the errors, the deletions and the failures; 0 for the rest.
int32_t StyleOf(int32_t command) {
    // For example, cmdFacebookResponsePostFail gives 1 and cmdFacebookResponsePostSuccess gives 0,
    // so OnCommand's ShowMessage(StyleOf) draws the two results differently.
    switch (command) {
    case C::cmdNetworkConnectionStatusNotAvailableError:
    case C::cmdNetworkConnectionStatusDisconnectedError:
    case C::cmdNetworkConnectionStatusFailedError:
    case C::cmdNetworkNotResponding:
    case C::cmdNetworkError:
    case C::cmdNetworkLeaderboardTooLong:
    case C::cmdNetworkUserNameNotFound:
    case C::cmdNetworkResponseInstrumentInvalid:
    case C::cmdNetworkRequestClearMessages:
    case C::cmdNetworkRequestDeleteMessages:
    case C::cmdFacebookResponseFailLogout:
    case C::cmdFacebookResponsePostFail:
        return 1;
    default:
        return 0;
    }
}

// A pointer into the popup text package; Append treats a null result as nothing to add.
const String* PopupText(int32_t entry) {
    return EntryPoint::GetString(CommandHandler::kPopupTextPackage, entry);
}

void Append(String& text, int32_t entry) {
    if (const String* piece = PopupText(entry)) {
        text += *piece;
    }
}

} // namespace

// Hides whatever popup is up by executing cmdCancelAndHidePopup; without a game command handler
// nothing happens.
void NetworkPopupControllerImpl::Close() {
    if (GameCommandHandler* handler = GameCommandHandler::Get()) {
        handler->Execute(C::cmdCancelAndHidePopup);
    }
}

// The active popup, or else the first pending one, so a popup queued but not yet shown also
// counts; null without a popup manager.
Popup* NetworkPopupControllerImpl::Current() {
    const PopupManager* popups = PopupManager::Get();
    if (popups == nullptr) {
        return nullptr;
    }
    return popups->HasActivePopup() ? popups->GetActivePopup() : popups->GetPending(0);
}

// Called before Close in OnCommand, so the given command runs once the waiting popup is hidden;
// with no current popup it is dropped.
void NetworkPopupControllerImpl::SetClosingCommand(int32_t command) {
    if (Popup* current = Current()) {
        current->SetCommandWhenHidden(command);
    }
}

// A silent, volatile request popup whose text and style come from the request command; clearing it
// runs the given cancel command.
void NetworkPopupControllerImpl::ShowWaiting(int32_t request, int32_t cancel) {
    PopupBuilder builder;
    builder.AddProperty(PopupBuilder::kRequest);
    builder.AddProperty(PopupBuilder::kVolatile);
    builder.text = PopupText(TextOf(request));
    builder.type = StyleOf(request);
    builder.clearEnabled = true;
    builder.clearCommand = cancel;
    builder.soundEnabled = false;
    builder.Build();
}

// Selecting hides the popup, after which hideCommand runs; only isVolatile decides whether the
// popup is volatile.
void NetworkPopupControllerImpl::ShowMessage(int32_t text, int32_t style, int32_t hideCommand,
                                             bool isVolatile) {
    PopupBuilder builder;
    if (isVolatile) {
        builder.AddProperty(PopupBuilder::kVolatile);
    }
    builder.text = PopupText(text);
    builder.type = style;
    builder.selectEnabled = true;
    builder.selectCommand = C::cmdSelectAndHidePopup;
    builder.commandWhenHidden = hideCommand;
    builder.Build();
}

// The local arrays are read by Build before this returns: label entries 0 and 1 run first and
// second.
void NetworkPopupControllerImpl::ShowChoice(int32_t text, int32_t style, int32_t first,
                                            int32_t second) {
    const int32_t labels[2] = {0, 1};
    const int32_t commands[2] = {first, second};
    PopupBuilder builder;
    builder.text = PopupText(text);
    builder.type = style;
    builder.choiceCount = 2;
    builder.choiceTextIds = labels;
    builder.choiceCommands = commands;
    builder.Build();
}

// Always style 1; selecting runs cancel-and-hide rather than select-and-hide, and no sound plays.
void NetworkPopupControllerImpl::ShowConnectionError(int32_t text) {
    PopupBuilder builder;
    builder.AddProperty(PopupBuilder::kVolatile);
    builder.text = PopupText(text);
    builder.type = 1;
    builder.selectEnabled = true;
    builder.selectCommand = C::cmdCancelAndHidePopup;
    builder.soundEnabled = false;
    builder.Build();
}

// Remembers the request so cmdNetworkRetryLastRequest can show its waiting popup again.
void NetworkPopupControllerImpl::Request(int32_t request, int32_t cancel) {
    mLastRequest = request;
    ShowWaiting(request, cancel);
}

// Appends a space, the profile's user name and "!"; without a profile only " !" is added.
void NetworkPopupControllerImpl::AddUserNameString(String& text) const {
    text += u" ";
    if (const NetworkProfileImpl* profile = NetworkProfileImpl::Get()) {
        text += profile->GetUserName();
    }
    text += u"!";
}

// The fans line starts on a new line; the first kFansMark is replaced by the profile's fans-gained
// count (0 without a profile). For example, if the entry reads "A [x] B" and 12 fans were gained,
// "\nA 12 B" is appended. Without the mark the line is appended unchanged.
void NetworkPopupControllerImpl::AddFansString(String& text) const {
    String piece(u"\n");
    Append(piece, kFansGainedText);
    const String mark(kFansMark);
    const int32_t at = piece.FindSubstring(mark);
    if (at >= 0) {
        const NetworkProfileImpl* profile = NetworkProfileImpl::Get();
        piece.ReplaceStringAt(at, String(profile != nullptr ? profile->GetFansGained() : 0),
                              mark.GetLength());
    }
    text += piece;
}

// A count below 2 picks the singular entry, so 0 and 1 both use it; 3 invitations append "\n3 "
// followed by the plural entry.
void NetworkPopupControllerImpl::AddInviteString(String& text) const {
    const NetworkProfileImpl* profile = NetworkProfileImpl::Get();
    const int32_t count = profile != nullptr ? profile->GetNewInviteMsgCount() : 0;
    text += u"\n";
    text += String(count);
    text += u" ";
    Append(text, count < 2 ? kInvitationText : kInvitationsText);
}

// Each login response adds its own pieces after the greeting; any other command adds nothing.
void NetworkPopupControllerImpl::AddLoginStringContent(int32_t command, String& text) const {
    switch (command) {
    case C::cmdNetworkResponseLogin:
        AddUserNameString(text);
        break;
    case C::cmdNetworkResponseLoginFansGainedNewInviteMsg:
        AddUserNameString(text);
        AddFansString(text);
        AddInviteString(text);
        break;
    case C::cmdNetworkResponseLoginFansGained:
        AddUserNameString(text);
        AddFansString(text);
        break;
    case C::cmdNetworkResponseLoginNewInviteMsg:
        AddUserNameString(text);
        AddInviteString(text);
        break;
    default:
        break;
    }
}

// Closes the waiting popup, sends the push-token update, updates the fans achievement rewards,
// then shows the greeting.
void NetworkPopupControllerImpl::ShowLoginResult(int32_t command) const {
    Close();
    const String token = DeviceServices::Get()->GetPushDeviceToken();
    // A non-empty push token is sent with MtxUpdateRequest; otherwise MtxUpdate2Request is sent
    // without one.
    if (!token.IsEmpty()) {
        MtxUpdateRequest::Send(token);
    } else {
        MtxUpdate2Request::Send();
    }
    Rewards* rewards = Rewards::Get();
    const bool achieved = rewards != nullptr && rewards->UpdateFansAchievementRewards();

    String text;
    Append(text, kLoginText);
    AddLoginStringContent(command, text);
    PopupBuilder builder;
    builder.AddProperty(PopupBuilder::kVolatile);
    // The builder points at the local text, which Build reads before this method returns.
    builder.text = &text;
    builder.selectEnabled = true;
    builder.selectCommand = C::cmdSelectAndHidePopup;
    // After a new fans achievement the achievement popups come first; the friends list is then
    // downloaded before the next online command instead.
    builder.commandWhenHidden = achieved ? 0 : C::cmdFacebookRequestDownloadFriends;
    builder.Build();
    if (achieved) {
        rewards->HandleFansAchievementsPopups();
    }
}

// True when the command was turned into popups here; false leaves it to other handlers.
bool NetworkPopupControllerImpl::OnCommand(int32_t command) {
    FacebookManager* social = FacebookManager::Get();
    switch (command) {
    // Leaderboard results close the waiting popup and go on to the social manager.
    case C::cmdGotoLeaderboardMenu:
    case C::cmdNetworkResponseLeaderboardFriendScoreBySong:
    case C::cmdNetworkResponseLeaderboardFriendOnlineFans:
        Close();
        if (social != nullptr) {
            social->OnResponseReceived(command);
        }
        return true;
    case C::cmdNetworkResponseFriendsFromDXDownloaded:
        // The list counts as loaded before the friends popup goes: closing a popup that has
        // not opened yet runs its command (the one the list was fetched for) at once, and that
        // command asks for the list again when it is not loaded.
        if (social != nullptr) {
            social->OnResponseReceived(command);
        }
        Close();
        return true;

    // Each cancel only closes the popup on screen.
    case C::cmdNetworkCancelRequest:
    case C::cmdNetworkFacebookCancelRequest:
    case C::cmdFacebookCancelRequest:
    case C::cmdFacebookCancelLoginRequest:
        Close();
        return true;

    // Errors that offer no retry: one selectable popup in style 1.
    case C::cmdNetworkConnectionStatusNotAvailableError:
    case C::cmdNetworkConnectionStatusDisconnectedError:
    case C::cmdNetworkConnectionStatusFailedError:
    case C::cmdNetworkLeaderboardTooLong:
        Close();
        ShowConnectionError(TextOf(command));
        return true;

    // The first choice retries the last request; the second cancels.
    case C::cmdNetworkNotResponding:
    case C::cmdNetworkError:
        Close();
        ShowChoice(TextOf(command), 1, C::cmdNetworkRetryLastRequest, C::cmdCancelAndHidePopup);
        return true;

    // Only the waiting popup of the remembered request is shown again here; nothing is shown when
    // mLastRequest is 0.
    case C::cmdNetworkRetryLastRequest:
        Close();
        if (mLastRequest != 0) {
            ShowWaiting(mLastRequest, C::cmdNetworkCancelRequest);
        }
        return true;

    case C::cmdNetworkRequestInboxGetMessages: {
        mLastRequest = command;
        // A popup on screen or waiting keeps the screen: the inbox is often asked for again
        // while its first request still runs.
        if (Current() == nullptr) {
            ShowWaiting(command, C::cmdNetworkCancelRequest);
        }
        return true;
    }

    // These close the popup on screen before their waiting popup appears.
    case C::cmdNetworkRequestClearMessages:
    case C::cmdNetworkRequestInvitationReply:
        Close();
        Request(command, C::cmdNetworkCancelRequest);
        return true;

    // No Close: the waiting popup is built with whatever is already up.
    case C::cmdNetworkRequestLogin:
    case C::cmdNetworkRequestSubmitOpenJamTrack:
    case C::cmdNetworkRequestValidateName:
    case C::cmdNetworkRequestValidateInstrument:
    case C::cmdNetworkRequestCreatePrivateParty:
    case C::cmdNetworkRequestDeleteMessages:
    case C::cmdNetworkRequestInviteSubmitTrack:
    case C::cmdNetworkRequestLeaderboardPostSongScore:
    case C::cmdNetworkRequestLeaderboardFriendScoreBySong:
    case C::cmdNetworkRequestLeaderboardFriendOnlineFans:
        Request(command, C::cmdNetworkCancelRequest);
        return true;

    // These requests are cancelled with cmdNetworkFacebookCancelRequest, since their reply goes on
    // to a social request (see the leaderboard responses below).
    case C::cmdNetworkRequestLeaderboardScoreBySong:
    case C::cmdNetworkRequestLeaderboardOnlineFans:
        Request(command, C::cmdNetworkFacebookCancelRequest);
        return true;

    case C::cmdFacebookRequestWaiting:
    case C::cmdFacebookRequestPostFansOnWall:
    case C::cmdFacebookRequestPostScoreOnWall:
        Request(command, C::cmdFacebookCancelRequest);
        return true;

    // Showing the popup runs cmdFacebookRequestLogin and hiding it runs
    // cmdFacebookResponseLoginCompleted; clearing it cancels the login. It is remembered as the
    // last request, so a retry shows this text again.
    case C::cmdFacebookOnPopupShownRequestLogin: {
        mLastRequest = command;
        PopupBuilder builder;
        builder.AddProperty(PopupBuilder::kRequest);
        builder.AddProperty(PopupBuilder::kVolatile);
        builder.text = PopupText(TextOf(command));
        builder.clearEnabled = true;
        builder.clearCommand = C::cmdFacebookCancelLoginRequest;
        builder.soundEnabled = false;
        builder.commandWhenShown = C::cmdFacebookRequestLogin;
        builder.commandWhenHidden = C::cmdFacebookResponseLoginCompleted;
        builder.Build();
        return true;
    }

    // Each response sets the command its waiting popup runs once hidden, then closes it, so the
    // next menu opens only after the popup is gone.
    case C::cmdNetworkResponseInboxGetMessages:
        SetClosingCommand(C::cmdGotoMessageListMenu);
        Close();
        return true;
    case C::cmdNetworkResponseValidateAllName:
        SetClosingCommand(C::cmdGotoCompleteSongListMenu);
        Close();
        return true;
    case C::cmdNetworkResponseInstrumentValid:
        SetClosingCommand(C::cmdCheckForSongInMemory);
        Close();
        return true;
    case C::cmdNetworkResponseInvitationReplyAccept:
        SetClosingCommand(C::cmdMessageInviteMenuResponseInvitationReplyAccept);
        Close();
        return true;
    case C::cmdNetworkResponseInvitationReplyDecline:
        SetClosingCommand(C::cmdMessageInviteMenuResponseInvitationReplyDecline);
        Close();
        return true;
    case C::cmdNetworkResponseDeleteMessages:
        SetClosingCommand(C::cmdMessageListMenuResponseDeleteMessages);
        Close();
        return true;

    // Every login result ends in the same greeting, with pieces chosen by the command.
    case C::cmdNetworkResponseLogin:
    case C::cmdNetworkResponseLoginFansGainedNewInviteMsg:
    case C::cmdNetworkResponseLoginFansGained:
    case C::cmdNetworkResponseLoginNewInviteMsg:
        ShowLoginResult(command);
        return true;

    case C::cmdNetworkResponseOpenJamTrackSubmited:
    case C::cmdNetworkResponseCreatePrivatePartySuccess:
    case C::cmdNetworkResponseInviteSubmitTrackSuccess:
        // Clears the waiting popup's closing command, so only the message popup's hide command
        // opens the studio menu.
        SetClosingCommand(0);
        Close();
        ShowMessage(TextOf(command), 0, C::cmdPopAllAndPushToLaunchStudioMenu, true);
        return true;
    // The refresh runs as the waiting popup hides, before the message is seen.
    case C::cmdNetworkResponseValidateMoreName:
        SetClosingCommand(C::cmdRefreshNameEntryMenu);
        Close();
        ShowMessage(TextOf(command), 0, 0, true);
        return true;
    case C::cmdNetworkResponseInstrumentInvalid:
        SetClosingCommand(C::cmdRefreshInstrumentList);
        Close();
        ShowMessage(TextOf(command), 1, 0, true);
        return true;
    // The only one of these message popups that is not volatile.
    case C::cmdNetworkUserNameNotFound:
        Close();
        ShowMessage(TextOf(command), 1, 0, false);
        return true;
    case C::cmdNetworkResponseLeaderboardPostSongScore:
        Close();
        ShowMessage(TextOf(command), 0, C::cmdChangePostScoreToLeaderBoards, true);
        return true;

    // Like a network error, but the second choice goes on to the deletion's response rather than
    // cancelling.
    case C::cmdNetworkEmptyTrashError:
        Close();
        ShowChoice(kEmptyTrashErrorText, 0, C::cmdNetworkRetryLastRequest,
                   C::cmdMessageListMenuResponseDeleteMessages);
        return true;

    case C::cmdNetworkResponseLeaderboardScoreBySong:
    case C::cmdNetworkResponseLeaderboardOnlineFans:
        // The names of the board's players come from the social network before the board
        // opens; the waiting popup stays up meanwhile.
        if (social != nullptr) {
            social->SetSuccessCommand(C::cmdGotoLeaderboardMenu);
            social->SendRequest(command);
        }
        return true;
    case C::cmdNetworkRequestDownloadFriendsFromDX:
        if (social != nullptr) {
            social->SendRequest(command);
        }
        return true;

    // Results of the push-token update are consumed without a popup.
    case C::cmdNetworkResponseMTXUpdateSuccess:
    case C::cmdNetworkResponseMTXUpdateFailure:
        return true;

    // Social logout and post results show a message without closing the popup on screen.
    case C::cmdFacebookResponseSuccessLogout:
    case C::cmdFacebookResponseFailLogout:
    case C::cmdFacebookResponsePostSuccess:
    case C::cmdFacebookResponsePostFail:
        ShowMessage(TextOf(command), StyleOf(command), 0, false);
        return true;

    default:
        return false;
    }
}
