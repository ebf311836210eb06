#pragma once
// One word pair and its line in a language file:
//   number "=" word1 "@" word2 "#" wave1 "@" wave2 mark
// where mark is "*" (in use), "§" (in use and already drawn into the exercise) or nothing.

#include <cstdint>
#include <string>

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

// The section sign (Windows-1252 byte 167) that marks a pair already in the exercise.
inline constexpr char kInExerciseMark = '\xA7';
inline constexpr char kUseMark = '*';
