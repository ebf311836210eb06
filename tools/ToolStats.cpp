// SPDX-License-Identifier: GPL-3.0-or-later
// The stats verb: the progress window's figures of a language file, as text or JSON.

#include "ToolVerbs.h"

#include "DaySchedule.h"
#include "Errors.h"
#include "ProgressExport.h"
#include "ReviewLog.h"

#include <charconv>
#include <cmath>
#include <iostream>

namespace {

// Help text for stats; the option names it lists are the ones passed to splitArgs in runStats.
const char kStatsHelp[] =
    "Usage: lexarium-tool stats X.lang [--json] [--lessons 1,3] [--months]\n"
    "                           [--retention R] [--today YYYY-MM-DD]\n"
    "\n"
    "Prints the figures of the progress window for the language file X.lang and\n"
    "its review log (X.lexlog beside it): pairs, reviews, time spent answering,\n"
    "days in a row practised; per lesson the pairs that are new (never reviewed),\n"
    "learning (stability under 21 days), known and retired (use mark cleared);\n"
    "reviews per day of the last 30 days by grade (--months: per month of the last\n"
    "12), the reviews due in each of the next 30 days, and the share of due\n"
    "reviews recalled per week. --lessons counts those lessons only (all when not\n"
    "given); R is the desired retention that decides the due days (0.9 when not\n"
    "given); --today counts as on that day. The stored priorities of the classic\n"
    "way live in the program's settings: here a pair is retired by its use mark\n"
    "only. --json prints one JSON object instead of text. Reviews dated later than\n"
    "tomorrow (a clock set wrong) are left out and named on stderr.\n"
    "\n"
    "Exit status: 0 printed, 1 the language file or its log cannot be read, 2 wrong\n"
    "usage.\n";

} // namespace

int runStats(const ToolArgs& args) {
    if (wantsHelp(args)) {
        std::cout << kStatsHelp;
        return 0;
    }
    std::vector<std::string> operands;
    std::map<std::string, std::string> options;
    // Three options take a value and two are flags; exactly one operand, the language file, must
    // remain.
    if (!splitArgs(args, {"--lessons", "--retention", "--today"}, {"--json", "--months"}, operands, options) ||
        operands.size() != 1)
        return usageError("stats", kStatsHelp, "one language file and the options above");

    Progress::TRequest request;
    // Today defaults to the current clock's day; a valid --today replaces it further down.
    request.today = DaySchedule::DayOf(DayClock::Now());
    if (options.contains("--lessons")) {
        // lessonList parses a list such as "1,3"; text it cannot read is a usage error. The
        // numbers are then copied into the request's own container.
        const std::optional<std::vector<int32_t>> lessons = lessonList(options["--lessons"]);
        if (!lessons)
            return usageError("stats", kStatsHelp,
                              "'" + options["--lessons"] + "' is no list of lesson numbers");
        request.lessons.assign(lessons->begin(), lessons->end());
    }
    if (options.contains("--retention")) {
        const std::string& text = options["--retention"];
        // Parses straight into request.retention. The whole text must be consumed, and the negated
        // range test rejects 0, 1, values outside them and NaN.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), request.retention);
        if (error != std::errc() || end != text.data() + text.size() || !(request.retention > 0 && request.retention < 1))
            return usageError("stats", kStatsHelp, "the retention must be a number between 0 and 1");
    }
    if (options.contains("--today")) {
        // Noon UTC is appended so that LocalDay receives a full timestamp. The length check also
        // requires exactly the ten characters of YYYY-MM-DD, and it runs before day is
        // dereferenced.
        const std::optional<double> day = ReviewLog::LocalDay(options["--today"] + "T12:00:00Z");
        if (options["--today"].size() != 10 || !day)
            return usageError("stats", kStatsHelp, "'" + options["--today"] + "' is no date like 2026-12-15");
        // floor + 0.5 puts today in the middle of the parsed day, e.g. 20000.3 becomes 20000.5,
        // wherever the local offset moved the noon instant.
        request.today = std::floor(*day) + 0.5;
    }
    // Without --months the request keeps its default span (per help, per day over the last 30
    // days).
    if (options.contains("--months"))
        request.span = Progress::Span::Months12;

    const std::string& langFilePath = operands[0];
    TLangFHandler langFile;
    // loadLangFile returns a message only on failure, which ends with exit 1.
    if (const std::optional<std::string> problem = loadLangFile(langFile, langFilePath))
        return toolError("stats", *problem);
    // The review log is looked up beside the language file (X.lexlog).
    const std::string logPath = ReviewLog::PathFor(langFilePath);
    ReviewLog::TReplayed replayed;
    try {
        // The log is replayed against the real current time, not --today. Read errors arrive as
        // exceptions and become exit 1.
        replayed = ReviewLog::ReplayFile(logPath, DayClock::Now());
    } catch (const std::exception& e) {
        return toolError("stats", e.what());
    }
    // Lines dated too late only produce a warning on stderr; the figures are still computed and
    // printed.
    if (replayed.laterLines > 0)
        std::cerr << "lexarium-tool stats: " << logPath << ", line " << replayed.firstLaterLine << ": "
                  << replayed.laterLines
                  << " line(s) dated later than tomorrow, left out (a clock set wrong?)\n";
    const Progress::TFigures figures = Progress::Compute(langFile, replayed.histories, request);
    // Text and JSON output both receive request.today, so a --today date shapes the daily figures
    // either way.
    std::cout << (options.contains("--json") ? Progress::Json(figures, request.today)
                                             : Progress::Text(figures, request.today));
    return 0;
}
