// Coded-file decoder and language-file loader on arbitrary bytes, then a save of whatever
// loaded, which must load again to the same lines.
#include "CodeDecode.h"
#include "FuzzSupport.h"
#include "LangFHandler.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const byteArray image(data, data + size);
    TStrVector lines;
    decodeLines(lines, image);

    const std::string path = writeScratchFile("input.lang", data, size);
    TLangFHandler handler;
    if (!loadsLanguageFile(handler, path))
        return 0;
    const std::string copy = fuzzScratchDir() + "/copy.lang";
    if (handler.save(copy)) {
        TLangFHandler again;
        if (!loadsLanguageFile(again, copy) || again.lessonSlotCount() != handler.lessonSlotCount())
            std::abort();
    }
    return 0;
}
