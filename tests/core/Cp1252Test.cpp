// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cp1252.h"

#include <gtest/gtest.h>

// Byte 0 stays out of the loop, so the string holds bytes 1 to 255 once each, and converting it to
// UTF-8 and back must give every one of them back unchanged.
TEST(Cp1252, RoundTripsEveryByteThroughUtf8) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    std::string back;
    ASSERT_TRUE(Cp1252::fromUtf8(Cp1252::toUtf8(all), back));
    EXPECT_EQ(back, all);
}

TEST(Cp1252, KnowsTheEuroAndTheGermanLetters) {
    EXPECT_EQ(Cp1252::toUtf8("\x80"), "\u20AC");
    EXPECT_EQ(Cp1252::toUtf8("Gr\xFC\xDF"), "Grüß");
    std::string out;
    EXPECT_TRUE(Cp1252::fromUtf8("Äpfel §", out));
    EXPECT_EQ(out, "\xC4pfel \xA7");
}

TEST(Cp1252, RefusesWhatTheCodePageLacksAndNamesWhere) {
    std::string out;
    size_t bad = 0;
    // The third argument receives the byte offset where conversion stopped: "ab" takes offsets 0
    // and 1, so the ideograph begins at 2.
    EXPECT_FALSE(Cp1252::fromUtf8("ab\u4E2D", out, &bad));
    EXPECT_EQ(bad, 2u);
    EXPECT_FALSE(Cp1252::fromUtf8("a\xC3", out, &bad)); // cut-off sequence
    EXPECT_EQ(bad, 1u);
    EXPECT_EQ(Cp1252::fromUtf8Lossy("x\u4E2Dy"), "x?y");
}
