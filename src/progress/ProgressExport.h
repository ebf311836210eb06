// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress figures written out: each chart's numbers as CSV (one header line, then one line
// per bar), and all of them as text or JSON for "lexarium-tool stats". Column names are fixed
// English, so a spreadsheet or a script reads every export the same way whatever the interface
// language.

#include "ProgressFigures.h"

#include <string>

namespace Progress {

std::string ReviewsCsv(const TFigures& figures);                 // period,again,hard,good,easy
std::string DueAheadCsv(const TFigures& figures, double today);  // date,due
std::string RetentionCsv(const TFigures& figures);               // week,due reviews,recalled,retention
std::string LessonsCsv(const TFigures& figures);                 // lesson,pairs,new,learning,known,retired,...
std::string TotalsCsv(const TFigures& figures);                  // pairs,reviews,seconds answering,days in a row

// Everything, for people and for scripts.
std::string Text(const TFigures& figures, double today);
std::string Json(const TFigures& figures, double today);

} // namespace Progress
