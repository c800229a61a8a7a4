#pragma once

#include <cstdint>

#include "menus/lists/ScrollerMenu.h"

class Font;
class IndexedSprite;

// The 22 achievements in a vertical list (scene 27, package 0x1d803b): an obtained one shows
// its icon's frame 0 and its name and description in the obtained fonts (120, 122); a locked
// one keeps the package's look. Without the peer-to-peer link the four band achievements
// (18-21) are left out. A description of three lines or more grows its row.
//
// Entries: 3 the scroller of rows (child 0 the icon's viewport, child 1 the name's, child 2
// the description's), 4 + i the icon viewport of achievement i (its first child the icon).
class AchievementsMenu : public ScrollerMenu {
public:
    static constexpr int32_t kCount = 22;
    static constexpr int32_t kBandOnlyFirst = 18;
    static constexpr int32_t kVisibleHeightCut = 33;

    AchievementsMenu(int32_t sceneId, PackageId packageId);

    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;

    int32_t GetCount() const { return mCount; }
    IndexedSprite* GetIcon(int32_t i) const { return mIcons[i]; }

private:
    void UpdateUnselectedSelectionTexts();

    const Font* mFonts[4] = {};
    IndexedSprite* mIcons[kCount] = {};
    int32_t mCount = kCount;
};
