#pragma once

#include <cstdint>

#include "graphics/Selection.h"

class Bitmap;
class Font;
class Sprite;
class String;
class Text;

// One row of a list menu, built in code: a background picture shown while the row is
// selected (child 0, so no subtype look restyles a text of it), a line at its bottom, and four
// texts: top-left, centre-left, bottom-left and bottom-right. The top-left text takes the
// selected font while the row is selected and the unselected one otherwise (group rows always
// the unselected one). Pictures and fonts come from the list-rows package; a missing one
// leaves that part out. The row owns its texts, pictures' sprites and captions; deleting the
// row deletes them. Main thread only.
class ListMenuSelection : public Selection {
public:
    static constexpr uint32_t kRowsPackage = 0x40008;
    static constexpr int16_t kWidth = 320;
    static constexpr int16_t kHeight = 60;

    ListMenuSelection();
    ~ListMenuSelection() override;

    // Creates the parts at the row's size (the fonts and pictures of the rows package).
    virtual void InitializeLayout();
    virtual void SetLayoutSize() { SetSize(kWidth, kHeight); }
    virtual const Font* GetTopLeftTextFont() const;
    // Applies the selected or unselected look.
    virtual void UpdateLayout();

    // Each setter takes the caption (owned from then on; null empties the text).
    void SetTopLeftTextString(String* text);
    void SetCenterLeftTextString(String* text);
    void SetBottomLeftTextString(String* text);
    void SetBottomRightTextString(String* text);
    void SetUnselectedFont(const Font* font) { mUnselectedFont = font; }
    void SetSelectedFont(const Font* font) { mSelectedFont = font; }
    const Font* GetUnselectedFont() const { return mUnselectedFont; }
    const Font* GetSelectedFont() const { return mSelectedFont; }
    void SetGroupSelection(bool group) { mGroup = group; }
    bool IsGroupSelection() const { return mGroup; }
    // Shows and attaches a part, or hides and detaches it.
    void SetComponentPresenceInSelection(Component* part, bool present);

    Text* GetTopLeftText() const { return mTopLeft; }
    Text* GetCenterLeftText() const { return mCenterLeft; }
    Text* GetBottomLeftText() const { return mBottomLeft; }
    Text* GetBottomRightText() const { return mBottomRight; }

protected:
    Text* NewText(int16_t x, int16_t y, int16_t width, int16_t height, const Font* font,
                  int alignment);

private:
    Sprite* mBackground = nullptr;
    Sprite* mLine = nullptr;
    Text* mTopLeft = nullptr;
    Text* mCenterLeft = nullptr;
    Text* mBottomLeft = nullptr;
    Text* mBottomRight = nullptr;
    const Font* mUnselectedFont = nullptr;
    const Font* mSelectedFont = nullptr;
    bool mGroup = false;
};
