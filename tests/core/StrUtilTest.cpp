// SPDX-License-Identifier: GPL-3.0-or-later
#include "Errors.h"
#include "StrUtil.h"

#include <gtest/gtest.h>

TEST(StrMatch, TableOfCases) {
    struct Case {
        std::string s1, s2;
        int32_t pos, count, result;
    };
    const Case cases[] = {
        {"abc", "abc", 0, 0, -1}, {"abc", "abd", 0, 0, 2},  {"abc", "abd", 0, 2, -1},
        {"abc", "abcd", 0, 0, 3}, {"abc", "abcd", 0, 2, 3}, {"", "abc", 0, 0, 0},
        {"abc", "", 0, 0, 0},     {"", "", 0, 0, 0},        {"abcde", "abcde", 3, 2, 0},
        {"\\", "\\LangFiles\\haus.wav", 0, 1, -1},          {"abc", "abc", -1, 0, 0},
        {"abc", "abc", 0, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strMatch(c.s1, c.s2, c.pos, c.count), c.result) << c.s1 << " / " << c.s2;
}

TEST(StrMatchIgnoreCase, FoldsCaseAndCanonicalFormsOfEveryScript) {
    struct Case {
        const char* s1;
        const char* s2;
        int32_t result;
    };
    const Case cases[] = {
        {"Haus", "HAUS", -1},
        {"März", "MÄRZ", -1},
        {"café", "CAFÉ", -1},
        {"Straße", "STRASSE", -1}, // ß folds to ss
        {"ẞ", "ss", -1},           // and so does its capital
        {"дом", "ДОМ", -1},
        {"ёлка", "ЁЛКА", -1},
        {"Σοφία", "ΣΟΦΊΑ", -1},
        {"σοφός", "ΣΟΦΌΣ", -1},          // final sigma
        {"ᾳ", "ΑΙ", -1},                 // iota subscript
        {"caf\u00E9", "cafe\u0301", -1}, // precomposed and combining accent
        {"CAFE\u0301", "caf\u00E9", -1},
        {"\u1E69", "s\u0307\u0323", -1}, // marks in another order, one canonical text
        {"日本", "日本", -1},
        {"😀", "😀", -1},
        {"cafe", "café", 4}, // an accent is not a case
        {"дом", "дым", 2},   // counted in bytes of the folded texts
        {"日本", "日木", 5},
        {"", "", 0},
        {"ab\xFC", "AB\xFC", -1}, // bytes that are not UTF-8 stay bytes
        {"ab\xFC", "ab\xE4", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strMatchIgnoreCase(c.s1, c.s2, 0, 0), c.result) << c.s1 << " / " << c.s2;
}

TEST(CompareStr, DictionaryOrder) {
    EXPECT_EQ(compareStr("apple", "Banana", true), -1);
    EXPECT_EQ(compareStr("Banana", "apple", true), 1);
    EXPECT_EQ(compareStr("Haus", "haus", true), 0);
    EXPECT_NE(compareStr("Haus", "haus", false), 0);
    EXPECT_EQ(compareStr("Äpfel", "Birne", true), -1); // Äpfel sorts with A
    EXPECT_EQ(compareStr("Apfel", "Äpfel", true), -1); // the plain letter first
    EXPECT_EQ(compareStr("ab", "abc", true), -1);
    EXPECT_EQ(compareStr(std::string("ab\0zz", 5), "ab", true), 0); // ends at the zero byte
    EXPECT_EQ(compareStr("a b", "ab", true), -1);
}

TEST(CompareStr, OrdersEveryScript) {
    struct Case {
        const char* s1;
        const char* s2;
        int ignoringCase;
        int countingCase;
    };
    const Case cases[] = {
        // The base letter first, then the accent, then the case, lower case first.
        {"cote", "Cote", 0, -1},
        {"Cote", "coté", -1, -1},
        {"coté", "côte", -1, -1},
        {"côte", "cotes", -1, -1},
        // Punctuation before digits before letters.
        {"-x", "1x", -1, -1},
        {"9x", "ax", -1, -1},
        // German: the umlaut with its base letter, ß with ss.
        {"Äpfel", "Birne", -1, -1},
        {"Masse", "Maße", -1, -1},
        {"Maße", "Mast", -1, -1},
        {"STRASSE", "Straße", -1, -1},
        {"Straße", "Strasser", -1, -1},
        // Cyrillic and Greek in their alphabets' order, ё with е.
        {"дом", "ДОМ", 0, -1},
        {"ёж", "ель", -1, -1},
        {"жук", "зима", -1, -1},
        {"зима", "яблоко", -1, -1},
        {"άλφα", "βήτα", -1, -1},
        {"Γάμμα", "γάμμα", 0, 1},
        {"γάμμα", "ωμέγα", -1, -1},
        // The scripts as blocks: Latin, Greek, Cyrillic, then the ideographs.
        {"zebra", "ωμέγα", -1, -1},
        {"ωμέγα", "яблоко", -1, -1},
        {"яблоко", "日本", -1, -1},
        // Ideographs keep one fixed order.
        {"一", "三", -1, -1},
        {"三", "上", -1, -1},
        {"日本", "日本語", -1, -1},
        // A combining accent orders as the precomposed letter.
        {"cafe\u0301", "caf\u00E9", 0, 0},
        {"cafe\u0301s", "cafet", -1, -1},
        {"😀", "😀", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareStr(c.s1, c.s2, true), c.ignoringCase) << c.s1 << " / " << c.s2;
        EXPECT_EQ(compareStr(c.s2, c.s1, true), -c.ignoringCase) << c.s2 << " / " << c.s1;
        EXPECT_EQ(compareStr(c.s1, c.s2, false), c.countingCase) << c.s1 << " / " << c.s2;
    }
}

// Sorting by keys gives the order of compareStr, so a long list is collated once per word.
TEST(CollationKey, OrdersAsCompareStr) {
    const std::vector<std::string> words = {"Straße", "strasse", "дом",   "ДОМ",  "ёж",
                                            "ель",    "Äpfel",   "apfel", "日本", "cafe\u0301",
                                            "café",   "a b",     "ab",    "1x",   ""};
    for (bool ignoreCase : {true, false})
        for (const std::string& a : words)
            for (const std::string& b : words) {
                const int byKey = collationKey(a, ignoreCase).compare(collationKey(b, ignoreCase));
                EXPECT_EQ((byKey > 0) - (byKey < 0), compareStr(a, b, ignoreCase)) << a << " / " << b;
            }
}

TEST(StrToInt, DecimalWithOptionalSignElseTheExactError) {
    EXPECT_EQ(StrToInt("12"), 12);
    EXPECT_EQ(StrToInt("-7"), -7);
    EXPECT_EQ(StrToInt("+3"), 3);
    for (const std::string bad : {"", "x", "1x", " 1", "-", "+-1", "99999999999"}) {
        try {
            StrToInt(bad);
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + bad + "' is not a valid integer value");
        }
    }
}
