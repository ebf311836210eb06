// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbers of the interface texts of typed, chosen and heard answers, in one place.

namespace PracticeText {

inline constexpr int kRight = 300;           // "Right: %1"
inline constexpr int kAlmost = 301;          // "Almost. The answer is %1 (wrong: %2, …)"
inline constexpr int kWrong = 302;           // "Wrong. The answer is %1 (wrong: %2, …)"
inline constexpr int kModeClassic = 303;     // the modes in the main window's list, in
inline constexpr int kModeTyped = 304;       // TReviewMode's order
inline constexpr int kModeChosen = 305;
inline constexpr int kModeHeard = 306;
inline constexpr int kTitle = 307;
inline constexpr int kCheck = 308;
inline constexpr int kNext = 309;
inline constexpr int kReplayHint = 310;      // "Press F5 to hear the word again."
inline constexpr int kSkippedNoVoice = 311;  // "Skipped %1: …"
inline constexpr int kDone = 312;            // "Done: %1 answered, %2 skipped."
inline constexpr int kGradeKeys = 313;
inline constexpr int kModeLabel = 314;
inline constexpr int kYourAnswer = 315;
// Texts of the classic exercise used here as well.
inline constexpr int kFirstGrade = 165;      // Again, Hard, Good, Easy
inline constexpr int kLogNotWritten = 173;

} // namespace PracticeText
