/*
 * Keeps the state of drawing queued meshes. Requests are ordered by their appearances, and
 * PrepareRenderingPhase loads a request's matrix and says how many passes its textures need.
 * ActivateRenderingPass then activates the appearance for each pass in turn, and Activate reloads
 * the matrix and rebinds everything from scratch.
 */
#include "graphics/RenderPass.h"

#include "graphics/GL.h"
#include "graphics/Texture2D.h"

int MeshRenderRequest::CompareTo(MeshRenderRequest const& other) const {
    // A null appearance compares as the default one, so requests without one sort with it.
    Appearance const& mine = appearance != nullptr ? *appearance : Appearance::GetDefault();
    Appearance const& theirs =
        other.appearance != nullptr ? *other.appearance : Appearance::GetDefault();
    return mine.CompareTo(theirs);
}

RenderStateImp::~RenderStateImp() {
    delete[] mBoundTextures;
}

void RenderStateImp::SetTextureUnitsCount(int count) {
    // Resizing drops every recorded binding: the new array is zero-filled, and a count of 0 or
    // below leaves no array.
    delete[] mBoundTextures;
    mTextureUnitCount = count > 0 ? count : 0;
    mBoundTextures = mTextureUnitCount > 0 ? new Texture*[mTextureUnitCount]() : nullptr;
}

namespace {

// Converts the 16 fixed-point values to floats and loads them, in the same element order, into
// GL's current matrix.
void LoadMatrix(VnFixed const* matrix) {
    GLfloat m[16];
    for (int i = 0; i < 16; ++i) {
        m[i] = matrix[i].ToFloat();
    }
    gl::LoadMatrixf(m);
}

} // namespace

int RenderStateImp::PrepareRenderingPhase(MeshRenderRequest const& request) {
    for (int i = 0; i < 16; ++i) {
        mModelViewMatrix[i] = request.modelViewMatrix[i];
    }
    LoadMatrix(mModelViewMatrix);
    mPreviousAppearance = mAppearance;
    mAppearance = request.appearance;
    const int textures = mAppearance != nullptr ? mAppearance->GetTextureCount() : 0;
    if (textures == 0 || mTextureUnitCount <= 0) {
        return 1;
    }
    // Ceiling division: 3 textures on 2 units give (3 + 1) / 2 = 2 passes.
    return (textures + mTextureUnitCount - 1) / mTextureUnitCount;
}

void RenderStateImp::ActivateRenderingPass(RenderState* state, int pass) {
    mPreviousPass = mCurrentPass;
    mCurrentPass = pass;
    if (mAppearance != nullptr) {
        // Pass 1 of 3 textures on 2 units starts at texture 2 and gets 3 - 2 = 1 texture.
        mPassFirstTexture = mTextureUnitCount * pass;
        const int left = mAppearance->GetTextureCount() - mPassFirstTexture;
        mPassTextureCount = left < mTextureUnitCount ? left : mTextureUnitCount;
    }
    Appearance::Activate(mPreviousAppearance, mAppearance, state, pass == 0);
}

bool RenderStateImp::Activate(RenderState* state) {
    LoadMatrix(mModelViewMatrix);
    // A previous pass of -1 never equals the current one, so Appearance::Activate goes ahead even
    // for a null appearance. The cleared bindings make every unit rebind.
    mPreviousPass = -1;
    mCurrentPass = 0;
    mPassFirstTexture = 0;
    for (int i = 0; i < mTextureUnitCount; ++i) {
        mBoundTextures[i] = nullptr;
    }
    Appearance::Activate(nullptr, mAppearance, state, true);
    return true;
}
