// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scratch folder for the tests of files in step across machines, and small language files.

#include "LangFHandler.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <unistd.h>

// Each test gets a fresh folder of its own under the system temp directory, removed with
// everything in it afterwards.
class SyncFolder : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable buffer. On null,
        // the ASSERT ends SetUp before dir is set.
        std::string pattern = (std::filesystem::temp_directory_path() / "lexsync-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::string write(const std::string& name, const std::string& content) const {
        // The temporary stream is flushed and closed at the end of the statement, so the bytes are
        // on disk before the path is returned. Binary mode keeps line ends as given.
        std::ofstream(dir / name, std::ios::binary) << content;
        return path(name);
    }
    static std::string contentOf(const std::string& file) {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path dir;
};

// A pair as a test writes it: lesson, number, words, use mark and recordings.
struct TestPair {
    int lesson;
    int number;
    const char* word1;
    const char* word2;
    // These defaults give a pair in use with single-space recordings, so most test pairs need only
    // four fields.
    bool use = true;
    const char* wave1 = " ";
    const char* wave2 = " ";
};

inline TLangFHandler LangFileOf(std::initializer_list<TestPair> pairs) {
    TLangFHandler file;
    file.setLanguages("English", "German");
    for (const TestPair& wanted : pairs) {
        // A lesson is created the first time its number appears, and later pairs of that number go
        // into the same lesson.
        if (file.getLesson(uint32_t(wanted.lesson)) == nullptr) {
            auto lesson = std::make_shared<TLesson>();
            lesson->number = wanted.lesson;
            file.putLesson(lesson);
        }
        // The pair is placed at the slot given by its number.
        TWordPear* pair = file.getLesson(uint32_t(wanted.lesson))->newPair(wanted.number);
        pair->word1 = wanted.word1;
        pair->word2 = wanted.word2;
        pair->use = wanted.use;
        pair->wave1 = wanted.wave1;
        pair->wave2 = wanted.wave2;
    }
    return file;
}
