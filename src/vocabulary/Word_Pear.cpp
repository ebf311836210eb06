#include "Word_Pear.h"

#include "StrUtil.h"

namespace {

// Splits at the first "@": the text before it and the text after it; without "@" the first
// part is empty and the second is the whole text.
void splitAtFirstAt(const std::string& text, std::string& first, std::string& second) {
    const size_t at = text.find('@');
    if (at == std::string::npos) {
        first.clear();
        second = text;
    } else {
        first = text.substr(0, at);
        second = text.substr(at + 1);
    }
}

} // namespace

TWordPear::TWordPear(const std::string& line) {
    if (line.empty())
        return;
    // Without "=" the number text is empty, which is no integer either.
    const size_t eq = line.find('=');
    number = StrToInt(eq == std::string::npos ? std::string() : line.substr(0, eq));

    const char mark = line.back();
    if (mark == kUseMark || mark == kInExerciseMark) {
        use = true;
        inExercise = mark == kInExerciseMark;
    }

    const size_t hash = line.find('#');
    const size_t wordsFrom = eq + 1;
    const size_t wordsTo = hash == std::string::npos ? wordsFrom : hash;
    splitAtFirstAt(wordsTo > wordsFrom ? line.substr(wordsFrom, wordsTo - wordsFrom) : std::string(), word1,
                   word2);

    std::string waves;
    if (hash != std::string::npos) {
        waves = line.substr(hash + 1);
        if (use && !waves.empty())
            waves.pop_back();
    }
    splitAtFirstAt(waves, wave1, wave2);
}

std::string TWordPear::toLine() const {
    std::string line = std::to_string(number) + "=" + word1 + "@" + word2 + "#" + wave1 + "@" + wave2;
    if (use)
        line += inExercise ? kInExerciseMark : kUseMark;
    return line;
}
