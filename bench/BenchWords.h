// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the benchmarks of the 200,000-pair file share: its size, its made-up words and a
// scratch folder for its files.

#include "LangFHandler.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace benchwords {

inline constexpr int kLessons = 100;
inline constexpr int kPairsPerLesson = 2000;

enum Script { German, Russian };

// A word of two to four syllables, now and then two words: German ones with Windows-1252
// letters among them, or Russian ones.
inline std::string makeWord(std::mt19937& rng, Script script) {
    static const std::vector<std::string> german = {"ba",  "ker",  "haus", "schön", "trä",  "mu",  "lin",
                                                    "gar", "ten",  "bé",   "ro",    "über", "sta", "dio",
                                                    "fen", "ster", "wa",   "ld",    "kat",  "ze",  "ng"};
    static const std::vector<std::string> russian = {"до",  "ма", "ок",  "но",  "сто", "лу", "чай", "хле",
                                                     "бу",  "ка", "ни",  "га",  "ко",  "шка", "со", "ба",
                                                     "ули", "ца", "мёд", "вод", "ры"};
    const std::vector<std::string>& syllables = script == German ? german : russian;
    std::string word;
    const int n = 2 + int(rng() % 3);
    for (int i = 0; i < n; ++i)
        word += syllables[rng() % syllables.size()];
    if (rng() % 5 == 0) {
        word += ' ';
        word += makeWord(rng, script);
    }
    return word;
}

// A new, empty folder below the temporary folder.
inline std::filesystem::path makeScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lexbench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    return pattern;
}

// The words of pair i of lesson n in the numbered file below: "word n i" and "Wort n i".
inline std::string numberedWord1(int lesson, int pair) {
    return "word " + std::to_string(lesson) + " " + std::to_string(pair);
}
inline std::string numberedWord2(int lesson, int pair) {
    return "Wort " + std::to_string(lesson) + " " + std::to_string(pair);
}

// The 200,000-pair file with numbered words, every pair in use and with a wave name on its first
// side; false when it cannot be saved.
inline bool saveNumberedFile(const std::string& path) {
    TLangFHandler file;
    file.setLanguages("English", "German");
    for (int32_t n = 1; n <= kLessons; ++n) {
        auto lesson = std::make_shared<TLesson>();
        lesson->number = n;
        for (int32_t i = 0; i < kPairsPerLesson; ++i) {
            TWordPear* pair = lesson->newPair(i);
            pair->word1 = numberedWord1(n, i);
            pair->word2 = numberedWord2(n, i);
            pair->wave1 = "\\LangFiles\\Eng_Ger\\w" + std::to_string(n) + "_" + std::to_string(i) + ".wav";
            pair->wave2 = " ";
            pair->use = true;
        }
        file.putLesson(lesson);
    }
    return file.save(path);
}

} // namespace benchwords
