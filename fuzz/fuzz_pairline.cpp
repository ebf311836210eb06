// SPDX-License-Identifier: GPL-3.0-or-later
// The pair line parser, plain and escaped: any line either parses or raises the invalid-integer
// error; a parsed pair's escaped line parses back to the same pair, as does its plain line when
// it needs no escape; and a language file holding the pair saves to what it held, or not at all.
#include "Errors.h"
#include "FuzzSupport.h"
#include "LangFHandler.h"
#include "Utf8.h"
#include "Word_Pear.h"

#include <cstdlib>
#include <string>

namespace {

bool samePair(const TWordPear& a, const TWordPear& b) {
    return a.word1 == b.word1 && a.word2 == b.word2 && a.wave1 == b.wave1 && a.wave2 == b.wave2 &&
           a.number == b.number && a.use == b.use && a.inExercise == b.inExercise;
}

void checkPair(const TWordPear& pair) {
    if (!samePair(TWordPear(pair.toLine(true), true), pair))
        std::abort();
    if (!pair.needsEscape() && pair.toLine().find('"') == std::string::npos &&
        !samePair(TWordPear(pair.toLine()), pair))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    for (const bool escaped : {false, true}) {
        try {
            const TWordPear pair(line, escaped);
            checkPair(pair);
            // The model's text is UTF-8, as every line a language file gives is read into it.
            if (!Utf8::isValid(line))
                continue;
            TLangFHandler handler;
            handler.setLanguages("A", "B");
            auto lesson = std::make_shared<TLesson>();
            lesson->number = 1;
            static_cast<rWordPear&>(*lesson->newPair(0)) = pair;
            handler.putLesson(std::move(lesson));
            checkSaveReadsBack(handler);
        } catch (const EConvertError&) {
        }
    }
    return 0;
}
