#pragma once

#include <cstddef>
#include <cstdint>

// The library's memory budget: every block of the library is taken through the one manager
// of the session, which accounts each block with a 12-byte header (the caller's size + 12)
// and fills new blocks with the byte 7. Passing the limit is a broken invariant and fatal
// ("MemAlloc: memory management problem."); sizes that come from data files are asked with
// MemTryAlloc, which answers null instead, so a hostile file never ends the program. Freeing
// more than is accounted is fatal ("MemFree: memory management problem.").
namespace moregames {

class Core_MemoryMgr {
public:
    static constexpr uint32_t kHeaderSize = 12;
    static constexpr int32_t kFillByte = 7;

    explicit Core_MemoryMgr(uint32_t limit) : mLimit(limit) {}

    void* MemAlloc(uint32_t size);
    // As MemAlloc, but null when the block would pass the limit (nothing is accounted).
    void* MemTryAlloc(uint32_t size);
    // Whether a block of that size stays within the limit (what MemTryAlloc asks).
    bool Fits(uint32_t size) const { return uint64_t{mUsed} + size + kHeaderSize <= mLimit; }
    uint32_t GetMemSize(const void* block) const;
    void MemFree(void* block);

    uint32_t GetLimit() const { return mLimit; }
    uint32_t GetUsed() const { return mUsed; }

private:
    void* Take(uint32_t size);

    uint32_t mLimit;
    uint32_t mUsed = 0;
    int32_t mFillByte = kFillByte;
    bool mFillEnabled = true;
};

constexpr uint32_t kCoreMemoryBudget = 16u * 1024u * 1024u;

// Creates the session's manager (a size not a multiple of 8 is raised by its remainder
// modulo 8); closing destroys it without walking the blocks still out.
void Core_MemoryInit(uint32_t size);
void Core_MemoryClose();
Core_MemoryMgr* Core_GetMemoryMgr();
// What the last closed manager still accounted when it closed (0 when every block came back).
uint32_t Core_GetMemoryUsedAtClose();

// The session manager's allocation (null without a manager) and free.
void* Core_MemAlloc(uint32_t size);
void* Core_MemTryAlloc(uint32_t size);
// Whether the session manager would give a block of that size (false without a manager).
bool Core_MemFits(uint32_t size);
void Core_MemFree(void* block);

} // namespace moregames
