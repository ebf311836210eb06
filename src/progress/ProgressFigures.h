// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbers behind the progress window and "lexarium-tool stats": how much was practised, what
// comes due, how well it is kept, and where each lesson's pairs stand. They come from what the
// program keeps anyway: the language file (its use marks), the stored priorities of the classic
// way, and the review log of learning by days. No window code: the window, the tool and the tests
// share them.

#include "LangFHandler.h"
#include "MemoryModel.h"
#include "ReviewLog.h"
#include "Vector.h"
#include "WordData.h"

#include <array>
#include <string>
#include <vector>

namespace Progress {

// How far back the charts of the past look: the last 30 days, a bar a day, or the last 12
// months, a bar a calendar month.
enum class Span { Days30, Months12 };

// The stability (in days) from which a pair counts as known rather than learning.
inline constexpr double kKnownStability = 21;
// The days ahead the chart of coming reviews shows, today first.
inline constexpr int kDaysAhead = 30;

// The reviews of one day or month, by grade: Again, Hard, Good, Easy.
struct TPeriodReviews {
    std::string label; // "2026-12-15" for a day, "2026-12" for a month
    std::array<int, 4> byGrade{};
};

// One week of due reviews: the reviews of a pair on a later day than its previous review, and how
// many of them were answered Hard, Good or Easy.
struct TWeekRetention {
    std::string label; // the week's Monday, "2026-12-14"
    int dueReviews = 0;
    int recalled = 0;
};

// Where one lesson's pairs stand.
struct TLessonPairs {
    int number = 0;
    int pairs = 0;
    // By days. A pair whose use mark is cleared is retired; one without any review is new; the
    // others are learning or known by the stability of their weaker reviewed direction.
    int newPairs = 0;
    int learning = 0;
    int known = 0;
    int retired = 0;
    // The classic way, by the stored priorities: in use (priority 0, or none stored), held back
    // (1 to 8), retired (priority 9, or use mark cleared).
    int inUse = 0;
    int heldBack = 0;
    int retiredByPriority = 0;
};

struct TTotals {
    int pairs = 0;
    int reviews = 0;
    double secondsAnswering = 0;
    // The reviews by how they were practised, TReviewMode's order.
    std::array<int, kReviewModes> reviewsByMode{};
    // Days with reviews in a row, up to today, or up to yesterday while today has none yet.
    int daysInARow = 0;
};

struct TFigures {
    std::vector<TPeriodReviews> reviews;   // every period of the span, oldest first, empty ones too
    std::array<int, kDaysAhead> dueAhead{}; // [0]: due today, overdue ones included; [i]: in i days
    std::vector<TWeekRetention> retention; // the weeks the span touches, oldest first
    std::vector<TLessonPairs> lessons;     // in the order asked
    TTotals totals;
};

struct TRequest {
    intArray lessons;         // the lesson numbers to count; empty for every lesson of the file
    Span span = Span::Days30;
    double today = 0;         // the local day as DaySchedule::DayOf counts it (fraction allowed)
    double retention = MemoryModel::kDefaultRetention;
    ArrayWordData priorities; // the stored priorities of the classic way
};

// The date of a local day as DaySchedule::DayOf counts it: "2026-12-15".
std::string DayLabel(double day);

// Reviews count for the lesson they were made in (TPairReview::lesson); pairs for the lesson that
// holds them now.
TFigures Compute(const TLangFHandler& langFile, const TPairHistories& histories, const TRequest& request);

} // namespace Progress
