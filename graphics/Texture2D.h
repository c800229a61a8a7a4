#pragma once

#include <cstdint>

#include <GLES/gl.h>

#include "framework/Matrix.h"
#include "framework/TimeControlled.h"

class Bitmap;
class Node;
class Package;

// A texture of an appearance: the bitmap, environment, filtering, mipmap and wrap flags.
// The GL texture name belongs to the bitmap; the texture keeps a copy once it asked for it.
// Package type id of a texture class this system reserves but does not build (it only
// sizes package buffers).
constexpr int kIndexedTextureTypeId = 103;

class Texture : public TimeControlled {
public:
    static constexpr int kTypeId = 48;
    enum Filtering { kNearest = 0, kLinear = 1 };
    enum MipmapLevel { kBaseLevel = 0, kNearestLevel = 1, kLinearLevel = 2 };
    enum Environment { kReplace = 0, kModulate = 1, kDecal = 2, kBlend = 3 };

    Texture() = default;
    ~Texture() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    virtual FVec3 const* GetTextureTranslation() const { return nullptr; }
    // The texture matrix, or null for none.
    virtual FMat44 const* GetTextureTransformation() const { return nullptr; }

    void OnSerialize(Package& package);

    void SetImage(Bitmap* image) { mImage = image; }
    Bitmap* GetImage() const { return mImage; }
    void SetFiltering(MipmapLevel level, Filtering filtering) {
        mFlags =
            static_cast<uint8_t>((mFlags & ~0x38) | ((level & 3) << 4) | ((filtering & 1) << 3));
    }
    Filtering GetFiltering() const { return static_cast<Filtering>((mFlags >> 3) & 1); }
    int GetMipmapMode() const { return (mFlags >> 4) & 3; }
    void SetEnvironment(Environment environment) {
        mFlags = static_cast<uint8_t>((mFlags & ~7) | (environment & 7));
    }
    int GetEnvironment() const { return mFlags & 7; }
    void SetRepeat(bool s, bool t) {
        mFlags = static_cast<uint8_t>((mFlags & 0x3f) | (s ? 0x40 : 0) | (t ? 0x80 : 0));
    }
    uint8_t GetFlags() const { return mFlags; }
    uint8_t const* GetBlendColour() const { return mBlendColour; }

    // Whether the bitmap is colour keyed (cut out by the alpha test rather than blended).
    bool IsColorKeyed() const;
    // The GL texture name, created, bound and set up on first use; 0 without a bitmap.
    GLuint GetTextureObject() const;
    // Sets the filters of the bound texture.
    void SetFilteringParameters() const;
    // Order by GL texture name (names are created as needed).
    bool LessThan(Texture const& other) const {
        return GetTextureObject() < other.GetTextureObject();
    }

    // Sets on the active unit what differs between previous and next.
    static void Activate(Texture const* previous, Texture const* next, bool force);

private:
    void SetWrap() const;
    void SetEnvironmentMode() const;

    uint8_t mBlendColour[3] = {255, 255, 255};
    Bitmap* mImage = nullptr;
    mutable uint8_t mFlags = 0xC0;
    int8_t mMipmapLevels = -1;
    mutable GLuint mTextureObject = 0;
};

// A texture whose coordinates move with a translation, a rotation and a scaling node.
class AnimatedTexture : public Texture {
public:
    static constexpr int kTypeId = 102;

    AnimatedTexture() = default;
    ~AnimatedTexture() override = default;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    // T x R x S of the three nodes, recomputed on every call.
    FMat44 const* GetTextureTransformation() const override;

    void OnSerialize(Package& package);

    void SetNodes(Node* translation, Node* rotation, Node* scaling) {
        mTranslation = translation;
        mRotation = rotation;
        mScaling = scaling;
    }

private:
    mutable FMat44 mMatrix = FMat44::Identity();
    Node* mTranslation = nullptr;
    Node* mRotation = nullptr;
    Node* mScaling = nullptr;
};
