// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule verb: the memory model of learning by days on its own, for scripts.

#include "MemoryModel.h"
#include "ToolVerbs.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>

namespace {

// Help text for --help and usage errors; the review syntax and the retention range it states are
// the ones the checks in runSchedule enforce.
const char kScheduleHelp[] = "Usage: lexarium-tool schedule [--retention R] G@DAY...\n"
                             "\n"
                             "Replays the graded reviews of one pair through the memory model and\n"
                             "prints one JSON object a line for each review: its grade and day, the\n"
                             "retrievability at the review before it (null for the first), the\n"
                             "stability and difficulty after it, and the interval in whole days until\n"
                             "the next review. G is the grade (1 Again, 2 Hard, 3 Good, 4 Easy), DAY\n"
                             "the day as a decimal number counted from the first review, e.g.\n"
                             "  lexarium-tool schedule 3@0 3@3 1@14.5\n"
                             "R is the desired retention, more than 0 and less than 1 (0.9 when not\n"
                             "given). The days must not go back.\n"
                             "\n"
                             "Exit status: 0 printed, 2 wrong usage.\n";

// Parses the whole text as a double with std::from_chars, which does not depend on the locale. It
// returns nullopt for empty text, a parse error (including out of range) or trailing characters,
// e.g. "2.5x".
std::optional<double> DecimalNumber(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

int runSchedule(const ToolArgs& args) {
    if (wantsHelp(args)) {
        std::cout << kScheduleHelp;
        return 0;
    }
    // The default holds unless --retention is given. Options and reviews may be mixed in any order
    // because every argument passes through the one loop.
    double retention = MemoryModel::kDefaultRetention;
    struct Graded {
        int grade;
        double day;
    };
    std::vector<Graded> reviews;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--retention") {
            // A trailing --retention gives nullopt and so a usage error; otherwise ++i consumes
            // the next argument. The negated range test also rejects NaN, 0 and 1.
            const std::optional<double> r = i + 1 < args.size() ? DecimalNumber(args[++i]) : std::nullopt;
            if (!r || !(*r > 0 && *r < 1))
                return usageError("schedule", kScheduleHelp,
                                  "the retention must be a number between 0 and 1");
            retention = *r;
            continue;
        }
        const size_t at = arg.find('@');
        const std::optional<double> grade = at == 1 ? DecimalNumber(arg.substr(0, 1)) : std::nullopt;
        const std::optional<double> day = at == 1 ? DecimalNumber(arg.substr(2)) : std::nullopt;
        if (!grade || *grade < 1 || *grade > 4 || !day || *day < 0)
            return usageError("schedule", kScheduleHelp,
                              "'" + arg + "' is no review: a grade 1 to 4, '@' and a day (e.g. 3@2.5)");
        // Days must not decrease; a review on the same day as the previous one is accepted.
        if (!reviews.empty() && *day < reviews.back().day)
            return usageError("schedule", kScheduleHelp, "'" + arg + "' goes back in time");
        // The grade passed the range check as a single parsed character, so int() keeps it
        // exactly.
        reviews.push_back({int(*grade), *day});
    }
    if (reviews.empty())
        return usageError("schedule", kScheduleHelp, "no review given");

    // state is empty for the first review, so Apply starts the model from nothing. Each review's
    // result.after becomes the state passed to the next, which makes state-> below always valid.
    std::optional<MemoryModel::State> state;
    for (const Graded& review : reviews) {
        const MemoryModel::Review result = MemoryModel::Apply(state, review.day, review.grade);
        state = result.after;
        char line[256];
        // Stays "null" when Apply gives no retrievability, as for the first review, and is
        // otherwise replaced by a four-decimal number.
        char retrievability[32] = "null";
        if (result.retrievability)
            std::snprintf(retrievability, sizeof retrievability, "%.4f", *result.retrievability);
        // snprintf into a fixed 256-byte buffer truncates rather than overruns. The interval is
        // computed from the stability after this review and the chosen retention.
        std::snprintf(line, sizeof line,
                      "{\"grade\": %d, \"day\": %g, \"retrievability\": %s, \"stability\": %.4f, "
                      "\"difficulty\": %.4f, \"interval\": %d}\n",
                      review.grade, review.day, retrievability, state->stability, state->difficulty,
                      MemoryModel::ScheduledDays(retention, state->stability));
        std::cout << line;
    }
    // flush() reports whether every line reached the stream; a failed write becomes a tool error
    // instead of exit 0.
    return std::cout.flush() ? 0 : toolError("schedule", "cannot write the output");
}
