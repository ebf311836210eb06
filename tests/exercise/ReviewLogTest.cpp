// The review log: its lines both ways, torn and damaged lines, merging two copies, renamed pairs
// and the replay into memory states.
#include "ReviewLog.h"
#include "ScopedTimeZone.h"

#include "FileUtil.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Builds a review line that takes the seconds as 2.5 and the lesson and direction as 1 unless they
// are given. The kind is not set, so it keeps TLogLine's default; the round-trip test shows that
// default formats in the review layout.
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

// Only the time and the four words are set. A formatted rename holds the time, the word "rename",
// the old pair and then the new pair, so lesson, direction, grade and seconds play no part.
TLogLine RenameLine(const std::string& time, const std::string& old1, const std::string& old2,
                    const std::string& new1, const std::string& new2) {
    TLogLine line;
    line.kind = TLogLine::Rename;
    line.time = time;
    line.word1 = old1;
    line.word2 = old2;
    line.newWord1 = new1;
    line.newWord2 = new2;
    return line;
}

// Every formatted line gets its own line end. A fragment added after the result therefore starts a
// line of its own, which is how the tests build torn last lines.
std::string Lines(std::initializer_list<TLogLine> lines) {
    std::string text;
    for (const TLogLine& line : lines)
        text += ReviewLog::Format(line) + '\n';
    return text;
}

class ReviewLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Naming the log after the process id keeps separate test processes off one file. Removing
        // it first means an earlier run's leftovers cannot add lines to what Append and Read see.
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
    // Tab, backslash, newline and carriage return inside the words must be escaped, so each line
    // stays one line and splits into the same fields again.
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
    // The field order is time, lesson, direction, first word, second word, grade and seconds. The
    // bad lines below depend on it: a 3 in the third field is refused as a direction.
    EXPECT_EQ(ReviewLog::Format(cases[0]), "2026-12-15T14:03:22Z\t1\t1\thouse\tHaus\t3\t2.5");

    const TLogLine rename = RenameLine("2026-12-15T14:05:00Z", "hous", "Haus", "house", "das Haus");
    EXPECT_EQ(ReviewLog::Format(rename), "2026-12-15T14:05:00Z\trename\thous\tHaus\thouse\tdas Haus");
    const std::optional<TLogLine> back = ReviewLog::Parse(ReviewLog::Format(rename));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->kind, TLogLine::Rename);
    EXPECT_EQ(back->newWord2, "das Haus");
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
        "2026-12-15T14:03:22Z\trename\ta\tb\tc",             // a rename without its last word
        "",
    };
    // Each damaged line, parsed alone, gives no line at all rather than a partly filled one.
    for (const char* line : bad)
        EXPECT_FALSE(ReviewLog::Parse(line).has_value()) << line;

    // The remark and the carriage return before the line end must both be tolerated. The torn tail
    // is the good line without its last three characters, "2.5", so it ends in a tab and lacks its
    // seconds.
    std::string content = "# a remark\n" + good + "\r\n";
    for (const char* line : bad)
        content += std::string(line) + '\n';
    // The last line was cut short by a crash: it has no line end.
    content += good.substr(0, good.size() - 3);
    // Only the good line survives. The remark, every damaged line and the torn tail are passed
    // over without stopping the read.
    const std::vector<TLogLine> lines = ReviewLog::ReadContent(content);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].word2, "Haus");
}

TEST_F(ReviewLogTest, AnAppendAfterATornLineStartsAFreshLine) {
    ASSERT_TRUE(ReviewLog::Append(path.string(), ReviewLine("2026-12-15T10:00:00Z", "house", "Haus", 3)));
    // A crash in the middle of the next line.
    std::ofstream(path, std::ios::app | std::ios::binary) << "2026-12-15T10:01:00Z\t1\t1\ttr";
    ASSERT_TRUE(ReviewLog::Append(path.string(), ReviewLine("2026-12-15T10:02:00Z", "tree", "Baum", 4)));
    // The fragment now stands on a line of its own, where it fails to parse and is dropped.
    const std::vector<TLogLine> lines = ReviewLog::Read(path.string());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].word1, "house");
    EXPECT_EQ(lines[1].word1, "tree");
    // A log that cannot be written says so.
    EXPECT_FALSE(ReviewLog::Append((path / "below a file").string(), lines[0]));
}

