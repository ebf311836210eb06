// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryModel.h"

#include <algorithm>
#include <cmath>

namespace MemoryModel {

namespace {

constexpr double kDecay = -0.5;
// Chosen so that recall is 90 % when as many days have passed as the stability says.
constexpr double kFactor = 19.0 / 81.0;
const std::array<double, 19>& w = kDefaultWeights;

double ClampDifficulty(double d) {
    return std::clamp(d, 1.0, 10.0);
}

// Parts of the formulas that depend on the weights alone, worked out once rather than at every
// review of a replay.
const double kRecallGrowth = std::exp(w[8]);
const double kEasyStartDifficulty = w[4] - std::exp(3 * w[5]) + 1;
// A lapse never leaves a pair more stable than a second review on the same day graded Again.
const double kLapseShrink = std::exp(w[17] * w[18]);

} // namespace

double Retrievability(double elapsedDays, double stability) {
    // The power kDecay = -0.5 as a square root: replaying a long log computes it for every
    // review, and the root costs a fraction of a general power.
    static_assert(kDecay == -0.5);
    return 1 / std::sqrt(1 + kFactor * std::max(elapsedDays, 0.0) / stability);
}

double Interval(double retention, double stability) {
    return stability / kFactor * (std::pow(retention, 1 / kDecay) - 1);
}

int ScheduledDays(double retention, double stability) {
    const double days = std::round(Interval(retention, stability));
    return int(std::clamp(days, 1.0, double(kLongestInterval)));
}

double InitialStability(int grade) {
    return std::max(w[size_t(grade - 1)], 0.1);
}

double InitialDifficulty(int grade) {
    return ClampDifficulty(w[4] - std::exp((grade - 1) * w[5]) + 1);
}

double NextDifficulty(double difficulty, int grade) {
    const double delta = -w[6] * (grade - 3);
    const double damped = difficulty + delta * (10 - difficulty) / 9;
    // A little of the way back to the difficulty of a pair first graded Easy, so that no pair
    // stays at the top for good.
    return ClampDifficulty(w[7] * kEasyStartDifficulty + (1 - w[7]) * damped);
}

double StabilityAfterRecall(double stability, double difficulty, double retrievability, int grade) {
    const double hard = grade == Hard ? w[15] : 1;
    const double easy = grade == Easy ? w[16] : 1;
    return stability * (kRecallGrowth * (11 - difficulty) * std::pow(stability, -w[9]) *
                            (std::exp(w[10] * (1 - retrievability)) - 1) * hard * easy +
                        1);
}

double StabilityAfterForgetting(double stability, double difficulty, double retrievability) {
    const double forgotten = w[11] * std::pow(difficulty, -w[12]) * (std::pow(stability + 1, w[13]) - 1) *
                             std::exp(w[14] * (1 - retrievability));
    return std::min(stability / kLapseShrink, forgotten);
}

double SameDayStability(double stability, int grade) {
    return stability * std::exp(w[17] * (grade - 3 + w[18]));
}

Review Apply(const std::optional<State>& before, double day, int grade) {
    grade = std::clamp(grade, int(Again), int(Easy));
    Review review;
    if (!before) {
        review.after = {InitialStability(grade), InitialDifficulty(grade), day};
        return review;
    }
    const State& s = *before;
    const double elapsed = day - s.lastReviewDay;
    const double r = Retrievability(elapsed, s.stability);
    review.retrievability = r;
    double stability;
    if (std::floor(day) == std::floor(s.lastReviewDay))
        stability = SameDayStability(s.stability, grade);
    else if (grade == Again)
        stability = StabilityAfterForgetting(s.stability, s.difficulty, r);
    else
        stability = StabilityAfterRecall(s.stability, s.difficulty, r, grade);
    review.after = {std::max(stability, 0.1), NextDifficulty(s.difficulty, grade), day};
    return review;
}

} // namespace MemoryModel
