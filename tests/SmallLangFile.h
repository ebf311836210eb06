// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A language file in memory for tests of learning by days: numbered lessons of one-letter pairs,
// the second word the first in capitals ("a" and "A").

#include "LangFHandler.h"

#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using LessonWords = std::vector<std::pair<int, std::vector<const char*>>>;

// The pairs whose first word is among the retired ones have their use mark cleared.
inline TLangFHandler SmallLangFile(const LessonWords& lessons, const std::set<std::string>& retired) {
    TLangFHandler file;
    for (const auto& [number, words] : lessons) {
        auto lesson = std::make_shared<TLesson>();
        lesson->number = number;
        file.putLesson(lesson);
        for (const char* word : words) {
            TWordPear* pair = file.getLesson(uint32_t(number))->newPair(-1);
            pair->word1 = word;
            pair->word2 = std::string(1, char(std::toupper(word[0])));
            pair->use = !retired.contains(word);
        }
    }
    return file;
}
