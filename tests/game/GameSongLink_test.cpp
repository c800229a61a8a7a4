/*
 * These tests check that a GameSongLink, while it exists, serves as the active SongGameLink. It
 * passes the unlock-all-songs cheat on to song locks, and it keeps the tips count in Settings once
 * a Settings object exists.
 */
#include <gtest/gtest.h>

#include "game/Cheat.h"
#include "game/CheatContainer.h"
#include "game/GameSongLink.h"
#include "game/Settings.h"
#include "songs/Song.h"
#include "songs/SongGameLink.h"

namespace {

TEST(GameSongLink, UnlockAllSongsCheatReachesTheSongs) {
    Song song;
    song.SetLocked(true);
    {
        GameSongLink link;
        EXPECT_EQ(&SongGameLink::Get(), &link);
        EXPECT_TRUE(song.IsLocked()); // no cheat container
        CheatContainer cheats;
        auto* unlock = new Cheat();
        const int32_t code[] = {7, 8};
        unlock->Initialize(Cheat::kUnlockAllSongs, code, 2, 0);
        cheats.AddCheat(unlock);
        EXPECT_TRUE(song.IsLocked());
        unlock->Activate(0);
        EXPECT_FALSE(song.IsLocked());
        unlock->Deactivate();
        EXPECT_TRUE(song.IsLocked());
        // Turning the cheat on again just before the link is destroyed shows that the default link
        // that follows ignores it.
        unlock->Activate(0);
    }
    // The default link again: no cheat.
    EXPECT_TRUE(song.IsLocked());
}

TEST(GameSongLink, TipsShownCountIsTheSettings) {
    GameSongLink link;
    link.SetTipsShownCount(3); // no settings: kept by the link
    EXPECT_EQ(link.GetTipsShownCount(), 3);
    Settings settings;
    settings.SetTipsShown(7);
    // The Settings object is created after the link, yet the link still reads from it and writes
    // to it.
    EXPECT_EQ(SongGameLink::Get().GetTipsShownCount(), 7);
    SongGameLink::Get().SetTipsShownCount(8);
    EXPECT_EQ(settings.GetTipsShown(), 8);
}

} // namespace
