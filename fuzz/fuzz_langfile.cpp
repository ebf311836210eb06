// SPDX-License-Identifier: GPL-3.0-or-later
// Coded-file decoder and language-file loader on arbitrary bytes, then a save of whatever
// loaded, which must write a file that loads to the same content, or nothing at all.
#include "CodeDecode.h"
#include "FuzzSupport.h"
#include "LangFHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const byteArray image(data, data + size);
    TStrVector lines;
    decodeLines(lines, image);

    const std::string path = writeScratchFile("input.lang", data, size);
    TLangFHandler handler;
    if (!loadsLanguageFile(handler, path))
        return 0;
    checkSaveReadsBack(handler);
    return 0;
}
