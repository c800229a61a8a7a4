#pragma once

// Counts the program's heap allocations while counting is on, so that a test can show that a
// song plays without allocating. The header replaces the global operator new and delete
// (the throwing and the no-throw forms): include it in exactly one source file of a test
// program. The replacements are kept out of line, so that the compiler does not pair an
// inlined malloc with an inlined free at the call sites and warn about mismatched new and
// delete.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace countingallocator {

inline bool gCounting = false;
inline long gAllocations = 0;

__attribute__((noinline)) inline void* Allocate(std::size_t size) noexcept {
    if (gCounting) {
        ++gAllocations;
    }
    return std::malloc(size > 0 ? size : 1);
}

} // namespace countingallocator

__attribute__((noinline)) void* operator new(std::size_t size) {
    if (void* p = countingallocator::Allocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t size) {
    return operator new(size);
}
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return countingallocator::Allocate(size);
}
__attribute__((noinline)) void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return countingallocator::Allocate(size);
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
