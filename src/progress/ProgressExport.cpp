// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressExport.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace Progress {

namespace {

// A share in percent with one decimal; empty when there is nothing to share.
std::string Percent(int part, int whole) {
    if (whole == 0)
        return {};
    char text[16];
    // Sends the share through the 100.0 so the division is in floating point: 2 of 3 gives "66.7",
    // not the "0" integer division would give.
    std::snprintf(text, sizeof text, "%.1f", 100.0 * part / whole);
    return text;
}

std::string Seconds(double seconds) {
    char text[32];
    // One decimal: 90.04 seconds is written as "90.0".
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

// "12 h 05 min" for people.
std::string HoursMinutes(double seconds) {
    // Rounds to whole minutes before splitting, so 3599.5 seconds (59.99 minutes) becomes 60
    // minutes and reads "1 h 00 min" rather than "0 h 60 min"; the hours have no upper bound.
    const long minutes = std::lround(seconds / 60);
    char text[32];
    std::snprintf(text, sizeof text, "%ld h %02ld min", minutes / 60, minutes % 60);
    return text;
}

} // namespace

std::string ReviewsCsv(const TFigures& figures) {
    std::ostringstream out;
    out << "period,again,hard,good,easy\n";
    // byGrade holds Again, Hard, Good, Easy in that order, matching the header; every period is
    // written, including those with no reviews.
    for (const TPeriodReviews& period : figures.reviews)
        out << period.label << ',' << period.byGrade[0] << ',' << period.byGrade[1] << ',' << period.byGrade[2] << ','
            << period.byGrade[3] << '\n';
    return out.str();
}

std::string DueAheadCsv(const TFigures& figures, double today) {
    std::ostringstream out;
    out << "date,due\n";
    // Row i is i days after the whole day of today: with today 20000.7, row 0 is labelled as day
    // 20000 and also holds the overdue count.
    for (size_t i = 0; i < figures.dueAhead.size(); ++i)
        out << DayLabel(std::floor(today) + double(i)) << ',' << figures.dueAhead[i] << '\n';
    return out.str();
}

std::string RetentionCsv(const TFigures& figures) {
    std::ostringstream out;
    out << "week,due reviews,recalled,retention percent\n";
    // When a week has no due reviews, Percent returns empty, so that row ends in an empty last
    // column instead of a division by zero.
    for (const TWeekRetention& week : figures.retention)
        out << week.label << ',' << week.dueReviews << ',' << week.recalled << ','
            << Percent(week.recalled, week.dueReviews) << '\n';
    return out.str();
}

std::string LessonsCsv(const TFigures& figures) {
    std::ostringstream out;
    out << "lesson,pairs,new,learning,known,retired,in use,held back,retired by priority\n";
    for (const TLessonPairs& lesson : figures.lessons)
        out << lesson.number << ',' << lesson.pairs << ',' << lesson.newPairs << ',' << lesson.learning << ','
            << lesson.known << ',' << lesson.retired << ',' << lesson.inUse << ',' << lesson.heldBack << ','
            << lesson.retiredByPriority << '\n';
    return out.str();
}

namespace {

// The reviews per mode, only once some were made otherwise than on the classic card: the figures of
// a learner who never left it read as they always did.
bool OnlyClassic(const TTotals& totals) {
    // Also true when there are no reviews at all (0 equals 0), so an empty log leaves out the
    // breakdown by mode.
    return totals.reviews == totals.reviewsByMode[size_t(TReviewMode::Classic)];
}

std::string ModesText(const TTotals& totals) {
    if (OnlyClassic(totals))
        return {};
    std::string text = "\nReviews by mode:";
    // The first mode follows the colon after a space and the rest after ", "; every mode is named,
    // those with zero reviews too.
    for (size_t mode = 0; mode < totals.reviewsByMode.size(); ++mode)
        text += std::string(mode == 0 ? " " : ", ") + std::string(ReviewLog::ModeName(TReviewMode(mode))) + ' ' +
                std::to_string(totals.reviewsByMode[mode]);
    return text;
}

std::string ModesJson(const TTotals& totals) {
    if (OnlyClassic(totals))
        return {};
    // Starts with ", " because Json inserts it straight after the daysInARow field; an empty
    // result leaves that object as it was.
    std::string json = ", \"reviewsByMode\": {";
    for (size_t mode = 0; mode < totals.reviewsByMode.size(); ++mode)
        json += std::string(mode == 0 ? "\"" : ", \"") + std::string(ReviewLog::ModeName(TReviewMode(mode))) +
                "\": " + std::to_string(totals.reviewsByMode[mode]);
    return json + '}';
}

} // namespace

std::string TotalsCsv(const TFigures& figures) {
    const TTotals& totals = figures.totals;
    std::ostringstream out;
    // A single header line and a single data line; the seconds are written by Seconds, so with one
    // decimal.
    out << "pairs,reviews,seconds answering,days in a row\n"
        << totals.pairs << ',' << totals.reviews << ',' << Seconds(totals.secondsAnswering) << ','
        << totals.daysInARow << '\n';
    return out.str();
}

std::string Text(const TFigures& figures, double today) {
    const TTotals& totals = figures.totals;
    std::ostringstream out;
    out << "Pairs: " << totals.pairs << "\nReviews: " << totals.reviews
        << "\nTime answering: " << HoursMinutes(totals.secondsAnswering) << "\nDays in a row: " << totals.daysInARow
        << ModesText(totals) << "\n\nLesson   pairs    new  learning  known  retired | in use  held back  retired\n";
    for (const TLessonPairs& l : figures.lessons) {
        char line[160];
        // The field widths match the column headings written above, so the numbers line up under
        // them.
        std::snprintf(line, sizeof line, "%6d %7d %6d %9d %6d %8d | %6d %10d %8d\n", l.number, l.pairs, l.newPairs,
                      l.learning, l.known, l.retired, l.inUse, l.heldBack, l.retiredByPriority);
        out << line;
    }
    out << "\nReviews (again, hard, good, easy):\n";
    for (const TPeriodReviews& period : figures.reviews)
        if (period.byGrade != std::array<int, 4>{})
            out << "  " << period.label << "  " << period.byGrade[0] << ' ' << period.byGrade[1] << ' '
                << period.byGrade[2] << ' ' << period.byGrade[3] << '\n';
    out << "\nDue in the next " << kDaysAhead << " days:\n";
    for (size_t i = 0; i < figures.dueAhead.size(); ++i)
        if (figures.dueAhead[i] != 0)
            out << "  " << DayLabel(std::floor(today) + double(i)) << "  " << figures.dueAhead[i] << '\n';
    out << "\nRetention of due reviews by week:\n";
    for (const TWeekRetention& week : figures.retention)
        if (week.dueReviews != 0)
            out << "  " << week.label << "  " << week.recalled << " of " << week.dueReviews << " ("
                << Percent(week.recalled, week.dueReviews) << " %)\n";
    return out.str();
}

std::string Json(const TFigures& figures, double today) {
    const TTotals& totals = figures.totals;
    std::ostringstream out;
    // DayLabel floors today, so a fractional day still gives the date of its whole day.
    out << "{\"today\": \"" << DayLabel(today) << "\", \"pairs\": " << totals.pairs << ", \"reviews\": " << totals.reviews
        << ", \"secondsAnswering\": " << Seconds(totals.secondsAnswering) << ", \"daysInARow\": " << totals.daysInARow
        << ModesJson(totals) << ",\n \"lessons\": [";
    // The separator is empty before the first element and "," before each later one, so no comma
    // comes after the last element.
    const char* separator = "";
    for (const TLessonPairs& l : figures.lessons) {
        out << separator << "\n  {\"number\": " << l.number << ", \"pairs\": " << l.pairs << ", \"new\": " << l.newPairs
            << ", \"learning\": " << l.learning << ", \"known\": " << l.known << ", \"retired\": " << l.retired
            << ", \"inUse\": " << l.inUse << ", \"heldBack\": " << l.heldBack
            << ", \"retiredByPriority\": " << l.retiredByPriority << "}";
        separator = ",";
    }
    out << "],\n \"periods\": [";
    separator = "";
    for (const TPeriodReviews& p : figures.reviews) {
        out << separator << "\n  {\"label\": \"" << p.label << "\", \"again\": " << p.byGrade[0]
            << ", \"hard\": " << p.byGrade[1] << ", \"good\": " << p.byGrade[2] << ", \"easy\": " << p.byGrade[3] << "}";
        separator = ",";
    }
    out << "],\n \"dueAhead\": [";
    separator = "";
    // Unlike the text, every one of the kDaysAhead counts is written, zeros included, on one line,
    // index 0 being today.
    for (const int due : figures.dueAhead) {
        out << separator << due;
        separator = ", ";
    }
    out << "],\n \"retention\": [";
    separator = "";
    for (const TWeekRetention& w : figures.retention) {
        out << separator << "\n  {\"week\": \"" << w.label << "\", \"dueReviews\": " << w.dueReviews
            << ", \"recalled\": " << w.recalled << "}";
        separator = ",";
    }
    // Closes the retention array and then the top-level object opened with "{\"today\"".
    out << "]}\n";
    return out.str();
}

} // namespace Progress
