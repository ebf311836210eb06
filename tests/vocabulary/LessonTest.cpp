// SPDX-License-Identifier: GPL-3.0-or-later
#include "Lesson.h"
#include "Errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A lesson with a pair "w<slot>@W<slot>" in each of the given slots, all in use.
TLesson lessonWithPairsIn(const std::vector<uint32_t>& slots) {
    TLesson lesson;
    for (uint32_t slot : slots)
        lesson.addPairFromLine(std::to_string(slot) + "=w" + std::to_string(slot) + "@W" +
                               std::to_string(slot) + "# @ *");
    return lesson;
}

} // namespace

TEST(Lesson, NewLessonIsEmpty) {
    const TLesson lesson;
    EXPECT_EQ(lesson.number, 0);
    EXPECT_EQ(lesson.slotCount(), 0u);
    EXPECT_EQ(lesson.pairCount(), 0);
    EXPECT_EQ(lesson.getPair(0), nullptr);
    EXPECT_EQ(lesson.firstFreeSlot(), 0);
}

TEST(Lesson, PairsSitInTheSlotOfTheirNumberWithGaps) {
    const TLesson lesson = lessonWithPairsIn({0, 5});
    EXPECT_EQ(lesson.pairCount(), 2);
    EXPECT_EQ(lesson.slotCount(), 6u);
    for (uint32_t slot = 1; slot < 5; ++slot)
        EXPECT_EQ(lesson.getPair(slot), nullptr) << slot;
    ASSERT_NE(lesson.getPair(5), nullptr);
    EXPECT_EQ(lesson.getPair(5)->word1, "w5");
    EXPECT_EQ(lesson.getPair(6), nullptr);
    EXPECT_EQ(lesson.getPair(1000), nullptr);
}

TEST(Lesson, LaterLineWithTheSameNumberReplacesTheEarlierPair) {
    TLesson lesson;
    lesson.addPairFromLine("2=first@erste# @ *");
    lesson.addPairFromLine("2=second@zweite# @ ");
    EXPECT_EQ(lesson.pairCount(), 1);
    ASSERT_NE(lesson.getPair(2), nullptr);
    EXPECT_EQ(lesson.getPair(2)->word1, "second");
    EXPECT_EQ(lesson.useCount(), 0);
}

TEST(Lesson, UseCountCountsOnlyPairsInUse) {
    TLesson lesson;
    lesson.addPairFromLine("0=a@b# @ *");
    lesson.addPairFromLine("1=c@d# @ \u00A7");
    lesson.addPairFromLine("3=e@f# @ ");
    EXPECT_EQ(lesson.pairCount(), 3);
    EXPECT_EQ(lesson.useCount(), 2);
}

TEST(Lesson, BadPairNumberIsRefusedAndNothingIsStored) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"x=a@b# @ *", "'x' is not a valid integer value"},
        {"no equals sign", "'' is not a valid integer value"},
        // A number far beyond any real lesson would make the slot list allocate for the gap.
        {"2000000000=a@b# @", "'2000000000' is not a valid integer value"},
    };
    for (const auto& [line, message] : cases) {
        TLesson lesson = lessonWithPairsIn({0});
        try {
            lesson.addPairFromLine(line);
            ADD_FAILURE() << "no error for " << line;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), message.c_str());
        }
        EXPECT_EQ(lesson.pairCount(), 1) << line;
        EXPECT_EQ(lesson.slotCount(), 1u) << line;
    }
}

TEST(Lesson, NegativePairNumberIsDropped) {
    TLesson lesson = lessonWithPairsIn({0});
    lesson.addPairFromLine("-1=a@b# @ *");
    EXPECT_EQ(lesson.pairCount(), 1);
    EXPECT_EQ(lesson.slotCount(), 1u);
}

TEST(Lesson, NewPairTakesTheFirstFreeSlotOrTheGivenOne) {
    struct Case {
        std::vector<uint32_t> filled;
        int32_t requested;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {{}, -1, 0}, {{0, 1, 3}, -1, 2}, {{0, 1, 2, 3}, -1, 4}, {{1}, -1, 0}, {{0, 1}, 7, 7},
    };
    for (const Case& c : cases) {
        TLesson lesson = lessonWithPairsIn(c.filled);
        TWordPear* pair = lesson.newPair(c.requested);
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->number, c.expected);
        EXPECT_EQ(lesson.getPair(uint32_t(c.expected)), pair);
        EXPECT_TRUE(pair->word1.empty());
        EXPECT_FALSE(pair->use);
    }
}

TEST(Lesson, NewPairReplacesThePairInItsSlot) {
    TLesson lesson = lessonWithPairsIn({0, 1});
    TWordPear* pair = lesson.newPair(1);
    EXPECT_EQ(lesson.pairCount(), 2);
    EXPECT_EQ(lesson.getPair(1), pair);
    EXPECT_TRUE(lesson.getPair(1)->word1.empty());
}

TEST(Lesson, ClearPairsEmptiesTheLesson) {
    TLesson lesson = lessonWithPairsIn({0, 1, 30});
    lesson.clearPairs();
    EXPECT_EQ(lesson.slotCount(), 0u);
    EXPECT_EQ(lesson.pairCount(), 0);
    EXPECT_EQ(lesson.getPair(30), nullptr);
    EXPECT_EQ(lesson.firstFreeSlot(), 0);
}

TEST(Lesson, FindWordComparesOneSideIgnoringCase) {
    TLesson lesson;
    lesson.number = 7;
    lesson.addPairFromLine("0=house@Haus# @ *");
    lesson.addPairFromLine("4=café@Käse# @ ");
    struct Case {
        std::string word;
        int side;
        int expected;
    };
    const std::vector<Case> cases = {
        {"HAUS", 1, 7},    {"haus", 1, 7},    {"Haus", 0, -1}, {"HOUSE", 0, 7},  {"house", 1, -1},
        {"", 0, -1},       {"", 1, -1},       {"Hau", 1, -1},  {"Hause", 1, -1}, {"KÄSE", 1, 7},
        {"CAFÉ", 0, 7}, {"käse", 2, 7}, // any side but 0 is language 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(lesson.findWord(c.word, c.side), c.expected) << c.word << " side " << c.side;
}

TEST(Lesson, ClearInExerciseReachesEveryPair) {
    TLesson lesson;
    lesson.addPairFromLine("0=a@b# @ \u00A7");
    lesson.addPairFromLine("6=c@d# @ \u00A7");
    lesson.clearInExercise();
    for (uint32_t slot : {0u, 6u}) {
        EXPECT_TRUE(lesson.getPair(slot)->use);
        EXPECT_FALSE(lesson.getPair(slot)->inExercise);
    }
}