// Both copies share l1, and the second ends in a torn time stamp.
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
    // The merge must keep every line once, in time order, and drop the torn tail. The order of its
    // two arguments does not matter, and merging a log with itself changes nothing.
    EXPECT_EQ(ReviewLog::Merge(machine1, machine2), single);
    EXPECT_EQ(ReviewLog::Merge(machine2, machine1), single);
    EXPECT_EQ(ReviewLog::Merge(single, single), single);

    // Two pairs result, house/Haus and tree/Baum, both in direction 1.
    const TPairHistories merged = ReviewLog::Replay(ReviewLog::ReadContent(ReviewLog::Merge(machine1, machine2)));
    const TPairHistories expected = ReviewLog::Replay(ReviewLog::ReadContent(single));
    ASSERT_EQ(merged.size(), 2u);
    for (const auto& [key, history] : expected) {
        ASSERT_EQ(merged.at(key).reviews.size(), history.reviews.size());
        const auto a = merged.at(key).state;
        // StateAfter on the merged review list must give the state that Replay stored for that
        // pair.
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
    // Histories are keyed by first word, second word and direction. The rename therefore has to
    // move the direction 1 and direction 2 histories separately, and leave cat/Katze alone.
    const TPairHistories histories = ReviewLog::Replay(lines);
    EXPECT_EQ(histories.count({"hous", "Haus", 1}), 0u);
    EXPECT_EQ(histories.count({"hous", "Haus", 2}), 0u);
    // Direction 1 holds the review of 12-01 from before the rename and the one of 12-04 after it.
    // Direction 2 holds only the review of 12-01.
    ASSERT_EQ(histories.at({"house", "Haus", 1}).reviews.size(), 2u);
    ASSERT_EQ(histories.at({"house", "Haus", 2}).reviews.size(), 1u);
    EXPECT_EQ(histories.at({"cat", "Katze", 1}).reviews.size(), 1u);
    // Good on the first day, Good three days later: the published figures.
    const auto state = histories.at({"house", "Haus", 1}).state;
    // This comes from grade 3 on one day and grade 3 again three days later; the tolerance is
    // 5e-4.
    EXPECT_NEAR(state->stability, 10.7389, 5e-4);
    EXPECT_NEAR(state->difficulty, 5.2730, 5e-4);
}

TEST_F(ReviewLogTest, DaysAreLocalCalendarDays) {
    // 2026-12-15 is day 20802 after 1970-01-01.
    EXPECT_DOUBLE_EQ(*ReviewLog::LocalDay("2026-12-15T10:00:00Z"), 20802.5);
    // Half past eleven at night in UTC is half past one the next morning here.
    EXPECT_NEAR(*ReviewLog::LocalDay("2026-12-15T23:30:00Z"), 20803 + 1.5 / 24, 1e-9);
    EXPECT_FALSE(ReviewLog::LocalDay("yesterday").has_value());
    // TimeText writes whole seconds in UTC with a trailing Z, the same form the log lines use.
    EXPECT_EQ(ReviewLog::TimeText(1797343402), "2026-12-15T14:03:22Z");
    // The extension of the last path part is replaced by .lexlog. A name without one gets .lexlog
    // appended, and a dot in a folder name is not taken for an extension.
    EXPECT_EQ(ReviewLog::PathFor("/data/LangFiles/Eng_Ger/eng_ger.lang"), "/data/LangFiles/Eng_Ger/eng_ger.lexlog");
    EXPECT_EQ(ReviewLog::PathFor("/data/Lang.Files/words"), "/data/Lang.Files/words.lexlog");
}

// Replaying the file in one pass gives what reading it whole and replaying gives: for a log in
// time order (renames, remarks, a torn last line, longer than one block of reading) and for a
// merged one out of order.
TEST_F(ReviewLogTest, ReplayingTheFileEqualsReplayingItsLines) {
    // The rename sits after the two "hous" reviews, so in both contents their history must end up
    // under "house".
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
    // The first 30 characters end right after "house", so this line lacks its second word, grade
    // and seconds and must not count.
    const std::string torn =
        ReviewLog::Format(ReviewLine("2027-12-01T08:00:00Z", "house", "Haus", 4)).substr(0, 30);
    // In these two lines the later day comes first, so ReplayFile cannot rely on the file being in
    // time order.
    const std::string outOfOrder = Lines({ReviewLine("2026-12-05T08:00:00Z", "cat", "Katze", 3),
                                          ReviewLine("2026-12-01T08:00:00Z", "cat", "Katze", 1)});
    // Each content is written to the file, and ReplayFile's result is compared key by key with
    // Replay on the whole text. Because 300 is divisible by 4, each "w" word always gets the same
    // grade; for example, w5 always gets grade 2.
    for (const std::string& content : {ordered + torn, outOfOrder + ordered}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        const TPairHistories expected = ReviewLog::Replay(ReviewLog::ReadContent(content));
        const TPairHistories replayed = ReviewLog::ReplayFile(path.string());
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
        // The only direction 1 review of house/Haus is the 12-01 "hous" review carried over by the
        // rename; the torn 2027 line adds none.
        EXPECT_EQ(replayed.at({"house", "Haus", 1}).reviews.size(), 1u);
    }
    // A file that does not exist gives an empty result, not a failure.
    EXPECT_TRUE(ReviewLog::ReplayFile(path.string() + ".missing").empty());
}

} // namespace
