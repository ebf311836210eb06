// SPDX-License-Identifier: GPL-3.0-or-later
// Appending one element at a time to the program's lists, beside std::vector::push_back.

#include "Vector.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Ten million appends per iteration make each list grow from empty many times over, and items
// processed is iterations × kCount, so 3 iterations report 30,000,000.
constexpr uint32_t kCount = 10'000'000;

void TByteVector_add(benchmark::State& state) {
    for (auto _ : state) {
        TByteVector v;
        for (uint32_t i = 0; i < kCount; ++i)
            v.add(uint8_t(i));
        // Reading the last element and clobbering memory keep the compiler from dropping the
        // appends, and getAt(kCount - 1) also needs all kCount elements to be present.
        benchmark::DoNotOptimize(v.getAt(kCount - 1));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}

// The baseline starts empty with no reserve, as the list above does, so both pay for their own
// growth.
void StdVectorBytes_push_back(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<uint8_t> v;
        for (uint32_t i = 0; i < kCount; ++i)
            v.push_back(uint8_t(i));
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}

void TIntVector_add(benchmark::State& state) {
    for (auto _ : state) {
        TIntVector v;
        for (uint32_t i = 0; i < kCount; ++i)
            v.add(int32_t(i));
        benchmark::DoNotOptimize(v.getAt(kCount - 1));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}

void StdVectorInts_push_back(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int32_t> v;
        for (uint32_t i = 0; i < kCount; ++i)
            v.push_back(int32_t(i));
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}

} // namespace

BENCHMARK(TByteVector_add)->Unit(benchmark::kMillisecond);
BENCHMARK(StdVectorBytes_push_back)->Unit(benchmark::kMillisecond);
BENCHMARK(TIntVector_add)->Unit(benchmark::kMillisecond);
BENCHMARK(StdVectorInts_push_back)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
