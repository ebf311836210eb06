// SPDX-License-Identifier: GPL-3.0-or-later
// The delimited-text and flashcard readers. The bytes are decoded as an import file is, read
// with the guessed settings and put into a language file's handler: every word and name read is
// UTF-8 (rows holding bytes that are no text are refused, one by one), every pair stored reads
// back from its escaped line as it was stored, and exporting the handler and reading the export gives
// the same words again.
#include "ApplyImport.h"
#include "DelimitedText.h"
#include "FlashcardText.h"
#include "LangFHandler.h"
#include "Utf8.h"

#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

std::vector<std::string> wordsOf(const TLangFHandler& handler) {
    std::vector<std::string> words;
    for (uint32_t n = 0; n < handler.lessonSlotCount(); ++n)
        if (const TLesson* lesson = handler.getLesson(n))
            for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot)
                if (const TWordPear* pair = lesson->getPair(slot)) {
                    const TWordPear again(pair->toLine(true), true);
                    check(again.word1 == pair->word1 && again.word2 == pair->word2 &&
                          again.wave1 == pair->wave1 && again.wave2 == pair->wave2);
                    words.push_back(pair->word1 + '\n' + pair->word2);
                }
    return words;
}

// Whatever bytes the file holds, what the reader gives is text.
void checkText(const ImportedList& list) {
    check(Utf8::isValid(list.lang1) && Utf8::isValid(list.lang2));
    for (const ImportedLesson& lesson : list.lessons) {
        check(Utf8::isValid(lesson.name));
        for (const ImportedPair& pair : lesson.pairs)
            check(Utf8::isValid(pair.word1) && Utf8::isValid(pair.word2));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const byteArray bytes(data, data + size);
    std::string text;
    std::string problem;
    if (!decodeImportText("fuzz.csv", bytes, text, problem))
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Text that is UTF-8 throughout is taken as it is.
    if (!input.starts_with("\xFF\xFE") && !input.starts_with("\xFE\xFF") &&
        !input.starts_with("\xEF\xBB\xBF") && Utf8::isValid(input))
        check(text == input);
    const DelimitedOptions options = guessDelimitedOptions(text, "fuzz.csv");
    ImportedList list = readDelimited("fuzz.csv", text, options);
    checkText(list);
    if (looksLikeFlashcardExport(text)) {
        list = readFlashcardText("fuzz.txt", text);
        checkText(list);
    }
    TLangFHandler handler;
    applyImport(handler, list, {});
    const std::vector<std::string> words = wordsOf(handler);

    const std::string exported = writeDelimited(handler, {}, options.separator, "out.csv", "");
    std::string reread;
    check(decodeImportText("out.csv", byteArray(exported.begin(), exported.end()), reread, problem));
    TLangFHandler again;
    const ImportSummary summary =
        applyImport(again, readDelimited("out.csv", reread, {options.separator, true}), {});
    check(summary.refused.empty());
    // Pairs repeated within a lesson are stored once in each; the export holds each stored pair.
    check(wordsOf(again) == words);
    return 0;
}
