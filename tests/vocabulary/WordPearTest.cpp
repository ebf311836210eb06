// SPDX-License-Identifier: GPL-3.0-or-later
#include "CodeDecode.h"
#include "Errors.h"
#include "Word_Pear.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Lines below end in "\u00A7", the section sign, as the model holds it: UTF-8.
namespace {

struct PairLineCase {
    std::string line;
    int32_t number;
    std::string word1, word2, wave1, wave2;
    bool use, inExercise;
    bool writtenBackUnchanged;
};

const std::vector<PairLineCase> kPairLines = {
    {"0=a@b#x.wav@y.wav*", 0, "a", "b", "x.wav", "y.wav", true, false, true},
    {"0=a@b# @", 0, "a", "b", " ", "", false, false, true},
    {"5=a@b# @ \u00A7", 5, "a", "b", " ", " ", true, true, true},
    {"3=house@Haus# @\\LangFiles\\haus.wav*", 3, "house", "Haus", " ", "\\LangFiles\\haus.wav", true, false,
     true},
    {"1=tree@Baum#\\LangFiles\\Eng_Ger\\tree.wav@\\LangFiles\\Eng_Ger\\baum.wav\u00A7", 1, "tree", "Baum",
     "\\LangFiles\\Eng_Ger\\tree.wav", "\\LangFiles\\Eng_Ger\\baum.wav", true, true, true},
    {"12=to go@gehen# @ *", 12, "to go", "gehen", " ", " ", true, false, true},
    // Windows-1252 letters pass through as single bytes.
    {"2=café@Käse# @ *", 2, "café", "Käse", " ", " ", true, false, true},
    // Only the first "@" of each half splits; later ones belong to the second text.
    {"4=a@b@c#w@v@u", 4, "a", "b@c", "w", "v@u", false, false, true},
    // Without "@" the first text is empty and the second takes the whole half.
    {"6=word#wave", 6, "", "word", "", "wave", false, false, false},
    // A mark directly after "#": the waves are empty.
    {"7=a@b#*", 7, "a", "b", "", "", true, false, false},
};

void PrintTo(const PairLineCase& c, std::ostream* out) {
    *out << '"' << c.line << '"';
}

class PairLine : public ::testing::TestWithParam<PairLineCase> {};

} // namespace

TEST_P(PairLine, ParsesIntoTheFieldsAndWritesBack) {
    const PairLineCase& c = GetParam();
    const TWordPear pair(c.line);
    EXPECT_EQ(pair.number, c.number);
    EXPECT_EQ(pair.word1, c.word1);
    EXPECT_EQ(pair.word2, c.word2);
    EXPECT_EQ(pair.wave1, c.wave1);
    EXPECT_EQ(pair.wave2, c.wave2);
    EXPECT_EQ(pair.use, c.use);
    EXPECT_EQ(pair.inExercise, c.inExercise);
    if (c.writtenBackUnchanged) {
        EXPECT_EQ(pair.toLine(), c.line);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, PairLine, ::testing::ValuesIn(kPairLines));

TEST(WordPear, EmptyLineGivesAnEmptyPair) {
    const TWordPear pair("");
    EXPECT_EQ(pair.number, 0);
    EXPECT_TRUE(pair.word1.empty() && pair.word2.empty() && pair.wave1.empty() && pair.wave2.empty());
    EXPECT_FALSE(pair.use);
    EXPECT_FALSE(pair.inExercise);
}

TEST(WordPear, MarkFollowsTheFlags) {
    struct Case {
        bool use, inExercise;
        std::string line;
    };
    const std::vector<Case> cases = {
        {true, false, "9=x@y# @ *"},
        {true, true, "9=x@y# @ \u00A7"},
        {false, false, "9=x@y# @ "},
        // Taken into the exercise but out of use: no mark, so it reads back with both flags off.
        {false, true, "9=x@y# @ "},
    };
    for (const Case& c : cases) {
        TWordPear pair;
        static_cast<rWordPear&>(pair) = rWordPear{"x", "y", " ", " ", 9, c.use, c.inExercise};
        EXPECT_EQ(pair.toLine(), c.line);
        const TWordPear back(pair.toLine());
        EXPECT_EQ(back.use, c.use);
        EXPECT_EQ(back.inExercise, c.use && c.inExercise);
        EXPECT_EQ(back.wave2, " ");
    }
}

TEST(WordPear, ClearInExerciseKeepsUse) {
    TWordPear pair("1=a@b# @ \u00A7");
    pair.clearInExercise();
    EXPECT_TRUE(pair.use);
    EXPECT_FALSE(pair.inExercise);
    EXPECT_EQ(pair.toLine(), "1=a@b# @ *");
}

TEST(WordPear, NumberThatIsNoIntegerRaisesTheConversionError) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"x=a@b# @ *", "'x' is not a valid integer value"},
        {"=a@b# @ *", "'' is not a valid integer value"},
        {"a@b# @ *", "'' is not a valid integer value"}, // no "=" at all
        {"99999999999=a@b# @", "'99999999999' is not a valid integer value"},
    };
    for (const auto& [line, message] : cases) {
        try {
            TWordPear pair(line);
            ADD_FAILURE() << "no error for " << line;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), message.c_str()) << line;
        }
    }
}

