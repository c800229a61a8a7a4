/*
 * Loads bitmaps from a package and turns their pixels into OpenGL textures. OnSerialize reads the
 * header, blending colour and pixel block, splitting three-byte-alpha formats into colour and
 * alpha planes. InitOpenGLBitmap then builds an upload buffer, pads it to power-of-two sides and
 * hands it to the texture manager. An upload buffer shared through Clone and a texture borrowed
 * from another bitmap are never freed by the borrower, and KeepPixelsFlag keeps the upload buffer
 * after the texture is made. Four global listener slots hear of each destroyed bitmap, and one
 * global hook draws each bitmap once it is loaded.
 */
#include "graphics/Bitmap.h"

#include "framework/ObjectManager.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "graphics/BitmapMap.h"
#include "graphics/Blitters.h"
#include "graphics/GL.h"
#include "graphics/Palette.h"
#include "graphics/RepalettizedBitmap.h"
#include "graphics/TextureManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A destruction listener and its user pointer; a slot with a null listener is free.
struct DestroyedSlot {
    Bitmap::DestroyedListener listener = nullptr;
    void* user = nullptr;
};
constexpr int kDestroyedSlots = 4;
// One table shared by all bitmaps: AddDestroyedListener fails once all four slots hold listeners.
DestroyedSlot gDestroyed[kDestroyedSlots];

// A single global hook; each SetLoadDrawHook call replaces the previous hook and user pointer.
Bitmap::LoadDrawHook gLoadDraw = nullptr;
void* gLoadDrawUser = nullptr;

// The formats whose colour plane is RGB555 or RGB565 with a separate alpha byte plane.
bool IsThreeByteAlpha(PixelFormat::Type t) {
    return t == PixelFormat::RGBA5558 || t == PixelFormat::RGBA5658;
}

// A zero-filled heap block (null for a size of 0 or less).
signed char* NewBlock(int64_t size) {
    // The trailing () value-initialises the array, so every byte starts zero; padding, palette
    // areas and skipped pixels rely on untouched bytes being zero.
    return size > 0 ? new signed char[static_cast<size_t>(size)]() : nullptr;
}

// The largest power-of-two texture side this system makes.
constexpr int kMaxTextureSide = 16384;

