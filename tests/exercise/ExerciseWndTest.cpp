// SPDX-License-Identifier: GPL-3.0-or-later
// The exercise window on the offscreen platform: the run through an exercise in both modes,
// the commands and keys in the middle of its steps, the priorities and what they save, the
// voices, the end question and table, and the window's look by resolution and language.
// Timers are driven by calling their handlers; message boxes and player starts are scripted.
#include "ExerciseWnd.h"
#include "ChildNamed.h"

#include "AppIniFile.h"
#include "AppLangHandl.h"
#include "CardMetrics.h"
#include "ExerciseHelpFunc.h"
#include "FileUtil.h"
#include "GeneralUtil.h"
#include "LangFHandler.h"
#include "MMediaManager.h"
#include "NullSinkServer.h"
#include "ReviewLog.h"

#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <deque>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TestPair {
    int lesson;
    int number;
    const char* word1;
    const char* word2;
    const char* wave1;
    const char* wave2;
};

// Lesson 1: four pairs; lesson 2: one pair with a long answer. Pairs are numbered from 0, as
// saving the file numbers them.
const TestPair kPairs[] = {
    {1, 0, "house", "Haus", "\\LangFiles\\house.wav", "\\LangFiles\\haus.wav"},
    {1, 1, "tree", "Baum", " ", " "},
    {1, 2, "garden", "Garten", "\\LangFiles\\missing.wav", " "},
    {2, 0, "to look forward to", "sich freuen auf", " ", " "},
    {1, 3, "dog", "Hund", "\\LangFiles\\dog.wav", "\\LangFiles\\hund.wav"},
};

struct Start {
    QString program;
    QStringList arguments;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ExerciseWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        appDir = dir.path().toStdString();
        QDir(dir.path()).mkpath("LangFiles");
        std::ofstream(appDir + "/Lexarium.Ini", std::ios::binary) << "[Application]\r\nLanguage=EN\r\n";
        ini = std::make_unique<TAppIniFile>(appDir, nullptr);
        ASSERT_TRUE(ini->iniFound);

        // Texts "EN<n>" and "DE<n>": every caption tells which text it shows.
        TStrVector lines;
        for (const std::string code : {"EN", "DE"}) {
            lines.add("[" + code + "]");
            // The interval of a grade button carries its number of days.
            for (int n = 0; n <= 175; ++n)
                lines.add(std::to_string(n) + "=" + (n == 169 ? "%1 " : "") + code + std::to_string(n));
            lines.add("[##]");
        }
        const byteArray db = BuildTextDb(lines);
        ASSERT_TRUE(WriteFileBytes(appDir + "/Text.Db", db, true));
        ASSERT_TRUE(texts.LoadTextDb(appDir + "/Text.Db", {}, nullptr));
        ASSERT_TRUE(texts.SetLanguage("EN"));

        for (const TestPair& shape : kPairs) {
            if (langFile.getLesson(uint32_t(shape.lesson)) == nullptr) {
                auto lesson = std::make_shared<TLesson>();
                lesson->number = shape.lesson;
                langFile.putLesson(lesson);
            }
            TWordPear* pair = langFile.getLesson(uint32_t(shape.lesson))->newPair(shape.number);
            pair->word1 = shape.word1;
            pair->word2 = shape.word2;
            pair->wave1 = shape.wave1;
            pair->wave2 = shape.wave2;
            pair->use = true;
            pair->inExercise = true;
        }
        langFile.setLanguages("English", "German");
        langPath = appDir + "/LangFiles/test.lang";
        ASSERT_TRUE(langFile.save(langPath));
        for (const char* voice : {"house", "haus", "dog", "hund"})
            std::ofstream(appDir + "/LangFiles/" + voice + ".wav", std::ios::binary) << "RIFF";

        ini->langFileName = "\\LangFiles\\test.lang";
        ini->lang1 = "English";
        ini->lang2 = "German";
        ini->autoPresent = true;
        ini->delayAnswer = 20;
        ini->delayPresent = 20;
        ini->voicePresent = 0;
        ini->voiceAnswer = false;
        ini->letterAnswer = false;
        ini->showTable = true;
        // The recordings' own rules; the tests of synthesis switch it on.
        ini->speakWithoutRecording = false;
        ini->exerciseWords = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 0, 0}};

        InstallMissingFileReporter();
        SetMessageBoxHandler([this](const MessageBoxRequest& request) {
            boxes.push_back(request);
            if (answers.empty())
                return int(IDNO);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        MediaManagerTesting::SetExternalStarter([this](const QString& program, const QStringList& arguments) {
            starts.push_back({program, arguments});
            // What the learner does while this voice plays.
            if (duringPlay)
                std::exchange(duringPlay, {})();
            return true;
        });
    }

    void TearDown() override {
        dlg.reset();
        SetMessageBoxHandler({});
        MediaManagerTesting::SetExternalStarter({});
        SetPixelsPerInchOverride(0);
        DayClock::Set({});
    }

    void CopyPictures() {
        QDir(dir.path()).mkpath("pictures");
        const QString source = QStringLiteral(LEX_FIXTURES_DIR "/../../data/pictures/");
        for (const char* name : {"ground.bmp", "card100.bmp", "card125.bmp", "card150.bmp"})
            QFile::copy(source + name, dir.path() + "/pictures/" + name);
    }

    void Make() {
        dlg = std::make_unique<TExerciseDlg>(
            nullptr, &texts, &langFile, ini.get(), [this] { return firstLang; },
            [this] {
                ++splits;
                SplitExerciseWords(ini->exerciseWords, ini->heldWords);
            });
    }
    void Show() {
        if (!dlg)
            Make();
        dlg->show();
        dlg->formActivate();
    }

    template <typename T> T* Child(const char* name) { return ChildNamed<T>(dlg.get(), name); }
    QToolButton* Run() { return Child<QToolButton>("btnRun"); }
    QToolButton* Stop() { return Child<QToolButton>("btnStop"); }
    QToolButton* Next() { return Child<QToolButton>("btnNext"); }
    QTimer* Timer(const char* name) { return Child<QTimer>(name); }
    QString LabelText(const char* name) { return Child<QLabel>(name)->text(); }
    QRadioButton* Prio(int p) { return Child<QRadioButton>(("rbPrio" + std::to_string(p)).c_str()); }
    QTreeWidget* Table() { return Child<QTreeWidget>("exerciseList"); }

    // Drives the graphic timer until the flight, wipe or writing in progress is over; gives the
    // number of steps it took.
    int DriveGraphics() {
        int steps = 0;
        while ((dlg->cardFlying || dlg->cardWiping || dlg->letterWriting) && steps < 1000) {
            dlg->timerGraphicTimer();
            ++steps;
        }
        EXPECT_LT(steps, 1000) << "the graphic work never ended";
        return steps;
    }
    int DriveFlight() {
        EXPECT_TRUE(dlg->cardFlying);
        int steps = 0;
        while (dlg->cardFlying && steps < 100) {
            dlg->timerGraphicTimer();
            ++steps;
        }
        return steps;
    }

    // In automatic mode from a landed card: answer after the delay, written to its end.
    void AnswerAutomatically() {
        ASSERT_EQ(dlg->exerciseStep, TExerciseDlg::RevealAnswer);
        ASSERT_TRUE(Timer("timerAnswerDelay")->isActive());
        dlg->timerAnswerDelayTimer();
        EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::AnswerShown);
        EXPECT_FALSE(Timer("timerAnswerDelay")->isActive());
        DriveGraphics();
    }

    QTemporaryDir dir;
    std::string appDir;
    std::string langPath;
    std::unique_ptr<TAppIniFile> ini;
    TAppLangHandler texts;
    TLangFHandler langFile;
    bool firstLang = true;
    int splits = 0;
    std::vector<MessageBoxRequest> boxes;
    std::deque<int> answers;
    std::vector<Start> starts;
    std::function<void()> duringPlay;
    std::unique_ptr<TExerciseDlg> dlg;
};

// The names of the voice files the players were started with, in order.
QStringList PlayedNames(const std::vector<Start>& starts) {
    QStringList names;
    for (const Start& start : starts)
        names << QFileInfo(start.arguments.last()).fileName();
    return names;
}

