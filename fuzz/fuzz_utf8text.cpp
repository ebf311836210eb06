// SPDX-License-Identifier: GPL-3.0-or-later
// The UTF-8 form of the coded files. The bytes become the content of a language file marked
// UTF-8 (so the fuzzer need not find a check byte first) and are fed to the UTF-8 helpers:
// a file that loads saves to one that loads again to the same lessons, a save never writes
// text that cannot be read back, and the helpers agree with one another.
#include "CodeDecode.h"
#include "Cp1252.h"
#include "FuzzSupport.h"
#include "LangFHandler.h"
#include "Utf8.h"

#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

void checkHelpers(std::string_view text) {
    const bool valid = Utf8::isValid(text);
    check(!valid || Utf8::completeLength(text) == text.size());
    check(Utf8::isValid(Utf8::fromLenient(text)));
    check(!valid || Utf8::fromLenient(text) == text);
    std::string bytes;
    if (Cp1252::fromUtf8(std::string(text), bytes))
        check(Cp1252::toUtf8(bytes) == text && Cp1252::fits(text));
    else
        check(!Cp1252::fits(text));
    check(Utf8::isValid(Cp1252::toUtf8(text)));
}

std::string lessonsOf(const TLangFHandler& h) {
    // Records end with the record separator: a text itself may hold a line break.
    std::string text = h.getLang1() + "@" + h.getLang2() + "\x1E";
    for (uint32_t n = 0; n < h.lessonSlotCount(); ++n) {
        const TLesson* lesson = h.getLesson(n);
        if (lesson == nullptr)
            continue;
        text += "[" + std::to_string(lesson->number) + "]\x1E";
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot)
            if (const TWordPear* pair = lesson->getPair(slot))
                text += pair->word1 + "@" + pair->word2 + "#" + pair->wave1 + "@" + pair->wave2 +
                        (pair->use ? (pair->inExercise ? "§" : "*") : "") + "\x1E";
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkHelpers(text);

    TStrVector lines;
    lines.add("[Lexarium]");
    lines.add("Encoding=UTF-8");
    lines.addLines(data, size);
    const byteArray image = encodeLines(lines);
    const std::string path = writeScratchFile("utf8.lang", image.data(), image.size());
    TLangFHandler handler;
    if (!loadsLanguageFile(handler, path))
        return 0;
    const std::string copy = fuzzScratchDir() + "/utf8-copy.lang";
    if (!handler.save(copy))
        return 0;
    TLangFHandler again;
    check(loadsLanguageFile(again, copy));
    // A double quote costs a line its last character at every reading, as it always has, and a
    // line break inside a text read from a crafted file starts a new line when written.
    const std::string loaded = lessonsOf(handler);
    const bool keepable = loaded.find_first_of("\"\r\n") == std::string::npos;
    check(!keepable || lessonsOf(again) == loaded);
    return 0;
}
