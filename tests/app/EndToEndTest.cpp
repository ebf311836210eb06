// SPDX-License-Identifier: GPL-3.0-or-later
// From an empty program to a practised language file, through the windows as a user goes: the
// main window opens the exercise editor, which makes a new language file with two lessons in
// the lesson editor and saves it below LangFiles; the main window starts an exercise on it, a
// pair is withdrawn in the exercise window, and what the program leaves on disk is checked.
// The dialogs run modally with exec() as in the program; each is answered from inside its own
// event loop. Message boxes and file dialogs are scripted; the graphic timer is driven by hand.
#include "ChildNamed.h"
#include "MainWnd.h"
#include "ModalAnswer.h"

#include "QtText.h"
#include "EditExercise.h"
#include "EditLesson.h"
#include "ExerciseWnd.h"
#include "GeneralUtil.h"
#include "LangFHandler.h"
#include "MMediaManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Settings as a new user has them: no language file, no lessons, no exercise yet.
const char* const kEmptySettings = "[Exercise]\r\n"
                                   "\r\n"
                                   "[AvailableUnits]\r\n"
                                   "NbrUnits=0\r\n"
                                   "\r\n"
                                   "[ExerciseWords]\r\n"
                                   "NbrWords=0\r\n"
                                   "\r\n"
                                   "[GeneralProperty]\r\n"
                                   "AutoPresent=True\r\n"
                                   "VoiceAnswer=True\r\n"
                                   "LetterAnswer=False\r\n"
                                   "DelayPresent=4\r\n"
                                   "DelayAnswer=4\r\n"
                                   "VoicePresent=2\r\n"
                                   "ShowTable=True\r\n"
                                   "\r\n"
                                   "[Application]\r\n"
                                   "Language=EN\r\n";

struct Lesson {
    std::vector<std::pair<QString, QString>> words;
};
// Lesson 1 and lesson 2 as the user types them; the umlaut travels through the code page.
const Lesson kLessons[] = {
    {{{"house", "Haus"}, {"door", QStringLiteral("T\u00fcr")}, {"window", "Fenster"}}},
    {{{"tree", "Baum"}, {"garden", "Garten"}}},
};


