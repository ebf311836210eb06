// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExerciseHelpFunc.h"
#include "ArrayUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TestPair {
    int32_t slot;
    bool use;
    bool inExercise;
};

// Builds a lesson with the given number and adds it to the file. Each pair's words carry its
// lesson and slot, so lesson 3, slot 5 gets "w3_5" and "t5" and pairs can be told apart.
void addLesson(TLangFHandler& file, int32_t number, std::initializer_list<TestPair> pairs) {
    auto lesson = std::make_shared<TLesson>();
    lesson->number = number;
    for (const TestPair& shape : pairs) {
        TWordPear* pair = lesson->newPair(shape.slot);
        pair->word1 = "w" + std::to_string(number) + "_" + std::to_string(shape.slot);
        pair->word2 = "t" + std::to_string(shape.slot);
        pair->use = shape.use;
        pair->inExercise = shape.inExercise;
    }
    file.putLesson(lesson);
}

// Priority and filler default to 0, which matches entries collected without a filler mark.
rWordData entry(int32_t unit, int32_t word, int32_t prio = 0, uint8_t filler = 0) {
    return rWordData{unit, word, prio, filler};
}

// Compares all four fields. The four-iterator std::equal also returns false when the lengths
// differ, so a missing or extra entry fails.
bool sameEntries(const ArrayWordData& a, const ArrayWordData& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const rWordData& x, const rWordData& y) {
        return x.unitNbr == y.unitNbr && x.wordNbr == y.wordNbr && x.prio == y.prio && x.filler == y.filler;
    });
}

// Pulls out only the priorities, so EXPECT_EQ can print the whole column when it fails.
std::vector<int32_t> prios(const ArrayWordData& words) {
    std::vector<int32_t> result;
    for (const rWordData& w : words)
        result.push_back(w.prio);
    return result;
}

// Lesson 3 has gaps and a pair out of use; lesson 1 has one pair already drawn.
class HelpFuncFile : public ::testing::Test {
protected:
    // Lesson 3 is added before lesson 1, so the results must follow the order of the requested
    // list rather than the order of insertion. Pair 2 of lesson 3 is out of use, and pair 0 of
    // lesson 1 is already in the exercise.
    void SetUp() override {
        addLesson(file, 3, {{0, true, false}, {2, false, false}, {5, true, false}});
        addLesson(file, 1, {{0, true, true}, {1, true, false}});
    }
    TLangFHandler file;
};

TEST_F(HelpFuncFile, CollectsPairsInUseInLessonListOrderSkippingUnknownLessons) {
    // Lessons 7, -1 and 40 do not exist and are skipped. Pair (3,2) is left out because it is not
    // in use.
    const intArray units = {3, 7, 1, -1, 40};
    EXPECT_TRUE(
        sameEntries(CollectActivePairs(units, file), {entry(3, 0), entry(3, 5), entry(1, 0), entry(1, 1)}));
    // Pending pairs also leave out (1,0), which is already in the exercise, and every entry
    // carries the given filler value of 1.
    EXPECT_TRUE(sameEntries(CollectPendingPairs(units, file, 1),
                            {entry(3, 0, 0, 1), entry(3, 5, 0, 1), entry(1, 1, 0, 1)}));
    EXPECT_TRUE(sameEntries(CollectPendingPairs({1}, file, 0), {entry(1, 1)}));
    EXPECT_TRUE(CollectActivePairs({}, file).empty());
}

TEST_F(HelpFuncFile, WhyNoPairsNamesWhatTheSelectedLessonsLack) {
    addLesson(file, 4, {{0, false, false}});
    addLesson(file, 5, {});
    struct Case {
        intArray units;
        NoPairsReason expected;
    };
    // An empty list or one with only unknown lessons gives NoLesson. Lessons whose pairs are all
    // out of use, or that hold no pairs, give NoPairInUse. Adding lesson 3, which has pairs in
    // use, turns the answer into PairsNotDue.
    const Case cases[] = {
        {{}, NoPairsReason::NoLesson},           {{2, 7, -1}, NoPairsReason::NoLesson},
        {{4}, NoPairsReason::NoPairInUse},       {{5, 2}, NoPairsReason::NoPairInUse},
        {{4, 5, 3}, NoPairsReason::PairsNotDue},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WhyNoPairs(c.units, file), c.expected) << ::testing::PrintToString(c.units);
}

TEST_F(HelpFuncFile, MarkingSetsTheFlagOfListedPairsAndSkipsEntriesTheFileDoesNotHold) {
    // Pair (3,1), lesson 2, the negative numbers and 70000 name no pair in the file. Marking must
    // pass over them without failing.
    const ArrayWordData words = {entry(3, 5),  entry(3, 2),  entry(3, 1),    entry(2, 0),
                                 entry(-1, 0), entry(3, -4), entry(70000, 1)};
    MarkPairsInExercise(file, words, true);
    EXPECT_TRUE(file.getLesson(3)->getPair(5)->inExercise);
    EXPECT_TRUE(file.getLesson(3)->getPair(2)->inExercise);
    EXPECT_FALSE(file.getLesson(3)->getPair(0)->inExercise);

    // Clearing the flag affects only the listed pairs, so (3,2) keeps its mark.
    MarkPairsInExercise(file, {entry(1, 0), entry(3, 5)}, false);
    EXPECT_FALSE(file.getLesson(1)->getPair(0)->inExercise);
    EXPECT_FALSE(file.getLesson(3)->getPair(5)->inExercise);
    EXPECT_TRUE(file.getLesson(3)->getPair(2)->inExercise);
}

