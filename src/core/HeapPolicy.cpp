// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeapPolicy.h"

// A C library header first: it is what defines __GLIBC__, which the test below looks for.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>
#include <sys/mman.h>

bool KeepFreedHeapForReuse() {
#if defined(__GLIBC__)
    // Fixed thresholds also switch off the allocator's own sliding of them, which is what moved
    // the file-sized buffers between the heap and fresh mappings from one save to the next.
    // 32 MB is the largest mapping threshold the allocator accepts.
    constexpr int kMappedFromBytes = 32 * 1024 * 1024;
    constexpr int kTrimmedFromBytes = 128 * 1024 * 1024;
    const bool mapped = mallopt(M_MMAP_THRESHOLD, kMappedFromBytes) == 1;
    const bool trimmed = mallopt(M_TRIM_THRESHOLD, kTrimmedFromBytes) == 1;
    return mapped && trimmed;
#else
    return false;
#endif
}

void PreferHugePages(const void* data, size_t size) {
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    if (size < 4 * kHugePage)
        return;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHugePage - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}
