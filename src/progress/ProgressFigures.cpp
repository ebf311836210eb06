// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressFigures.h"

#include "DaySchedule.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace Progress {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

year_month_day DateOf(long day) {
    return year_month_day{sys_days{days{day}}};
}

long WholeDay(double day) {
    return long(std::floor(day));
}

// 1970-01-01 was a Thursday: three days after a Monday.
long MondayOf(long day) {
    return day - (((day + 3) % 7) + 7) % 7;
}

// A month as one number, so that months count like days.
long MonthIndex(long day) {
    const year_month_day date = DateOf(day);
    return long(int(date.year())) * 12 + long(unsigned(date.month())) - 1;
}

std::string MonthLabel(long monthIndex) {
    char text[32];
    std::snprintf(text, sizeof text, "%04ld-%02ld", monthIndex / 12, monthIndex % 12 + 1);
    return text;
}

long FirstDayOfMonth(long monthIndex) {
    using namespace std::chrono;
    const year_month_day first{year{int(monthIndex / 12)}, month{unsigned(monthIndex % 12 + 1)}, day{1}};
    return sys_days{first}.time_since_epoch().count();
}

// The lessons asked for, in the order asked, and by number for the test of every review.
struct TLessonChoice {
    std::vector<int32_t> numbers;
    std::vector<bool> members;
    bool holds(int32_t lesson) const { return lesson >= 0 && size_t(lesson) < members.size() && members[size_t(lesson)]; }
};

TLessonChoice ChosenLessons(const TLangFHandler& langFile, const intArray& asked) {
    intArray candidates = asked;
    if (asked.empty())
        for (uint32_t slot = 0; slot < langFile.lessonSlotCount(); ++slot)
            if (const TLesson* lesson = langFile.getLesson(slot))
                candidates.push_back(lesson->number);
    TLessonChoice choice;
    choice.members.resize(langFile.lessonSlotCount());
    for (const int32_t number : candidates)
        if (number >= 0 && langFile.getLesson(uint32_t(number)) != nullptr && !choice.holds(number)) {
            choice.members[size_t(number)] = true;
            choice.numbers.push_back(number);
        }
    return choice;
}

// The days with reviews up to a last day, for counting the days in a row: one bit a day, from
// the earliest day seen, the room doubling towards earlier days as they come. No row of days
// reaches back a hundred years (a log begins in 1970), so earlier days are not kept.
class TDaysPractised {
public:
    explicit TDaysPractised(long last) : last(last), first(last + 1) {}

    void add(long day) {
        constexpr long kCentury = 36525;
        if (day > last || day < last - kCentury)
            return;
        if (day < first) {
            const long span = std::max(last + 1 - day, 2 * (last + 1 - first));
            days.insert(days.begin(), size_t(span - (last + 1 - first)), false);
            first = last + 1 - span;
        }
        days[size_t(day - first)] = true;
    }
    bool contains(long day) const { return day >= first && day <= last && days[size_t(day - first)]; }

private:
    long last;
    long first;
    std::vector<bool> days;
};

// Where the charts of the past begin: the first day of the span.
long SpanStart(Span span, long today) {
    if (span == Span::Days30)
        return today - 29;
    return FirstDayOfMonth(MonthIndex(today) - 11);
}

void CountReviews(const TPairHistories& histories, const TLessonChoice& lessons, const TRequest& request,
                  TFigures& figures) {
    const long today = WholeDay(request.today);
    const long start = SpanStart(request.span, today);
    const long firstMonth = MonthIndex(start);
    const long firstMonday = MondayOf(start);

    if (request.span == Span::Days30) {
        for (long day = start; day <= today; ++day)
            figures.reviews.push_back({DayLabel(double(day)), {}});
    } else {
        for (long month = firstMonth; month <= MonthIndex(today); ++month)
            figures.reviews.push_back({MonthLabel(month), {}});
    }
    for (long monday = firstMonday; monday <= today; monday += 7)
        figures.retention.push_back({DayLabel(double(monday)), 0, 0});

    TDaysPractised daysPractised(today);
    for (const auto& [key, history] : histories) {
        long previousDay = 0;
        bool first = true;
        for (const TPairReview& review : history.reviews) {
            const long day = WholeDay(review.day);
            const bool due = !first && day > previousDay;
            first = false;
            previousDay = day;
            if (!lessons.holds(review.lesson) || review.grade < MemoryModel::Again || review.grade > MemoryModel::Easy)
                continue;
            ++figures.totals.reviews;
            ++figures.totals.reviewsByMode[size_t(review.mode)];
            figures.totals.secondsAnswering += review.seconds;
            daysPractised.add(day);
            if (day < start || day > today)
                continue;
            const long period = request.span == Span::Days30 ? day - start : MonthIndex(day) - firstMonth;
            ++figures.reviews[size_t(period)].byGrade[size_t(review.grade - 1)];
            if (due) {
                TWeekRetention& week = figures.retention[size_t((MondayOf(day) - firstMonday) / 7)];
                ++week.dueReviews;
                if (review.grade != MemoryModel::Again)
                    ++week.recalled;
            }
        }
    }

    long day = daysPractised.contains(today) ? today : today - 1;
    while (daysPractised.contains(day)) {
        ++figures.totals.daysInARow;
        --day;
    }
}

