// SPDX-License-Identifier: GPL-3.0-or-later
// The KVTML reader. A document that reads gives lesson names of bounded length and is put into a
// language file's handler and written as KVTML again: the writer refuses exactly the words and
// names that hold a character XML cannot carry, and the document it writes reads back to the
// same words and lesson names (a lesson without one comes back as "Lesson n").
#include "ApplyImport.h"
#include "Kvtml.h"
#include "LangFHandler.h"
#include "Utf8.h"

#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool xmlCanCarry(std::string_view text) {
    size_t i = 0;
    char32_t cp = 0;
    while (i < text.size()) {
        if (!Utf8::decode(text, i, cp))
            return false;
        const bool allowed = cp == 0x9 || cp == 0xA || (cp >= 0x20 && cp <= 0xD7FF) ||
                             (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
        if (!allowed)
            return false;
    }
    return true;
}

std::vector<std::string> wordsOf(const TLangFHandler& handler, bool& carried) {
    std::vector<std::string> words;
    for (uint32_t n = 0; n < handler.lessonSlotCount(); ++n)
        if (const TLesson* lesson = handler.getLesson(n))
            for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot)
                if (const TWordPear* pair = lesson->getPair(slot)) {
                    carried = carried && xmlCanCarry(pair->word1) && xmlCanCarry(pair->word2);
                    words.push_back(pair->word1 + '\n' + pair->word2);
                }
    return words;
}

// The lessons' names as a KVTML container names them.
std::vector<std::string> containerNamesOf(const TLangFHandler& handler, bool& carried) {
    std::vector<std::string> names;
    for (uint32_t n = 0; n < handler.lessonSlotCount(); ++n)
        if (const TLesson* lesson = handler.getLesson(n)) {
            carried = carried && xmlCanCarry(lesson->name);
            names.push_back(lesson->name.empty() ? "Lesson " + std::to_string(lesson->number) : lesson->name);
        }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const byteArray bytes(data, data + size);
    std::vector<std::string> names;
    std::string problem;
    if (!kvtmlLanguages("fuzz.kvtml", bytes, names, problem))
        return 0;
    const ImportedList list = readKvtml("fuzz.kvtml", bytes, 0, 1);
    check(list.ok() == (names.size() >= 2));
    // A lesson's path of names is cut at 1000 bytes and an ellipsis.
    for (const ImportedLesson& lesson : list.lessons)
        check(lesson.name.size() <= 1003 || lesson.name == "fuzz.kvtml");
    TLangFHandler handler;
    applyImport(handler, list, {});
    bool carried = true;
    const std::vector<std::string> words = wordsOf(handler, carried);
    const std::vector<std::string> lessonNames = containerNamesOf(handler, carried);
    carried = carried && xmlCanCarry(handler.getLang1()) && xmlCanCarry(handler.getLang2());
    std::string written;
    check(writeKvtml(handler, {}, "/nonexistent/out.kvtml", "/", written, problem) == carried);
    if (!carried)
        return 0;
    const ImportedList reread = readKvtml("out.kvtml", byteArray(written.begin(), written.end()));
    check(reread.ok());
    TLangFHandler again;
    applyImport(again, reread, {});
    bool ignored = true;
    check(wordsOf(again, ignored) == words);
    check(containerNamesOf(again, ignored) == lessonNames);
    return 0;
}
