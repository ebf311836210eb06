// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Folding a review log's conflict copies into it. Every reader takes the copies in anyway (see
// ReviewLog::Read); folding them makes that lasting, so that the copies need not be read at every
// start and a later sync carries one log. The copies are never deleted: they move to the folder
// "merged" beside the log, where the learner can still find them.

#include <string>

namespace LogFold {

struct TFolded {
    size_t copies = 0;   // the conflict copies found
    size_t moved = 0;    // of them, moved to "merged" after their lines were written into the log
    bool written = true; // false when the log could not be written: the copies then stay
};

// Writes the union of the log of the language file and its conflict copies into the log in one
// atomic write, then moves the copies away. Nothing happens without copies. A file that cannot be
// read raises EInOutError.
TFolded FoldCopies(const std::string& langFilePath);

// Writes the union of the logs beside two language files (with their copies) beside a third; no
// log is written when neither has one. False when the log could not be written.
bool MergeBeside(const std::string& langFileA, const std::string& langFileB, const std::string& outLangFile);

} // namespace LogFold
