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

TEST(StrMatchIgnoreCase, KnowsTheLatinOneLetters) {
    EXPECT_EQ(strMatchIgnoreCase("Haus", "HAUS", 0, 0), -1);
    EXPECT_EQ(strMatchIgnoreCase("M\xE4rz", "M\xC4RZ", 0, 0), -1);   // März
    EXPECT_EQ(strMatchIgnoreCase("caf\xE9", "CAF\xC9", 0, 0), -1);   // café
    EXPECT_EQ(strMatchIgnoreCase("stra\xDF" "e", "STRASSE", 0, 0), 4); // ß has no capital
}

TEST(CompareStr, DictionaryOrder) {
    EXPECT_EQ(compareStr("apple", "Banana", true), -1);
    EXPECT_EQ(compareStr("Banana", "apple", true), 1);
    EXPECT_EQ(compareStr("Haus", "haus", true), 0);
    EXPECT_NE(compareStr("Haus", "haus", false), 0);
    EXPECT_EQ(compareStr("\xC4pfel", "Birne", true), -1); // Äpfel sorts with A
    EXPECT_EQ(compareStr("Apfel", "\xC4pfel", true), -1);  // the plain letter first
    EXPECT_EQ(compareStr("ab", "abc", true), -1);
    EXPECT_EQ(compareStr(std::string("ab\0zz", 5), "ab", true), 0); // ends at the zero byte
    EXPECT_EQ(compareStr("a b", "ab", true), -1);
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
