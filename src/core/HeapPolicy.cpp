// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeapPolicy.h"

// A C library header first: it is what defines __GLIBC__, which the test below looks for.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
