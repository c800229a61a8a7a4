/*
 * Builds a bitmap that takes over another bitmap's pixels and either gives them a palette of its
 * own, with its own GL texture, or keeps the source's texture and tints it with a blending colour.
 * OnSerialize reads the source pointer and clones it. It then reads a one-byte flag followed by
 * either three colour bytes or a palette pointer. Only the palette form builds GL textures. In the
 * blending form, texture queries are forwarded to the source.
 */
#include "graphics/RepalettizedBitmap.h"

#include "framework/ObjectManager.h"
#include "framework/Package.h"
#include "graphics/Palette.h"

RepalettizedBitmap::RepalettizedBitmap() = default;

// The upload buffer fields are cleared before Clean runs.
RepalettizedBitmap::~RepalettizedBitmap() {
    SafeRelease(mSource);
    // The upload buffer is the source's: never released here.
    mUploadBuffer = nullptr;
    mUploadSize = 0;
    mSharesUploadBuffer = false;
    Clean();
}

ClassRecord const* RepalettizedBitmap::AsClass() {
    return LinkClass(kTypeId, BitmapImplementor::AsClass());
}
ClassRecord const* RepalettizedBitmap::GetClass() const {
    return AsClass();
}

void RepalettizedBitmap::OnSerialize(Package& package) {
    // The pixels come from the source through Clone, so they are marked as not owned.
    mOwnsPixels = 0;
    mSource = static_cast<Bitmap*>(package.SerializePointer(Bitmap::kTypeId, true, false));
    if (package.IsReadFailing()) {
        return;
    }
    // A null source skips Clone, but the flag and the colour or palette are still read.
    if (mSource != nullptr) {
        Clone(*mSource);
    }
    package.SerializeBytes(&mIsBlendingColor, 1);
    if (mIsBlendingColor != 0) {
        package.SerializeBytes(&mBlendingColor.red, 1);
        package.SerializeBytes(&mBlendingColor.green, 1);
        package.SerializeBytes(&mBlendingColor.blue, 1);
    } else {
        // Read as a package object of type 33 and used as this bitmap's palette.
        const auto* palette =
            static_cast<const Palette*>(package.SerializePointer(33, false, false));
        if (package.IsReadFailing()) {
            return;
        }
        SetPalette(palette);
    }
    if (package.IsReadFailing()) {
        return;
    }
    // The blending form builds no texture of its own; it uses the source's texture.
    if (mIsBlendingColor == 0) {
        InitOpenGLBitmap();
    }
    DrawOnLoad();
}

// The extensions get the palette before the bitmap itself.
void RepalettizedBitmap::SetPalette(const Palette* palette) {
    if (mHorizontalExtension != nullptr) {
        mHorizontalExtension->SetPalette(palette);
    }
    if (mVerticalExtension != nullptr) {
        mVerticalExtension->SetPalette(palette);
    }
    BitmapImplementor::SetPalette(palette);
}

// Indexed pixels become a GL paletted texture; other pixels are converted to direct colour, with
// the colour key turned into alpha. The texture object is then created at once, before the
// extensions.
void RepalettizedBitmap::InitOpenGLBitmap() {
    if (PixelFormat::IsIndexed(GetPixelFormat())) {
        PrepareGLPalettedTexture();
    } else {
        DePalettizeAndConvertColorKeyToAlpha();
    }
    GetTextureObjectNoFail();
    if (mHorizontalExtension != nullptr) {
        mHorizontalExtension->InitOpenGLBitmap();
    }
    if (mVerticalExtension != nullptr) {
        mVerticalExtension->InitOpenGLBitmap();
    }
}

int32_t RepalettizedBitmap::GetTextureObject() {
    if (mIsBlendingColor != 0 && mSource != nullptr) {
        return mSource->GetTextureObject();
    }
    return BitmapImplementor::GetTextureObject();
}

// If the source is a BitmapImplementor, its no-fail lookup is used; otherwise its plain
// GetTextureObject is used.
int32_t RepalettizedBitmap::GetTextureObjectNoFail() {
    if (mIsBlendingColor != 0 && mSource != nullptr) {
        if (IsKindOf(mSource->GetClass(), BitmapImplementor::AsClass())) {
            return static_cast<BitmapImplementor*>(mSource)->GetTextureObjectNoFail();
        }
        return mSource->GetTextureObject();
    }
    return BitmapImplementor::GetTextureObjectNoFail();
}

void RepalettizedBitmap::UseDefaultParameters() {
    if (mIsBlendingColor != 0 && mSource != nullptr) {
        mSource->UseDefaultParameters();
        return;
    }
    BitmapImplementor::UseDefaultParameters();
}

BitmapImplementor* RepalettizedBitmap::CreateNewExtension() const {
    return new RepalettizedBitmap;
}
