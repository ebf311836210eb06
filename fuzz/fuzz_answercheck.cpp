// SPDX-License-Identifier: GPL-3.0-or-later
// Answer checking of any two texts under every set of options: the diff's expected pieces (all
// but extra ones) make the expected text as compared, its typed pieces (all but missing ones) the
// typed text, every piece is one whole character, and the verdict agrees with the diff.
#include "AnswerCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the options; the rest is the stored word and the typed text, split at
    // the first NUL.
    const TAnswerOptions options{.ignoreCase = (data[0] & 1) != 0,
                                 .ignoreAccents = (data[0] & 2) != 0,
                                 .ignorePunctuation = (data[0] & 4) != 0};
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t nul = rest.find('\0');
    const std::string_view stored = rest.substr(0, nul);
    const std::string_view typed = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    const TAnswerResult result = AnswerCheck::Check(stored, typed, options, double(data[0] >> 3));
    std::string expected;
    std::string typedJoined;
    size_t edits = 0;
    for (const TDiffPiece& piece : result.diff) {
        if (piece.op != TDiffPiece::Extra) {
            expected += piece.expected;
            check(AnswerCheck::Graphemes(piece.expected).size() == 1);
        }
        if (piece.op != TDiffPiece::Missing) {
            typedJoined += piece.typed;
            check(AnswerCheck::Graphemes(piece.typed).size() == 1);
        }
        edits += piece.op != TDiffPiece::Same;
    }
    check(expected == result.expected);
    check(typedJoined == result.typed);
    check(result.verdict != TVerdict::Correct || edits == 0);
    check(result.verdict != TVerdict::Almost || edits == 1);
    check(result.grade >= 1 && result.grade <= 4);
    return 0;
}
