#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/Bitmap.h"
#include "graphics/GL.h"

namespace test {

// A direct-colour RGBA8888 bitmap with its own texture, made on first use from the texels a
// subclass fills in and deleted with the bitmap. Like a bitmap made at run time, it has no
// texture size until its texture is made. The texture is sampled with the nearest texel,
// so a drawn pixel shows exactly one texel. The rest of the bitmap interface does nothing:
// these bitmaps exist to be drawn.
class TextureBitmap : public Bitmap {
public:
    TextureBitmap(int width, int height, int textureWidth, int textureHeight)
        : mPaddedWidth(static_cast<int16_t>(textureWidth)),
          mPaddedHeight(static_cast<int16_t>(textureHeight)) {
        SetFlags(PixelFormat::RGBA8888);
        mWidth = mTotalWidth = static_cast<int16_t>(width);
        mHeight = mTotalHeight = static_cast<int16_t>(height);
    }
    ~TextureBitmap() override {
        if (mTexture > 0) {
            const auto name = static_cast<GLuint>(mTexture);
            gl::DeleteTextures(1, &name);
        }
    }

    int32_t GetTextureObject() override {
        if (mTexture < 0) {
            mTextureWidth = mPaddedWidth;
            mTextureHeight = mPaddedHeight;
            std::vector<uint8_t> texels(static_cast<size_t>(mTextureWidth) * mTextureHeight * 4, 0);
            FillTexels(texels);
            GLuint name = 0;
            gl::GenTextures(1, &name);
            gl::BindTexture(GL_TEXTURE_2D, name);
            gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
            gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, mTextureWidth, mTextureHeight, 0, GL_RGBA,
                           GL_UNSIGNED_BYTE, texels.data());
            mTexture = static_cast<int32_t>(name);
        }
        return mTexture;
    }
    void UseDefaultParameters() override {
        gl::BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(mTexture));
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    void SetRGBToConstantColor(Color888) override {}
    void SetRGBToBlack() override {}
    void SetRGBToWhite() override {}
    void SetSize(int16_t, int16_t) override {}
    void Clone(const Bitmap&) override {}
    void Duplicate(const Bitmap&) override {}
    void GetRGB(int32_t*, PixelFormat::Type, int, int, int, int, int, int) override {}
    const Palette* GetPalette() const override { return nullptr; }
    void SetPalette(const Palette*) override {}
    bool GetMipmapLevels(int) override { return false; }

protected:
    // Fills the texture's RGBA bytes, all zero on entry: texture width x height texels, the
    // first row of memory first.
    virtual void FillTexels(std::vector<uint8_t>& texels) const = 0;

    // The four bytes of image position (x, y), y down from the image's top, laid out as the
    // display context expects: the image's bottom row first, at the top of the padded height.
    uint8_t* ImageTexel(std::vector<uint8_t>& texels, int x, int y) const {
        const int row = mTextureHeight - 1 - y;
        return texels.data() + (static_cast<size_t>(row) * mTextureWidth + x) * 4;
    }

private:
    int16_t mPaddedWidth;
    int16_t mPaddedHeight;
};

// A bitmap of one texel in one colour: stretched over a quad, it fills it with that colour.
class OneColourBitmap : public TextureBitmap {
public:
    OneColourBitmap(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
        : TextureBitmap(1, 1, 1, 1), mTexel{r, g, b, a} {}

protected:
    void FillTexels(std::vector<uint8_t>& texels) const override {
        texels.assign(mTexel, mTexel + 4);
    }

private:
    uint8_t mTexel[4];
};

} // namespace test
