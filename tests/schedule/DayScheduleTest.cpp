// SPDX-License-Identifier: GPL-3.0-or-later
// The day's practice when learning by days: which pairs come in what order, the new pairs'
// allowance, retired pairs, the direction, the largest exercise size, and the intervals the
// grade buttons show.
#include "DaySchedule.h"
#include "ScopedTimeZone.h"
#include "SmallLangFile.h"

#include <cctype>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Reviewed {
    const char* word1;
    int direction;
    double day;
    int grade;
};

struct DayCase {
    const char* name;
    intArray units;
    int direction;
    std::vector<Reviewed> reviews;
    double day;
    DaySchedule::TOptions options;
    std::vector<std::string> expected; // the first words of the listed pairs, in order
    DaySchedule::TCounts counts;
};

// Lesson 1: a ... e ("e" retired), lesson 2: f, lesson 3: g. Second words are the capitals.
TLangFHandler MakeFile() {
    return SmallLangFile({{1, {"a", "b", "c", "d", "e"}}, {2, {"f"}}, {3, {"g"}}}, {"e"});
}

std::string FirstWord(const TLangFHandler& file, const rWordData& entry) {
    return file.getLesson(uint32_t(entry.unitNbr))->getPair(uint32_t(entry.wordNbr))->word1;
}

DaySchedule::TOptions Options(int newPerDay = 20, int maxWords = 300) {
    return {0.9, newPerDay, maxWords};
}

// A new pair graded Good is due after 3 days, graded Easy after 16, graded Again the next day.
const DayCase kCases[] = {
    {"DueFirstMostOverdueFirstThenNewInFileOrder",
     {1, 2},
     1,
     {{"b", 1, 100.3, 3}, {"c", 1, 105.2, 3}, {"d", 1, 105.2, 4}, {"g", 1, 90, 3}},
     110.5,
     Options(),
     {"b", "c", "a", "f"},
     {2, 2, 2}},
    {"TheAllowanceCountsNewPairsBegunToday",
     {1, 2},
     1,
     {{"a", 1, 110.2, 1}},
     110.5,
     Options(2),
     {"b"},
     {0, 1, 4}},
    {"RetiredPairsNeverComeDueOrNew",
     {1, 2},
     1,
     {{"e", 1, 100, 3}},
     110.5,
     Options(),
     {"a", "b", "c", "d", "f"},
     {0, 5, 5}},
    {"TheOtherDirectionsReviewsLeaveAPairNew",
     {1, 2},
     1,
     {{"a", 2, 100, 3}},
     110.5,
     Options(),
     {"a", "b", "c", "d", "f"},
     {0, 5, 5}},
    {"ReviewsCountInTheirOwnDirection",
     {1, 2},
     2,
     {{"a", 2, 100, 3}},
     110.5,
     Options(),
     {"a", "b", "c", "d", "f"},
     {1, 4, 4}},
    {"TheLargestSizeKeepsTheMostOverdue",
     {1, 2},
     1,
     {{"b", 1, 100, 3}, {"c", 1, 105, 3}, {"a", 1, 90, 3}},
     110.5,
     Options(20, 2),
     {"a", "b"},
     {3, 2, 2}},
    {"NoNewPairsWhenTheAllowanceIsUsed",
     {2, 1},
     1,
     {{"f", 1, 110.1, 3}, {"a", 1, 110.1, 3}},
     110.9,
     Options(2),
     {},
     {0, 0, 3}},
    {"ADueDayIsACalendarDay", {1}, 1, {{"a", 1, 100.9, 3}}, 103.05, Options(0), {"a"}, {1, 0, 3}},
};

class DayScheduleCases : public ::testing::TestWithParam<DayCase> {};

TEST_P(DayScheduleCases, ListsTheDaysPairs) {
    const DayCase& c = GetParam();
    const TLangFHandler file = MakeFile();
    TPairHistories histories;
    for (const Reviewed& r : c.reviews)
        ReviewLog::Add(histories[{r.word1, std::string(1, char(std::toupper(r.word1[0]))), r.direction}],
                       {r.day, r.grade, 2, 1});
    const DaySchedule::TDayList list =
        DaySchedule::Compose(file, c.units, c.direction, histories, c.day, c.options);
    std::vector<std::string> words;
    for (const rWordData& entry : list.pairs) {
        EXPECT_EQ(entry.prio, 0);
        words.push_back(FirstWord(file, entry));
    }
    EXPECT_EQ(words, c.expected);
    EXPECT_EQ(list.counts.due, c.counts.due);
    EXPECT_EQ(list.counts.newToday, c.counts.newToday);
    EXPECT_EQ(list.counts.newWaiting, c.counts.newWaiting);
}

INSTANTIATE_TEST_SUITE_P(Table, DayScheduleCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DaySchedule, GradeIntervalsOfANewAndOfAReviewedPair) {
    EXPECT_EQ(DaySchedule::GradeIntervals({}, 100, 0.9), (std::array<int, 4>{1, 1, 3, 16}));
    // Good on day 100, graded again three days later (the figures of the model's own tests).
    const auto goodOnDay100 = ReviewLog::StateAfter({{100, 3, 2, 1}});
    EXPECT_EQ(DaySchedule::GradeIntervals(goodOnDay100, 103, 0.9), (std::array<int, 4>{1, 5, 11, 26}));
    // A lower retention gives longer intervals.
    EXPECT_GT(DaySchedule::GradeIntervals(goodOnDay100, 103, 0.8)[2], 11);
}

TEST(DaySchedule, TheClockCanBeSetAndDaysAreLocal) {
    const ScopedTimeZone zone("XYZ-2");
    DayClock::Set([] { return 86400.0 * 20000 + 23 * 3600 + 0.5; });
    EXPECT_EQ(DayClock::Now(), 86400.0 * 20000 + 23 * 3600 + 0.5);
    // 23:00 UTC is 01:00 of the next day two hours east.
    EXPECT_DOUBLE_EQ(DaySchedule::DayOf(DayClock::Now()), 20001 + (3600 + 0.5) / 86400);
    DayClock::Set({});
    EXPECT_GT(DayClock::Now(), 86400.0 * 20000);
}

} // namespace
