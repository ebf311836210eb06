// SPDX-License-Identifier: GPL-3.0-or-later
// Two versions of a language file made into one: what differs, each take, and nothing lost where
// nobody chose.
#include "LangMerge.h"
#include "SyncTestFolder.h"

#include "ConflictCopies.h"

#include <gtest/gtest.h>
#include <set>
#include <tuple>

namespace {

using Kind = TPairDifference::Kind;

// Every pair of a file: lesson, words, use mark and recordings.
using PairFacts = std::tuple<int, std::string, std::string, bool, std::string, std::string>;
// Each pair is recorded with its lesson number but without its slot number, so a merge that puts a
// pair into another slot still compares equal. The multiset counts two equal pairs twice.
std::multiset<PairFacts> FactsOf(const TLangFHandler& file) {
    std::multiset<PairFacts> facts;
    for (uint32_t l = 0; l < file.lessonSlotCount(); ++l)
        if (const TLesson* lesson = file.getLesson(l))
            for (uint32_t s = 0; s < lesson->slotCount(); ++s)
                if (const TWordPear* p = lesson->getPair(s))
                    facts.insert({int(l), p->word1, p->word2, p->use, p->wave1, p->wave2});
    return facts;
}

// A case that differs in exactly one thing between the two versions. `here` and `there` are
// factories, so each take starts from a fresh, unmerged copy of here.
struct ShapeCase {
    const char* what;
    TLangFHandler (*here)();
    TLangFHandler (*there)();
    Kind kind;
    // The pairs after each take, Here, There, Both.
    std::multiset<PairFacts> afterHere;
    std::multiset<PairFacts> afterThere;
    std::multiset<PairFacts> afterBoth;
};

// The facts of a pair built without recordings: a single space stands in each recording field, and
// the use mark is on.
const PairFacts kHouse{1, "house", "Haus", true, " ", " "};
const PairFacts kTree{1, "tree", "Baum", true, " ", " "};
// Each of these differs from kTree in one field only, so a case can change exactly one thing.
const PairFacts kTreeOff{1, "tree", "Baum", false, " ", " "};
const PairFacts kTreeHeard{1, "tree", "Baum", true, "tree.wav", " "};
const PairFacts kTreeOther{1, "tree", "Baum", true, "other.wav", " "};
const PairFacts kRed{2, "red", "rot", true, " ", " "};

// Some cases put the same pair in different slots on each side (1 against 4, 1 against 7). Each
// still expects one difference, from content alone.
const ShapeCase kShapes[] = {
    {"a pair only here",
     [] {
         return LangFileOf({{1, 0, "house", "Haus"}, {1, 1, "tree", "Baum"}});
     },
     [] {
         return LangFileOf({{1, 0, "house", "Haus"}});
     },
     Kind::OnlyHere,
     {kHouse, kTree},
     {kHouse},
     {kHouse, kTree}},
    {"a pair only there",
     [] {
         return LangFileOf({{1, 0, "house", "Haus"}});
     },
     [] {
         return LangFileOf({{1, 0, "house", "Haus"}, {1, 4, "tree", "Baum"}});
     },
     Kind::OnlyThere,
     {kHouse},
     {kHouse, kTree},
     {kHouse, kTree}},
    {"a lesson only there",
     [] {
         return LangFileOf({{1, 0, "house", "Haus"}});
     },
     [] {
         return LangFileOf({{1, 0, "house", "Haus"}, {2, 0, "red", "rot"}});
     },
     Kind::OnlyThere,
     {kHouse},
     {kHouse, kRed},
     {kHouse, kRed}},
    {"the use mark",
     [] {
         return LangFileOf({{1, 0, "house", "Haus"}, {1, 1, "tree", "Baum"}});
     },
     [] {
         // With the use mark off only there, Both is expected to keep the pair in use.
         return LangFileOf({{1, 0, "house", "Haus"}, {1, 1, "tree", "Baum", false}});
     },
     Kind::Changed,
     {kHouse, kTree},
     {kHouse, kTreeOff},
     {kHouse, kTree}},
    {"a recording",
     [] {
         return LangFileOf({{1, 0, "house", "Haus"}, {1, 1, "tree", "Baum"}});
     },
     [] {
         // Here has no recording, so Both takes the one from there.
         return LangFileOf({{1, 0, "house", "Haus"}, {1, 7, "tree", "Baum", true, "tree.wav"}});
     },
     Kind::Changed,
     {kHouse, kTree},
     {kHouse, kTreeHeard},
     {kHouse, kTreeHeard}},
    {"two recordings",
     [] {
         return LangFileOf({{1, 0, "house", "Haus"}, {1, 1, "tree", "Baum", true, "tree.wav"}});
     },
     [] {
         // With a different recording on each side, Both keeps two pairs of the same words, one
         // for each recording.
         return LangFileOf({{1, 0, "house", "Haus"}, {1, 1, "tree", "Baum", true, "other.wav"}});
     },
     Kind::Changed,
     {kHouse, kTreeHeard},
     {kHouse, kTreeOther},
     {kHouse, kTreeHeard, kTreeOther}},
    {"a second pair of the same words",
     [] {
         return LangFileOf({{1, 0, "tree", "Baum"}});
     },
     [] {
         // Pairs of the same words are matched one for one. The extra one there counts as a pair
         // only there, not as a change to the first.
         return LangFileOf({{1, 0, "tree", "Baum"}, {1, 1, "tree", "Baum", false}});
     },
     Kind::OnlyThere,
     {kTree},
     {kTree, kTreeOff},
     {kTree, kTreeOff}},
};

class LangMergeShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(LangMergeShapes, OneDifferenceAndEachTake) {
    const ShapeCase& shape = GetParam();
    const std::vector<TPairDifference> differences = LangMerge::Differences(shape.here(), shape.there());
    ASSERT_EQ(differences.size(), 1u) << shape.what;
    EXPECT_EQ(differences[0].kind, shape.kind) << shape.what;
    // Here is rebuilt for every take, so the result of one take cannot leak into the next.
    for (const auto& [take, expected] :
         {std::pair{TMergeTake::Here, &shape.afterHere}, std::pair{TMergeTake::There, &shape.afterThere},
          std::pair{TMergeTake::Both, &shape.afterBoth}}) {
        TLangFHandler merged = shape.here();
        // The single take answers the single difference found above.
        LangMerge::Apply(merged, differences, {take});
        EXPECT_EQ(FactsOf(merged), *expected) << shape.what << ", take " << int(take);
    }
}

// Each entry of kShapes runs as a test of its own.
INSTANTIATE_TEST_SUITE_P(Shapes, LangMergeShapes, testing::ValuesIn(kShapes));

TEST(LangMergeTest, SameVersionsHaveNoDifference) {
    // Slots differ (0 against 5, 2 against 0), but lesson, words, use mark and recording agree, so
    // no difference is expected.
    const TLangFHandler file = LangFileOf({{1, 0, "house", "Haus"}, {3, 2, "tree", "Baum", false, "t.wav"}});
    EXPECT_TRUE(LangMerge::Differences(
                    file, LangFileOf({{1, 5, "house", "Haus"}, {3, 0, "tree", "Baum", false, "t.wav"}}))
                    .empty());
}

TEST(LangMergeTest, PairsHereKeepTheirNumbersAndTakenOnesFindAFreeOne) {
    TLangFHandler here = LangFileOf({{1, 0, "house", "Haus"}, {1, 1, "tree", "Baum"}});
    const TLangFHandler there = LangFileOf({{1, 1, "dog", "Hund"}, {1, 3, "cat", "Katze"}});
    const std::vector<TPairDifference> differences = LangMerge::Differences(here, there);
    // An empty list of takes means no choice was made.
    LangMerge::Apply(here, differences, {});
    const TLesson& lesson = *here.getLesson(1);
    EXPECT_EQ(lesson.getPair(0)->word1, "house");
    EXPECT_EQ(lesson.getPair(1)->word1, "tree");
    // Cat keeps slot 3 because it is free there. Dog wanted slot 1, which house and tree already
    // hold, so it goes to the free slot 2.
    EXPECT_EQ(lesson.getPair(3)->word1, "cat");
    EXPECT_EQ(lesson.getPair(2)->word1, "dog");
}

TEST(LangMergeTest, WithoutAChoiceTheUnionLosesNothing) {
    TLangFHandler here =
        LangFileOf({{1, 0, "house", "Haus", false, "h.wav"}, {1, 1, "tree", "Baum"}, {2, 0, "red", "rot"}});
    const TLangFHandler there = LangFileOf({{1, 0, "house", "Haus", true, " ", "haus.wav"},
                                            {1, 1, "dog", "Hund"},
                                            {3, 0, "blue", "blau", true, "b.wav"}});
    // House differs on both sides. The expected pair has the use mark on from there, and each
    // side's recording where the other side has none: h.wav from here, haus.wav from there. Lesson
    // 2 exists only here and lesson 3 only there, and both are kept.
    const std::multiset<PairFacts> expected{{1, "house", "Haus", true, "h.wav", "haus.wav"},
                                            kTree,
                                            {1, "dog", "Hund", true, " ", " "},
                                            kRed,
                                            {3, "blue", "blau", true, "b.wav", " "}};
    LangMerge::Apply(here, LangMerge::Differences(here, there), {});
    EXPECT_EQ(FactsOf(here), expected);
}

class LangMergeFiles : public SyncFolder {};

// SaveMerged writes the merge over the file and moves the conflict copy into the "merged" folder
// beside it. Afterwards no conflict copy is left next to the file.
TEST_F(LangMergeFiles, TheMergeIsSavedAndTheCopyMovedAside) {
    const std::string file = path("Words.lang");
    const std::string copy = path("Words.sync-conflict-20261216-053012-ABCDEF1.lang");
    TLangFHandler here = LangFileOf({{1, 0, "house", "Haus"}});
    ASSERT_TRUE(here.save(file));
    ASSERT_TRUE(LangFileOf({{1, 0, "house", "Haus"}, {1, 1, "tree", "Baum"}}).save(copy));
    TLangFHandler there;
    ASSERT_TRUE(there.load(copy));
    ASSERT_TRUE(LangMerge::SaveMerged(here, file, copy, LangMerge::Differences(here, there), {}));
    TLangFHandler saved;
    ASSERT_TRUE(saved.load(file));
    // Two pairs show that the tree pair from the copy reached the saved file.
    EXPECT_EQ(saved.getLesson(1)->pairCount(), 2);
    EXPECT_TRUE(ConflictCopies::Of(file).empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "merged" / "Words.sync-conflict-20261216-053012-ABCDEF1.lang"));
}

} // namespace
