#pragma once

// Counts every heap allocation of the process, so that a benchmark can show that a steady
// frame or tick allocates nothing. The header replaces the global operator new and delete:
// include it in exactly one source file of a program.
//
// The replacements are kept out of line, so that the compiler does not pair an inlined
// malloc with an inlined free at the call sites and warn about mismatched new and delete.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench {

inline std::atomic<long long> gAllocations{0};

// Allocations made so far by the whole process.
inline long long AllocationCount() {
    return gAllocations.load(std::memory_order_relaxed);
}

} // namespace bench

__attribute__((noinline)) void* operator new(std::size_t size) {
    bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t size) {
    return operator new(size);
}
// The nothrow forms too, so that every new is paired with the delete above (a sanitizer
// checks that memory from the library's new is not handed to this delete).
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}
__attribute__((noinline)) void* operator new[](std::size_t size,
                                               const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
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
