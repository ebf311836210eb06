// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window's numbers for the 200,000-pair file with a million-line review log: the
// replay of the log and the counting, as the window does on opening, and the counting alone, as
// it does when another lesson is ticked or the span changes.

#include "DayBenchFiles.h"
#include "DaySchedule.h"
#include "ProgressFigures.h"

#include <benchmark/benchmark.h>

namespace {

using namespace DayBench;

// A day near the log's end, so that the 30 days and the 12 months before it are full of reviews.
double Today() {
    return DaySchedule::DayOf(double(kLogStart) + 700 * 86400.0 + 18 * 3600);
}

Progress::TRequest Request(const benchmark::State& state) {
    Progress::TRequest request;
    request.today = Today();
    request.span = state.range(0) == 0 ? Progress::Span::Days30 : Progress::Span::Months12;
    return request;
}

void Report(benchmark::State& state, const Progress::TFigures& figures) {
    state.counters["reviews"] = figures.totals.reviews;
    state.counters["due_today"] = figures.dueAhead[0];
}

void BM_ProgressReplayAndCompute(benchmark::State& state) {
    TLangFHandler langFile;
    langFile.load(files().langPath());
    const Progress::TRequest request = Request(state);
    Progress::TFigures figures;
    for (auto _ : state) {
        const TPairHistories histories = ReviewLog::ReplayFile(files().logPath(), kAfterLog).histories;
        figures = Progress::Compute(langFile, histories, request);
        benchmark::DoNotOptimize(figures.lessons.data());
    }
    Report(state, figures);
}

void BM_ProgressCompute(benchmark::State& state) {
    TLangFHandler langFile;
    langFile.load(files().langPath());
    const TPairHistories histories = ReviewLog::ReplayFile(files().logPath(), kAfterLog).histories;
    const Progress::TRequest request = Request(state);
    Progress::TFigures figures;
    for (auto _ : state) {
        figures = Progress::Compute(langFile, histories, request);
        benchmark::DoNotOptimize(figures.lessons.data());
    }
    Report(state, figures);
}

} // namespace

// Argument 0: the last 30 days; 1: the last 12 months.
BENCHMARK(BM_ProgressReplayAndCompute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgressCompute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