// A pair's place by days: the weaker of its reviewed directions decides. The histories of its
// two directions, none where it has none.
void CountByDays(const TWordPear& pair, const std::array<const TPairHistory*, 2>& histories, const TRequest& request,
                 TLessonPairs& counts, std::array<int, kDaysAhead>& dueAhead) {
    std::optional<double> weakest;
    for (const TPairHistory* history : histories) {
        if (history == nullptr || !history->state)
            continue;
        const double stability = history->state->stability;
        weakest = weakest ? std::min(*weakest, stability) : stability;
        if (!pair.use)
            continue;
        const long inDays = WholeDay(*DaySchedule::DueDay(history->state, request.retention)) - WholeDay(request.today);
        if (inDays < kDaysAhead)
            ++dueAhead[size_t(std::max(0L, inDays))];
    }
    if (!pair.use)
        ++counts.retired;
    else if (!weakest)
        ++counts.newPairs;
    else if (*weakest < kKnownStability)
        ++counts.learning;
    else
        ++counts.known;
}

} // namespace

std::string DayLabel(double day) {
    const year_month_day date = DateOf(WholeDay(day));
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()), unsigned(date.day()));
    return text;
}

TFigures Compute(const TLangFHandler& langFile, const TPairHistories& histories, const TRequest& request) {
    TFigures figures;
    const TLessonChoice lessons = ChosenLessons(langFile, request.lessons);
    CountReviews(histories, lessons, request, figures);

    std::unordered_map<int64_t, int32_t> priorities;
    for (const rWordData& entry : request.priorities)
        priorities[int64_t(entry.unitNbr) << 32 | uint32_t(entry.wordNbr)] = entry.prio;

    // Both directions of every pair are looked up; their places are fetched some pairs ahead,
    // and the histories those places name half as many pairs ahead, once the places are at
    // hand, so that a large file's lookups wait for memory together instead of one after the
    // other.
    const THistoryIndex index(histories);
    constexpr uint32_t kAhead = 16;
    constexpr uint32_t kEntriesAhead = kAhead / 2;
    std::array<std::array<uint64_t, 2>, kAhead> hashes{};
    const auto keyOf = [](const TWordPear& pair, int direction) {
        return TPairKeyView{pair.word1, pair.word2, direction};
    };
    for (const int32_t number : lessons.numbers) {
        const TLesson* lesson = langFile.getLesson(uint32_t(number));
        TLessonPairs counts;
        counts.number = number;
        for (uint32_t slot = 0; slot < lesson->slotCount() + kAhead; ++slot) {
            // The pair kAhead slots back is counted first: its hashes share their place with
            // those of the pair now fetched ahead.
            const TWordPear* pair = slot < kAhead ? nullptr : lesson->getPair(slot - kAhead);
            const std::array<uint64_t, 2> hash = hashes[slot % kAhead];
            if (const TWordPear* ahead = lesson->getPair(slot))
                for (int direction = 1; direction <= 2; ++direction) {
                    const uint64_t aheadHash = THistoryIndex::hashOf(keyOf(*ahead, direction));
                    hashes[slot % kAhead][size_t(direction - 1)] = aheadHash;
                    index.prefetch(aheadHash);
                }
            if (slot >= kEntriesAhead && lesson->getPair(slot - kEntriesAhead) != nullptr)
                for (const uint64_t entryHash : hashes[(slot - kEntriesAhead) % kAhead])
                    index.prefetchEntry(entryHash);
            if (pair == nullptr)
                continue;
            ++counts.pairs;
            CountByDays(*pair, {index.find(keyOf(*pair, 1), hash[0]), index.find(keyOf(*pair, 2), hash[1])}, request,
                        counts, figures.dueAhead);
            const auto stored = priorities.find(int64_t(number) << 32 | uint32_t(pair->number));
            const int32_t prio = stored == priorities.end() ? 0 : stored->second;
            if (!pair->use || prio >= 9)
                ++counts.retiredByPriority;
            else if (prio >= 1)
                ++counts.heldBack;
            else
                ++counts.inUse;
        }
        figures.totals.pairs += counts.pairs;
        figures.lessons.push_back(counts);
    }
    return figures;
}

} // namespace Progress
