// SPDX-License-Identifier: GPL-3.0-or-later
#include "PracticeRun.h"

#include "MemoryModel.h"
#include "PracticeFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

namespace {

// Lesson 2's "Casa" differs from lesson 1's "casa" only in case, and "año", "árbol" and
// "¿pregunta?" carry the only characters beyond ASCII, which the distractor and special-character
// tests count on.
const Lessons kSpanish = {
    {1, {{"house", "casa"}, {"dog", "perro"}, {"cat", "gato"}, {"year", "año"}, {"water", "agua"}}},
    {2, {{"home", "Casa"}, {"tree", "árbol"}, {"window", "ventana"}, {"question", "¿pregunta?"}}},
};

// Builds one entry for each of the first pairs of a lesson, with the last two fields zero;
// EntriesOf(1, 2) gives {1, 0, 0, 0} and {1, 1, 0, 0}.
ArrayWordData EntriesOf(int lesson, int pairs) {
    ArrayWordData words;
    for (int k = 0; k < pairs; ++k)
        words.push_back({lesson, k, 0, 0});
    return words;
}

// With the dog answered "gato" once, the expected order shows the wrong pair shown again after the
// last of the five, as a sixth review that reviewed() also counts.
TEST(PracticeRun, StepsThroughThePairsAndBringsAWrongOneBackLater) {
    const TLangFHandler file = FileOf(kSpanish);
    // With an empty log path, every next() in the loop is expected to return true.
    TPracticeRun run(PracticeItems(file, EntriesOf(1, 5), 1, TReviewMode::Typed), TReviewMode::Typed, 1, {}, "");
    std::vector<std::string> presented;
    // step() must read Present before answer() and Feedback after it; the loop ends only when the
    // run reports Done.
    while (run.step() != TPracticeRun::Step::Done) {
        ASSERT_EQ(run.step(), TPracticeRun::Step::Present);
        presented.push_back(run.current().presented);
        // The dog is answered wrongly the first time only.
        const bool firstDog = run.current().presented == "dog" &&
                              std::count(presented.begin(), presented.end(), "dog") == 1;
        run.answer(firstDog ? "gato" : run.current().answer, 1.0);
        ASSERT_EQ(run.step(), TPracticeRun::Step::Feedback);
        EXPECT_TRUE(run.next("2026-12-16T05:00:00Z"));
    }
    EXPECT_EQ(presented, (std::vector<std::string>{"house", "dog", "cat", "year", "water", "dog"}));
    EXPECT_EQ(run.reviewed(), 6u);
}

// A right answer in one second is graded Easy until setGrade replaces it. Again on "casa" brings
// it back, so count() grows from two items to three, while raising the wrong "nada" to Good keeps
// "perro" from returning, so "casa" comes next.
TEST(PracticeRun, TheLearnersGradeWinsAndDecidesTheComingBack) {
    const TLangFHandler file = FileOf(kSpanish);
    TPracticeRun run(PracticeItems(file, EntriesOf(1, 2), 1, TReviewMode::Typed), TReviewMode::Typed, 1, {}, "");
    run.answer("casa", 1.0);
    EXPECT_EQ(run.grade(), MemoryModel::Easy);
    run.setGrade(MemoryModel::Again);
    run.next("2026-12-16T05:00:00Z");
    run.answer("nada", 1.0);
    EXPECT_EQ(run.grade(), MemoryModel::Again);
    run.setGrade(MemoryModel::Good);
    run.next("2026-12-16T05:00:01Z");
    ASSERT_EQ(run.step(), TPracticeRun::Step::Present);
    EXPECT_EQ(run.current().answer, "casa");
    EXPECT_EQ(run.count(), 3u);
}

TEST(PracticeRun, GradesGoToTheLogWithTheMode) {
    // Removing the file first keeps an earlier run's lines out of the single line read back.
    const std::string log = (std::filesystem::path(testing::TempDir()) / "practice.lexlog").string();
    std::filesystem::remove(log);
    const TLangFHandler file = FileOf(kSpanish);
    // Direction 2 presents the second word "casa" and expects "house". The one-letter slip "hause"
    // in 2.5 seconds is graded Hard, and the log line keeps that grade with the mode, the
    // direction, the first word and the seconds.
    TPracticeRun run(PracticeItems(file, EntriesOf(1, 1), 2, TReviewMode::Typed), TReviewMode::Typed, 2, {}, log);
    EXPECT_EQ(run.current().presented, "casa");
    run.answer("hause", 2.5);
    EXPECT_TRUE(run.next("2026-12-16T05:00:00Z"));
    const std::vector<TLogLine> lines = ReviewLog::Read(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].mode, TReviewMode::Typed);
    EXPECT_EQ(lines[0].direction, 2);
    EXPECT_EQ(lines[0].word1, "house");
    EXPECT_EQ(lines[0].grade, MemoryModel::Hard);
    EXPECT_DOUBLE_EQ(lines[0].seconds, 2.5);
}

TEST(PracticeRun, AFailedLogWriteIsReportedAndTheRunGoesOn) {
    const TLangFHandler file = FileOf(kSpanish);
    TPracticeRun run(PracticeItems(file, EntriesOf(1, 2), 1, TReviewMode::Typed), TReviewMode::Typed, 1, {},
                     "/nonexistent-folder/x.lexlog");
    run.answer("casa", 1.0);
    // next() reports the failed write by returning false, yet the run has still moved on to the
    // second pair.
    EXPECT_FALSE(run.next("2026-12-16T05:00:00Z"));
    EXPECT_EQ(run.current().answer, "perro");
}

