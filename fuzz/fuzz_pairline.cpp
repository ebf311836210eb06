// The pair line parser: any line either parses or raises the invalid-integer error, and a
// parsed pair's line parses back to the same pair.
#include "Errors.h"
#include "Word_Pear.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    try {
        const TWordPear pair(line);
        const TWordPear back(pair.toLine());
        // Words and waves that hold a reserved character are not expected to survive.
        const auto clean = [](const std::string& s) {
            return s.find_first_of("=@#*\"") == std::string::npos && s.find(kInExerciseMark) == std::string::npos;
        };
        if (clean(pair.word1) && clean(pair.word2) && clean(pair.wave1) && clean(pair.wave2) &&
            (back.word1 != pair.word1 || back.word2 != pair.word2 || back.wave1 != pair.wave1 ||
             back.wave2 != pair.wave2 || back.use != pair.use || back.number != pair.number))
            std::abort();
    } catch (const EConvertError&) {
    }
    return 0;
}
