#include "graphics/MeshQueue.h"

#include <algorithm>

#include <GLES/gl.h>

#include "graphics/Camera.h"
#include "graphics/DisplayContext.h"
#include "graphics/GL.h"
#include "graphics/IndexBuffer.h"
#include "graphics/VertexBuffer.h"

MeshRenderRequest* MeshQueue::EnqueueMeshRenderRequest() {
    const int needed = mCount + 1;
    const int capacity = GetCapacity();
    if (needed > capacity) {
        // Grow by a whole step, or to exactly the needed count if that is more.
        const int grown = std::max(capacity + kGrowthStep, needed);
        const int added = grown - capacity;
        mBlocks.push_back(std::make_unique<MeshRenderRequest[]>(static_cast<size_t>(added)));
        MeshRenderRequest* block = mBlocks.back().get();
        mSlots.reserve(static_cast<size_t>(grown));
        for (int i = 0; i < added; ++i) {
            mSlots.push_back(block + i);
        }
        mOrder.resize(static_cast<size_t>(grown), nullptr);
    }
    MeshRenderRequest* request = mSlots[mCount];
    mOrder[mCount] = request;
    mCount = needed;
    return request;
}

void MeshQueue::Sort() {
    // Stable: requests of equal appearances keep the order they were queued in.
    auto begin = mOrder.begin();
    auto end = begin + mCount;
    std::stable_sort(begin, end, [](MeshRenderRequest const* a, MeshRenderRequest const* b) {
        return DisplayContext::MeshRenderRequestCompare(a, b) < 0;
    });
}

void MeshQueue::Flush(GLWindowImp* window) {
    if (mRenderState.GetTextureUnitsCount() == 0) {
        GLint units = 1;
        gl::GetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
        mRenderState.SetTextureUnitsCount(units > 0 ? units : 1);
    }
    if (mCount == 0) {
        return;
    }
    Sort();
    if (window != nullptr) {
        if (DisplayContext* context = window->GetDisplayContext()) {
            CompositingMode::SetZBufferActive(context->IsZBufferActive());
        }
        window->SetProjection();
    }
    gl::MatrixMode(GL_MODELVIEW);
    gl::DepthFunc(GL_LESS);
    mRenderState.Activate(&mRenderState);

    mPreviousVertices = nullptr;
    mPreviousIndices = nullptr;
    for (int i = 0; i < mCount; ++i) {
        MeshRenderRequest const& request = *mOrder[i];
        if (request.vertexBuffer != nullptr && request.indexBuffer != nullptr) {
            RenderMesh(request, window);
        }
    }
    mRenderState.SetAppearance(nullptr);
    mRenderState.Activate(&mRenderState);
    mCount = 0;
}

void MeshQueue::EnableLights(bool on, GLWindowImp* window, FQuaternion const& orientation) {
    if (!on) {
        gl::Disable(GL_LIGHTING);
        return;
    }
    gl::Enable(GL_LIGHTING);
    gl::Enable(GL_LIGHT0);
    // No light but the window's own: the scene ambient is black, and the vertex colours
    // are the material the light falls on.
    const GLfixed black[4] = {0, 0, 0, 0};
    gl::LightModelxv(GL_LIGHT_MODEL_AMBIENT, black);
    gl::Enable(GL_COLOR_MATERIAL);
    // The light follows this mesh's own orientation: the window's current model is the
    // last mesh drawn by the scene graph, not necessarily this one.
    window->UpdateLightDirectionForModel(orientation);
}

void MeshQueue::RenderMesh(MeshRenderRequest const& request, GLWindowImp* window) {
    const int passes = mRenderState.PrepareRenderingPhase(request);
    gl::DepthFunc(GL_LESS);
    const bool lit = request.lightable && window != nullptr;
    EnableLights(lit, window, request.modelOrientation);
    SimpleVertexBuffer* vertices = request.vertexBuffer;
    for (int pass = 0; pass < passes; ++pass) {
        mRenderState.ActivateRenderingPass(&mRenderState, pass);
        // A lit mesh takes its material from its colours: without colours of its own it
        // is white, not whatever colour GL held last.
        if (lit && !vertices->HasColorChannel(pass)) {
            vertices->SetDefaultColorChannel(pass);
            mPreviousVertices = nullptr;
        }
        vertices->UseVertexBuffer(mPreviousVertices, pass, &mRenderState, false);
        mPreviousVertices = vertices;
        request.indexBuffer->UseIndexBuffer(mPreviousIndices, false);
        mPreviousIndices = request.indexBuffer;
        // Later passes land on the surface the first laid down; the last pass leaves
        // the depth test as it found it.
        if (passes > 1) {
            gl::DepthFunc(pass + 1 < passes ? GL_LEQUAL : GL_LESS);
        }
    }
    // Units above 0 that the appearance used are switched off again with their
    // coordinate arrays, so the next mesh and the 2D drawing see one unit only.
    Appearance const* appearance = mRenderState.GetAppearance();
    const int textures = appearance != nullptr ? appearance->GetTextureCount() : 0;
    if (textures > 1) {
        const int units = std::min(mRenderState.GetTextureUnitsCount(), textures);
        for (int unit = units - 1; unit >= 1; --unit) {
            gl::ActiveTexture(GL_TEXTURE0 + unit);
            gl::ClientActiveTexture(GL_TEXTURE0 + unit);
            gl::Disable(GL_TEXTURE_2D);
            gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        // The arrays are bound again for the next mesh, even when it shares this buffer.
        mPreviousVertices = nullptr;
    }
    gl::ActiveTexture(GL_TEXTURE0);
    gl::ClientActiveTexture(GL_TEXTURE0);
    gl::Disable(GL_LIGHTING);
}
