// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArrayUtil.h"

#include <chrono>
#include <utility>

namespace {
// The one seed, shared by draw, randomize and the shuffle; 0 at program start.
uint32_t gSeed = 0;
// The seed as it was when the last shuffle started; 0 at program start, like the seed.
uint32_t lastSeed = 0;
} // namespace

namespace RandomGenerator {

uint32_t seed() { return gSeed; }
void setSeed(uint32_t value) { gSeed = value; }

uint32_t draw(uint32_t n) {
    gSeed = gSeed * 134775813u + 1u;
    // The product's upper 32 bits scale the seed into 0..n-1; draw(0) gives 0.
    return uint32_t((uint64_t(gSeed) * uint64_t(n)) >> 32);
}

void randomize() {
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    // Milliseconds since midnight (UTC), so the seed stays below 86,400,000.
    const uint64_t msOfDay = uint64_t(duration_cast<milliseconds>(now).count()) % 86400000u;
    gSeed = uint32_t(msOfDay);
}

void resetForRun() {
    gSeed = 0;
    lastSeed = 0;
}

} // namespace RandomGenerator

void shuffleIntArray(intArray& a) {
    // No shuffle starts from the seed the last one started from; the first of a run, with both at
    // 0, reseeds from the clock.
    while (gSeed == lastSeed)
        RandomGenerator::randomize();
    lastSeed = gSeed;
    const uint32_t n = uint32_t(a.size());
    if (n == 0)
        return;
    const uint32_t half = n / 2;
    // For five entries half is 2: nine swaps each trade one of a[0..1] with one of a[2..3], then
    // the odd last entry swaps with one of a[0..1].
    for (uint32_t i = 0; i < 4 * half + 1; ++i) {
        const uint32_t x = RandomGenerator::draw(half);
        const uint32_t y = RandomGenerator::draw(half);
        std::swap(a[x], a[half + y]);
    }
    if (n % 2 == 1) {
        const uint32_t x = RandomGenerator::draw(half);
        std::swap(a[x], a[n - 1]);
    }
}

byteArray removeBytes(const byteArray& a, uint32_t start, uint32_t count) {
    if (count > a.size())
        return {};
    byteArray result;
    result.reserve(a.size() - count);
    result.insert(result.end(), a.begin(), a.begin() + start);
    result.insert(result.end(), a.begin() + start + count, a.end());
    return result;
}

bool intArraysEqual(const intArray& a, const intArray& b) { return a == b; }
