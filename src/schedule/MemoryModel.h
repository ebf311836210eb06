// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory model of learning by days (FSRS-5 with its published default weights): how well a
// pair is held in memory after each graded review, and how many days may pass before the next
// one. Days are real numbers counted from any fixed start; two reviews on the same calendar day
// have the same whole part.

#include <array>
#include <optional>

namespace MemoryModel {

enum Grade { Again = 1, Hard = 2, Good = 3, Easy = 4 };

inline constexpr std::array<double, 19> kDefaultWeights = {
    0.40255, 1.18385, 3.173,  15.69105, 7.1949, 0.5345, 1.4604, 0.0046, 1.54575, 0.1192,
    1.01925, 1.9395,  0.11,   0.29605,  2.2698, 0.2315, 2.9898, 0.51655, 0.6621};
inline constexpr double kDefaultRetention = 0.9;
inline constexpr int kLongestInterval = 36500;

// What one pair in one direction holds after its reviews.
struct State {
    double stability = 0;   // days after which recall has fallen to 90 %
    double difficulty = 0;  // 1 ... 10
    double lastReviewDay = 0;
};

// The chance to recall after the given days when the stability is s.
double Retrievability(double elapsedDays, double stability);
// The days until recall falls to the desired retention, unrounded.
double Interval(double retention, double stability);
// The same in whole days, at least 1 and at most kLongestInterval.
int ScheduledDays(double retention, double stability);

double InitialStability(int grade);
double InitialDifficulty(int grade);
double NextDifficulty(double difficulty, int grade);
double StabilityAfterRecall(double stability, double difficulty, double retrievability, int grade);
double StabilityAfterForgetting(double stability, double difficulty, double retrievability);
double SameDayStability(double stability, int grade);

struct Review {
    // The chance to recall at the moment of the review, before it; none for a new pair.
    std::optional<double> retrievability;
    State after;
};
// One graded review on the day: of a new pair when before is empty.
Review Apply(const std::optional<State>& before, double day, int grade);

} // namespace MemoryModel
