// SPDX-License-Identifier: GPL-3.0-or-later
#include "DaySchedule.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace DayClock {

namespace {

// The replacement clock lives in a function-local static, so Now and Set share the one instance,
// which starts out empty.
std::function<double()>& SetClock() {
    static std::function<double()> clock;
    return clock;
}

} // namespace

double Now() {
    if (const std::function<double()>& clock = SetClock())
        return clock();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void Set(std::function<double()> now) {
    SetClock() = std::move(now);
}

} // namespace DayClock

namespace DaySchedule {

double DayOf(double epochSeconds) {
    // Only the whole seconds go through ReviewLog's time text and LocalDay; the fraction comes
    // back as a share of a day, so 0.5 s adds 0.5/86400. A moment LocalDay cannot place counts
    // from day 0.
    const double whole = std::floor(epochSeconds);
    return ReviewLog::LocalDay(ReviewLog::TimeText((long long)whole)).value_or(0) +
           (epochSeconds - whole) / 86400;
}

TPairKey KeyOf(const TWordPear& pair, int direction) {
    return {pair.word1, pair.word2, direction};
}

std::optional<double> DueDay(const std::optional<MemoryModel::State>& state, double retention) {
    if (!state)
        return std::nullopt;
    // The count starts at the whole last review day, so the hour of that review never moves the
    // due day: a review on day 100.7 with 3 scheduled days is due on day 103.
    return std::floor(state->lastReviewDay) + MemoryModel::ScheduledDays(retention, state->stability);
}

TDayList Compose(const TLangFHandler& langFile, const intArray& units, int direction,
                 const TPairHistories& histories, double day, const TOptions& options) {
    const double today = std::floor(day);
    struct Due {
        double dueDay;
        rWordData entry;
    };
    std::vector<Due> due;
    ArrayWordData fresh;
    int introducedToday = 0;
    for (const int32_t unit : units) {
        // Negative lesson numbers and lessons the file does not hold are skipped.
        const TLesson* lesson = unit >= 0 ? langFile.getLesson(uint32_t(unit)) : nullptr;
        if (lesson == nullptr)
            continue;
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot) {
            const TWordPear* pair = lesson->getPair(slot);
            if (pair == nullptr || !pair->use)
                continue;
            const rWordData entry{lesson->number, pair->number, 0, 0};
            const auto history = histories.find(KeyOf(*pair, direction));
            // A pair without a history, or with one but no memory state, is new and waits in
            // lesson and pair order.
            if (history == histories.end() || !history->second.state) {
                fresh.push_back(entry);
                continue;
            }
            // A pair whose first review fell today was introduced today and uses up the new
            // allowance: with newPerDay 20 and 5 such pairs, 15 new pairs may still come.
            if (std::floor(history->second.reviews.front().day) == today)
                ++introducedToday;
            const double dueDay = *DueDay(history->second.state, options.retention);
            if (dueDay <= today)
                due.push_back({dueDay, entry});
        }
    }
    // The stable sort keeps lesson and pair order among pairs due on the same day.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.dueDay < b.dueDay; });

    TDayList list;
    const int allowance = std::max(0, options.newPerDay - introducedToday);
    list.counts = {int(due.size()), std::min(allowance, int(fresh.size())), int(fresh.size())};
    // A negative maxWords leaves no room. Due pairs fill it first, so new pairs get only the rest:
    // with maxWords 300 and 290 due, at most 10 new come, though counts still report every due and
    // allowed pair.
    const size_t room = size_t(std::max(options.maxWords, 0));
    for (size_t i = 0; i < due.size() && list.pairs.size() < room; ++i)
        list.pairs.push_back(due[i].entry);
    for (size_t i = 0; i < size_t(list.counts.newToday) && list.pairs.size() < room; ++i)
        list.pairs.push_back(fresh[i]);
    return list;
}

TDayPractice Prepare(const TLangFHandler& langFile, const std::string& langFilePath, const intArray& units,
                     int direction, double now, const TOptions& options, const std::stop_token& stop) {
    TDayPractice practice;
    practice.logPath = ReviewLog::PathFor(langFilePath);
    ReviewLog::TReplayed replayed = ReviewLog::ReplayFile(practice.logPath, now, stop);
    // After a stop only logPath is filled in; there are no histories and no words.
    if (stop.stop_requested())
        return practice;
    practice.histories = std::move(replayed.histories);
    practice.laterLines = replayed.laterLines;
    practice.firstLaterLine = replayed.firstLaterLine;
    practice.direction = direction;
    practice.retention = options.retention;
    TDayList list = Compose(langFile, units, direction, practice.histories, DayOf(now), options);
    practice.words = std::move(list.pairs);
    practice.counts = list.counts;
    return practice;
}

std::array<int, 4> GradeIntervals(const std::optional<MemoryModel::State>& state, double day, double retention) {
    std::array<int, 4> days{};
    // Each grade is applied to the same state on its own, and grade - 1 gives its slot in days.
    for (int grade = MemoryModel::Again; grade <= MemoryModel::Easy; ++grade)
        days[size_t(grade - 1)] =
            MemoryModel::ScheduledDays(retention, MemoryModel::Apply(state, day, grade).after.stability);
    return days;
}

} // namespace DaySchedule
