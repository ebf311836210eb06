#pragma once
// One word pair and its line in a language file:
//   number "=" word1 "@" word2 "#" wave1 "@" wave2 mark
// where mark is "*" (in use), "§" (in use and already drawn into the exercise) or nothing.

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

class TWordPear : public rWordPear {
public:
    // An empty line gives an empty pair; any other line is parsed. A number that is no decimal
    // integer raises EConvertError.
    explicit TWordPear(const std::string& line = {});

    std::string toLine() const;
    void clearInExercise() { inExercise = false; }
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
