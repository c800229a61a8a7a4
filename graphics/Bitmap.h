#pragma once

#include "framework/ClassRecord.h"
#include "graphics/PixelFormat.h"

#include <cstdint>

class Package;
class Palette;

// An image the display context draws from an OpenGL ES texture. Before its texture is made,
// the pixels are prepared on the CPU (kept paletted or expanded to direct colour, a colour key
// turned into transparency, padded to a power-of-two texture with the rows bottom-up); the
// CPU copy is then dropped unless KeepPixelsFlag asks to keep it. An image larger than one
// texture is a main piece with a right and a lower extension piece, each a bitmap.
class Bitmap {
public:
    static constexpr int kTypeId = 21;

    // Bits of the flags word above the pixel format (bits 0-15).
    static constexpr int32_t FormatMask = 0xFFFF;
    static constexpr int32_t ColorKeyFlag = 1 << 17;
    static constexpr int32_t KeepPixelsFlag = 1 << 18;
    static constexpr int32_t AdditiveFlag = 1 << 19;

    // Told about every bitmap being destroyed, so that nothing keeps drawing from it (the 2D
    // batch drops its pending quads of that bitmap).
    using DestroyedListener = void (*)(const Bitmap* bitmap, void* user);
    // Draws a freshly loaded bitmap once on the main display context; installed by whoever
    // owns that context. Without one the load-time draw is skipped.
    using LoadDrawHook = void (*)(Bitmap& bitmap, void* user);

    Bitmap();
    virtual ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    virtual int GetTypeID() const { return kTypeId; }
    virtual ClassRecord const* GetClass() const;
    static ClassRecord const* AsClass();

    virtual void SetRGBToConstantColor(Color888 color) = 0;
    virtual void SetRGBToBlack() = 0;
    virtual void SetRGBToWhite() = 0;
    virtual void SetSize(int16_t width, int16_t height) = 0;
    virtual void Clone(const Bitmap& source) = 0;
    virtual void Duplicate(const Bitmap& source) = 0;
    virtual void GetRGB(int32_t* out, PixelFormat::Type format, int offset, int stride, int x,
                        int y, int w, int h) = 0;
    virtual const Palette* GetPalette() const = 0;
    virtual void SetPalette(const Palette* palette) = 0;
    virtual void SetIsBlendingColor(bool blending) { mIsBlendingColor = blending; }
    virtual void SetBlendingColor(const Color888& color) { mBlendingColor = color; }
    virtual void ReleaseTexture() {}
    virtual void InitOpenGLBitmap() {}
    virtual int32_t GetTextureObject() = 0;
    virtual bool GetMipmapLevels(int count) = 0;
    virtual void UseDefaultParameters() = 0;

    PixelFormat::Type GetPixelFormat() const {
        return static_cast<PixelFormat::Type>(mFlags & FormatMask);
    }
    int32_t GetFlags() const { return mFlags; }
    void SetFlags(int32_t flags) { mFlags = flags; }
    bool HasFlag(int32_t flag) const { return (mFlags & flag) != 0; }

    signed char* GetPixels() const { return mPixels; }
    uint8_t* GetAlphaPlane() const { return mAlphaPlane; }
    int32_t GetTexture() const { return mTexture; }
    bool OwnsTexture() const { return mOwnsTexture != 0; }
    bool OwnsPixels() const { return mOwnsPixels != 0; }
    int16_t GetWidth() const { return mWidth; }
    int16_t GetHeight() const { return mHeight; }
    int16_t GetTotalWidth() const { return mTotalWidth; }
    int16_t GetTotalHeight() const { return mTotalHeight; }
    void SetTotalSize(int16_t width, int16_t height) {
        mTotalWidth = width;
        mTotalHeight = height;
    }
    int16_t GetTextureWidth() const { return mTextureWidth; }
    int16_t GetTextureHeight() const { return mTextureHeight; }
    int16_t GetTextureWidthLog2() const { return mTextureWidthLog2; }
    int16_t GetTextureHeightLog2() const { return mTextureHeightLog2; }
    Bitmap* GetHorizontalExtension() const { return mHorizontalExtension; }
    Bitmap* GetVerticalExtension() const { return mVerticalExtension; }
    const Color888& GetColorKey() const { return mColorKey; }
    void SetColorKey(const Color888& key) { mColorKey = key; }
    bool IsBlendingColor() const { return mIsBlendingColor != 0; }
    const Color888& GetBlendingColor() const { return mBlendingColor; }
    int32_t GetFilter() const { return mFilter; }
    void SetFilter(int32_t filter) { mFilter = filter; }

