// SPDX-License-Identifier: GPL-3.0-or-later
// The stored exercise entries ("lesson-pair-priority") inside a settings file.
#include "AppIniFile.h"
#include "FuzzSupport.h"

#include <cstdlib>
#include <string>

// Each input line becomes one numbered entry of the [exerciseWords] section; the loaded list must
// not grow beyond what was written, and every loaded priority must lie within 0 to 9.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string entries(reinterpret_cast<const char*>(data), size);
    std::string ini = "[exerciseWords]\r\n";
    int count = 0;
    size_t start = 0;
    // The test allows an empty last entry: "a\n" gives "a" and then "" (start 2 equals size 2),
    // written as "1=".
    while (start <= entries.size() && count < 50) {
        const size_t end = entries.find('\n', start);
        const std::string entry = entries.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A line holding '\r', '[' or '=' would change the file's structure, so it is skipped
        // without using up a number, which keeps the keys consecutive.
        if (entry.find_first_of("\r\n[=") == std::string::npos)
            ini += std::to_string(count++) + "=" + entry + "\r\n";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    ini += "NbrWords=" + std::to_string(count) + "\r\n";
    writeScratchFile("Lexarium.Ini", reinterpret_cast<const uint8_t*>(ini.data()), ini.size());
    TAppIniFile settings(fuzzScratchDir(), nullptr);
    settings.LoadExerciseSettings();
    // The loader may drop entries it cannot read, but it must never add any.
    if (settings.exerciseWords.size() > size_t(count))
        std::abort();
    for (const rWordData& e : settings.exerciseWords)
        if (e.prio < 0 || e.prio > 9)
            std::abort();
    return 0;
}
