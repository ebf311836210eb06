// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnswerCheck.h"

#include "MemoryModel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace {

// One answer check: the stored answer, what was typed, the comparison options and the expected
// verdict.
struct Case {
    const char* name;
    const char* stored;
    const char* typed;
    TAnswerOptions options;
    TVerdict verdict;
};

// kPlain keeps every option at its default; each of the other three turns on one option.
constexpr TAnswerOptions kPlain{};
constexpr TAnswerOptions kNoCase{.ignoreCase = true};
constexpr TAnswerOptions kNoMarks{.ignoreAccents = true};
constexpr TAnswerOptions kNoPunctuation{.ignorePunctuation = true};

// The last group shows where "almost" ends. One change in five characters is Almost, but one in
// four is Wrong, and so are two changes in five. In the same way, "café" without its accent is
// Wrong while "canción" without its accent is Almost.
const Case kCases[] = {
    // Latin with accents
    {"accent typed as its own letter", "café", "café", kPlain, TVerdict::Correct},
    {"accent typed as a combining mark", "café", "cafe\u0301", kPlain, TVerdict::Correct},
    {"accent left out, short word", "café", "cafe", kPlain, TVerdict::Wrong},
    {"accent left out, accents ignored", "café", "cafe", kNoMarks, TVerdict::Correct},
    {"accent left out, long word", "canción", "cancion", kPlain, TVerdict::Almost},
    {"Vietnamese without its marks", "Tiếng Việt", "Tieng Viet", kNoMarks, TVerdict::Correct},
    {"Vietnamese without its marks, marks counted", "Tiếng Việt", "Tieng Viet", kPlain, TVerdict::Wrong},
    // Cyrillic
    {"Cyrillic", "собака", "собака", kPlain, TVerdict::Correct},
    {"Cyrillic, one letter wrong", "собака", "сабака", kPlain, TVerdict::Almost},
    {"Cyrillic yo without its dots", "Ёлка", "Елка", kNoMarks, TVerdict::Correct},
    {"Cyrillic case ignored", "Ёлка", "ёлка", kNoCase, TVerdict::Correct},
    {"Cyrillic case counted", "Ёлка", "ёлка", kPlain, TVerdict::Wrong},
    // Greek
    {"Greek without its tonos", "θάλασσα", "θαλασσα", kNoMarks, TVerdict::Correct},
    {"Greek tonos counted", "θάλασσα", "θαλασσα", kPlain, TVerdict::Almost},
    {"Greek capital", "Θάλασσα", "θάλασσα", kNoCase, TVerdict::Correct},
    // Arabic and Hebrew with vowel marks
    {"Arabic without vowel marks", "كِتَاب", "كتاب", kNoMarks, TVerdict::Correct},
    {"Arabic vowel marks counted", "كِتَاب", "كتاب", kPlain, TVerdict::Wrong},
    {"Hebrew without points", "שָׁלוֹם", "שלום", kNoMarks, TVerdict::Correct},
    {"Hebrew", "שלום", "שלום", kPlain, TVerdict::Correct},
    // Devanagari and Thai
    {"Devanagari", "नमस्ते", "नमस्ते", kPlain, TVerdict::Correct},
    {"Devanagari without its virama", "नमस्ते", "नमसते", kPlain, TVerdict::Wrong},
    {"Thai without its vowel marks", "สวัสดี", "สวสด", kNoMarks, TVerdict::Correct},
    {"Thai vowel mark left out", "สวัสดี", "สวสดี", kPlain, TVerdict::Wrong},
    // Hangul, Japanese, emoji
    {"Hangul typed as jamo", "한국어", "\u1112\u1161\u11AB\u1100\u116E\u11A8\u110B\u1165", kPlain, TVerdict::Correct},
    {"Hangul, one syllable wrong", "한국어", "한국아", kPlain, TVerdict::Wrong},
    {"Japanese, one kana missing", "ありがとう", "ありがと", kPlain, TVerdict::Almost},
    {"Japanese voicing mark ignored", "がっこう", "かっこう", kNoMarks, TVerdict::Correct},
    {"emoji with its skin tone", "👍🏽 bien", "👍🏽 bien", kPlain, TVerdict::Correct},
    {"emoji without its skin tone", "👍🏽 bien", "👍 bien", kPlain, TVerdict::Almost},
    {"family emoji as one", "👨‍👩‍👧 familia", "👨 familia", kPlain, TVerdict::Almost},
    // Alternatives, blanks, punctuation, case
    {"first alternative", "casa; hogar", "casa", kPlain, TVerdict::Correct},
    {"second alternative", "casa; hogar", "hogar", kPlain, TVerdict::Correct},
    {"near the second alternative", "casa;hogares", "hogare", kPlain, TVerdict::Almost},
    {"empty alternatives passed over", ";; casa ;", "casa", kPlain, TVerdict::Correct},
    {"blanks around and between", "buenos días", "  buenos   días ", kPlain, TVerdict::Correct},
    {"a blank that is no space", "buenos días", "buenos\u00A0días", kPlain, TVerdict::Correct},
    {"punctuation ignored", "¿Qué tal?", "Qué tal", kNoPunctuation, TVerdict::Correct},
    {"punctuation counted", "¿Qué tal?", "Qué tal", kPlain, TVerdict::Wrong},
    {"case counted", "Haus", "haus", kPlain, TVerdict::Wrong},
    {"case ignored", "Haus", "haus", kNoCase, TVerdict::Correct},
    // Where almost ends
    {"five graphemes, one missing", "perro", "pero", kPlain, TVerdict::Almost},
    {"five graphemes, one extra", "perro", "perrro", kPlain, TVerdict::Almost},
    {"four graphemes, one wrong", "gato", "gado", kPlain, TVerdict::Wrong},
    {"five graphemes, two wrong", "perro", "pxrrx", kPlain, TVerdict::Wrong},
    {"nothing typed", "perro", "", kPlain, TVerdict::Wrong},
    {"only blanks typed", "perro", "   ", kPlain, TVerdict::Wrong},
};

