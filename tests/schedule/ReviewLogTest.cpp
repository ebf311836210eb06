// SPDX-License-Identifier: GPL-3.0-or-later
// The review log: its lines both ways, torn and damaged lines, merging two copies, renamed pairs
// and the replay into memory states.
#include "ReviewLog.h"
#include "ScopedTimeZone.h"

#include "FileUtil.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <stop_token>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// After every line of the tests' logs (2028-01-16).
constexpr double kNow = 1831593600;

TLogLine ReviewLine(const std::string& time, const std::string& w1, const std::string& w2, int grade,
                    int direction = 1, int lesson = 1) {
    TLogLine line;
    line.time = time;
    line.lesson = lesson;
    line.direction = direction;
    line.word1 = w1;
    line.word2 = w2;
    line.grade = grade;
    line.seconds = 2.5;
    return line;
}

TLogLine RenameLine(const std::string& time, const std::string& old1, const std::string& old2,
                    const std::string& new1, const std::string& new2) {
    TLogLine line;
    line.kind = TLogLine::Rename;
    line.time = time;
    line.renames = {{old1, old2, new1, new2}};
    return line;
}

std::string Lines(std::initializer_list<TLogLine> lines) {
    std::string text;
    for (const TLogLine& line : lines)
        text += ReviewLog::Format(line) + '\n';
    return text;
}

// Reviews per pair and direction after replaying a log's content.
std::map<TPairKey, size_t> ReviewCounts(const TPairHistories& histories) {
    std::map<TPairKey, size_t> counts;
    for (const auto& [key, history] : histories)
        counts[key] = history.reviews.size();
    return counts;
}

std::map<TPairKey, size_t> ReviewCounts(const std::string& content) {
    return ReviewCounts(ReviewLog::Replay(ReviewLog::ReadContent(content)));
}

TLogLine RenamesLine(const std::string& time, const TRenames& renames) {
    TLogLine line;
    line.kind = TLogLine::Rename;
    line.time = time;
    line.renames = renames;
    return line;
}

class ReviewLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = std::filesystem::temp_directory_path() / ("lexarium-log-" + std::to_string(::getpid()) + ".lexlog");
        std::filesystem::remove(path);
    }
    void TearDown() override { std::filesystem::remove(path); }
    // Days are local calendar days: two hours east of UTC, no summer time.
    ScopedTimeZone zone{"XYZ-2"};
    std::filesystem::path path;
};

TEST_F(ReviewLogTest, LinesReadBackAsTheyWereWritten) {
    const TLogLine cases[] = {
        ReviewLine("2026-12-15T14:03:22Z", "house", "Haus", 3),
        ReviewLine("2026-12-15T14:03:22Z", "дом", "家", 1, 2, 100),
        ReviewLine("2026-12-15T14:03:22Z", "a\tb", "back\\slash\nline\r", 4),
        ReviewLine("2026-12-15T14:03:22Z", "", "", 2),
    };
    for (const TLogLine& line : cases) {
        const std::string text = ReviewLog::Format(line);
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
        const std::optional<TLogLine> back = ReviewLog::Parse(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(back->word1, line.word1);
        EXPECT_EQ(back->word2, line.word2);
        EXPECT_EQ(back->grade, line.grade);
        EXPECT_EQ(back->direction, line.direction);
        EXPECT_EQ(back->lesson, line.lesson);
        EXPECT_DOUBLE_EQ(back->seconds, 2.5);
    }
    EXPECT_EQ(ReviewLog::Format(cases[0]), "2026-12-15T14:03:22Z\t#87c406d8\t1\t1\thouse\tHaus\t3\t2.5");

    const TLogLine rename = RenameLine("2026-12-15T14:05:00Z", "hous", "Haus", "house", "das Haus");
    EXPECT_EQ(ReviewLog::Format(rename),
              "2026-12-15T14:05:00Z\t#fbecc2e4\trename\thous\tHaus\thouse\tdas Haus");
    const std::optional<TLogLine> back = ReviewLog::Parse(ReviewLog::Format(rename));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->kind, TLogLine::Rename);
    ASSERT_EQ(back->renames.size(), 1u);
    EXPECT_EQ(back->renames[0].newWord2, "das Haus");

    // The lines of earlier versions, without the check, read as they did.
    const std::optional<TLogLine> oldReview =
        ReviewLog::Parse("2026-12-15T14:03:22Z\t1\t1\thouse\tHaus\t3\t2.5");
    ASSERT_TRUE(oldReview.has_value());
    EXPECT_EQ(*oldReview, cases[0]);
    const std::optional<TLogLine> oldRename =
        ReviewLog::Parse("2026-12-15T14:05:00Z\trename\thous\tHaus\thouse\tdas Haus");
    ASSERT_TRUE(oldRename.has_value());
    EXPECT_EQ(*oldRename, rename);
}

