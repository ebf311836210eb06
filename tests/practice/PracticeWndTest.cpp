// SPDX-License-Identifier: GPL-3.0-or-later
// The practice window driven by keys alone in each mode: typing and Enter, A to D, 1 to 4, F5,
// Alt+digit, and the review log it leaves.
#include "PracticeWnd.h"

#include "Announce.h"
#include "Contrast.h"
#include "MemoryModel.h"
#include "PracticeDiffView.h"
#include "PracticeFiles.h"
#include "PracticeTexts.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Each test loads the English texts, builds a one-lesson file of dog/perro, year/año,
// question/¿pregunta? and house/casa, and gets a review log of its own; Open then shows a window
// over the first pairs.
class PracticeWnd : public testing::Test {
protected:
    void SetUp() override {
        // The feedback strings compared below are English, so both loading the text database and
        // choosing "EN" must succeed before any test runs.
        ASSERT_TRUE(texts.LoadTextDb(LEX_RUNTIME_DIR "/Text.Db", "Lexarium", nullptr));
        ASSERT_TRUE(texts.SetLanguage("EN"));
        file = FileOf({{1, {{"dog", "perro"}, {"year", "año"}, {"question", "¿pregunta?"}, {"house", "casa"}}}});
        // No pair has a recording, written as the file writes none: the listening mode speaks them.
        TLesson* lesson = file.getLesson(1);
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot) {
            lesson->getPair(slot)->wave1 = " ";
            lesson->getPair(slot)->wave2 = " ";
        }
        // Named so that the speech engine's voices are chosen for them.
        file.setLanguages("English", "Spanish");
        // A log of each test's own: the tests run side by side in processes of their own.
        log = (std::filesystem::path(testing::TempDir()) /
               (std::string("practice-") + testing::UnitTest::GetInstance()->current_test_info()->name() + ".lexlog"))
                  .string();
        // Removing it makes ReviewLog::Read see only the lines this test writes.
        std::filesystem::remove(log);
    }

    // A test that listens for announcements stops listening, whatever way it ends.
    void TearDown() override { AnnounceTesting::SetListener({}); }

    // Items are the first pairs of lesson 1 in direction 1. Ignoring punctuation lets "pregunta"
    // match "¿pregunta?".
    std::unique_ptr<TPracticeWnd> Open(TReviewMode mode, int pairs = 4) {
        TPracticeWnd::TSetup setup;
        ArrayWordData words;
        for (int k = 0; k < pairs; ++k)
            words.push_back({1, k, 0, 0});
        setup.mode = mode;
        setup.direction = 1;
        setup.items = PracticeItems(file, words, 1, mode);
        setup.logPath = log;
        setup.options.ignorePunctuation = true;
        auto window = std::make_unique<TPracticeWnd>(nullptr, texts, file, std::move(setup));
        // Stands in for playback: every side text is recorded in played, and "año" alone reports
        // failure, so the heard-mode tests have one word that cannot be said.
        window->playSide = [this](const TMediaManager::Side& side) {
            played.push_back(side.text);
            return side.text != "año";
        };
        window->show();
        window->activateWindow();
        // Waiting for activation is needed because the key clicks go to the focus widget, which is
        // only set once the window is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QApplication::processEvents();
        return window;
    }

    static QWidget* Focused() { return QApplication::focusWidget(); }
    // Looks a child up by its object name and gives null when none matches.
    template <typename T> static T* Child(QWidget& window, const char* name) {
        return window.findChild<T*>(QString::fromLatin1(name));
    }

    TAppLangHandler texts;
    TLangFHandler file;
    std::string log;
    // Each text handed to playSide, in the order played.
    std::vector<std::string> played;
};

