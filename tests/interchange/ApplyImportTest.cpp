// SPDX-License-Identifier: GPL-3.0-or-later
// Putting an imported list into a language file's handler: lesson numbers, appending, duplicates,
// the swap, refusals of text a pair line cannot carry, sound references and cancelling.

#include "ApplyImport.h"
#include "FileUtil.h"
#include "InterchangeTestSupport.h"
#include "LangFHandler.h"
#include "vocabulary/VocabularyTestFiles.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>

using namespace interchangetest;
using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

// Puts in a lesson with the given number holding these pairs. Each pair is marked for use and gets
// " " as both sound references, the value an imported pair without a sound gets.
void addLesson(TLangFHandler& handler, int32_t number,
               const std::vector<std::pair<std::string, std::string>>& words) {
    auto lesson = std::make_shared<TLesson>();
    lesson->number = number;
    for (const auto& [w1, w2] : words) {
        TWordPear* pair = lesson->newPair(-1);
        pair->word1 = w1;
        pair->word2 = w2;
        pair->wave1 = " ";
        pair->wave2 = " ";
        pair->use = true;
    }
    handler.putLesson(std::move(lesson));
}

// Builds an import list from "words.csv", the name each refusal begins with. Rows are numbered
// from 1 across all lessons, so the third pair of a one-lesson list is row 3.
ImportedList
listOf(const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>& lessons) {
    ImportedList list;
    list.fileName = "words.csv";
    int row = 1;
    for (const auto& [name, words] : lessons) {
        ImportedLesson lesson{name, {}, {}};
        for (const auto& [w1, w2] : words)
            lesson.pairs.push_back({w1, w2, {}, {}, row++, {}, {}});
        list.lessons.push_back(std::move(lesson));
    }
    return list;
}

// Lists the pair lines of a lesson in slot order, skipping empty slots; a missing lesson gives an
// empty list.
std::vector<std::string> lessonPairs(const TLangFHandler& handler, int32_t number) {
    std::vector<std::string> pairs;
    const TLesson* lesson = handler.getLesson(uint32_t(number));
    if (lesson == nullptr)
        return pairs;
    for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot)
        if (const TWordPear* pair = lesson->getPair(slot))
            pairs.push_back(pair->toLine());
    return pairs;
}

} // namespace

// Lessons 1 and 4 exist, so the two list lessons become 5 and 6 in order, and lesson 4 is left as
// it was.
TEST(ApplyImport, NewLessonsTakeTheNumbersAfterTheHighest) {
    TLangFHandler handler;
    addLesson(handler, 1, {{"a", "b"}});
    addLesson(handler, 4, {{"c", "d"}});
    const ImportSummary summary = applyImport(
        handler, listOf({{"Animals", {{"cat", "Katze"}, {"dog", "Hund"}}}, {"Food", {{"bread", "Brot"}}}}),
        {});
    EXPECT_EQ(summary.added, 3);
    EXPECT_THAT(summary.lessons, ElementsAre(Pair("Animals", 5), Pair("Food", 6)));
    EXPECT_THAT(lessonPairs(handler, 5), ElementsAre("0=cat@Katze# @ *", "1=dog@Hund# @ *"));
    EXPECT_THAT(lessonPairs(handler, 6), ElementsAre("0=bread@Brot# @ *"));
    EXPECT_THAT(lessonPairs(handler, 4), ElementsAre("0=c@d# @ *"));
}

TEST(ApplyImport, AppendsIntoOneLessonSkippingPairsItHolds) {
    TLangFHandler handler;
    addLesson(handler, 2, {{"house", "Haus"}});
    ApplyOptions options;
    options.intoLesson = 2;
    const ImportSummary summary = applyImport(
        handler,
        listOf({{"A", {{"house", "Haus"}, {"tree", "Baum"}}}, {"B", {{"tree", "Baum"}, {"House", "Haus"}}}}),
        options);
    // The same two words count as held, whether from before or from earlier in the import;
    // a pair differing in one letter's case is another pair.
    EXPECT_EQ(summary.added, 2);
    EXPECT_EQ(summary.duplicates, 2);
    // With intoLesson set, every list lesson reports the lesson it went into.
    EXPECT_THAT(summary.lessons, ElementsAre(Pair("A", 2), Pair("B", 2)));
    EXPECT_THAT(lessonPairs(handler, 2),
                ElementsAre("0=house@Haus# @ *", "1=tree@Baum# @ *", "2=House@Haus# @ *"));
}

