#pragma once

#include <cstdint>

#include "framework/String.h"
#include "graphics/Selection.h"
#include "menus/tour/TourRowParts.h"

class Font;
class Sprite;
class Text;
class Viewport;

// One row of the tour screen's city list, W x 40: the city's name (menu text 64 + city), its
// stars out of its maximum ("7/20" and the star glyph), a lock icon when locked, a new marker
// when unlocked and untouched, the highlighted look when selected. Its command is 90 for an
// unlocked city, 138 otherwise; subtype 2. Owns every part it creates.
class EventCitySelection : public Selection {
public:
    static constexpr int8_t kSubtype = 2;
    static constexpr int16_t kHeight = 40;

    explicit EventCitySelection(int32_t city);
    ~EventCitySelection() override;

    void GetEntryPoints();
    void Initialize();
    void InitializeSelectedViewport();
    void InitializeLayout();
    void UpdateLayout();
    void Unload();

    int32_t GetCity() const { return mCity; }
    Text* GetNameText() const { return mNameText; }
    Text* GetStarCountText() const { return mStarCountText; }
    Sprite* GetLockIcon() const { return mLockIcon; }
    Text* GetNewMarker() const { return mNewMarker; }

private:
    bool IsCityUnlocked() const;
    bool IsCityNew() const;

    int32_t mCity;
    const Font* mFonts[6] = {};
    Text* mNewMarker = nullptr;
    Text* mNameText = nullptr;
    Text* mStarCountText = nullptr;
    Text* mStarGlyphText = nullptr;
    Viewport* mNameViewport = nullptr;
    Viewport* mStarsViewport = nullptr;
    Sprite* mLockIcon = nullptr;
    tourrows::SelectedLook mLook;
    String mName;
    String mStars;
};
