// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scratch folder for the language-file tests that damage, refuse and interrupt files, and a
// plain description of what a handler holds. Files are written and read with the standard
// library, so the fixtures do not depend on the code under test.

#include "FileUtil.h"
#include "LangFHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vocabularytest {

inline byteArray readRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return byteArray(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The old file is removed first: cutting an existing file to nothing and writing it again makes
// some file systems flush it at once, which would make the tests that write thousands of files
// wait on the disk.
inline void writeRaw(const std::string& path, const uint8_t* bytes, size_t size) {
    std::filesystem::remove(path);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
}

inline void writeRaw(const std::string& path, const byteArray& bytes) {
    writeRaw(path, bytes.data(), bytes.size());
}

// Everything a handler holds, parser state included, one item per line: two handlers hold the
// same when their descriptions are equal.
inline std::string describe(const TLangFHandler& h) {
    std::string text = "languages " + h.getLang1() + "@" + h.getLang2() + "\nslots " +
                       std::to_string(h.lessonSlotCount()) + "\nstate " + std::to_string(h.parseState) +
                       "\ncurrent " + std::to_string(h.currentLessonNbr) + "\n";
    for (uint32_t n = 0; n < h.lessonSlotCount(); ++n) {
        const TLesson* lesson = h.getLesson(n);
        if (lesson == nullptr)
            continue;
        text += "[" + std::to_string(n) + "] number " + std::to_string(lesson->number) +
                (lesson->name.empty() ? "" : " name " + lesson->name) + "\n";
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot)
            if (const TWordPear* pair = lesson->getPair(slot))
                text += "  " + std::to_string(slot) + ": " + pair->toLine() + "\n";
    }
    return text;
}

// A handler that already holds something, to see whether a refused load leaves it alone.
inline void fillWithSomething(TLangFHandler& h) {
    h.setLanguages("Dutch", "French");
    auto lesson = std::make_shared<TLesson>();
    lesson->number = 2;
    lesson->addPairFromLine("0=huis@maison# @ *");
    lesson->addPairFromLine("3=deur@porte#\\LangFiles\\deur.wav@ \u00A7");
    h.putLesson(lesson);
    h.parseState = 4; // as a finished load leaves it
}

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "lexrobust-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        FileUtilTesting::FailWritesAfter(-1);
        std::filesystem::remove_all(dir);
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::vector<std::string> namesInDir() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir;
};

} // namespace vocabularytest