TEST_F(ReviewLogTest, LinesThatDoNotReadArePassedOver) {
    const std::string good = ReviewLog::Format(ReviewLine("2026-12-15T14:03:22Z", "house", "Haus", 3));
    const char* bad[] = {
        "2026-12-15T14:03:22Z\t1\t1\thouse\tHaus\t5\t2.5",   // no such grade
        "2026-12-15T14:03:22Z\t1\t3\thouse\tHaus\t3\t2.5",   // no such direction
        "2026-12-15 14:03:22\t1\t1\thouse\tHaus\t3\t2.5",    // not the log's time
        "2026-13-15T14:03:22Z\t1\t1\thouse\tHaus\t3\t2.5",   // no such month
        "2026-12-15T14:03:22Z\tx\t1\thouse\tHaus\t3\t2.5",   // no lesson number
        "2026-12-15T14:03:22Z\t1\t1\thouse\tHaus\t3",        // a field missing
        "2026-12-15T14:03:22Z\t1\t1\tho\\use\tHaus\t3\t2.5", // an unknown escape
        "2026-12-15T14:03:22Z\t1\t1\thouse\tHaus\t3\t-1",    // negative seconds
        "2026-12-15T14:03:22Z\t1\t1\thouse\tHaus\t3\tinf",   // seconds that are no number
        "2026-12-15T14:03:22Z\t1\t1\thouse\tHaus\t3\tnan",
        "2026-12-15T14:03:22Z\t1\t1\thouse\tHaus\t3\t1e999",
        "2026-12-15T14:03:22Z\t1\t1\thouse\tHaus\t3\t1e300", // beyond any answer: sums would overflow
        "2026-12-15T14:03:22Z\t#87c406d8\t1\t1\thouse\tHaus\t3\t2.6", // its check fails
        "2026-12-15T14:03:22Z\t#87c406d8",                            // a check and nothing else
        "2026-12-15T14:03:22Z\trename\ta\tb\tc",                      // a rename without its last word
        "",
    };
    for (const char* line : bad)
        EXPECT_FALSE(ReviewLog::Parse(line).has_value()) << line;

    std::string content = "# a remark\n" + good + "\r\n";
    for (const char* line : bad)
        content += std::string(line) + '\n';
    // The last line was cut short by a crash: it has no line end.
    content += good.substr(0, good.size() - 3);
    const std::vector<TLogLine> lines = ReviewLog::ReadContent(content);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].word2, "Haus");
}

TEST_F(ReviewLogTest, AnAppendAfterATornLineStartsAFreshLine) {
    ASSERT_TRUE(ReviewLog::Append(path.string(), ReviewLine("2026-12-15T10:00:00Z", "house", "Haus", 3)));
    // A crash in the middle of the next line.
    std::ofstream(path, std::ios::app | std::ios::binary) << "2026-12-15T10:01:00Z\t1\t1\ttr";
    ASSERT_TRUE(ReviewLog::Append(path.string(), ReviewLine("2026-12-15T10:02:00Z", "tree", "Baum", 4)));
    const std::vector<TLogLine> lines = ReviewLog::Read(path.string());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].word1, "house");
    EXPECT_EQ(lines[1].word1, "tree");
    // A log that cannot be written says so.
    EXPECT_FALSE(ReviewLog::Append((path / "below a file").string(), lines[0]));
}

