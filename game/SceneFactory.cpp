/*
 * Translates navigation commands into SceneOrder records and hands them to GameManagerFactory to
 * build scenes. CreateScene first lets RunWithoutScene handle the commands that only act. It then
 * looks the command up through FindOrder, which checks the kRows table, the help-page range and
 * the tip viewer, in that order. For a table command it runs the row's Before steps. For the
 * song-download loading screen it also copies the current session's song and instrument into the
 * order. Every web page the factory opens is first checked by IsWebAddress.
 */
#include "game/SceneFactory.h"

#include "framework/EntryPoint.h"
#include "framework/String.h"
#include "game/BaseScene.h"
#include "game/Cheat.h"
#include "game/CheatContainer.h"
#include "game/CommandIds.h"
#include "game/DeviceServices.h"
#include "game/FacebookManager.h"
#include "game/GameManagerFactory.h"
#include "game/LeaderboardResult.h"
#include "game/Menu.h"
#include "game/NetworkProfile.h"
#include "game/SceneStack.h"
#include "game/TWUtils.h"
#include "game/TarnwickEventsTracker.h"
#include "game/popups/NetworkPopupController.h"
#include "songs/CircuitSession.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"
#include "songs/TWSession.h"

namespace {

using C = CommandIds;
using S = SceneOrder;

// Flag sets for the Row flags column; kLoading adds kNoLoadingIndicator to the menu flag for the
// loading screens.
constexpr int32_t kMenu = BaseScene::kMenu;
constexpr int32_t kSocial = BaseScene::kSocialScene;
constexpr int32_t kLoading = BaseScene::kMenu | BaseScene::kNoLoadingIndicator;
constexpr int32_t kMenuSound = 52;

// What runs before a scene is made, in this order.
enum Before : int32_t {
    kNothing = 0,
    kSessionFromCommand = 1,
    kMenuSound52 = 2,
    kBoardChoice = 4,
    kReleaseSongs = 8,
    kSelectCity = 16,
};

// One navigation command: its usage event and Before steps, plus the SceneOrder fields that
// OrderOf copies. In this table nextCommand is non-zero exactly in the rows that end with
// kRunsNextCommand.
struct Row {
    int32_t command;
    int32_t event; // usage event, 0 for none
    int32_t before;
    S::Screen screen;
    int32_t sceneId;
    uint32_t packageId;
    int32_t flags;
    int32_t nextCommand;
    S::Ending ending;
};

// FindOrder searches front to back and the first row with the command wins. Some commands share a
// screen with different steps: cmdDifficultyChangeMenu and cmdGotoMusicianSelectMenu both open
// scene 30, but only the latter sets menu sound 52.
constexpr Row kRows[] = {
    {C::cmdGotoHelpMenu, 0, kNothing, S::kHelpMenu, 21, PackageIds::kHelpMenu, kMenu, 0, S::kStays},
    {C::cmdGotoOptionsMenu, 0, kNothing, S::kOptionsMenu, 22, PackageIds::kOptions, kMenu | kSocial,
     0, S::kStays},
    {C::cmdGotoExtrasMenu, 157, kNothing, S::kExtrasMenu, 25, PackageIds::kExtrasMenu, kMenu, 0,
     S::kStays},
    {C::cmdGotoPauseMenu, 0, kNothing, S::kPauseMenu, 39, PackageIds::kPauseMenu, kMenu, 0,
     S::kStays},
    {C::cmdGotoMainMenu, 0, kNothing, S::kMainMenu, 16, PackageIds::kMainMenu, kMenu | kSocial, 0,
     S::kStays},
    {C::cmdGotoLanguageMenuFromOptionsMenu, 0, kNothing, S::kLanguageMenu, 38,
     PackageIds::kLanguageMenu, kMenu, 0, S::kStays},
    {C::cmdGotoLanguageMenuFromBootProcess, 0, kNothing, S::kLanguageMenu, 12,
     PackageIds::kLanguageMenu, kMenu, 0, S::kEndsBootScene},
    {C::cmdGotoMakerSplash, 0, kNothing, S::kMakerSplash, 3, PackageIds::kMakerSplash,
     BaseScene::kSplash, 0, S::kEndsBootScene},
    {C::cmdGotoMenuMultiplayerLive, 0, kNothing, S::kMenuMultiplayerLive, 17, PackageIds::kBandMenu,
     kMenu, 0, S::kStays},
    {C::cmdGotoMenuMultiplayerLiveGameList, 0, kSessionFromCommand, S::kMenuMultiplayerLiveGameList,
     18, PackageIds::kBandGameList, kMenu, 0, S::kStays},
    {C::cmdGotoMenuMultiplayerLiveLobbyServer, 0, kSessionFromCommand,
     S::kMenuMultiplayerLiveLobbyServer, 19, PackageIds::kBandLobby, kMenu, 0, S::kStays},
    {C::cmdGotoMenuMultiplayerLiveLobbyClient, 0, kSessionFromCommand,
     S::kMenuMultiplayerLiveLobbyClient, 20, PackageIds::kBandLobby, kMenu, 0, S::kStays},
    {C::cmdGotoInstrumentsGameScene, 0, kNothing, S::kInstrumentsGameScene, 82,
     PackageIds::kInstrumentScene, BaseScene::kGameScene, 0, S::kStays},
    {C::cmdGotoVocalGameScene, 0, kNothing, S::kVocalGameScene, 81, PackageIds::kVocalScene,
     BaseScene::kGameScene, 0, S::kStays},
    {C::cmdGotoClaimsToFameMenu, 151, kNothing, S::kClaimsToFameMenu, 23,
     PackageIds::kClaimsToFameMenu, kMenu, 0, S::kStays},
    {C::cmdGotoStatisticsMenu, 154, kNothing, S::kStatisticsMenu, 26, PackageIds::kStatisticsPage,
     kMenu, 0, S::kStays},
    {C::cmdGotoAchievementsMenu, 153, kNothing, S::kAchievementsMenu, 27,
     PackageIds::kAchievementsList, kMenu, 0, S::kStays},
    {C::cmdGotoProgressionMenu, 152, kNothing, S::kProgressionMenu, 28,
     PackageIds::kProgressionMenu, kMenu, 0, S::kStays},
    {C::cmdGotoCompleteSongListMenu, 0, kNothing, S::kSongListMenu, 29, PackageIds::kSongList,
     kMenu, 0, S::kStays},
    {C::cmdGotoMusicStore, 0, kNothing, S::kStoreListMenu, 59, PackageIds::kStoreList, kMenu, 0,
     S::kStays},
    {C::cmdGotoDownloadingPackMenu, 0, kNothing, S::kDownloadingPackMenu, 62,
     PackageIds::kLoadingScreens, kLoading, C::cmdBack, S::kRunsNextCommand},
    {C::cmdDifficultyChangeMenu, 0, kNothing, S::kMusicianSelectMenu, 30,
     PackageIds::kMusicianSelect, kMenu | kSocial, 0, S::kStays},
    {C::cmdGotoMusicianSelectMenu, 0, kMenuSound52, S::kMusicianSelectMenu, 30,
     PackageIds::kMusicianSelect, kMenu | kSocial, 0, S::kStays},
    {C::cmdGotoStudioMenu, 0, kSessionFromCommand | kMenuSound52, S::kStudioMenu, 31,
     PackageIds::kStudio, kMenu | kSocial, 0, S::kStays},
    {C::cmdGotoEventListMenu, 0, kSessionFromCommand, S::kEventListMenu, 34,
     PackageIds::kTourScreen, kMenu, 0, S::kStays},
    {C::cmdGotoEventListMenuFromStudioMenu, 0, kSessionFromCommand | kSelectCity, S::kEventListMenu,
     34, PackageIds::kTourScreen, kMenu, 0, S::kStays},
    {C::cmdGotoPlayLiveMenu, 0, kNothing, S::kPlayLiveMenu, 32, PackageIds::kPlayLiveMenu,
     kMenu | kSocial, 0, S::kStays},
    {C::cmdGotoMessageListMenu, 0, kNothing, S::kMessageListMenu, 33, PackageIds::kMessageList,
     kMenu | kSocial, 0, S::kStays},
    {C::cmdGotoLeaderboardSelectSongMenu, 0, kSessionFromCommand | kBoardChoice, S::kSongListMenu,
     29, PackageIds::kSongList, kMenu, 0, S::kStays},
    {C::cmdGotoLeaderboardMenu, 155, kNothing, S::kLeaderboardMenu, 35,
     PackageIds::kLeaderboardMenu, kMenu | kSocial, 0, S::kStays},
    {C::cmdGotoLeaderboardSelectionMenu, 0, kNothing, S::kLeaderboardSelectionMenu, 36,
     PackageIds::kLeaderboardChoiceMenu, kMenu | kSocial, 0, S::kStays},
    {C::cmdGotoCoopSetupMenu, 0, kNothing, S::kCoopSetupMenu, 37, PackageIds::kCoopSetupMenu,
     kMenu | kSocial, 0, S::kStays},
    {C::cmdGotoFriendsListMenu, 0, kNothing, S::kFriendsListMenu, 60, PackageIds::kFriendsList,
     kMenu | kSocial, 0, S::kStays},
    {C::cmdGotoTellAFriendListMenu, 0, kNothing, S::kTellAFriendListMenu, 61,
     PackageIds::kTellAFriendList, kMenu, 0, S::kStays},
    {C::cmdGotoCircuitResultScreen, 0, kNothing, S::kCircuitResultsScreen, 40,
     PackageIds::kTourResults, kMenu | kSocial, 0, S::kStays},
    {C::cmdGotoQuickPlayResultScreen, 0, kNothing, S::kQuickPlayResultsScreen, 43,
     PackageIds::kQuickPlayResults, kMenu | kSocial, 0, S::kStays},
    {C::cmdGotoMultiPlayersResultScreen, 0, kNothing, S::kMultiPlayersResultsScreen, 44,
     PackageIds::kMultiPlayersResults, kMenu | kSocial, 0, S::kStays},
    {C::cmdGotoMultiplayerLiveResultScreen, 0, kNothing, S::kMultiplayerLiveResultsScreen, 41,
     PackageIds::kBandResults, kMenu | kSocial, 0, S::kStays},
    {C::cmdGotoInitSongListLoadingMenuAndStudioMenu, 0, kMenuSound52, S::kInitSongListLoadingMenu,
     62, PackageIds::kLoadingScreens, kLoading, C::cmdGotoStudioMenu, S::kRunsNextCommand},
    {C::cmdGotoInitSongListLoadingMenuAndCompleteSongListMenu, 0, kNothing,
     S::kInitSongListLoadingMenu, 62, PackageIds::kLoadingScreens, kLoading,
     C::cmdGotoCompleteSongListMenu, S::kRunsNextCommand},
    {C::cmdGotoMTLoadingMenuDLSong, 0, kMenuSound52 | kReleaseSongs, S::kDownloadSongLoadingMenu,
     62, PackageIds::kLoadingScreens, kLoading, C::cmdCheckForFirstTimePlaying,
     S::kRunsNextCommand},
    {C::cmdGotoAboutMenu, 0, kNothing, S::kAboutMenu, 77, PackageIds::kAboutMenu, kMenu, 0,
     S::kStays},
    {C::cmdGotoPoliticsMenu, 0, kNothing, S::kPoliticsMenu, 79, PackageIds::kTermsPage, kMenu, 0,
     S::kStays},
    {C::cmdGotoOptInOptOutMenu, 0, kNothing, S::kOptInOptOutMenu, 78, PackageIds::kTrackingPage,
     kMenu, 0, S::kStays},
};

// Help-page commands form a range outside the table. FindOrder gives each one the scene id command
// minus kHelpPageSceneOffset, so consecutive commands get consecutive scene ids.
constexpr int32_t kFirstHelpPage = C::cmdGotoHelpContentsIntroductionScene;
constexpr int32_t kLastHelpPage = C::cmdGotoHelpContentsCreditsScene;
constexpr int32_t kHelpPageSceneOffset = 82;

// Usage events of the table.
constexpr int32_t kMakerChannelEvent = 158;
// Texts holding the web addresses.
constexpr int32_t kMakerChannelText = 77;
constexpr int32_t kEulaText = 82;
constexpr int32_t kPrivacyText = 83;
constexpr int32_t kTermsText = 84;

// Logs only when the tracker exists; the other arguments are fixed.
void LogUsage(int32_t event) {
    if (TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get()) {
        tracker->LogEvent(event, -1, String(), -1, String());
    }
}

void OpenWebPage(PackageId package, int32_t text) {
    // Nothing opens when the string is missing or fails IsWebAddress.
    const String* address = EntryPoint::GetString(package, text);
    if (address != nullptr && SceneFactory::IsWebAddress(*address)) {
        DeviceServices::Get()->LaunchURI(*address);
    }
}

BaseScene* Top(const SceneStack* stack) {
    // A null stack is treated like a stack without a top, so the top-scene rules simply do not
    // apply.
    return stack != nullptr ? stack->GetTop() : nullptr;
}

void RunBefore(const Row& row, const SceneStack* stack) {
    // The steps run in a fixed order whatever the bit order in the row: usage event, session kind,
    // city choice, transition sound, board mode, song release.
    if (row.event != 0) {
        LogUsage(row.event);
    }
    TWFacade* facade = TWFacade::Get();
    // A command that names no session kind (the studio's, 39) leaves the current kind as it
    // is: the tour and co-op flows open the studio after choosing their kind.
    const int32_t kind = TWUtils::GetSessionTypeFromCommand(row.command);
    if ((row.before & kSessionFromCommand) != 0 && facade != nullptr && kind >= 0) {
        facade->SetCurrentSession(kind);
    }
    // kSelectCity (command 43): the tour chooses the city the studio's tour opens on.
    if ((row.before & kSelectCity) != 0 && facade != nullptr) {
        // The city is chosen only when the current session is a tour session; any other kind skips
        // this step.
        if (auto* tour = dynamic_cast<CircuitSession*>(facade->GetCurrentSession())) {
            facade->SelectCityId(*tour);
        }
    }
    if ((row.before & kMenuSound52) != 0) {
        BaseScene* top = Top(stack);
        // The sound is set on the scene being left, and only when that scene is a menu; the flag
        // check guards the cast to Menu.
        if (top != nullptr && top->HasFlag(BaseScene::kMenu)) {
            static_cast<Menu*>(top)->SetMenuTransitionSoundId(kMenuSound);
        }
    }
    if ((row.before & kBoardChoice) != 0) {
        if (LeaderboardResult* board = LeaderboardResult::Get()) {
            // Puts the leaderboard into song-board mode before the song list opens.
            board->isSongLeaderboard = true;
        }
    }
    if ((row.before & kReleaseSongs) != 0) {
        if (SongManager* songs = SongManager::Get()) {
            songs->ReleaseAllSongs();
        }
    }
}

// Commands that open no screen: their effect, and true when the command is one of them.
bool RunWithoutScene(int32_t command, const SceneStack* stack) {
    // Returning true ends CreateScene with null; returning false lets the command go on to the
    // table lookup.
    switch (command) {
    case C::cmdGotoMakerChannel:
        LogUsage(kMakerChannelEvent);
        OpenWebPage(PackageIds::kMenuTexts, kMakerChannelText);
        return true;
    case C::cmdGotoEULAWebPage:
        OpenWebPage(PackageIds::kAppTexts, kEulaText);
        return true;
    case C::cmdGotoPPWebPage:
        OpenWebPage(PackageIds::kAppTexts, kPrivacyText);
        return true;
    case C::cmdGotoTSWebPage:
        OpenWebPage(PackageIds::kAppTexts, kTermsText);
        return true;
    case C::cmdGoToTipViewer: {
        const BaseScene* top = Top(stack);
        // On the main menu this returns false, so CreateScene goes on to build the tip viewer
        // scene. Elsewhere the command only switches the tip viewer cheat off and opens nothing.
        if (top != nullptr && top->GetSceneId() == SceneFactory::kMainMenuSceneId) {
            return false;
        }
        if (CheatContainer* cheats = CheatContainer::Get()) {
            if (Cheat* viewer = cheats->GetCheat(Cheat::kTipViewer)) {
                viewer->Deactivate();
            }
        }
        return true;
    }
    case C::cmdFacebookRequestLogin:
        if (FacebookManager* social = FacebookManager::Get()) {
            social->SendRequest(command);
        }
        return true;
    case C::cmdFacebookOnPopupShownRequestLogin:
        if (NetworkPopupController* popups = NetworkPopupController::Get()) {
            popups->OnCommand(command);
        }
        return true;
    case C::cmdFacebookRequestLogout: {
        FacebookManager* social = FacebookManager::Get();
        NetworkPopupController* popups = NetworkPopupController::Get();
        // On a successful logout the popup controller is told, the icon badge is set to 0 and the
        // network profile logs out. A missing manager or a failed logout sends the failure
        // response to the popups instead.
        if (social != nullptr && social->Logout()) {
            if (popups != nullptr) {
                popups->OnCommand(C::cmdFacebookResponseSuccessLogout);
            }
            DeviceServices::Get()->SetIconBadgeNumber(0);
            if (NetworkProfile* profile = NetworkProfile::Get()) {
                profile->LogOut();
            }
        } else if (popups != nullptr) {
            popups->OnCommand(C::cmdFacebookResponseFailLogout);
        }
        return true;
    }
    default:
        return false;
    }
}

SceneOrder OrderOf(const Row& row) {
    SceneOrder order;
    order.command = row.command;
    order.screen = row.screen;
    order.sceneId = row.sceneId;
    order.packageId = static_cast<PackageId>(row.packageId);
    order.flags = row.flags;
    order.nextCommand = row.nextCommand;
    order.ending = row.ending;
    // Only rows that open the song list screen use the song pool, including the leaderboard song
    // choice.
    order.usesSongPool = row.screen == S::kSongListMenu;
    return order;
}

} // namespace