// A downcast checked through the class records: a Bitmap whose class is not BitmapImplementor or
// derived from it gives null, which Clone and Duplicate treat as nothing to copy.
const BitmapImplementor* AsImplementor(const Bitmap& bitmap) {
    if (IsKindOf(bitmap.GetClass(), BitmapImplementor::AsClass())) {
        return static_cast<const BitmapImplementor*>(&bitmap);
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Bitmap

Bitmap::Bitmap() = default;

// Every registered listener gets the dying bitmap; by the time this base destructor runs the
// derived parts are already destroyed, so only the address is meaningful to it.
Bitmap::~Bitmap() {
    for (const DestroyedSlot& slot : gDestroyed) {
        if (slot.listener != nullptr) {
            slot.listener(this, slot.user);
        }
    }
}

ClassRecord const* Bitmap::AsClass() {
    // Bitmap is the root of this hierarchy, so its record links to no parent.
    return LinkClass(kTypeId, nullptr);
}
ClassRecord const* Bitmap::GetClass() const {
    return AsClass();
}

// Takes the first free slot; registering the same pair twice fills two slots and it is then called
// twice per destruction.
bool Bitmap::AddDestroyedListener(DestroyedListener listener, void* user) {
    for (DestroyedSlot& slot : gDestroyed) {
        if (slot.listener == nullptr) {
            slot.listener = listener;
            slot.user = user;
            return true;
        }
    }
    return false;
}

// Clears every slot holding this exact pair, so duplicates go together; an unregistered pair
// changes nothing.
void Bitmap::RemoveDestroyedListener(DestroyedListener listener, void* user) {
    for (DestroyedSlot& slot : gDestroyed) {
        if (slot.listener == listener && slot.user == user) {
            slot = DestroyedSlot{};
        }
    }
}

void Bitmap::SetLoadDrawHook(LoadDrawHook hook, void* user) {
    gLoadDraw = hook;
    gLoadDrawUser = user;
}

// Runs at the end of OnSerialize, after the texture is made; with no hook set nothing happens.
void Bitmap::DrawOnLoad() {
    if (gLoadDraw != nullptr) {
        gLoadDraw(*this, gLoadDrawUser);
    }
}

// ---------------------------------------------------------------------------------------------
// BitmapImplementor

BitmapImplementor::BitmapImplementor() {
    // The format starts as RGB565 until loading or Duplicate overwrite mFlags.
    mFlags = PixelFormat::RGB565;
}

BitmapImplementor::~BitmapImplementor() {
    // Clean releases the texture before the mip levels, upload buffer and pixels, then the palette
    // and both extensions.
    Clean();
}

ClassRecord const* BitmapImplementor::AsClass() {
    return LinkClass(kTypeId, Bitmap::AsClass());
}
ClassRecord const* BitmapImplementor::GetClass() const {
    return AsClass();
}

int32_t BitmapImplementor::PixelBlockSize() const {
    // Counted in 32 bits from the 16-bit sides; a zero or negative area means no block.
    const int32_t count = int32_t{mWidth} * mHeight;
    if (count <= 0) {
        return 0;
    }
    const PixelFormat::Type format = GetPixelFormat();
    if (IsThreeByteAlpha(format)) {
        // With the alpha plane behind the colour plane the block holds both.
        const bool together =
            mPixels != nullptr && mAlphaPlane == reinterpret_cast<uint8_t*>(mPixels) + count * 2;
        return count * (together ? 3 : 2);
    }
    return count * PixelFormat::GetBytesPerPixel(format);
}

void BitmapImplementor::OnSerialize(Package& package) {
    // Loaded pixels are marked as not owned; Clone reads this flag to choose between copying the
    // pixels and sharing the prepared upload buffer.
    mOwnsPixels = 0;
    package.SerializeBytes(&mReservedByte, 1);
    package.SerializeBytes(&mIsBlendingColor, 1);
    // The three blending colour bytes are present in the stream only when the flag byte is
    // nonzero.
    if (mIsBlendingColor != 0) {
        package.SerializeBytes(&mBlendingColor.red, 1);
        package.SerializeBytes(&mBlendingColor.green, 1);
        package.SerializeBytes(&mBlendingColor.blue, 1);
    }
    // A failed read of size, format, key or pixels returns before the extensions are read, leaving
    // the bitmap without a texture.
    DoSerialize(package);
    if (package.IsReadFailing()) {
        return;
    }
    // The extension pieces are read as further Bitmap references, followed by the total size of
    // the image.
    mHorizontalExtension =
        static_cast<Bitmap*>(package.SerializePointer(Bitmap::kTypeId, true, false));
    mVerticalExtension =
        static_cast<Bitmap*>(package.SerializePointer(Bitmap::kTypeId, true, false));
    package.SerializeBytes(&mTotalWidth, 2);
    package.SerializeBytes(&mTotalHeight, 2);
    if (package.IsReadFailing()) {
        return;
    }
    // Texture creation and the load hook come only after every field is read, since both use the
    // sizes and the buffers built from them.
    InitOpenGLBitmap();
    DrawOnLoad();
}

void BitmapImplementor::DoSerialize(Package& package) {
    package.SerializeBytes(&mWidth, 2);
    package.SerializeBytes(&mHeight, 2);
    package.SerializeBytes(&mFlags, 4);
    if (HasFlag(ColorKeyFlag)) {
        package.SerializeBytes(&mColorKey.red, 1);
        package.SerializeBytes(&mColorKey.green, 1);
        package.SerializeBytes(&mColorKey.blue, 1);
    }
    if (package.IsReadFailing()) {
        return;
    }
    const PixelFormat::Type format = GetPixelFormat();
    const int bpp = PixelFormat::GetBytesPerPixel(format);
    // The row length is a 16-bit product; the block size is counted in 32 bits.
    const auto rowBytes = static_cast<int16_t>(mWidth * bpp);
    const int32_t n = int32_t{mHeight} * std::abs(int32_t{rowBytes});
    // A negative size or a row product that wrapped would leave the pixel block shorter than
    // the image every later step reads.
    if (mWidth < 0 || mHeight < 0 || bpp == 0 || n < int32_t{mWidth} * mHeight * bpp) {
        // Zeroed sides leave PixelBlockSize and the texture steps with an empty image.
        mWidth = mHeight = 0;
        package.FailLoad();
        return;
    }
    // The texture sides start equal to the image; PadTexture later rounds them up to powers of
    // two.
    mTextureWidth = mWidth;
    mTextureHeight = mHeight;

    signed char* block = nullptr;
    if (HasFlag(KeepPixelsFlag)) {
        // With KeepPixelsFlag the block is placed in the package's data area instead of the heap;
        // if placement gives null, loading returns before mPixels or the palette are set.
        block = static_cast<signed char*>(package.PlaceData(n));
        if (block == nullptr) {
            return;
        }
    } else {
        // A zero-sized image gets a null block and skips the byte read.
        block = NewBlock(n);
    }
    if (block != nullptr) {
        package.SerializeBytes(block, n);
    }
    mPixels = block;
    if (IsThreeByteAlpha(format) && block != nullptr) {
        const int32_t count = int32_t{mWidth} * mHeight;
        if (HasFlag(KeepPixelsFlag)) {
            // A kept block stays whole: the alpha plane is its last count bytes, right after the
            // colour plane, which PixelBlockSize and AlphaPlaneInPixels detect.
            mAlphaPlane = reinterpret_cast<uint8_t*>(block) + count * 2;
        } else {
            // A heap block is split into a colour block and a separate alpha block, each freed on
            // its own, and the combined block is released.
            mPixels = NewBlock(count * 2);
            std::memcpy(mPixels, block, static_cast<size_t>(count) * 2);
            mAlphaPlane = reinterpret_cast<uint8_t*>(NewBlock(count));
            std::memcpy(mAlphaPlane, block + count * 2, static_cast<size_t>(count));
            SafeReleaseBlock(block);
        }
    }
    // Type id 33 is the Palette class registered in RegisterBitmapTypes.
    mPalette = static_cast<const Palette*>(package.SerializePointer(33, false, false));
}

void BitmapImplementor::ReleaseUploadBuffer() {
    // Only a buffer the bitmap made for itself is freed: one that is still mPixels, or one shared
    // from a Clone source, is left alone.
    if (mUploadBuffer != nullptr && mUploadBuffer != mPixels && !mSharesUploadBuffer) {
        SafeReleaseBlock(mUploadBuffer);
    }
    mUploadBuffer = nullptr;
    mUploadSize = 0;
    mSharesUploadBuffer = false;
}

void BitmapImplementor::MovePixelsToUploadBuffer() {
    // The size is measured before mPixels is cleared, because PixelBlockSize reads it; the block
    // changes hands without a copy.
    const int32_t size = PixelBlockSize();
    ReleaseUploadBuffer();
    mUploadBuffer = mPixels;
    mUploadSize = size;
    mPaletteAreaSize = 0;
    mPixels = nullptr;
}

void BitmapImplementor::PrepareGLPalettedTexture() {
    // Any owned texture is dropped and mTexture set to -1 so GetTextureObjectNoFail uploads again.
    if (mOwnsTexture != 0) {
        ReleaseTexture();
    }
    mTexture = -1;
    mUploadFormat = GetPixelFormat();
    if (mPixels == nullptr) {
        // Already prepared (or sharing another bitmap's buffer): keep the upload buffer.
        return;
    }
    if (mPalette != nullptr) {
        const int32_t area = mPalette->NumBytesInFilledPalette();
        const int32_t count = int32_t{mWidth} * mHeight;
        // Upload layout: the filled palette area first, then one index byte per pixel; e.g. a
        // 1024-byte filled palette and a 16x16 image make a 1280-byte buffer.
        signed char* block = NewBlock(area + count);
        if (mPalette->GetEntries() != nullptr) {
            // Only the palette's real bytes are copied; the rest of the filled area stays zero
            // from NewBlock.
            std::memcpy(block, mPalette->GetEntries(),
                        static_cast<size_t>(std::min(mPalette->NumBytesInPalette(), area)));
        }
        if (count > 0) {
            std::memcpy(block + area, mPixels, static_cast<size_t>(count));
        }
        ReleaseUploadBuffer();
        mUploadBuffer = block;
        mUploadSize = area + count;
        mPaletteAreaSize = area;
        // The indices now live in the upload buffer, so the original pixels are freed.
        SafeReleaseBlock(mPixels);
    } else {
        MovePixelsToUploadBuffer();
    }
}

void BitmapImplementor::DePalettizeAndConvertColorKeyToAlpha() {
    if (mPixels == nullptr) {
        return;
    }
    if (mPalette == nullptr) {
        mUploadFormat = GetPixelFormat();
        MovePixelsToUploadBuffer();
        return;
    }
    // Keyed images convert to RGBA5551, which has an alpha bit, and others to RGB565; the key is
    // passed to ConvertPixel in the palette's entry format.
    const bool keyed = HasFlag(ColorKeyFlag);
    const PixelFormat::Type target = keyed ? PixelFormat::RGBA5551 : PixelFormat::RGB565;
    const PixelFormat::Type entryFormat = mPalette->GetPixelFormat();
    signed char key[4] = {};
    if (keyed) {
        ConvertColor888(mColorKey, key, entryFormat);
    }
    const int32_t count = int32_t{mWidth} * mHeight;
    signed char* block = NewBlock(count * 2);
    const int entryBytes = mPalette->NumBytesPerColor();
    const signed char* entries = mPalette->GetEntries();
    for (int32_t i = 0; i < count; ++i) {
        const int k = static_cast<uint8_t>(mPixels[i]);
        // An index past the palette's entries has no colour: it stays a zero pixel.
        if (entries != nullptr && entryBytes > 0 && k < mPalette->GetCount()) {
            ConvertPixel(entries + k * entryBytes, entryFormat, block + i * 2, target, key, keyed);
        }
    }
    // With KeepPixelsFlag mPixels is left in place, so the indices stay available after
    // conversion.
    if (HasFlag(KeepPixelsFlag)) {
        ReleaseUploadBuffer();
    } else {
        SafeReleaseBlock(mPixels);
        ReleaseUploadBuffer();
    }
    mUploadBuffer = block;
    mUploadSize = count * 2;
    mPaletteAreaSize = 0;
    mUploadFormat = target;
}

void BitmapImplementor::PadTexture() {
    if (mUploadBuffer == nullptr) {
        return;
    }
    // Each side starts at 8 and doubles until it covers the image or reaches kMaxTextureSide; e.g.
    // a 100x20 image gets a 128x32 texture with logs 7 and 5.
    int width = 8, widthLog2 = 3;
    while (width < mWidth && width < kMaxTextureSide) {
        width *= 2;
        ++widthLog2;
    }
    int height = 8, heightLog2 = 3;
    while (height < mHeight && height < kMaxTextureSide) {
        height *= 2;
        ++heightLog2;
    }
    if (width < mWidth || height < mHeight) {
        // No texture this size: leave the buffer unpadded (the upload then fails cleanly).
        return;
    }
    mTextureWidth = static_cast<int16_t>(width);
    mTextureHeight = static_cast<int16_t>(height);
    mTextureWidthLog2 = static_cast<int16_t>(widthLog2);
    mTextureHeightLog2 = static_cast<int16_t>(heightLog2);

    const int b = PixelFormat::GetBytesPerPixel(mUploadFormat);
    const int64_t row = int64_t{width} * b;
    const int32_t p = mPaletteAreaSize;
    const int64_t size = p + row * height;
    signed char* block = NewBlock(size);
    if (p > 0) {
        std::memcpy(block, mUploadBuffer, static_cast<size_t>(std::min(p, mUploadSize)));
    }
    const int64_t imageRow = int64_t{mWidth} * b;
    // Image rows fill the bottom mHeight texture rows in reverse, source row 0 going to row height
    // - 1, and the rows above stay zero; e.g. a 100x20 image in a 32-row texture fills rows 12 to
    // 31.
    for (int r = height - mHeight; r < height; ++r) {
        const int64_t from = p + int64_t{height - 1 - r} * imageRow;
        if (from + imageRow > mUploadSize) {
            continue; // a short buffer leaves the rest of the texture zero
        }
        const signed char* in = mUploadBuffer + from;
        signed char* out = block + p + int64_t{r} * row;
        if (mUploadFormat == PixelFormat::RGB888) {
            for (int x = 0; x < mWidth; ++x) {
                // RGB888 pixels have their first and third bytes swapped.
                out[x * 3] = in[x * 3 + 2];
                out[x * 3 + 1] = in[x * 3 + 1];
                out[x * 3 + 2] = in[x * 3];
            }
        } else if (mUploadFormat == PixelFormat::RGBA8888) {
            for (int x = 0; x < mWidth; ++x) {
                // RGBA8888 pixels have all four bytes reversed.
                out[x * 4] = in[x * 4 + 3];
                out[x * 4 + 1] = in[x * 4 + 2];
                out[x * 4 + 2] = in[x * 4 + 1];
                out[x * 4 + 3] = in[x * 4];
            }
        } else {
            // Other formats copy each row unchanged; the padding columns on the right stay zero.
            std::memcpy(out, in, static_cast<size_t>(imageRow));
        }
    }
    ReleaseUploadBuffer();
    mUploadBuffer = block;
    mUploadSize = static_cast<int32_t>(size);
    mPaletteAreaSize = p;
}

int32_t BitmapImplementor::GetTextureObjectNoFail() {
    if (mTexture == -1) {
        // The upload uses the padded power-of-two sides from the log fields; a result of -1 leaves
        // mTexture at -1, so a later GetTextureObject tries again with the same buffer.
        const int32_t name = GLTextureManager::Get()->LoadTexture(
            this, mUploadBuffer, 1 << mTextureWidthLog2, 1 << mTextureHeightLog2, mUploadFormat);
        if (name != -1) {
            mTexture = name;
            mOwnsTexture = 1;
            // Without KeepPixelsFlag the upload buffer goes once the texture exists; a kept buffer
            // lets SetPalette and GetMipmapLevels work later.
            if (!HasFlag(KeepPixelsFlag)) {
                ReleaseUploadBuffer();
            }
        }
    }
    return mTexture;
}

void BitmapImplementor::InitOpenGLBitmap() {
    // Indexed formats keep their indices and palette for upload; other formats go through
    // conversion, which for a bitmap without a palette just moves the pixels over.
    if (PixelFormat::IsIndexed(GetPixelFormat())) {
        PrepareGLPalettedTexture();
    } else {
        DePalettizeAndConvertColorKeyToAlpha();
    }
    // Padding works on the buffer the previous step built, and the upload needs the padded sides,
    // so this order is required.
    PadTexture();
    GetTextureObjectNoFail();
}

int32_t BitmapImplementor::GetTextureObject() {
    if (mTexture == -1) {
        // A buffer still present (kept, shared or left by a failed upload) is uploaded directly;
        // otherwise preparation runs again from mPixels.
        if (mUploadBuffer != nullptr) {
            GetTextureObjectNoFail();
        } else {
            InitOpenGLBitmap();
        }
    }
    return mTexture;
}

void BitmapImplementor::ReleaseTexture() {
    // A texture borrowed through Clone has mOwnsTexture 0 and is left loaded, with mTexture
    // unchanged.
    if (mOwnsTexture != 0 && mTexture != -1) {
        GLTextureManager::Get()->UnloadTexture(static_cast<unsigned int>(mTexture));
        mTexture = -1;
        mOwnsTexture = 0;
    }
}

void BitmapImplementor::UseDefaultParameters() {
    // With no texture, texture 0 is bound; mFilter 1 selects linear filtering and any other value
    // nearest.
    gl::BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(mTexture == -1 ? 0 : mTexture));
    const GLint filter = mFilter == 1 ? GL_LINEAR : GL_NEAREST;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    switch (mUploadFormat) {
    // These formats always blend with source alpha and one minus source alpha.
    case PixelFormat::RGBA5551:
    case PixelFormat::I8_RGBA5551:
    case PixelFormat::A8:
        gl::Disable(GL_ALPHA_TEST);
        gl::Enable(GL_BLEND);
        gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case PixelFormat::RGBA8888:
    case PixelFormat::I8_RGBA8888:
    // These formats blend additively when AdditiveFlag is set, normally otherwise.
    case PixelFormat::RGBA4444:
        gl::Disable(GL_ALPHA_TEST);
        gl::BlendFunc(GL_SRC_ALPHA, HasFlag(AdditiveFlag) ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        gl::Enable(GL_BLEND);
        break;
    // Formats without alpha turn both blending and alpha testing off.
    default:
        gl::Disable(GL_BLEND);
        gl::Disable(GL_ALPHA_TEST);
        break;
    }
}

// Frees each level block and the slot array; a count of 0 makes GetMipLevel return null.
void BitmapImplementor::ReleaseMipLevels() {
    for (int32_t i = 0; i < mMipLevelCount; ++i) {
        SafeReleaseBlock(mMipLevels[i]);
    }
    delete[] mMipLevels;
    mMipLevels = nullptr;
    mMipLevelCount = 0;
}

const signed char* BitmapImplementor::GetMipLevel(int level) const {
    if (mMipLevels == nullptr || level < 1 || level > mMipLevelCount) {
        return nullptr;
    }
    // Level 1 is the first reduced level, stored at index 0; level 0 is the texture itself and
    // gives null.
    return mMipLevels[level - 1];
}

bool BitmapImplementor::GetMipmapLevels(int count) {
    GetTextureObject();
    // RGBA8888 textures get no levels here.
    if (mUploadFormat == PixelFormat::RGBA8888) {
        return false;
    }
    // Example: a 128x32 texture (logs 7 and 5) allows 4 levels, the last one 8x2.
    const int maxLevels = std::min(mTextureWidthLog2, mTextureHeightLog2) - 1;
    const int n = std::min(count, maxLevels);
    // Existing levels are reused when the last non-null slot is level n.
    if (mMipLevels != nullptr) {
        int last = -1;
        for (int i = 0; i < std::min(maxLevels, mMipLevelCount); ++i) {
            if (mMipLevels[i] != nullptr) {
                last = i;
            }
        }
        if (last == n - 1) {
            return true;
        }
    }
    // Unpack alignment 1 lets rows of any byte width upload.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int internalFormat = 0, format = 0, type = 0;
    GetGLPixelFormats(mUploadFormat, internalFormat, format, type);
    if (maxLevels <= 0) {
        return true;
    }
    // Levels are made from the kept upload buffer, and only RGB565 can be halved.
    if (mUploadBuffer == nullptr || mTexture == -1 || mUploadFormat != PixelFormat::RGB565 ||
        mUploadSize < int32_t{mTextureWidth} * mTextureHeight * 2) {
        return false;
    }
    ReleaseMipLevels();
    // The slot array is sized for every possible level, though only the first n get blocks; the
    // rest stay null.
    mMipLevels = new signed char*[static_cast<size_t>(maxLevels)]();
    mMipLevelCount = maxLevels;
    gl::BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(mTexture));
    for (int k = 1; k <= n; ++k) {
        const int w = mTextureWidth >> k;
        const int h = mTextureHeight >> k;
        signed char* level = NewBlock(int64_t{w} * h * 2);
        mMipLevels[k - 1] = level;
        BlitParams params;
        params.dst = reinterpret_cast<uint16_t*>(level);
        params.dstWidth = static_cast<int16_t>(w);
        params.dstHeight = static_cast<int16_t>(h);
        // Each level is made from the one above: level 1 from the padded upload buffer with the
        // full texture pitch, later levels from the previous block, the source always twice the
        // destination's sides.
        params.src = k == 1 ? static_cast<const void*>(mUploadBuffer) : mMipLevels[k - 2];
        params.srcWidth = static_cast<int16_t>(2 * w);
        params.srcHeight = static_cast<int16_t>(2 * h);
        params.srcPitch = static_cast<int16_t>(k == 1 ? mTextureWidth : 2 * w);
        params.dstPitch = static_cast<int16_t>(w);
        params.scaleX = 0x8000;
        params.scaleY = 0x8000;
        params.opacity = 255;
        Blitters::Blit(PixelFormat::RGB565, params);
        // Each level is uploaded to the bound texture at mip index k as soon as it is built.
        gl::TexImage2D(GL_TEXTURE_2D, k, internalFormat, w, h, 0, static_cast<GLenum>(format),
                       static_cast<GLenum>(type), level);
    }
    return true;
}

void BitmapImplementor::SetPalette(const Palette* palette) {
    mPalette = palette;
    // Only a kept paletted upload buffer can take the new colours; without one the palette
    // is used when the texture is next prepared.
    if (palette == nullptr || mUploadBuffer == nullptr || !PixelFormat::IsIndexed(mUploadFormat) ||
        mPaletteAreaSize <= 0 || palette->NumBytesInFilledPalette() != mPaletteAreaSize) {
        return;
    }
    // The new palette's bytes overwrite the palette area at the start of the buffer in place.
    if (palette->GetEntries() != nullptr) {
        std::memcpy(mUploadBuffer, palette->GetEntries(),
                    static_cast<size_t>(std::min(palette->NumBytesInPalette(), mPaletteAreaSize)));
    }
    if (mTexture != -1) {
        // A full upload is the palette area plus one byte per texel of the padded texture; a
        // shorter buffer is not re-sent.
        const int32_t size = mPaletteAreaSize + int32_t{mTextureWidth} * mTextureHeight;
        if (size > mUploadSize) {
            return;
        }
        gl::BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(GetTextureObjectNoFail()));
        // The whole buffer, palette first, is re-sent with the stored GL internal format.
        gl::CompressedTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLenum>(mGLInternalFormat),
                                 mTextureWidth, mTextureHeight, 0, size, mUploadBuffer);
    }
}

