/*
 * Keeps the session's allocation budget. Take puts a hidden header in front of each block that
 * holds the accounted total (the size plus 12) and adds that total to mUsed; MemFree reads it back
 * and subtracts it. MemAlloc reports passing the limit as fatal after the block is taken, while
 * MemTryAlloc asks Fits first and so never accounts a block that would pass it. The free functions
 * all go through the one global manager, which Core_MemoryInit replaces and Core_MemoryClose
 * destroys after recording what it still accounted.
 */
#include "crosspromo/Core/CoreMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "crosspromo/Core/CoreFatal.h"

namespace moregames {

namespace {

// The header in front of every block is accounted as 12 bytes; it takes 16 in memory so the
// caller's bytes keep the alignment of the system's blocks.
constexpr size_t kPhysicalHeader = 16;

Core_MemoryMgr* gCrs_MemMgr = nullptr;
uint32_t gUsedAtClose = 0;

// Reads the accounted total from the first four bytes of the header, so the block must have come
// from Take.
uint32_t& TotalOf(void* block) {
    return *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(block) - kPhysicalHeader);
}

} // namespace

void* Core_MemoryMgr::Take(uint32_t size) {
    // The sum is done in 64 bits so a size near UINT32_MAX cannot wrap; for example, size
    // 0xFFFFFFF8 gives a total above UINT32_MAX, and the answer is null.
    const uint64_t total = uint64_t{size} + kHeaderSize;
    if (total > UINT32_MAX) {
        return nullptr;
    }
    auto* raw = static_cast<uint8_t*>(std::malloc(size + kPhysicalHeader));
    if (raw == nullptr) {
        return nullptr;
    }
    // The header is zeroed and then only its first four bytes carry the total, which are the only
    // bytes GetMemSize and MemFree read.
    std::memset(raw, 0, kPhysicalHeader);
    *reinterpret_cast<uint32_t*>(raw) = static_cast<uint32_t>(total);
    uint8_t* block = raw + kPhysicalHeader;
    if (mFillEnabled) {
        std::memset(block, mFillByte, size);
    }
    mUsed += static_cast<uint32_t>(total);
    return block;
}

void* Core_MemoryMgr::MemAlloc(uint32_t size) {
    void* block = Take(size);
    // The block is already accounted when the limit is checked, so passing the limit is reported
    // here rather than prevented.
    if (block != nullptr && mUsed > mLimit) {
        Core_FatalAlert("MemAlloc: memory management problem.");
    }
    return block;
}

void* Core_MemoryMgr::MemTryAlloc(uint32_t size) {
    return Fits(size) ? Take(size) : nullptr;
}

uint32_t Core_MemoryMgr::GetMemSize(const void* block) const {
    if (block == nullptr) {
        std::printf("Warning: Attempt to read NULL pointer.\n");
        return 0;
    }
    // Take(100) accounts 112, so this answers 112 - 12 = 100.
    return TotalOf(const_cast<void*>(block)) - kHeaderSize;
}

void Core_MemoryMgr::MemFree(void* block) {
    if (block == nullptr) {
        std::printf("Warning: Attempt to free NULL pointer.\n");
        return;
    }
    const uint32_t total = TotalOf(block);
    // A total larger than what is accounted means the header does not match this manager's books.
    if (mUsed < total) {
        Core_FatalAlert("MemFree: memory management problem.");
    }
    mUsed -= total;
    std::free(static_cast<uint8_t*>(block) - kPhysicalHeader);
}

void Core_MemoryInit(uint32_t size) {
    if (size % 8 != 0) {
        size += size % 8;
    }
    delete gCrs_MemMgr;
    gCrs_MemMgr = new Core_MemoryMgr(size);
}

void Core_MemoryClose() {
    if (gCrs_MemMgr != nullptr) {
        // Kept after the manager is deleted so Core_GetMemoryUsedAtClose can still report what
        // never came back.
        gUsedAtClose = gCrs_MemMgr->GetUsed();
        if (gUsedAtClose != 0) {
            std::printf("Core_MemoryClose: %u bytes still in use\n", gUsedAtClose);
        }
    }
    delete gCrs_MemMgr;
    gCrs_MemMgr = nullptr;
}

Core_MemoryMgr* Core_GetMemoryMgr() {
    return gCrs_MemMgr;
}

uint32_t Core_GetMemoryUsedAtClose() {
    return gUsedAtClose;
}

void* Core_MemAlloc(uint32_t size) {
    return gCrs_MemMgr != nullptr ? gCrs_MemMgr->MemAlloc(size) : nullptr;
}

void* Core_MemTryAlloc(uint32_t size) {
    return gCrs_MemMgr != nullptr ? gCrs_MemMgr->MemTryAlloc(size) : nullptr;
}

bool Core_MemFits(uint32_t size) {
    return gCrs_MemMgr != nullptr && gCrs_MemMgr->Fits(size);
}

void Core_MemFree(void* block) {
    if (gCrs_MemMgr != nullptr) {
        gCrs_MemMgr->MemFree(block);
    } else if (block != nullptr) {
        // A block that outlived its session goes back to the system all the same.
        std::free(static_cast<uint8_t*>(block) - kPhysicalHeader);
    } else {
        std::printf("Warning: Attempt to free NULL pointer.\n");
    }
}

} // namespace moregames
