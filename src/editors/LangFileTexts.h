// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbers of the interface texts that tell why a language name, a lesson's name or a language
// file's content cannot be stored, and those of the lesson's name field.

namespace LangFileText {
// "A language name cannot hold the character “%1”." and "... cannot begin with “%1”."
inline constexpr int kNameCannotHold = 200;
inline constexpr int kNameCannotBegin = 201;
// The save that did not happen, then where its content would not have read back.
inline constexpr int kNotSavedNotReadBack = 202;
inline constexpr int kLanguagesNotReadBack = 203;
inline constexpr int kSettingsNotReadBack = 204;
inline constexpr int kPairNotReadBack = 205;
inline constexpr int kLessonsNotReadBack = 206;
// An imported list whose language names were left out, followed by the reasons.
inline constexpr int kListLanguagesNotTaken = 207;
// The lesson editor's field of the lesson's name: its label and its hint.
inline constexpr int kLessonNameLabel = 225;
inline constexpr int kLessonNameHint = 226;
// "A lesson name cannot hold the character “%1”."
inline constexpr int kLessonNameCannotHold = 227;
// "The name of lesson %1 would not read back as it is."
inline constexpr int kLessonNameNotReadBack = 228;
} // namespace LangFileText
