// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The comparison of typed answers a language file asks for itself, over the general settings: a
// file whose language needs its accents (Vietnamese, say) counts them even where the learner
// ignores them elsewhere. Kept in the file's header block as "IgnoreCase", "IgnoreAccents" and
// "IgnorePunctuation", each "True" or "False"; a file without them is written as before, and a
// reader that knows nothing of them passes over the block as it always did.

#include "AnswerCheck.h"
#include "TextForm.h"

#include <optional>
#include <string_view>

namespace FileAnswerOptions {

inline constexpr std::string_view kIgnoreCaseKey = "IgnoreCase";
inline constexpr std::string_view kIgnoreAccentsKey = "IgnoreAccents";
inline constexpr std::string_view kIgnorePunctuationKey = "IgnorePunctuation";

// The options for the file: each one the header sets, the general one where it sets none (or a
// value that is neither "True" nor "False", which leaves the general one too).
TAnswerOptions Applied(const TFileHeader& header, const TAnswerOptions& general);
// The options for the file when its header sets any of them; none when it follows the general
// settings.
std::optional<TAnswerOptions> Own(const TFileHeader& header, const TAnswerOptions& general);
// Sets all three options in the header, or with none removes them: the file follows the general
// settings again.
void Store(TFileHeader& header, const std::optional<TAnswerOptions>& own);

} // namespace FileAnswerOptions