TEST_F(ReviewLogTest, TwoCopiesMergeIntoTheOrderedSingleLog) {
    const TLogLine l1 = ReviewLine("2026-12-01T08:00:00Z", "house", "Haus", 3);
    const TLogLine l2 = ReviewLine("2026-12-02T08:00:00Z", "tree", "Baum", 2);
    const TLogLine l3 = ReviewLine("2026-12-04T08:00:00Z", "house", "Haus", 3);
    const TLogLine l4 = ReviewLine("2026-12-05T09:00:00Z", "tree", "Baum", 1);
    const TLogLine l5 = ReviewLine("2026-12-20T08:00:00Z", "house", "Haus", 4);
    const std::string single = Lines({l1, l2, l3, l4, l5});
    // Both machines had the first review; then each went its own way.
    const std::string machine1 = Lines({l1, l3, l5});
    const std::string machine2 = Lines({l1, l2, l4}) + "2026-12-06T0";
    EXPECT_EQ(ReviewLog::Merge(machine1, machine2), single);
    EXPECT_EQ(ReviewLog::Merge(machine2, machine1), single);
    EXPECT_EQ(ReviewLog::Merge(single, single), single);

    const TPairHistories merged = ReviewLog::Replay(ReviewLog::ReadContent(ReviewLog::Merge(machine1, machine2)));
    const TPairHistories expected = ReviewLog::Replay(ReviewLog::ReadContent(single));
    ASSERT_EQ(merged.size(), 2u);
    for (const auto& [key, history] : expected) {
        ASSERT_EQ(merged.at(key).reviews.size(), history.reviews.size());
        const auto a = merged.at(key).state;
        const auto b = ReviewLog::StateAfter(history.reviews);
        EXPECT_DOUBLE_EQ(a->stability, b->stability);
        EXPECT_DOUBLE_EQ(a->difficulty, b->difficulty);
    }
}

TEST_F(ReviewLogTest, ARenamedPairKeepsItsHistory) {
    const TLogLine rename = RenameLine("2026-12-03T12:00:00Z", "hous", "Haus", "house", "Haus");
    const std::vector<TLogLine> lines = ReviewLog::ReadContent(
        Lines({ReviewLine("2026-12-01T08:00:00Z", "hous", "Haus", 3),
               ReviewLine("2026-12-01T08:00:10Z", "hous", "Haus", 2, 2),
               ReviewLine("2026-12-02T08:00:00Z", "cat", "Katze", 3)}) +
        ReviewLog::Format(rename) + "\n" + Lines({ReviewLine("2026-12-04T08:00:00Z", "house", "Haus", 3)}));
    const TPairHistories histories = ReviewLog::Replay(lines);
    EXPECT_EQ(histories.count({"hous", "Haus", 1}), 0u);
    EXPECT_EQ(histories.count({"hous", "Haus", 2}), 0u);
    ASSERT_EQ(histories.at({"house", "Haus", 1}).reviews.size(), 2u);
    ASSERT_EQ(histories.at({"house", "Haus", 2}).reviews.size(), 1u);
    EXPECT_EQ(histories.at({"cat", "Katze", 1}).reviews.size(), 1u);
    // Good on the first day, Good three days later: the published figures.
    const auto state = histories.at({"house", "Haus", 1}).state;
    EXPECT_NEAR(state->stability, 10.7389, 5e-4);
    EXPECT_NEAR(state->difficulty, 5.2730, 5e-4);
}

TEST_F(ReviewLogTest, DaysAreLocalCalendarDays) {
    // 2026-12-15 is day 20802 after 1970-01-01.
    EXPECT_DOUBLE_EQ(*ReviewLog::LocalDay("2026-12-15T10:00:00Z"), 20802.5);
    // Half past eleven at night in UTC is half past one the next morning here.
    EXPECT_NEAR(*ReviewLog::LocalDay("2026-12-15T23:30:00Z"), 20803 + 1.5 / 24, 1e-9);
    EXPECT_FALSE(ReviewLog::LocalDay("yesterday").has_value());
    EXPECT_EQ(ReviewLog::TimeText(1797343402), "2026-12-15T14:03:22Z");
    EXPECT_EQ(ReviewLog::PathFor("/data/LangFiles/Eng_Ger/eng_ger.lang"), "/data/LangFiles/Eng_Ger/eng_ger.lexlog");
    EXPECT_EQ(ReviewLog::PathFor("/data/Lang.Files/words"), "/data/Lang.Files/words.lexlog");
}