TEST(ApplyImport, SummaryBeforehandLeavesTheHandlerAlone) {
    TLangFHandler handler;
    addLesson(handler, 2, {{"house", "Haus"}});
    const std::string before = vocabularytest::describe(handler);
    ApplyOptions options;
    options.intoLesson = 2;
    // Of the three rows, one is held already, one is new and one is refused for its line break.
    // That gives added 1, duplicates 1 and one refusal.
    const ImportedList list = listOf({{"A", {{"house", "Haus"}, {"tree", "Baum"}, {"a\nb", "c"}}}});
    // A row limit of 0 still yields the full summary.
    const ImportSummary summary = previewImport(handler, list, options, 0).summary;
    EXPECT_EQ(vocabularytest::describe(handler), before);
    EXPECT_EQ(summary.added, 1);
    EXPECT_EQ(summary.duplicates, 1);
    EXPECT_EQ(summary.refused.size(), 1u);
    // Applying the same list afterwards gives the counts and refusals the preview predicted.
    const ImportSummary applied = applyImport(handler, list, options);
    EXPECT_EQ(applied.added, summary.added);
    EXPECT_EQ(applied.refused, summary.refused);
}

// The preview marks each row by the rule the import follows: a pair is skipped when its target
// lesson holds it already or an earlier row brings it into the same lesson.
TEST(ApplyImport, PreviewMarksDuplicatesAsTheImportSkipsThem) {
    TLangFHandler handler;
    addLesson(handler, 2, {{"house", "Haus"}});
    const ImportedList list =
        listOf({{"A", {{"house", "Haus"}, {"tree", "Baum"}, {"a\nb", "c"}, {"tree", "Baum"}}},
                {"B", {{"tree", "Baum"}, {"House", "Haus"}}}});
    // For intoLesson 2, the rows go as follows. house is held by lesson 2, tree is added, a\nb is
    // refused, and the second tree repeats row 2. B's tree repeats it too, since everything goes
    // to lesson 2, and House differs in case, so it is added.
    const struct {
        int32_t intoLesson;
        std::vector<RowFate> fates;
    } cases[] = {
        {2,
         {RowFate::AlreadyInLesson, RowFate::Added, RowFate::Refused, RowFate::RepeatsEarlierRow,
          RowFate::RepeatsEarlierRow, RowFate::Added}},
        // Each lesson of the list into a new lesson: only rows of the same lesson repeat.
        {0,
         {RowFate::Added, RowFate::Added, RowFate::Refused, RowFate::RepeatsEarlierRow, RowFate::Added,
          RowFate::Added}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intoLesson);
        ApplyOptions options;
        options.intoLesson = c.intoLesson;
        const ImportPreview preview = previewImport(handler, list, options, 10);
        std::vector<RowFate> fates;
        for (const ImportRow& row : preview.rows)
            fates.push_back(row.fate);
        EXPECT_EQ(fates, c.fates);
        // Row 2, the refused one, carries the text of its problem, and row 4 is the first row of
        // list lesson B.
        EXPECT_EQ(preview.rows[2].problem.empty(), false);
        EXPECT_EQ(preview.rows[4].lesson, "B");
        const auto skipped = std::count_if(fates.begin(), fates.end(), [](RowFate f) {
            return f == RowFate::AlreadyInLesson || f == RowFate::RepeatsEarlierRow;
        });
        // Applying into a fresh copy of the same state checks that the import skips what the
        // preview marked, without changing the handler the next case previews.
        TLangFHandler copy;
        addLesson(copy, 2, {{"house", "Haus"}});
        EXPECT_EQ(applyImport(copy, list, options).duplicates, skipped);
        EXPECT_EQ(preview.summary.duplicates, skipped);
        // A limit of 3 returns only the first three rows.
        EXPECT_EQ(previewImport(handler, list, options, 3).rows.size(), 3u);
    }
}