TEST_F(ExerciseWndTest, AutomaticModeRunsToTheEndRepeatsAndShowsTheTable) {
    Show();
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::WaitStart);
    EXPECT_EQ(dlg->runState, TExerciseDlg::Stopped);
    EXPECT_EQ(LabelText("wNbrValue"), "0/3");
    EXPECT_EQ(LabelText("modeValue"), "EN27");
    EXPECT_EQ(LabelText("stateValue"), "EN72");
    EXPECT_TRUE(Run()->isEnabled());
    EXPECT_FALSE(Stop()->isEnabled());
    EXPECT_FALSE(Next()->isEnabled());
    EXPECT_FALSE(dlg->graphicOutput().cardVisible());
    EXPECT_TRUE(Table()->isHidden());
    EXPECT_EQ(Timer("timerAnswerDelay")->interval(), 20000);
    EXPECT_EQ(Timer("timerPresentDelay")->interval(), 20000);

    for (int round = 0; round < 2; ++round) {
        if (round == 0)
            QTest::mouseClick(Run(), Qt::LeftButton);
        // The first card of a run comes without a wipe and flies in with the presented word.
        EXPECT_EQ(dlg->runState, TExerciseDlg::Running);
        EXPECT_EQ(LabelText("stateValue"), "EN71");
        EXPECT_FALSE(dlg->cardWiping);
        EXPECT_TRUE(dlg->cardFlying);
        // The flying card holds no command back: Stop stops it, Next lands it and steps on.
        EXPECT_FALSE(Run()->isEnabled());
        EXPECT_TRUE(Stop()->isEnabled());
        EXPECT_TRUE(Next()->isEnabled());
        for (int i = 0; i < 3; ++i) {
            if (i > 0) {
                ASSERT_EQ(dlg->exerciseStep, TExerciseDlg::NextPair);
                ASSERT_TRUE(Timer("timerPresentDelay")->isActive());
                dlg->timerPresentDelayTimer();
                EXPECT_FALSE(Timer("timerPresentDelay")->isActive());
                EXPECT_TRUE(dlg->cardWiping) << "later cards wipe the old one first";
                EXPECT_EQ(Timer("timerGraphic")->interval(), 40);
                while (dlg->cardWiping)
                    dlg->timerGraphicTimer();
            }
            EXPECT_EQ(dlg->currentIndex, i);
            EXPECT_EQ(dlg->currentPair.word1, kPairs[i].word1);
            EXPECT_EQ(dlg->currentPair.word2, kPairs[i].word2);
            EXPECT_EQ(LabelText("wNbrValue"), QString("%1/3").arg(i + 1));
            EXPECT_EQ(Timer("timerGraphic")->interval(), 80);
            EXPECT_EQ(DriveFlight(), 25);
            EXPECT_TRUE(dlg->graphicOutput().cardVisible());
            EXPECT_TRUE(Prio(0)->isChecked());
            EXPECT_TRUE(Stop()->isEnabled());
            EXPECT_TRUE(Next()->isEnabled());
            AnswerAutomatically();
        }
        ASSERT_EQ(dlg->exerciseStep, TExerciseDlg::ExerciseEnd);
        answers = {round == 0 ? int(IDYES) : int(IDNO)};
        dlg->timerPresentDelayTimer();
        ASSERT_EQ(boxes.size(), size_t(round + 1));
        const MessageBoxRequest& question = boxes.back();
        EXPECT_EQ(question.caption, "EN51 - English/German");
        EXPECT_EQ(question.text, "EN68\r\nEN69");
        EXPECT_EQ(question.style, MB_ICONINFORMATION | MB_YESNO);
        EXPECT_TRUE(question.beep);
        if (round == 0) {
            // Yes: the same exercise again at once, the first card without a wipe.
            EXPECT_EQ(dlg->currentIndex, 0);
            EXPECT_EQ(Table()->topLevelItemCount(), 1);
        }
    }

    EXPECT_FALSE(Table()->isHidden());
    EXPECT_EQ(LabelText("stateValue"), "EN70");
    ASSERT_EQ(Table()->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const QTreeWidgetItem* row = Table()->topLevelItem(i);
        EXPECT_EQ(row->text(1), kPairs[i].word1);
        EXPECT_EQ(row->text(2), "");
        EXPECT_EQ(row->text(3), kPairs[i].word2);
        EXPECT_EQ(row->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        EXPECT_EQ(row->textAlignment(3) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }
    EXPECT_TRUE(Table()->topLevelItem(2)->isSelected());
    EXPECT_EQ(dlg->currentIndex, 2);
    EXPECT_FALSE(Run()->isEnabled() || Stop()->isEnabled() || Next()->isEnabled());

    // Picking a row in the table shows that entry's priority and lets it be changed.
    ini->exerciseWords[0].prio = 4;
    Table()->setCurrentItem(Table()->topLevelItem(0));
    EXPECT_EQ(dlg->currentIndex, 0);
    EXPECT_TRUE(Prio(4)->isChecked());
    QTest::mouseClick(Prio(2), Qt::LeftButton);
    EXPECT_EQ(ini->exerciseWords[0].prio, 2);
    EXPECT_EQ(ini->exerciseWords[2].prio, 0);
}

TEST_F(ExerciseWndTest, ManualModeStepsWithNextAndClosesAtTheEnd) {
    ini->autoPresent = false;
    ini->showTable = false;
    Show();
    // The first card comes without Start.
    EXPECT_TRUE(dlg->cardFlying);
    EXPECT_EQ(LabelText("modeValue"), "EN26");
    EXPECT_EQ(LabelText("stateValue"), " - ");
    DriveFlight();
    EXPECT_FALSE(Run()->isEnabled());
    EXPECT_FALSE(Stop()->isEnabled());
    EXPECT_TRUE(Next()->isEnabled());
    EXPECT_FALSE(Timer("timerAnswerDelay")->isActive());
    EXPECT_FALSE(dlg->formKeyDown(Qt::Key_Space)) << "Space does nothing in manual mode";

    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::NextPair);
            QTest::mouseClick(Next(), Qt::LeftButton);
            DriveGraphics();
        }
        EXPECT_EQ(dlg->currentIndex, i);
        EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::RevealAnswer);
        QTest::keyClick(dlg.get(), Qt::Key_Return);
        EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::AnswerShown);
        DriveGraphics();
        EXPECT_FALSE(Timer("timerPresentDelay")->isActive());
    }
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::ExerciseEnd);
    QTest::mouseClick(Next(), Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(dlg->isVisible()) << "No without the table closes the window";
}

TEST_F(ExerciseWndTest, TheTableAndTheTitleShowEveryScript) {
    const std::pair<const char*, const char*> words[] = {
        {"дом", "σπίτι"}, {"مرحبا", "日本語"}, {"한국어", "😀👍🏽"}, {"cafe\u0301", "Straße"}};
    auto lesson = std::make_shared<TLesson>();
    lesson->number = 3;
    for (int i = 0; i < 4; ++i) {
        TWordPear* pair = lesson->newPair(i);
        pair->word1 = words[i].first;
        pair->word2 = words[i].second;
        pair->wave1 = pair->wave2 = " ";
        pair->use = true;
    }
    langFile.putLesson(lesson);
    langFile.setLanguages("Русский", "Ελληνικά");
    ASSERT_TRUE(langFile.save(langPath));
    ini->lang1 = "Русский";
    ini->lang2 = "Ελληνικά";
    ini->exerciseWords = {{3, 0, 0, 0}, {3, 1, 0, 0}, {3, 2, 0, 0}, {3, 3, 0, 0}};
    ini->autoPresent = false;
    Show();
    EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("EN51 - Русский/Ελληνικά"));
    DriveFlight();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            QTest::mouseClick(Next(), Qt::LeftButton);
            DriveGraphics();
        }
        QTest::keyClick(dlg.get(), Qt::Key_Return);
        DriveGraphics();
    }
    ASSERT_EQ(dlg->exerciseStep, TExerciseDlg::ExerciseEnd);
    QTest::mouseClick(Next(), Qt::LeftButton);
    ASSERT_FALSE(Table()->isHidden());
    ASSERT_EQ(Table()->topLevelItemCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Table()->topLevelItem(i)->text(1), QString::fromUtf8(words[i].first));
        EXPECT_EQ(Table()->topLevelItem(i)->text(3), QString::fromUtf8(words[i].second));
    }
    // The word columns are headed by their languages, the presented one first.
    EXPECT_FALSE(Table()->isHeaderHidden());
    EXPECT_EQ(Table()->headerItem()->text(1), QString::fromUtf8("Русский"));
    EXPECT_EQ(Table()->headerItem()->text(2), QString());
    EXPECT_EQ(Table()->headerItem()->text(3), QString::fromUtf8("Ελληνικά"));
    // The heading keeps the columns as wide as designed: the words fill the table, no wider.
    EXPECT_LE(Table()->columnWidth(1) + Table()->columnWidth(2) + Table()->columnWidth(3),
              Table()->viewport()->width());
}

// With the second language presented, its words and its name come first in the table.
TEST_F(ExerciseWndTest, TheTableHeadsItsColumnsWithThePresentedLanguageFirst) {
    ini->autoPresent = false;
    firstLang = false;
    Show();
    DriveFlight();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            dlg->btnNextClick();
            DriveGraphics();
        }
        dlg->btnNextClick();
        DriveGraphics();
    }
    ASSERT_EQ(dlg->exerciseStep, TExerciseDlg::ExerciseEnd);
    dlg->btnNextClick();
    ASSERT_FALSE(Table()->isHidden());
    EXPECT_EQ(Table()->topLevelItem(0)->text(1), "Haus");
    EXPECT_EQ(Table()->headerItem()->text(1), "German");
    EXPECT_EQ(Table()->headerItem()->text(3), "English");
}

TEST_F(ExerciseWndTest, StopAndStartDuringTheAnswerDelayWriteTheAnswerAtOnce) {
    Show();
    QTest::keyClick(dlg.get(), Qt::Key_Space);
    EXPECT_EQ(dlg->runState, TExerciseDlg::Running);
    DriveFlight();
    ASSERT_TRUE(Timer("timerAnswerDelay")->isActive());

    // The focused priority button hands Space to the window.
    QTest::keyClick(Prio(0), Qt::Key_Space);
    EXPECT_EQ(dlg->runState, TExerciseDlg::Stopped);
    EXPECT_FALSE(Timer("timerAnswerDelay")->isActive());
    EXPECT_TRUE(dlg->answerTimerWasOn);
    EXPECT_TRUE(Prio(0)->isChecked());
    EXPECT_TRUE(Run()->isEnabled());
    EXPECT_FALSE(Stop()->isEnabled());
    EXPECT_FALSE(Next()->isEnabled());
    EXPECT_EQ(LabelText("stateValue"), "EN72");

    QTest::mouseClick(Run(), Qt::LeftButton);
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::AnswerShown);
    EXPECT_FALSE(Timer("timerAnswerDelay")->isActive());
    EXPECT_TRUE(dlg->letterWriting);
    EXPECT_EQ(dlg->writeLine, 2);
}