void BitmapImplementor::SetIsBlendingColor(bool blending) {
    // The extension pieces get the same setting first, so every piece of the image matches.
    if (mHorizontalExtension != nullptr) {
        mHorizontalExtension->SetIsBlendingColor(blending);
    }
    if (mVerticalExtension != nullptr) {
        mVerticalExtension->SetIsBlendingColor(blending);
    }
    mIsBlendingColor = blending ? 1 : 0;
}

void BitmapImplementor::SetBlendingColor(const Color888& color) {
    if (mHorizontalExtension != nullptr) {
        mHorizontalExtension->SetBlendingColor(color);
    }
    if (mVerticalExtension != nullptr) {
        mVerticalExtension->SetBlendingColor(color);
    }
    mBlendingColor = color;
}

void BitmapImplementor::SetRGBToConstantColor(Color888 color) {
    const PixelFormat::Type format = GetPixelFormat();
    if (mPixels == nullptr) {
        return;
    }
    // RGB565 and RGBA5658 go through the blitter with replaceRGB in place, source and destination
    // both this bitmap's planes.
    if (format == PixelFormat::RGB565 || format == PixelFormat::RGBA5658) {
        BlitParams params;
        params.dst = reinterpret_cast<uint16_t*>(mPixels);
        params.dstAlpha = mAlphaPlane;
        params.dstWidth = mWidth;
        params.dstHeight = mHeight;
        params.src = mPixels;
        params.srcAlpha = mAlphaPlane;
        params.srcWidth = mWidth;
        params.srcHeight = mHeight;
        params.replaceRGB = true;
        params.color = color;
        params.opacity = 255;
        params.dstPitch = mWidth;
        params.srcPitch = mWidth;
        Blitters::Blit(format, params);
        return;
    }
    // Indexed formats and the other split-alpha format are left unchanged.
    if (PixelFormat::IsIndexed(format) || IsThreeByteAlpha(format)) {
        return;
    }
    const int bpp = PixelFormat::GetBytesPerPixel(format);
    const int32_t count = int32_t{mWidth} * mHeight;
    for (int32_t i = 0; i < count; ++i) {
        color.ConvertToPixelFormat(mPixels + i * bpp, format, true);
    }
}

