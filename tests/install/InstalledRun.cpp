// SPDX-License-Identifier: GPL-3.0-or-later
// The installed program, run by a user: the window is made exactly as the program's main makes
// it, from the places of the installed executable's folder (LEX_INSTALLED_BIN). install_test.sh
// runs these cases as a user who cannot write the install, after installing into a scratch
// DESTDIR; they are not part of the ordinary test run. The messages, players and help go through
// the window seams, so nothing waits for a person.
#include "ChildNamed.h"
#include "MainWnd.h"

#include "DataPlaces.h"
#include "ExerciseWnd.h"
#include "GeneralUtil.h"
#include "LangFHandler.h"
#include "MMediaManager.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kSample = "/LangFiles/Eng_Ger/english_german.lang";

class InstalledRun : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("LEX_INSTALLED_BIN");
        ASSERT_NE(bin, nullptr) << "LEX_INSTALLED_BIN names the installed program's folder";
        places = PlacesForProgram(bin);
        ASSERT_FALSE(places.portable) << "the install holds no settings beside the program";
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            messages.push_back(r.caption + ": " + r.text);
            return int(IDNO);
        });
        SetHelpHandler([](const QString&) {});
        MediaManagerTesting::SetExternalStarter([](const QString&, const QStringList&) { return true; });
    }
    void TearDown() override {
        window.reset();
        SetMessageBoxHandler({});
        SetHelpHandler({});
        MediaManagerTesting::SetExternalStarter({});
    }

    // The program's start: the window from the installed places, shown with the sample ready.
    void start() {
        window = std::make_unique<tMainWindow>(places);
        ASSERT_TRUE(window->iniFound()) << places.settingsFile;
        window->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(window->isVisible());
        EXPECT_EQ(ChildNamed<QLabel>(window.get(), "labelLangFile")->text(), "English - German");
        EXPECT_EQ(window->AppIniFile()->LangFilePath(), DataFolder() + kSample);
        ASSERT_TRUE(ChildNamed<QToolButton>(window.get(), "btnExerciseRun")->isEnabled());
    }

    // The pairs in use in the user's copy of the sample and in the shipped one.
    static int pairsInUse(const std::string& path) {
        TLangFHandler file;
        EXPECT_TRUE(file.load(path)) << path;
        int inUse = 0;
        for (uint32_t number = 0; number < file.lessonSlotCount(); ++number)
            if (const TLesson* lesson = file.getLesson(number))
                for (int slot = 0; slot < lesson->pairCount(); ++slot)
                    inUse +=
                        lesson->getPair(uint32_t(slot)) != nullptr && lesson->getPair(uint32_t(slot))->use;
        return inUse;
    }

    DataPlaces places;
    std::unique_ptr<tMainWindow> window;
    std::vector<std::string> messages;
};

TEST_F(InstalledRun, FirstStartPractisesTheSampleAndKeepsTheUsersFilesInTheXdgFolders) {
    start();
    QTest::mouseClick(ChildNamed<QToolButton>(window.get(), "btnExerciseRun"), Qt::LeftButton);
    TExerciseDlg* exercise = window->ExerciseWindow();
    ASSERT_NE(exercise, nullptr);
    ASSERT_TRUE(exercise->isVisible());
    ASSERT_FALSE(window->AppIniFile()->exerciseWords.empty());

    QApplication::setActiveWindow(exercise);
    QTest::mouseClick(ChildNamed<QToolButton>(exercise, "btnRun"), Qt::LeftButton);
    int steps = 0;
    while ((exercise->cardFlying || exercise->cardWiping || exercise->letterWriting) && steps < 1000) {
        exercise->timerGraphicTimer();
        ++steps;
    }
    ASSERT_LT(steps, 1000) << "the card never landed";
    EXPECT_FALSE(exercise->currentPair.word1.empty());
    // The pair shown is withdrawn: the change goes into the user's copy of the sample.
    QRadioButton* notMoreUse = ChildNamed<QRadioButton>(exercise, "rbPrio9");
    QTest::mouseClick(notMoreUse, Qt::LeftButton, {}, QPoint(6, notMoreUse->height() / 2));
    exercise->close();
    window->close();
    window.reset();

    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(pairsInUse(DataFolder() + kSample), pairsInUse(places.shippedFolder + kSample) - 1);
}

TEST_F(InstalledRun, SecondStartFindsTheUsersFiles) {
    start();
    EXPECT_FALSE(window->AppIniFile()->exerciseWords.empty()) << "the exercise of the first start goes on";
    window->close();
    window.reset();
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(pairsInUse(DataFolder() + kSample), pairsInUse(places.shippedFolder + kSample) - 1)
        << "the pair withdrawn at the first start stays withdrawn";
}

} // namespace