// Lesson 7 does not exist, so appending into it creates it with the pair in slot 0.
TEST(ApplyImport, AppendingIntoAMissingLessonMakesIt) {
    TLangFHandler handler;
    ApplyOptions options;
    options.intoLesson = 7;
    EXPECT_EQ(applyImport(handler, listOf({{"A", {{"x", "y"}}}}), options).added, 1);
    EXPECT_THAT(lessonPairs(handler, 7), ElementsAre("0=x@y# @ *"));
}

// The characters a pair line reserves are kept: the language file escapes them.
TEST(ApplyImport, ReservedCharactersAreTakenAsTheyAre) {
    const ImportedList list = readGuessed(fixture("reserved.csv"));
    // The same three rows go in unswapped and swapped. With swap the words change sides, and
    // neither run refuses any row.
    for (const bool swap : {false, true}) {
        SCOPED_TRACE(swap);
        TLangFHandler handler;
        ApplyOptions options;
        options.swap = swap;
        const ImportSummary summary = applyImport(handler, list, options);
        EXPECT_TRUE(summary.refused.empty());
        ASSERT_EQ(summary.added, 3);
        const TLesson* lesson = handler.getLesson(1);
        const std::pair<std::string, std::string> expected[] = {
            {"a@b", "ok"}, {"fine", "c#d"}, {"hash#", "x"}};
        for (uint32_t slot = 0; slot < 3; ++slot) {
            const auto& [first, second] = expected[slot];
            EXPECT_EQ(lesson->getPair(slot)->word1, swap ? second : first);
            EXPECT_EQ(lesson->getPair(slot)->word2, swap ? first : second);
        }
    }
}

// An imported header row names the languages; a name no language file can hold (a line
// beginning with "[" opens a lesson, an "@" parts the two names) is refused, naming the character.
TEST(ApplyImport, LanguageNamesAFileCannotHoldAreRefused) {
    // Each case gives the two names, the pair usableLanguages returns without swap, and the
    // refusals; a refused name comes back empty. With swap the returned pair is reversed. "C# [a]"
    // is kept because its "[" is not at the start.
    const struct {
        std::string lang1, lang2;
        std::string usable1, usable2;
        std::vector<std::string> refused;
    } cases[] = {
        {"English", "German", "English", "German", {}},
        {"[English]",
         "German",
         "",
         "German",
         {"words.csv: the language name \"[English]\" begins with \"[\", which a language file cannot hold "
          "in a "
          "name"}},
        {"English",
         "Eng@US",
         "English",
         "",
         {"words.csv: the language name \"Eng@US\" holds \"@\", which a language file cannot hold in a "
          "name"}},
        {"say \"x\"",
         "C# [a]",
         "",
         "C# [a]",
         {"words.csv: the language name \"say \"x\"\" holds '\"', which a language file cannot hold in a "
          "name"}},
    };
    for (const auto& c : cases) {
        ImportedList list = listOf({{"A", {{"x", "y"}}}});
        list.lang1 = c.lang1;
        list.lang2 = c.lang2;
        std::vector<std::string> refused;
        EXPECT_EQ(usableLanguages(list, false, refused), std::make_pair(c.usable1, c.usable2)) << c.lang1;
        EXPECT_EQ(refused, c.refused) << c.lang1;
        refused.clear();
        EXPECT_EQ(usableLanguages(list, true, refused), std::make_pair(c.usable2, c.usable1)) << c.lang1;
    }
}

