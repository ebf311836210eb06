// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExerciseComposer.h"
#include "AppIniFile.h"
#include "ArrayUtil.h"
#include "CodeDecode.h"
#include "Errors.h"
#include "ExerciseHelpFunc.h"
#include "FileUtil.h"
#include "LangFHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using PairKey = std::pair<int32_t, int32_t>;
using PairSet = std::set<PairKey>;

// One lesson as writeLangFile builds it. For example, {1, 260, 10} gives pairs 0 to 259 of which 0
// to 249 are in use and none is marked, while {3, 20, 0, true} gives twenty pairs, all in use and
// all marked as taken into the exercise.
struct LessonPlan {
    int32_t number;
    int32_t pairs;
    int32_t unused = 0; // the last `unused` pairs are out of use
    bool drawn = false; // the pairs in use are already in the exercise
};

// Fields in the order unit, pair, priority, filler; texts() shows a non-zero filler with a
// trailing f, so entry(1, 1, 0, 1) reads as 1-1-0f.
rWordData entry(int32_t unit, int32_t word, int32_t prio = 0, uint8_t filler = 0) {
    return rWordData{unit, word, prio, filler};
}

// Keeps only the (lesson, pair) key, dropping priority and filler, and merges repeats, so a set
// smaller than its list shows a pair listed twice, as the checks after the withdrawal and after
// the reopening use.
PairSet pairsOf(const ArrayWordData& words) {
    PairSet result;
    for (const rWordData& w : words)
        result.insert({w.unitNbr, w.wordNbr});
    return result;
}

// The entries as lesson-pair-priority-filler texts, sorted, for order-free comparisons.
std::vector<std::string> texts(const ArrayWordData& words, bool sorted = true) {
    std::vector<std::string> result;
    for (const rWordData& w : words)
        result.push_back(ExerciseWordText(w) + (w.filler != 0 ? "f" : ""));
    // Unsorted results are for the checks where the order of the list is itself under test.
    if (sorted)
        std::sort(result.begin(), result.end());
    return result;
}

