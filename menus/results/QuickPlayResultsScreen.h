#pragma once

#include "menus/results/ResultsFailureLook.h"
#include "menus/results/ResultsScreen.h"

class Sprite;

// The results of a quick play song. A failed song takes the failure colours, shows its
// decorations and loses the post-score row; a passed song loses it too after a developer
// cheat. Its leaderboard row asks with command 212 and opens the quick play board (49).
// Entries 7-11 as the base describes, 12 the background, 13 the failure colours, 14-16 the
// failure decorations; the line viewports of 8, 9, 10 open after 500 ms, 11 after 998 ms.
class QuickPlayResultsScreen : public ResultsScreen {
public:
    QuickPlayResultsScreen(int32_t sceneId, PackageId packageId)
        : ResultsScreen(sceneId, packageId) {}

    void GetEntryPoints() override;
    void Initialize() override;
    void UpdateResultLayout() override;
    int32_t GetRequestCommandForLeaderboards() const override { return 212; }
    int32_t GetResponseCommandForLeaderboards() const override { return 49; }

    Sprite* GetDecoration(int32_t i) const { return mFailureLook.Decoration(i); }

private:
    ResultsFailureLook mFailureLook;
};
