#pragma once

#include <cstdint>

#include "framework/FixedPoint.h"
#include "framework/TimeControlled.h"

class Package;
class RenderStateImp;
class Texture;
// The render state handed to activations (the GL render state of the mesh queue).
using RenderState = RenderStateImp;

// Material: nothing is read or kept; activating resets the GL material.
class Material {
public:
    static constexpr int kTypeId = 45;

    Material() = default;
    void OnSerialize(Package&) {}
    // Sets specular and emission to (0, 0, 0, 1) and shininess to 0.
    static void Activate(Material const* previous, Material const* next, bool force);

private:
    // Package objects take whole 4-byte cells.
    uint8_t mReserved[4] = {0, 0, 0, 0};
};

// Culling, shading and perspective hint: one flags byte.
class GeometryMode {
public:
    static constexpr int kTypeId = 46;
    enum Culling { kCullNone = 0, kCullBack = 1, kCullFront = 2 };

    GeometryMode() = default;
    void OnSerialize(Package& package);

    int GetCulling() const { return mFlags & 3; }
    void SetCulling(int culling) { mFlags = static_cast<uint8_t>((mFlags & ~3) | (culling & 3)); }
    bool IsSmooth() const { return (mFlags & 4) != 0; }
    void SetSmooth(bool smooth) { SetBit(4, smooth); }
    bool IsPerspectiveNicest() const { return (mFlags & 0x20) != 0; }
    void SetPerspectiveNicest(bool nicest) { SetBit(0x20, nicest); }
    uint8_t GetFlags() const { return mFlags; }

    static void Activate(GeometryMode const* previous, GeometryMode const* next, bool force);

private:
    void SetBit(uint8_t bit, bool on) {
        mFlags = static_cast<uint8_t>(on ? (mFlags | bit) : (mFlags & ~bit));
    }
    uint8_t mFlags = 5;
    // Package objects take whole 4-byte cells.
    uint8_t mReserved[3] = {0, 0, 0};
};

// Linear or exponential fog.
class Fog {
public:
    static constexpr int kTypeId = 47;
    enum Mode { kLinear = 0, kExponential = 1 };

    Fog() = default;

    uint8_t colour[3] = {0, 0, 0};
    int32_t mode = kLinear;
    VnFixed end = VnFixed(1);
    VnFixed start = VnFixed(0);
    VnFixed density = VnFixed(1);

    static void Activate(Fog const* previous, Fog const* next, bool force);
};

// Alpha threshold, blending and the colour and depth switches.
class CompositingMode {
public:
    static constexpr int kTypeId = 49;
    enum BlendMode { kReplace = 0, kAlpha = 1, kAlphaAdd = 2, kModulate = 3, kModulateX2 = 4 };
    // Threshold keyed textures are cut at: 6553 / 65536.
    static constexpr float kKeyedThreshold = 6553.0f / 65536.0f;

    CompositingMode() = default;
    CompositingMode(CompositingMode const&) = default;
    void OnSerialize(Package& package);

    void SetBlending(BlendMode mode) { mFlags = static_cast<uint8_t>((mFlags & ~7) | (mode & 7)); }
    int GetBlending() const { return mFlags & 7; }
    void SetAlphaThreshold(VnFixed threshold) { mAlphaThreshold = threshold; }
    VnFixed GetAlphaThreshold() const { return mAlphaThreshold; }
    bool GetColorWrite() const { return (mFlags & 0x08) != 0; }
    bool GetDepthTest() const { return (mFlags & 0x10) != 0; }
    bool GetDepthWrite() const { return (mFlags & 0x20) != 0; }
    void SetColorWrite(bool on) { SetBit(0x08, on); }
    void SetDepthTest(bool on) { SetBit(0x10, on); }
    void SetDepthWrite(bool on) { SetBit(0x20, on); }

    // Whether the depth test may be switched (the z-buffer of the main display context is
    // active); set by whoever owns the display context.
    static void SetZBufferActive(bool active);
    static bool IsZBufferActive();

    // Keyed: blending off and the alpha test at the keyed threshold instead.
    static void Activate(CompositingMode const* previous, CompositingMode const* next, bool force,
                         bool keyed);

private:
    void SetBit(uint8_t bit, bool on) {
        mFlags = static_cast<uint8_t>(on ? (mFlags | bit) : (mFlags & ~bit));
    }
    VnFixed mAlphaThreshold = VnFixed(0);
    VnFixed mUnused0 = VnFixed(0);
    VnFixed mUnused1 = VnFixed(0);
    uint8_t mFlags = 0x38;
};

// How a mesh looks: layer, material, geometry mode, fog, compositing mode and up to two
// textures. The sub-objects are shared by pointer and released with the appearance.
class Appearance : public TimeControlled {
public:
    static constexpr int kTypeId = 44;

    Appearance() = default;
    // Shares every sub-object (no copies) and takes the layer.
    Appearance(Appearance const& other);
    ~Appearance() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    // True takes over the texture set-up of every pass.
    virtual bool SetupTextureUnits(RenderState*) const { return false; }

    void OnSerialize(Package& package);

    void SetCompositingMode(CompositingMode* mode) { mCompositingMode = mode; }
    void SetTexture(int unit, Texture* texture) {
        if (unit == 0 || unit == 1) {
            mTextures[unit] = texture;
        }
    }
    void SetMaterial(Material* material) { mMaterial = material; }
    void SetGeometryMode(GeometryMode* mode) { mGeometryMode = mode; }
    void SetFog(Fog* fog) { mFog = fog; }
    void SetLayer(int8_t layer) { mLayer = layer; }

    Texture* GetTexture(int unit) const {
        return unit == 0 || unit == 1 ? mTextures[unit] : nullptr;
    }
    int GetTextureCount() const { return (mTextures[0] != nullptr) + (mTextures[1] != nullptr); }
    CompositingMode* GetCompositingMode() const { return mCompositingMode; }
    GeometryMode* GetGeometryMode() const { return mGeometryMode; }
    Material* GetMaterial() const { return mMaterial; }
    Fog* GetFog() const { return mFog; }
    int8_t GetLayer() const { return mLayer; }

    // Draw order: lower layer first; then untextured before textured, then by texture name.
    int CompareTo(Appearance const& other) const;

    void ActivateTextureUnitAndBindTexture(int unit, Texture* texture, RenderState* state) const;

    // Sets the GL state in which next differs from previous (null: the default appearance).
    static void Activate(Appearance const* previous, Appearance const* next, RenderState* state,
                         bool force);
    // The appearance standing for a missing one.
    static Appearance const& GetDefault();

private:
    Material* mMaterial = nullptr;
    GeometryMode* mGeometryMode = nullptr;
    Fog* mFog = nullptr;
    Texture* mTextures[2] = {nullptr, nullptr};
    CompositingMode* mCompositingMode = nullptr;
    int8_t mLayer = 0;
};

// Adds the render state classes (appearance, material, geometry mode, fog, compositing mode,
// textures, vertex and index buffers) to the object reader's type table. Repeated calls
// are harmless.
void RegisterRenderStateTypes();
