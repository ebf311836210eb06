// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes the fuzzer's bytes into a file that the program's own loaders then read, so the
// targets exercise the same path as a file on disk, and loads language files as the program does.

#include "Errors.h"
#include "LangFHandler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

inline std::string fuzzScratchDir() {
    static const std::string dir = [] {
        // Memory-backed when the machine has it: the settings saves flush to disk every run.
        struct stat st {};
        const std::string base = ::stat("/dev/shm", &st) == 0 ? "/dev/shm" : "/tmp";
        std::string d = base + "/lexarium-fuzz-" + std::to_string(::getpid());
        ::mkdir(d.c_str(), 0700);
        return d;
    }();
    return dir;
}

inline std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = fuzzScratchDir() + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

// Loads a language file into the handler; false when the program refuses the file, whether the
// load says so or a number in it is no integer.
inline bool loadsLanguageFile(TLangFHandler& handler, const std::string& path) {
    try {
        return handler.load(path);
    } catch (const EConvertError&) {
        return false;
    }
}

// Everything a language file keeps of a handler, for telling whether a saved file read back:
// the languages, the header's settings, and each lesson's name and pairs with their flags as a
// line stores them (in the exercise only while in use).
inline std::string storedContent(const TLangFHandler& h) {
    std::string text = h.getLang1() + "\x1F" + h.getLang2() + "\x1E";
    for (const auto& [key, value] : h.fileHeader.items())
        text += key + "\x1F" + value + "\x1E";
    for (uint32_t n = 0; n < h.lessonSlotCount(); ++n) {
        const TLesson* lesson = h.getLesson(n);
        if (lesson == nullptr)
            continue;
        text += "[" + std::to_string(lesson->number) + "]" + lesson->name + "\x1E";
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot)
            if (const TWordPear* pair = lesson->getPair(slot))
                text += std::to_string(pair->number) + "\x1F" + pair->word1 + "\x1F" + pair->word2 + "\x1F" +
                        pair->wave1 + "\x1F" + pair->wave2 + "\x1F" + (pair->use ? "u" : "-") +
                        (pair->use && pair->inExercise ? "x" : "-") + "\x1E";
    }
    return text;
}

// The save-reads-back rule on a handler that holds something: a save either writes a file that
// loads to exactly what was saved, or writes nothing. It may refuse only what no file can hold:
// a line break or a zero byte in a text or a lesson's name (only a crafted file or line gives one), a
// language name holding a double quote (its line loses a character at every reading), a line beyond the
// longest the reader takes, or nothing to write.
inline void checkSaveReadsBack(TLangFHandler& handler) {
    const std::string copy = fuzzScratchDir() + "/saved.lang";
    std::remove(copy.c_str());
    if (handler.save(copy)) {
        TLangFHandler again;
        if (!loadsLanguageFile(again, copy) || storedContent(again) != storedContent(handler))
            std::abort();
        return;
    }
    if (::access(copy.c_str(), F_OK) == 0)
        std::abort();
    if (handler.saveRefusal().kind == TSaveRefusal::None)
        return;
    const std::string content = storedContent(handler);
    const bool unstorable = content.find_first_of(std::string("\r\n\0", 3)) != std::string::npos ||
                            firstUnusableInLanguageName(handler.getLang1()) != std::string::npos ||
                            firstUnusableInLanguageName(handler.getLang2()) != std::string::npos;
    size_t longest = handler.getLang1().size() + handler.getLang2().size();
    for (uint32_t n = 0; n < handler.lessonSlotCount(); ++n)
        if (const TLesson* lesson = handler.getLesson(n))
            for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot)
                if (const TWordPear* pair = lesson->getPair(slot))
                    longest = std::max(longest, pair->toLine(true).size());
    if (!unstorable && longest < 65000)
        std::abort();
}
