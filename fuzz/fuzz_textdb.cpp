// SPDX-License-Identifier: GPL-3.0-or-later
// The interface text database: loading arbitrary bytes and selecting both languages.
#include "AppLangHandl.h"
#include "FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = writeScratchFile("Text.Db", data, size);
    TAppLangHandler texts;
    if (!texts.LoadTextDb(path, {}, nullptr))
        return 0;
    for (const char* code : {"EN", "DE"}) {
        texts.SetLanguage(code);
        for (int n = -1; n <= 113; ++n)
            if (texts.GetText(n).empty())
                std::abort();
    }
    return 0;
}
