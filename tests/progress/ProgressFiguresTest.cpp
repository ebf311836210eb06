// SPDX-License-Identifier: GPL-3.0-or-later
// The numbers behind the progress charts, from a small language file and review logs written
// line by line: reviews per day and month by grade, what comes due, retention of due reviews per
// week, where each lesson's pairs stand (by days and by the classic priorities) and the totals.
#include "ProgressExport.h"
#include "ProgressFigures.h"
#include "ScopedTimeZone.h"
#include "SmallLangFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kToday = 20802.75; // Tuesday 2026-12-15, 18:00

// Lesson 1: a, b, c, d (d out of use); lesson 2: e, f. Second words are the capitals.
TLangFHandler MakeFile() {
    return SmallLangFile({{1, {"a", "b", "c", "d"}}, {2, {"e", "f"}}}, {"d"});
}

struct Reviewed {
    int daysAgo;
    int hour;
    int lesson;
    int direction;
    const char* word1;
    int grade;
    double seconds = 4;
};

std::string LogContent(const std::vector<Reviewed>& reviews) {
    std::string content;
    for (const Reviewed& r : reviews) {
        TLogLine line;
        line.time = ReviewLog::TimeText((long long)(std::floor(kToday) - r.daysAgo) * 86400 + r.hour * 3600);
        line.lesson = r.lesson;
        line.direction = r.direction;
        line.word1 = r.word1;
        line.word2 = std::string(1, char(std::toupper(r.word1[0])));
        line.grade = r.grade;
        line.seconds = r.seconds;
        content += ReviewLog::Format(line) + "\n";
    }
    return content;
}

TPairHistories Histories(const std::string& content) {
    return ReviewLog::Replay(ReviewLog::ReadContent(content));
}

Progress::TRequest Request(Progress::Span span = Progress::Span::Days30, intArray lessons = {}) {
    Progress::TRequest request;
    request.lessons = std::move(lessons);
    request.span = span;
    request.today = kToday;
    return request;
}

class ProgressFigures : public ::testing::Test {
protected:
    // The log's days are whole UTC days.
    ScopedTimeZone zone{"UTC"};
};

struct LessonRow {
    int number, pairs, fresh, learning, known, retired, inUse, heldBack, retiredByPriority;
};

struct FiguresCase {
    const char* name;
    std::vector<Reviewed> log;
    Progress::Span span;
    size_t periods;
    std::map<std::string, std::array<int, 4>> byPeriod; // the periods with reviews
    std::map<int, int> dueAhead;                        // days from today → due, the others none
    size_t weeks;
    std::map<std::string, std::pair<int, int>> retention; // week → due reviews, recalled
    std::vector<LessonRow> lessons;
    int reviews;
    int daysInARow;
};

// A new pair graded Good comes after 3 days, Easy after 16; Again and then Good on the same day
// gives a stability of about half a day: the next day.
const FiguresCase kCases[] = {
    {"EmptyLog", {}, Progress::Span::Days30, 30, {}, {}, 5, {},
     {{1, 4, 3, 0, 0, 1, 3, 0, 1}, {2, 2, 2, 0, 0, 0, 2, 0, 0}}, 0, 0},
    {"OneDay",
     {{0, 9, 1, 1, "a", 3}, {0, 9, 1, 1, "b", 1}, {0, 10, 1, 1, "b", 3}, {0, 11, 2, 2, "e", 4}},
     Progress::Span::Days30, 30, {{"2026-12-15", {1, 0, 2, 1}}}, {{1, 1}, {3, 1}, {16, 1}}, 5, {},
     {{1, 4, 1, 2, 0, 1, 3, 0, 1}, {2, 2, 1, 1, 0, 0, 2, 0, 0}}, 4, 1},
    // a: Good, Good five days late... (due and recalled), then Again (due, forgotten); b the day
    // before; e in the month before. Nothing yet today: the days in a row end yesterday.
    {"AGapOfDaysOverTwelveMonths",
     {{40, 8, 2, 1, "e", 3}, {10, 8, 1, 1, "a", 3}, {7, 8, 1, 1, "a", 3}, {2, 8, 1, 1, "a", 1}, {1, 8, 1, 1, "b", 3}},
     Progress::Span::Months12, 12, {{"2026-11", {0, 0, 1, 0}}, {"2026-12", {1, 0, 3, 0}}}, {{0, 2}, {2, 1}}, 51,
     {{"2026-12-07", {2, 1}}},
     {{1, 4, 1, 2, 0, 1, 3, 0, 1}, {2, 2, 1, 1, 0, 0, 2, 0, 0}}, 5, 2},
};

