// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help window's own words, by number in the text database.

namespace HelpTexts {
// The buttons above the page.
inline constexpr int kBack = 348;
inline constexpr int kContents = 349;
// The page shown for a topic that cannot be shown: its heading; the file lacks the topic (%1 the
// file, %2 the topic); the file is missing (%1 the file, %2 the topic).
inline constexpr int kNotFound = 350;
inline constexpr int kNoSuchTopic = 351;
inline constexpr int kNoHelpFile = 352;
} // namespace HelpTexts
