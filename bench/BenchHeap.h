#pragma once

// A counting allocator for the C++ heap of a benchmark program: live bytes and their
// peak. Included by one source file of a program, since it replaces operator new.

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace traxel::bench {

inline std::atomic<long long> liveHeapBytes{0};
inline std::atomic<long long> peakHeapBytes{0};

inline void* countedAllocation(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const long long now = liveHeapBytes += static_cast<long long>(malloc_usable_size(p));
    long long peak = peakHeapBytes.load();
    while (now > peak && !peakHeapBytes.compare_exchange_weak(peak, now)) {
    }
    return p;
}

inline void countedRelease(void* p) noexcept {
    if (!p)
        return;
    liveHeapBytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

// The heap a piece of work takes: its peak above the live bytes at the start, and what it
// still holds at the end (its result).
struct HeapUse {
    long long peak = 0;
    long long kept = 0;
};

template <class Work> HeapUse measureHeap(Work work) {
    const long long before = liveHeapBytes.load();
    peakHeapBytes = before;
    work();
    return {peakHeapBytes.load() - before, liveHeapBytes.load() - before};
}

} // namespace traxel::bench

void* operator new(std::size_t size) {
    return traxel::bench::countedAllocation(size);
}
void* operator new[](std::size_t size) {
    return traxel::bench::countedAllocation(size);
}
void operator delete(void* p) noexcept {
    traxel::bench::countedRelease(p);
}
void operator delete[](void* p) noexcept {
    traxel::bench::countedRelease(p);
}
void operator delete(void* p, std::size_t) noexcept {
    traxel::bench::countedRelease(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    traxel::bench::countedRelease(p);
}
