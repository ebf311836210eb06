// SPDX-License-Identifier: GPL-3.0-or-later
#include "Vector.h"

#include <gtest/gtest.h>

TEST(IntVector, NewVectorIsEmptyWithTenZeroSlots) {
    TIntVector v;
    EXPECT_EQ(v.count(), 0u);
    EXPECT_EQ(v.getCapacity(), 10u);
    EXPECT_EQ(v.getAt(0), 0);
}

TEST(IntVector, WritingFarBeyondTheEndGrowsToCoverItWithZeroSlots) {
    TIntVector v;
    EXPECT_TRUE(v.setAt(25, 7));
    EXPECT_EQ(v.getCapacity(), 35u);
    EXPECT_EQ(v.count(), 26u);
    for (uint32_t i = 0; i < 25; ++i)
        EXPECT_EQ(v.getAt(i), 0) << i;
    EXPECT_EQ(v.getAt(25), 7);
    v.add(8);
    EXPECT_EQ(v.getAt(26), 8);
    EXPECT_EQ(v.count(), 27u);
}

TEST(IntVector, GrowthAndCountRules) {
    TIntVector v;
    for (int i = 0; i < 11; ++i)
        v.add(i);
    EXPECT_EQ(v.getCapacity(), 20u);
    EXPECT_EQ(v.count(), 11u);

    TIntVector w;
    w.setAt(9, 1);
    w.setAt(5, 2);
    EXPECT_EQ(w.count(), 10u);
}

TEST(IntVector, UnreachableIndexIsRefusedAndChangesNothing) {
    TIntVector v;
    v.add(3);
    for (uint32_t index : {4294967276u, 4294967295u}) {
        EXPECT_FALSE(v.setAt(index, 1));
        EXPECT_EQ(v.count(), 1u);
        EXPECT_EQ(v.getCapacity(), 10u);
    }
    EXPECT_TRUE(v.setAt(100, 1)); // an ordinary index still works afterwards
}

TEST(BoolVector, ClearAfterGrowthGoesBackToTenEmptySlots) {
    TBoolVector v;
    v.setAt(34, true);
    EXPECT_EQ(v.getCapacity(), 44u);
    v.clear();
    EXPECT_EQ(v.getCapacity(), 10u);
    EXPECT_EQ(v.count(), 0u);
    EXPECT_FALSE(v.getAt(34));
}

TEST(ObjectVector, ClearingOnlyLetsGoOfSharedObjects) {
    auto object = std::make_shared<int>(5);
    TVector<std::shared_ptr<int>> v;
    v.setAt(3, object);
    EXPECT_EQ(v.getAt(3), object.get());
    EXPECT_EQ(v.getAt(2), nullptr);
    v.clear();
    EXPECT_EQ(v.getAt(3), nullptr);
    EXPECT_EQ(*object, 5);
    EXPECT_EQ(object.use_count(), 1);
}

static byteArray bytes(const std::string& s) { return byteArray(s.begin(), s.end()); }

TEST(StrVector, AddLinesSplitsAtCrLfAndKeepsEmptyLines) {
    struct Case {
        std::string input;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"ab\r\n\r\ncd\r\n", {"ab", "", "cd"}},
        {"", {}},
        {"last", {"last"}},
        {"ab\r\ncd", {"ab", "cd"}},
        // A byte followed by LF ends the line before it; the scan resumes behind the LF.
        {"abx\nyz\r\n", {"ab", "yz"}},
    };
    for (const Case& c : cases) {
        TStrVector v;
        EXPECT_TRUE(v.addLines(bytes(c.input)));
        ASSERT_EQ(v.count(), c.lines.size()) << c.input;
        for (uint32_t i = 0; i < v.count(); ++i)
            EXPECT_EQ(v.getAt(i), c.lines[i]);
    }
}

// The reader finds the zero bytes and quotes of many lines in one search: each must still cut
// only the line that holds it, as addBytes cuts a line on its own.
TEST(StrVector, AddLinesCutsEachLineAtItsOwnZeroByteAndQuote) {
    using namespace std::string_literals;
    struct Case {
        std::string input;
        std::vector<std::string> lines;
    };
    const std::string longest(kMaxLineTextBytes, 'a');
    const Case cases[] = {
        {"a\"bc\r\nde\r\nf\"g\r\nhi"s, {"a\"b", "de", "f\"", "hi"}},
        // A zero byte ends the text before a quote, which then costs nothing.
        {"x\0y\"z\r\nuv\r\n\"\r\nw\0\r\nrs"s, {"x", "uv", "", "w", "rs"}},
        // A quote beyond the longest text is not in it.
        {longest + "aa\"\r\nq\"\r\n"s, {longest, "q"}},
        // The quote before an LF is not in its line, which ends before it.
        {"ab\"\ncd\0e\r\nf"s, {"ab", "cd", "f"}},
    };
    for (const Case& c : cases) {
        TStrVector v;
        EXPECT_TRUE(v.addLines(bytes(c.input)));
        ASSERT_EQ(v.count(), c.lines.size()) << c.input.substr(0, 20);
        for (uint32_t i = 0; i < v.count(); ++i)
            EXPECT_EQ(v.getAt(i), c.lines[i]) << "line " << i;
    }
}

TEST(StrVector, AddBytesStopsAtZeroAndDropsTheLastCharacterAfterAQuote) {
    TStrVector v;
    v.addBytes(byteArray{'x', 0, 'y'});
    v.addBytes(byteArray{97, 34, 98});
    EXPECT_EQ(v.getAt(0), "x");
    EXPECT_EQ(v.getAt(1), "a\"");
}

TEST(StrVector, NonEmptyItemsAndBytes) {
    TStrVector v;
    v.add("a");
    v.add("");
    v.add("b");
    EXPECT_EQ(v.nonEmptyItems(), (stringArray{"a", "b"}));
    EXPECT_EQ(v.getBytes(0), byteArray{'a'});
    EXPECT_TRUE(v.getBytes(7).empty());
}

TEST(ByteVector, ToArrayGivesTheWrittenBytes) {
    TByteVector v;
    EXPECT_TRUE(v.toArray().empty());
    v.add(204);
    v.add(65);
    EXPECT_EQ(v.toArray(), (byteArray{204, 65}));
}
