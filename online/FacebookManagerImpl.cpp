/*
 * Runs the game's social-network features. It opens the platform session on construction and turns
 * scene commands into requests through SendRequest: login, friends list, user names, leaderboard
 * names and wall posts. Their outcomes come back as commands to OnResponseReceived, which hides
 * the waiting popup, stops requests and forwards to the scene. The authenticator signs every URL,
 * and a friends manager, a user-info download and a wall-post stream are each replaced when a new
 * request of their kind starts. State shared across calls: the player's own id and name, whether
 * the friends list is loaded, and how many friends have been looked up.
 */
#include "online/FacebookManagerImpl.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "application/Application.h"
#include "framework/EntryPoint.h"
#include "framework/Lang.h"
#include "framework/PenManager.h"
#include "game/BaseScene.h"
#include "game/CommandHandler.h"
#include "game/CommandIds.h"
#include "game/LeaderboardResult.h"
#include "game/TWUtils.h"
#include "game/TarnwickEventsTracker.h"
#include "game/Utilities.h"
#include "game/popups/NetworkPopupController.h"
#include "game/popups/PopupBuilder.h"
#include "game/popups/PopupManager.h"
#include "game/popups/RequestPopup.h"
#include "graphics/Messages.h"
#include "online/DRXRequests.h"
#include "online/FacebookAuthenticator.h"
#include "online/FacebookFriendImpl.h"
#include "online/FacebookFriendsManager.h"
#include "online/FacebookStreamManager.h"
#include "online/FacebookUsersDownloadManager.h"
#include "online/HTTPMessage.h"
#include "online/NetworkProfileImpl.h"
#include "online/NetworkUtils.h"
#include "services/VnConnectionManager.h"
#include "services/VnFacebookConnect.h"
#include "songs/Song.h"
#include "songs/SongManager.h"

namespace {

using C = CommandIds;

constexpr int kUnknownNameText = 3;
constexpr int32_t kFriendsPopupText = 47;
constexpr int32_t kInvitesSentEvent = 160;
// Menu texts of the wall posts.
constexpr int kFansPostClosingText = 224;
constexpr int kFansPostText = 225;
constexpr int kScorePostText = 226;
constexpr int kPostActionLinksText = 227;
constexpr int kPostAttachmentText = 228;

// Gives an empty text when the menu has nothing at that index.
String MenuText(int index) {
    const String* text = Utilities::GetMenuString(index);
    return text != nullptr ? String(*text) : String();
}

// Does nothing when no network popup controller exists.
void ToNetworkPopups(int32_t command) {
    if (NetworkPopupController* popups = NetworkPopupController::Get()) {
        popups->OnCommand(command);
    }
}

// Null without a leaderboard result or a song manager, or when the board's song id is not valid.
const Song* PostSong() {
    const LeaderboardResult* board = LeaderboardResult::Get();
    const SongManager* songs = SongManager::Get();
    if (board == nullptr || songs == nullptr || !TWTypes::IsValidSong(board->songId)) {
        return nullptr;
    }
    return songs->GetSong(static_cast<TWTypes::SongId>(board->songId));
}

String PostInstrumentText() {
    const LeaderboardResult* board = LeaderboardResult::Get();
    const String* text =
        board != nullptr ? TWUtils::GetInstrumentString(board->instrument) : nullptr;
    return text != nullptr ? String(*text) : String();
}

// The title is always quoted: a title Foo becomes "Foo" with the quote marks, and with no song the
// result is just two quote marks.
String PostSongTitle() {
    const Song* song = PostSong();
    String title(u"\"");
    if (song != nullptr) {
        title += song->GetTitle();
    }
    title += u"\"";
    return title;
}

String PostBandName() {
    const Song* song = PostSong();
    return song != nullptr ? String(song->GetBandName()) : String();
}

} // namespace

// The authenticator is built from the test-account settings before the platform session is opened
// with the application key and secret.
FacebookManagerImpl::FacebookManagerImpl()
    : mAuthenticator(std::make_unique<FacebookAuthenticator>(
          VnFacebookConnect::GetSetting(u"SOCIAL_TEST_EMAIL"),
          VnFacebookConnect::GetSetting(u"SOCIAL_TEST_PASSWORD"))) {
    OpenSession();
}

