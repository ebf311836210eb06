// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small language files for the practice tests, written as lists of lessons and their pairs.

#include "LangFHandler.h"
#include "Lesson.h"

#include <memory>
#include <utility>
#include <vector>

using Lessons = std::vector<std::pair<int, std::vector<std::pair<const char*, const char*>>>>;

inline TLangFHandler FileOf(const Lessons& lessons) {
    TLangFHandler file;
    for (const auto& [number, pairs] : lessons) {
        auto lesson = std::make_shared<TLesson>();
        lesson->number = number;
        file.putLesson(lesson);
        for (const auto& [word1, word2] : pairs) {
            TWordPear* pair = file.getLesson(uint32_t(number))->newPair(-1);
            pair->word1 = word1;
            pair->word2 = word2;
        }
    }
    return file;
}
