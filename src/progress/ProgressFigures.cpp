// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressFigures.h"

#include "DaySchedule.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>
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

// The lessons asked for, for quick membership tests, and in the order asked.
struct TLessonChoice {
    std::vector<int32_t> numbers;
    std::set<int32_t> members;
    bool holds(int32_t lesson) const { return members.contains(lesson); }
};

TLessonChoice ChosenLessons(const TLangFHandler& langFile, const intArray& asked) {
    intArray candidates = asked;
    if (asked.empty())
        for (uint32_t slot = 0; slot < langFile.lessonSlotCount(); ++slot)
            if (const TLesson* lesson = langFile.getLesson(slot))
                candidates.push_back(lesson->number);
    TLessonChoice choice;
    for (const int32_t number : candidates)
        if (number >= 0 && langFile.getLesson(uint32_t(number)) != nullptr &&
            choice.members.insert(number).second)
            choice.numbers.push_back(number);
    return choice;
}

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

    std::set<long> daysPractised;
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
            figures.totals.secondsAnswering += review.seconds;
            daysPractised.insert(day);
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

// A pair's place by days: the weaker of its reviewed directions decides.
void CountByDays(const TWordPear& pair, const TPairHistories& histories, const TRequest& request,
                 TLessonPairs& counts, std::array<int, kDaysAhead>& dueAhead) {
    std::optional<double> weakest;
    for (int direction = 1; direction <= 2; ++direction) {
        const auto history = histories.find(DaySchedule::KeyOf(pair, direction));
        if (history == histories.end() || !history->second.state)
            continue;
        const double stability = history->second.state->stability;
        weakest = weakest ? std::min(*weakest, stability) : stability;
        if (!pair.use)
            continue;
        const long inDays = WholeDay(*DaySchedule::DueDay(history->second.state, request.retention)) - WholeDay(request.today);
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

    for (const int32_t number : lessons.numbers) {
        const TLesson* lesson = langFile.getLesson(uint32_t(number));
        TLessonPairs counts;
        counts.number = number;
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot) {
            const TWordPear* pair = lesson->getPair(slot);
            if (pair == nullptr)
                continue;
            ++counts.pairs;
            CountByDays(*pair, histories, request, counts, figures.dueAhead);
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