TEST_F(HelpFuncFile, FindAndDropEntriesWhosePairIsMissing) {
    EXPECT_EQ(FindEntryPair(file, entry(3, 5)), file.getLesson(3)->getPair(5));
    for (const rWordData& missing : {entry(3, 1), entry(3, 6), entry(2, 0), entry(-1, 0), entry(1, -1)})
        EXPECT_EQ(FindEntryPair(file, missing), nullptr) << missing.unitNbr << "-" << missing.wordNbr;

    // The entries without a pair, (3,1), (8,0) and (1,9), are removed. The survivors keep their
    // order and their priorities.
    ArrayWordData words = {entry(3, 1, 2), entry(3, 0, 4), entry(8, 0), entry(1, 1, 1), entry(1, 9)};
    DropMissingPairs(words, file);
    EXPECT_TRUE(sameEntries(words, {entry(3, 0, 4), entry(1, 1, 1)}));
}

TEST(ShuffleExerciseWords, OrdersEntriesByTheShuffledIndexArray) {
    ArrayWordData words;
    // Distinct word numbers make any reordering of the 37 entries visible.
    for (int32_t i = 0; i < 37; ++i)
        words.push_back(entry(i / 10, i, i % 10, uint8_t(i % 2)));
    const ArrayWordData original = words;

    // Resetting and seeding the generator identically before both shuffles makes them draw the
    // same sequence. The expected order is then the original list read through the shuffled
    // indices.
    RandomGenerator::resetForRun();
    RandomGenerator::setSeed(4711);
    ShuffleExerciseWords(words);

    intArray index(original.size());
    for (size_t i = 0; i < index.size(); ++i)
        index[i] = int32_t(i);
    RandomGenerator::resetForRun();
    RandomGenerator::setSeed(4711);
    shuffleIntArray(index);

    ArrayWordData expected;
    for (const int32_t i : index)
        expected.push_back(original[size_t(i)]);
    EXPECT_TRUE(sameEntries(words, expected));
    EXPECT_FALSE(sameEntries(words, original));
}

TEST(ShuffleExerciseWords, EmptyAndSingleListsStayAsTheyAre) {
    ArrayWordData none;
    ShuffleExerciseWords(none);
    EXPECT_TRUE(none.empty());
    ArrayWordData one = {entry(2, 3, 4, 1)};
    ShuffleExerciseWords(one);
    EXPECT_TRUE(sameEntries(one, {entry(2, 3, 4, 1)}));
}

TEST(Priorities, ResetAndCountDownLeaveWithdrawnEntriesAlone) {
    struct Case {
        const char* name;
        void (*apply)(ArrayWordData&);
        std::vector<int32_t> expected;
    };
    // Priority 9 is left untouched in both cases. Reset sets 1 to 8 to 0. Count down subtracts one
    // without going below 0, so 3 becomes 2 and 0 stays 0.
    const Case cases[] = {
        {"reset", ResetPriorities, {0, 0, 0, 0, 0, 0, 0, 0, 0, 9}},
        {"count down", CountDownPriorities, {0, 0, 1, 2, 3, 4, 5, 6, 7, 9}},
    };
    for (const Case& c : cases) {
        ArrayWordData words;
        for (int32_t p = 0; p <= 9; ++p)
            words.push_back(entry(1, p, p));
        c.apply(words);
        EXPECT_EQ(prios(words), c.expected) << c.name;
    }
}

TEST(SplitExerciseWords, KeepsUrgentEntriesHoldsWaitingOnesAndDropsWithdrawnOnes) {
    // Priority 0 stays in the list, 1 to 8 move to the held list in their order, and 9 is dropped.
    // The filler mark travels with each entry.
    ArrayWordData words = {entry(1, 0, 0),    entry(1, 1, 1), entry(1, 2, 9),
                           entry(2, 0, 0, 1), entry(2, 1, 8), entry(2, 2, 4, 1)};
    ArrayWordData held;
    SplitExerciseWords(words, held);
    EXPECT_TRUE(sameEntries(words, {entry(1, 0, 0), entry(2, 0, 0, 1)}));
    EXPECT_TRUE(sameEntries(held, {entry(1, 1, 1), entry(2, 1, 8), entry(2, 2, 4, 1)}));
}

// The held list is appended to across splits. After the first split it holds (1,0,3). The second
// split adds (1,1,2), drops (1,2,9) and leaves that list empty. The third split keeps (1,3,0) in
// place.
TEST(SplitExerciseWords, ALaterSplitKeepsWhatAnEarlierOneHeld) {
    ArrayWordData held;
    ArrayWordData first = {entry(1, 0, 3), entry(1, 1, 0)};
    SplitExerciseWords(first, held);
    ArrayWordData second = {entry(1, 1, 2), entry(1, 2, 9)};
    SplitExerciseWords(second, held);
    ArrayWordData third = {entry(1, 3, 0)};
    SplitExerciseWords(third, held);

    EXPECT_TRUE(second.empty());
    EXPECT_TRUE(sameEntries(third, {entry(1, 3, 0)}));
    EXPECT_TRUE(sameEntries(held, {entry(1, 0, 3), entry(1, 1, 2)}));
}

} // namespace
