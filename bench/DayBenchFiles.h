// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The big files of the learning-by-days and progress benchmarks: a language file of 100 lessons of
// 2,000 pairs and a review log of a million lines for its first 50,000 pairs, made once per run in
// a temporary folder and removed at exit.

#include "BenchWords.h"
#include "LangFHandler.h"
#include "ReviewLog.h"
#include "Vector.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace DayBench {

namespace fs = std::filesystem;

using benchwords::kLessons;
using benchwords::kPairsPerLesson;
// The log: this many pairs of the file, each reviewed this many times.
constexpr int kLoggedPairs = 50000;
constexpr int kReviewsPerPair = 20;
// 2026-01-01 00:00 UTC; the log spans the two years after it.
constexpr long long kLogStart = 1767225600;
// A moment after the log's last line, so that no line counts as dated in the future.
constexpr double kAfterLog = double(kLogStart) + 800 * 86400.0;

inline std::string Word1(int lesson, int pair) {
    return benchwords::numberedWord1(lesson, pair);
}
inline std::string Word2(int lesson, int pair) {
    return benchwords::numberedWord2(lesson, pair);
}

// A log of the first pairs of the file, each reviewed kReviewsPerPair times, in time order as a
// log grows: every pair reviewed every 36 days or so, at some second of the day, the pairs
// interleaved.
inline void writeLog(const std::string& path, int pairs) {
    std::ofstream log(path, std::ios::binary);
    std::mt19937 random(7);
    TLogLine line;
    line.direction = 1;
    for (int round = 0; round < kReviewsPerPair; ++round) {
        for (int p = 0; p < pairs; ++p) {
            const int lesson = 1 + p / kPairsPerLesson;
            const int pair = p % kPairsPerLesson;
            line.time = ReviewLog::TimeText(kLogStart + round * 36LL * 86400 + p);
            line.lesson = lesson;
            line.word1 = Word1(lesson, pair);
            line.word2 = Word2(lesson, pair);
            line.grade = 1 + int(random() % 4);
            line.seconds = double(random() % 200) / 10;
            log << ReviewLog::Format(line) << '\n';
        }
    }
}

class BenchFiles {
public:
    BenchFiles() {
        std::string pattern = (fs::temp_directory_path() / "lexdaybench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir = pattern;

        if (!benchwords::saveNumberedFile(langPath()))
            std::abort();

        writeLog(logPath(), kLoggedPairs);
    }
    ~BenchFiles() { fs::remove_all(dir); }

    std::string langPath() const { return (dir / "big.lang").string(); }
    std::string logPath() const { return (dir / "big.lexlog").string(); }

    fs::path dir;
};

inline const BenchFiles& files() {
    static const BenchFiles instance;
    return instance;
}

inline intArray AllLessons() {
    intArray units;
    for (int32_t n = 1; n <= kLessons; ++n)
        units.push_back(n);
    return units;
}

} // namespace DayBench