TEST_F(ExerciseWndTest, StopAndStartDuringSlowWritingContinueWhereItStopped) {
    ini->letterAnswer = true;
    Show();
    dlg->btnRunClick();
    DriveFlight();
    dlg->timerAnswerDelayTimer();
    ASSERT_TRUE(dlg->letterWriting);
    EXPECT_EQ(Timer("timerGraphic")->interval(), 500);
    dlg->timerGraphicTimer(); // "Ha" of "Haus" is written now

    dlg->btnStopClick();
    EXPECT_FALSE(Timer("timerGraphic")->isActive());
    EXPECT_TRUE(dlg->graphicTimerWasOn);
    dlg->btnRunClick();
    EXPECT_TRUE(Timer("timerGraphic")->isActive());
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::AnswerShown);
    EXPECT_TRUE(dlg->letterWriting);
    EXPECT_EQ(DriveGraphics(), 2) << "u and s are left";
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::NextPair);
    EXPECT_TRUE(Timer("timerPresentDelay")->isActive());
}

TEST_F(ExerciseWndTest, NextDuringTheWritingSpeedsItUpOrMovesOn) {
    ini->letterAnswer = true;
    Show();
    dlg->btnRunClick();
    DriveFlight();
    dlg->timerAnswerDelayTimer();
    ASSERT_EQ(Timer("timerGraphic")->interval(), 500);
    dlg->btnNextClick();
    EXPECT_EQ(Timer("timerGraphic")->interval(), 50);
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::AnswerShown);
    EXPECT_TRUE(dlg->letterWriting);
    DriveGraphics();
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::NextPair);

    // Without slow writing, Next does the answer's step at once and the writing goes on.
    ini->letterAnswer = false;
    dlg->timerPresentDelayTimer();
    DriveGraphics();
    dlg->timerAnswerDelayTimer();
    ASSERT_TRUE(dlg->letterWriting);
    EXPECT_EQ(Timer("timerGraphic")->interval(), 50);
    dlg->btnNextClick();
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::NextPair);
    EXPECT_TRUE(dlg->letterWriting);
    DriveGraphics();
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::NextPair) << "the end of the writing must not step again";
    EXPECT_EQ(dlg->currentIndex, 1);
}

TEST_F(ExerciseWndTest, EveryWriteCompletesWhenTheNextOneNeedsTheTimer) {
    // A long answer still being written when Next brings the next pair: the wipe finishes the
    // word at once and runs to its end, and the next card comes.
    ini->autoPresent = false;
    ini->exerciseWords = {{2, 0, 0, 0}, {1, 0, 0, 0}};
    Show();
    DriveFlight();
    dlg->btnNextClick();
    dlg->timerGraphicTimer();
    ASSERT_TRUE(dlg->letterWriting);
    dlg->btnNextClick(); // the answer's step; the writing goes on
    ASSERT_EQ(dlg->exerciseStep, TExerciseDlg::NextPair);
    dlg->btnNextClick(); // the next pair
    EXPECT_FALSE(dlg->letterWriting);
    EXPECT_TRUE(dlg->cardWiping);
    DriveGraphics();
    EXPECT_EQ(dlg->currentIndex, 1);
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::RevealAnswer);
    EXPECT_TRUE(dlg->graphicOutput().cardVisible());

    // A presented word written letter by letter (its voice failed) is completed when the answer
    // starts, and the answer starts at its own first letter.
    ini->voicePresent = 1;
    ini->voiceAnswer = true;
    dlg->close();
    ini->exerciseWords = {{1, 1, 0, 0}};
    Show();
    DriveFlight();
    ASSERT_TRUE(dlg->letterWriting);
    EXPECT_EQ(dlg->writeLine, 1);
    dlg->btnNextClick();
    EXPECT_EQ(dlg->writeLine, 2);
    EXPECT_EQ(DriveGraphics(), 3) << "B was written at the start; a, u and m follow";
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::ExerciseEnd);
}

// Every press of Enter is one step, also while the card is wiped away or flies in: the card
// comes to rest at once and the press does its step. No timer runs in between, as when the
// learner presses faster than the card moves.
TEST_F(ExerciseWndTest, EachEnterDuringTheCardsMotionIsOneStep) {
    ini->autoPresent = false;
    ini->exerciseWords = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 0, 0}, {2, 0, 0, 0}, {1, 3, 0, 0}};
    Show();
    ASSERT_TRUE(dlg->cardFlying);
    using Step = TExerciseDlg::ExerciseStep;
    constexpr Step kShown = TExerciseDlg::AnswerShown;
    constexpr Step kNext = TExerciseDlg::NextPair;
    constexpr Step kWipe = TExerciseDlg::ShowCard;
    // Per card: it lands and its answer is being written; the answer's step; the next card.
    const struct {
        int index;
        Step step;
        bool wiping;
    } afterPress[] = {
        {0, kShown, false}, {0, kNext, false},  {1, kWipe, true},   {1, kShown, false},
        {1, kNext, false},  {2, kWipe, true},   {2, kShown, false}, {2, kNext, false},
        {3, kWipe, true},   {3, kShown, false}, {3, kNext, false},  {4, kWipe, true},
    };
    int press = 0;
    for (const auto& expected : afterPress) {
        SCOPED_TRACE(++press);
        QTest::keyClick(dlg.get(), Qt::Key_Return);
        EXPECT_EQ(dlg->currentIndex, expected.index);
        EXPECT_EQ(dlg->exerciseStep, expected.step);
        EXPECT_EQ(dlg->cardWiping, expected.wiping);
        EXPECT_FALSE(dlg->cardFlying);
        if (!expected.wiping) {
            EXPECT_TRUE(dlg->graphicOutput().cardVisible()) << "the card lies in its place";
            EXPECT_EQ(dlg->currentPair.word1, kPairs[expected.index].word1);
        }
    }
    // The last card flies in as usual when nobody hurries it.
    DriveGraphics();
    EXPECT_EQ(dlg->currentIndex, 4);
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::RevealAnswer);
    EXPECT_TRUE(dlg->graphicOutput().cardVisible());
}

// In the automatic run Next lands the card at once as well, and Stop, by button or by Space,
// halts a card in its flight or its wipe; Start lets it go on from there and waits the full
// delay after it.
TEST_F(ExerciseWndTest, StopAndNextTakeEffectWhileTheCardMoves) {
    const struct {
        const char* what;
        bool duringWipe;
        bool bySpace;
    } cases[] = {{"Stop during the flight", false, false},
                 {"Space during the flight", false, true},
                 {"Stop during the wipe", true, false},
                 {"Space during the wipe", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Show();
        dlg->btnRunClick();
        if (c.duringWipe) {
            DriveFlight();
            AnswerAutomatically();
            dlg->timerPresentDelayTimer();
            ASSERT_TRUE(dlg->cardWiping);
        }
        dlg->timerGraphicTimer();
        const int index = dlg->currentIndex;
        if (c.bySpace)
            QTest::keyClick(dlg.get(), Qt::Key_Space);
        else
            QTest::mouseClick(Stop(), Qt::LeftButton);
        EXPECT_EQ(dlg->runState, TExerciseDlg::Stopped);
        EXPECT_EQ(LabelText("stateValue"), "EN72");
        EXPECT_FALSE(Timer("timerGraphic")->isActive()) << "the card moves on after Stop";
        EXPECT_EQ(dlg->cardWiping, c.duringWipe);
        EXPECT_EQ(dlg->cardFlying, !c.duringWipe);
        EXPECT_FALSE(Timer("timerAnswerDelay")->isActive() || Timer("timerPresentDelay")->isActive());
        EXPECT_TRUE(Run()->isEnabled());
        EXPECT_FALSE(Next()->isEnabled());

        // Start: the card goes on from where it stood; nothing is skipped.
        QTest::mouseClick(Run(), Qt::LeftButton);
        EXPECT_EQ(dlg->runState, TExerciseDlg::Running);
        EXPECT_TRUE(Timer("timerGraphic")->isActive());
        EXPECT_EQ(dlg->currentIndex, index);
        DriveGraphics();
        EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::RevealAnswer);
        EXPECT_TRUE(Timer("timerAnswerDelay")->isActive());
        EXPECT_EQ(Timer("timerAnswerDelay")->interval(), 20000);

        // Next while the following card moves: it lands and the answer comes at once.
        AnswerAutomatically();
        dlg->timerPresentDelayTimer();
        ASSERT_TRUE(dlg->cardWiping);
        QTest::mouseClick(Next(), Qt::LeftButton);
        EXPECT_EQ(dlg->currentIndex, index + 1);
        EXPECT_FALSE(dlg->cardWiping || dlg->cardFlying);
        EXPECT_TRUE(dlg->graphicOutput().cardVisible());
        EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::AnswerShown);
        EXPECT_FALSE(Timer("timerAnswerDelay")->isActive());
        dlg->close();
    }
}

