// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextBoundaries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The text cut at the given boundaries (the first at 0, the last at the end).
std::vector<std::string> pieces(const std::string& text, const std::vector<size_t>& bounds) {
    // Cuts between each pair of neighbouring bounds: {0, 1, 3} on "abc" gives "a" and "bc". Fewer
    // than two bounds give no pieces.
    std::vector<std::string> result;
    for (size_t i = 0; i + 1 < bounds.size(); ++i)
        result.push_back(text.substr(bounds[i], bounds[i + 1] - bounds[i]));
    return result;
}

TEST(TextBoundaries, GraphemeClustersAreWholeUserPerceivedCharacters) {
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> clusters;
    } cases[] = {
        {"ascii", "Haus", {"H", "a", "u", "s"}},
        {"precomposed", "caf\u00E9", {"c", "a", "f", "\u00E9"}},
        {"combining accent", "cafe\u0301", {"c", "a", "f", "e\u0301"}},
        {"Devanagari conjunct", "\u0915\u094D\u0937\u093E", {"\u0915\u094D\u0937\u093E"}},
        {"Hindi word",
         "\u0928\u092E\u0938\u094D\u0924\u0947",
         {"\u0928", "\u092E", "\u0938\u094D\u0924\u0947"}},
        {"Hangul syllables", "\uD55C\uAD6D", {"\uD55C", "\uAD6D"}},
        {"Hangul conjoining jamo",
         "\u1112\u1161\u11AB\u1100\u116E\u11A8",
         {"\u1112\u1161\u11AB", "\u1100\u116E\u11A8"}},
        {"emoji with joiners",
         "a\U0001F469\u200D\U0001F469\u200D\U0001F467b",
         {"a", "\U0001F469\u200D\U0001F469\u200D\U0001F467", "b"}},
        {"flag", "\U0001F1E9\U0001F1EA!", {"\U0001F1E9\U0001F1EA", "!"}},
        {"Arabic", "\u0633\u0644\u0627\u0645", {"\u0633", "\u0644", "\u0627", "\u0645"}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<size_t> bounds = GraphemeBoundaries(c.text);
        // Even the empty text must give at least one bound, so front and back, both 0 there, can
        // be checked.
        ASSERT_FALSE(bounds.empty());
        EXPECT_EQ(bounds.front(), 0u);
        EXPECT_EQ(bounds.back(), c.text.size());
        // Besides plain letters, a base letter with its combining mark, a Devanagari conjunct, a
        // syllable of conjoining jamo, an emoji sequence with zero-width joiners and a pair of
        // regional indicators must each stay one piece.
        EXPECT_EQ(pieces(c.text, bounds), c.clusters);
    }
}

TEST(TextBoundaries, InvalidUtf8IsStillCutIntoPiecesCoveringEveryByte) {
    const std::string text = "a\xFC"
                             "b\xE2\x82";
    const std::vector<size_t> bounds = GraphemeBoundaries(text);
    ASSERT_GE(bounds.size(), 2u);
    EXPECT_EQ(bounds.front(), 0u);
    EXPECT_EQ(bounds.back(), text.size());
    // Where the cuts fall in bytes that are not UTF-8 is left open; strictly increasing bounds
    // from 0 to the end only ensure each byte lies in exactly one piece and none is empty.
    for (size_t i = 1; i < bounds.size(); ++i)
        EXPECT_LT(bounds[i - 1], bounds[i]);
}

TEST(TextBoundaries, LineBreakOpportunities) {
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> lines; // the text cut at every opportunity
    } cases[] = {
        {"after the spaces", "the  kitchen table", {"the  ", "kitchen ", "table"}},
        {"no opportunity in a word", "Schublade", {"Schublade"}},
        {"after a hyphen", "well-known", {"well-", "known"}},
        // Ideographs and kana may be broken between characters; the small kana and the
        // ideographic full stop stay with the character before them.
        {"Japanese",
         "\u79C1\u306F\u5B66\u751F\u3067\u3059\u3002",
         {"\u79C1", "\u306F", "\u5B66", "\u751F", "\u3067", "\u3059\u3002"}},
        {"Chinese", "\u6211\u662F\u5B66\u751F", {"\u6211", "\u662F", "\u5B66", "\u751F"}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list holds the positions after which a line may break; it ends at the text's size
        // but does not start with 0: for "the  kitchen table" it is 5, 13 and 18.
        std::vector<size_t> bounds = LineBreakOpportunities(c.text);
        // An empty text may give no positions at all, and back() must not be called on an empty
        // vector.
        if (!c.text.empty()) {
            EXPECT_EQ(bounds.back(), c.text.size());
        }
        bounds.insert(bounds.begin(), 0);
        EXPECT_EQ(pieces(c.text, bounds), c.lines);
    }
}

} // namespace
