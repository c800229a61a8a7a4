#pragma once

#include "game/CommandIds.h"
#include "menus/lists/ScrollerMenu.h"

class Selection;
class Shape;
class Text;
class TimeSystem;

// The menu over a paused song. Its rows come with the package; three optional rows are put
// back right after the change-difficulty row (command 36) only in the sessions that allow
// them, always in the order 7, 8, 9: choosing another song in quick play, returning to the
// city with the session's return-to-city caption in the tour, and back to the studio when the
// session allows it. Every row command goes to the command handler. A package without the
// change-difficulty row inserts the optional rows at the top; missing entries are skipped.
class PauseMenu : public SelectableScrollerMenu {
public:
    static constexpr int32_t kFlag = 0x10;
    static constexpr int32_t kDifficultyCommand = CommandIds::cmdDifficultyChangeMenu;

    PauseMenu(int32_t sceneId, PackageId packageId);

    void GetEntryPoints() override;
    void Initialize() override;
    void OnStartUnloading() override;
    void Unload() override;

private:
    Selection* mOptional[3] = {nullptr, nullptr, nullptr};
    Text* mCityCaption = nullptr;
    Shape* mCover = nullptr;
    TimeSystem* mAnimation = nullptr;
};