// Each test gets a fresh directory holding the settings file and test.lang, and a composer built
// on the settings read from it and on the fixture's own langFile handler.
class Composer : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lexcompose-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, which is why the template is a writable
        // std::string.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        RandomGenerator::resetForRun();
        // A fixed seed makes the shuffled draw of ComposeNew the same on every run, so the counts
        // and orders the tests check do not vary.
        RandomGenerator::setSeed(20240607);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string langPath() const { return (dir / "test.lang").string(); }

    // Pair i of lesson n gets word1 "word<n>_<i>" and word2 "Wort<i>", so every first word in the
    // file is distinct.
    void writeLangFile(const std::vector<LessonPlan>& lessons) const {
        TLangFHandler file;
        file.setLanguages("English", "German");
        for (const LessonPlan& plan : lessons) {
            auto lesson = std::make_shared<TLesson>();
            lesson->number = plan.number;
            for (int32_t i = 0; i < plan.pairs; ++i) {
                TWordPear* pair = lesson->newPair(i);
                pair->word1 = "word" + std::to_string(plan.number) + "_" + std::to_string(i);
                pair->word2 = "Wort" + std::to_string(i);
                pair->wave1 = " ";
                pair->wave2 = " ";
                // The last plan.unused pairs are out of use; for {1, 260, 10} that is i from 250
                // on.
                pair->use = i < plan.pairs - plan.unused;
                // Only a pair in use can start out marked, so a drawn plan never marks a pair that
                // is out of use.
                pair->inExercise = pair->use && plan.drawn;
            }
            file.putLesson(lesson);
        }
        ASSERT_TRUE(file.save(langPath()));
    }

    // Changes the file on disk as another window (the editor, the exercise window) would.
    void editLangFile(const std::function<void(TLangFHandler&)>& change) const {
        // Uses a handler of its own, so the fixture's langFile keeps what it held until the file
        // is loaded again.
        TLangFHandler file;
        ASSERT_TRUE(file.load(langPath()));
        change(file);
        ASSERT_TRUE(file.save(langPath()));
    }

    // The pairs marked as taken into the exercise in the file as saved.
    PairSet markedInFile() const {
        // Reads the file back from disk, so the result shows what was saved, not what any handler
        // holds in memory.
        TLangFHandler file;
        EXPECT_TRUE(file.load(langPath()));
        PairSet result;
        for (uint32_t n = 0; n < file.lessonSlotCount(); ++n)
            if (const TLesson* lesson = file.getLesson(n))
                for (uint32_t s = 0; s < lesson->slotCount(); ++s)
                    if (const TWordPear* pair = lesson->getPair(s); pair != nullptr && pair->inExercise)
                        result.insert({lesson->number, pair->number});
        return result;
    }

    // Equal bytes before and after an operation show that it did not save the language file.
    byteArray fileBytes() const { return ReadFileBytes(langPath()); }

    // Writes the settings file and reads it as the main window does at its first showing.
    void openIni(int32_t maxWords, const intArray& units, const std::vector<std::string>& entries = {}) {
        // The file uses CRLF lines, names the language file relative to the directory, and writes
        // each list as numbered keys followed by its count. For example, units {1, 2} become 0=1,
        // 1=2 and NbrUnits=2.
        std::string text = "[Application]\r\nLanguage=EN\r\n[Exercise]\r\nLangFileName=\\test.lang\r\n"
                           "Lang1=English\r\nLang2=German\r\nFirstLang=True\r\nMaxWords=" +
                           std::to_string(maxWords) + "\r\n[AvailableUnits]\r\n";
        for (size_t i = 0; i < units.size(); ++i)
            text += std::to_string(i) + "=" + std::to_string(units[i]) + "\r\n";
        text += "NbrUnits=" + std::to_string(units.size()) + "\r\n[ExerciseWords]\r\n";
        for (size_t i = 0; i < entries.size(); ++i)
            text += std::to_string(i) + "=" + entries[i] + "\r\n";
        text += "NbrWords=" + std::to_string(entries.size()) + "\r\n";
        // Binary mode writes the \r\n endings exactly as given.
        std::ofstream((dir / "Lexarium.Ini").string(), std::ios::binary) << text;

        reopenIni();
    }

    void reopenIni() {
        // The composer is built on *ini, so it is dropped before the settings object is replaced
        // and is then built again on the new one.
        composer.reset();
        ini = std::make_unique<TAppIniFile>(dir.string(), nullptr);
        ASSERT_TRUE(ini->iniFound);
        ASSERT_TRUE(ini->LoadExerciseSettings());
        // The relative \test.lang must resolve to langPath(), or every later load and save would
        // use another file.
        ASSERT_EQ(ini->LangFilePath(), langPath());
        composer = std::make_unique<TExerciseComposer>(*ini, langFile);
    }

    fs::path dir;
    TLangFHandler langFile;
    std::unique_ptr<TAppIniFile> ini;
    std::unique_ptr<TExerciseComposer> composer;
};

