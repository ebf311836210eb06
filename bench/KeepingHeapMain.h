// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main of a benchmark whose heap keeps freed memory for reuse as the program's does, so that
// it measures what the program pays.

#include "HeapPolicy.h"

#include <benchmark/benchmark.h>

inline int RunBenchmarksKeepingFreedHeap(int argc, char** argv) {
    KeepFreedHeapForReuse();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