class AnswerCheckCases : public testing::TestWithParam<Case> {};

// Rebuilds one side of the diff from its pieces. The expected side skips Extra pieces, which only
// have typed text, and the typed side skips Missing pieces.
std::string joined(const std::vector<TDiffPiece>& diff, bool expectedSide) {
    std::string text;
    for (const TDiffPiece& piece : diff)
        if (piece.op != (expectedSide ? TDiffPiece::Extra : TDiffPiece::Missing))
            text += expectedSide ? piece.expected : piece.typed;
    return text;
}

// A piece that begins with a combining mark was cut out of a character.
bool beginsWithMark(const std::string& piece) {
    if (piece.empty())
        return false;
    // Decodes only the first code point of the piece.
    int32_t i = 0;
    UChar32 c = 0;
    U8_NEXT(piece.data(), i, int32_t(piece.size()), c);
    const int8_t type = u_charType(c);
    // Besides the three mark categories, the zero-width joiner, the emoji skin-tone modifiers and
    // the vowel and final Hangul jamo also only continue a character, so a piece starting with one
    // of them was cut out of a character.
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK ||
           c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0x1160 && c <= 0x11FF);
}

TEST_P(AnswerCheckCases, JudgesAndDiffsByWholeCharacters) {
    const Case& c = GetParam();
    const TAnswerResult result = AnswerCheck::Check(c.stored, c.typed, c.options);
    EXPECT_EQ(result.verdict, c.verdict);
    // Joining each side of the diff must give back the whole expected answer and the whole typed
    // text.
    EXPECT_EQ(joined(result.diff, true), result.expected);
    EXPECT_EQ(joined(result.diff, false), result.typed);
    for (const TDiffPiece& piece : result.diff) {
        EXPECT_FALSE(beginsWithMark(piece.expected)) << piece.expected;
        EXPECT_FALSE(beginsWithMark(piece.typed)) << piece.typed;
        // Missing and Extra pieces hold one character on one side; Same and Wrong pieces hold one
        // character on each side, two in all.
        const size_t graphemes = AnswerCheck::Graphemes(piece.expected).size() + AnswerCheck::Graphemes(piece.typed).size();
        EXPECT_EQ(graphemes, piece.op == TDiffPiece::Missing || piece.op == TDiffPiece::Extra ? 1u : 2u);
    }
}

