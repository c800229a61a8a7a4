#pragma once

#include <cstdint>

#include "game/DataPool.h"
#include "gameplay/instruments/SustainedNoteNode.h"

// The pool of trail segments (1200), filled at construction. Generate hands out a node
// (null when the pool is exhausted); Free gives back a node with its whole chain, the last
// node first, each reset. Main thread only.
class SustainedNoteNodeGenerator {
public:
    static constexpr int32_t kCapacity = 1200;

    explicit SustainedNoteNodeGenerator(int32_t capacity = kCapacity) {
        mPool.Initialize(capacity);
    }
    virtual ~SustainedNoteNodeGenerator() = default;
    SustainedNoteNodeGenerator(const SustainedNoteNodeGenerator&) = delete;
    SustainedNoteNodeGenerator& operator=(const SustainedNoteNodeGenerator&) = delete;

    SustainedNoteNode* Generate() { return mPool.Acquire(); }
    void Free(SustainedNoteNode* node);
    const DataPool<SustainedNoteNode>& GetPool() const { return mPool; }

private:
    DataPool<SustainedNoteNode> mPool;
};
