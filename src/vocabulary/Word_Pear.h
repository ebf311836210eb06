// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One word pair and its line in a language file:
//   number "=" word1 "@" word2 "#" wave1 "@" wave2 mark
// where mark is "*" (in use), "§" (in use and already drawn into the exercise) or nothing.
//
// A file whose header block declares the escape ("Escape=\") writes the texts of its pairs with
// a backslash before each character that would otherwise be read as a mark: "\@" for "@",
// "\#" for "#", "\q" for a double quote (a line holding one loses its last character when it is
// read), "\*" and "\§" for a mark character ending the last text, and "\\" for a backslash
// that comes before one of "\ @ # * § q" or a double quote, or ends its text. Every other
// backslash stands for itself, so wave references such as "\LangFiles\Eng_Ger\haus.wav" are
// written as they are. A file that needs no escape does not declare it and is written exactly as
// the first versions did.

#include <cstdint>
#include <string>
#include <string_view>

struct rWordPear {
    std::string word1;
    std::string word2;
    std::string wave1; // a single space when the word has no wave file
    std::string wave2;
    int32_t number = 0;
    bool use = false;
    bool inExercise = false;
};

// The parts of a pair line as TWordPear reads them, seen in place in the line: for a reader that
// only compares them. In a line of a file that declares the escape the texts still hold their
// escapes.
struct TPairLineParts {
    int32_t number = 0;
    std::string_view word1;
    std::string_view word2;
    std::string_view wave1;
    std::string_view wave2;
    bool use = false;
    bool inExercise = false;
    bool escapedTexts = false;

    // The parts of a line, as TWordPear(line, escaped) reads it; an empty line gives an empty
    // pair's. A number that is no decimal integer raises EConvertError.
    static TPairLineParts of(std::string_view line, bool escaped);
    // Whether the parts, without escapes, are those of the pair; its in-exercise mark counts only
    // beside its use mark, as only then is it stored.
    bool readAs(const rWordPear& pair) const;
};

class TWordPear : public rWordPear {
public:
    // An empty line gives an empty pair; any other line is parsed, with escapes read when its
    // file declares them. A number that is no decimal integer raises EConvertError.
    explicit TWordPear(std::string_view line = {}, bool escaped = false);
    // Reads a line into this pair as the constructor does, reusing the room of its texts. A
    // number that is no decimal integer raises EConvertError and leaves the pair as it was.
    void readLine(std::string_view line, bool escaped = false);

    // The pair's line, in the form of a file that declares the escape when asked.
    std::string toLine(bool escaped = false) const;
    // Appends the pair's line to out.
    void appendLine(std::string& out, bool escaped = false) const;
    // Whether the line without escapes would be read as another pair, so that its file must
    // declare the escape.
    bool needsEscape() const;
    void clearInExercise() { inExercise = false; }

    // The picture of each side, empty for none: relative to the language file's folder (with
    // "/") when the picture lies below it, else the full path. A pair line has no room for them;
    // the file keeps them in its header block (LangFHandler.h), keyed by lesson and pair number.
    std::string picture1;
    std::string picture2;
};

// The section sign that marks a pair already in the exercise, and the use mark.
inline constexpr std::string_view kInExerciseMark = "\u00A7";
inline constexpr std::string_view kUseMark = "*";

// The four texts of a pair, in the order the line holds them.
enum class PairField { Word1, Word2, Wave1, Wave2 };

// The position of the first character of `text` that the pair's line cannot carry in this field,
// or std::string_view::npos when the text reads back exactly as written. The reader splits the
// line at its first "#" and each half at its first "@", so the first word may hold neither, the
// second word no "#" and the first wave no "@"; the last wave must not end like a use mark, as
// the mark is read from the line's end. A double quote costs a line its last character when it
// is read back, and a line break or a zero byte ends the line, so no field may hold them.
size_t firstUnreadableChar(PairField field, std::string_view text);

// The position of the first character no pair line can hold, escaped or not: a line break or a
// zero byte, which end the line. std::string_view::npos when there is none.
size_t firstUnstorableChar(std::string_view text);

// The length of a text in the line of a file that declares the escape; `last` for the text
// that ends the line (before its mark).
size_t escapedLength(std::string_view text, bool last);