// Types the text key by key; QTest::keyClicks knows ASCII letters only.
void typeText(QWidget* field, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

std::string readFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll().replace("\r\n", "\n").toStdString();
}

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        appDir = QFile::encodeName(dir.path()).toStdString();
        for (const char* name : {"Text.Db", "Default.Bmp"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(LEX_RUNTIME_DIR "/") + name, dir.filePath(name))) << name;
        QDir(dir.path()).mkpath("pictures");
        const QDir pictures(QStringLiteral(LEX_RUNTIME_DIR "/pictures"));
        for (const QString& name : pictures.entryList(QDir::Files))
            QFile::copy(pictures.filePath(name), dir.filePath("pictures/" + name));
        QFile ini(dir.filePath("Lexarium.Ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(kEmptySettings);
        ini.close();

        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            messages.push_back(r.caption + ": " + r.text);
            return int(IDNO);
        });
        SetFileDialogHandler([this](const FileDialogRequest& r) {
            fileDialogs.push_back(r);
            return chosenFile;
        });
        SetHelpHandler([](const QString&) {});
        MediaManagerTesting::SetExternalStarter([this](const QString&, const QStringList& arguments) {
            playerStarts.push_back(arguments.last());
            return true;
        });
    }
    void TearDown() override {
        window.reset();
        SetMessageBoxHandler({});
        SetFileDialogHandler({});
        SetHelpHandler({});
        MediaManagerTesting::SetExternalStarter({});
    }

    // In the lesson editor: a row per pair, each word typed into its field after a click into
    // it, then Save. The field being typed in when Save is clicked is applied by the Save.
    static void typeLessonAndSave(TeditLessonDlg& editor, const Lesson& lesson) {
        QApplication::setActiveWindow(&editor);
        for (const auto& [word1, word2] : lesson.words) {
            QTest::mouseClick(editor.btnAddEntry, Qt::LeftButton);
            QTest::mouseClick(editor.editWord1, Qt::LeftButton);
            typeText(editor.editWord1, word1);
            QTest::mouseClick(editor.editWord2, Qt::LeftButton);
            typeText(editor.editWord2, word2);
        }
        QTest::mouseClick(editor.btnSafe, Qt::LeftButton);
    }

    // In the exercise editor: a new language file English - German with the two lessons, which
    // come ticked, saved under the scripted name, and the editor accepted.
    void makeLanguageFile(TEditExerciseDlg& d) {
        QApplication::setActiveWindow(&d);
        QTest::mouseClick(d.btnNewLangFile, Qt::LeftButton);
        EXPECT_TRUE(d.isNewLangFile());
        EXPECT_EQ(QApplication::focusWidget(), d.editLang1);
        EXPECT_FALSE(d.btnNewLesson->isEnabled()) << "a lesson needs both language names first";
        // Leaving each field with Tab takes its name.
        typeText(d.editLang1, "English");
        QTest::keyClick(d.editLang1, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), d.editLang2);
        typeText(d.editLang2, "German");
        QTest::keyClick(d.editLang2, Qt::Key_Tab);
        EXPECT_EQ(d.editFileName->text(), "Eng_Ger");
        ASSERT_TRUE(d.btnNewLesson->isEnabled());

        for (const Lesson& lesson : kLessons) {
            ModalAnswer<TeditLessonDlg> lessonEditor(
                [&lesson](TeditLessonDlg& e) { typeLessonAndSave(e, lesson); });
            QTest::mouseClick(d.btnNewLesson, Qt::LeftButton);
            EXPECT_TRUE(lessonEditor.seen);
        }
        ASSERT_EQ(d.lessonList->topLevelItemCount(), 2);
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(d.lessonAt(row)->number, row + 1);
            EXPECT_EQ(d.lessonAt(row)->pairCount(), int(kLessons[row].words.size()));
            EXPECT_TRUE(d.isTicked(row)) << "the lessons of a new file come ticked";
        }

        chosenFile = dir.filePath("LangFiles/Eng_Ger/english_german.lang");
        QTest::mouseClick(d.btnSaveLangfileAs, Qt::LeftButton);
        ASSERT_EQ(fileDialogs.size(), 1u);
        EXPECT_EQ(fileDialogs[0].kind, FileDialogRequest::Save);
        EXPECT_EQ(fileDialogs[0].directory, dir.filePath("LangFiles/Eng_Ger"));
        EXPECT_EQ(fileDialogs[0].fileName, "Eng_Ger.lang");
        EXPECT_TRUE(QFile::exists(chosenFile));
        EXPECT_EQ(d.editFileName->text(), "english_german");
        QTest::mouseClick(d.btnSave, Qt::LeftButton);
    }

    // Runs the exercise window from Start until the first card has landed with its word. The
    // window takes the automatic mode from the settings when it becomes active, as the window
    // system makes it after the show.
    void runToTheFirstCard(TExerciseDlg& exercise) {
        QApplication::setActiveWindow(&exercise);
        EXPECT_EQ(exercise.autoMode, 1);
        QTest::mouseClick(ChildNamed<QToolButton>(&exercise, "btnRun"), Qt::LeftButton);
        int steps = 0;
        while ((exercise.cardFlying || exercise.cardWiping || exercise.letterWriting) && steps < 1000) {
            exercise.timerGraphicTimer();
            ++steps;
        }
        ASSERT_LT(steps, 1000) << "the card never landed";
        ASSERT_EQ(exercise.currentIndex, 0);
        EXPECT_TRUE(exercise.graphicOutput().cardVisible());
        EXPECT_EQ(exercise.exerciseStep, TExerciseDlg::RevealAnswer);
        EXPECT_TRUE(ChildNamed<QTimer>(&exercise, "timerAnswerDelay")->isActive());
        EXPECT_FALSE(exercise.currentPair.word1.empty());
    }

    QTemporaryDir dir;
    std::string appDir;
    std::unique_ptr<tMainWindow> window;
    std::vector<std::string> messages;
    std::vector<FileDialogRequest> fileDialogs;
    // The files the players were started with.
    std::vector<QString> playerStarts;
    QString chosenFile;
};