namespace {

// Writes the pair's line into a coded image and reads it back as a language file does: true
// when exactly that line comes back and parses into the same pair.
bool readsBack(const TWordPear& pair) {
    TStrVector written;
    written.add(pair.toLine());
    TStrVector read;
    if (!decodeLines(read, encodeLines(written)) || read.count() != 1 || read.getAt(0) != pair.toLine())
        return false;
    const TWordPear back(read.getAt(0));
    return back.word1 == pair.word1 && back.word2 == pair.word2 && back.wave1 == pair.wave1 &&
           back.wave2 == pair.wave2 && back.number == pair.number && back.use == pair.use &&
           back.inExercise == (pair.use && pair.inExercise);
}

std::string& fieldOf(TWordPear& pair, PairField field) {
    switch (field) {
    case PairField::Word1:
        return pair.word1;
    case PairField::Word2:
        return pair.word2;
    case PairField::Wave1:
        return pair.wave1;
    case PairField::Wave2:
        break;
    }
    return pair.wave2;
}

} // namespace

TEST(WordPear, FirstUnreadableCharMatchesWhatALanguageFileReadsBack) {
    constexpr size_t kFits = std::string_view::npos;
    struct Case {
        PairField field;
        std::string text;
        size_t unreadableAt;
    };
    using F = PairField;
    const std::vector<Case> cases = {
        {F::Word1, "house", kFits},
        {F::Word1, "", kFits},
        {F::Word1, "a = b * c \u00A7", kFits},
        {F::Word1, "C#", 1},
        {F::Word1, "me@home", 2},
        {F::Word2, "me@home", kFits}, // the second word starts after the first "@"
        {F::Word2, "C#", 1},
        {F::Word2, "Stern*", kFits},       // a "#" follows the words
        {F::Wave1, "\\w\\a#b.wav", kFits}, // the waves start after the first "#"
        {F::Wave1, "a@b.wav", 1},
        {F::Wave1, "x.wav*", kFits},
        {F::Wave2, "a@b#c.wav", kFits},
        {F::Wave2, "x.wav*", 5},
        {F::Wave2, "x.wav\u00A7", 5},
        {F::Wave2, "*x.wav", kFits},
        {F::Wave2, " ", kFits},
        {F::Word1, "say \"hi\"", 4},
        {F::Word2, "\"", 0},
        {F::Wave1, "a\"b", 1},
        {F::Wave2, "a\"", 1},
        {F::Word1, "two\nlines", 3},
        {F::Word2, "two\r\nlines", 3},
        {F::Wave1, "cr\r", 2},
        {F::Wave2, std::string("zero\0byte", 9), 4},
        {F::Word2, "café Käse", kFits},
    };
    for (const Case& c : cases) {
        const std::string shown = "field " + std::to_string(int(c.field)) + " text \"" + c.text + "\"";
        EXPECT_EQ(firstUnreadableChar(c.field, c.text), c.unreadableAt) << shown;
        // The pair line must come back in every state of the flags exactly when the text fits.
        bool alwaysBack = true;
        for (const auto& [use, inExercise] : {std::pair{false, false}, {true, false}, {true, true}}) {
            TWordPear pair;
            static_cast<rWordPear&>(pair) = rWordPear{"a", "b", " ", " ", 3, use, inExercise};
            fieldOf(pair, c.field) = c.text;
            alwaysBack = alwaysBack && readsBack(pair);
        }
        EXPECT_EQ(alwaysBack, c.unreadableAt == kFits) << shown;
    }
}

namespace {

// The four texts and the flags of a pair, for the tables below.
TWordPear pairOf(const std::string& word1, const std::string& word2, const std::string& wave1,
                 const std::string& wave2, bool use, bool inExercise = false) {
    TWordPear pair;
    static_cast<rWordPear&>(pair) = rWordPear{word1, word2, wave1, wave2, 4, use, inExercise};
    return pair;
}

bool sameTexts(const TWordPear& a, const TWordPear& b) {
    return a.word1 == b.word1 && a.word2 == b.word2 && a.wave1 == b.wave1 && a.wave2 == b.wave2 &&
           a.number == b.number && a.use == b.use && (a.use && a.inExercise) == (b.use && b.inExercise);
}

} // namespace

