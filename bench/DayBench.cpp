// SPDX-License-Identifier: GPL-3.0-or-later
// Learning by days: a simulated year of practice with a learner who forgets as the memory model
// says, the replay of a review log of a million lines, and the day's list composed from a
// 200,000-pair file beside the load of that file.

#include "DayBenchFiles.h"
#include "DaySchedule.h"
#include "KeepingHeapMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

namespace {

using namespace DayBench;

void BM_ReplayLog(benchmark::State& state) {
    const std::string path = files().logPath();
    size_t pairs = 0;
    for (auto _ : state) {
        const TPairHistories histories = ReviewLog::ReplayFile(path, kAfterLog).histories;
        pairs = histories.size();
        benchmark::DoNotOptimize(pairs);
    }
    state.counters["lines"] = double(kLoggedPairs * kReviewsPerPair);
    state.counters["pairs"] = double(pairs);
}

// The replay of logs of 10,000 to 1,000,000 lines (the argument), each pair reviewed 20 times:
// how its cost grows with the log.
void BM_ReplayScaled(benchmark::State& state) {
    const int lines = int(state.range(0));
    const std::string path = (files().dir / ("scaled-" + std::to_string(lines) + ".lexlog")).string();
    if (!fs::exists(path))
        writeLog(path, lines / kReviewsPerPair);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReviewLog::ReplayFile(path, kAfterLog).histories.size());
    state.counters["lines"] = double(lines);
}

void BM_LoadFile(benchmark::State& state) {
    const std::string path = files().langPath();
    TLangFHandler langFile;
    langFile.load(path);
    for (auto _ : state) {
        langFile.clear();
        benchmark::DoNotOptimize(langFile.load(path));
    }
}

// The day's list of the loaded file, all lessons ticked, from the replayed histories: a day in
// the middle of the log, so that many of the logged pairs are due.
// The argument is the number of pairs with reviews: all 50,000 of the log, or the 7,300 a learner
// taking in 20 new pairs a day has met after a year.
void BM_ComposeDay(benchmark::State& state) {
    TLangFHandler langFile;
    langFile.load(files().langPath());
    TPairHistories histories = ReviewLog::ReplayFile(files().logPath(), kAfterLog).histories;
    // The first pairs of the log keep their histories, whatever order the histories are kept in.
    std::set<std::string> kept;
    for (int p = 0; p < state.range(0); ++p)
        kept.insert(Word1(1 + p / kPairsPerLesson, p % kPairsPerLesson));
    std::erase_if(histories, [&kept](const auto& entry) { return !kept.contains(entry.first.word1); });
    const double day = DaySchedule::DayOf(double(kLogStart) + 760 * 86400.0);
    const DaySchedule::TOptions options{0.9, 20, 300};
    DaySchedule::TDayList list;
    for (auto _ : state) {
        list = DaySchedule::Compose(langFile, AllLessons(), 1, histories, day, options);
        benchmark::DoNotOptimize(list.pairs.data());
    }
    state.counters["due"] = list.counts.due;
    state.counters["new_waiting"] = list.counts.newWaiting;
}

// A year of practice: 2,000 pairs in 20 lessons, the day's list worked through once a day at
// six in the evening. The learner recalls a pair with the model's own retrievability at that
// moment (seeded, so every run is the same year); a recalled pair is graded Good, or now and
// then Hard or Easy, a forgotten one Again, and comes back three cards later the same day.
// Retention is measured on the reviews of pairs that came because they were due.
void BM_SimulateYear(benchmark::State& state) {
    const double retention = double(state.range(0)) / 100;
    constexpr int kPairs = 2000;
    constexpr int kDays = 365;
    TLangFHandler langFile;
    for (int32_t n = 1; n <= 20; ++n) {
        auto lesson = std::make_shared<TLesson>();
        lesson->number = n;
        for (int32_t i = 0; i < kPairs / 20; ++i) {
            TWordPear* pair = lesson->newPair(i);
            pair->word1 = Word1(n, i);
            pair->word2 = Word2(n, i);
            pair->use = true;
        }
        langFile.putLesson(lesson);
    }
    intArray units;
    for (int32_t n = 1; n <= 20; ++n)
        units.push_back(n);
    const DaySchedule::TOptions options{retention, 20, 300};

    double measured = 0;
    int mostADay = 0;
    double meanADay = 0;
    int left = 0;
    for (auto _ : state) {
        std::mt19937 random(20261215);
        std::uniform_real_distribution<double> chance(0, 1);
        TPairHistories histories;
        long dueReviews = 0;
        long dueRecalled = 0;
        long allReviews = 0;
        mostADay = 0;
        for (int d = 0; d < kDays; ++d) {
            const double evening = 20000 + d + 0.75;
            const DaySchedule::TDayList list =
                DaySchedule::Compose(langFile, units, 1, histories, evening, options);
            std::vector<std::pair<rWordData, bool>> run; // the entry, and whether it came due
            for (size_t i = 0; i < list.pairs.size(); ++i)
                run.emplace_back(list.pairs[i], int(i) < list.counts.due);
            int reviewsToday = 0;
            for (size_t i = 0; i < run.size(); ++i) {
                const auto [entry, due] = run[i];
                const TWordPear* pair =
                    langFile.getLesson(uint32_t(entry.unitNbr))->getPair(uint32_t(entry.wordNbr));
                TPairHistory& history = histories[DaySchedule::KeyOf(*pair, 1)];
                // A minute a card.
                const double now = evening + double(reviewsToday) / 1440;
                const std::optional<MemoryModel::State>& state = history.state;
                const double recall =
                    state ? MemoryModel::Retrievability(now - state->lastReviewDay, state->stability) : 0;
                const bool recalled = state && chance(random) < recall;
                int grade = MemoryModel::Again;
                if (recalled) {
                    const double mood = chance(random);
                    grade = mood < 0.1   ? MemoryModel::Hard
                            : mood > 0.9 ? MemoryModel::Easy
                                         : MemoryModel::Good;
                } else if (!state) {
                    // A new pair: seen for the first time, graded as the learner felt about it.
                    const double mood = chance(random);
                    grade = mood < 0.3   ? MemoryModel::Again
                            : mood < 0.9 ? MemoryModel::Good
                                         : MemoryModel::Easy;
                }
                if (due) {
                    ++dueReviews;
                    dueRecalled += recalled ? 1 : 0;
                }
                ReviewLog::Add(history, {now, grade, 5, entry.unitNbr});
                ++reviewsToday;
                if (grade == MemoryModel::Again)
                    run.insert(run.begin() + std::ptrdiff_t(std::min(run.size(), i + 4)), {entry, false});
            }
            allReviews += reviewsToday;
            mostADay = std::max(mostADay, reviewsToday);
        }
        measured = double(dueRecalled) / double(std::max(dueReviews, 1L));
        meanADay = double(allReviews) / kDays;
        left = DaySchedule::Compose(langFile, units, 1, histories, 20000 + kDays + 0.75, options)
                   .counts.newWaiting;
    }
    state.counters["retention"] = measured;
    state.counters["reviews_max"] = mostADay;
    state.counters["reviews_mean"] = meanADay;
    state.counters["never_seen"] = left;
}

} // namespace

BENCHMARK(BM_SimulateYear)->Arg(80)->Arg(90)->Arg(95)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayScaled)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeDay)->Arg(kLoggedPairs)->Arg(7300)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunBenchmarksKeepingFreedHeap(argc, argv);
}