// A Next pressed while the word of a landed card is spoken shows its answer; the question's
// step does not start the answer's delay afterwards.
TEST_F(ExerciseWndTest, NextWhileTheQuestionIsSpokenShowsTheAnswer) {
    ini->voicePresent = 2;
    Show();
    dlg->btnRunClick();
    duringPlay = [this] { QTest::mouseClick(Next(), Qt::LeftButton); };
    DriveFlight();
    EXPECT_EQ(PlayedNames(starts).join(' ').toStdString(), "house.wav");
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::AnswerShown);
    EXPECT_FALSE(Timer("timerAnswerDelay")->isActive());
    EXPECT_TRUE(dlg->letterWriting);
    EXPECT_EQ(dlg->writeLine, 2);
}

// The settings dialog changes the mode of a window that is open: the window shows it and runs in
// it at once.
TEST_F(ExerciseWndTest, AModeChangedInTheSettingsTakesEffectAtOnce) {
    Show();
    // Automatic, before Start: switched to manual, the first card comes at once.
    ini->autoPresent = false;
    dlg->TakeUpSettings();
    EXPECT_EQ(LabelText("modeValue"), "EN26");
    EXPECT_EQ(LabelText("stateValue"), " - ");
    EXPECT_TRUE(dlg->cardFlying);
    EXPECT_FALSE(Run()->isEnabled());
    EXPECT_TRUE(Next()->isEnabled());
    DriveFlight();
    EXPECT_FALSE(Timer("timerAnswerDelay")->isActive());

    // Back to automatic: the run waits for Start, then goes on with its delays.
    ini->autoPresent = true;
    dlg->TakeUpSettings();
    EXPECT_EQ(LabelText("modeValue"), "EN27");
    EXPECT_EQ(LabelText("stateValue"), "EN72");
    EXPECT_TRUE(Run()->isEnabled());
    EXPECT_FALSE(Next()->isEnabled());
    dlg->btnRunClick();
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::AnswerShown);
    DriveGraphics();
    EXPECT_TRUE(Timer("timerPresentDelay")->isActive());

    // Automatic and running, in a delay: switched to manual, no delay runs and Next steps on.
    ini->autoPresent = false;
    dlg->TakeUpSettings();
    EXPECT_EQ(LabelText("modeValue"), "EN26");
    EXPECT_FALSE(Timer("timerPresentDelay")->isActive());
    EXPECT_FALSE(Stop()->isEnabled());
    EXPECT_TRUE(Next()->isEnabled());
    dlg->btnNextClick();
    EXPECT_EQ(dlg->currentIndex, 1);
    EXPECT_TRUE(dlg->cardWiping);

    // Switched to automatic while the card moves: it halts until Start.
    ini->autoPresent = true;
    dlg->TakeUpSettings();
    EXPECT_FALSE(Timer("timerGraphic")->isActive());
    EXPECT_TRUE(dlg->cardWiping);
    dlg->btnRunClick();
    EXPECT_TRUE(Timer("timerGraphic")->isActive());
    DriveGraphics();
    EXPECT_TRUE(Timer("timerAnswerDelay")->isActive());
}

// The answer written letter by letter goes at the learner's pace, and a pace changed while it is
// written holds at once, unless Next has hurried the writing.
TEST_F(ExerciseWndTest, TheAnswersLettersGoAtThePaceOfTheSettings) {
    ini->letterAnswer = true;
    ini->msPerLetter = 200;
    ini->exerciseWords = {{2, 0, 0, 0}, {1, 0, 0, 0}};
    Show();
    dlg->btnRunClick();
    DriveFlight();
    dlg->timerAnswerDelayTimer();
    ASSERT_TRUE(dlg->letterWriting);
    EXPECT_EQ(Timer("timerGraphic")->interval(), 200);
    dlg->timerGraphicTimer();

    ini->msPerLetter = 750;
    dlg->TakeUpSettings();
    EXPECT_EQ(Timer("timerGraphic")->interval(), 750);
    EXPECT_TRUE(Timer("timerGraphic")->isActive());
    dlg->btnNextClick();
    EXPECT_EQ(Timer("timerGraphic")->interval(), 50);
    ini->msPerLetter = 300;
    dlg->TakeUpSettings();
    EXPECT_EQ(Timer("timerGraphic")->interval(), 50) << "the hurried writing was slowed down again";

    // Without slow writing the pace is of no account.
    DriveGraphics();
    ini->letterAnswer = false;
    dlg->TakeUpSettings();
    dlg->timerPresentDelayTimer();
    DriveGraphics();
    dlg->timerAnswerDelayTimer();
    ASSERT_TRUE(dlg->letterWriting);
    EXPECT_EQ(Timer("timerGraphic")->interval(), 50);
}

TEST_F(ExerciseWndTest, ARetirementIsSavedIntoTheFileAnotherProgramWroteMeanwhile) {
    Show();
    dlg->btnRunClick();
    DriveFlight();
    QTest::mouseClick(Prio(9), Qt::LeftButton);
    // A second machine adds a pair to the shared file while the exercise runs.
    TLangFHandler other;
    ASSERT_TRUE(other.load(langPath));
    TWordPear* added = other.getLesson(1)->newPair(-1);
    added->word1 = "cat";
    added->word2 = "Katze";
    added->use = true;
    ASSERT_TRUE(other.save(langPath));

    dlg->close();
    TLangFHandler onDisk;
    ASSERT_TRUE(onDisk.load(langPath));
    ASSERT_NE(onDisk.getLesson(1)->getPair(uint32_t(added->number)), nullptr)
        << "the other program's pair is kept";
    EXPECT_EQ(onDisk.getLesson(1)->getPair(uint32_t(added->number))->word1, "cat");
    EXPECT_FALSE(onDisk.getLesson(1)->getPair(0)->use) << "the retirement is saved";
    EXPECT_TRUE(onDisk.getLesson(1)->getPair(1)->use);
    EXPECT_EQ(langFile.getLesson(1)->getPair(uint32_t(added->number))->word2, "Katze")
        << "the program goes on with the file as it is now";
}

TEST_F(ExerciseWndTest, AnEmptyAnswerCompletesAtOnceAndTheRunGoesOn) {
    ini->exerciseWords = {{7, 1, 0, 0}, {1, 0, 0, 0}};
    Show();
    dlg->btnRunClick();
    DriveFlight();
    EXPECT_EQ(dlg->currentPair.word1, "");
    dlg->timerAnswerDelayTimer();
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::NextPair);
    EXPECT_TRUE(Timer("timerPresentDelay")->isActive());
}

TEST_F(ExerciseWndTest, RetiringAPairSavesTheFileAtCloseAndLeavesTheList) {
    const std::string before = ReadAll(langPath);
    Show();
    dlg->btnRunClick();
    DriveFlight();
    QTest::mouseClick(Prio(9), Qt::LeftButton);
    EXPECT_EQ(ini->exerciseWords[0].prio, 9);
    EXPECT_FALSE(langFile.getLesson(1)->getPair(0)->use);
    EXPECT_TRUE(dlg->langFileChanged);
    EXPECT_EQ(ReadAll(langPath), before) << "nothing is saved before the close";

    dlg->close();
    EXPECT_EQ(splits, 1);
    TLangFHandler onDisk;
    ASSERT_TRUE(onDisk.load(langPath));
    EXPECT_FALSE(onDisk.getLesson(1)->getPair(0)->use);
    EXPECT_FALSE(onDisk.getLesson(1)->getPair(0)->inExercise);
    EXPECT_TRUE(onDisk.getLesson(1)->getPair(1)->use);
    ASSERT_EQ(ini->exerciseWords.size(), 2u);
    EXPECT_EQ(ini->exerciseWords[0].wordNbr, 1);
    EXPECT_FALSE(dlg->langFileChanged);
}

TEST_F(ExerciseWndTest, PrioritiesOneToEightChangeOnlyTheList) {
    const std::string before = ReadAll(langPath);
    for (int p = 1; p <= 8; ++p) {
        ini->exerciseWords = {{1, 0, 0, 0}, {1, 1, 0, 0}};
        Show();
        dlg->btnRunClick();
        DriveFlight();
        Prio(p)->click();
        EXPECT_EQ(ini->exerciseWords[0].prio, p);
        dlg->close();
        EXPECT_EQ(ini->exerciseWords.size(), 2u) << p;
        EXPECT_EQ(ini->exerciseWords[0].prio, p);
    }
    EXPECT_EQ(splits, 0);
    EXPECT_EQ(ReadAll(langPath), before);
    EXPECT_TRUE(langFile.getLesson(1)->getPair(0)->use);
}

TEST_F(ExerciseWndTest, APriorityClickBeforeTheFirstCardChangesNothing) {
    Show();
    QTest::mouseClick(Prio(9), Qt::LeftButton);
    QTest::mouseClick(Prio(5), Qt::LeftButton);
    for (const rWordData& entry : ini->exerciseWords)
        EXPECT_EQ(entry.prio, 0);
    EXPECT_FALSE(dlg->langFileChanged);
    EXPECT_TRUE(langFile.getLesson(1)->getPair(0)->use);
    dlg->close();
    EXPECT_EQ(splits, 0);
}

