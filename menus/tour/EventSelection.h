#pragma once

#include <cstdint>

#include "framework/String.h"
#include "game/SelectionHooks.h"
#include "graphics/Selection.h"
#include "menus/tour/TourRowParts.h"

class CircuitEvent;
class Font;
class IndexedSprite;
class Sprite;
class Text;
class TextTickerView;
class Viewport;

// One row of a city's event list on the tour screen, W x 67 (W the language's list width): the
// song title and band (cut with an ellipsis unless selected; whole in the ticker viewports
// when selected), the best difficulty played, five stars, a lock icon or a new marker, a
// separator above every row but the first, and the highlighted look when selected. Its command
// is the event's (138 locked, 89 an unplayed mystery gig, 88 otherwise); subtype 1. Layout
// numbers that differ by language are read from the constants at each layout. Owns every part
// it creates; fonts and bitmaps belong to the tour package.
class EventSelection : public Selection, public SelfLayingSelection {
public:
    static constexpr int8_t kSubtype = 1;
    static constexpr int16_t kHeight = 67;

    EventSelection(const CircuitEvent& event, bool first, bool last);
    ~EventSelection() override;

    void GetEntryPoints();
    void Initialize();
    void InitializeSelectedViewport();
    void InitializeLayout();
    void UpdateLayout() override;
    void UpdateTickers(TextTickerView* song, TextTickerView* band);
    void Unload();

    const CircuitEvent& GetEvent() const { return mEvent; }
    Text* GetSongText() const { return mSongText; }
    Text* GetBandText() const { return mBandText; }
    Text* GetDifficultyText() const { return mDifficultyText; }
    Text* GetNewMarker() const { return mNewMarker; }
    Sprite* GetLockIcon() const { return mLockIcon; }
    Sprite* GetSeparator() const { return mSeparator; }
    IndexedSprite* GetStar(int32_t k) const { return mStars[k]; }
    Viewport* GetSongViewport() const { return mSongViewport; }
    Viewport* GetBandViewport() const { return mBandViewport; }
    Viewport* GetStarsViewport() const { return mStarsViewport; }
    Viewport* GetSelectedLook() const { return mLook.viewport; }

private:
    const CircuitEvent& mEvent;
    bool mFirst;
    bool mLast;
    const Font* mFonts[7] = {};
    Text* mNewMarker = nullptr;
    Text* mSongText = nullptr;
    Text* mBandText = nullptr;
    Text* mDifficultyText = nullptr;
    Viewport* mSongViewport = nullptr;
    Viewport* mBandViewport = nullptr;
    Viewport* mStarsViewport = nullptr;
    IndexedSprite* mStars[5] = {};
    Sprite* mLockIcon = nullptr;
    tourrows::SelectedLook mLook;
    Sprite* mSeparator = nullptr;
    String mSongShort;
    String mSongWhole;
    String mBandShort;
    String mBandWhole;
};