class ProgressFiguresCases : public ProgressFigures, public ::testing::WithParamInterface<FiguresCase> {};

TEST_P(ProgressFiguresCases, CountTheLogAndTheFile) {
    const FiguresCase& c = GetParam();
    const TLangFHandler file = MakeFile();
    const Progress::TFigures figures = Progress::Compute(file, Histories(LogContent(c.log)), Request(c.span));

    ASSERT_EQ(figures.reviews.size(), c.periods);
    for (const Progress::TPeriodReviews& period : figures.reviews) {
        const auto expected = c.byPeriod.find(period.label);
        const std::array<int, 4> none{};
        EXPECT_EQ(period.byGrade, expected == c.byPeriod.end() ? none : expected->second) << period.label;
    }
    EXPECT_EQ(figures.reviews.back().label, c.span == Progress::Span::Days30 ? "2026-12-15" : "2026-12");

    for (int day = 0; day < Progress::kDaysAhead; ++day)
        EXPECT_EQ(figures.dueAhead[size_t(day)], c.dueAhead.contains(day) ? c.dueAhead.at(day) : 0) << "in " << day;

    ASSERT_EQ(figures.retention.size(), c.weeks);
    EXPECT_EQ(figures.retention.back().label, "2026-12-14");
    for (const Progress::TWeekRetention& week : figures.retention) {
        const auto expected = c.retention.find(week.label);
        const std::pair<int, int> counts = expected == c.retention.end() ? std::pair(0, 0) : expected->second;
        EXPECT_EQ((std::pair(week.dueReviews, week.recalled)), counts) << week.label;
    }

    ASSERT_EQ(figures.lessons.size(), c.lessons.size());
    for (size_t i = 0; i < c.lessons.size(); ++i) {
        const Progress::TLessonPairs& got = figures.lessons[i];
        const LessonRow& want = c.lessons[i];
        EXPECT_EQ((std::vector{got.number, got.pairs, got.newPairs, got.learning, got.known, got.retired, got.inUse,
                               got.heldBack, got.retiredByPriority}),
                  (std::vector{want.number, want.pairs, want.fresh, want.learning, want.known, want.retired,
                               want.inUse, want.heldBack, want.retiredByPriority}))
            << "lesson " << want.number;
    }
    EXPECT_EQ(figures.totals.pairs, 6);
    EXPECT_EQ(figures.totals.reviews, c.reviews);
    EXPECT_DOUBLE_EQ(figures.totals.secondsAnswering, 4.0 * c.reviews);
    EXPECT_EQ(figures.totals.daysInARow, c.daysInARow);
}