TEST_F(ExerciseWndTest, RepeatingTheExerciseKeepsAWithdrawalForTheClose) {
    ini->exerciseWords = {{1, 0, 0, 0}};
    Show();
    dlg->btnRunClick();
    DriveFlight();
    Prio(9)->click();
    AnswerAutomatically();
    answers = {int(IDYES)};
    dlg->timerPresentDelayTimer();
    ASSERT_EQ(dlg->currentIndex, 0);
    DriveFlight();
    // The repeated card finds its button already checked, so nothing withdraws the pair anew.
    EXPECT_TRUE(Prio(9)->isChecked());
    dlg->close();
    TLangFHandler onDisk;
    ASSERT_TRUE(onDisk.load(langPath));
    EXPECT_FALSE(onDisk.getLesson(1)->getPair(0)->use) << "the withdrawal was lost by the repetition";
    EXPECT_EQ(splits, 1);
}

// "Not more use" taken back by another priority before the card leaves: the pair stays in use
// with its marks, whether the file is saved from memory or taken up anew because another
// program wrote it meanwhile. The next pair stays withdrawn, so that the file is saved.
TEST_F(ExerciseWndTest, AWithdrawalTakenBackLeavesThePairInUse) {
    for (const bool changedOnDisk : {false, true}) {
        SCOPED_TRACE(changedOnDisk);
        for (const int number : {0, 1})
            langFile.getLesson(1)->getPair(uint32_t(number))->use = true;
        ASSERT_TRUE(langFile.save(langPath));
        ini->exerciseWords = {{1, 0, 0, 0}, {1, 1, 0, 0}};
        ini->heldWords.clear();
        splits = 0;
        Show();
        dlg->btnRunClick();
        DriveFlight();
        Prio(9)->click();
        Prio(3)->click();
        EXPECT_EQ(ini->exerciseWords[0].prio, 3);
        EXPECT_TRUE(langFile.getLesson(1)->getPair(0)->use);
        EXPECT_FALSE(dlg->langFileChanged) << "nothing is withdrawn any more";
        AnswerAutomatically();
        dlg->timerPresentDelayTimer();
        DriveGraphics();
        ASSERT_EQ(dlg->currentIndex, 1);
        Prio(9)->click();
        if (changedOnDisk) {
            TLangFHandler other;
            ASSERT_TRUE(other.load(langPath));
            other.getLesson(1)->getPair(2)->word2 = "Garten (der)";
            ASSERT_TRUE(other.save(langPath));
        }
        dlg->close();
        TLangFHandler onDisk;
        ASSERT_TRUE(onDisk.load(langPath));
        EXPECT_TRUE(onDisk.getLesson(1)->getPair(0)->use);
        EXPECT_TRUE(onDisk.getLesson(1)->getPair(0)->inExercise);
        EXPECT_FALSE(onDisk.getLesson(1)->getPair(1)->use);
        EXPECT_EQ(onDisk.getLesson(1)->getPair(2)->word2, changedOnDisk ? "Garten (der)" : "Garten");
        EXPECT_EQ(ini->exerciseWords.size(), 0u);
        ASSERT_EQ(ini->heldWords.size(), 1u) << "the pair taken back is held back with its priority";
        EXPECT_EQ(ini->heldWords[0].wordNbr, 0);
        EXPECT_EQ(ini->heldWords[0].prio, 3);
        EXPECT_EQ(splits, 1);
    }
}

TEST_F(ExerciseWndTest, EntriesWithoutTheirPairNeverCrash) {
    ini->autoPresent = false;
    ini->voiceAnswer = true;
    ini->voicePresent = 2;
    ini->exerciseWords = {{7, 1, 3, 0}, {1, 99, 0, 0}, {1, 0, 0, 0}};
    Show();
    for (int i = 0; i < 3; ++i) {
        DriveGraphics();
        EXPECT_EQ(dlg->currentIndex, i);
        if (i < 2) {
            EXPECT_EQ(dlg->currentPair.word1, "");
            EXPECT_EQ(dlg->currentPair.word2, "");
            EXPECT_TRUE(Prio(i == 0 ? 3 : 0)->isChecked());
            Prio(9)->click();
            EXPECT_EQ(ini->exerciseWords[size_t(i)].prio, 9) << "the choice is kept in the list";
        }
        dlg->btnNextClick();
        DriveGraphics();
        dlg->btnNextClick();
    }
    EXPECT_EQ(Table()->topLevelItemCount(), 3);
    EXPECT_EQ(Table()->topLevelItem(0)->text(1), "");

    // The list may shrink under a running exercise (a new start from the main window).
    dlg->close();
    ini->exerciseWords = {{1, 0, 0, 0}, {1, 1, 0, 0}};
    Show();
    DriveGraphics();
    ini->exerciseWords.clear();
    dlg->btnNextClick();
    DriveGraphics();
    Prio(4)->click();
    dlg->btnNextClick();
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::ExerciseEnd);
}

TEST_F(ExerciseWndTest, VoicesPlayOrFallSilentAsThePlayerRules) {
    ini->autoPresent = false;
    ini->voicePresent = 2;
    ini->voiceAnswer = true;
    ini->exerciseWords = {{1, 0, 0, 0}, {1, 2, 0, 0}, {1, 0, 0, 0}};
    Show();
    DriveFlight();
    // A reference below the program folder plays from its native path.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, "aplay");
    EXPECT_EQ(starts[0].arguments,
              QStringList({"-q", QString::fromStdString(appDir + "/LangFiles/house.wav")}));
    dlg->btnNextClick();
    DriveGraphics();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].arguments.last(), QString::fromStdString(appDir + "/LangFiles/haus.wav"));

    // A missing voice file: one warning titled "mediaManager", then silence.
    dlg->btnNextClick();
    DriveGraphics();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "mediaManager");
    EXPECT_EQ(boxes[0].text, MissingFileText(appDir + "/LangFiles/missing.wav"));
    dlg->btnNextClick();
    DriveGraphics();
    dlg->btnNextClick();
    DriveGraphics();
    EXPECT_EQ(dlg->currentIndex, 2);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(starts.size(), 2u);
    dlg->close();

    // A single-space voice name: no warning, no player, and silence afterwards.
    ini->exerciseWords = {{1, 1, 0, 0}, {1, 0, 0, 0}};
    Show();
    DriveFlight();
    dlg->btnNextClick();
    DriveGraphics();
    dlg->btnNextClick();
    DriveGraphics();
    EXPECT_EQ(dlg->currentIndex, 1);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(starts.size(), 2u);
    EXPECT_FALSE(dlg->mediaManager->voiceEnabled);
    dlg->close();

    // "Voice without text": the word is not written until its voice fails.
    ini->voicePresent = 1;
    ini->exerciseWords = {{1, 0, 0, 0}, {1, 1, 0, 0}};
    Show();
    DriveFlight();
    EXPECT_FALSE(dlg->letterWriting) << "the voice played, so the word stays unwritten";
    dlg->btnNextClick();
    DriveGraphics();
    dlg->btnNextClick();
    while (dlg->cardWiping)
        dlg->timerGraphicTimer();
    DriveFlight();
    EXPECT_TRUE(dlg->letterWriting);
    EXPECT_EQ(dlg->writeLine, 1);
    EXPECT_EQ(Timer("timerGraphic")->interval(), 50);
}

TEST_F(ExerciseWndTest, ThePresentedLanguageIsReadForEveryPair) {
    ini->autoPresent = false;
    Show();
    DriveFlight();
    EXPECT_EQ(dlg->currentPair.word1, "house");
    firstLang = false;
    dlg->btnNextClick();
    DriveGraphics();
    dlg->btnNextClick();
    DriveGraphics();
    EXPECT_EQ(dlg->currentPair.word1, "Baum");
    EXPECT_EQ(dlg->currentPair.word2, "tree");
}

TEST_F(ExerciseWndTest, ClosingDuringTheFlightLeavesAFreshStartForTheNextShow) {
    Show();
    dlg->btnRunClick();
    dlg->timerGraphicTimer();
    ASSERT_TRUE(dlg->cardFlying);
    dlg->close();
    EXPECT_FALSE(Timer("timerGraphic")->isActive());
    EXPECT_EQ(dlg->mediaManager, nullptr);
    Show();
    EXPECT_TRUE(Run()->isEnabled());
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::WaitStart);
    EXPECT_EQ(LabelText("wNbrValue"), "0/3");
    EXPECT_TRUE(Table()->isHidden());
}

TEST_F(ExerciseWndTest, TheCardPictureFollowsTheResolution) {
    CopyPictures();
    const struct {
        int ppi;
        QSize card;
    } cases[] = {{96, {290, 140}}, {120, {362, 175}}, {144, {435, 210}}};
    for (const auto& c : cases) {
        SetPixelsPerInchOverride(c.ppi);
        dlg.reset();
        Show();
        EXPECT_EQ(dlg->chosenCardPicture().size(), c.card) << c.ppi;
        EXPECT_EQ(dlg->graphicOutput().cardPicture().size(), c.card) << c.ppi;
        dlg->btnRunClick();
        DriveFlight();
        EXPECT_TRUE(dlg->graphicOutput().cardVisible());
    }
}

TEST_F(ExerciseWndTest, MissingPicturesLeaveAPlainButWorkingWindow) {
    Show();
    EXPECT_TRUE(dlg->chosenCardPicture().isNull());
    EXPECT_EQ(dlg->graphicOutput().cardPicture().size(), QSize(290, 140));
    dlg->btnRunClick();
    DriveFlight();
    EXPECT_TRUE(dlg->graphicOutput().cardVisible());
}

