// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbers of the interface texts of importing another program's deck package: its choices in
// the import dialog, its counts, and what the language-file editor says of its reviews.

namespace PackageTexts {
// The import format's name in the dialog's list of formats.
inline constexpr int kFormatName = 281;
// The labels of the note type and of its two fields that make a pair.
inline constexpr int kNoteTypeLabel = 282;
inline constexpr int kFieldsLabel = 283;
// Counts in the preview: the cloze notes that will be skipped, the reviews that come with the pairs.
inline constexpr int kClozeToSkip = 284;
inline constexpr int kReviewsComing = 285;
// After the import: the reviews brought, which go into the log at the next save.
inline constexpr int kReviewsBrought = 286;
// The review log did not take them, followed by the log's path.
inline constexpr int kReviewsNotLogged = 287;
// The package's media could not be copied, followed by the reason.
inline constexpr int kMediaNotCopied = 288;
// After the import: the cloze notes skipped.
inline constexpr int kClozeSkipped = 289;
} // namespace PackageTexts