void BitmapImplementor::SetRGBToBlack() {
    const PixelFormat::Type format = GetPixelFormat();
    // Alpha formats are skipped unless they use 24 bits per pixel; the fill covers width x height
    // x colour bytes from the start of mPixels.
    if (mPixels == nullptr ||
        (PixelFormat::HasAlpha(format) && PixelFormat::GetBitsPerPixel(format) != 24)) {
        return;
    }
    std::memset(mPixels, 0,
                static_cast<size_t>(int32_t{mWidth} * mHeight *
                                    PixelFormat::GetColorBytesPerPixel(format)));
}

void BitmapImplementor::SetRGBToWhite() {
    const PixelFormat::Type format = GetPixelFormat();
    if (mPixels == nullptr ||
        (PixelFormat::HasAlpha(format) && PixelFormat::GetBitsPerPixel(format) != 24)) {
        return;
    }
    std::memset(mPixels, 0xFF,
                static_cast<size_t>(int32_t{mWidth} * mHeight *
                                    PixelFormat::GetColorBytesPerPixel(format)));
}

// Negative sides clamp to 0; both the image and total sizes change, and the old pixels are
// dropped, not scaled.
void BitmapImplementor::SetSize(int16_t width, int16_t height) {
    if (width < 0) {
        width = 0;
    }
    if (height < 0) {
        height = 0;
    }
    mWidth = mTotalWidth = width;
    mHeight = mTotalHeight = height;
    const PixelFormat::Type format = GetPixelFormat();
    const int32_t count = int32_t{width} * height;
    // New pixels start zero, so an upload never sends uninitialised memory.
    if (IsThreeByteAlpha(format)) {
        // A separate alpha plane is freed here; one inside the pixel block goes with that block
        // below.
        if (!AlphaPlaneInPixels()) {
            SafeReleaseBlock(mAlphaPlane);
        }
        mAlphaPlane = reinterpret_cast<uint8_t*>(NewBlock(count));
        SafeReleaseBlock(mPixels);
        mPixels = NewBlock(count * 2);
    } else {
        SafeReleaseBlock(mPixels);
        mPixels =
            NewBlock(int64_t{height} * (int32_t{width} * PixelFormat::GetBytesPerPixel(format)));
    }
}