TEST_F(ExerciseWndTest, ShowsCentredAtTheSizeItWasGivenBeforeTheShow) {
    CopyPictures();
    Make();
    const QSize before = dlg->size();
    Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->size(), before) << "the texts of the show resized the fitted window";
    const QRect area = dlg->screen()->availableGeometry();
    // The window frame, unknown before the first show, may shift it by its own width.
    EXPECT_NEAR(dlg->frameGeometry().center().x(), area.center().x(), 4);
    EXPECT_NEAR(dlg->frameGeometry().center().y(), area.center().y(), 4);
}

TEST_F(ExerciseWndTest, ApplyTextsRelabelsEverythingInTheNewLanguage) {
    Show();
    const auto check = [this](const QString& code) {
        EXPECT_EQ(LabelText("labelMode"), code + "48 : ");
        EXPECT_EQ(LabelText("labelState"), code + "49 : ");
        EXPECT_EQ(LabelText("labelWNbr"), code + "50 : ");
        EXPECT_EQ(dlg->windowTitle(), code + "51 - English/German");
        EXPECT_EQ(Child<QGroupBox>("prioBox")->title(), " " + code + "52 ");
        for (int p = 0; p < 10; ++p)
            EXPECT_EQ(Prio(p)->text(), code + QString::number(53 + p));
        EXPECT_EQ(Run()->text(), code + "63");
        EXPECT_EQ(Stop()->text(), code + "64");
        EXPECT_EQ(Next()->text(), code + "65");
        EXPECT_EQ(Run()->toolTip(), code + "66");
        EXPECT_EQ(Stop()->toolTip(), code + "66");
        EXPECT_EQ(Next()->toolTip(), code + "67");
        EXPECT_EQ(LabelText("modeValue"), code + "27");
        EXPECT_EQ(LabelText("stateValue"), code + "72");
    };
    check("EN");
    ASSERT_TRUE(texts.SetLanguage("DE"));
    dlg->ApplyTexts();
    check("DE");
    EXPECT_EQ(HelpContextOf(Child<QGroupBox>("prioBox")), 5);
}

TEST_F(ExerciseWndTest, StopWhileTheAnswerIsSpokenStopsTheRun) {
    // The player lets window events run while it speaks (the in-process one to the sound's
    // end), so a Stop or Space can come in the middle of the answer's voice.
    ini->voiceAnswer = true;
    const struct {
        const char* what;
        bool bySpace;
    } cases[] = {{"the Stop button", false}, {"Space on the priority button", true}};
    for (const auto& c : cases) {
        Show();
        dlg->btnRunClick();
        DriveFlight();
        duringPlay = [this, &c] {
            if (c.bySpace)
                QTest::keyClick(Prio(0), Qt::Key_Space);
            else
                QTest::mouseClick(Stop(), Qt::LeftButton);
        };
        AnswerAutomatically();
        EXPECT_EQ(PlayedNames(starts).last(), "haus.wav") << c.what;
        EXPECT_EQ(dlg->runState, TExerciseDlg::Stopped) << c.what;
        EXPECT_EQ(LabelText("stateValue"), "EN72") << c.what;
        EXPECT_FALSE(Timer("timerPresentDelay")->isActive()) << c.what << ": the run went on";
        EXPECT_TRUE(dlg->presentTimerWasOn) << c.what;
        EXPECT_TRUE(Run()->isEnabled()) << c.what;

        // Start goes on at once with the next pair, as after any pause in a delay.
        dlg->btnRunClick();
        EXPECT_EQ(dlg->currentIndex, 1) << c.what;
        EXPECT_TRUE(dlg->cardWiping) << c.what;
        dlg->close();
    }
}

TEST_F(ExerciseWndTest, ANextAsTheAnswersVoiceStartsGoesOnWithoutIt) {
    ini->autoPresent = false;
    ini->voicePresent = 2;
    ini->voiceAnswer = true;
    ini->exerciseWords = {{1, 0, 0, 0}, {1, 3, 0, 0}};
    Show();
    DriveFlight();
    dlg->btnNextClick();
    ASSERT_TRUE(dlg->letterWriting);
    // A Next the window handles only when the answer's voice lets events run.
    QMetaObject::invokeMethod(dlg.get(), &TExerciseDlg::btnNextClick, Qt::QueuedConnection);
    DriveGraphics();
    EXPECT_EQ(dlg->currentIndex, 1);
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::RevealAnswer);
    EXPECT_EQ(PlayedNames(starts).join(' ').toStdString(), "house.wav dog.wav")
        << "only the questions are spoken; the answers belong to pairs no longer on the card";
}

TEST_F(ExerciseWndTest, ComingBackToTheWindowKeepsARunningDelaysTime) {
    // The learner lengthens a delay in the settings while it runs and comes back to the window.
    const struct {
        const char* timer;
        int32_t TAppIniFile::*setting;
        bool afterTheAnswer;
    } cases[] = {{"timerAnswerDelay", &TAppIniFile::delayAnswer, false},
                 {"timerPresentDelay", &TAppIniFile::delayPresent, true}};
    for (const auto& c : cases) {
        ini->delayAnswer = 5;
        ini->delayPresent = 5;
        Show();
        dlg->btnRunClick();
        DriveFlight();
        if (c.afterTheAnswer)
            AnswerAutomatically();
        QTimer* delay = Timer(c.timer);
        ASSERT_TRUE(delay->isActive()) << c.timer;

        (*ini).*c.setting = 20;
        dlg->formActivate();
        EXPECT_TRUE(delay->isActive()) << c.timer;
        // Far below the new 20 s, whatever the slack of a coarse timer.
        EXPECT_LT(delay->remainingTime(), 10000) << c.timer << ": the delay started anew";

        // The new length holds from the delay's next start, two delays on.
        for (int i = 0; i < 2; ++i) {
            if (Timer("timerAnswerDelay")->isActive())
                dlg->timerAnswerDelayTimer();
            else
                dlg->timerPresentDelayTimer();
            DriveGraphics();
        }
        ASSERT_TRUE(delay->isActive()) << c.timer;
        EXPECT_EQ(delay->interval(), 20000) << c.timer;
        dlg->close();
    }
}

TEST_F(ExerciseWndTest, PrioritiesWaitWhileACardLeavesOrArrives) {
    // While the old card is wiped the next pair is already the current entry; while the new
    // card flies in it has not been seen. A choice then must not land on it.
    ini->autoPresent = false;
    const struct {
        const char* what;
        bool duringFlight;
        bool byDigit;
    } cases[] = {{"click during the wipe", false, false},
                 {"digit during the wipe", false, true},
                 {"click during the flight", true, false},
                 {"digit during the flight", true, true}};
    for (const auto& c : cases) {
        ini->exerciseWords = {{1, 0, 0, 0}, {1, 1, 0, 0}};
        Show();
        const auto choose = [this, &c](int p) {
            if (c.byDigit)
                QTest::keyClick(dlg.get(), Qt::Key(Qt::Key_0 + p));
            else
                QTest::mouseClick(Prio(p), Qt::LeftButton);
        };
        QGroupBox* prioBox = Child<QGroupBox>("prioBox");
        DriveFlight();
        dlg->btnNextClick();
        DriveGraphics();
        dlg->btnNextClick();
        ASSERT_TRUE(dlg->cardWiping) << c.what;
        if (c.duringFlight) {
            while (dlg->cardWiping)
                dlg->timerGraphicTimer();
            ASSERT_TRUE(dlg->cardFlying) << c.what;
        }
        EXPECT_FALSE(prioBox->isEnabled()) << c.what;
        choose(5);
        EXPECT_EQ(ini->exerciseWords[0].prio, 0) << c.what;
        EXPECT_EQ(ini->exerciseWords[1].prio, 0) << c.what << ": the unseen pair got the choice";

        DriveGraphics();
        EXPECT_TRUE(prioBox->isEnabled()) << c.what;
        EXPECT_TRUE(Prio(0)->isChecked()) << c.what;
        choose(5);
        EXPECT_EQ(ini->exerciseWords[1].prio, 5) << c.what;
        EXPECT_EQ(ini->exerciseWords[0].prio, 0) << c.what;
        dlg->close();
    }
}

