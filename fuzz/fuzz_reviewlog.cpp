// The review log reader: any bytes give complete lines that write back as they read, the
// one-pass replay of the file equals the replay of its lines, and a log merged with itself holds
// each of its lines once.
#include "FuzzSupport.h"
#include "ReviewLog.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

bool SameLine(const TLogLine& a, const TLogLine& b) {
    return a.kind == b.kind && a.time == b.time && a.lesson == b.lesson && a.direction == b.direction &&
           a.word1 == b.word1 && a.word2 == b.word2 && a.newWord1 == b.newWord1 && a.newWord2 == b.newWord2 &&
           a.grade == b.grade;
}

size_t ReviewCount(const TPairHistories& histories) {
    size_t count = 0;
    for (const auto& [key, history] : histories)
        count += history.reviews.size();
    return count;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    const std::vector<TLogLine> lines = ReviewLog::ReadContent(content);
    for (const TLogLine& line : lines) {
        const std::optional<TLogLine> back = ReviewLog::Parse(ReviewLog::Format(line));
        if (!back || !SameLine(*back, line))
            std::abort();
    }
    const TPairHistories replayed = ReviewLog::Replay(lines);
    if (ReviewCount(replayed) > lines.size())
        std::abort();
    if (!SameHistories(ReviewLog::ReplayFile(writeScratchFile("log.lexlog", data, size)), replayed))
        std::abort();
    if (ReviewLog::Merge(content, content) != ReviewLog::Merge(content, std::string()))
        std::abort();
    return 0;
}
