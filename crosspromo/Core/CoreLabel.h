#pragma once

#include <cstdint>
#include <vector>

// A text label laid over the GL view, as the platform's labels are: a box (its bounds) placed
// by its centre and turned by its rotation, the text wrapped at words inside it in a font,
// size, colour and alignment (0 left, 1 centre, 2 right), centred vertically, with an optional
// shadow one point up, and an alpha. It draws itself (a textured quad of its rasterised text)
// into the current GL context in its superview's coordinates; the texture is remade only when
// something that changes the pixels changed. Release it with Release(), which also deletes its
// texture (in the current context).
namespace moregames {

// The side of a texture that holds v pixels: the least power of two at or above v, at most
// 4096.
int NextPowerOfTwo(int v);

class MoreGames_Label {
public:
    MoreGames_Label() = default;
    ~MoreGames_Label();
    MoreGames_Label(const MoreGames_Label&) = delete;
    MoreGames_Label& operator=(const MoreGames_Label&) = delete;

    void SetText(const char16_t* text, uint32_t units);
    const std::vector<char16_t>& GetText() const { return mText; }
    void SetFont(uint32_t fontId, float size);
    uint32_t GetFontId() const { return mFontId; }
    float GetFontSize() const { return mFontSize; }
    void SetTextColor(float r, float g, float b, float a);
    const float* GetTextColor() const { return mTextColor; }
    void SetShadowColor(float r, float g, float b, float a);
    const float* GetShadowColor() const { return mShadowColor; }
    bool HasShadow() const { return mHasShadow; }
    void SetAlignment(int alignment);
    int GetAlignment() const { return mAlignment; }
    void SetAlpha(float alpha) { mAlpha = alpha; }
    float GetAlpha() const { return mAlpha; }
    void SetCenter(float x, float y) {
        mCenterX = x;
        mCenterY = y;
    }
    float GetCenterX() const { return mCenterX; }
    float GetCenterY() const { return mCenterY; }
    void SetBounds(float width, float height);
    float GetBoundsWidth() const { return mWidth; }
    float GetBoundsHeight() const { return mHeight; }
    // Rotation in radians (positive turns clockwise on the y-down screen).
    void SetRotation(float radians) { mRotation = radians; }
    float GetRotation() const { return mRotation; }

    // The text's size in the label's font, wrapped at words into (width, height).
    void SizeWithFont(float width, float height, float& outWidth, float& outHeight) const;
    // Draws the label in the current context, its alpha times `alpha`.
    void Draw(float alpha);
    // Deletes the texture (in the current context).
    void ReleaseTexture();

private:
    void Rebuild();

    std::vector<char16_t> mText;
    uint32_t mFontId = 0;
    float mFontSize = 17.0f;
    float mTextColor[4] = {0, 0, 0, 1};
    float mShadowColor[4] = {0, 0, 0, 0};
    bool mHasShadow = false;
    int mAlignment = 0;
    float mAlpha = 1.0f;
    float mCenterX = 0.0f;
    float mCenterY = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mRotation = 0.0f;

    bool mPixelsDirty = true;
    uint32_t mTexture = 0;
    int mTextureWidth = 0;
    int mTextureHeight = 0;
    int mPixelWidth = 0;
    int mPixelHeight = 0;
};

} // namespace moregames