bool BitmapImplementor::AlphaPlaneInPixels() const {
    if (mAlphaPlane == nullptr || mPixels == nullptr) {
        return false;
    }
    const auto* start = reinterpret_cast<const uint8_t*>(mPixels);
    // The range includes the address right after the colour plane, where DoSerialize puts the
    // plane in a kept block.
    return mAlphaPlane >= start && mAlphaPlane <= start + int32_t{mWidth} * mHeight * 2;
}

void BitmapImplementor::ReleasePixels() {
    // A plane inside the pixel block is cleared first so the block is not freed twice.
    if (AlphaPlaneInPixels()) {
        mAlphaPlane = nullptr;
    }
    SafeReleaseBlock(mPixels);
    SafeReleaseBlock(mAlphaPlane);
}

void BitmapImplementor::Clone(const Bitmap& source) {
    const BitmapImplementor* src = AsImplementor(source);
    if (src == nullptr || src == this) {
        return;
    }
    mReservedByte = src->mReservedByte;
    // Only owned pixels are released; loaded pixels have mOwnsPixels 0.
    if (mOwnsPixels != 0) {
        ReleasePixels();
    }
    mWidth = src->mWidth;
    mHeight = src->mHeight;
    mOwnsPixels = src->mOwnsPixels;
    mFlags = src->mFlags;
    mColorKey = src->mColorKey;
    mFilter = src->mFilter;
    ReleaseUploadBuffer();
    const int32_t count = int32_t{mWidth} * mHeight;
    if (src->mOwnsPixels != 0) {
        mPixels = nullptr;
        mAlphaPlane = nullptr;
        if (src->mPixels != nullptr) {
            // Split formats copy colour and alpha planes into separate blocks, so the copy owns an
            // alpha plane of its own.
            if (IsThreeByteAlpha(GetPixelFormat())) {
                mPixels = NewBlock(count * 2);
                std::memcpy(mPixels, src->mPixels, static_cast<size_t>(count) * 2);
                if (src->mAlphaPlane != nullptr) {
                    mAlphaPlane = reinterpret_cast<uint8_t*>(NewBlock(count));
                    std::memcpy(mAlphaPlane, src->mAlphaPlane, static_cast<size_t>(count));
                }
            } else {
                const int32_t size = count * PixelFormat::GetBytesPerPixel(GetPixelFormat());
                mPixels = NewBlock(size);
                if (size > 0) {
                    std::memcpy(mPixels, src->mPixels, static_cast<size_t>(size));
                }
            }
        }
    } else {
        // The pixels belong to the source's package: share its prepared buffer, never free it.
        mPixels = nullptr;
        mUploadBuffer = src->mUploadBuffer;
        mUploadSize = src->mUploadSize;
        mPaletteAreaSize = src->mPaletteAreaSize;
        mSharesUploadBuffer = mUploadBuffer != nullptr;
        mUploadFormat = src->mUploadFormat;
    }
    // Extensions are deep-copied through CreateNewExtension; the old extension is released only
    // when the source has one.
    if (src->mHorizontalExtension != nullptr) {
        SafeRelease(mHorizontalExtension);
        BitmapImplementor* extension = CreateNewExtension();
        extension->Clone(*src->mHorizontalExtension);
        mHorizontalExtension = extension;
    }
    if (src->mVerticalExtension != nullptr) {
        SafeRelease(mVerticalExtension);
        BitmapImplementor* extension = CreateNewExtension();
        extension->Clone(*src->mVerticalExtension);
        mVerticalExtension = extension;
    }
    mTotalWidth = src->mTotalWidth;
    mTotalHeight = src->mTotalHeight;
    mTextureWidth = src->mTextureWidth;
    mTextureHeight = src->mTextureHeight;
    mTextureWidthLog2 = src->mTextureWidthLog2;
    mTextureHeightLog2 = src->mTextureHeightLog2;
    // When neither side keeps pixels the source's texture name is borrowed; mOwnsTexture 0 keeps
    // ReleaseTexture from unloading it.
    if (!HasFlag(KeepPixelsFlag) && !src->HasFlag(KeepPixelsFlag)) {
        ReleaseTexture();
        mGLInternalFormat = src->mGLInternalFormat;
        mGLFormat = src->mGLFormat;
        mGLType = src->mGLType;
        mUploadFormat = src->mUploadFormat;
        mTexture = src->mTexture;
        mOwnsTexture = 0;
    }
}

