#pragma once
// Counts the heap allocations of a benchmark program: the global allocation functions
// are replaced by ones that count and hand out malloc's memory. Include it in the one
// source file of a benchmark that reads g_allocations.
#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long long> g_allocations{0};

// free() is the right release for malloc's memory; GCC mistakes it for a mismatch with
// new once it inlines both.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
