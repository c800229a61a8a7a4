#pragma once

#include <cstdint>

#include "framework/EntryPoint.h"

// What the scene factory decided for a navigation command: which screen class to build, with
// which scene id, package and constructor values, and the scene flags the class's constructor
// sets. The manager factory turns it into a scene of that class (the screens live in the
// layers above the game); until a class exists, a plain scene showing the package stands in.
struct SceneOrder {
    enum Screen : int32_t {
        kHelpMenu,
        kOptionsMenu,
        kExtrasMenu,
        kPauseMenu,
        kMainMenu,
        kLanguageMenu,
        kMakerSplash,
        kMenuMultiplayerLive,
        kMenuMultiplayerLiveGameList,
        kMenuMultiplayerLiveLobbyServer,
        kMenuMultiplayerLiveLobbyClient,
        kInstrumentsGameScene,
        kVocalGameScene,
        kClaimsToFameMenu,
        kStatisticsMenu,
        kAchievementsMenu,
        kProgressionMenu,
        kSongListMenu,
        kStoreListMenu,
        kDownloadingPackMenu,
        kMusicianSelectMenu,
        kStudioMenu,
        kEventListMenu,
        kPlayLiveMenu,
        kMessageListMenu,
        kLeaderboardMenu,
        kLeaderboardSelectionMenu,
        kCoopSetupMenu,
        kFriendsListMenu,
        kTellAFriendListMenu,
        kCircuitResultsScreen,
        kQuickPlayResultsScreen,
        kMultiPlayersResultsScreen,
        kMultiplayerLiveResultsScreen,
        kInitSongListLoadingMenu,
        kDownloadSongLoadingMenu,
        kAboutMenu,
        kPoliticsMenu,
        kOptInOptOutMenu,
        kHelpContentsScene,
        kTipViewerScene,
        kScreenCount,
    };
    // How a screen ends by itself, for the stand-in scene: not at all, by running its next
    // command (the loading screens), or with the boot's next-scene command (the splash and the
    // boot's language menu).
    enum Ending : int32_t { kStays, kRunsNextCommand, kEndsBootScene };

    int32_t command = 0;
    Screen screen = kMainMenu;
    int32_t sceneId = 0;
    PackageId packageId = 0;
    // The flags the class's constructor sets (BaseScene::Flag).
    int32_t flags = 0;
    // Loading screens: the command run when the screen finishes.
    int32_t nextCommand = 0;
    // Splashes: the display time in milliseconds (0: the splash's video decides).
    int32_t displayTimeMs = 0;
    // The download-and-load screen: the song and instrument of the current session.
    int32_t songId = -1;
    int32_t instrument = -1;
    // The song list: built over the song manager's song pool.
    bool usesSongPool = false;
    Ending ending = kStays;

    // The class name, for messages.
    static const char* ScreenName(Screen screen);
};