// The header row "[English],German" of a delimited file gives a refused first name.
TEST(ApplyImport, AHeaderRowOpeningASectionGivesNoLanguageName) {
    // The header names the two languages and a lesson column. The reader keeps "[English]" as
    // read, and only usableLanguages refuses it.
    const ScratchDir scratch;
    const std::string file = scratch.file("bracket.csv");
    std::ofstream(file, std::ios::binary) << "[English],German,Lesson\r\nhouse,Haus,1\r\n";
    const ImportedList list = readGuessed(file);
    ASSERT_EQ(list.lang1, "[English]");
    std::vector<std::string> refused;
    const auto [lang1, lang2] = usableLanguages(list, false, refused);
    EXPECT_EQ(lang1, "");
    EXPECT_EQ(lang2, "German");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("begins with \"[\""), std::string::npos) << refused[0];
}

TEST(ApplyImport, ControlCharactersAreNamedByTheirCodeAndQuotesShownInOtherQuotes) {
    TLangFHandler handler;
    const ImportSummary summary = applyImport(
        handler, listOf({{"A", {{"two\r\nlines", "zwei"}, {"say", "\"hi\""}, {"x", "a\nb"}}}}), {});
    EXPECT_THAT(summary.refused,
                ElementsAre("words.csv, row 1: the word of language 1 holds U+000D, which a word "
                            "pair of a language file cannot hold",
                            "words.csv, row 3: the word of language 2 holds U+000A, which a word "
                            "pair of a language file cannot hold"));
    EXPECT_THAT(lessonPairs(handler, 1), ElementsAre("0=say@\"hi\"# @ *"));
}

TEST(ApplyImport, PreviewShowsTheRowsAsTheyWillGoIn) {
    ImportSource source;
    ASSERT_TRUE(source.open(fixture("reserved.csv")));
    ApplyOptions options;
    options.swap = true;
    const std::vector<ImportRow> rows =
        previewImport(TLangFHandler(), source.read(source.guessed()), options, 2).rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].word1, "ok");
    EXPECT_EQ(rows[0].word2, "a@b");
    EXPECT_TRUE(rows[0].problem.empty());
    EXPECT_EQ(rows[1].word1, "c#d");
    EXPECT_TRUE(rows[1].problem.empty());
}

TEST(ApplyImport, SoundsBelowTheProgramFolderAreStoredAsTheEditorStoresThem) {
    // The sound lies in the fixture folder's interchange folder. With the program folder set to
    // the fixture folder plus a slash, the stored reference is relative, begins with a backslash
    // and uses backslashes.
    const ImportedList list = readGuessed(fixture("flashcard.txt"));
    TLangFHandler handler;
    ApplyOptions options;
    options.appDir = std::string(LEX_FIXTURES_DIR) + "/";
    applyImport(handler, list, options);
    EXPECT_EQ(handler.getLesson(1)->getPair(0)->wave1, "\\interchange\\bread.wav");
    EXPECT_EQ(handler.getLesson(1)->getPair(0)->wave2, " ");

    const std::string sound = fixture("bread.wav");
    // StoredFileReference shortens a path only below the program folder, and a missing or doubled
    // trailing slash still matches. "/inter" is only a prefix of the folder's name and not a
    // folder above the file, so that case, another folder and an empty one keep the full path.
    const struct {
        std::string appDir;
        std::string stored;
    } cases[] = {
        {LEX_FIXTURES_DIR, "\\interchange\\bread.wav"},
        {std::string(LEX_FIXTURES_DIR) + "//", "\\interchange\\bread.wav"},
        {std::string(LEX_FIXTURES_DIR) + "/inter", sound},
        {"/elsewhere", sound},
        {"", sound},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredFileReference(c.appDir, sound), c.stored) << c.appDir;
}