TEST_F(EndToEndTest, NewLanguageFileIsPractisedAndAWithdrawnPairStaysWithdrawn) {
    window = std::make_unique<tMainWindow>(appDir);
    ASSERT_TRUE(window->iniFound());
    window->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->isVisible());
    EXPECT_FALSE(ChildNamed<QToolButton>(window.get(), "btnExerciseRun")->isEnabled());
    EXPECT_EQ(ChildNamed<QLabel>(window.get(), "labelSelUnits")->text(), "Lesson : none selected");

    // The exercise editor, opened from the main window, makes the language file.
    {
        ModalAnswer<TEditExerciseDlg> editor([this](TEditExerciseDlg& d) { makeLanguageFile(d); });
        QTest::mouseClick(ChildNamed<QToolButton>(window.get(), "btnEditExercise"), Qt::LeftButton);
        ASSERT_TRUE(editor.seen);
    }
    EXPECT_EQ(ChildNamed<QLabel>(window.get(), "labelLangFile")->text(), "English - German");
    EXPECT_EQ(ChildNamed<QLabel>(window.get(), "labelSelUnits")->text(), "Lesson : 1,2");
    EXPECT_EQ(ChildNamed<QRadioButton>(window.get(), "rbtnFirstLang")->text(), "English");
    EXPECT_EQ(ChildNamed<QRadioButton>(window.get(), "rbtnSecondLang")->text(), "German");
    ASSERT_TRUE(ChildNamed<QToolButton>(window.get(), "btnExerciseRun")->isEnabled());

    // The exercise, started from the main window, walks through all pairs of both lessons.
    QTest::mouseClick(ChildNamed<QToolButton>(window.get(), "btnExerciseRun"), Qt::LeftButton);
    TExerciseDlg* exercise = window->ExerciseWindow();
    ASSERT_NE(exercise, nullptr);
    ASSERT_TRUE(exercise->isVisible());
    ASSERT_EQ(window->AppIniFile()->exerciseWords.size(), 5u);
    runToTheFirstCard(*exercise);
    const rWordData withdrawn = window->AppIniFile()->exerciseWords[0];
    const TWordPear* shown = window->GetLangFileHandler()
                                 ->getLesson(uint32_t(withdrawn.unitNbr))
                                 ->getPair(uint32_t(withdrawn.wordNbr));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(exercise->currentPair.word1, shown->word1) << "English is presented";

    // Clicked on its round mark: the button is as wide as the longest caption of the group.
    QRadioButton* notMoreUse = ChildNamed<QRadioButton>(exercise, "rbPrio9");
    QTest::mouseClick(notMoreUse, Qt::LeftButton, {}, QPoint(6, notMoreUse->height() / 2));
    EXPECT_EQ(window->AppIniFile()->exerciseWords[0].prio, 9);
    exercise->close();
    EXPECT_FALSE(exercise->isVisible());
    window->close();
    EXPECT_FALSE(window->isVisible());
    window.reset();

    EXPECT_TRUE(messages.empty()) << messages.front();
    // No pair has a voice file: the words were spoken by synthesis, from the cache, which this
    // portable copy keeps beside the program.
    ASSERT_FALSE(playerStarts.empty());
    for (const QString& played : playerStarts)
        EXPECT_TRUE(played.startsWith(QString::fromStdString(appDir) + "/cache/speech/")) << played.toStdString();

    // The language file: both lessons as typed, the withdrawn pair out of use, the others in.
    TLangFHandler saved;
    ASSERT_TRUE(saved.load(appDir + "/LangFiles/Eng_Ger/english_german.lang"));
    EXPECT_EQ(saved.getLang1(), "English");
    EXPECT_EQ(saved.getLang2(), "German");
    int inUse = 0;
    for (int number = 1; number <= 2; ++number) {
        const TLesson* lesson = saved.getLesson(uint32_t(number));
        ASSERT_NE(lesson, nullptr) << "lesson " << number;
        ASSERT_EQ(lesson->pairCount(), int(kLessons[number - 1].words.size()));
        for (const auto& [word1, word2] : kLessons[number - 1].words) {
            bool found = false;
            for (int slot = 0; slot < lesson->pairCount(); ++slot) {
                const TWordPear* pair = lesson->getPair(uint32_t(slot));
                if (pair == nullptr || pair->word1 != fromQ(word1))
                    continue;
                found = true;
                EXPECT_EQ(pair->word2, fromQ(word2));
                const bool isWithdrawn = number == withdrawn.unitNbr && slot == withdrawn.wordNbr;
                EXPECT_EQ(pair->use, !isWithdrawn) << word1.toStdString();
                inUse += pair->use ? 1 : 0;
            }
            EXPECT_TRUE(found) << word1.toStdString();
        }
    }
    EXPECT_EQ(inUse, 4);

    // The settings: the file below the program folder, both languages and lessons, and the
    // exercise without the withdrawn pair.
    const std::string ini = readFile(dir.filePath("Lexarium.Ini"));
    EXPECT_NE(ini.find("LangFileName=\\LangFiles\\Eng_Ger\\english_german.lang\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Lang1=English\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Lang2=German\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[AvailableUnits]\n0=1\n1=2\nNbrUnits=2\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("NbrWords=4\n"), std::string::npos) << ini;
    const std::string withdrawnEntry =
        "=" + std::to_string(withdrawn.unitNbr) + "-" + std::to_string(withdrawn.wordNbr) + "-";
    EXPECT_EQ(ini.find(withdrawnEntry), std::string::npos) << ini;
}

} // namespace