// Replaying the file in one pass gives what reading it whole and replaying gives: for a log in
// time order (renames, remarks, a torn last line, longer than one block of reading) and for a
// merged one out of order.
TEST_F(ReviewLogTest, ReplayingTheFileEqualsReplayingItsLines) {
    const TLogLine rename = RenameLine("2026-12-03T08:00:00Z", "hous", "Haus", "house", "Haus");
    std::string ordered = "# remark\n" +
                          Lines({ReviewLine("2026-12-01T08:00:00Z", "hous", "Haus", 3),
                                 ReviewLine("2026-12-01T08:00:10Z", "hous", "Haus", 2, 2)}) +
                          ReviewLog::Format(rename) + "\n";
    // Enough lines to span several blocks of the reading.
    for (int i = 0; i < 30000; ++i)
        ordered +=
            ReviewLog::Format(ReviewLine(ReviewLog::TimeText(1796371200 + i), "w" + std::to_string(i % 300),
                                         "long second word to fill the blocks", 1 + i % 4)) +
            "\n";
    const std::string torn =
        ReviewLog::Format(ReviewLine("2027-12-01T08:00:00Z", "house", "Haus", 4)).substr(0, 30);
    const std::string outOfOrder = Lines({ReviewLine("2026-12-05T08:00:00Z", "cat", "Katze", 3),
                                          ReviewLine("2026-12-01T08:00:00Z", "cat", "Katze", 1)});
    for (const std::string& content : {ordered + torn, outOfOrder + ordered}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        const TPairHistories expected = ReviewLog::Replay(ReviewLog::ReadContent(content));
        const TPairHistories replayed = ReviewLog::ReplayFile(path.string(), kNow).histories;
        ASSERT_EQ(replayed.size(), expected.size());
        for (const auto& [key, history] : expected) {
            const std::vector<TPairReview>& reviews = history.reviews;
            ASSERT_EQ(replayed.count(key), 1u) << key.word1;
            const std::vector<TPairReview>& got = replayed.at(key).reviews;
            ASSERT_EQ(got.size(), reviews.size()) << key.word1;
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].day, reviews[i].day);
                EXPECT_EQ(got[i].grade, reviews[i].grade);
            }
        }
        EXPECT_EQ(replayed.at({"house", "Haus", 1}).reviews.size(), 1u);
        // Read in blocks of a few bytes, lines end at every place of a block.
        for (const size_t block : {1, 7, 64}) {
            const TPairHistories fromContent = ReviewLog::ReplayContent(content, kNow, block).histories;
            ASSERT_EQ(ReviewCounts(fromContent), ReviewCounts(expected)) << block;
        }
    }
    EXPECT_TRUE(ReviewLog::ReplayFile(path.string() + ".missing", kNow).histories.empty());
}

// A replay asked to stop reads no further block, neither of a log in time order nor of one that
// would be read whole again to be sorted; without the stop the same log replays whole.
TEST_F(ReviewLogTest, AReplayAskedToStopReadsNoFurther) {
    const std::string inOrder = Lines({ReviewLine("2026-12-01T08:00:00Z", "cat", "Katze", 1),
                                       ReviewLine("2026-12-05T08:00:00Z", "cat", "Katze", 3)});
    const std::string outOfOrder = Lines({ReviewLine("2026-12-05T08:00:00Z", "dog", "Hund", 3),
                                          ReviewLine("2026-12-01T08:00:00Z", "dog", "Hund", 1)});
    for (const std::string& content : {inOrder, outOfOrder}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        std::stop_source stop;
        EXPECT_EQ(ReviewCounts(ReviewLog::ReplayFile(path.string(), kNow, stop.get_token()).histories),
                  ReviewCounts(content));
        stop.request_stop();
        EXPECT_TRUE(ReviewLog::ReplayFile(path.string(), kNow, stop.get_token()).histories.empty());
    }
}

} // namespace

