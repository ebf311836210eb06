#pragma once
// What the benchmarks of the 200,000-pair file share: its size, its made-up words and a
// scratch folder for its files.

#include <cstdlib>
#include <filesystem>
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

} // namespace benchwords
