#pragma once

#include <cstdint>

#include "framework/FixedPoint.h"
#include "framework/Quaternion.h"
#include "graphics/RenderState.h"

class IndexBuffer;
class SimpleVertexBuffer;
class Texture;

// One queued mesh: geometry, appearance, lightable flag and its model-view matrix.
// Queue slots are reused frame after frame; the camera window overwrites every field.
struct MeshRenderRequest {
    SimpleVertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    bool lightable = false;
    VnFixed modelViewMatrix[16] = {VnFixed(1), VnFixed(0), VnFixed(0), VnFixed(0),
                                   VnFixed(0), VnFixed(1), VnFixed(0), VnFixed(0),
                                   VnFixed(0), VnFixed(0), VnFixed(1), VnFixed(0),
                                   VnFixed(0), VnFixed(0), VnFixed(0), VnFixed(1)};
    Appearance* appearance = nullptr;
    // The orientation of the mesh's model transform, which points the light of a lit mesh.
    FQuaternion modelOrientation{VnFixed(1), VnFixed(0), VnFixed(0), VnFixed(0)};

    void SetAppearance(Appearance* a) { appearance = a; }
    // Ordering of the appearances (a missing one counts as the default appearance).
    int CompareTo(MeshRenderRequest const& other) const;
};

// The render state of the mesh queue: the appearance in effect and the one before, the
// texture bound on each unit, the rendering pass and the model-view matrix being drawn.
// An appearance with more textures than units is drawn in several passes.
class RenderStateImp {
public:
    RenderStateImp() = default;
    ~RenderStateImp();
    RenderStateImp(RenderStateImp const&) = delete;
    RenderStateImp& operator=(RenderStateImp const&) = delete;

    void SetTextureUnitsCount(int count);
    int GetTextureUnitsCount() const { return mTextureUnitCount; }

    void SetAppearance(Appearance* appearance) { mAppearance = appearance; }
    Appearance* GetAppearance() const { return mAppearance; }

    // Loads the request's matrix and takes its appearance; returns the number of passes.
    int PrepareRenderingPhase(MeshRenderRequest const& request);
    // Activates the appearance for a pass (force on pass 0).
    void ActivateRenderingPass(RenderState* state, int pass);
    // Resets to the current appearance in full (start and end of a flush).
    bool Activate(RenderState* state);

    int GetCurrentPass() const { return mCurrentPass; }
    int GetPreviousPass() const { return mPreviousPass; }
    int GetPassFirstTexture() const { return mPassFirstTexture; }
    int GetPassTextureCount() const { return mPassTextureCount; }
    Texture* GetBoundTexture(int unit) const {
        return unit >= 0 && unit < mTextureUnitCount ? mBoundTextures[unit] : nullptr;
    }
    void SetBoundTexture(int unit, Texture* texture) {
        if (unit >= 0 && unit < mTextureUnitCount) {
            mBoundTextures[unit] = texture;
        }
    }

    // Texture units an appearance's own set-up bound and programmed (one bit per unit): their
    // texture environment (combiners, environment colour) is not the framework's until the
    // next plain appearance puts it back. Units bound through
    // Appearance::ActivateTextureUnitAndBindTexture are noted as touched.
    void NoteUnitTouched(int unit) {
        if (unit >= 0 && unit < 32) {
            mTouchedUnits |= 1u << unit;
        }
    }
    void ClearTouchedUnits() { mTouchedUnits = 0; }
    uint32_t GetTouchedUnits() const { return mTouchedUnits; }
    void AddCustomEnvironmentUnits(uint32_t units) { mCustomEnvironmentUnits |= units; }
    // The units to put back, forgotten once taken.
    uint32_t TakeCustomEnvironmentUnits() {
        const uint32_t units = mCustomEnvironmentUnits;
        mCustomEnvironmentUnits = 0;
        return units;
    }

    // Whether the last activated pass drew with the keyed compositing mode.
    bool WasLastPassKeyed() const { return mLastPassKeyed; }
    void SetLastPassKeyed(bool keyed) { mLastPassKeyed = keyed; }

private:
    Appearance* mAppearance = nullptr;
    Texture** mBoundTextures = nullptr;
    Appearance* mPreviousAppearance = nullptr;
    int mCurrentPass = 0;
    int mPreviousPass = 0;
    int mTextureUnitCount = 0;
    int mPassFirstTexture = 0;
    int mPassTextureCount = 0;
    bool mLastPassKeyed = false;
    uint32_t mTouchedUnits = 0;
    uint32_t mCustomEnvironmentUnits = 0;
    VnFixed mModelViewMatrix[16] = {VnFixed(1), VnFixed(0), VnFixed(0), VnFixed(0),
                                    VnFixed(0), VnFixed(1), VnFixed(0), VnFixed(0),
                                    VnFixed(0), VnFixed(0), VnFixed(1), VnFixed(0),
                                    VnFixed(0), VnFixed(0), VnFixed(0), VnFixed(1)};
};