TEST_F(Composer, NewCompositionTakesMaxWordsActivePairsAndATopUpOnlyTheOthers) {
    // 500 active pairs in the selected lessons 1 and 2; pairs out of use and an unselected
    // lesson must never be drawn.
    writeLangFile({{1, 260, 10}, {2, 250}, {3, 20, 0, true}});
    // Marks of an earlier exercise go, in every lesson.
    editLangFile([](TLangFHandler& file) {
        // Marks every fifth pair of lesson 1, from 0 to 195, which the new composition must clear.
        for (int32_t i = 0; i < 40; ++i)
            MarkPairsInExercise(file, {entry(1, i * 5)}, true);
    });
    // Lessons 1 and 2 together hold 250 + 250 active pairs, so 300 takes only part of them.
    openIni(300, {1, 2});

    composer->ComposeNew();

    const ArrayWordData& words = ini->exerciseWords;
    const PairSet first = pairsOf(words);
    ASSERT_EQ(words.size(), 300u);
    EXPECT_EQ(first.size(), 300u);
    for (const rWordData& w : words) {
        EXPECT_TRUE(w.prio == 0 && w.filler == 0);
        // Pairs 250 to 259 of lesson 1 are out of use, and lesson 3 is not selected.
        EXPECT_TRUE((w.unitNbr == 1 && w.wordNbr < 250) || w.unitNbr == 2) << ExerciseWordText(w);
    }
    const ArrayWordData collected = CollectActivePairs({1, 2}, langFile);
    // The draw differs from the first 300 collected pairs, so it is not simply the head of the
    // collection order.
    EXPECT_NE(first, pairsOf(ArrayWordData(collected.begin(), collected.begin() + 300)));
    EXPECT_EQ(markedInFile(), first);

    const ArrayWordData before = words;
    // 500 is every active pair, so TopUp must add exactly the 200 that were not drawn.
    ini->maxWords = 500;
    composer->TopUp();

    ASSERT_EQ(words.size(), 500u);
    // The 300 earlier entries keep their places and order, and the new ones come after them.
    EXPECT_EQ(texts(ArrayWordData(words.begin(), words.begin() + 300), false), texts(before, false));
    const PairSet all = pairsOf(words);
    EXPECT_EQ(all.size(), 500u);
    EXPECT_EQ(all, pairsOf(collected));
    EXPECT_EQ(markedInFile(), all);
}

// The composition draws only the head of the shuffled order, but it must be the program's own
// random order of all candidates.
TEST_F(Composer, ANewCompositionIsTheHeadOfTheShuffledCandidates) {
    // This gives 37 active pairs in lesson 1 and 25 in lesson 2, collected in the selection order
    // 2, 1.
    writeLangFile({{1, 40, 3}, {2, 25}});
    openIni(12, {2, 1});
    RandomGenerator::resetForRun();
    // Reseeding just before composing and again before the expected shuffle gives both the same
    // random sequence.
    RandomGenerator::setSeed(4711);
    composer->ComposeNew();

    ArrayWordData expected = CollectActivePairs({2, 1}, langFile);
    RandomGenerator::resetForRun();
    RandomGenerator::setSeed(4711);
    ShuffleExerciseWords(expected);
    // Cut to maxWords 12, the head of the shuffle is what ComposeNew must have drawn, order
    // included.
    expected.resize(12);
    EXPECT_EQ(texts(ini->exerciseWords, false), texts(expected, false));
}