// A line cut short anywhere (a crash, a full disk) and then closed by the next append never reads:
// not as itself, and not as a different line with a word or the seconds cut short. Lines of
// earlier versions, which carry no check, are closed so that they do not read either.
TEST_F(ReviewLogTest, ATornLineNeverReadsAsAnotherLine) {
    const TLogLine before = ReviewLine("2026-12-15T10:00:00Z", "house", "Haus", 3);
    const TLogLine after = ReviewLine("2026-12-15T10:02:00Z", "tree", "Baum", 4);
    const std::string torn[] = {
        ReviewLog::Format(ReviewLine("2026-12-15T10:01:00Z", "cat", "Katze", 2)),
        ReviewLog::Format(RenamesLine("2026-12-15T10:01:00Z",
                                      {{"hous", "Haus", "house", "Haus"}, {"tre", "Baum", "tree", "Baum"}})),
        "2026-12-15T10:01:00Z\t1\t1\tcat\tKatze\t2\t12.5",
        "2026-12-15T10:01:00Z\trename\thous\tHaus\thouse\tHausboot",
    };
    for (const std::string& line : torn) {
        for (size_t cut = 1; cut < line.size(); ++cut) {
            SCOPED_TRACE(line.substr(0, cut));
            std::ofstream(path, std::ios::binary | std::ios::trunc) << ReviewLog::Format(before) << '\n'
                                                                    << line.substr(0, cut);
            ASSERT_TRUE(ReviewLog::Append(path.string(), after));
            const std::vector<TLogLine> lines = ReviewLog::Read(path.string());
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0], before);
            EXPECT_EQ(lines[1], after);
        }
    }
}

// A write cut short by a full disk is taken back: the log is as it was, so the next line does not
// complete the torn one.
TEST_F(ReviewLogTest, AFailedAppendLeavesTheLogAsItWas) {
    const TLogLine first = ReviewLine("2026-12-15T10:00:00Z", "house", "Haus", 3);
    const TLogLine second = ReviewLine("2026-12-15T10:02:00Z", "tree", "Baum", 4);
    ASSERT_TRUE(ReviewLog::Append(path.string(), first));
    const auto size = std::filesystem::file_size(path);
    // The largest file the process may write ends a few bytes into the next line.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit old = limit;
    limit.rlim_cur = rlim_t(size + 10);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool written = ReviewLog::Append(path.string(), second);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(written);
    EXPECT_EQ(std::filesystem::file_size(path), size);

    ASSERT_TRUE(ReviewLog::Append(path.string(), second));
    const std::vector<TLogLine> lines = ReviewLog::Read(path.string());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], second);
}