// A file that declares the escape keeps every character but line breaks: each text comes back
// exactly, whatever it holds and wherever it stands, and the line holds no double quote, which
// would cost it its last character.
TEST(WordPear, EscapedLinesGiveBackEveryText) {
    struct Case {
        TWordPear pair;
        std::string line; // empty: only the round trip is checked
    };
    const std::vector<Case> cases = {
        {pairOf("Er sagte \"ja\"", "He said \"yes\"", " ", " ", true),
         "4=Er sagte \\qja\\q@He said \\qyes\\q# @ *"},
        {pairOf("C#", "user@example.org", " ", " ", false), "4=C\\#@user\\@example.org# @ "},
        {pairOf("a", "b", "/home/ann@corp/a.wav", "/home/ann@corp/b.wav", true, true),
         "4=a@b#/home/ann\\@corp/a.wav@/home/ann\\@corp/b.wav\u00A7"},
        // Backslashes stand for themselves unless one of the escaped characters follows.
        {pairOf("x", "y", "\\LangFiles\\Eng_Ger\\x.wav", "\\LangFiles\\quiz\\y.wav", true),
         "4=x@y#\\LangFiles\\Eng_Ger\\x.wav@\\LangFiles\\\\quiz\\y.wav*"},
        // A text ending in a backslash, before a separator, a mark and the line's end.
        {pairOf("end\\", "end\\", "end\\", "end\\", true), "4=end\\\\@end\\\\#end\\\\@end\\\\*"},
        {pairOf("a", "b", " ", "end\\", false), "4=a@b# @end\\\\"},
        // The last wave ending like a mark, with and without a mark of its own.
        {pairOf("a", "b", " ", "star*", false), "4=a@b# @star\\*"},
        {pairOf("a", "b", " ", "star*", true), "4=a@b# @star\\**"},
        {pairOf("a", "b", " ", "p\u00A7", false), "4=a@b# @p\\\u00A7"},
        {pairOf("a", "b", " ", "p\u00A7", true, true), "4=a@b# @p\\\u00A7\u00A7"},
        {pairOf("\\@\\#\\q\\\\\\*", "*\u00A7", "\\", "\\\\", true), ""},
        // A backslash before a double quote, which is written as an escape itself.
        {pairOf("C\\\"", "a\\\"\\", " ", " ", true), "4=C\\\\\\q@a\\\\\\q\\\\# @ *"},
        {pairOf("", "@", "#", "@#\"\\", false), ""},
        {pairOf("a = b", "x", " ", "\\*", false), ""},
    };
    for (const Case& c : cases) {
        const std::string line = c.pair.toLine(true);
        if (!c.line.empty()) {
            EXPECT_EQ(line, c.line);
        }
        EXPECT_EQ(line.find('"'), std::string::npos) << line;
        const TWordPear back(line, true);
        EXPECT_TRUE(sameTexts(back, c.pair)) << line << " -> " << back.toLine(true);
        EXPECT_TRUE(c.pair.needsEscape() || TWordPear(c.pair.toLine()).word1 == c.pair.word1) << line;
    }
}

// The escape is declared only where a plain line would not give the pair back, so a file of
// pairs that need none keeps the old form byte for byte.
TEST(WordPear, NeedsEscapeExactlyWhereThePlainLineFails) {
    const std::vector<TWordPear> pairs = {
        pairOf("house", "Haus", " ", " ", true),
        pairOf("a\\b", "me@home", "\\LangFiles\\a.wav", "#1.wav", false),
        pairOf("a", "b", " ", "star*", true),
        pairOf("a", "b", " ", "star*", false),
        pairOf("C#", "b", " ", " ", true),
        pairOf("a", "C#", " ", " ", true),
        pairOf("me@home", "b", " ", " ", true),
        pairOf("a", "b", "x@y.wav", " ", true),
        pairOf("a", "b", " ", "say \"x\"", true),
        pairOf("a", "b", " ", "p\u00A7", false),
    };
    for (const TWordPear& pair : pairs)
        EXPECT_EQ(pair.needsEscape(), !readsBack(pair)) << pair.toLine();
}

// A file without the declaration reads every backslash as itself, as it always did.
TEST(WordPear, PlainLinesKeepTheirBackslashes) {
    const TWordPear pair("1=a\\@b\\#c#\\q@\\\\x*");
    EXPECT_EQ(pair.word1, "a\\");
    EXPECT_EQ(pair.word2, "b\\");
    EXPECT_EQ(pair.wave1, "c#\\q");
    EXPECT_EQ(pair.wave2, "\\\\x");
    EXPECT_TRUE(pair.use);
}
