// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeapPolicy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// A buffer the size of a large language file's image must come from the heap and stay there
// once freed, so that the next load or save finds its pages already in place. The allocator's
// own figures show both: no new mapping for the buffer, and a heap no smaller after it is freed.
TEST(HeapPolicy, FileSizedBuffersComeFromTheHeapAndStayThere) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address checker brings an allocator of its own, which takes no settings";
#elif defined(__GLIBC__)
    ASSERT_TRUE(KeepFreedHeapForReuse());
    constexpr size_t kFileSized = 16 * 1024 * 1024;
    const struct mallinfo2 before = mallinfo2();
    auto* buffer = static_cast<char*>(std::malloc(kFileSized));
    ASSERT_NE(buffer, nullptr);
    std::memset(buffer, 1, kFileSized);
    const struct mallinfo2 holding = mallinfo2();
    EXPECT_EQ(holding.hblks, before.hblks) << "the buffer got a mapping of its own";
    // Keeps the writes, and so the allocation, from being optimised away.
    EXPECT_EQ(buffer[kFileSized - 1], 1);
    std::free(buffer);
    const struct mallinfo2 after = mallinfo2();
    EXPECT_EQ(after.arena, holding.arena) << "the freed buffer went back to the system";
#else
    GTEST_SKIP() << "the heap settings exist in the GNU C library only";
#endif
}
