// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnswerCheck.h"

#include "MemoryModel.h"
#include "TextBoundaries.h"

#include <unicode/normalizer2.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>

namespace {

// Fetches the normalizer through the given ICU getter and returns the input unchanged if fetching
// or normalizing fails, so a check still proceeds on un-normalized text.
icu::UnicodeString normalized(const icu::UnicodeString& text, const icu::Normalizer2* (*instance)(UErrorCode&)) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = instance(status);
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString result = normalizer->normalize(text, status);
    return U_SUCCESS(status) ? result : text;
}

std::string utf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

// What one grapheme is compared by: itself, case folded and without marks as the options ask.
std::string keyOf(std::string_view grapheme, const TAnswerOptions& options) {
    // With neither option set, the grapheme is its own key and ICU is not touched.
    if (!options.ignoreCase && !options.ignoreAccents)
        return std::string(grapheme);
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(grapheme);
    if (options.ignoreCase)
        text.foldCase(U_FOLD_CASE_DEFAULT);
    // Accents go by decomposing, dropping the marks and recomposing: "É" with both options folds
    // to "é", decomposes to "e" plus a combining acute, and keeps "e", so it matches a typed "e"
    // or "E".
    if (options.ignoreAccents) {
        const icu::UnicodeString decomposed = normalized(text, &icu::Normalizer2::getNFDInstance);
        icu::UnicodeString bare;
        for (int32_t i = 0; i < decomposed.length();) {
            const UChar32 c = decomposed.char32At(i);
            const int8_t type = u_charType(c);
            if (type != U_NON_SPACING_MARK && type != U_ENCLOSING_MARK)
                bare.append(c);
            // Advances one or two UTF-16 units, so surrogate pairs are read as one code point.
            i += U16_LENGTH(c);
        }
        text = normalized(bare, &icu::Normalizer2::getNFCInstance);
    }
    return utf8(text);
}

// Parallel vectors: `keys[i]` is what `text[i]` is compared by, while `text` keeps the graphemes
// as written for showing the diff.
struct TGraphemes {
    std::vector<std::string> text;
    std::vector<std::string> keys;
};

TGraphemes graphemesOf(const std::string& prepared, const TAnswerOptions& options) {
    TGraphemes result;
    result.text = AnswerCheck::Graphemes(prepared);
    result.keys.reserve(result.text.size());
    for (const std::string& g : result.text)
        result.keys.push_back(keyOf(g, options));
    return result;
}

// Beyond this many cells, for all alternatives of a word together, the full comparison would take
// too much memory and time; such texts are no answers anyone types, and they get a plain diff
// around their common start and end.
constexpr size_t kMostCells = size_t(1) << 22;

