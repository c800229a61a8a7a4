/*
 * Serves small blocks from 16 size classes. Each class keeps a singly linked free list that runs
 * through the released blocks themselves, and a request that finds its list empty is cut from the
 * thread's current 64 KiB chunk. Allocate and Release switch to the plain heap in AddressSanitizer
 * builds, while AllocateFromPool and ReleaseToPool always use the pool.
 */
#include "framework/BlockPool.h"

#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define BLOCK_POOL_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BLOCK_POOL_PLAIN_HEAP 1
#endif
#endif

namespace {

constexpr size_t kGranule = 16;
// 256 / 16 gives 16 classes: class 0 holds sizes 1 to 16, class 15 sizes 241 to 256.
constexpr size_t kClasses = BlockPool::kMaxSize / kGranule;
constexpr size_t kChunkSize = 65536;

struct FreeBlock {
    FreeBlock* next;
};

// Every chunk ever made, so that blocks still in use when a thread ends stay valid (and are
// known to leak checkers as reachable).
std::mutex gChunksLock;
std::vector<void*>* gChunks = nullptr;

void* NewChunk() {
    void* chunk = ::operator new(kChunkSize);
    std::lock_guard<std::mutex> hold(gChunksLock);
    if (gChunks == nullptr) {
        gChunks = new std::vector<void*>();
    }
    gChunks->push_back(chunk);
    return chunk;
}

struct Lists {
    FreeBlock* free[kClasses] = {};
    char* carve = nullptr; // the unused rest of the current chunk
    size_t left = 0;

    // A released block of the class is reused first. Otherwise the block is cut from the current
    // chunk. When the rest of that chunk is too small, a new chunk is started and the old rest is
    // never used.
    void* Take(size_t index) {
        if (FreeBlock* block = free[index]) {
            free[index] = block->next;
            return block;
        }
        const size_t size = (index + 1) * kGranule;
        if (left < size) {
            carve = static_cast<char*>(NewChunk());
            left = kChunkSize;
        }
        void* block = carve;
        carve += size;
        left -= size;
        return block;
    }
};

thread_local Lists tLists;

size_t ClassOf(size_t size) {
    // Rounds up to the granule: size 16 gives class 0, size 17 gives (17 + 15) / 16 - 1 = 1, the
    // 32-byte class.
    return (size + kGranule - 1) / kGranule - 1;
}

} // namespace

void* BlockPool::AllocateFromPool(size_t size) {
    // Zero and oversized requests go to the heap; Release must get the same size so that the block
    // goes back the same way.
    if (size == 0 || size > kMaxSize) {
        return ::operator new(size);
    }
    return tLists.Take(ClassOf(size));
}

void BlockPool::ReleaseToPool(void* block, size_t size) {
    if (block == nullptr) {
        return;
    }
    if (size == 0 || size > kMaxSize) {
        ::operator delete(block);
        return;
    }
    // The block's own first bytes hold the list link, which fits in the smallest class of 16
    // bytes.
    auto* free = static_cast<FreeBlock*>(block);
    const size_t index = ClassOf(size);
    free->next = tLists.free[index];
    tLists.free[index] = free;
}

#ifndef BLOCK_POOL_PLAIN_HEAP

void* BlockPool::Allocate(size_t size) {
    return AllocateFromPool(size);
}

void BlockPool::Release(void* block, size_t size) {
    ReleaseToPool(block, size);
}

#else

void* BlockPool::Allocate(size_t size) {
    return ::operator new(size);
}

void BlockPool::Release(void* block, size_t) {
    ::operator delete(block);
}

#endif
