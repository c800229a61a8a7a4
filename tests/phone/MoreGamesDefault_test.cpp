#include <gtest/gtest.h>

#include <vector>

#include "framework/EventQueue.h"
#include "framework/phone/MoreGamesBridge.h"

namespace {

std::vector<MoreGames_EventID> gEvents;

void Record(MoreGames_EventID event, void*) {
    gEvents.push_back(event);
}

// Without the cross-promotion library the screen never opens: a start reports an error,
// which the bridge hands to the game as code 0.
TEST(MoreGamesDefault, StartReportsNotAvailable) {
    char path[] = "";
    char language[] = "en";
    EXPECT_EQ(MoreGames_Start(&Record, path, {0, 0, 320, 480}, 1, kMoreGamesOptions, 0, language,
                              nullptr),
              0);
    EXPECT_EQ(gEvents, std::vector<MoreGames_EventID>{MoreGames_Error});
    EXPECT_FALSE(MoreGames_IsActive());

    ClearEvents();
    IPhoneMoreGames_Start(0, 0, 320, 480, kIPhoneOrientationPortrait, 0, language);
    EXPECT_FALSE(IPhoneMoreGames_IsActive());
    EXPECT_EQ(GetEventCount(), 1);
    ClearEvents();
}

} // namespace