// The renames of one save apply as one mapping; lines of earlier versions, one rename each, apply
// one after the other as they always did.
TEST_F(ReviewLogTest, TheRenamesOfOneSaveApplyTogether) {
    const std::string reviews = Lines({ReviewLine("2026-12-01T08:00:00Z", "cat", "Katze", 3),
                                       ReviewLine("2026-12-02T08:00:00Z", "dog", "Hund", 3),
                                       ReviewLine("2026-12-03T08:00:00Z", "dog", "Hund", 3)});
    const std::string later = Lines({ReviewLine("2026-12-20T08:00:00Z", "cat", "Katze", 4)});
    const struct {
        const char* what;
        std::string renames;
        std::map<TPairKey, size_t> counts;
    } cases[] = {
        {"two rows swap their words",
         Lines({RenamesLine("2026-12-10T08:00:00Z",
                            {{"cat", "Katze", "dog", "Hund"}, {"dog", "Hund", "cat", "Katze"}})}),
         {{{"cat", "Katze", 1}, 3}, {{"dog", "Hund", 1}, 1}}},
        {"a copy in another lesson keeps the history",
         Lines({RenamesLine("2026-12-10T08:00:00Z",
                            {{"cat", "Katze", "kitten", "Kätzchen"}, {"cat", "Katze", "cat", "Katze"}})}),
         {{{"cat", "Katze", 1}, 2}, {{"dog", "Hund", 1}, 2}, {{"kitten", "Kätzchen", 1}, 1}}},
        {"an old log, one line per rename",
         "2026-12-10T08:00:00Z\trename\tcat\tKatze\tdog\tHund\n2026-12-10T08:00:"
         "00Z\trename\tdog\tHund\tcat\tKatze\n",
         {{{"cat", "Katze", 1}, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReviewCounts(reviews + c.renames + later), c.counts);
    }
}

// Lesson edits before one save make one mapping that replays as the edits one after the other
// would: a pair renamed twice goes from its first words to its last, and words that only keep
// their history need no rename.
TEST_F(ReviewLogTest, RenamesOfSeveralEditsComposeIntoOne) {
    const struct {
        const char* what;
        TRenames earlier;
        TRenames later;
        TRenames composed;
    } cases[] = {
        // The history that words b had before, if any, goes along, as replaying the two would give.
        {"renamed twice",
         {{"a", "A", "b", "B"}},
         {{"b", "B", "c", "C"}},
         {{"a", "A", "c", "C"}, {"b", "B", "c", "C"}}},
        {"renamed back", {{"a", "A", "b", "B"}}, {{"b", "B", "a", "A"}}, {{"b", "B", "a", "A"}}},
        {"swapped in two edits",
         {{"a", "A", "x", "X"}},
         {{"b", "B", "a", "A"}, {"x", "X", "b", "B"}},
         {{"a", "A", "b", "B"}, {"b", "B", "a", "A"}, {"x", "X", "b", "B"}}},
        {"unrelated",
         {{"a", "A", "b", "B"}},
         {{"c", "C", "d", "D"}},
         {{"a", "A", "b", "B"}, {"c", "C", "d", "D"}}},
        {"a kept copy renamed later",
         {{"a", "A", "b", "B"}, {"a", "A", "a", "A"}},
         {{"a", "A", "c", "C"}},
         {{"a", "A", "b", "B"}, {"a", "A", "c", "C"}}},
        {"nothing before", {}, {{"a", "A", "b", "B"}}, {{"a", "A", "b", "B"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TRenames composed = ReviewLog::Compose(c.earlier, c.later);
        EXPECT_EQ(composed.size(), c.composed.size());
        for (const TRename& r : composed)
            EXPECT_NE(std::find(c.composed.begin(), c.composed.end(), r), c.composed.end())
                << r.word1 << " -> " << r.newWord1;
    }
}

// Two copies of a log joined count each review once, whether the joined file is read whole or in
// one pass; a swap of words joined twice still swaps once.
TEST_F(ReviewLogTest, IdenticalLinesCountOnce) {
    const std::string log = Lines({ReviewLine("2026-12-01T08:00:00Z", "cat", "Katze", 3),
                                   ReviewLine("2026-12-01T08:00:00Z", "cat", "Katze", 3, 2),
                                   ReviewLine("2026-12-02T08:00:00Z", "dog", "Hund", 3),
                                   RenamesLine("2026-12-10T08:00:00Z", {{"cat", "Katze", "dog", "Hund"},
                                                                        {"dog", "Hund", "cat", "Katze"}}),
                                   ReviewLine("2026-12-20T08:00:00Z", "cat", "Katze", 1)});
    const std::map<TPairKey, size_t> single = ReviewCounts(log);
    ASSERT_EQ(single, (std::map<TPairKey, size_t>{
                          {{"cat", "Katze", 1}, 2}, {{"dog", "Hund", 1}, 1}, {{"dog", "Hund", 2}, 1}}));
    for (const std::string& joined :
         {log + log, ReviewLog::Merge(log, "") + log.substr(0, log.find('\n') + 1)}) {
        EXPECT_EQ(ReviewCounts(joined), single);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << joined;
        EXPECT_EQ(ReviewCounts(ReviewLog::ReplayFile(path.string(), kNow).histories), single);
    }
}

// A review dated later than a day after now (a clock set wrong) is left out and reported with its
// line number, in a log in time order and in one that is not.
TEST_F(ReviewLogTest, LinesDatedLaterThanTomorrowAreLeftOut) {
    const double now = 1797343402; // 2026-12-15T14:03:22Z
    const std::string start = "# remark\n" + Lines({ReviewLine("2026-12-01T08:00:00Z", "cat", "Katze", 3)});
    const std::string wrongClock = Lines({ReviewLine("2036-12-02T08:00:00Z", "cat", "Katze", 4)});
    const std::string end = Lines({ReviewLine("2026-12-16T12:00:00Z", "cat", "Katze", 3)});
    const struct {
        std::string content;
        size_t firstLaterLine;
    } cases[] = {
        {start + end + wrongClock, 4},
        {start + wrongClock + end, 3},
        {start + wrongClock + wrongClock, 3},
        {start + end + wrongClock + Lines({ReviewLine("2026-11-30T08:00:00Z", "cat", "Katze", 1)}), 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        const ReviewLog::TReplayed replayed = ReviewLog::ReplayFile(path.string(), now);
        EXPECT_EQ(replayed.firstLaterLine, c.firstLaterLine);
        EXPECT_EQ(replayed.laterLines, c.content.ends_with(wrongClock + wrongClock) ? 2u : 1u);
        for (const TPairReview& review : replayed.histories.at({"cat", "Katze", 1}).reviews)
            EXPECT_LT(review.day, *ReviewLog::LocalDay("2026-12-17T00:00:00Z"));
    }
}

namespace {

TEST(ReviewLogModes, TheModeIsAnOptionalLastFieldAndClassicWritesNone) {
    TLogLine classic = ReviewLine("2026-12-15T14:03:22Z", "house", "casa", 3);
    const std::string classicText = ReviewLog::Format(classic);
    EXPECT_EQ(std::count(classicText.begin(), classicText.end(), '\t'), 7);
    EXPECT_EQ(ReviewLog::Parse(classicText)->mode, TReviewMode::Classic);
    for (TReviewMode mode : {TReviewMode::Typed, TReviewMode::Chosen, TReviewMode::Heard}) {
        TLogLine line = classic;
        line.mode = mode;
        const std::string text = ReviewLog::Format(line);
        EXPECT_EQ(text.substr(text.rfind('\t') + 1), ReviewLog::ModeName(mode));
        EXPECT_EQ(ReviewLog::Parse(text), line);
    }
}

TEST(ReviewLogModes, LinesWithoutCheckOrModeReadAsClassicAndUnknownModesDoNot) {
    const std::string old = "2026-12-15T14:03:22Z\t1\t1\thouse\tcasa\t3\t2.5";
    ASSERT_TRUE(ReviewLog::Parse(old));
    EXPECT_EQ(ReviewLog::Parse(old)->mode, TReviewMode::Classic);
    EXPECT_EQ(ReviewLog::Parse(old + "\ttyped")->mode, TReviewMode::Typed);
    for (const char* field : {"\tclassic", "\tsung", "\t", "\ttyped\tmore"})
        EXPECT_FALSE(ReviewLog::Parse(old + field)) << field;
}

TEST(ReviewLogModes, TheReplayKeepsEachReviewsMode) {
    TLogLine typed = ReviewLine("2026-12-15T14:03:22Z", "house", "casa", 3);
    typed.mode = TReviewMode::Typed;
    const TLogLine classic = ReviewLine("2026-12-16T14:03:22Z", "house", "casa", 3);
    const TPairHistories histories = ReviewLog::Replay({typed, classic});
    const auto& reviews = histories.at({"house", "casa", 1}).reviews;
    ASSERT_EQ(reviews.size(), 2u);
    EXPECT_EQ(reviews[0].mode, TReviewMode::Typed);
    EXPECT_EQ(reviews[1].mode, TReviewMode::Classic);
    const ReviewLog::TReplayed replayed = ReviewLog::ReplayContent(Lines({typed, classic}), kNow, 64);
    EXPECT_EQ(replayed.histories.at({"house", "casa", 1}).reviews[0].mode, TReviewMode::Typed);
}

} // namespace