// Frees the stream, user-info and friends managers first and the authenticator last.
FacebookManagerImpl::~FacebookManagerImpl() {
    mStream.reset();
    mUsers.reset();
    mFriends.reset();
    mAuthenticator.reset();
}

// Null when there is no manager or it is of another kind.
FacebookManagerImpl* FacebookManagerImpl::Get() {
    return dynamic_cast<FacebookManagerImpl*>(FacebookManager::Get());
}

void FacebookManagerImpl::OpenSession() {
    VnFacebookConnect::OpenSession(VnFacebookConnect::GetApplicationKey(),
                                   VnFacebookConnect::GetApplicationSecret());
}

// -------------------------------------------------------------------------------------------
// Messages and commands of the social scene

bool FacebookManagerImpl::OnMsg(Component* sender, int32_t id, int32_t parameter) {
    // The login outcome arrives as this message after VnFacebookConnect::Login; the parameter is
    // the platform status.
    if (id == FrameworkMsg::kSocialLoginFinished) {
        OnConnected(parameter);
        return true;
    }
    if (id == FrameworkMsg::kSocialPermissionFinished) {
        // Left unhandled when no wall post is under way.
        return mStream != nullptr && mStream->OnMsg(sender, id, parameter);
    }
    return false;
}

bool FacebookManagerImpl::OnCommand(int32_t command) {
    switch (command) {
    case C::cmdFacebookResponsePersonnalInfoDownloaded:
        // The first downloaded user is taken as the player.
        if (mUsers != nullptr && mUsers->GetUsersDownloadedCount() > 0) {
            mMyUsername = mUsers->GetUsername(0);
        }
        return true;
    case C::cmdFacebookRequestDownloadFriends:
    case C::cmdFacebookOnPopupShownRequestLogin:
    case C::cmdFacebookResponseLoginCompleted:
        // Pens are deactivated, but returning false lets the command reach other handlers too.
        if (VnPenManager* pens = VnPenManager::Peek()) {
            pens->Deactivate();
        }
        return false;
    default:
        return false;
    }
}

// -------------------------------------------------------------------------------------------
// Requests

void FacebookManagerImpl::SendRequest(int32_t command) {
    // Nothing is sent while the connection is not reachable; the network popups show the error
    // instead.
    if (VnConnectionManager::GetInstance()->GetConnectionStatus() !=
        VnConnectionManager::kReachable) {
        ToNetworkPopups(C::cmdNetworkConnectionStatusNotAvailableError);
        return;
    }
    switch (command) {
    case C::cmdNetworkRequestLeaderboardFilterUsernames:
        OnRequestFilterLeaderboardUsernames();
        break;
    case C::cmdNetworkResponseLeaderboardScoreBySong:
    case C::cmdNetworkResponseLeaderboardOnlineFans:
        OnRequestLeaderboardUsernames();
        break;
    case C::cmdFacebookRequestDownloadFriends:
        // The popup opens first. An already loaded list is reported at once, and that report hides
        // the popup again.
        ShowFriendsRequestPopup();
        if (mFriends != nullptr && mFriendsListLoaded) {
            OnResponseReceived(C::cmdFacebookResponseFriendsListDownloaded);
        } else {
            DownloadFriendsList();
        }
        break;
    case C::cmdFacebookRequestLogin:
        OnRequestConnectToFacebook();
        break;
    case C::cmdFacebookRequestRegisterDX:
        DownloadUsersInfo(C::cmdFacebookResponsePersonnalInfoDownloaded, mMyUserId);
        break;
    case C::cmdFacebookRequestPostFansOnWall:
    case C::cmdFacebookRequestPostScoreOnWall:
        // The network popups see the post command before the post starts.
        ToNetworkPopups(command);
        PostOnWall(command == C::cmdFacebookRequestPostFansOnWall);
        break;
    case C::cmdNetworkRequestDownloadFriendsFromDX:
        OnRequestLookUpFriendsWithApp();
        break;
    default:
        break;
    }
}

