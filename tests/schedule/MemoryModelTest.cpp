// SPDX-License-Identifier: GPL-3.0-or-later
// The memory model against the published figures of its formulas.
#include "MemoryModel.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace MemoryModel;

TEST(MemoryModel, ANewPairStartsFromItsFirstGrade) {
    const struct {
        int grade;
        double stability;
        double difficulty;
    } cases[] = {{Again, 0.4026, 7.1949}, {Hard, 1.1839, 6.4883}, {Good, 3.1730, 5.2824}, {Easy, 15.6911, 3.2245}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grade);
        const Review review = Apply(std::nullopt, 0, c.grade);
        EXPECT_FALSE(review.retrievability.has_value());
        EXPECT_NEAR(review.after.stability, c.stability, 5e-5);
        EXPECT_NEAR(review.after.difficulty, c.difficulty, 5e-5);
        EXPECT_EQ(review.after.lastReviewDay, 0);
    }
}

TEST(MemoryModel, ASecondReviewThreeDaysAfterGood) {
    const State good = Apply(std::nullopt, 0, Good).after;
    const struct {
        int grade;
        double stability;
        double difficulty;
    } cases[] = {{Again, 1.0556, 6.7969}, {Hard, 4.9245, 6.0350}, {Good, 10.7389, 5.2730}, {Easy, 25.7936, 4.5110}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grade);
        const Review review = Apply(good, 3, c.grade);
        ASSERT_TRUE(review.retrievability.has_value());
        EXPECT_NEAR(*review.retrievability, 0.9047, 5e-5);
        EXPECT_NEAR(review.after.stability, c.stability, 5e-4);
        EXPECT_NEAR(review.after.difficulty, c.difficulty, 5e-4);
        EXPECT_EQ(review.after.lastReviewDay, 3);
    }
}

// A lapse long after the last review: the long-term formula would give 0.9394, more than the
// pair held before; the bound of a same-day Again holds instead.
TEST(MemoryModel, ALapseNeverLeavesMoreThanASameDayAgain) {
    const State again = Apply(std::nullopt, 0, Again).after;
    const Review lapse = Apply(again, 30, Again);
    ASSERT_TRUE(lapse.retrievability.has_value());
    // The published figures (0.2327, 0.2860) were worked out from the rounded first stability.
    EXPECT_NEAR(*lapse.retrievability, 0.2327, 1e-4);
    EXPECT_NEAR(lapse.after.stability, 0.2860, 1e-4);
    EXPECT_NEAR(StabilityAfterForgetting(again.stability, again.difficulty, *lapse.retrievability),
                0.40255 / std::exp(0.51655 * 0.6621), 1e-9);
}

TEST(MemoryModel, IntervalsFollowTheDesiredRetention) {
    EXPECT_NEAR(Interval(0.8, 10), 23.98, 5e-3);
    EXPECT_NEAR(Interval(0.95, 10), 4.606, 5e-4);
    EXPECT_NEAR(Interval(0.9, 10), 10, 1e-9);
    EXPECT_NEAR(Retrievability(10, 10), 0.9, 1e-9);
    EXPECT_EQ(Retrievability(0, 10), 1);
    // Whole days, at least one, at most a hundred years.
    EXPECT_EQ(ScheduledDays(0.9, 3.173), 3);
    EXPECT_EQ(ScheduledDays(0.9, 0.4026), 1);
    EXPECT_EQ(ScheduledDays(0.97, 0.1), 1);
    EXPECT_EQ(ScheduledDays(0.8, 1e9), kLongestInterval);
}

TEST(MemoryModel, ReviewsOnTheSameDayUseTheShortTermFormula) {
    const State good = Apply(std::nullopt, 2.25, Good).after;
    const Review again = Apply(good, 2.75, Again);
    EXPECT_NEAR(again.after.stability, 3.173 * std::exp(0.51655 * (1 - 3 + 0.6621)), 1e-9);
    EXPECT_LT(again.after.stability, good.stability);
    const Review easy = Apply(good, 2.9, Easy);
    EXPECT_GT(easy.after.stability, good.stability);
    // The next morning is another day, however few hours have passed.
    const Review nextDay = Apply(good, 3.05, Good);
    EXPECT_NEAR(nextDay.after.stability, StabilityAfterRecall(3.173, good.difficulty, *nextDay.retrievability, Good), 1e-9);
}

TEST(MemoryModel, DifficultyStaysWithinItsRange) {
    State s = Apply(std::nullopt, 0, Again).after;
    for (int day = 1; day < 40; ++day)
        s = Apply(s, day, Again).after;
    EXPECT_LE(s.difficulty, 10);
    EXPECT_GE(s.stability, 0.1);
    for (int day = 40; day < 80; ++day)
        s = Apply(s, day * 10, Easy).after;
    EXPECT_GE(s.difficulty, 1);
}

} // namespace