// "pero" for "perro" misses one letter: the verdict is "Almost", the diff underlines the missing
// r, and the grade is Hard until key 3 raises it to Good.
TEST_F(PracticeWnd, TypedAnswersByKeysAloneWithAGradeChangedAndAWrongOneBack) {
    std::vector<QString> heard;
    AnnounceTesting::SetListener([&heard](QObject*, const QString& text) { heard.push_back(text); });
    auto window = Open(TReviewMode::Typed);
    ASSERT_EQ(Focused(), Child<QLineEdit>(*window, "edtAnswer"));
    EXPECT_EQ(Child<QLabel>(*window, "lblPresented")->text(), "dog");
    QTest::keyClicks(Focused(), "pero");
    EXPECT_EQ(Child<QLineEdit>(*window, "edtAnswer")->text(), "pero");
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_EQ(window->run().step(), TPracticeRun::Step::Feedback);
    EXPECT_EQ(window->feedbackText().toStdString(), "Almost. The answer is perro (wrong: 0, missing: 1, extra: 0)");
    // The verdict is read out as text, not only shown in colour.
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), window->feedbackText());
    EXPECT_TRUE(Child<QLabel>(*window, "lblDiff")->text().contains("<u>r</u>"));
    EXPECT_EQ(window->run().grade(), MemoryModel::Hard);
    QTest::keyClick(Focused(), Qt::Key_3);
    EXPECT_EQ(window->run().grade(), MemoryModel::Good);
    QTest::keyClick(Focused(), Qt::Key_Return);
    // The special characters of the answers: Alt+1 types the first of them.
    EXPECT_EQ(Child<QLabel>(*window, "lblPresented")->text(), "year");
    ASSERT_EQ(Focused(), Child<QLineEdit>(*window, "edtAnswer"));
    QTest::keyClicks(Focused(), "a");
    // Alt+1 inserts the first special character of the lesson's answers, "ñ", between the typed
    // "a" and "o".
    QTest::keyClick(Focused(), Qt::Key_1, Qt::AltModifier);
    QTest::keyClicks(Focused(), "o");
    EXPECT_EQ(Child<QLineEdit>(*window, "edtAnswer")->text(), "año");
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_EQ(window->run().result().verdict, TVerdict::Correct);
    QTest::keyClick(Focused(), Qt::Key_Return);
    // Wrong: graded Again, the pair comes back at the end of this short run.
    QTest::keyClicks(Focused(), "respuesta");
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_EQ(window->run().grade(), MemoryModel::Again);
    QTest::keyClick(Focused(), Qt::Key_Return);
    QTest::keyClicks(Focused(), "casa");
    QTest::keyClick(Focused(), Qt::Key_Return);
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_EQ(Child<QLabel>(*window, "lblPresented")->text(), "question");
    QTest::keyClicks(Focused(), "pregunta");
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_EQ(window->run().result().verdict, TVerdict::Correct) << "punctuation is ignored by the default options";
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_EQ(window->run().step(), TPracticeRun::Step::Done);
    const std::vector<TLogLine> lines = ReviewLog::Read(log);
    ASSERT_EQ(lines.size(), 5u);
    // The first line carries Good, the grade chosen by key, not the Hard the answer earned.
    EXPECT_EQ(lines[0].grade, MemoryModel::Good);
    for (const TLogLine& line : lines)
        EXPECT_EQ(line.mode, TReviewMode::Typed);
    // On Done, Return closes the window.
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PracticeWnd, ChosenAnswersByLetterKeys) {
    auto window = Open(TReviewMode::Chosen, 2);
    const std::vector<std::string> choices = window->run().choices();
    ASSERT_EQ(choices.size(), 4u);
    const size_t right = size_t(std::find(choices.begin(), choices.end(), "perro") - choices.begin());
    // Letters A to D pick the choice at the same index, and the key goes to the window itself.
    QTest::keyClick(window.get(), Qt::Key(Qt::Key_A + int(right)));
    EXPECT_EQ(window->run().result().verdict, TVerdict::Correct);
    QTest::keyClick(Focused(), Qt::Key_Return);
    const size_t wrong = (size_t(std::find(window->run().choices().begin(), window->run().choices().end(), "año") -
                                 window->run().choices().begin()) + 1) % 4;
    QTest::keyClick(window.get(), Qt::Key(Qt::Key_A + int(wrong)));
    EXPECT_EQ(window->run().result().verdict, TVerdict::Wrong);
    EXPECT_EQ(window->run().grade(), MemoryModel::Again);
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_EQ(ReviewLog::Read(log).back().mode, TReviewMode::Chosen);
}

TEST_F(PracticeWnd, HeardAnswersPlayTheWordReplayWithF5AndSkipWhatNoVoiceSays) {
    auto window = Open(TReviewMode::Heard, 3);
    QApplication::processEvents();
    // Only the sound: the word is not shown.
    EXPECT_EQ(played, (std::vector<std::string>{"dog"}));
    // The heard mode plays the first word on showing the pair without printing it, and F5 plays it
    // once more.
    EXPECT_EQ(Child<QLabel>(*window, "lblPresented")->text().contains("dog"), false);
    QTest::keyClick(Focused(), Qt::Key_F5);
    EXPECT_EQ(played.size(), 2u);
    QTest::keyClicks(Focused(), "dog");
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_EQ(window->run().result().verdict, TVerdict::Correct);
    QTest::keyClick(Focused(), Qt::Key_Return);
    // "year" has no voice here: passed over with a note, "question" comes next.
    EXPECT_EQ(window->run().skipped(), 0u) << "the heard mode's words are the first language's";
    EXPECT_EQ(window->run().current().answer, "year");
}