void BitmapImplementor::Duplicate(const Bitmap& source) {
    const BitmapImplementor* src = AsImplementor(source);
    if (src == nullptr || src == this) {
        return;
    }
    mReservedByte = src->mReservedByte;
    mOwnsPixels = src->mOwnsPixels;
    mFlags = src->mFlags;
    // SetSize allocates zeroed planes of the source's size in the copied format before the pixels
    // are copied in.
    SetSize(src->mWidth, src->mHeight);
    const PixelFormat::Type format = GetPixelFormat();
    if (src->mPixels != nullptr && mPixels != nullptr) {
        // RGB565 goes through the blitter, reading rows at the source's width.
        if (format == PixelFormat::RGB565) {
            BlitParams params;
            params.dst = reinterpret_cast<uint16_t*>(mPixels);
            params.dstWidth = mWidth;
            params.dstHeight = mHeight;
            params.src = src->mPixels;
            params.srcWidth = mWidth;
            params.srcHeight = mHeight;
            params.opacity = 255;
            params.dstPitch = mWidth;
            params.srcPitch = src->mWidth;
            Blitters::Blit(format, params);
        } else {
            const int32_t count = int32_t{mWidth} * mHeight;
            const int colorBytes =
                IsThreeByteAlpha(format) ? 2 : PixelFormat::GetBytesPerPixel(format);
            std::memcpy(mPixels, src->mPixels, static_cast<size_t>(count) * colorBytes);
            if (mAlphaPlane != nullptr && src->mAlphaPlane != nullptr) {
                std::memcpy(mAlphaPlane, src->mAlphaPlane, static_cast<size_t>(count));
            }
        }
    }
    if (src->mHorizontalExtension != nullptr) {
        SafeRelease(mHorizontalExtension);
        // Duplicated extensions are plain BitmapImplementor objects, not made through
        // CreateNewExtension.
        auto* extension = new BitmapImplementor;
        extension->Duplicate(*src->mHorizontalExtension);
        mHorizontalExtension = extension;
    }
    if (src->mVerticalExtension != nullptr) {
        SafeRelease(mVerticalExtension);
        auto* extension = new BitmapImplementor;
        extension->Duplicate(*src->mVerticalExtension);
        mVerticalExtension = extension;
    }
    mTotalWidth = src->mTotalWidth;
    mTotalHeight = src->mTotalHeight;
}

