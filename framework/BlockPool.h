#pragma once

#include <cstddef>

// Small blocks for objects that are made and dropped by the ten thousand (the nodes of a JSON
// tree): sizes up to kMaxSize bytes, in classes of 16 bytes, carved from 64 KiB chunks and kept
// on a free list per class once released. Each thread has its own lists, so no lock is taken;
// a block released by another thread than the one that made it joins the releasing thread's
// list. Chunks are never handed back: the memory of the largest tree stays for the next one.
//
// Under AddressSanitizer every block is a plain heap allocation, so that misuse is still found.
class BlockPool {
public:
    static constexpr size_t kMaxSize = 256;

    // A block of at least `size` bytes (any size: larger ones come from the heap).
    static void* Allocate(size_t size);
    // Releases a block from Allocate with the same size; null is ignored.
    static void Release(void* block, size_t size);

    // The pool itself, whatever the build (Allocate and Release use it outside
    // AddressSanitizer builds).
    static void* AllocateFromPool(size_t size);
    static void ReleaseToPool(void* block, size_t size);
};

// Gives a class (and its subclasses, whose sizes reach operator delete through their virtual
// destructors) blocks of the pool.
#define BLOCK_POOL_ALLOCATED                                                                       \
    static void* operator new(size_t size) {                                                       \
        return BlockPool::Allocate(size);                                                          \
    }                                                                                              \
    static void operator delete(void* block, size_t size) {                                        \
        BlockPool::Release(block, size);                                                           \
    }