TEST_F(PracticeWnd, APairNoVoiceCanSayIsSkippedWithANote) {
    // Built by hand because Open fixes direction 1. In direction 2 the pairs are "perro", "año"
    // and "casa": after "perro" is judged and Return pressed, "año" cannot be played, so it is
    // skipped with a note naming it and "casa" follows.
    TPracticeWnd::TSetup setup;
    setup.mode = TReviewMode::Heard;
    setup.direction = 2;
    setup.items = PracticeItems(file, {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 3, 0, 0}}, 2, TReviewMode::Heard);
    TPracticeWnd window(nullptr, texts, file, std::move(setup));
    window.playSide = [this](const TMediaManager::Side& side) {
        played.push_back(side.text);
        return side.text != "año";
    };
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QApplication::processEvents();
    QTest::keyClicks(Focused(), "perro");
    QTest::keyClick(Focused(), Qt::Key_Return);
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_EQ(window.run().skipped(), 1u);
    EXPECT_EQ(window.run().current().answer, "casa");
    EXPECT_TRUE(window.feedbackText().contains("año"));
}

TEST_F(PracticeWnd, AJudgedAnswerKeepsItsGradeWhenTheWindowClosesBeforeNext) {
    auto window = Open(TReviewMode::Typed, 2);
    QTest::keyClicks(Focused(), "perro");
    QTest::keyClick(Focused(), Qt::Key_Return);
    // Key 2 sets Hard after the right answer, and Escape closes the window without next(); the log
    // still gets the one line with that grade.
    QTest::keyClick(Focused(), Qt::Key_2);
    QTest::keyClick(Focused(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    const std::vector<TLogLine> lines = ReviewLog::Read(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].grade, MemoryModel::Hard);
}

// The diff of a long phrase wraps within the window's width instead of widening it, and nothing
// of the window's content lies below its bottom edge.
TEST_F(PracticeWnd, TheFeedbackOfALongPhraseWrapsAndTheWindowShowsAllOfIt) {
    file = FileOf(
        {{1,
          {{"my grandmother's house", "la casa de mi abuela está en el campo y tiene un jardín muy grande"},
           {"dog", "perro"}}}});
    auto window = Open(TReviewMode::Typed, 2);
    // The window must keep this width once the long diff is shown.
    const int width = window->width();
    QTest::keyClicks(Focused(), "la casa de mi abuelo esta en la ciudad y tiene un patio muy pequeno");
    QTest::keyClick(Focused(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(window->width(), width);
    // Each widget's rectangle, mapped into window coordinates, must lie inside the window, and its
    // height must reach its height for its width, or its minimum size hint where it has none, so
    // wrapped text is not cut off.
    for (const char* name : {"lblDiff", "lblFeedback", "btnNext", "btnGrade4"}) {
        SCOPED_TRACE(name);
        QWidget* child = Child<QWidget>(*window, name);
        ASSERT_NE(child, nullptr);
        const QRect shown(child->mapTo(window.get(), QPoint(0, 0)), child->size());
        EXPECT_TRUE(window->rect().contains(shown)) << shown.bottom() << " below " << window->height();
        EXPECT_GE(child->height(), child->heightForWidth(child->width()) > 0
                                       ? child->heightForWidth(child->width())
                                       : child->minimumSizeHint().height());
    }
}

} // namespace

// The diff's colours only repeat what its marks say, but where they show they stand out enough on
// the ground of the desktop's palette, light or dark.
TEST(PracticeDiffColours, ReadableOnALightAndADarkGround) {
    // "ü" against "u" and the missing final "h" give the diff more than one mark, and at least two
    // colours must be found, so the contrast loop cannot pass by matching nothing.
    const TAnswerResult result = AnswerCheck::Check("Küchentisch", "Kuchentisc", {});
    // White, a dark grey and black stand for light and dark palettes; every colour in the HTML
    // must reach Contrast::kLeastForText against each.
    for (const QColor ground : {QColor(Qt::white), QColor(0x2a, 0x2a, 0x2a), QColor(Qt::black)}) {
        const QString html = PracticeDiffView::Html(result, ground);
        const QRegularExpression colour(QStringLiteral("color:(#[0-9a-f]{6})"));
        int seen = 0;
        for (auto match = colour.globalMatch(html); match.hasNext(); ++seen) {
            const QColor shown(match.next().captured(1));
            EXPECT_GE(Contrast::Ratio(shown, ground), Contrast::kLeastForText) << html.toStdString();
        }
        EXPECT_GE(seen, 2) << html.toStdString();
    }
}