void BitmapImplementor::GetRGB(int32_t* out, PixelFormat::Type /*format*/, int offset, int stride,
                               int x, int y, int w, int h) {
    const PixelFormat::Type own = GetPixelFormat();
    if (out == nullptr || mPixels == nullptr ||
        (own != PixelFormat::RGB565 && own != PixelFormat::RGBA5658)) {
        return;
    }
    // The rectangle is read from this piece only: rows of this piece's width.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > mWidth || y + h > mHeight) {
        return;
    }
    const auto* colours = reinterpret_cast<const uint16_t*>(mPixels);
    // Each pixel becomes 0xAARRGGBB, with alpha 255 when there is no alpha plane.
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            const int32_t i = int32_t{y + row} * mWidth + x + column;
            const uint32_t p = colours[i];
            const uint32_t alpha = mAlphaPlane != nullptr ? mAlphaPlane[i] : 255u;
            // Each 5- or 6-bit channel is widened to 8 bits with its low bits set: 0x1F gives 255,
            // while 0 gives 7 for red and blue and 3 for green.
            const uint32_t red = (((p >> 11) & 0x1F) << 3) | 7;
            const uint32_t green = (((p >> 5) & 0x3F) << 2) | 3;
            const uint32_t blue = ((p & 0x1F) << 3) | 7;
            out[offset + row * stride + column] =
                static_cast<int32_t>((alpha << 24) | (red << 16) | (green << 8) | blue);
        }
    }
}