    // Listeners of bitmap destruction (a few slots; false when all are taken).
    static bool AddDestroyedListener(DestroyedListener listener, void* user);
    static void RemoveDestroyedListener(DestroyedListener listener, void* user);
    static void SetLoadDrawHook(LoadDrawHook hook, void* user);

protected:
    // The load-time draw through the installed hook, if any.
    void DrawOnLoad();

    signed char* mPixels = nullptr;
    int32_t mTexture = -1;
    uint8_t mOwnsTexture = 0;
    int16_t mTextureWidthLog2 = 0;
    int16_t mTextureHeightLog2 = 0;
    int16_t mTextureWidth = 0;
    int16_t mTextureHeight = 0;
    Bitmap* mHorizontalExtension = nullptr;
    Bitmap* mVerticalExtension = nullptr;
    uint8_t* mAlphaPlane = nullptr;
    int16_t mTotalWidth = 0;
    int16_t mTotalHeight = 0;
    int16_t mWidth = 0;
    int16_t mHeight = 0;
    Color888 mColorKey;
    int32_t mFlags = 0;
    uint8_t mOwnsPixels = 1;
    uint8_t mReservedByte = 0;
    uint8_t mIsBlendingColor = 0;
    Color888 mBlendingColor;
    int32_t mFilter = 0;
};

// The bitmap of this system (package type 91): pixels, the prepared upload buffer, its
// palette, mipmap levels and texture.
class BitmapImplementor : public Bitmap {
public:
    static constexpr int kTypeId = 91;

    BitmapImplementor();
    ~BitmapImplementor() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    // Reads the package form, prepares and uploads the texture, and draws it once.
    void OnSerialize(Package& package);
    // The part of the package form from the width to the palette reference.
    void DoSerialize(Package& package);

    void SetRGBToConstantColor(Color888 color) override;
    void SetRGBToBlack() override;
    void SetRGBToWhite() override;
    void SetSize(int16_t width, int16_t height) override;
    void Clone(const Bitmap& source) override;
    void Duplicate(const Bitmap& source) override;
    void GetRGB(int32_t* out, PixelFormat::Type format, int offset, int stride, int x, int y, int w,
                int h) override;
    const Palette* GetPalette() const override { return mPalette; }
    void SetPalette(const Palette* palette) override;
    void SetIsBlendingColor(bool blending) override;
    void SetBlendingColor(const Color888& color) override;
    void ReleaseTexture() override;
    void InitOpenGLBitmap() override;
    int32_t GetTextureObject() override;
    bool GetMipmapLevels(int count) override;
    void UseDefaultParameters() override;
    virtual int32_t GetTextureObjectNoFail();
    virtual void PadTexture();
    virtual BitmapImplementor* CreateNewExtension() const;

    void PrepareGLPalettedTexture();
    void DePalettizeAndConvertColorKeyToAlpha();
    void Clean();

    // The OpenGL formats of the uploaded texture, stored by the texture manager.
    void SetGLFormats(int internalFormat, int format, int type) {
        mGLInternalFormat = internalFormat;
        mGLFormat = format;
        mGLType = type;
    }
    int GetGLInternalFormat() const { return mGLInternalFormat; }
    int GetGLFormat() const { return mGLFormat; }
    int GetGLType() const { return mGLType; }

    signed char* GetUploadBuffer() const { return mUploadBuffer; }
    int32_t GetUploadBufferSize() const { return mUploadSize; }
    PixelFormat::Type GetUploadFormat() const { return mUploadFormat; }
    // Mipmap level `level` (1 = half size), null when not built.
    const signed char* GetMipLevel(int level) const;

protected:
    // Releases the upload buffer unless it is the pixel block, and clears it.
    void ReleaseUploadBuffer();
    void ReleaseMipLevels();
    // Takes the pixel block as the upload buffer.
    void MovePixelsToUploadBuffer();
    // Bytes of the pixel block this bitmap's size and format describe.
    int32_t PixelBlockSize() const;
    // Whether the alpha plane lies inside the pixel block (kept package pixels).
    bool AlphaPlaneInPixels() const;
    // Releases the pixels and the alpha plane and clears both.
    void ReleasePixels();

    int mGLInternalFormat = 0;
    int mGLFormat = 0;
    int mGLType = 0;
    signed char** mMipLevels = nullptr;
    int32_t mMipLevelCount = 0;
    signed char* mUploadBuffer = nullptr;
    int32_t mUploadSize = 0;
    // Bytes of the 256-entry palette area in front of the texture rows (paletted uploads).
    int32_t mPaletteAreaSize = 0;
    // Set when the upload buffer was taken from the bitmap this one was cloned from: it is
    // never released through this bitmap.
    bool mSharesUploadBuffer = false;
    PixelFormat::Type mUploadFormat = PixelFormat::RGB565;
    const Palette* mPalette = nullptr;
};

// Registers the bitmap, atlas and palette classes in the object reader's type table.
void RegisterBitmapTypes();
