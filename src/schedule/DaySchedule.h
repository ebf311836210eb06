// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A day's practice when learning by days: which pairs of the ticked lessons come today (those due
// for review, the most overdue first, then new ones up to the day's allowance), what the main
// window tells about them, and the interval each grade would give a pair now. "Now" comes from
// one clock that tests and trials can set, so that a week of practice can pass in a minute.

#include "LangFHandler.h"
#include "ReviewLog.h"
#include "Vector.h"
#include "WordData.h"

#include <array>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace DayClock {

// Seconds since 1970-01-01 (UTC), with their fraction.
double Now();
// Replaces the system clock; an empty function brings it back.
void Set(std::function<double()> now);

} // namespace DayClock

namespace DaySchedule {

// The local calendar day of a moment (seconds since 1970-01-01) as ReviewLog::LocalDay counts
// it: whole days with the time of day as the fraction.
double DayOf(double epochSeconds);

struct TOptions {
    double retention = MemoryModel::kDefaultRetention;
    int newPerDay = 20;
    int maxWords = 300;
};

struct TCounts {
    int due = 0;        // pairs due for review today (next review day today or earlier)
    int newToday = 0;   // new pairs today's allowance still takes in
    int newWaiting = 0; // pairs never reviewed in this direction
};

struct TDayList {
    // Due pairs first, the most overdue first, then new pairs in lesson and pair order; within
    // maxWords entries, every entry with priority 0.
    ArrayWordData pairs;
    TCounts counts;
};

// The words a pair is known by in the log for the direction (1: the first language presented).
TPairKey KeyOf(const TWordPear& pair, int direction);

// The day whose whole part is the first on which a pair in this memory state is due; none for a
// pair without reviews.
std::optional<double> DueDay(const std::optional<MemoryModel::State>& state, double retention);

// The day's pairs of the lessons (pairs out of use never come) for the direction, on the day
// (see DayOf).
TDayList Compose(const TLangFHandler& langFile, const intArray& units, int direction,
                 const TPairHistories& histories, double day, const TOptions& options);

// What a run of the exercise window practises by days: the day's pairs, the reviews so far of
// every pair (the run adds its grades), and where the grades are written.
struct TDayPractice {
    ArrayWordData words;
    TCounts counts;
    TPairHistories histories;
    std::string logPath;
    // Lines of the log dated later than tomorrow, left out (see ReviewLog::ReplayFile).
    size_t laterLines = 0;
    size_t firstLaterLine = 0;
    int direction = 1;
    double retention = MemoryModel::kDefaultRetention;
};

// The day's practice of the loaded language file at the path, from the reviews in its log (a log
// that exists but cannot be read raises EInOutError). A stop asked for through the token ends
// the replay of the log early (ReviewLog::ReplayFile) and leaves the day's list empty.
TDayPractice Prepare(const TLangFHandler& langFile, const std::string& langFilePath, const intArray& units,
                     int direction, double now, const TOptions& options, const std::stop_token& stop = {});

// The whole days until the next review that grades Again, Hard, Good and Easy would give a pair
// in this memory state (none for a new pair) when graded on the day.
std::array<int, 4> GradeIntervals(const std::optional<MemoryModel::State>& state, double day, double retention);

} // namespace DaySchedule