// Tests are named by index, because the case names hold blanks and non-ASCII letters that
// googletest does not allow in test names.
INSTANTIATE_TEST_SUITE_P(AcrossScripts, AnswerCheckCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

TEST(AnswerCheck, TheDiffShowsWhatWasWrongMissingAndExtra) {
    const TAnswerResult result = AnswerCheck::Check("Straße", "Strase", {});
    // Both words have six characters, and the fifth piece is a single Wrong pair ß/s rather than a
    // deletion plus an insertion.
    ASSERT_EQ(result.diff.size(), 6u);
    EXPECT_EQ(result.diff[4], (TDiffPiece{TDiffPiece::Wrong, "ß", "s"}));
    // The doubled r is one Extra piece, with everything else Same.
    const TAnswerResult extra = AnswerCheck::Check("perro", "perrro", {});
    EXPECT_EQ(std::count_if(extra.diff.begin(), extra.diff.end(), [](const TDiffPiece& p) { return p.op == TDiffPiece::Extra; }), 1);
}

TEST(AnswerCheck, AnAccentLeftOutIsOneWrongCharacterNotAMissingMark) {
    const TAnswerResult result = AnswerCheck::Check("canción", "cancion", {});
    // "ó" and "o" are compared as whole characters in the sixth of seven pieces, not as a matching
    // letter plus a missing mark.
    ASSERT_EQ(result.diff.size(), 7u);
    EXPECT_EQ(result.diff[5], (TDiffPiece{TDiffPiece::Wrong, "ó", "o"}));
}

TEST(AnswerCheck, TheDiffKeepsTheStoredCharactersWhenMarksAreIgnored) {
    const TAnswerResult result = AnswerCheck::Check("café", "cafe", {.ignoreAccents = true});
    EXPECT_EQ(result.expected, "café");
    // With accents ignored the answer is right, but the diff still shows the stored "é", marked
    // Same, beside the typed "e".
    EXPECT_EQ(result.diff.back(), (TDiffPiece{TDiffPiece::Same, "é", "e"}));
}

TEST(AnswerCheck, JudgesAgainstTheClosestAlternative) {
    const TAnswerResult result = AnswerCheck::Check("casa; hogares", "hogare", {});
    // The alternative closest to the typed text is chosen, and its leading blank is dropped.
    EXPECT_EQ(result.expected, "hogares");
}

TEST(AnswerCheck, SuggestsAGradeByVerdictAndTime) {
    struct GradeCase {
        const char* typed;
        double seconds;
        int grade;
    };
    // A correct answer in 1 second is Easy, in 30 seconds it is Good, and without a time (-1) it
    // is also Good. An almost right answer is Hard and a wrong one is Again.
    const GradeCase cases[] = {
        {"perro", 1.0, MemoryModel::Easy},  {"perro", 30.0, MemoryModel::Good}, {"perro", -1, MemoryModel::Good},
        {"pero", 1.0, MemoryModel::Hard},   {"gato", 1.0, MemoryModel::Again},
    };
    for (const GradeCase& c : cases)
        EXPECT_EQ(AnswerCheck::Check("perro", c.typed, {}, c.seconds).grade, c.grade) << c.typed << ' ' << c.seconds;
}

TEST(AnswerCheck, FeedbackIsPlainTextWithTheCounts) {
    const AnswerCheck::TFeedbackTexts texts{"Right: %1", "Almost. The answer is %1 (wrong: %2, missing: %3, extra: %4)",
                                           "Wrong. The answer is %1 (wrong: %2, missing: %3, extra: %4)"};
    EXPECT_EQ(AnswerCheck::Feedback(AnswerCheck::Check("perro", "perro", {}), texts), "Right: perro");
    EXPECT_EQ(AnswerCheck::Feedback(AnswerCheck::Check("perro", "pero", {}), texts),
              "Almost. The answer is perro (wrong: 0, missing: 1, extra: 0)");
    // The "%2" inside the answer stays as typed: only the texts' own placeholders are filled in.
    // Typing "x" for five characters counts as one wrong and four missing.
    EXPECT_EQ(AnswerCheck::Feedback(AnswerCheck::Check("100%2", "x", {}), texts),
              "Wrong. The answer is 100%2 (wrong: 1, missing: 4, extra: 0)");
}

TEST(AnswerCheck, KnowsRightToLeftScripts) {
    EXPECT_TRUE(AnswerCheck::RightToLeft("كِتَاب"));
    EXPECT_TRUE(AnswerCheck::RightToLeft("שלום"));
    EXPECT_FALSE(AnswerCheck::RightToLeft("собака"));
    // Digits alone do not make a text right to left.
    EXPECT_FALSE(AnswerCheck::RightToLeft("123"));
}

TEST(AnswerCheck, InvalidBytesAndLongTextsAreJudgedWithoutHarm) {
    // The cut-off byte at the end of the stored answer becomes a single U+FFFD in the expected
    // text.
    const TAnswerResult bad = AnswerCheck::Check("caf\xC3", "caf\xFF\xFE", {});
    EXPECT_EQ(bad.expected, "caf\uFFFD");
    EXPECT_EQ(bad.verdict, TVerdict::Wrong);
    const std::string longText(5000, 'a');
    // The typed text is 10001 characters long against 5000, and the diff must still rebuild both
    // sides.
    const TAnswerResult result = AnswerCheck::Check(longText, longText + "b" + longText, {});
    EXPECT_EQ(result.verdict, TVerdict::Wrong);
    EXPECT_EQ(joined(result.diff, true), result.expected);
    EXPECT_EQ(joined(result.diff, false), result.typed);
}

} // namespace

namespace {

// 3000 one-letter alternatives, plus an empty one after the last ';', are compared against 3000
// typed letters; the whole typed text must come back in the diff.
TEST(AnswerCheck, AWordOfManyAlternativesIsJudgedInBoundedWork) {
    std::string stored;
    for (int k = 0; k < 3000; ++k)
        stored += "b;";
    const std::string typed(3000, 'a');
    const TAnswerResult result = AnswerCheck::Check(stored, typed, {});
    EXPECT_EQ(result.verdict, TVerdict::Wrong);
    EXPECT_EQ(joined(result.diff, false), typed);
}

} // namespace
