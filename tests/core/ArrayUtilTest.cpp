// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArrayUtil.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>

// removeBytes(a, index, count) returns a new array without count bytes from index and leaves a
// unchanged; asking for 6 bytes of a 5-byte array gives an empty result.
TEST(RemoveBytes, CutsARangeOrGivesEmptyWhenCountExceedsLength) {
    const byteArray a{1, 2, 3, 4, 5};
    EXPECT_EQ(removeBytes(a, 1, 2), (byteArray{1, 4, 5}));
    EXPECT_EQ(removeBytes(a, 0, 1), (byteArray{2, 3, 4, 5}));
    EXPECT_TRUE(removeBytes(a, 0, 6).empty());
    EXPECT_EQ(a, (byteArray{1, 2, 3, 4, 5}));
}

// Arrays are equal only with the same length and order; two empty arrays are equal.
TEST(IntArraysEqual, SameLengthAndSameOrder) {
    EXPECT_TRUE(intArraysEqual({1, 2}, {1, 2}));
    EXPECT_FALSE(intArraysEqual({1, 2}, {2, 1}));
    EXPECT_FALSE(intArraysEqual({1}, {1, 1}));
    EXPECT_TRUE(intArraysEqual({}, {}));
}

// Each draw steps seed = seed * 134775813 + 1 modulo 2^32 and returns the top 32 bits of seed *
// range. From seed 0 the seed becomes 1 and 100 >> 32 is 0; the next step turns 1 into 134775814.
TEST(RandomGenerator, DrawFollowsTheLinearCongruentialStep) {
    RandomGenerator::setSeed(0);
    EXPECT_EQ(RandomGenerator::draw(100), 0u); // seed becomes 1: (1 * 100) >> 32 = 0
    EXPECT_EQ(RandomGenerator::seed(), 1u);
    EXPECT_EQ(RandomGenerator::draw(1), 0u);
    EXPECT_EQ(RandomGenerator::seed(), 134775814u);
    RandomGenerator::setSeed(0xFFFFFFFFu);
    // The product wraps in 32 bits, as the generator's own step does.
    const uint32_t next = 0xFFFFFFFFu * 134775813u + 1u;
    EXPECT_EQ(RandomGenerator::draw(1000), uint32_t((uint64_t(next) * 1000u) >> 32));
}

// The shuffle with a known seed, replayed by hand from the documented steps.
static intArray replayShuffle(intArray a, uint32_t seed) {
    // The replay swaps a random item of the lower half with one of the upper half 4 * half + 1
    // times, then, for an odd length, swaps the last item with one of the lower half; four items
    // take 9 swaps and 18 draws.
    RandomGenerator::setSeed(seed);
    const uint32_t n = uint32_t(a.size()), half = n / 2;
    for (uint32_t i = 0; i < 4 * half + 1; ++i) {
        uint32_t x = RandomGenerator::draw(half), y = RandomGenerator::draw(half);
        std::swap(a[x], a[half + y]);
    }
    if (n % 2)
        std::swap(a[RandomGenerator::draw(half)], a[n - 1]);
    return a;
}

TEST(ShuffleIntArray, ContinuesOneSequenceAfterTheFirstClockSeed) {
    // After resetForRun the next shuffle takes its seed from the clock; the shuffle after it
    // continues from the seed left behind, so it can be replayed from that seed.
    RandomGenerator::resetForRun();
    intArray first{0, 1, 2, 3};
    shuffleIntArray(first); // seeds from the clock
    const uint32_t seedAfterFirst = RandomGenerator::seed();
    intArray second{0, 1, 2, 3};
    shuffleIntArray(second); // continues: no reseed
    EXPECT_EQ(second, replayShuffle({0, 1, 2, 3}, seedAfterFirst));
    for (const intArray& a : {first, second}) {
        intArray sorted = a;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (intArray{0, 1, 2, 3}));
    }
}

TEST(ShuffleIntArray, IsReproducibleFromASeedAndKeepsTheElements) {
    // The first shuffle after resetForRun would seed from the clock and override setSeed, so a
    // one-item shuffle takes that step first.
    RandomGenerator::resetForRun();
    intArray warmUp{1};
    shuffleIntArray(warmUp);
    for (uint32_t n : {2u, 7u, 50u}) {
        intArray a(n);
        std::iota(a.begin(), a.end(), 0);
        const uint32_t seed = 12345 + n;
        RandomGenerator::setSeed(seed);
        intArray shuffled = a;
        shuffleIntArray(shuffled);
        EXPECT_EQ(shuffled, replayShuffle(a, seed)) << n;
    }
}

// Even one item costs draws, so the seed moves; an empty array draws nothing.
TEST(ShuffleIntArray, OneElementStaysButAdvancesTheGenerator) {
    RandomGenerator::resetForRun();
    intArray a{42};
    shuffleIntArray(a);
    const uint32_t seed = RandomGenerator::seed();
    shuffleIntArray(a);
    EXPECT_EQ(a, intArray{42});
    EXPECT_NE(RandomGenerator::seed(), seed);
    intArray empty;
    const uint32_t before = RandomGenerator::seed();
    shuffleIntArray(empty);
    EXPECT_EQ(RandomGenerator::seed(), before);
}
