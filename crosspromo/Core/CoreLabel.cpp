/*
 * Renders a label's text into an alpha texture and draws it as a centred, rotated quad with
 * fixed-function GL. Setters that change the pixels set mPixelsDirty, and Draw rebuilds the
 * texture on its next call. Colour, alpha, centre and rotation affect only the draw, not the
 * texture.
 */
#include "crosspromo/Core/CoreLabel.h"

#include <algorithm>
#include <cmath>

#include "crosspromo/Core/CoreFontFace.h"
#include "crosspromo/OpenGLSupport/CoreGL.h"

namespace moregames {

int NextPowerOfTwo(int v) {
    int p = 1;
    // For example, 300 gives 512, 5000 stops at 4096, and 0 or 1 gives 1.
    while (p < v && p < 4096) {
        p <<= 1;
    }
    return p;
}

namespace {

constexpr float kShadowOffsetY = -1.0f;

} // namespace

MoreGames_Label::~MoreGames_Label() {
    ReleaseTexture();
}

void MoreGames_Label::ReleaseTexture() {
    if (mTexture != 0) {
        GLuint name = mTexture;
        glDeleteTextures(1, &name);
        mTexture = 0;
    }
    // Marking the pixels dirty makes the next Draw create the texture again.
    mPixelsDirty = true;
}

void MoreGames_Label::SetText(const char16_t* text, uint32_t units) {
    // The label is marked dirty even when the text is unchanged.
    mText.assign(text, text + units);
    mPixelsDirty = true;
}

void MoreGames_Label::SetFont(uint32_t fontId, float size) {
    if (fontId != mFontId || size != mFontSize) {
        mFontId = fontId;
        mFontSize = size;
        mPixelsDirty = true;
    }
}

void MoreGames_Label::SetTextColor(float r, float g, float b, float a) {
    mTextColor[0] = r;
    mTextColor[1] = g;
    mTextColor[2] = b;
    mTextColor[3] = a;
}

void MoreGames_Label::SetShadowColor(float r, float g, float b, float a) {
    mShadowColor[0] = r;
    mShadowColor[1] = g;
    mShadowColor[2] = b;
    mShadowColor[3] = a;
    mHasShadow = true;
}

void MoreGames_Label::SetAlignment(int alignment) {
    if (alignment != mAlignment) {
        mAlignment = alignment;
        mPixelsDirty = true;
    }
}

void MoreGames_Label::SetBounds(float width, float height) {
    if (width != mWidth || height != mHeight) {
        mWidth = width;
        mHeight = height;
        mPixelsDirty = true;
    }
}

void MoreGames_Label::SizeWithFont(float width, float height, float& outWidth,
                                   float& outHeight) const {
    outWidth = 0.0f;
    outHeight = 0.0f;
    CoreFontFace* face = CoreFontFace::Get(mFontId);
    if (face == nullptr || mText.empty()) {
        return;
    }
    const TextLayout layout =
        face->Layout(mText.data(), static_cast<uint32_t>(mText.size()), mFontSize, width, height);
    // Rounded up to whole pixels.
    outWidth = std::ceil(layout.width);
    outHeight = std::ceil(layout.height);
}

void MoreGames_Label::Rebuild() {
    // Bounds are rounded up and clamped to 0..2048 pixels; dirty is cleared first so a zero-sized
    // label is not rebuilt on every draw.
    mPixelWidth = std::clamp(static_cast<int>(std::ceil(mWidth)), 0, 2048);
    mPixelHeight = std::clamp(static_cast<int>(std::ceil(mHeight)), 0, 2048);
    mPixelsDirty = false;
    if (mPixelWidth == 0 || mPixelHeight == 0) {
        return;
    }
    std::vector<uint8_t> coverage(static_cast<size_t>(mPixelWidth) * mPixelHeight, 0);
    if (CoreFontFace* face = CoreFontFace::Get(mFontId)) {
        const TextLayout layout = face->Layout(mText.data(), static_cast<uint32_t>(mText.size()),
                                               mFontSize, mWidth, mHeight);
        face->Rasterise(layout, mFontSize, mAlignment, coverage.data(), mPixelWidth, mPixelHeight,
                        0.0f, 0.0f);
    }
    // The texture is padded to power-of-two sides, with the text in the top-left corner and zeros
    // elsewhere; Draw samples only the filled part.
    const int tw = NextPowerOfTwo(mPixelWidth);
    const int th = NextPowerOfTwo(mPixelHeight);
    std::vector<uint8_t> texels(static_cast<size_t>(tw) * th, 0);
    for (int y = 0; y < mPixelHeight; ++y) {
        std::copy_n(coverage.data() + static_cast<size_t>(y) * mPixelWidth, mPixelWidth,
                    texels.data() + static_cast<size_t>(y) * tw);
    }
    if (mTexture == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        mTexture = name;
    }
    glBindTexture(GL_TEXTURE_2D, mTexture);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are tightly packed bytes; without this, a texture 1 or 2 texels wide would be read with
    // 4-byte row padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // An alpha-only texture: the drawn colour comes from glColor4f, and the coverage acts as
    // alpha.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, tw, th, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
    mTextureWidth = tw;
    mTextureHeight = th;
}

void MoreGames_Label::Draw(float alpha) {
    if (mPixelsDirty) {
        Rebuild();
    }
    if (mTexture == 0 || mPixelWidth == 0 || mPixelHeight == 0) {
        return;
    }
    const float w = static_cast<float>(mPixelWidth);
    const float h = static_cast<float>(mPixelHeight);
    // The texture coordinates of the filled part: 300 pixels in a 512 texture give a u of about
    // 0.586.
    const float u = w / static_cast<float>(mTextureWidth);
    const float v = h / static_cast<float>(mTextureHeight);
    const GLfloat coords[] = {0, 0, u, 0, u, v, 0, 0, u, v, 0, v};
    glPushMatrix();
    glTranslatef(mCenterX, mCenterY, 0.0f);
    // GL takes degrees, so the radians are converted.
    glRotatef(mRotation * 180.0f / static_cast<float>(M_PI), 0.0f, 0.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, mTexture);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    const float a = std::clamp(mAlpha * alpha, 0.0f, 1.0f);
    // Two triangles centred on the origin, so the translate and rotate above place and turn the
    // label about its centre.
    auto quad = [&](float ox, float oy, const float* colour) {
        const float x0 = -w / 2 + ox;
        const float y0 = -h / 2 + oy;
        const GLfloat vertices[] = {x0, y0, x0 + w, y0,     x0 + w, y0 + h,
                                    x0, y0, x0 + w, y0 + h, x0,     y0 + h};
        glVertexPointer(2, GL_FLOAT, 0, vertices);
        glColor4f(colour[0], colour[1], colour[2], colour[3] * a);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    };
    // The shadow is drawn first so the text quad covers it; a shadow with zero alpha is skipped.
    if (mHasShadow && mShadowColor[3] != 0.0f) {
        quad(0.0f, kShadowOffsetY, mShadowColor);
    }
    quad(0.0f, 0.0f, mTextColor);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glPopMatrix();
}

} // namespace moregames
