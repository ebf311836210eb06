// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogFold.h"

#include "ConflictCopies.h"
#include "FileUtil.h"
#include "ReviewLog.h"

#include <filesystem>

namespace LogFold {

namespace {

// Copies the string's characters byte for byte into a byteArray and hands them to WriteFileBytes;
// its bool result is passed through unchanged.
bool WriteText(const std::string& path, const std::string& text) {
    return WriteFileBytes(path, byteArray(text.begin(), text.end()), true);
}

} // namespace

TFolded FoldCopies(const std::string& langFilePath) {
    const std::string log = ReviewLog::PathFor(langFilePath);
    const std::vector<std::string> copies = ConflictCopies::Of(log);
    TFolded folded;
    folded.copies = copies.size();
    // With no copies, nothing on disk changes and the result is copies 0, moved 0, written true.
    if (copies.empty())
        return folded;
    // The log is read together with every copy and written back as one text before anything moves,
    // so a failed write leaves all copies in place for the next start.
    folded.written = WriteText(log, ReviewLog::ReadWithCopies(log, copies));
    if (!folded.written)
        return folded;
    // moved counts only the moves that succeeded: with three copies and one failed move it ends at
    // 2 while copies stays 3.
    for (const std::string& copy : copies)
        folded.moved += ConflictCopies::MoveToMerged(copy) ? 1 : 0;
    return folded;
}

bool MergeBeside(const std::string& langFileA, const std::string& langFileB, const std::string& outLangFile) {
    const std::string logA = ReviewLog::PathFor(langFileA);
    const std::string logB = ReviewLog::PathFor(langFileB);
    const auto present = [](const std::string& log) {
        std::error_code error;
        return std::filesystem::exists(log, error) || !ConflictCopies::Of(log).empty();
    };
    if (!present(logA) && !present(logB))
        return true;
    return WriteText(ReviewLog::PathFor(outLangFile),
                     ReviewLog::Merge(ReviewLog::ReadWithCopies(logA), ReviewLog::ReadWithCopies(logB)));
}

} // namespace LogFold
