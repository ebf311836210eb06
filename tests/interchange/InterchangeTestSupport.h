// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fixture paths, a scratch folder and plain descriptions of imported lists, for the interchange
// tests.

#include "ImportedList.h"
#include "Interchange.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace interchangetest {

inline std::string fixture(const std::string& name) {
    return std::string(LEX_FIXTURES_DIR) + "/interchange/" + name;
}

// A folder removed with everything in it when the test ends.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lexinterchange-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir = pattern;
    }
    ~ScratchDir() { std::filesystem::remove_all(dir); }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;
};

// "lesson: word1|word2" per pair, in the list's order.
inline std::vector<std::string> pairsOf(const ImportedList& list) {
    std::vector<std::string> pairs;
    for (const ImportedLesson& lesson : list.lessons)
        for (const ImportedPair& pair : lesson.pairs)
            pairs.push_back(lesson.name + ": " + pair.word1 + "|" + pair.word2);
    return pairs;
}

// The file read with the settings guessed for it; a file that does not open fails the test.
inline ImportedList readGuessed(const std::string& path, ImportSettings* used = nullptr) {
    ImportSource source;
    EXPECT_TRUE(source.open(path)) << source.error();
    if (used != nullptr)
        *used = source.guessed();
    return source.read(source.guessed());
}

} // namespace interchangetest
