#pragma once

#include "graphics/Bitmap.h"

// A bitmap that reuses another bitmap's prepared pixels (package type 43): either with a
// palette of its own (its own texture made from the shared buffer), or as the source's
// texture tinted with a blending colour.
class RepalettizedBitmap : public BitmapImplementor {
public:
    static constexpr int kTypeId = 43;

    RepalettizedBitmap();
    ~RepalettizedBitmap() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    void OnSerialize(Package& package);

    void SetPalette(const Palette* palette) override;
    void InitOpenGLBitmap() override;
    int32_t GetTextureObject() override;
    int32_t GetTextureObjectNoFail() override;
    void UseDefaultParameters() override;
    void PadTexture() override {}
    BitmapImplementor* CreateNewExtension() const override;

    Bitmap* GetSource() const { return mSource; }

private:
    Bitmap* mSource = nullptr;
};
