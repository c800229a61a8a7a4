#pragma once

#include "menus/results/ResultsFailureLook.h"
#include "menus/results/ResultsScreen.h"

class Sprite;

// The results of a tour gig. A failed gig takes the failure colours, shows its decorations
// and loses its first action row; a passed gig shows the fans it won (the fans icon placed
// before the first line of the fans text) and loses the first row after a developer cheat.
// Both show the return-to-city caption. Entries 7-11 as the base describes, 12 the fans line,
// 13 the fans icon, 14 the background, 15 the failure colours, 16 the return-to-city text,
// 17-19 the failure decorations; the line viewports of 8, 9, 10 open after 500 ms, 11 after
// 998 ms and 12 after 1496 ms.
class CircuitResultsScreen : public ResultsScreen {
public:
    static constexpr int32_t kFansText = 215;
    static constexpr char16_t kFansMark = u'\u00af';

    CircuitResultsScreen(int32_t sceneId, PackageId packageId)
        : ResultsScreen(sceneId, packageId) {}

    void GetEntryPoints() override;
    void Initialize() override;
    void UpdateResultLayout() override;

    Text* GetFansLine() const { return mFansLine; }
    Text* GetReturnToCityText() const { return mCityText; }

private:
    Text* mFansLine = nullptr;
    Sprite* mFansIcon = nullptr;
    ResultsFailureLook mFailureLook;
    Text* mCityText = nullptr;
};
