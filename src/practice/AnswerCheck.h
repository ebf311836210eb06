// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Judges a typed answer against the stored word, in any script. Both sides are compared as
// Unicode text: brought to NFC, blanks at the ends dropped and runs of blanks taken as one, then
// cut into user-perceived characters (grapheme clusters), so an accent typed as a combining mark,
// a Hangul syllable, a Devanagari conjunct or an emoji sequence is always one piece of the diff.
// The options compare characters by a key (case folded, marks removed) while the diff keeps the
// characters as they were written, so the learner sees the word as it is stored.

#include <string>
#include <string_view>
#include <vector>

struct TAnswerOptions {
    bool ignoreCase = false;
    bool ignoreAccents = false; // accents and every other combining mark
    bool ignorePunctuation = false;
    bool operator==(const TAnswerOptions&) const = default;
};

enum class TVerdict { Correct, Almost, Wrong };

struct TDiffPiece {
    enum Op { Same, Missing, Extra, Wrong };
    Op op = Same;
    std::string expected; // empty for Extra
    std::string typed;    // empty for Missing
    bool operator==(const TDiffPiece&) const = default;
};

struct TAnswerResult {
    TVerdict verdict = TVerdict::Wrong;
    int grade = 1; // the suggested grade, MemoryModel::Again to Easy
    // Whole graphemes in order: the expected pieces of all but Extra make `expected`, the typed
    // pieces of all but Missing make `typed`.
    std::vector<TDiffPiece> diff;
    std::string expected; // the alternative judged against, as compared
    std::string typed;    // the answer as compared
};

namespace AnswerCheck {

// A word or phrase of five graphemes or more may have one wrong, missing or extra and count as
// almost right; in a shorter one a single character often makes another word.
inline constexpr int kAlmostFromGraphemes = 5;

// The text as it is compared: NFC, without blanks at the ends, each run of blanks one space,
// and without punctuation when it is ignored. Bytes that are no valid UTF-8 read as U+FFFD.
std::string Prepared(std::string_view text, const TAnswerOptions& options);

// The right answers a stored word holds: its parts between ";", each prepared, empty ones left
// out. A word without ";" is its own only answer.
std::vector<std::string> Alternatives(std::string_view stored, const TAnswerOptions& options);

// Whether an answer given after this many seconds counts as quick for an expected text of this
// many graphemes: then a correct answer suggests Easy rather than Good.
bool Quick(double seconds, size_t graphemes);

// Judges the typed text against every alternative of the stored word and keeps the best. seconds
// below 0 means the time is unknown (never quick).
TAnswerResult Check(std::string_view stored, std::string_view typed, const TAnswerOptions& options,
                    double seconds = -1);

// The templates of the plain-text feedback, in the interface language. %1 is the expected text,
// %2, %3 and %4 the numbers of wrong, missing and extra characters.
struct TFeedbackTexts {
    std::string correct;
    std::string almost;
    std::string wrong;
};
// The feedback as one line a screen reader can speak: "Almost. The answer is casa (wrong: 1, …)".
std::string Feedback(const TAnswerResult& result, const TFeedbackTexts& texts);

// Whether the text is written from right to left (its first strong character decides).
bool RightToLeft(std::string_view text);

// The grapheme clusters of a text, in order.
std::vector<std::string> Graphemes(std::string_view text);

} // namespace AnswerCheck
