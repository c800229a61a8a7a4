#pragma once

#include <cstdint>

#include "framework/String.h"
#include "graphics/Selection.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "songs/PackageIdsGenerated.h"

class Font;
class TextTickerView;

// The base of every list row: a 320 x 62 selection with a top line, a fill shown while it is
// selected, up to four texts (top-left, centre-left, bottom-left, bottom-right) and a group
// header look. The top-left and centre-left texts sit in clipping viewports that end at 302
// pixels; one wider than its viewport is scrolled by a ticker (1,000 ms pause, a pixel every
// 33 ms). When both are too long they get the same width and scroll in step.
//
// The list builds a row in this order: construction (the strings are set), a place in the
// scroller, GetEntryPoints, Initialize; UpdateLayout again whenever its selected state or
// content changes; OnDelete before it is freed. Pictures and fonts come from the list-row
// package 0x40008; a missing one leaves its part empty. Empty strings give texts of width 0.
class ListMenuSelection : public Selection {
public:
    static constexpr uint32_t kPackage = packages::kListRows;
    static constexpr int8_t kSubtype = 14;
    static constexpr int16_t kWidth = 320;
    static constexpr int16_t kSelectedHeight = 62;
    static constexpr int16_t kUnselectedHeight = 23;
    static constexpr int16_t kFillHeight = 60;
    static constexpr int16_t kTopLineHeight = 2;
    static constexpr int16_t kTextLeft = 30;
    static constexpr int16_t kTextRight = 302;
    static constexpr int16_t kTextHeight = 23;
    static constexpr int32_t kGroupPaletteEntry = 15;

    ListMenuSelection();
    ~ListMenuSelection() override;

    virtual void GetEntryPoints();
    virtual void Initialize();
    virtual void OnDelete();
    virtual void UpdateLayout();
    virtual void UpdateTickers(TextTickerView* top, TextTickerView* centre);
    virtual bool GetSelectedItem() const { return IsSelected(); }
    virtual const Font* GetTopLeftTextFont() = 0;
    virtual const Font* GetBottomTextFont() { return GetTopLeftTextFont(); }
    virtual void InitializeLayout();
    virtual void SetLayoutSize() { SetSize(kWidth, kSelectedHeight); }

    void SetTopLeftTextString(const String& s) { mTopLeftString = s; }
    void SetCenterLeftTextString(const String& s) { mCenterLeftString = s; }
    void SetBottomLeftTextString(const String& s) { mBottomLeftString = s; }
    void SetBottomRightTextString(const String& s) { mBottomRightString = s; }
    void SetUnselectedFont(const Font* font) { mUnselectedTopLeftFont = font; }
    void SetGroupSelection(bool group) { mGroup = group; }
    bool IsGroupSelection() const { return mGroup; }
    const Font* GetTopLeftTextSelectedFont() const { return mSelectedTopLeftFont; }
    const Font* GetTopLeftTextUnselectedFont() const { return mUnselectedTopLeftFont; }
    void SetComponentPresenceInSelection(Component* component, bool present);
    void UpdateTickerViewportSize();

    // The parts, for the concrete rows and the tests.
    Text& GetTopLeftText() { return mTopLeftText; }
    Text& GetCenterLeftText() { return mCenterLeftText; }
    Text& GetBottomLeftText() { return mBottomLeftText; }
    Text& GetBottomRightText() { return mBottomRightText; }
    Viewport& GetTopTickerViewport() { return mTopTickerViewport; }
    Viewport& GetCenterTickerViewport() { return mCenterTickerViewport; }
    Sprite& GetFillSprite() { return mFillSprite; }
    Sprite& GetGroupSprite() { return mGroupSprite; }
    TextTickerView* GetTopTicker() const { return mTopTicker; }
    TextTickerView* GetCenterTicker() const { return mCenterTicker; }

protected:
    // The top-left caption as shown; a row may change it before UpdateLayout.
    String& ShownTopLeftCaption() { return mShownTopLeftCaption; }
    const Font* GetSelectedBottomLeftFont() const { return mSelectedBottomLeftFont; }
    const Font* GetCenterLeftFont() const { return mCenterLeftFont; }

private:
    // Font, caption (a copy of `s`) and a width of the caption's width.
    static void SetTextCaption(Text& text, const Font* font, const String& s, int16_t height);
    void DetachParts();
    void ReleaseTickers();

    const Font* mSelectedTopLeftFont = nullptr;
    const Font* mUnselectedTopLeftFont = nullptr;
    const Font* mCenterLeftFont = nullptr;
    const Font* mSelectedBottomLeftFont = nullptr;
    Viewport mTopTickerViewport;
    Viewport mCenterTickerViewport;
    Text mTopLeftText;
    Text mCenterLeftText;
    Text mBottomLeftText;
    Text mBottomRightText;
    String mShownTopLeftCaption;
    String mTopLeftString;
    String mCenterLeftString;
    String mBottomLeftString;
    String mBottomRightString;
    Sprite mTopLineSprite;
    Sprite mFillSprite;
    Sprite mGroupSprite;
    bool mGroup = false;
    TextTickerView* mTopTicker = nullptr;
    TextTickerView* mCenterTicker = nullptr;
};