TEST_F(ExerciseWndTest, DigitKeysChooseThePriorityOfThePairOnTheCard) {
    Show();
    QTest::keyClick(dlg.get(), Qt::Key_4);
    EXPECT_EQ(ini->exerciseWords[0].prio, 0) << "no card yet";
    dlg->btnRunClick();
    DriveFlight();

    // Typed where the keys go during the run: the focused priority button, the window, the
    // number pad. Every digit from 1 to 9 and back to 0.
    const struct {
        int priority;
        Qt::KeyboardModifier modifier;
    } cases[] = {{1, Qt::NoModifier},     {2, Qt::KeypadModifier}, {3, Qt::NoModifier}, {4, Qt::NoModifier},
                 {5, Qt::KeypadModifier}, {6, Qt::NoModifier},     {7, Qt::NoModifier}, {8, Qt::NoModifier},
                 {9, Qt::NoModifier},     {0, Qt::KeypadModifier}};
    int shown = 0;
    for (const auto& c : cases) {
        QWidget* target = c.priority % 2 == 0 ? static_cast<QWidget*>(dlg.get()) : Prio(shown);
        QTest::keyClick(target, Qt::Key(Qt::Key_0 + c.priority), c.modifier);
        EXPECT_EQ(ini->exerciseWords[0].prio, c.priority);
        EXPECT_TRUE(Prio(c.priority)->isChecked()) << c.priority;
        if (c.priority == 9) {
            EXPECT_TRUE(dlg->langFileChanged) << "9 withdrew the pair, as its button does";
            EXPECT_FALSE(langFile.getLesson(1)->getPair(0)->use);
        }
        shown = c.priority;
    }
    EXPECT_FALSE(dlg->langFileChanged) << "0 came last and took the withdrawal back";
    EXPECT_TRUE(langFile.getLesson(1)->getPair(0)->use);
    EXPECT_EQ(ini->exerciseWords[1].prio, 0);

    // In the table at the end the digits are the priority of the selected row.
    ini->exerciseWords = {{1, 1, 0, 0}, {1, 2, 0, 0}};
    dlg->close();
    Show();
    dlg->btnRunClick();
    for (int i = 0; i < 2; ++i) {
        DriveGraphics();
        AnswerAutomatically();
        dlg->timerPresentDelayTimer();
    }
    ASSERT_FALSE(Table()->isHidden());
    Table()->setCurrentItem(Table()->topLevelItem(0));
    QTest::keyClick(Table(), Qt::Key_7);
    EXPECT_EQ(ini->exerciseWords[0].prio, 7);
    EXPECT_TRUE(Prio(7)->isChecked());
    EXPECT_EQ(ini->exerciseWords[1].prio, 0);
    EXPECT_TRUE(Table()->topLevelItem(0)->isSelected()) << "the digit searched the table";
}

// Escape leaves the window as its close button does: during a card's flight, from a priority
// button, and from the table at the end.
TEST_F(ExerciseWndTest, EscapeClosesTheWindowWhereverTheFocusIs) {
    ini->exerciseWords = {{1, 1, 0, 0}, {1, 2, 0, 0}};
    for (const int where : {0, 1, 2}) {
        Show();
        dlg->btnRunClick();
        QWidget* target = dlg.get();
        if (where == 1) {
            DriveFlight();
            target = Prio(0);
        } else if (where == 2) {
            for (int i = 0; i < 2; ++i) {
                DriveGraphics();
                AnswerAutomatically();
                dlg->timerPresentDelayTimer();
            }
            ASSERT_FALSE(Table()->isHidden());
            target = Table();
        }
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(dlg->isVisible()) << where;
    }
}

// Sides without a recording are spoken by synthesis in their language's voice: the synthesized
// sound is played like a recording, cached, and only when no voice fits does the old rule of a
// missing recording hold.
TEST_F(ExerciseWndTest, SidesWithoutARecordingAreSpokenBySynthesis) {
    ini->speakWithoutRecording = true;
    ini->autoPresent = false;
    ini->voicePresent = 1;
    ini->voiceAnswer = true;
    // "tree"/"Baum" has blank references, "garden" a missing one and a blank answer.
    ini->exerciseWords = {{1, 1, 0, 0}, {1, 2, 0, 0}, {1, 1, 0, 0}};
    Show();
    DriveFlight();
    ASSERT_EQ(starts.size(), 1u) << "the presented word was not spoken";
    const QString tree = starts[0].arguments.last();
    EXPECT_TRUE(tree.endsWith(".wav"));
    // The test's program folder is a portable copy, which keeps the spoken words beside it.
    const QString speechFolder = QString::fromStdString(appDir) + "/cache/speech/";
    EXPECT_TRUE(tree.startsWith(speechFolder)) << tree.toStdString();
    EXPECT_GT(WaveDurationMs(tree.toStdString()), 100);
    EXPECT_TRUE(dlg->graphicOutput().writtenRows(1).empty()) << "voice only: the word is not written";
    dlg->btnNextClick();
    DriveGraphics();
    EXPECT_EQ(dlg->graphicOutput().writtenRows(2), std::vector<std::string>{"Baum"});
    ASSERT_EQ(starts.size(), 2u) << "the answer was not spoken";
    EXPECT_NE(starts[1].arguments.last(), tree);

    // A missing recording is spoken by synthesis too, without a warning.
    dlg->btnNextClick();
    DriveGraphics();
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_TRUE(starts[2].arguments.last().startsWith(speechFolder));

    // The same word again comes from the cache: the same file.
    dlg->btnNextClick();
    DriveGraphics();
    dlg->btnNextClick();
    DriveGraphics();
    ASSERT_GE(starts.size(), 5u);
    EXPECT_EQ(starts[4].arguments.last(), tree);
    EXPECT_TRUE(dlg->mediaManager->voiceEnabled);
}

TEST_F(ExerciseWndTest, WithoutAVoiceForTheLanguageAMissingRecordingStillSilences) {
    ini->speakWithoutRecording = true;
    ini->autoPresent = false;
    ini->voicePresent = 2;
    ini->voiceAnswer = true;
    langFile.setLanguages("Martian", "German");
    ini->exerciseWords = {{1, 2, 0, 0}, {1, 0, 0, 0}};
    Show();
    DriveFlight();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, MissingFileText(appDir + "/LangFiles/missing.wav"));
    EXPECT_FALSE(dlg->mediaManager->voiceEnabled);
    EXPECT_TRUE(starts.empty());

    // A voice the learner switched off in the file: the same.
    dlg->close();
    boxes.clear();
    langFile.setLanguages("English", "German");
    langFile.fileHeader.setValue("Voice1", "none");
    Show();
    DriveFlight();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(starts.empty());
}

// ---- Practising by days ---------------------------------------------------------------------

// The entries as the settings file writes them, the filler mark after them.
std::vector<std::string> EntryTexts(const ArrayWordData& words) {
    std::vector<std::string> texts;
    for (const rWordData& entry : words)
        texts.push_back(ExerciseWordText(entry) + (entry.filler != 0 ? "+" : ""));
    return texts;
}

class ExerciseWndDays : public ExerciseWndTest {
protected:
    void SetUp() override {
        ExerciseWndTest::SetUp();
        DayClock::Set([this] { return now; });
        logPath = appDir + "/LangFiles/test.lexlog";
    }
    // The day's practice of the entries in the direction, with the reviews the log holds.
    void Practise(ArrayWordData words, int direction = 1) {
        DaySchedule::TDayPractice practice;
        practice.words = std::move(words);
        practice.histories = ReviewLog::Replay(ReviewLog::Read(logPath));
        practice.logPath = logPath;
        practice.direction = direction;
        if (!dlg)
            Make();
        dlg->SetDayPractice(std::move(practice));
    }
    QPushButton* Grade(int g) { return Child<QPushButton>(("btnGrade" + std::to_string(g)).c_str()); }
    QStringList GradeCaptions() {
        QStringList captions;
        for (int g = 1; g <= 4; ++g)
            captions << Grade(g)->text();
        return captions;
    }
    // From a landed card in manual mode: the answer shown and written, the run waiting for the grade.
    void RevealByHand() {
        ASSERT_EQ(dlg->exerciseStep, TExerciseDlg::RevealAnswer);
        QTest::keyClick(dlg.get(), Qt::Key_Return);
        DriveGraphics();
        ASSERT_EQ(dlg->exerciseStep, TExerciseDlg::AwaitGrade);
    }
    std::vector<TLogLine> Log() { return ReviewLog::Read(logPath); }

    // 2027-01-15 08:00 UTC, far from midnight in every zone that matters here.
    double now = 1800000000;
    std::string logPath;
};

TEST_F(ExerciseWndDays, GradesByButtonsAndKeysGoToTheLogAndAgainComesBack) {
    ini->autoPresent = false;
    ini->showTable = false;
    ini->heldWords = {{2, 0, 3, 0}};
    const ArrayWordData classic = ini->exerciseWords;
    Practise({{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 0, 0}});
    Show();
    EXPECT_FALSE(Child<QGroupBox>("gradeBox")->isHidden());
    EXPECT_FALSE(Child<QGroupBox>("gradeBox")->isEnabled());
    EXPECT_EQ(GradeCaptions(), (QStringList{"EN165", "EN166", "EN167", "EN168"}));
    QGroupBox* prioBox = Child<QGroupBox>("prioBox");
    EXPECT_FALSE(Prio(3)->isEnabledTo(prioBox)) << "holding back by runs means nothing by days";
    EXPECT_TRUE(Prio(9)->isEnabledTo(prioBox));
    EXPECT_TRUE(Prio(0)->isEnabledTo(prioBox));
    DriveFlight();
    EXPECT_FALSE(dlg->formKeyDown(Qt::Key_3)) << "no grade before the answer";
    RevealByHand();
    EXPECT_TRUE(Child<QGroupBox>("gradeBox")->isEnabled());
    EXPECT_FALSE(Next()->isEnabled()) << "the run waits for the grade";
    // A new pair: Again and Hard bring it back tomorrow, Good in 3 days, Easy in 16.
    EXPECT_EQ(GradeCaptions(),
              (QStringList{"EN165 · 1 EN169", "EN166 · 1 EN169", "EN167 · 3 EN169", "EN168 · 16 EN169"}));
    now += 4.5;
    QTest::mouseClick(Grade(3), Qt::LeftButton);
    EXPECT_EQ(GradeCaptions(), (QStringList{"EN165", "EN166", "EN167", "EN168"}));
    DriveGraphics();
    EXPECT_EQ(dlg->currentPair.word1, "tree");
    RevealByHand();
    QTest::keyClick(dlg.get(), Qt::Key_1);
    DriveGraphics();
    EXPECT_EQ(LabelText("wNbrValue"), "3/4") << "the pair graded Again joined the run";
    EXPECT_EQ(dlg->currentPair.word1, "garden");
    RevealByHand();
    QTest::keyClick(dlg.get(), Qt::Key_4);
    DriveGraphics();
    EXPECT_EQ(dlg->currentPair.word1, "tree");
    RevealByHand();
    // Graded Again minutes ago: every grade now brings it back tomorrow at the earliest.
    EXPECT_EQ(Grade(1)->text(), "EN165 · 1 EN169");
    QTest::keyClick(dlg.get(), Qt::Key_3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "EN68");
    EXPECT_FALSE(dlg->isVisible());

    const std::vector<TLogLine> log = Log();
    ASSERT_EQ(log.size(), 4u);
    const std::vector<std::pair<std::string, int>> graded = {
        {"house", 3}, {"tree", 1}, {"garden", 4}, {"tree", 3}};
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].word1, graded[i].first);
        EXPECT_EQ(log[i].grade, graded[i].second);
        EXPECT_EQ(log[i].direction, 1);
        EXPECT_EQ(log[i].lesson, 1);
    }
    EXPECT_EQ(log[0].word2, "Haus");
    EXPECT_EQ(log[0].time, ReviewLog::TimeText(1800000004));
    EXPECT_DOUBLE_EQ(log[0].seconds, 4.5);
    // The settings' lists stay as they were.
    EXPECT_EQ(EntryTexts(ini->exerciseWords), EntryTexts(classic));
    EXPECT_EQ(EntryTexts(ini->heldWords), (std::vector<std::string>{"2-0-3"}));
    EXPECT_EQ(splits, 0);
}