void FacebookManagerImpl::ShowFriendsRequestPopup() {
    // The clear softkey cancels the request. Hiding the popup runs mSuccessCommand, which
    // CancelRequest sets to zero, so a cancelled request runs nothing.
    PopupBuilder builder;
    builder.AddProperty(PopupBuilder::kRequest);
    builder.AddProperty(PopupBuilder::kVolatile);
    builder.text = EntryPoint::GetString(CommandHandler::kPopupTextPackage, kFriendsPopupText);
    builder.soundEnabled = false;
    builder.selectEnabled = false;
    builder.clearEnabled = true;
    builder.clearCommand = C::cmdFacebookCancelRequest;
    builder.commandWhenHidden = mSuccessCommand;
    builder.Build();
}

void FacebookManagerImpl::OnRequestConnectToFacebook() {
    // A resumed session is reused without a login dialog, and the player's name is fetched at
    // once. Otherwise the softkeys are cleared, and the platform login answers later through
    // OnMsg.
    if (VnFacebookConnect::Resume()) {
        Authenticated();
        if (NetworkProfileImpl* profile = NetworkProfileImpl::Get()) {
            profile->SetUserId(mMyUserId);
        }
        DownloadUsersInfo(C::cmdFacebookResponsePersonnalInfoDownloaded, mMyUserId);
        return;
    }
    if (PopupManager* popups = PopupManager::Get()) {
        popups->ClearCurrentPopupSoftkeys();
    }
    VnFacebookConnect::Login();
}

void FacebookManagerImpl::Authenticated() {
    const String sessionKey = VnFacebookConnect::GetSessionKey();
    // The own id is the decimal form of the session's 64-bit user id, so it is digits only.
    mMyUserId = String(static_cast<long long>(VnFacebookConnect::GetUID()));
    // The authenticator keeps the session key for signing; with an empty key it goes to state 2
    // but still keeps the id.
    mAuthenticator->Authenticated(sessionKey, mMyUserId);
}

void FacebookManagerImpl::OnConnected(int32_t status) {
    if (PopupManager* popups = PopupManager::Get()) {
        popups->UpdateCurrentPopupSoftkeys();
    }
    // Once connected, the status does not matter and registration goes on. Otherwise cancelled and
    // failed map to their own errors, and every other status counts as a network problem.
    if (VnFacebookConnect::IsConnected()) {
        Authenticated();
        if (NetworkProfileImpl* profile = NetworkProfileImpl::Get()) {
            profile->SetUserId(mMyUserId);
        }
        Forward(C::cmdProcessRegistration);
        return;
    }
    switch (status) {
    case VnFacebookConnect::kCancelled:
        OnResponseReceived(C::cmdFacebookErrorLoginCanceled);
        break;
    case VnFacebookConnect::kFailed:
        OnResponseReceived(C::cmdFacebookErrorLoginFailed);
        break;
    default:
        OnResponseReceived(C::cmdFacebookErrorNetworkProblem);
        break;
    }
}

void FacebookManagerImpl::DownloadUsersInfo(int32_t command, const String& ids) {
    // Replaces any earlier download, so the names it held are gone.
    mUsers = std::make_unique<FacebookUsersDownloadManager>(command);
    const char16_t* units = ids.GetData();
    std::u16string piece;
    // Splits at ',' only and enqueues every piece, empty ones too: "1,2" gives 1 and 2, "1,,2"
    // gives three pieces with an empty middle, and "" gives one empty piece.
    for (const char16_t* c = units;; ++c) {
        if (*c == u',' || *c == 0) {
            mUsers->EnqueueFacebookUser(String(piece.c_str()));
            piece.clear();
            if (*c == 0) {
                break;
            }
        } else {
            piece += *c;
        }
    }
    mUsers->PostEnqueuedFacebookUsers();
}

