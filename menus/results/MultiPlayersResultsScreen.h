#pragma once

#include "game/CommandIds.h"
#include "menus/results/ResultsFailureLook.h"
#include "menus/results/ResultsScreen.h"

class Sprite;
class Viewport;

// The results of a song played alone for the game server: an open jam, an invitation or a
// private party. Action rows: 0 submits the track (its command becomes the session's own:
// open jam 180, invitation 199, private party 189), 1 posts the score (125); rows 2 and 3 are
// the package's. A passed song loses row 3, and rows 0 and 1 too after a developer cheat; a
// failed song loses rows 0 and 1, takes the failure colours, shows its decorations and moves
// the viewport of entry 17 and the action list 44 pixels down. Once the score is posted
// (command 51) the post row is removed rather than turned into a leaderboard row.
// Entries 7-11 as the base describes, 12 the background, 13 the failure colours, 14-16 the
// failure decorations, 17 the viewport moved on failure; the line viewports of 8, 9, 10
// open after 500 ms, 11 after 998 ms. Missing entries are skipped. Main thread only.
class MultiPlayersResultsScreen : public ResultsScreen {
public:
    static constexpr int32_t kSubmitTrackCommand = CommandIds::cmdNetworkRequestSubmitOpenJamTrack;
    static constexpr int16_t kFailureShift = 44;

    MultiPlayersResultsScreen(int32_t sceneId, PackageId packageId)
        : ResultsScreen(sceneId, packageId) {}

    void GetEntryPoints() override;
    void UpdateResultLayout() override;
    void UpdatePostSelection() override;
    void Unload() override;

    Sprite* GetDecoration(int32_t i) const { return mFailureLook.Decoration(i); }
    Viewport* GetMovedViewport() const { return mMoved; }

private:
    ResultsFailureLook mFailureLook;
    Viewport* mMoved = nullptr;
};