// The fewest wrong, missing and extra graphemes that turn typed into expected, as a diff; the
// cells the comparison takes are counted off the budget.
std::vector<TDiffPiece> diffOf(const TGraphemes& expected, const TGraphemes& typed, size_t& budget) {
    const size_t n = expected.text.size();
    const size_t m = typed.text.size();
    std::vector<TDiffPiece> diff;
    auto same = [&](size_t i, size_t j) { return expected.keys[i] == typed.keys[j]; };
    // The table has one extra row and column for the empty prefixes: 5 expected and 4 typed
    // graphemes take 30 cells.
    const size_t cells = (n + 1) * (m + 1);
    // Fallback without the table: strip the common start and end, then pair the middles position
    // by position. "abcde" against "abxde" gives start 2, end 2 and one Wrong piece; edits here
    // may exceed the true minimum.
    if (cells > budget) {
        size_t start = 0;
        while (start < n && start < m && same(start, start))
            ++start;
        size_t end = 0;
        // The end run is capped by what the start run left, so the two never overlap: "aa" against
        // "aaa" gives start 2, end 0 and one Extra.
        while (end < n - start && end < m - start && same(n - 1 - end, m - 1 - end))
            ++end;
        for (size_t i = 0; i < start; ++i)
            diff.push_back({TDiffPiece::Same, expected.text[i], typed.text[i]});
        const size_t middleN = n - start - end;
        const size_t middleM = m - start - end;
        for (size_t k = 0; k < std::max(middleN, middleM); ++k) {
            if (k < middleN && k < middleM)
                diff.push_back({TDiffPiece::Wrong, expected.text[start + k], typed.text[start + k]});
            else if (k < middleN)
                diff.push_back({TDiffPiece::Missing, expected.text[start + k], {}});
            else
                diff.push_back({TDiffPiece::Extra, {}, typed.text[start + k]});
        }
        for (size_t k = 0; k < end; ++k)
            diff.push_back({TDiffPiece::Same, expected.text[n - end + k], typed.text[m - end + k]});
        return diff;
    }
    // The budget is shared by all alternatives of one check, so a later alternative may fall back
    // once earlier ones have spent it.
    budget -= cells;
    // cost[i][j]: the edits from the first j typed graphemes to the first i expected ones.
    std::vector<uint32_t> cost((n + 1) * (m + 1));
    auto at = [&](size_t i, size_t j) -> uint32_t& { return cost[i * (m + 1) + j]; };
    // First column and row: i expected graphemes missing, or j typed graphemes extra.
    for (size_t i = 0; i <= n; ++i)
        at(i, 0) = uint32_t(i);
    for (size_t j = 0; j <= m; ++j)
        at(0, j) = uint32_t(j);
    // A replacement costs 0 when the keys match and 1 otherwise; a missing or extra grapheme costs
    // 1.
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j)
            at(i, j) = std::min({at(i - 1, j - 1) + (same(i - 1, j - 1) ? 0u : 1u), at(i - 1, j) + 1,
                                 at(i, j - 1) + 1});
    // Walks back from the full corner, preferring Same, then Wrong, then Missing, then Extra among
    // equally cheap steps; pieces come out last first and are reversed below.
    size_t i = n;
    size_t j = m;
    while (i > 0 || j > 0) {
        if (i > 0 && j > 0 && same(i - 1, j - 1) && at(i, j) == at(i - 1, j - 1)) {
            diff.push_back({TDiffPiece::Same, expected.text[i - 1], typed.text[j - 1]});
            --i, --j;
        } else if (i > 0 && j > 0 && at(i, j) == at(i - 1, j - 1) + 1) {
            diff.push_back({TDiffPiece::Wrong, expected.text[i - 1], typed.text[j - 1]});
            --i, --j;
        } else if (i > 0 && at(i, j) == at(i - 1, j) + 1) {
            diff.push_back({TDiffPiece::Missing, expected.text[i - 1], {}});
            --i;
        } else {
            diff.push_back({TDiffPiece::Extra, {}, typed.text[j - 1]});
            --j;
        }
    }
    std::reverse(diff.begin(), diff.end());
    return diff;
}

// For a full comparison this equals the table's corner cost; after the fallback it is the
// fallback's count.
size_t editsOf(const std::vector<TDiffPiece>& diff) {
    return size_t(std::count_if(diff.begin(), diff.end(), [](const TDiffPiece& p) { return p.op != TDiffPiece::Same; }));
}

size_t countOf(const std::vector<TDiffPiece>& diff, TDiffPiece::Op op) {
    return size_t(std::count_if(diff.begin(), diff.end(), [op](const TDiffPiece& p) { return p.op == op; }));
}

// Searching resumes after the inserted text, so a replacement that contains the mark is not
// replaced again.
void replaceAll(std::string& text, std::string_view mark, const std::string& by) {
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
        text.replace(at, mark.size(), by);
}

} // namespace