void FacebookManagerImpl::DownloadFriendsList() {
    // The flag and the lookup progress reset first, so queries see no list until the new reply
    // arrives. Building the new manager starts the request.
    mFriendsListLoaded = false;
    mLookedUp = 0;
    mFriends.reset();
    const String url =
        mAuthenticator->GetFriendsRequestString(mAuthenticator->GetToken(), mMyUserId);
    mFriends = std::make_unique<FacebookFriendsManager>(url);
}

void FacebookManagerImpl::OnRequestLookUpFriendsWithApp() {
    const int32_t count = GetFriendsCount();
    // With no friends, or all of them already looked up, the list is reported as downloaded.
    if (count == 0 || mLookedUp >= count) {
        OnResponseReceived(C::cmdFacebookResponseFriendsListDownloaded);
        return;
    }
    // Each call sends the next batch of app ids. Were the batch 3 and the count 7, successive
    // calls would send indices 0 to 2, 3 to 5 and 6, and a fourth call would report the list.
    const int32_t end = std::min(mLookedUp + kLookupBatch, count);
    std::vector<String> ids;
    for (int32_t i = mLookedUp; i < end; ++i) {
        ids.push_back(mFriends->GetFriendAppId(i));
    }
    mLookedUp = end;
    LookupFriendsRequest::Send(ids);
}

void FacebookManagerImpl::OnRequestLeaderboardUsernames() {
    const LeaderboardResult* board = LeaderboardResult::Get();
    // An empty board skips the download and goes straight on to filtering.
    if (board == nullptr || board->leaders.GetCount() == 0) {
        OnResponseReceived(C::cmdFacebookResponseLeaderboardUsernamesDownloaded);
        return;
    }
    // Joined in one buffer that grows by doubling: a board's ids are read once each.
    const String delimiter = GetRequestFieldDelimiter();
    std::u16string ids;
    for (int32_t i = 0; i < board->leaders.GetCount(); ++i) {
        if (i > 0) {
            ids.append(delimiter.GetData(), static_cast<size_t>(delimiter.GetLength()));
        }
        const String& id = board->leaders[i]->userId;
        // Ids are joined with the delimiter between them, never before the first: ids 5 and 9
        // become 5, the delimiter, then 9.
        ids.append(id.GetData(), static_cast<size_t>(id.GetLength()));
    }
    DownloadUsersInfo(C::cmdFacebookResponseLeaderboardUsernamesDownloaded,
                      String(ids.data(), static_cast<int32_t>(ids.size())));
}

void FacebookManagerImpl::OnRequestFilterLeaderboardUsernames() {
    LeaderboardResult* board = LeaderboardResult::Get();
    int language = VnLang::kEnglish;
    if (const Application* app = Application::GetInstance()) {
        language = app->GetGameLanguage();
    }
    // Any language outside these five is treated as English, and its code is sent upper-case.
    if (language != VnLang::kGerman && language != VnLang::kEnglish &&
        language != VnLang::kSpanish && language != VnLang::kFrench &&
        language != VnLang::kItalian) {
        language = VnLang::kEnglish;
    }
    String code = VnLang::VnLangToStr(static_cast<VnLang::Type>(language));
    code.ToUpper();
    std::vector<String> names;
    const int32_t entries = board != nullptr ? board->leaders.GetCount() : 0;
    // Each downloaded id to its first user, so that every entry is named in one look-up.
    std::unordered_map<std::u16string, int32_t> users;
    const int32_t downloaded = mUsers != nullptr ? mUsers->GetUsersDownloadedCount() : 0;
    users.reserve(static_cast<size_t>(downloaded));
    for (int32_t u = 0; u < downloaded; ++u) {
        const String& id = mUsers->GetUserId(u);
        // emplace keeps the first index when an id repeats, so duplicate downloads name entries
        // after the first user.
        users.emplace(std::u16string(id.GetData(), static_cast<size_t>(id.GetLength())), u);
    }
    for (int32_t i = 0; i < entries; ++i) {
        const String& id = board->leaders[i]->userId;
        const auto user =
            users.find(std::u16string(id.GetData(), static_cast<size_t>(id.GetLength())));
        const int32_t found = user != users.end() ? user->second : -1;
        if (found >= 0) {
            board->SetLeaderUsername(i, mUsers->GetUsername(found));
            names.push_back(mUsers->GetUsername(found));
        } else {
            // Entries with no downloaded name get the unknown-name text and are passed to
            // ValidateLeader instead of to the filter.
            board->SetLeaderUsername(i, MenuText(kUnknownNameText));
            board->ValidateLeader(i);
        }
    }
    // When there is no name to filter, which includes having no board, the flow goes straight to
    // the leaderboard menu.
    if (names.empty()) {
        OnResponseReceived(C::cmdGotoLeaderboardMenu);
        return;
    }
    LeaderboardFilterUsernamesRequest::Send(code, names);
}

