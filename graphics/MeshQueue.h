#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/RenderPass.h"

class GLWindowImp;

// The queue of mesh render requests of one frame. Camera windows fill it while the scene
// graph draws; a flush sorts the requests by appearance and draws them in passes through
// the render state. Slots are reused from frame to frame, so a steady scene queues
// without allocating; the queue grows by kGrowthStep slots at a time and never shrinks.
// A slot keeps its address for the life of the queue.
class MeshQueue {
public:
    static constexpr int kGrowthStep = 32;

    MeshQueue() = default;
    MeshQueue(MeshQueue const&) = delete;
    MeshQueue& operator=(MeshQueue const&) = delete;

    // The next free slot (fields left from an earlier frame; the caller sets them all).
    MeshRenderRequest* EnqueueMeshRenderRequest();
    int GetCount() const { return mCount; }
    // The number of slots allocated.
    int GetCapacity() const { return static_cast<int>(mSlots.size()); }
    MeshRenderRequest const& GetRequest(int i) const { return *mOrder[i]; }
    // Drops the queued requests without drawing them.
    void Clear() { mCount = 0; }

    // Orders the queued requests by appearance (stable: equal appearances keep queue order).
    void Sort();
    // Sorts and draws every queued request, then empties the queue. The window (when
    // given) loads its projection and viewport first and lights lightable meshes.
    void Flush(GLWindowImp* window);

    // The render state (texture units as the device reports them, set on first flush).
    RenderStateImp& GetRenderState() { return mRenderState; }
    // Forces the number of texture units (a device with fewer units draws more passes).
    void SetTextureUnitsCount(int count) { mRenderState.SetTextureUnitsCount(count); }

private:
    // Draws one request in as many passes as its appearance needs, then switches off the
    // texture units above 0 it used and the lighting.
    void RenderMesh(MeshRenderRequest const& request, GLWindowImp* window);
    void EnableLights(bool on, GLWindowImp* window, FQuaternion const& orientation);

    // Each growth allocates one block of default-constructed slots; earlier blocks stay where
    // they are, so requests already handed out remain valid.
    std::vector<std::unique_ptr<MeshRenderRequest[]>> mBlocks;
    std::vector<MeshRenderRequest*> mSlots;
    std::vector<MeshRenderRequest*> mOrder;
    int mCount = 0;
    RenderStateImp mRenderState;
    // The buffers the previous mesh of this flush bound (rebound only when they differ).
    SimpleVertexBuffer* mPreviousVertices = nullptr;
    IndexBuffer const* mPreviousIndices = nullptr;
};
