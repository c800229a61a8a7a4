// The screens on the road of a song inside the whole game over the built bundle: musician
// select, the song-list and song loading screens, the pause menu and the results. Each test
// boots to the main menu on a manual clock and drives the real command handler.

#include "PlayRoadWorld.h"

#include <vector>

#include "game/FileManager.h"
#include "game/Rewards.h"
#include "game/Statistics.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Sprite.h"
#include "menus/DownloadSongLoadingMenu.h"
#include "menus/InitSongListLoadingMenu.h"
#include "menus/MusicianSelectMenu.h"
#include "menus/PauseMenu.h"
#include "menus/QuickPlayResultsScreen.h"

namespace {

using playroad::C;
using playroad::CaptionOf;

class PlayRoadTest : public playroad::PlayRoadWorld {
protected:
    MusicianSelectMenu* OpenMusicianSelect() {
        StartQuickPlay();
        Execute(C::cmdGotoMusicianSelectMenu);
        return RunUntilScreen<MusicianSelectMenu>(kMusicianSelect);
    }
    static std::vector<int32_t> RowCommands(const Scroller* list) {
        std::vector<int32_t> commands;
        for (int32_t i = 0; list != nullptr && i < list->GetNumElements(); ++i) {
            const auto* row = dynamic_cast<const Selection*>(list->GetElementAt(i));
            commands.push_back(row != nullptr ? row->GetCommand() : 0);
        }
        return commands;
    }
};

TEST_F(PlayRoadTest, ChoosingAnInstrumentAndADifficultyLoadsTheSongAndStartsTheGame) {
    BootToMainMenu();
    MusicianSelectMenu* menu = OpenMusicianSelect();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(CaptionOf(menu->GetCaptionText()), "The Lantern Keepers - Harbour Lights");
    ASSERT_NE(menu->GetDifficultyList(), nullptr);
    EXPECT_FALSE(menu->GetDifficultyList()->IsVisible());
    menu->OnCommand(C::cmdSelectGuitarInstrument);
    EXPECT_EQ(menu->GetChosenInstrument(), TWTypes::kGuitar);
    EXPECT_TRUE(menu->GetDifficultyList()->IsVisible());
    menu->OnCommand(C::cmdSelectMediumDifficulty);
    EXPECT_EQ(Session()->GetInstrumentLocal(), TWTypes::kGuitar);
    EXPECT_EQ(Session()->GetDifficultyLocal(), TWTypes::kMedium);
    // Not in memory: the loading screen prepares the song, then the game scene follows.
    shown.clear();
    ASSERT_TRUE(RunUntilActive(kGameScene));
    EXPECT_EQ(shown, (std::vector<int32_t>{kLoading, kGameScene}));
    EXPECT_TRUE(SongManager::Get()->IsSongReady(Session()->GetSongId(), TWTypes::kGuitar));
}

} // namespace