void FacebookManagerImpl::PostOnWall(bool fans) {
    // The stream of any earlier post is dropped first.
    mStream.reset();
    const LeaderboardResult* board = LeaderboardResult::Get();
    // Without a board, rank and points are both 0.
    const String rank(static_cast<long long>(board != nullptr ? board->playerRank : 0));
    const String points(static_cast<long long>(board != nullptr ? board->playerScore : 0));
    String message;
    // Each placeholder is replaced once only. A fans post puts the points into [fans] and adds the
    // closing text on a new line.
    if (fans) {
        message = MenuText(kFansPostText);
        FacebookStreamManager::ReplaceFirst(message, String(u"[rank]"), rank);
        FacebookStreamManager::ReplaceFirst(message, String(u"[fans]"), points);
        message += u"\n";
        message += MenuText(kFansPostClosingText);
    } else {
        message = MenuText(kScorePostText);
        FacebookStreamManager::ReplaceFirst(message, String(u"[rank]"), rank);
        FacebookStreamManager::ReplaceFirst(message, String(u"[points]"), points);
        FacebookStreamManager::ReplaceFirst(message, String(u"[instrument]"), PostInstrumentText());
        FacebookStreamManager::ReplaceFirst(message, String(u"[song name]"), PostSongTitle());
        FacebookStreamManager::ReplaceFirst(message, String(u"[band name]"), PostBandName());
    }
    const String token = mAuthenticator->GetToken();
    // Both URLs are signed with the current token, and the post targets the player's own id; the
    // stream manager receives both.
    const String permissionUrl = mAuthenticator->GetHasAppPermissionRequestString(
        token, mMyUserId, VnFacebookConnect::kPublishStream);
    const String postUrl = mAuthenticator->GetPublishStreamRequestString(
        token, message, MenuText(kPostAttachmentText), MenuText(kPostActionLinksText), mMyUserId);
    mStream = std::make_unique<FacebookStreamManager>(permissionUrl, postUrl,
                                                      HTTPMessage::kStreamPublish);
}

// -------------------------------------------------------------------------------------------
// Results

void FacebookManagerImpl::Hide() {
    NetworkUtils::ExecuteCommand(C::cmdCancelAndHidePopup);
}

void FacebookManagerImpl::Forward(int32_t command) {
    // Without a scene the command is dropped.
    if (mScene != nullptr) {
        mScene->OnCommand(command);
    }
}