namespace AnswerCheck {

std::vector<std::string> Graphemes(std::string_view text) {
    const std::vector<size_t> bounds = GraphemeBoundaries(text);
    std::vector<std::string> result;
    result.reserve(bounds.size());
    // Consecutive offsets delimit one grapheme each; with fewer than two offsets there are none.
    for (size_t k = 0; k + 1 < bounds.size(); ++k)
        result.emplace_back(text.substr(bounds[k], bounds[k + 1] - bounds[k]));
    return result;
}

// Composes to NFC, drops leading and trailing white space, collapses inner runs to one space and
// optionally drops punctuation: "  a ,  b " becomes "a b" with punctuation ignored and "a , b"
// without.
std::string Prepared(std::string_view text, const TAnswerOptions& options) {
    const icu::UnicodeString composed =
        normalized(icu::UnicodeString::fromUTF8(text), &icu::Normalizer2::getNFCInstance);
    icu::UnicodeString result;
    bool blankPending = false;
    for (int32_t i = 0; i < composed.length();) {
        const UChar32 c = composed.char32At(i);
        i += U16_LENGTH(c);
        if (u_isUWhiteSpace(c)) {
            // A blank is only remembered after kept text and only written before the next kept
            // character, which is what trims both ends.
            blankPending = !result.isEmpty();
            continue;
        }
        if (options.ignorePunctuation && u_ispunct(c))
            continue;
        if (blankPending)
            result.append(UChar32(' '));
        blankPending = false;
        result.append(c);
    }
    return utf8(result);
}

// Splits on ";" and prepares each part, dropping empty ones: "house; home;" gives "house" and
// "home", the part after the last semicolon being empty.
std::vector<std::string> Alternatives(std::string_view stored, const TAnswerOptions& options) {
    std::vector<std::string> result;
    for (size_t from = 0;;) {
        const size_t semicolon = stored.find(';', from);
        std::string part = Prepared(stored.substr(from, semicolon - from), options);
        if (!part.empty())
            result.push_back(std::move(part));
        if (semicolon == std::string_view::npos)
            break;
        from = semicolon + 1;
    }
    return result;
}

// Five graphemes allow up to 3.5 seconds; a negative time is never quick.
bool Quick(double seconds, size_t graphemes) {
    // Time to recall, then time to type each character.
    return seconds >= 0 && seconds <= 2.0 + 0.3 * double(graphemes);
}

TAnswerResult Check(std::string_view stored, std::string_view typed, const TAnswerOptions& options,
                    double seconds) {
    std::vector<std::string> alternatives = Alternatives(stored, options);
    // A stored text with no alternatives is compared as one empty alternative, so every typed
    // grapheme shows as Extra.
    if (alternatives.empty())
        alternatives.emplace_back();
    TAnswerResult best;
    best.typed = Prepared(typed, options);
    const TGraphemes typedGraphemes = graphemesOf(best.typed, options);
    size_t bestEdits = 0;
    size_t bestLength = 0;
    size_t budget = kMostCells;
    for (size_t k = 0; k < alternatives.size(); ++k) {
        const TGraphemes expected = graphemesOf(alternatives[k], options);
        std::vector<TDiffPiece> diff = diffOf(expected, typedGraphemes, budget);
        const size_t edits = editsOf(diff);
        // The first alternative is always taken and a later one only with strictly fewer edits, so
        // ties keep the earlier; an exact match stops the search.
        if (k == 0 || edits < bestEdits) {
            bestEdits = edits;
            bestLength = expected.text.size();
            best.diff = std::move(diff);
            best.expected = alternatives[k];
        }
        if (edits == 0)
            break;
    }
    // An empty typed answer is never Correct even against an empty expectation; Almost needs
    // exactly one edit and a chosen alternative of at least kAlmostFromGraphemes graphemes.
    if (bestEdits == 0 && !best.typed.empty())
        best.verdict = TVerdict::Correct;
    else if (bestEdits == 1 && bestLength >= size_t(kAlmostFromGraphemes))
        best.verdict = TVerdict::Almost;
    else
        best.verdict = TVerdict::Wrong;
    switch (best.verdict) {
    case TVerdict::Correct:
        // Only a correct answer can be graded Easy, and only when typed quickly for the chosen
        // alternative's length.
        best.grade = Quick(seconds, bestLength) ? MemoryModel::Easy : MemoryModel::Good;
        break;
    case TVerdict::Almost:
        best.grade = MemoryModel::Hard;
        break;
    case TVerdict::Wrong:
        best.grade = MemoryModel::Again;
        break;
    }
    return best;
}

std::string Feedback(const TAnswerResult& result, const TFeedbackTexts& texts) {
    std::string line = result.verdict == TVerdict::Correct  ? texts.correct
                       : result.verdict == TVerdict::Almost ? texts.almost
                                                            : texts.wrong;
    // The counts first: the expected text may itself hold "%2".
    replaceAll(line, "%2", std::to_string(countOf(result.diff, TDiffPiece::Wrong)));
    replaceAll(line, "%3", std::to_string(countOf(result.diff, TDiffPiece::Missing)));
    replaceAll(line, "%4", std::to_string(countOf(result.diff, TDiffPiece::Extra)));
    // The expected text goes in last, so its own "%3" or "%4" stays as written.
    replaceAll(line, "%1", result.expected);
    return line;
}

bool RightToLeft(std::string_view text) {
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    // ICU takes the direction of the first strong character; text with none gives a neutral
    // direction, which counts as not right to left.
    return ubidi_getBaseDirection(unicode.getBuffer(), unicode.length()) == UBIDI_RTL;
}

} // namespace AnswerCheck