BitmapImplementor* BitmapImplementor::CreateNewExtension() const {
    // Clone makes its extension pieces through this; here a plain BitmapImplementor.
    return new BitmapImplementor;
}

void BitmapImplementor::Clean() {
    ReleaseTexture();
    ReleaseMipLevels();
    ReleaseUploadBuffer();
    ReleasePixels();
    SafeRelease(mPalette);
    SafeRelease(mHorizontalExtension);
    SafeRelease(mVerticalExtension);
}

// ---------------------------------------------------------------------------------------------

void RegisterBitmapTypes() {
    // Palette goes under type id 33, the id DoSerialize reads palette references with.
    TypeTable::RegisterClass<Palette>(33);
    TypeTable::RegisterSizeOnly<Bitmap>(Bitmap::kTypeId);
    TypeTable::RegisterClass<BitmapImplementor>(BitmapImplementor::kTypeId, Bitmap::kTypeId);
    // The second argument names the parent id: RepalettizedBitmap derives from BitmapImplementor,
    // which derives from Bitmap.
    TypeTable::RegisterClass<RepalettizedBitmap>(RepalettizedBitmap::kTypeId,
                                                 BitmapImplementor::kTypeId);
    TypeTable::RegisterClass<BitmapMap>(BitmapMap::kTypeId);
    TypeTable::RegisterClass<BitmapMapBlob>(BitmapMapBlob::kTypeId);
    // Link the class records so that is-a tests work before any object exists.
    RepalettizedBitmap::AsClass();
    BitmapMap::AsClass();
}
