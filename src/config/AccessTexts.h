// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interface texts that serve screen readers, the keyboard and less motion, in one place so
// that their numbers can change in one spot.

namespace AccessTexts {
// The card's name while it holds no word.
inline constexpr int kCard = 273;
// Announced as the answer is revealed: "Answer: house".
inline constexpr int kAnswerRevealed = 274;
// Announced as the learner chooses a priority: "Priority: not use twice".
inline constexpr int kPriorityChosen = 275;
// Announced as the learner grades: "Good – interval: 3 days".
inline constexpr int kGradeTaken = 276;
// The setting that leaves out the card's flight, wipe and letter-by-letter writing, and its hint.
inline constexpr int kReduceMotion = 277;
inline constexpr int kReduceMotionHint = 278;
// The settings' choice of a larger font for the card's words, and its hint.
inline constexpr int kLargeCardFont = 346;
inline constexpr int kLargeCardFontHint = 347;
// The progress window's switch between the charts and their figures as tables, and its hint.
inline constexpr int kFiguresAsTable = 279;
inline constexpr int kFiguresAsTableHint = 280;
} // namespace AccessTexts
