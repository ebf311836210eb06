// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window's numbers for the 200,000-pair file with a million-line review log: the
// replay of the log and the counting, as the window does on opening, and the counting alone, as
// it does when another lesson is ticked or the span changes. The counting alone again for files of
// 10,000 to 1,000,000 pairs shows how its cost grows with the file.

#include "DayBenchFiles.h"
#include "DaySchedule.h"
#include "KeepingHeapMain.h"
#include "ProgressFigures.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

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

// A file of the given number of pairs (lessons of 2,000) with every other pair reviewed: three
// times from the first language, once from the second.
struct ScaledFile {
    explicit ScaledFile(int pairs) {
        TPairHistories built;
        for (int32_t n = 1; n <= pairs / kPairsPerLesson; ++n) {
            auto lesson = std::make_shared<TLesson>();
            lesson->number = n;
            for (int32_t i = 0; i < kPairsPerLesson; ++i) {
                TWordPear* pair = lesson->newPair(i);
                pair->word1 = Word1(n, i);
                pair->word2 = Word2(n, i);
                pair->use = true;
                if (i % 2 != 0)
                    continue;
                const double first = Today() - 400 + (i % 300);
                for (int r = 0; r < 3; ++r)
                    ReviewLog::Add(built[DaySchedule::KeyOf(*pair, 1)], {first + 40.0 * r, 1 + (i + r) % 4, 5, n});
                ReviewLog::Add(built[DaySchedule::KeyOf(*pair, 2)], {first + 10, 3, 4, n});
            }
            langFile.putLesson(lesson);
        }
        // In the order of their keys, as a replay leaves them.
        histories = TPairHistories(built.begin(), built.end());
    }
    TLangFHandler langFile;
    TPairHistories histories;
};

// Made once per size and kept for the repetitions.
const ScaledFile& scaledFile(int pairs) {
    static std::map<int, std::unique_ptr<ScaledFile>> files;
    std::unique_ptr<ScaledFile>& file = files[pairs];
    if (!file)
        file = std::make_unique<ScaledFile>(pairs);
    return *file;
}

// The argument is the number of pairs.
void BM_ProgressComputeScaled(benchmark::State& state) {
    const ScaledFile& file = scaledFile(int(state.range(0)));
    Progress::TRequest request;
    request.today = Today();
    Progress::TFigures figures;
    for (auto _ : state) {
        figures = Progress::Compute(file.langFile, file.histories, request);
        benchmark::DoNotOptimize(figures.lessons.data());
    }
    Report(state, figures);
}

} // namespace

// Argument 0: the last 30 days; 1: the last 12 months.
BENCHMARK(BM_ProgressReplayAndCompute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgressCompute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgressComputeScaled)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunBenchmarksKeepingFreedHeap(argc, argv);
}
