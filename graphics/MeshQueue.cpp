#include "graphics/MeshQueue.h"

#include <algorithm>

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

    SimpleVertexBuffer* previousVertices = nullptr;
    IndexBuffer const* previousIndices = nullptr;
    bool lit = false;
    for (int i = 0; i < mCount; ++i) {
        MeshRenderRequest const& request = *mOrder[i];
        if (request.vertexBuffer == nullptr || request.indexBuffer == nullptr) {
            continue;
        }
        const int passes = mRenderState.PrepareRenderingPhase(request);
        if (request.lightable && window != nullptr) {
            gl::Enable(GL_LIGHTING);
            gl::Enable(GL_LIGHT0);
            // The light follows this mesh's own orientation: the window's current model is
            // the last mesh drawn by the scene graph, not necessarily this one.
            window->UpdateLightDirectionForModel(request.modelOrientation);
            lit = true;
        } else if (lit || i == 0) {
            gl::Disable(GL_LIGHTING);
            lit = false;
        }
        for (int pass = 0; pass < passes; ++pass) {
            mRenderState.ActivateRenderingPass(&mRenderState, pass);
            request.vertexBuffer->UseVertexBuffer(previousVertices, pass, &mRenderState, false);
            previousVertices = request.vertexBuffer;
            request.indexBuffer->UseIndexBuffer(previousIndices, false);
            previousIndices = request.indexBuffer;
            if (passes > 1) {
                gl::DepthFunc(pass + 1 < passes ? GL_LEQUAL : GL_LESS);
            }
        }
    }
    if (lit) {
        gl::Disable(GL_LIGHTING);
    }
    mRenderState.SetAppearance(nullptr);
    mRenderState.Activate(&mRenderState);
    mCount = 0;
}
