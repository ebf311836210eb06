// SPDX-License-Identifier: GPL-3.0-or-later
// The review log read with its conflict copies as one log, and the copies folded into it.
#include "LogFold.h"
#include "SyncTestFolder.h"

#include "ConflictCopies.h"
#include "FileUtil.h"
#include "ReviewLog.h"

#include <gtest/gtest.h>

namespace {

// kShared is in the log and in every copy, kHere only in the log and kThere only in the copies. A
// read that takes them as one log must therefore hold kShared just once.
constexpr double kNow = 1831593600; // 2028-01-16, after every line below

const std::string kShared = "2026-12-10T08:00:00Z\t1\t1\thouse\tHaus\t3\t4.0\n";
const std::string kHere = "2026-12-11T08:00:00Z\t1\t1\ttree\tBaum\t3\t4.0\n";
const std::string kThere = "2026-12-12T08:00:00Z\t1\t1\tdog\tHund\t2\t4.0\n";
// A line of the same review as kShared with a field after the known ones: a line of its own.
const std::string kSharedWithMore = "2026-12-10T08:00:00Z\t1\t1\thouse\tHaus\t3\t4.0\tspoken\n";

class LogCopies : public SyncFolder {};

TEST_F(LogCopies, ReadWithTheLogAsOneLogEveryLineOnce) {
    const std::string log = write("Words.lexlog", kShared + kHere);
    write("Words.sync-conflict-20261216-053012-ABCDEF1.lexlog", kShared + kThere);
    write("Words (conflicted copy 2026-12-16 053012).lexlog", kShared + kThere);
    // The log's lines come first, then each line of the copies not yet seen. kThere is in both
    // copies, yet it appears once, after kHere.
    EXPECT_EQ(ReviewLog::ReadWithCopies(log), kShared + kHere + kThere);
    // Read and ReplayFile also see the copies: three distinct lines give three histories, keyed by
    // the two words and the lesson.
    EXPECT_EQ(ReviewLog::Read(log).size(), 3u);
    const TPairHistories histories = ReviewLog::ReplayFile(log, kNow).histories;
    ASSERT_EQ(histories.size(), 3u);
    // house has a single review, although its line stands in all three files.
    EXPECT_EQ(histories.at({"house", "Haus", 1}).reviews.size(), 1u);
    EXPECT_EQ(histories.at({"dog", "Hund", 1}).reviews.size(), 1u);
}

TEST_F(LogCopies, LinesThatDifferInALaterFieldStayApart) {
    const std::string log = write("Words.lexlog", kShared);
    write("Words.conflict.lexlog", kSharedWithMore + kShared);
    // Lines are matched whole, not by their review. kSharedWithMore comes from the copy as a line
    // of its own, after the log's kShared, and the copy's own kShared is dropped.
    EXPECT_EQ(ReviewLog::ReadWithCopies(log), kShared + kSharedWithMore);
}

TEST_F(LogCopies, ACopyIsReadWhereTheLogItselfIsMissing) {
    write("Words.sync-conflict-20261216-053012-ABCDEF1.lexlog", kThere);
    // No log file exists, yet the copy beside its name is still replayed.
    EXPECT_EQ(ReviewLog::ReplayFile(path("Words.lexlog"), kNow).histories.size(), 1u);
}

TEST_F(LogCopies, FoldedInOneWriteAndMovedAside) {
    const std::string log = write("Words.lexlog", kShared + kHere);
    const std::string copy = write("Words.sync-conflict-20261216-053012-ABCDEF1.lexlog", kShared + kThere);
    // FoldCopies is given the language file's path and works on the log beside it, Words.lexlog.
    const LogFold::TFolded folded = LogFold::FoldCopies(path("Words.lang"));
    EXPECT_EQ(folded.copies, 1u);
    EXPECT_EQ(folded.moved, 1u);
    EXPECT_TRUE(folded.written);
    EXPECT_EQ(contentOf(log), kShared + kHere + kThere);
    EXPECT_FALSE(std::filesystem::exists(copy));
    // The folded copy keeps its name and content inside a "merged" folder next to the log.
    EXPECT_EQ(contentOf((dir / "merged" / "Words.sync-conflict-20261216-053012-ABCDEF1.lexlog").string()),
              kShared + kThere);
    // A second fold finds no copies, because the moved one no longer sits beside the log.
    EXPECT_EQ(LogFold::FoldCopies(path("Words.lang")).copies, 0u);
}

TEST_F(LogCopies, ALogThatCannotBeWrittenKeepsItsCopies) {
    const std::string log = write("Words.lexlog", kHere);
    const std::string copy = write("Words.conflict.lexlog", kThere);
    // Writes are made to fail only around this call. With the log unwritten, no copy may be moved
    // aside, so no review is lost.
    FileUtilTesting::FailWritesAfter(0);
    const LogFold::TFolded folded = LogFold::FoldCopies(path("Words.lang"));
    FileUtilTesting::FailWritesAfter(-1);
    EXPECT_FALSE(folded.written);
    EXPECT_EQ(folded.moved, 0u);
    EXPECT_EQ(contentOf(log), kHere);
    EXPECT_EQ(contentOf(copy), kThere);
}

TEST_F(LogCopies, TwoFilesLogsMergedBesideAThird) {
    write("a.lexlog", kShared + kHere);
    write("b.lexlog", kShared + kThere);
    // Only the logs are merged here: those of a.lang and b.lang go to out.lexlog, with kShared
    // once.
    ASSERT_TRUE(LogFold::MergeBeside(path("a.lang"), path("b.lang"), path("out.lang")));
    EXPECT_EQ(contentOf(path("out.lexlog")), kShared + kHere + kThere);
    // Neither c nor d has a log. The merge still reports success and writes no log at all.
    ASSERT_TRUE(LogFold::MergeBeside(path("c.lang"), path("d.lang"), path("none.lang")));
    EXPECT_FALSE(std::filesystem::exists(dir / "none.lexlog"));
}

} // namespace
