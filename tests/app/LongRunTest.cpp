// SPDX-License-Identifier: GPL-3.0-or-later
// A long session on the offscreen platform: the main window starts an exercise in automatic mode
// 50 times, each run going twice through its 10 cards (Yes to the question whether to repeat,
// then No), 1,000 cards in all, and closes the exercise window after each run; between the runs
// the settings dialog, the exercise editor and the lesson editor are opened and closed. The
// timers are driven by calling their handlers. The memory in use must not grow from the tenth
// round to the last; the sanitizer build adds that nothing leaks. The figures are printed.
#include "MainWnd.h"

#include "AppIniFile.h"
#include "AppLangHandl.h"
#include "EditExercise.h"
#include "EditLesson.h"
#include "ExerciseWnd.h"
#include "FileUtil.h"
#include "GeneralUtil.h"
#include "LangFHandler.h"
#include "MMediaManager.h"
#include "PropertyDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 50;
constexpr int kMeasuredFrom = 10;
constexpr int kCardsPerRun = 10;
// Each round goes through its exercise twice.
constexpr int kCards = kRounds * 2 * kCardsPerRun;
// Growth of the memory in use allowed from round 10 to round 50: far above the noise of the
// allocator, far below what 40 rounds of a leak in any window would add.
constexpr long kAllowedGrowthKb = 8 * 1024;
// Steps of timer handlers in one run; a run that takes more never ends.
constexpr int kMostStepsPerRun = 20000;

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when there is none.
long statusKb(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name + ":", 0) == 0) {
            std::istringstream value(line.substr(name.size() + 1));
            long kb = -1;
            value >> kb;
            return kb;
        }
    return -1;
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();

// The address sanitizer holds freed memory back in a quarantine, so the resident size grows
// whatever the program does; its allocator's count of the bytes in use is the measure there.
const char* const kMemoryMeasure = "heap in use";
long memoryInUseKb() {
    return long(__sanitizer_get_current_allocated_bytes() / 1024);
}
#else
const char* const kMemoryMeasure = "resident memory";
long memoryInUseKb() {
    return statusKb("VmRSS");
}
#endif

