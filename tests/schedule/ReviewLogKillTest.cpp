// SPDX-License-Identifier: GPL-3.0-or-later
// The review log when the program is killed while grading: a child process appends grades in a
// loop and is killed with SIGKILL at twenty random moments. After each kill the log must replay,
// hold every grade the child had finished, and lose at most the one it was writing.
#include "ReviewLog.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TLogLine Grade(int number) {
    TLogLine line;
    line.time = ReviewLog::TimeText(1800000000 + number);
    line.lesson = 1;
    line.word1 = "word with some length to widen the window of a torn write";
    line.word2 = "Wort";
    line.grade = 1 + number % 4;
    line.seconds = number;
    return line;
}

// Grades from `first` on, writing each number to the pipe once its line is on the disk.
[[noreturn]] void GradeForever(const std::string& path, int first, int ack) {
    for (int number = first;; ++number) {
        if (!ReviewLog::Append(path, Grade(number)))
            _exit(2);
        if (::write(ack, &number, sizeof number) != sizeof number)
            _exit(3);
    }
}

TEST(ReviewLogKill, EveryKillLosesAtMostTheGradeInFlight) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("lexarium-kill-" + std::to_string(::getpid()) + ".lexlog");
    std::filesystem::remove(path);
    std::mt19937 random(20261215);
    int finished = 0; // grades the children reported done, over all trials
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        // The child goes on from what the log holds now, as the program would.
        const int first = int(ReviewLog::Read(path).size());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            GradeForever(path, first, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        // The kill comes after a random number of finished grades, while the child goes on
        // writing: somewhere in the middle of a grade, or between two.
        const int wanted = std::uniform_int_distribution<int>(1, 60)(random);
        int number = -1;
        for (int seen = 0; seen < wanted; ++seen)
            ASSERT_EQ(::read(pipeEnds[0], &number, sizeof number), ssize_t(sizeof number));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);
        // Every report the child managed to send before it died.
        while (::read(pipeEnds[0], &number, sizeof number) == ssize_t(sizeof number)) {
        }
        finished = number + 1;
        ::close(pipeEnds[0]);

        const std::vector<TLogLine> lines = ReviewLog::Read(path);
        ASSERT_GE(int(lines.size()), finished) << "a finished grade was lost";
        ASSERT_LE(int(lines.size()), finished + 1) << "more than the grade in flight";
        for (int i = 0; i < int(lines.size()); ++i)
            ASSERT_EQ(ReviewLog::Format(lines[size_t(i)]), ReviewLog::Format(Grade(i))) << "line " << i;
        finished = int(lines.size());
    }
    // The whole log replays into the one pair's history, every grade in order.
    const TPairHistories histories = ReviewLog::Replay(ReviewLog::Read(path));
    ASSERT_EQ(histories.size(), 1u);
    EXPECT_EQ(int(histories.begin()->second.reviews.size()), finished);
    EXPECT_TRUE(histories.begin()->second.state.has_value());
    std::filesystem::remove(path);
}

} // namespace