INSTANTIATE_TEST_SUITE_P(Logs, ProgressFiguresCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every chart's numbers as CSV: the whole of what the window exports.
std::string AllCsv(const Progress::TFigures& figures) {
    return Progress::ReviewsCsv(figures) + Progress::DueAheadCsv(figures, kToday) + Progress::RetentionCsv(figures) +
           Progress::LessonsCsv(figures) + Progress::TotalsCsv(figures);
}

TEST_F(ProgressFigures, TwoMachinesLogsMergedCountAsTheOrderedSingleLog) {
    const std::vector<Reviewed> home = {{9, 8, 1, 1, "a", 3}, {6, 8, 1, 1, "a", 3}, {1, 20, 1, 2, "b", 2}};
    const std::vector<Reviewed> office = {{8, 12, 1, 1, "b", 4}, {6, 12, 1, 1, "a", 1}, {0, 7, 2, 1, "e", 3}};
    const std::vector<Reviewed> single = {{9, 8, 1, 1, "a", 3}, {8, 12, 1, 1, "b", 4}, {6, 8, 1, 1, "a", 3},
                                          {6, 12, 1, 1, "a", 1}, {1, 20, 1, 2, "b", 2}, {0, 7, 2, 1, "e", 3}};
    const TLangFHandler file = MakeFile();
    const std::string merged = ReviewLog::Merge(LogContent(home), LogContent(office));
    const Progress::TFigures fromMerged = Progress::Compute(file, Histories(merged), Request());
    const Progress::TFigures fromSingle = Progress::Compute(file, Histories(LogContent(single)), Request());
    EXPECT_EQ(AllCsv(fromMerged), AllCsv(fromSingle));
    EXPECT_EQ(fromMerged.totals.reviews, 6);
    EXPECT_EQ(fromMerged.totals.daysInARow, 2);
}

TEST_F(ProgressFigures, TheClassicWayWithoutALogCountsTheStoredPriorities) {
    const TLangFHandler file = MakeFile();
    Progress::TRequest request = Request();
    // a in use, b held back, c retired by priority 9 (d has its use mark cleared), e held back; f
    // has no stored priority and is in use.
    request.priorities = {{1, 0, 0, 0}, {1, 1, 5, 0}, {1, 2, 9, 0}, {2, 0, 8, 0}};
    const Progress::TFigures figures = Progress::Compute(file, {}, request);
    ASSERT_EQ(figures.lessons.size(), 2u);
    EXPECT_EQ(figures.lessons[0].inUse, 1);
    EXPECT_EQ(figures.lessons[0].heldBack, 1);
    EXPECT_EQ(figures.lessons[0].retiredByPriority, 2);
    EXPECT_EQ(figures.lessons[1].inUse, 1);
    EXPECT_EQ(figures.lessons[1].heldBack, 1);
    EXPECT_EQ(figures.lessons[1].retiredByPriority, 0);
    // By days only the use mark retires: c is still new.
    EXPECT_EQ(figures.lessons[0].newPairs, 3);
    EXPECT_EQ(figures.lessons[0].retired, 1);
    EXPECT_EQ(figures.totals.reviews, 0);
}

TEST_F(ProgressFigures, ChosenLessonsCountTheirOwnReviewsInTheOrderAsked) {
    const TLangFHandler file = MakeFile();
    // b was practised in lesson 2 before it moved to lesson 1: the review stays with lesson 2.
    const std::string log = LogContent({{3, 8, 2, 1, "b", 3}, {2, 8, 1, 1, "a", 3}, {2, 9, 2, 1, "e", 3}});
    const Progress::TFigures figures =
        Progress::Compute(file, Histories(log), Request(Progress::Span::Days30, {2, 7, 1, 2}));
    ASSERT_EQ(figures.lessons.size(), 2u) << "an unknown lesson and a repeated one are left out";
    EXPECT_EQ(figures.lessons[0].number, 2);
    EXPECT_EQ(figures.lessons[1].number, 1);

    const Progress::TFigures lesson1 = Progress::Compute(file, Histories(log), Request(Progress::Span::Days30, {1}));
    EXPECT_EQ(lesson1.totals.reviews, 1);
    EXPECT_EQ(lesson1.totals.pairs, 4);
    EXPECT_EQ(lesson1.lessons[0].learning, 2) << "a and b, wherever b was practised";
    // Coming reviews belong to the pairs the lessons hold now.
    EXPECT_EQ(lesson1.dueAhead[1], 1);
    EXPECT_EQ(lesson1.dueAhead[0], 1);
}

// A long lesson's pairs are looked up some pairs ahead of their counting: each pair still counts
// with its own history, every third letter practised today and the others new.
TEST_F(ProgressFigures, EveryPairOfALongLessonCountsWithItsOwnHistory) {
    static const std::vector<std::string> letters = [] {
        std::vector<std::string> all;
        for (char c = 'a'; c <= 'z'; ++c)
            all.emplace_back(1, c);
        return all;
    }();
    std::vector<const char*> words;
    std::vector<Reviewed> log;
    for (size_t i = 0; i < letters.size(); ++i) {
        words.push_back(letters[i].c_str());
        if (i % 3 == 0)
            log.push_back({0, 9, 1, 1, letters[i].c_str(), 3});
    }
    const TLangFHandler file = SmallLangFile({{1, words}}, {});
    const Progress::TFigures figures = Progress::Compute(file, Histories(LogContent(log)), Request());
    ASSERT_EQ(figures.lessons.size(), 1u);
    EXPECT_EQ(figures.lessons[0].pairs, 26);
    EXPECT_EQ(figures.lessons[0].learning, 9);
    EXPECT_EQ(figures.lessons[0].newPairs, 17);
    EXPECT_EQ(figures.dueAhead[3], 9) << "a new pair graded Good comes after 3 days";
}

TEST_F(ProgressFigures, ExportsNameTheirColumnsAndGiveOneLinePerBar) {
    const TLangFHandler file = MakeFile();
    const Progress::TFigures figures =
        Progress::Compute(file, Histories(LogContent({{7, 8, 1, 1, "a", 3}, {0, 8, 1, 1, "a", 2, 12.5}})), Request());
    const std::string reviews = Progress::ReviewsCsv(figures);
    EXPECT_EQ(reviews.substr(0, reviews.find('\n')), "period,again,hard,good,easy");
    EXPECT_NE(reviews.find("\n2026-12-15,0,1,0,0\n"), std::string::npos);
    EXPECT_EQ(std::count(reviews.begin(), reviews.end(), '\n'), 31);
    const std::string due = Progress::DueAheadCsv(figures, kToday);
    EXPECT_EQ(due.substr(0, 20), "date,due\n2026-12-15,");
    EXPECT_EQ(Progress::RetentionCsv(figures).substr(Progress::RetentionCsv(figures).find("2026-12-14")),
              "2026-12-14,1,1,100.0\n");
    EXPECT_NE(Progress::RetentionCsv(figures).find("2026-11-16,0,0,\n"), std::string::npos)
        << "a week without due reviews has no share";
    EXPECT_EQ(Progress::LessonsCsv(figures).substr(Progress::LessonsCsv(figures).find('\n') + 1, 16),
              "1,4,2,1,0,1,3,0,");
    EXPECT_EQ(Progress::TotalsCsv(figures), "pairs,reviews,seconds answering,days in a row\n6,2,16.5,1\n");

    const std::string json = Progress::Json(figures, kToday);
    for (const char* key : {"\"reviews\": 2", "\"lessons\": [", "{\"number\": 1, \"pairs\": 4, \"new\": 2, "
                                                                 "\"learning\": 1, \"known\": 0, \"retired\": 1"})
        EXPECT_NE(json.find(key), std::string::npos) << key;
    EXPECT_NE(Progress::Text(figures, kToday).find("Reviews: 2"), std::string::npos);
}

TEST_F(ProgressFigures, ReviewsCountPerModeAndOnlyClassicOnesLeaveTheOutputAsItWas) {
    const TLangFHandler file = MakeFile();
    const std::string classicLog = LogContent({{7, 8, 1, 1, "a", 3}, {0, 8, 1, 1, "b", 2}});
    const Progress::TFigures classic = Progress::Compute(file, Histories(classicLog), Request());
    EXPECT_EQ(classic.totals.reviewsByMode, (std::array<int, kReviewModes>{2, 0, 0, 0}));
    EXPECT_EQ(Progress::Json(classic, kToday).find("reviewsByMode"), std::string::npos);
    EXPECT_EQ(Progress::Text(classic, kToday).find("by mode"), std::string::npos);

    std::string log = classicLog;
    int minute = 0;
    for (TReviewMode mode : {TReviewMode::Typed, TReviewMode::Typed, TReviewMode::Heard}) {
        TLogLine line;
        line.time = ReviewLog::TimeText((long long)(std::floor(kToday) - 1) * 86400 + 9 * 3600 + 60 * minute++);
        line.lesson = 2;
        line.word1 = "e";
        line.word2 = "E";
        line.grade = 3;
        line.seconds = 4;
        line.mode = mode;
        log += ReviewLog::Format(line) + '\n';
    }
    const Progress::TFigures mixed = Progress::Compute(file, Histories(log), Request());
    EXPECT_EQ(mixed.totals.reviewsByMode, (std::array<int, kReviewModes>{2, 2, 0, 1}));
    EXPECT_NE(Progress::Json(mixed, kToday).find("\"reviewsByMode\": {\"classic\": 2, \"typed\": 2, \"chosen\": 0, \"heard\": 1}"),
              std::string::npos);
    EXPECT_NE(Progress::Text(mixed, kToday).find("Reviews by mode: classic 2, typed 2, chosen 0, heard 1"),
              std::string::npos);
}

TEST(ProgressDayLabel, CountsCalendarDaysFrom1970) {
    EXPECT_EQ(Progress::DayLabel(0), "1970-01-01");
    EXPECT_EQ(Progress::DayLabel(kToday), "2026-12-15");
    EXPECT_EQ(Progress::DayLabel(20512), "2026-02-28");
    EXPECT_EQ(Progress::DayLabel(20513), "2026-03-01");
    EXPECT_EQ(Progress::DayLabel(-1), "1969-12-31");
}

} // namespace
