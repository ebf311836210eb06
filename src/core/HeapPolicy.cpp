// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeapPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepFreedHeapForReuse() {
#if defined(__GLIBC__)
    // Fixed thresholds also switch off the allocator's own sliding of them, which is what moved
    // the file-sized buffers between the heap and fresh mappings from one save to the next.
    constexpr int kMappedFromBytes = 32 * 1024 * 1024;
    constexpr int kTrimmedFromBytes = 128 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMappedFromBytes);
    mallopt(M_TRIM_THRESHOLD, kTrimmedFromBytes);
#endif
}