bool SceneFactory::FindOrder(int32_t command, SceneOrder& order) {
    // Table rows are checked first, so a table entry would override the help range or the tip
    // viewer.
    for (const Row& row : kRows) {
        if (row.command == command) {
            order = OrderOf(row);
            return true;
        }
    }
    if (command >= kFirstHelpPage && command <= kLastHelpPage) {
        order =
            OrderOf({command, 0, kNothing, S::kHelpContentsScene, command - kHelpPageSceneOffset,
                     PackageIds::kHelpPage, kMenu, 0, S::kStays});
        return true;
    }
    if (command == C::cmdGoToTipViewer) {
        // Reached only for the tip viewer, which reuses the loading screen's scene id and package.
        order = OrderOf({command, 0, kNothing, S::kTipViewerScene, kLoadingSceneId,
                         PackageIds::kLoadingScreens, kMenu, 0, S::kStays});
        return true;
    }
    return false;
}

BaseScene* SceneFactory::CreateScene(int32_t command, const SceneStack* stack) {
    if (RunWithoutScene(command, stack)) {
        return nullptr;
    }
    SceneOrder order;
    // The order is looked up before RunBefore, so an unknown command causes no side effects.
    if (!FindOrder(command, order)) {
        return nullptr;
    }
    // Runs the steps of each row with this command; the help pages and the tip viewer have no row
    // and so run none.
    for (const Row& row : kRows) {
        if (row.command == command) {
            RunBefore(row, stack);
        }
    }
    if (order.screen == S::kDownloadSongLoadingMenu) {
        const TWFacade* facade = TWFacade::Get();
        // Only the download loading screen needs the song; without a facade or a session the order
        // is built without it.
        if (const TWSession* session = facade != nullptr ? facade->GetCurrentSession() : nullptr) {
            order.songId = session->GetSongId();
            order.instrument = session->GetInstrumentLocal();
        }
    }
    return GameManagerFactory::Get()->NewScene(order);
}

bool SceneFactory::IsWebAddress(const String& address) {
    static const char16_t* const kSchemes[] = {u"http://", u"https://"};
    bool schemeOk = false;
    for (const char16_t* scheme : kSchemes) {
        int32_t i = 0;
        bool matches = true;
        for (; scheme[i] != 0; ++i) {
            // Past the end of the address the character reads as 0, which never equals a scheme
            // character, so a short address fails the match.
            char16_t c = i < address.GetLength() ? address.GetCharAt(i) : 0;
            if (c >= u'A' && c <= u'Z') {
                c = static_cast<char16_t>(c - u'A' + u'a');
            }
            if (c != scheme[i]) {
                matches = false;
                break;
            }
        }
        if (matches && address.GetLength() > i) {
            schemeOk = true;
        }
    }
    if (!schemeOk) {
        return false;
    }
    // Rejects a space, every character below it and DEL anywhere in the address; characters above
    // 0x7f pass.
    for (int32_t i = 0; i < address.GetLength(); ++i) {
        const char16_t c = address.GetCharAt(i);
        if (c <= 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}
