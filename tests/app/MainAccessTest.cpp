// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and the settings dialog it opens, for a learner who listens and uses the
// keyboard: the picture buttons named like their menu entries with their keys, every control
// named and reached by Tab in both interface languages, the keys of the commands, and texts that
// stand out in light, dark and high-contrast palettes.
#include "AccessChecks.h"
#include "ChildNamed.h"
#include "MainWnd.h"
#include "ModalAnswer.h"

#include "Announce.h"
#include "CodeDecode.h"
#include "FileUtil.h"
#include "GeneralUtil.h"
#include "PropertyDlg.h"
#include "QtText.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// Checks the main window and its settings dialog for keyboard and screen-reader use, in the
// English and German interface languages. SetUp writes a one-lesson language file, answers every
// message box with OK and records help topics. Each test calls open() with a language, which
// writes the settings file, builds the window and waits until it stops counting. The checks go
// through the window's accessibility interface and the accesscheck helpers. TearDown releases the
// background jobs before it destroys the window, and resets the application palette.
class MainAccessTest : public ::testing::Test {
protected:
    // The language file holds lesson 1 with two pairs, which is what writeIni's AvailableUnits
    // entry 0=1 with NbrUnits=1 selects.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SetMessageBoxHandler([](const MessageBoxRequest&) { return int(IDOK); });
        SetHelpHandler([this](const QString& topic) { helpTopics.push_back(topic); });
        ASSERT_TRUE(QFile::copy(QStringLiteral(LEX_RUNTIME_DIR "/Text.Db"), dir.filePath("Text.Db")));
        QDir(dir.path()).mkpath("LangFiles");
        TStrVector lines;
        for (const char* line :
             {"[General]", "English@German", "[1]", "0=house@Haus# @ *", "1=door@Tür# @ *"})
            lines.add(line);
        ASSERT_TRUE(WriteFileBytes(path() + "/LangFiles/words.lang", encodeLines(lines), true));
    }
    void TearDown() override {
        // This runs before the window is destroyed, so the window goes away only after the
        // background jobs are released.
        BackgroundJobTesting::Release();
        window.reset();
        // A default palette is put back, so a palette set by the contrast test does not reach
        // later tests.
        QApplication::setPalette(QPalette());
        SetMessageBoxHandler({});
        SetHelpHandler({});
    }

    std::string path() const { return QFile::encodeName(dir.path()).toStdString(); }
    // Truncate lets a second call in another language replace the whole file rather than leave the
    // longer tail of the previous one.
    void writeIni(const std::string& language) const {
        const std::string ini =
            "[Exercise]\nLangFileName=\\LangFiles\\words.lang\nLang1=English\nLang2=German\n"
            "FirstLang=True\nMaxWords=300\n\n[AvailableUnits]\n0=1\nNbrUnits=1\n\n"
            "[ExerciseWords]\nNbrWords=0\n\n[GeneralProperty]\nAutoPresent=False\n\n"
            "[Application]\nLanguage=" +
            language + "\n";
        QFile file(dir.filePath("Lexarium.Ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ini.data(), qint64(ini.size()));
    }
    tMainWindow& open(const std::string& language = "EN") {
        // The settings must be on disk before the constructor, which reads them from path().
        writeIni(language);
        window = std::make_unique<tMainWindow>(path());
        window->show();
        // The wait gives up after 10000 ms; a timeout only records a failure, and the window is
        // still returned.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->Counting(); }, 10000));
        return *window;
    }
    QString name(QWidget* widget) const {
        // This assumes every widget has an accessibility interface; a null one would be
        // dereferenced.
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    }
    QString description(QWidget* widget) const {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
    }

    QTemporaryDir dir;
    std::vector<QString> helpTopics;
    std::unique_ptr<tMainWindow> window;
};

TEST_F(MainAccessTest, ThePictureButtonsAreNamedLikeTheirMenuEntriesAndTellTheirKeys) {
    struct Case {
        const char* language;
        std::vector<QString> names;
    };
    // German has no expected names, so its buttons are only checked to have a non-empty name.
    const Case cases[] = {{"EN", {"Start", "General settings", "Edit lessons, words", "Progress", "Help"}},
                          {"DE", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        open(c.language);
        const char* const buttons[] = {"btnExerciseRun", "btnGeneralProperty", "btnEditExercise",
                                       "btnProgress", "btnHelp"};
        // Help has no menu entry here, so its key is taken to be F1.
        const char* const actions[] = {"mExerciseRun", "mExerciseGenSettings", "mExerciseEditLessons",
                                       "mExerciseProgress", nullptr};
        for (size_t i = 0; i < std::size(buttons); ++i) {
            auto* button = ChildNamed<QToolButton>(window.get(), buttons[i]);
            const QString buttonName = name(button);
            EXPECT_FALSE(buttonName.isEmpty()) << buttons[i];
            if (!c.names.empty()) {
                EXPECT_EQ(buttonName, c.names[i]);
            }
            // The menu entry doing the same carries the key the button's description names.
            const QKeySequence key = actions[i] != nullptr
                                         ? ChildNamed<QAction>(window.get(), actions[i])->shortcut()
                                         : QKeySequence(Qt::Key_F1);
            EXPECT_FALSE(key.isEmpty()) << buttons[i];
            // The key must close the description in parentheses, in the platform's native text, so
            // it matches what a screen reader reads out.
            EXPECT_TRUE(description(button).endsWith("(" + key.toString(QKeySequence::NativeText) + ")"))
                << description(button).toStdString();
            if (actions[i] != nullptr) {
                // The button's name must equal the menu entry's caption after it passes through
                // NameFromCaption.
                EXPECT_EQ(buttonName, NameFromCaption(ChildNamed<QAction>(window.get(), actions[i])->text()));
            }
        }
        // The next language gets a new window built from its rewritten settings file.
        window.reset();
    }
}

TEST_F(MainAccessTest, EveryControlHasANameAndTabReachesItInBothLanguages) {
    for (const char* language : {"EN", "DE"}) {
        SCOPED_TRACE(language);
        open(language);
        EXPECT_EQ(accesscheck::UnnamedControls(window.get()).join(", ").toStdString(), "");
        EXPECT_EQ(accesscheck::UnreachedByTab(window.get()).join(", ").toStdString(), "");
        window.reset();
    }
}

TEST_F(MainAccessTest, TheKeyOfAPictureButtonDoesItsCommand) {
    open();
    // The settings dialog comes up modal from the key, as from the button; it is looked at, then
    // left by Escape.
    QStringList unnamed;
    QStringList unreached;
    // The checks run inside the dialog's own modal loop, and their results are kept in locals for
    // after exec returns. reject ends that loop.
    ModalAnswer<TDlgProperty> answer([&](TDlgProperty& dialog) {
        unnamed = accesscheck::UnnamedControls(&dialog);
        unreached = accesscheck::UnreachedByTab(&dialog);
        dialog.reject();
    });
    // Ctrl+Comma is sent to the main window. answer.seen shows that the dialog came up from the
    // key alone.
    QTest::keyClick(window.get(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(unnamed.join(", ").toStdString(), "");
    EXPECT_EQ(unreached.join(", ").toStdString(), "");
}

TEST_F(MainAccessTest, TextsStandOutInLightDarkAndHighContrastPalettes) {
    for (const accesscheck::NamedPalette& desktop : accesscheck::DesktopPalettes()) {
        SCOPED_TRACE(desktop.name);
        // The palette is set before open(), so the window is built under it.
        QApplication::setPalette(desktop.palette);
        open();
        EXPECT_EQ(accesscheck::PoorContrasts(window.get()).join(", ").toStdString(), "");
        window.reset();
    }
}

} // namespace
