#pragma once

#include "framework/String.h"
#include "graphics/Sprite.h"
#include "menus/lists/ListMenuSelection.h"
#include "songs/PackageIdsGenerated.h"

// One host in the list of bands to join: a panel of three pieces (left cap, a tiled middle,
// the right cap mirrored) at opacity 155 with an icon, all frames of the game list's bitmap
// map (entry 4 of its package: 0 cap, 1 middle, 3 and 4 the selected cap and middle, 6 the
// icon), and the host's device name, cut at a word boundary to 230 pixels with "...". The
// row is 320 wide and as tall as the cap. Missing pictures or fonts leave their part out.
class MultiplayerGameListSelection : public ListMenuSelection {
public:
    static constexpr uint32_t kListPackage = packages::kBandGameList;
    static constexpr int32_t kPiecesEntry = 4;
    static constexpr int32_t kRowFontEntry = 6;
    static constexpr int16_t kNameWidth = 230;
    static constexpr int16_t kPanelWidth = 280;
    static constexpr int16_t kOpacity = 155;

    explicit MultiplayerGameListSelection(const String& deviceName) : mDeviceName(deviceName) {}
    ~MultiplayerGameListSelection() override;

    void GetEntryPoints() override;
    void Initialize() override;
    void OnDelete() override;
    void UpdateLayout() override;
    const Font* GetTopLeftTextFont() override { return GetTopLeftTextUnselectedFont(); }
    void SetLayoutSize() override;

    const String& GetDeviceName() const { return mDeviceName; }
    IndexedSprite& GetLeftCap() { return mLeftCap; }
    IndexedSprite& GetMiddle() { return mMiddle; }
    IndexedSprite& GetRightCap() { return mRightCap; }
    IndexedSprite& GetIcon() { return mIcon; }

private:
    void LeaveParts();

    IndexedSprite mLeftCap;
    IndexedSprite mRightCap;
    IndexedSprite mMiddle;
    IndexedSprite mIcon;
    String mDeviceName;
};