// Deletes what was handed to deleteLater and lets pending events run, so the figure counts only
// what is still held.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class LongRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        appDir = QFile::encodeName(dir.path()).toStdString();
        const QString runtime = QStringLiteral(LEX_RUNTIME_DIR);
        for (const char* name : {"Text.Db", "Lexarium.Hlp", "Default.Bmp"})
            ASSERT_TRUE(QFile::copy(runtime + "/" + name, dir.filePath(name))) << name;
        QDir(dir.path()).mkpath("pictures");
        QDirIterator pictures(runtime + "/pictures", QDir::Files);
        while (pictures.hasNext()) {
            const QString from = pictures.next();
            QFile::copy(from, dir.filePath("pictures/" + QFileInfo(from).fileName()));
        }
        QDir(dir.path()).mkpath("LangFiles/Eng_Ger");
        const QString langFile = QStringLiteral("LangFiles/Eng_Ger/english_german.lang");
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(LEX_FIXTURES_DIR "/../../data/") + langFile, dir.filePath(langFile)));
        // Automatic mode without voices, 10 pairs of the lessons 1 to 3 an exercise.
        std::ofstream(appDir + "/Lexarium.Ini", std::ios::binary)
            << "[Exercise]\r\nLangFileName=\\LangFiles\\Eng_Ger\\english_german.lang\r\nLang1=English\r\n"
               "Lang2=German\r\nFirstLang=True\r\nMaxWords="
            << kCardsPerRun
            << "\r\n[AvailableUnits]\r\n0=1\r\n1=2\r\n2=3\r\nNbrUnits=3\r\n[ExerciseWords]\r\nNbrWords=0\r\n"
               "[GeneralProperty]\r\nAutoPresent=True\r\nVoiceAnswer=False\r\nLetterAnswer=False\r\n"
               "DelayPresent=2\r\nDelayAnswer=2\r\nVoicePresent=0\r\nShowTable=True\r\n"
               "[Application]\r\nLanguage=EN\r\n";

        SetMessageBoxHandler([this](const MessageBoxRequest& request) {
            if (request.text.find(window->AppLangHandler()->GetText(69)) == std::string::npos) {
                unexpected.push_back(request.text);
                return int(IDOK);
            }
            ++endQuestions;
            // Yes to repeat the exercise once, then No, which shows the table.
            repeatAsked = !repeatAsked;
            return int(repeatAsked ? IDYES : IDNO);
        });
        SetHelpHandler([](const QString&) {});
        MediaManagerTesting::SetExternalStarter([](const QString&, const QStringList&) { return true; });
    }
    void TearDown() override {
        window.reset();
        SetMessageBoxHandler({});
        SetHelpHandler({});
        SetMissingFileReporter({});
        MediaManagerTesting::SetExternalStarter({});
    }

    // Starts the exercise from the main window and runs it to the table, driving its timers.
    void runExercise() {
        window->btnExerciseRunClick();
        TExerciseDlg* exercise = window->ExerciseWindow();
        ASSERT_NE(exercise, nullptr);
        ASSERT_TRUE(exercise->isVisible());
        exercise->formActivate();
        const ArrayWordData& words = window->AppIniFile()->exerciseWords;
        ASSERT_EQ(words.size(), size_t(kCardsPerRun));
        exercise->btnRunClick();
        QTimer* answerDelay = exercise->findChild<QTimer*>("timerAnswerDelay");
        QTimer* presentDelay = exercise->findChild<QTimer*>("timerPresentDelay");
        ASSERT_NE(answerDelay, nullptr);
        ASSERT_NE(presentDelay, nullptr);

        int32_t shown = -1;
        int cardsThisRun = 0;
        for (int step = 0; step < kMostStepsPerRun; ++step) {
            if (exercise->currentIndex != shown && exercise->currentIndex >= 0) {
                shown = exercise->currentIndex;
                ++cards;
                ++cardsThisRun;
                const rWordData& entry = words[size_t(shown)];
                const TWordPear* pair = window->GetLangFileHandler()
                                            ->getLesson(uint32_t(entry.unitNbr))
                                            ->getPair(uint32_t(entry.wordNbr));
                ASSERT_NE(pair, nullptr);
                ASSERT_EQ(exercise->currentPair.word1, pair->word1) << "card " << cards;
            }
            if (exercise->cardFlying || exercise->cardWiping || exercise->letterWriting)
                exercise->timerGraphicTimer();
            else if (answerDelay->isActive())
                exercise->timerAnswerDelayTimer();
            else if (presentDelay->isActive())
                exercise->timerPresentDelayTimer();
            else
                break;
        }
        EXPECT_EQ(exercise->runState, TExerciseDlg::Finished);
        EXPECT_EQ(cardsThisRun, 2 * kCardsPerRun);
        exercise->close();
        EXPECT_FALSE(exercise->isVisible());
    }

    // Opens and closes the settings dialog, the exercise editor and the lesson editor as the
    // user does, without their modal loops.
    void openAndCloseEditors() {
        TAppIniFile* ini = window->AppIniFile();
        TAppLangHandler* texts = window->AppLangHandler();
        {
            TDlgProperty settings(window.get(), texts, ini);
            settings.show();
            settle();
            settings.btnCloseClick();
            EXPECT_FALSE(settings.isVisible());
        }
        {
            TEditExerciseDlg editor(window.get(), texts, ini, window->GetLangFileHandler());
            editor.show();
            settle();
            EXPECT_GT(editor.lessonList->topLevelItemCount(), 0);
            editor.btnCloseClick();
            EXPECT_FALSE(editor.isVisible());
        }
        {
            // A lesson of the language file, loaded apart as the exercise editor holds it.
            TLangFHandler file;
            ASSERT_TRUE(file.load(window->AppIniFile()->LangFilePath()));
            // The other lessons' numbers are taken; the lesson's own is offered, as the exercise
            // editor hands it over.
            TBoolVector used;
            used.setAt(1, true);
            used.setAt(3, true);
            TeditLessonDlg editor(window.get(), texts, ini, window->GetLangFileHandler());
            editor.setup(ini->lang1, ini->lang2, &used, TEditExerciseDlg::kHighestLessonNbr,
                         file.getLesson(2), false);
            editor.show();
            settle();
            EXPECT_GT(editor.wordPearList->topLevelItemCount(), 0);
            editor.btnCloseClick();
            EXPECT_FALSE(editor.isVisible());
        }
        settle();
    }

    QTemporaryDir dir;
    std::string appDir;
    std::unique_ptr<tMainWindow> window;
    std::vector<std::string> unexpected;
    bool repeatAsked = false;
    int endQuestions = 0;
    int cards = 0;
};

TEST_F(LongRun, ThousandCardsAndFiftyOpeningsOfEveryWindowWithoutGrowth) {
    window = std::make_unique<tMainWindow>(appDir);
    ASSERT_TRUE(window->iniFound());
    window->show();
    settle();

    long inUseAtMeasureStart = -1;
    for (int round = 1; round <= kRounds; ++round) {
        runExercise();
        openAndCloseEditors();
        if (HasFatalFailure())
            return;
        if (round == kMeasuredFrom) {
            settle();
            inUseAtMeasureStart = memoryInUseKb();
        }
    }
    settle();
    const long inUseAtEnd = memoryInUseKb();
    const long peak = statusKb("VmHWM");

    EXPECT_EQ(cards, kCards);
    EXPECT_EQ(endQuestions, 2 * kRounds);
    EXPECT_EQ(unexpected, std::vector<std::string>{});
    ASSERT_GT(inUseAtMeasureStart, 0);
    EXPECT_LE(inUseAtEnd - inUseAtMeasureStart, kAllowedGrowthKb);
    std::cout << "[long run] " << cards << " cards in " << kRounds << " runs of the exercise window ("
              << endQuestions << " end questions), " << kRounds
              << " openings of the settings dialog, the exercise editor and the "
              << "lesson editor each; " << kMemoryMeasure << " after round " << kMeasuredFrom << ": "
              << inUseAtMeasureStart << " kB, after round " << kRounds << ": " << inUseAtEnd << " kB ("
              << inUseAtEnd - inUseAtMeasureStart << " kB more); resident " << statusKb("VmRSS")
              << " kB, peak " << peak << " kB\n";

    window->close();
}

} // namespace
