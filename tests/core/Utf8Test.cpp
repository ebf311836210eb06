// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utf8.h"

#include <gtest/gtest.h>

#include <string>

TEST(Utf8, TellsWellFormedTextFromBytesThatAreNot) {
    struct Case {
        std::string text;
        bool valid;
        size_t completeLength;
    };
    const Case cases[] = {
        {"", true, 0},
        {"plain", true, 5},
        {"дом", true, 6},
        {"👩‍👧", true, 11},
        {"до\xD0", false, 4},             // a character cut after its first byte
        {"a\xF0\x9F\x91", false, 1},       // a four-byte character cut after three
        {"\xF0\x9F\x91\xA9", true, 4},     // the same character whole
        {"a\xC0\x80", false, 1},           // the overlong zero byte
        {"a\xED\xA0\x80", false, 1},       // a surrogate
        {"K\xE4se", false, 4},             // Windows-1252 bytes
        {"\xF4\x90\x80\x80", false, 4},    // beyond Unicode
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8::isValid(c.text), c.valid) << c.text;
        EXPECT_EQ(Utf8::completeLength(c.text), c.completeLength) << c.text;
    }
}

TEST(Utf8, LenientReadingKeepsStrayBytesAsWindowsCharacters) {
    EXPECT_EQ(Utf8::fromLenient("дом"), "дом");
    EXPECT_EQ(Utf8::fromLenient("K\xE4se \x80"), "Käse €");
    EXPECT_EQ(Utf8::fromLenient("до\xD0"), "доÐ");
    EXPECT_EQ(Utf8::fromLenient("a\xC0\x80"), "aÀ€");
}
