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
    VnFixed mModelViewMatrix[16] = {VnFixed(1), VnFixed(0), VnFixed(0), VnFixed(0),
                                    VnFixed(0), VnFixed(1), VnFixed(0), VnFixed(0),
                                    VnFixed(0), VnFixed(0), VnFixed(1), VnFixed(0),
                                    VnFixed(0), VnFixed(0), VnFixed(0), VnFixed(1)};
};