TEST(PracticeRun, TheHeardModeAsksForThePresentedWordAndSkipsWithoutAGrade) {
    const TLangFHandler file = FileOf(kSpanish);
    // In the heard mode with direction 2 the expected answer is the second word. Each skip moves
    // on without a grade, so two skips end the run with nothing reviewed.
    TPracticeRun run(PracticeItems(file, EntriesOf(1, 2), 2, TReviewMode::Heard), TReviewMode::Heard, 2, {}, "");
    EXPECT_EQ(run.current().answer, "casa");
    run.skip();
    EXPECT_EQ(run.skipped(), 1u);
    EXPECT_EQ(run.current().answer, "perro");
    run.skip();
    EXPECT_EQ(run.step(), TPracticeRun::Step::Done);
    EXPECT_EQ(run.reviewed(), 0u);
}

TEST(PracticeRun, TheChosenModeOffersTheAnswerAmongFourAndJudgesTheChoice) {
    const TLangFHandler file = FileOf(kSpanish);
    std::mt19937 random(7);
    TPracticeRun run(
        PracticeItems(file, EntriesOf(1, 1), 1, TReviewMode::Chosen), TReviewMode::Chosen, 1, {}, "",
        [&](const TPracticeItem& item) { return Distractors(file, item, 1, 3, random); }, 11);
    const std::vector<std::string> choices = run.choices();
    ASSERT_EQ(choices.size(), TPracticeRun::kChoices);
    const size_t right = size_t(std::find(choices.begin(), choices.end(), "casa") - choices.begin());
    ASSERT_LT(right, choices.size());
    // (right + 1) % 4 is always a slot other than the right one, so this choice is judged Wrong
    // and brings the pair back.
    EXPECT_EQ(run.choose((right + 1) % 4, 1.0).verdict, TVerdict::Wrong);
    run.next("2026-12-16T05:00:00Z");
    EXPECT_EQ(run.current().answer, "casa");
    // The position is looked up again, so the test holds whatever order the second offer has.
    const size_t again = size_t(std::find(run.choices().begin(), run.choices().end(), "casa") - run.choices().begin());
    EXPECT_EQ(run.choose(again, 1.0).verdict, TVerdict::Correct);
}

// Over twenty seeds, "casa" has four characters, like "gato" and "agua"; "perro" has five and
// "año" three. "año" takes four bytes in UTF-8, so only a count of characters keeps it from tying
// with the answer.
TEST(Distractors, NeverTheAnswersTextAndTheSameLessonFirst) {
    const TLangFHandler file = FileOf(kSpanish);
    const std::vector<TPracticeItem> items = PracticeItems(file, EntriesOf(1, 1), 1, TReviewMode::Chosen);
    for (unsigned seed = 0; seed < 20; ++seed) {
        std::mt19937 random(seed);
        const std::vector<std::string> options = Distractors(file, items[0], 1, 3, random);
        ASSERT_EQ(options.size(), 3u);
        for (const std::string& option : options) {
            // "Casa" of lesson 2 reads as the answer, case aside.
            EXPECT_NE(option, "casa");
            EXPECT_NE(option, "Casa");
            // Lesson 1 has four other words: all three come from it.
            EXPECT_TRUE(option == "perro" || option == "gato" || option == "año" || option == "agua") << option;
        }
        // The closest in length first: "gato" and "agua" have the answer's four characters.
        EXPECT_EQ(std::set<std::string>(options.begin(), options.begin() + 2), (std::set<std::string>{"gato", "agua"}));
    }
}

// Lesson 1 offers only "кошка", so it comes first and the file fills the rest. "дом" and "чай"
// share the answer's script while "water" does not, and lesson 2's "собака" is the answer's own
// text.
TEST(Distractors, TheFileFillsUpAndTheAnswersScriptComesFirst) {
    const TLangFHandler file = FileOf({{1, {{"dog", "собака"}, {"cat", "кошка"}}},
                                       {2, {{"house", "дом"}, {"water", "water"}, {"tea", "чай"}, {"dog", "собака"}}}});
    const std::vector<TPracticeItem> items = PracticeItems(file, EntriesOf(1, 1), 1, TReviewMode::Chosen);
    std::mt19937 random(3);
    const std::vector<std::string> options = Distractors(file, items[0], 1, 3, random);
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0], "кошка");
    EXPECT_EQ(std::set<std::string>(options.begin() + 1, options.end()), (std::set<std::string>{"дом", "чай"}));
}

TEST(SpecialCharacters, TheCharactersBeyondAsciiMostUsedFirst) {
    const TLangFHandler file = FileOf(kSpanish);
    // Each of "ñ", "á" and "¿" occurs once in the second words, and the expected order is that of
    // their first appearance; a limit of 1 keeps only "ñ", and 0 as the second argument gives
    // none.
    EXPECT_EQ(SpecialCharacters(file, 1, 10), (std::vector<std::string>{"ñ", "á", "¿"}));
    EXPECT_EQ(SpecialCharacters(file, 1, 1), (std::vector<std::string>{"ñ"}));
    EXPECT_TRUE(SpecialCharacters(file, 0, 10).empty());
}

} // namespace