void FacebookManagerImpl::OnResponseReceived(int32_t command) {
    switch (command) {
    // These outcomes end a request: the popup is hidden, the requests stop and the scene is told.
    case C::cmdGotoLeaderboardMenu:
    case C::cmdFacebookResponseResultsUsersInfoDownloaded:
    case C::cmdFacebookResponseInvitesNotSent:
        Hide();
        CancelRequest();
        Forward(command);
        break;
    case C::cmdFacebookResponseInvitesSent:
        if (TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get()) {
            tracker->LogEvent(kInvitesSentEvent, -1, String(), -1, String());
        }
        Hide();
        CancelRequest();
        Forward(command);
        break;
    // Login and account errors stop the requests and reach the scene, but do not hide the popup
    // here.
    case C::cmdFacebookErrorLoginCanceled:
    case C::cmdFacebookErrorLoginFailed:
    case C::cmdFacebookErrorAccountProblem:
    case C::cmdFacebookErrorNetworkProblem:
        CancelRequest();
        Forward(command);
        break;
    case C::cmdFacebookResponsePostSuccess:
    case C::cmdFacebookResponsePostFail:
        // Post outcomes go to the network popups, not to the scene.
        Hide();
        ToNetworkPopups(command);
        break;
    case C::cmdNetworkResponseFriendsFromDXDownloaded:
        // The game-service lookup has finished; the popup stays as it is.
        mFriendsListLoaded = true;
        break;
    case C::cmdFacebookResponseFriendsInfoDownloaded:
        // Once the friends info is in, the first batch of game-service lookups starts.
        SendRequest(C::cmdNetworkRequestDownloadFriendsFromDX);
        break;
    case C::cmdFacebookResponseFriendsListDownloaded:
        // Loaded before the popup goes: hiding a popup that has not opened yet (a reply that
        // came within its loading) runs its command, the success command, at once, and that
        // command asks for the list again when it is not loaded.
        mFriendsListLoaded = true;
        Hide();
        break;
    case C::cmdFacebookResponseLeaderboardUsernamesDownloaded:
        // Once the names are downloaded, filtering in the game's language follows.
        SendRequest(C::cmdNetworkRequestLeaderboardFilterUsernames);
        break;
    case C::cmdFacebookResponsePersonnalInfoDownloaded:
        // A missing or empty first name counts as an account problem and goes through the error
        // case above.
        if (mUsers != nullptr && mUsers->GetUsersDownloadedCount() > 0 &&
            !mUsers->GetUsername(0).IsEmpty()) {
            mMyUsername = mUsers->GetUsername(0);
            if (NetworkProfileImpl* profile = NetworkProfileImpl::Get()) {
                profile->SetUserName(mMyUsername);
            }
            Forward(C::cmdProcessLogin);
        } else {
            OnResponseReceived(C::cmdFacebookErrorAccountProblem);
        }
        break;
    default:
        Forward(command);
        break;
    }
}

void FacebookManagerImpl::CancelRequest() {
    // Each sub-manager stops its own request; those never created are skipped.
    if (mFriends != nullptr) {
        mFriends->CancelRequest();
    }
    if (mUsers != nullptr) {
        mUsers->CancelRequest();
    }
    if (mStream != nullptr) {
        mStream->CancelRequest();
    }
    // Both success commands go to zero, so hiding the popup afterwards runs nothing.
    mSuccessCommand = 0;
    if (RequestPopup* popup = RequestPopup::Get()) {
        popup->SetCommandWhenHidden(0);
    }
}

bool FacebookManagerImpl::Logout() {
    // Clears the session state and the three sub-managers but keeps the authenticator; the result
    // is whether the platform logout returned nonzero.
    mFriendsListLoaded = false;
    mLookedUp = 0;
    mSuccessCommand = 0;
    mMyUsername = String();
    mFriends.reset();
    mUsers.reset();
    mStream.reset();
    return VnFacebookConnect::Logout() != 0;
}

// -------------------------------------------------------------------------------------------
// Queries

bool FacebookManagerImpl::IsFriendsListLoaded() const {
    return mFriends != nullptr && mFriendsListLoaded;
}

bool FacebookManagerImpl::HasLookedUpAllFriends() const {
    // True when there are no friends, since 0 equals 0.
    return mLookedUp == GetFriendsCount();
}

int32_t FacebookManagerImpl::GetFriendsCount() const {
    return mFriends != nullptr ? mFriends->GetFriendsCount() : 0;
}

FacebookFriend* FacebookManagerImpl::GetFacebookFriend(int32_t i) const {
    // Each query gives a null or empty result when there is no friends manager; the index itself
    // is not checked here.
    return mFriends != nullptr ? mFriends->GetFacebookFriend(i) : nullptr;
}

String FacebookManagerImpl::GetFriendName(int32_t i) const {
    return mFriends != nullptr ? mFriends->GetFriendName(i) : String();
}

