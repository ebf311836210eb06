// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextBoundaries.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>

namespace {

using BreakIteratorFactory = icu::BreakIterator* (*)(const icu::Locale&, UErrorCode&);

// Runs the break iterator over the UTF-8 bytes themselves: ICU's UTF-8 text gives native
// indexes that are byte offsets, so no offset has to be translated.
std::vector<size_t> boundaries(std::string_view text, BreakIteratorFactory create) {
    std::vector<size_t> result;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(create(icu::Locale::getRoot(), status));
    UText* utext = utext_openUTF8(nullptr, text.data(), int64_t(text.size()), &status);
    if (U_SUCCESS(status))
        it->setText(utext, status);
    if (U_FAILURE(status)) {
        // Without ICU's data every byte stands alone; still a valid partition of the text.
        utext_close(utext);
        for (size_t i = 0; i <= text.size(); ++i)
            result.push_back(i);
        return result;
    }
    for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next())
        result.push_back(size_t(b));
    // The iterator keeps a pointer to the UText; it must be done with it before it is closed.
    it.reset();
    utext_close(utext);
    return result;
}

} // namespace

std::vector<size_t> GraphemeBoundaries(std::string_view text) {
    return boundaries(text, &icu::BreakIterator::createCharacterInstance);
}

std::vector<size_t> LineBreakOpportunities(std::string_view text) {
    std::vector<size_t> result = boundaries(text, &icu::BreakIterator::createLineInstance);
    if (!result.empty() && result.front() == 0)
        result.erase(result.begin());
    return result;
}