TEST_F(ExerciseWndDays, TheAutomaticRunWaitsForTheGradeAndARetiredPairGoesOnWithNext) {
    Practise({{1, 0, 0, 0}, {1, 1, 0, 0}});
    Show();
    QTest::mouseClick(Run(), Qt::LeftButton);
    DriveFlight();
    AnswerAutomatically();
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::AwaitGrade);
    EXPECT_FALSE(Timer("timerPresentDelay")->isActive());
    EXPECT_FALSE(Next()->isEnabled());
    QTest::keyClick(dlg.get(), Qt::Key_9);
    EXPECT_TRUE(Next()->isEnabled()) << "a retired pair needs no grade";
    QTest::mouseClick(Next(), Qt::LeftButton);
    DriveGraphics();
    EXPECT_EQ(dlg->currentPair.word1, "tree");
    AnswerAutomatically();
    QTest::mouseClick(Grade(2), Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(Table()->isHidden());
    dlg->close();

    const std::vector<TLogLine> log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].word1, "tree");
    EXPECT_EQ(log[0].grade, 2);
    TLangFHandler onDisk;
    ASSERT_TRUE(onDisk.load(langPath));
    EXPECT_FALSE(onDisk.getLesson(1)->getPair(0)->use);
    EXPECT_EQ(EntryTexts(ini->exerciseWords), (std::vector<std::string>{"1-0-0", "1-1-0", "1-2-0"}));
    EXPECT_EQ(splits, 0);
}

TEST_F(ExerciseWndDays, TheIntervalsFollowThePairsReviewsInItsDirection) {
    // house was graded Good three days ago, with the first language presented.
    TLogLine earlier;
    earlier.time = ReviewLog::TimeText(1800000000 - 3 * 86400);
    earlier.lesson = 1;
    earlier.word1 = "house";
    earlier.word2 = "Haus";
    earlier.grade = 3;
    ASSERT_TRUE(ReviewLog::Append(logPath, earlier));
    ini->autoPresent = false;
    for (const int direction : {1, 2}) {
        SCOPED_TRACE(direction);
        Practise({{1, 0, 0, 0}}, direction);
        Show();
        DriveFlight();
        EXPECT_EQ(dlg->currentPair.word1, direction == 1 ? "house" : "Haus");
        RevealByHand();
        EXPECT_EQ(
            GradeCaptions(),
            direction == 1
                ? (QStringList{"EN165 · 1 EN169", "EN166 · 5 EN169", "EN167 · 11 EN169", "EN168 · 26 EN169"})
                : (QStringList{"EN165 · 1 EN169", "EN166 · 1 EN169", "EN167 · 3 EN169", "EN168 · 16 EN169"}));
        QTest::mouseClick(Grade(3), Qt::LeftButton);
        dlg->close();
    }
    const std::vector<TLogLine> log = Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].direction, 2);
    EXPECT_EQ(log[2].word1, "house") << "the log keeps the file's order of the words";
}

TEST_F(ExerciseWndDays, ALogThatRefusesTheGradeIsReportedOnceAndTheRunGoesOn) {
    ini->autoPresent = false;
    Practise({{1, 0, 0, 0}, {1, 1, 0, 0}});
    dlg->SetDayPractice([&] {
        DaySchedule::TDayPractice practice = *dlg->DayPractice();
        practice.logPath = appDir + "/no such folder/test.lexlog";
        return practice;
    }());
    Show();
    DriveFlight();
    RevealByHand();
    QTest::keyClick(dlg.get(), Qt::Key_3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "EN173\r\n" + appDir + "/no such folder/test.lexlog");
    DriveGraphics();
    RevealByHand();
    QTest::keyClick(dlg.get(), Qt::Key_3);
    EXPECT_EQ(boxes.size(), 2u) << "only the end of the run speaks again";
}

// Runs through with-pulse.sh (see NullSinkServer.h): the voices really play in-process, holding
// the window in the player's wait as on a desktop.
class ExerciseWndPulse : public ExerciseWndTest {
protected:
    void SetUp() override {
        if (const std::string why = missingNullSink(); !why.empty())
            GTEST_SKIP() << why;
        ExerciseWndTest::SetUp();
        // The shipped test sound makes the in-process way available and is every voice here.
        const QString sound = QStringLiteral(LEX_FIXTURES_DIR "/../../data/sounds/test.wav");
        QDir(dir.path()).mkpath("sounds");
        ASSERT_TRUE(QFile::copy(sound, dir.path() + "/sounds/test.wav"));
        for (const char* voice : {"house", "haus", "dog", "hund"}) {
            const QString path = dir.path() + "/LangFiles/" + voice + ".wav";
            QFile::remove(path);
            ASSERT_TRUE(QFile::copy(sound, path));
        }
    }
    void Show() {
        ExerciseWndTest::Show();
        ASSERT_FALSE(dlg->mediaManager->useExternalPlayer);
    }
};

TEST_F(ExerciseWndPulse, StopWhileTheAnswerIsSpokenStopsTheRun) {
    ini->voiceAnswer = true;
    Show();
    dlg->btnRunClick();
    DriveFlight();
    // The click comes from the window's event loop while the player waits for the sound's end.
    bool stoppedDuringTheVoice = false;
    QTimer::singleShot(50, dlg.get(), [&] {
        stoppedDuringTheVoice = dlg->exerciseStep == TExerciseDlg::NextPair;
        QTest::mouseClick(Stop(), Qt::LeftButton);
    });
    AnswerAutomatically();
    ASSERT_TRUE(stoppedDuringTheVoice) << "the Stop did not come during the voice";
    EXPECT_TRUE(dlg->mediaManager->voiceEnabled) << "the voice did not play";
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(dlg->runState, TExerciseDlg::Stopped);
    EXPECT_FALSE(Timer("timerPresentDelay")->isActive()) << "the run went on";
    EXPECT_TRUE(dlg->presentTimerWasOn);
}

TEST_F(ExerciseWndPulse, ANextAsTheAnswersVoiceStartsGoesOnWithoutIt) {
    // The next pair's answer voice is missing: a warning about it before its question would
    // show that it was about to be spoken.
    QFile::remove(dir.path() + "/LangFiles/hund.wav");
    ini->autoPresent = false;
    ini->voicePresent = 2;
    ini->voiceAnswer = true;
    ini->exerciseWords = {{1, 0, 0, 0}, {1, 3, 0, 0}};
    Show();
    DriveFlight();
    dlg->btnNextClick();
    QMetaObject::invokeMethod(dlg.get(), &TExerciseDlg::btnNextClick, Qt::QueuedConnection);
    DriveGraphics();
    EXPECT_EQ(dlg->currentIndex, 1);
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::RevealAnswer);
    EXPECT_TRUE(boxes.empty()) << "the next pair's answer was about to be spoken";
    EXPECT_TRUE(dlg->mediaManager->voiceEnabled) << "the next pair's question was not spoken";
    EXPECT_TRUE(starts.empty());
}

TEST_F(ExerciseWndPulse, APairWithoutRecordingsIsSpokenThenItsAnswerWritten) {
    ini->speakWithoutRecording = true;
    ini->autoPresent = false;
    ini->voicePresent = 1;
    ini->voiceAnswer = true;
    ini->exerciseWords = {{1, 1, 0, 0}};
    Show();
    DriveFlight();
    // The voice played in-process to its end before the run went on.
    EXPECT_TRUE(dlg->mediaManager->voiceEnabled);
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::RevealAnswer);
    dlg->btnNextClick();
    DriveGraphics();
    EXPECT_EQ(dlg->graphicOutput().writtenRows(2), std::vector<std::string>{"Baum"});
    EXPECT_TRUE(dlg->mediaManager->voiceEnabled) << "the answer's voice did not play";
    EXPECT_TRUE(boxes.empty());
}

} // namespace