String FacebookManagerImpl::GetFriendAppId(int32_t i) const {
    return mFriends != nullptr ? mFriends->GetFriendAppId(i) : String();
}

String FacebookManagerImpl::GetFriendUniqueId(int32_t i) const {
    return mFriends != nullptr ? mFriends->GetFriendUniqueId(i) : String();
}

bool FacebookManagerImpl::HasGameInstalledFriend(int32_t i) const {
    return mFriends != nullptr && mFriends->HasGameInstalled(i);
}

std::shared_ptr<Bitmap> FacebookManagerImpl::GetFriendProfileBitmap(int32_t i) {
    return mFriends != nullptr ? mFriends->GetFriendProfileBitmap(i) : nullptr;
}

bool FacebookManagerImpl::IsFriend(const String& appId) const {
    return mFriends != nullptr && mFriends->IsFriend(appId);
}

String FacebookManagerImpl::GetFriendName(const String& appId) const {
    // The player's own id gives the own name, and an id that is not a friend gives the
    // unknown-name text.
    if (appId.Equals(mMyUserId)) {
        return mMyUsername;
    }
    const int32_t i = mFriends != nullptr ? mFriends->FindFriend(appId) : -1;
    return i >= 0 ? mFriends->GetFriendName(i) : MenuText(kUnknownNameText);
}

String FacebookManagerImpl::GetUsernameFromId(const String& id) const {
    // A linear scan of the last user-info download in which the first matching id wins.
    for (int32_t u = 0; mUsers != nullptr && u < mUsers->GetUsersDownloadedCount(); ++u) {
        if (mUsers->GetUserId(u).Equals(id)) {
            return mUsers->GetUsername(u);
        }
    }
    return MenuText(kUnknownNameText);
}

String FacebookManagerImpl::GetFacebookFriendsWithAppUniqueIdList(int32_t maximum) const {
    String list;
    // A maximum of -1 means no limit; 0 and any value below -1 give an empty list.
    if (maximum == 0 || maximum < -1) {
        return list;
    }
    int32_t taken = 0;
    // Only friends with the game count. With A (game, id x), B (no game) and C (game, id y),
    // maximum 1 gives "x" and -1 gives "x, y".
    for (int32_t i = 0; i < GetFriendsCount() && (maximum == -1 || taken < maximum); ++i) {
        if (!mFriends->HasGameInstalled(i)) {
            continue;
        }
        if (taken > 0) {
            list += u", ";
        }
        list += mFriends->GetFriendUniqueId(i);
        ++taken;
    }
    return list;
}

void FacebookManagerImpl::SetFriendUniqueId(const String& appId, const String& accountId) {
    // Only the first friend with that app id is changed; an unknown id is ignored.
    const int32_t i = mFriends != nullptr ? mFriends->FindFriend(appId) : -1;
    if (i >= 0) {
        mFriends->SetFriendUniqueId(i, accountId);
    }
}

void FacebookManagerImpl::SetFriendUsingTheGame(const String& appId) {
    const int32_t i = mFriends != nullptr ? mFriends->FindFriend(appId) : -1;
    if (i >= 0) {
        mFriends->SetFriendUsingTheGame(i);
    }
}

void FacebookManagerImpl::SendFacebookInvite(const String& ids, const String& text) const {
    // Without a friends list nothing is sent and no outcome is reported.
    if (mFriends != nullptr) {
        mFriends->SendFacebookInvite(ids, text);
    }
}

void FacebookManagerImpl::PermissionDialog(int32_t permission) {
    VnFacebookConnect::Permission(permission);
}

String FacebookManagerImpl::GetInviteFriendsRequestString(const String& ids,
                                                          const String& text) const {
    // Signed with the session token the authenticator currently holds.
    return mAuthenticator->GetInviteFriendsRequestString(mAuthenticator->GetToken(), ids, text);
}

String FacebookManagerImpl::GetUsersInfoRequestString(const String& ids) const {
    return mAuthenticator->GetUsersInfoRequestString(mAuthenticator->GetToken(), ids);
}
