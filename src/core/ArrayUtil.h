// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shuffle of the exercise order and the card's wipe cells, and two small array helpers.

#include "Vector.h"

#include <cstdint>

// Puts the array into the program's random order (see the .cpp for the exact steps). The first
// shuffle of a run seeds the generator from the clock; later shuffles continue its sequence.
void shuffleIntArray(intArray& a);
// The array without its bytes start .. start + count - 1; empty when count exceeds the length.
byteArray removeBytes(const byteArray& a, uint32_t start, uint32_t count);
bool intArraysEqual(const intArray& a, const intArray& b);

// The program's pseudo-random generator: one 32-bit seed, a linear congruential step.
namespace RandomGenerator {
uint32_t seed();
void setSeed(uint32_t value);
// A draw below n: steps the seed and gives the upper 32 bits of seed * n.
uint32_t draw(uint32_t n);
// Seeds from the time of day (UTC) in milliseconds.
void randomize();
// Starts the run afresh: the seed and lastSeed back to 0, as at program start.
void resetForRun();
} // namespace RandomGenerator