TEST_F(Composer, NewCompositionWithoutActivePairsKeepsListAndFile) {
    struct Case {
        const char* name;
        std::vector<LessonPlan> lessons;
        intArray units;
    };
    // In the first case every pair of the only selected lesson is out of use; in the second, the
    // selected lessons 4 and 6 are not in the file.
    const Case cases[] = {
        {"pairs out of use", {{1, 5, 5}, {2, 3}}, {1}},
        {"lessons not in the file", {{1, 5}}, {4, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLangFile(c.lessons);
        openIni(300, c.units, {"1-0-3", "1-1-0"});
        const byteArray bytes = fileBytes();

        // With nothing to draw, a new composition with priorities reset still reports ready and
        // keeps the stored list as it was.
        EXPECT_TRUE(composer->PrepareExercise(true, true));

        EXPECT_EQ(texts(ini->exerciseWords, false), (std::vector<std::string>{"1-0-3", "1-1-0"}));
        // Unchanged bytes show that no marks were saved.
        EXPECT_EQ(fileBytes(), bytes);
    }
}

TEST_F(Composer, ContinueCountsDownAndHoldsBackOrResetsPriorities) {
    struct Case {
        const char* name;
        bool resetPrio;
        std::vector<std::string> words;
        std::vector<std::string> held;
    };
    // Without a reset, 1-1-1 counts down to 0 and stays, 1-2-5 counts down to 4 and is held after
    // the earlier 2-0-6, and the withdrawn 1-3-9 leaves. With a reset, the priorities become 0
    // while 1-3-9 stays as it is, and 2-0-6 stays held.
    const Case cases[] = {
        {"count down and split", false, {"1-0-0", "1-1-0"}, {"2-0-6", "1-2-4"}},
        {"reset", true, {"1-0-0", "1-1-0", "1-2-0", "1-3-9"}, {"2-0-6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pair 3 was withdrawn: the exercise window took it out of use.
        writeLangFile({{1, 4, 1, true}, {2, 1, 0, true}});
        openIni(4, {1, 2});
        ini->exerciseWords = {entry(1, 0, 0), entry(1, 1, 1), entry(1, 2, 5), entry(1, 3, 9)};
        ini->heldWords = {entry(2, 0, 6)};
        const byteArray bytes = fileBytes();

        EXPECT_TRUE(composer->PrepareExercise(false, c.resetPrio));

        // The exercise list is compared sorted, while the held list keeps its order: the earlier
        // held entry first, then the ones just split off.
        EXPECT_EQ(texts(ini->exerciseWords), c.words);
        EXPECT_EQ(texts(ini->heldWords, false), c.held);
        EXPECT_EQ(fileBytes(), bytes);
    }
}

TEST_F(Composer, SplitsOfOneRunAllReachTheSettingsFile) {
    writeLangFile({{1, 6, 0, true}});
    openIni(6, {1});
    // The first split holds 1-1-3 back. The next two lines then give the remaining 1-0 priority 2
    // and 1-2 priority 9, so the second split holds 1-0-2 and drops the 9.
    ini->exerciseWords = {entry(1, 0, 0), entry(1, 1, 3), entry(1, 2, 0)};
    composer->SplitExerciseWords();
    ini->exerciseWords[0].prio = 2;
    ini->exerciseWords[1].prio = 9;
    composer->SplitExerciseWords();

    EXPECT_TRUE(ini->exerciseWords.empty());
    EXPECT_EQ(texts(ini->heldWords, false), (std::vector<std::string>{"1-1-3", "1-0-2"}));

    // After saving and reading back, the held entries come back in the exercise list, so both
    // splits reached the settings file.
    ini->SaveExerciseSettings();
    reopenIni();
    EXPECT_EQ(texts(ini->exerciseWords, false), (std::vector<std::string>{"1-1-3", "1-0-2"}));
}

TEST_F(Composer, FillAppendsPendingPairsInCollectionOrderWithoutMarkingThem) {
    writeLangFile({{1, 4}, {2, 4}});
    editLangFile([](TLangFHandler& file) {
        // Marks exactly the three pairs that the exercise list holds.
        MarkPairsInExercise(file, {entry(2, 0), entry(1, 1), entry(1, 2)}, true);
    });
    openIni(5, {2, 1});
    ini->exerciseWords = {entry(2, 0), entry(1, 1), entry(1, 2)};
    // The handler the composer reads is loaded here, so it holds the file with these marks.
    ASSERT_TRUE(langFile.load(langPath()));
    const byteArray bytes = fileBytes();

    composer->Fill();

    // maxWords 5 leaves two places, filled from the unmarked pairs in the selection order 2, 1:
    // lesson 2 pairs 1 and 2 come before lesson 2 pair 3 and lesson 1 pairs 0 and 3.
    EXPECT_EQ(texts(ini->exerciseWords, false),
              (std::vector<std::string>{"2-0-0", "1-1-0", "1-2-0", "2-1-0f", "2-2-0f"}));
    EXPECT_EQ(fileBytes(), bytes);
    EXPECT_EQ(markedInFile(), (PairSet{{2, 0}, {1, 1}, {1, 2}}));
}

TEST_F(Composer, FillersTakeTheHeldPlacesOnceAndAreNeverDrawnTwice) {
    writeLangFile({{1, 10}});
    openIni(8, {1});
    // Ten pairs and maxWords 8 leave exactly two pairs undrawn.
    composer->ComposeNew();
    const PairSet regular = pairsOf(ini->exerciseWords);
    ini->exerciseWords[0].prio = 2;
    ini->exerciseWords[1].prio = 2;
    const byteArray bytes = fileBytes();

    // The two entries of priority 2 are held back, and their two places go to the two undrawn
    // pairs as fillers.
    composer->Continue(false);

    ArrayWordData fillers;
    for (const rWordData& w : ini->exerciseWords)
        if (w.filler != 0)
            fillers.push_back(w);
    EXPECT_EQ(ini->exerciseWords.size(), 8u);
    EXPECT_EQ(ini->heldWords.size(), 2u);
    PairSet pending;
    for (int32_t i = 0; i < 10; ++i)
        if (!regular.contains({1, i}))
            pending.insert({1, i});
    EXPECT_EQ(pairsOf(fillers), pending);
    // Fillers are not marked, so the file stays byte for byte as it was.
    EXPECT_EQ(fileBytes(), bytes);

    // The user withdraws a regular pair; the exercise window saves the file and splits.
    rWordData& withdrawn = *std::find_if(ini->exerciseWords.begin(), ini->exerciseWords.end(),
                                         [](auto& w) { return w.filler == 0; });
    // Priority 9 and the pair taken out of use together stand for a withdrawal, which the next
    // split drops.
    withdrawn.prio = 9;
    editLangFile([&](TLangFHandler& file) {
        TWordPear* pair = FindEntryPair(file, withdrawn);
        pair->use = false;
        pair->inExercise = false;
    });
    composer->SplitExerciseWords();
    composer->Continue(false);

    ArrayWordData everything = ini->exerciseWords;
    everything.insert(everything.end(), ini->heldWords.begin(), ini->heldWords.end());
    // Six regular entries and two fillers lose the withdrawn one. No new filler can come, because
    // the two undrawn pairs are already fillers and the withdrawn pair is out of use.
    EXPECT_EQ(ini->exerciseWords.size(), 7u);
    EXPECT_EQ(pairsOf(everything).size(), everything.size()) << "a pair was drawn twice";
}

TEST_F(Composer, AnExerciseHoldingAllActivePairsGetsNoFillers) {
    // Eight of the ten pairs are active, and maxWords 300 takes them all.
    writeLangFile({{1, 10, 2}});
    openIni(300, {1});
    composer->ComposeNew();
    ASSERT_EQ(ini->exerciseWords.size(), 8u);

    composer->Continue(false);
    composer->Fill();

    EXPECT_EQ(ini->exerciseWords.size(), 8u);
    for (const rWordData& w : ini->exerciseWords)
        EXPECT_EQ(w.filler, 0);
}

TEST_F(Composer, TopUpLeavesFillersUnmarked) {
    writeLangFile({{1, 3}});
    // Pair 0 is marked; the filler 1-1 is listed but not marked.
    editLangFile([](TLangFHandler& file) { MarkPairsInExercise(file, {entry(1, 0)}, true); });
    openIni(3, {1});
    ini->exerciseWords = {entry(1, 0), entry(1, 1, 0, 1)};

    // TopUp appends 1-2 to reach three entries, marks only that pair, and leaves the filler as a
    // filler.
    composer->TopUp();

    EXPECT_EQ(texts(ini->exerciseWords, false), (std::vector<std::string>{"1-0-0", "1-1-0f", "1-2-0"}));
    EXPECT_EQ(markedInFile(), (PairSet{{1, 0}, {1, 2}}));
}

// Every pair of the file is in use and already drawn, so continuing an empty or held-back list
// finds nothing to practise while a new composition takes all ten pairs.
TEST_F(Composer, StartingContinuesOrComposesAnew) {
    struct Case {
        const char* name;
        bool hasList;
        bool newCompose;
        bool recomposed;
        bool continues;
    };
    // With newCompose ticked, a new composition happens unless the editor has already recomposed.
    // With newCompose not ticked, an empty list is composed anew unless the editor has already
    // recomposed.
    const Case cases[] = {
        {"kept list", true, false, false, true},
        {"new compose ticked", true, true, false, false},
        {"new compose ticked after the editor recomposed", true, true, true, true},
        {"empty list", false, false, false, false},
        {"empty list after the editor recomposed", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLangFile({{1, 10, 0, true}});
        openIni(10, {1});
        if (c.hasList)
            ini->exerciseWords = {entry(1, 0, 5)};
        composer->recomposedAfterEdit = c.recomposed;

        const bool ready = composer->PrepareExercise(c.newCompose, false);

        // The continuing cases report not ready because every pair is already marked, which leaves
        // the exercise list empty.
        EXPECT_EQ(ready, !c.continues);
        EXPECT_EQ(ini->exerciseWords.size(), c.continues ? 0u : 10u);
        // Continuing a kept list counts 1-0-5 down to 4 and holds it back.
        EXPECT_EQ(texts(ini->heldWords),
                  c.continues && c.hasList ? std::vector<std::string>{"1-0-4"} : std::vector<std::string>{});
    }
}

TEST_F(Composer, AfterTheEditorChangedTheSelectionEveryStartContinues) {
    writeLangFile({{1, 6}, {2, 6}});
    openIni(300, {1}, {"1-0-0", "1-1-0"});
    // The selection is changed in memory, as the editor leaves it, before AfterEditor is told of
    // the change.
    ini->availableUnits = {1, 2};

    composer->AfterEditor(SelectionChanged);

    EXPECT_TRUE(composer->recomposedAfterEdit);
    // Lessons 1 and 2 give twelve pairs, all under maxWords 300.
    EXPECT_EQ(pairsOf(ini->exerciseWords).size(), 12u);
    EXPECT_EQ(markedInFile(), pairsOf(ini->exerciseWords));

    ini->exerciseWords[3].prio = 3;
    const rWordData waiting = ini->exerciseWords[3];
    // Ticking newCompose is overridden by the recomposition; continuing counts the 3 down to 2,
    // holds the entry, and leaves eleven entries.
    EXPECT_TRUE(composer->PrepareExercise(true, false));

    EXPECT_EQ(ini->exerciseWords.size(), 11u);
    ASSERT_EQ(ini->heldWords.size(), 1u);
    EXPECT_EQ(pairsOf(ini->heldWords), pairsOf({waiting}));
    EXPECT_EQ(ini->heldWords[0].prio, 2);
}

TEST_F(Composer, ALargerMaxWordsTopsUpFromTheFileTheEditorLeft) {
    writeLangFile({{1, 12}});
    openIni(8, {1});
    composer->ComposeNew();
    const ArrayWordData before = ini->exerciseWords;
    // The editor meanwhile added a lesson that is not selected and saved the file.
    editLangFile([](TLangFHandler& file) {
        auto lesson = std::make_shared<TLesson>();
        lesson->number = 5;
        TWordPear* pair = lesson->newPair(0);
        pair->word1 = "new";
        pair->word2 = "neu";
        pair->wave1 = " ";
        pair->wave2 = " ";
        file.putLesson(lesson);
    });

    ini->maxWords = 11;
    // Three more places are filled from the file as the editor saved it, and the saved file keeps
    // lesson 5 beside the new marks.
    composer->AfterEditor(MaxWordsChanged);

    ASSERT_EQ(ini->exerciseWords.size(), 11u);
    EXPECT_EQ(texts(ArrayWordData(ini->exerciseWords.begin(), ini->exerciseWords.begin() + 8), false),
              texts(before, false));
    EXPECT_EQ(markedInFile(), pairsOf(ini->exerciseWords));
    TLangFHandler saved;
    ASSERT_TRUE(saved.load(langPath()));
    ASSERT_NE(saved.getLesson(5), nullptr);
    EXPECT_EQ(saved.getLesson(5)->getPair(0)->word1, "new");
}

TEST_F(Composer, ASmallerMaxWordsCutsTheList) {
    writeLangFile({{1, 12}});
    openIni(8, {1});
    composer->ComposeNew();
    const ArrayWordData before = ini->exerciseWords;
    const byteArray bytes = fileBytes();

    ini->maxWords = 5;
    // The list is cut to its first five entries, and the file, marks included, is not saved.
    composer->AfterEditor(MaxWordsChanged);

    EXPECT_EQ(texts(ini->exerciseWords, false),
              texts(ArrayWordData(before.begin(), before.begin() + 5), false));
    EXPECT_EQ(fileBytes(), bytes);
}

TEST_F(Composer, OtherChangeKindsChangeNothing) {
    // The raw 0 sits beside the named kinds as a further value that must change nothing.
    for (const int kind : {int(Unchanged), int(NothingSelected), 0}) {
        SCOPED_TRACE(kind);
        writeLangFile({{1, 12}});
        openIni(8, {1}, {"1-4-0", "1-2-1"});
        const byteArray bytes = fileBytes();

        composer->AfterEditor(kind);

        EXPECT_EQ(texts(ini->exerciseWords, false), (std::vector<std::string>{"1-4-0", "1-2-1"}));
        EXPECT_FALSE(composer->recomposedAfterEdit);
        EXPECT_EQ(fileBytes(), bytes);
    }
}

TEST_F(Composer, ContinueDropsEntriesWhosePairLeftTheFile) {
    writeLangFile({{1, 5, 0, true}});
    // Pair 40 is beyond lesson 1's five pairs and lesson 9 is not in the file, so both entries
    // drop. 1-1-3 counts down to 2 and is held.
    openIni(4, {1}, {"1-0-0", "1-40-2", "9-0-0", "1-1-3"});

    EXPECT_TRUE(composer->PrepareExercise(false, false));

    EXPECT_EQ(texts(ini->exerciseWords), (std::vector<std::string>{"1-0-0"}));
    EXPECT_EQ(texts(ini->heldWords), (std::vector<std::string>{"1-1-2"}));
}

// Nothing of the list can be shown without its file, but the settings file must keep it.
TEST_F(Composer, AListWhoseFileDoesNotLoadIsKeptOutOfTheExerciseButStored) {
    struct Case {
        const char* name;
        bool damaged;
        bool newCompose;
    };
    const Case cases[] = {
        {"missing file, continue", false, false},
        {"missing file, new composition", false, true},
        {"damaged file, continue", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from no file; fs::remove returns false and does not throw when the
        // file is already gone.
        fs::remove(langPath());
        if (c.damaged)
            std::ofstream(langPath(), std::ios::binary) << "not a language file";
        openIni(300, {1});
        // The entry of priority 9 and the filler 1-3 do not come back after the reopening, while
        // the held 2-0-1 joins the stored list with its priority as it was.
        ini->exerciseWords = {entry(1, 0, 0), entry(1, 1, 3), entry(1, 2, 9), entry(1, 3, 0, 1)};
        ini->heldWords = {entry(2, 0, 1)};

        EXPECT_FALSE(composer->PrepareExercise(c.newCompose, false));

        EXPECT_TRUE(ini->exerciseWords.empty());
        ini->SaveExerciseSettings();
        reopenIni();
        EXPECT_EQ(texts(ini->exerciseWords, false), (std::vector<std::string>{"1-0-0", "1-1-3", "2-0-1"}));
    }
}

// A start while the file does not load parks the list (message 112 shows); the next start, once
// the file loads again, must find the list as it was and no pair in it twice.
TEST_F(Composer, AListParkedWhileItsFileDidNotLoadComesBackOnceTheFileLoads) {
    struct Case {
        const char* name;
        bool damaged;
        bool newCompose;
        std::vector<std::string> words;
        std::vector<std::string> held;
    };
    const Case cases[] = {
        {"missing file, continue", false, false, {"1-0-0", "1-2-0", "1-3-0"}, {"1-1-4"}},
        {"damaged file, continue", true, false, {"1-0-0", "1-2-0", "1-3-0"}, {"1-1-4"}},
        {"missing file, new composition", false, true, {"1-0-0", "1-1-0", "1-2-0", "1-3-0"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLangFile({{1, 4, 0, true}});
        openIni(300, {1}, {"1-0-0", "1-1-5", "1-2-0", "1-3-0"});
        const std::string aside = langPath() + ".aside";
        // Renaming the file aside makes it missing while keeping it for the second start.
        fs::rename(langPath(), aside);
        if (c.damaged)
            std::ofstream(langPath(), std::ios::binary) << "not a language file";

        // The second argument follows newCompose, so priorities are reset only in the new
        // composition case.
        EXPECT_FALSE(composer->PrepareExercise(c.newCompose, c.newCompose));
        fs::rename(aside, langPath());
        // 1-1-5 comes back counted down once, to 4, even though two starts went by.
        EXPECT_TRUE(composer->PrepareExercise(c.newCompose, c.newCompose));

        EXPECT_EQ(texts(ini->exerciseWords), c.words);
        EXPECT_EQ(texts(ini->heldWords), c.held);
        ini->SaveExerciseSettings();
        reopenIni();
        EXPECT_EQ(pairsOf(ini->exerciseWords).size(), ini->exerciseWords.size()) << "a pair is stored twice";
        EXPECT_EQ(ini->exerciseWords.size(), c.words.size() + c.held.size());
    }
}

// Lists written before pairs were kept single, and a pair both held back and in the exercise.
TEST_F(Composer, APairListedTwiceIsPractisedAndStoredOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> stored;
        ArrayWordData held;
        intArray units;
        bool newCompose;
        std::vector<std::string> words;
        std::vector<std::string> heldAfter;
    };
    // In the first case the first listing of each pair counts: 1-0-0 stays before 1-0-3, and 1-1-2
    // counts down to 1 and is held while 1-1-0 goes.
    const Case cases[] = {
        {"stored twice, continue",
         {"1-0-0", "1-1-2", "1-0-3", "1-1-0", "1-2-0"},
         {},
         {1},
         false,
         {"1-0-0", "1-2-0"},
         {"1-1-1"}},
        {"in the exercise and held, continue",
         {"1-0-0", "1-2-0"},
         {entry(1, 2, 3)},
         {1},
         false,
         {"1-0-0", "1-2-0"},
         {}},
        {"held, then a new composition takes it",
         {"1-0-0"},
         {entry(1, 2, 3)},
         {1},
         true,
         {"1-0-0", "1-1-0", "1-2-0", "1-3-0"},
         {}},
        {"a lesson selected twice", {}, {}, {1, 1}, true, {"1-0-0", "1-1-0", "1-2-0", "1-3-0"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLangFile({{1, 4, 0, true}});
        openIni(300, c.units, c.stored);
        ini->heldWords = c.held;

        EXPECT_TRUE(composer->PrepareExercise(c.newCompose, c.newCompose));

        EXPECT_EQ(texts(ini->exerciseWords), c.words);
        EXPECT_EQ(texts(ini->heldWords), c.heldAfter);
    }
}

TEST_F(Composer, AFileWithAnInvalidNumberStopsThePreparation) {
    TStrVector lines;
    // The second lesson section is named x, which is not a number.
    for (const char* line : {"[General]", "English@German", "[1]", "0=a@b# @ *", "[x]", "0=c@d# @ *"})
        lines.add(line);
    ASSERT_TRUE(WriteFileBytes(langPath(), encodeLines(lines), true));
    openIni(300, {1}, {"1-0-2"});

    EXPECT_THROW(composer->PrepareExercise(false, false), EConvertError);
    EXPECT_THROW(composer->PrepareExercise(true, false), EConvertError);
    // Both failed starts leave the stored list untouched.
    EXPECT_EQ(texts(ini->exerciseWords, false), (std::vector<std::string>{"1-0-2"}));
}

} // namespace
