// SPDX-License-Identifier: GPL-3.0-or-later
// The review log reader: any bytes give complete lines that write back as they read; a line cut
// short and closed as an append closes it never reads; the one-pass replay, read in blocks as a
// file is, equals the replay of the lines, with the lines dated after tomorrow left out and
// counted; a log joined with itself replays as itself; the renames of one line apply as one
// mapping, in any order; and a log merged with itself holds each of its lines once. No file is
// written per input: that cost more than all the checks.
#include "ReviewLog.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// 2030-01-01: lines of the inputs may come before or after it.
constexpr double kNow = 1893456000;

// Every pair's reviews as (day, grade), sorted: the same reviews whatever order equal days took.
std::map<TPairKey, std::vector<std::pair<double, int>>> Reviews(const TPairHistories& histories) {
    std::map<TPairKey, std::vector<std::pair<double, int>>> reviews;
    for (const auto& [key, history] : histories) {
        auto& list = reviews[key];
        for (const TPairReview& review : history.reviews)
            list.emplace_back(review.day, review.grade);
        std::sort(list.begin(), list.end());
    }
    return reviews;
}

bool SameHistories(const TPairHistories& a, const TPairHistories& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.first == y.first &&
               std::equal(x.second.reviews.begin(), x.second.reviews.end(), y.second.reviews.begin(),
                          y.second.reviews.end(), [](const TPairReview& r, const TPairReview& q) {
                              return r.day == q.day && r.grade == q.grade && r.lesson == q.lesson;
                          });
    });
}

void Check(bool holds) {
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    std::vector<TLogLine> lines = ReviewLog::ReadContent(content);
    for (const TLogLine& line : lines) {
        const std::string text = ReviewLog::Format(line);
        const std::optional<TLogLine> back = ReviewLog::Parse(text);
        Check(back && ReviewLog::Format(*back) == text);
        // Cut short anywhere and closed by the next append, the line does not read.
        Check(!ReviewLog::Parse(text.substr(0, size % text.size()) + "\\"));
    }
    const TPairHistories replayed = ReviewLog::Replay(lines);

    const std::string latest = ReviewLog::TimeText((long long)kNow + 86400);
    const size_t later =
        size_t(std::count_if(lines.begin(), lines.end(), [&](const TLogLine& l) { return l.time > latest; }));
    // Read in small blocks, so that lines end at a block's end and pieces wait for the next one.
    const ReviewLog::TReplayed onePass = ReviewLog::ReplayContent(content, kNow, 1 + size % 61);
    Check(onePass.laterLines == later && (later == 0) == (onePass.firstLaterLine == 0));
    std::vector<TLogLine> untilTomorrow = lines;
    std::erase_if(untilTomorrow, [&](const TLogLine& l) { return l.time > latest; });
    Check(SameHistories(onePass.histories, ReviewLog::Replay(untilTomorrow)));

    std::vector<TLogLine> twice = lines;
    twice.insert(twice.end(), lines.begin(), lines.end());
    Check(SameHistories(ReviewLog::Replay(twice), replayed));

    bool renamed = false;
    for (TLogLine& line : lines) {
        std::reverse(line.renames.begin(), line.renames.end());
        renamed = renamed || line.renames.size() > 1;
    }
    if (renamed)
        Check(Reviews(ReviewLog::Replay(lines)) == Reviews(replayed));

    Check(ReviewLog::Merge(content, content) == ReviewLog::Merge(content, std::string()));
    return 0;
}
