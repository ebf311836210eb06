// Putting an imported list into a language file's handler: lesson numbers, appending, duplicates,
// the swap, refusals of text a pair line cannot carry, sound references and cancelling.

#include "ApplyImport.h"
#include "FileUtil.h"
#include "InterchangeTestSupport.h"
#include "LangFHandler.h"
#include "vocabulary/VocabularyTestFiles.h"

#include <gmock/gmock.h>

using namespace interchangetest;
using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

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

ImportedList
listOf(const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>& lessons) {
    ImportedList list;
    list.fileName = "words.csv";
    int row = 1;
    for (const auto& [name, words] : lessons) {
        ImportedLesson lesson{name, {}};
        for (const auto& [w1, w2] : words)
            lesson.pairs.push_back({w1, w2, {}, {}, row++});
        list.lessons.push_back(std::move(lesson));
    }
    return list;
}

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
    const ImportedList list = listOf({{"A", {{"house", "Haus"}, {"tree", "Baum"}, {"a@b", "c"}}}});
    const ImportSummary summary = summarizeImport(handler, list, options);
    EXPECT_EQ(vocabularytest::describe(handler), before);
    EXPECT_EQ(summary.added, 1);
    EXPECT_EQ(summary.duplicates, 1);
    EXPECT_EQ(summary.refused.size(), 1u);
    const ImportSummary applied = applyImport(handler, list, options);
    EXPECT_EQ(applied.added, summary.added);
    EXPECT_EQ(applied.refused, summary.refused);
}

TEST(ApplyImport, AppendingIntoAMissingLessonMakesIt) {
    TLangFHandler handler;
    ApplyOptions options;
    options.intoLesson = 7;
    EXPECT_EQ(applyImport(handler, listOf({{"A", {{"x", "y"}}}}), options).added, 1);
    EXPECT_THAT(lessonPairs(handler, 7), ElementsAre("0=x@y# @ *"));
}

TEST(ApplyImport, TextAPairLineCannotCarryIsRefusedNamingTheRowAndCharacter) {
    const ImportedList list = readGuessed(fixture("reserved.csv"));
    const struct {
        bool swap;
        std::vector<std::string> refused;
        std::vector<std::string> added;
    } cases[] = {
        {false,
         {"reserved.csv, row 1: the word of language 1 holds \"@\", which a word pair of a language file "
          "cannot hold",
          "reserved.csv, row 2: the word of language 2 holds \"#\", which a word pair of a language file "
          "cannot hold",
          "reserved.csv, row 3: the word of language 1 holds \"#\", which a word pair of a language file "
          "cannot hold"},
         {}},
        // Swapped, "a@b" is the second word, which may hold "@".
        {true,
         {"reserved.csv, row 2: the word of language 1 holds \"#\", which a word pair of a language file "
          "cannot hold",
          "reserved.csv, row 3: the word of language 2 holds \"#\", which a word pair of a language file "
          "cannot hold"},
         {"0=ok@a@b# @ *"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.swap);
        TLangFHandler handler;
        ApplyOptions options;
        options.swap = c.swap;
        const ImportSummary summary = applyImport(handler, list, options);
        EXPECT_EQ(summary.refused, c.refused);
        EXPECT_EQ(lessonPairs(handler, 1), c.added);
    }
}

TEST(ApplyImport, ControlCharactersAreNamedByTheirCodeAndQuotesShownInOtherQuotes) {
    TLangFHandler handler;
    const ImportSummary summary =
        applyImport(handler, listOf({{"A", {{"two\r\nlines", "zwei"}, {"say", "\"hi\""}}}}), {});
    EXPECT_THAT(summary.refused,
                ElementsAre("words.csv, row 1: the word of language 1 holds U+000D, which a word "
                            "pair of a language file cannot hold",
                            "words.csv, row 2: the word of language 2 holds '\"', which a word "
                            "pair of a language file cannot hold"));
    EXPECT_EQ(handler.lessonSlotCount(), 0u);
}

TEST(ApplyImport, PreviewShowsTheRowsAsTheyWillGoIn) {
    ImportSource source;
    ASSERT_TRUE(source.open(fixture("reserved.csv")));
    ApplyOptions options;
    options.swap = true;
    const std::vector<ImportRow> rows = previewRows(source.read(source.guessed()), options, 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].word1, "ok");
    EXPECT_EQ(rows[0].word2, "a@b");
    EXPECT_TRUE(rows[0].problem.empty());
    EXPECT_EQ(rows[1].problem,
              "the word of language 1 holds \"#\", which a word pair of a language file cannot hold");
}

TEST(ApplyImport, SoundsBelowTheProgramFolderAreStoredAsTheEditorStoresThem) {
    const ImportedList list = readGuessed(fixture("flashcard.txt"));
    TLangFHandler handler;
    ApplyOptions options;
    options.appDir = std::string(LEX_FIXTURES_DIR) + "/";
    applyImport(handler, list, options);
    EXPECT_EQ(handler.getLesson(1)->getPair(0)->wave1, "\\interchange\\bread.wav");
    EXPECT_EQ(handler.getLesson(1)->getPair(0)->wave2, " ");

    const std::string sound = fixture("bread.wav");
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
    list.lessons.push_back({"Big", {}});
    for (int i = 0; i < 10000; ++i)
        list.lessons[0].pairs.push_back({"w" + std::to_string(i), "v", {}, {}, i + 1});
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
    const ImportedList list = readGuessed(fixture("ragged.csv"));
    TLangFHandler handler;
    const ImportSummary summary = applyImport(handler, list, {});
    EXPECT_EQ(summary.added, 3);
    EXPECT_EQ(summary.skippedEmpty, 1);
    EXPECT_EQ(summary.refused.size(), 1u);
}