TEST(ApplyImport, CancelLeavesTheHandlerUntouched) {
    ImportedList list;
    list.fileName = "big.csv";
    list.lessons.push_back({"Big", {}, {}});
    // With 10000 rows, progress is reported at 4096 and 8192. The callback returns false at 8192,
    // since that is not below 8000, which cancels before anything is added.
    for (int i = 0; i < 10000; ++i)
        list.lessons[0].pairs.push_back({"w" + std::to_string(i), "v", {}, {}, i + 1, {}, {}});
    // Both a new lesson (0) and appending into lesson 1 must leave the handler's description
    // unchanged after the cancel.
    for (const int32_t into : {0, 1}) {
        SCOPED_TRACE(into);
        TLangFHandler handler;
        addLesson(handler, 1, {{"a", "b"}});
        const std::string before = vocabularytest::describe(handler);
        ApplyOptions options;
        options.intoLesson = into;
        std::vector<size_t> reported;
        const ImportSummary summary = applyImport(handler, list, options, [&](size_t done, size_t total) {
            EXPECT_EQ(total, 10000u);
            reported.push_back(done);
            return done < 8000;
        });
        EXPECT_TRUE(summary.cancelled);
        EXPECT_EQ(summary.added, 0);
        EXPECT_EQ(vocabularytest::describe(handler), before);
        EXPECT_THAT(reported, ElementsAre(4096, 8192));
    }
}

TEST(ApplyImport, ReaderCountsAndRefusalsCarryIntoTheSummary) {
    // The reader's own tallies for the fixture (pairs, one skipped empty row and one refusal) come
    // through unchanged in the summary.
    const ImportedList list = readGuessed(fixture("ragged.csv"));
    TLangFHandler handler;
    const ImportSummary summary = applyImport(handler, list, {});
    EXPECT_EQ(summary.added, 3);
    EXPECT_EQ(summary.skippedEmpty, 1);
    EXPECT_EQ(summary.refused.size(), 1u);
}

// A lesson the import makes takes the name the list gives it; a lesson it adds to keeps its own,
// and one it makes for the pairs appended to it has none. A name no language file can hold is
// refused and listed, and its lesson made without one.
TEST(ApplyImport, NewLessonsTakeTheNamesOfTheList) {
    TLangFHandler handler;
    addLesson(handler, 1, {{"a", "b"}});
    handler.getLesson(1)->name = "Mine";
    // The new lessons get numbers 2 to 4 after the existing lesson 1, and their names come from
    // `title`. The list lesson titled "Animals" is named so, and the untitled one gets none. The
    // title with a line break is refused, naming the number its lesson takes, 4.
    ImportedList list =
        listOf({{"Animals", {{"cat", "Katze"}}}, {"3", {{"one", "eins"}}}, {"x", {{"x", "y"}}}});
    list.lessons[0].title = "Animals";
    list.lessons[2].title = "Two\nlines";
    // The preview reports the same refusal before anything is applied.
    const ImportSummary before = previewImport(handler, list, {}, 0).summary;
    const ImportSummary summary = applyImport(handler, list, {});
    const char* const refusal = "words.csv: the name of lesson 4 holds U+000A, which a language file cannot "
                                "hold in a name; the lesson has none";
    EXPECT_THAT(before.refused, ElementsAre(refusal));
    EXPECT_THAT(summary.refused, ElementsAre(refusal));
    EXPECT_EQ(summary.added, 3);
    EXPECT_EQ(handler.getLesson(1)->name, "Mine");
    EXPECT_EQ(handler.getLesson(2)->name, "Animals");
    EXPECT_EQ(handler.getLesson(3)->name, "");
    EXPECT_EQ(handler.getLesson(4)->name, "");

    // Appending into lesson 1 keeps its own name, and appending into the missing lesson 9 creates
    // it unnamed.
    ApplyOptions into;
    into.intoLesson = 1;
    applyImport(handler, list, into);
    EXPECT_EQ(handler.getLesson(1)->name, "Mine");
    into.intoLesson = 9;
    applyImport(handler, list, into);
    ASSERT_NE(handler.getLesson(9), nullptr);
    EXPECT_EQ(handler.getLesson(9)->name, "");
}
