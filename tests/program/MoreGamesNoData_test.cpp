#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "crosspromo/App/EglPlatform.h"
#include "framework/EventQueue.h"
#include "program/MoreGamesBridge.h"

namespace fs = std::filesystem;

namespace {

std::vector<MoreGames_EventID> gEvents;

void Record(MoreGames_EventID event, void*) {
    gEvents.push_back(event);
}

// Without its data files the screen cannot open: the start fails cleanly with the events of
// a failed start (an error for each file that could not be read), and the game, which hears
// errors, stopping and exited through the bridge, goes on.
TEST(MoreGamesNoData, StartFailsCleanlyAndTheGameGoesOn) {
    const fs::path empty =
        fs::temp_directory_path() / ("tarnwick_nodata_" + std::to_string(getpid()));
    fs::create_directories(empty);
    moregames::EglPlatform platform;
    platform.SetBundleFolder(empty.string());
    moregames::SetPlatform(&platform);
    EXPECT_EQ(
        MoreGames_Start(&Record, "", {0, 0, 320, 480}, 1, kMoreGamesOptions, 0, "en", nullptr), 0);
    const std::vector<MoreGames_EventID> expected = {
        MoreGames_Event_Started, MoreGames_Event_Error, MoreGames_Event_Error,
        MoreGames_Event_Stopping, MoreGames_Event_Exited};
    EXPECT_EQ(gEvents, expected);
    EXPECT_FALSE(MoreGames_IsActive());
    moregames::SetPlatform(nullptr);

    // Through the bridge (the program's bundle folder is not set here: nothing to read).
    ClearEvents();
    char language[] = "en";
    IPhoneMoreGames_Start(0, 0, 320, 480, kIPhoneOrientationPortrait, 0, language);
    EXPECT_FALSE(IPhoneMoreGames_IsActive());
    EXPECT_EQ(GetEventCount(), 4); // codes 0, 0, 2, 3
    ClearEvents();
    moregames::SetPlatform(nullptr);
    fs::remove_all(empty);
}

} // namespace
