// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbers of the interface texts of typed, chosen and heard answers, in one place.

namespace PracticeText {

inline constexpr int kRight = 257;           // "Right: %1"
inline constexpr int kAlmost = 258;          // "Almost. The answer is %1 (wrong: %2, …)"
inline constexpr int kWrong = 259;           // "Wrong. The answer is %1 (wrong: %2, …)"
inline constexpr int kModeClassic = 260;     // the modes in the main window's list, in
inline constexpr int kModeTyped = 261;       // TReviewMode's order
inline constexpr int kModeChosen = 262;
inline constexpr int kModeHeard = 263;
inline constexpr int kTitle = 264;
inline constexpr int kCheck = 265;
inline constexpr int kNext = 266;
inline constexpr int kReplayHint = 267;      // "Press F5 to hear the word again."
inline constexpr int kSkippedNoVoice = 268;  // "Skipped %1: …"
inline constexpr int kDone = 269;            // "Done: %1 answered, %2 skipped."
inline constexpr int kGradeKeys = 270;
inline constexpr int kModeLabel = 271;
inline constexpr int kYourAnswer = 272;
// How typed answers are compared: the settings' group and its options, and the language file's
// own choice in the file editor.
inline constexpr int kTypedAnswers = 332;
inline constexpr int kIgnoreCase = 333;
inline constexpr int kIgnoreAccents = 334;
inline constexpr int kIgnorePunctuation = 335;
inline constexpr int kFileOwnComparison = 336;
inline constexpr int kFileOwnComparisonHint = 337;
// Texts of the classic exercise used here as well.
inline constexpr int kFirstGrade = 165;      // Again, Hard, Good, Easy
inline constexpr int kLogNotWritten = 173;

} // namespace PracticeText
