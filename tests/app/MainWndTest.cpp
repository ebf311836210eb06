// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWnd.h"
#include "ChildNamed.h"
#include "ModalAnswer.h"

#include "AppLangHandl.h"
#include "CodeDecode.h"
#include "DataPlaces.h"
#include "EditExercise.h"
#include "ExerciseWnd.h"
#include "FileUtil.h"
#include "GeneralUtil.h"
#include "IniFileHandler.h"
#include "LangFHandler.h"
#include "PracticeTexts.h"
#include "PracticeWnd.h"
#include "PropertyDlg.h"
#include "QtText.h"
#include "ReviewLog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Two distinct solid colours let pictureColour() tell which bitmap is shown: the default picture
// or the one beside the language file.
const QColor kDefaultColour(200, 30, 30);
const QColor kLangFileColour(30, 30, 200);

// One program folder per test: the settings, the texts, the pictures and a language file.
class ProgramFolder {
public:
    // A constructor cannot return early, so a temporary folder that could not be made is reported
    // and the test goes on.
    ProgramFolder() { EXPECT_TRUE(dir.isValid()); }

    std::string path() const { return QFile::encodeName(dir.path()).toStdString(); }
    // Joins with "/"; the name may contain subfolders, e.g.
    // "LangFiles/Eng_Ger/english_german.lang".
    std::string file(const std::string& name) const { return path() + "/" + name; }

    void copyTextDb() const {
        ASSERT_TRUE(QFile::copy(QStringLiteral(LEX_RUNTIME_DIR "/Text.Db"), dir.filePath("Text.Db")));
    }
    void copyHelp() const {
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(LEX_RUNTIME_DIR "/Lexarium.Hlp"), dir.filePath("Lexarium.Hlp")));
    }
    void writeBytes(const std::string& name, const std::string& bytes) const {
        QFile f(QString::fromStdString(file(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    void writeTextDb(const std::vector<std::string>& lines) const {
        // Builds a text database from raw section lines such as "[EN]", "0=Lexarium", "[##]".
        // Tests can then use a database that lacks a language or has only some texts.
        TStrVector v;
        for (const std::string& line : lines)
            v.add(line);
        const byteArray bytes = BuildTextDb(v);
        writeBytes("Text.Db", std::string(bytes.begin(), bytes.end()));
    }
    void writePicture(const std::string& name, const QColor& colour) const {
        // Creates the parent folders and saves a 16 x 16 BMP filled with the colour;
        // pictureColour() samples its centre pixel.
        QDir(dir.path()).mkpath(QFileInfo(QString::fromStdString(file(name))).path());
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(QString::fromStdString(file(name)), "BMP"));
    }
    // A language file English - German with the given lessons; each pair line without its
    // number, e.g. "house@Haus# @ *".
    void writeLangFile(const std::string& name,
                       const std::vector<std::pair<int, std::vector<std::string>>>& lessons) {
        // Lines go "[General]", "English@German", then for each lesson "[n]" followed by its pairs
        // numbered from 0. For example, lesson 4 with "tree@Baum# @ *" gives "[4]" and
        // "0=tree@Baum# @ *".
        QDir(dir.path()).mkpath(QFileInfo(QString::fromStdString(file(name))).path());
        TStrVector lines;
        lines.add("[General]");
        lines.add("English@German");
        for (const auto& [number, pairs] : lessons) {
            lines.add("[" + std::to_string(number) + "]");
            int pairNumber = 0;
            for (const std::string& pair : pairs)
                lines.add(std::to_string(pairNumber++) + "=" + pair);
        }
        ASSERT_TRUE(WriteFileBytes(file(name), encodeLines(lines), true));
    }
    void writeIni(const std::string& text) const { writeBytes("Lexarium.Ini", text); }
    // The settings file as written, with its line ends as plain "\n".
    std::string readIni() const {
        // Line ends are normalised, so tests can search for keys such as "NbrWords=5\n" whatever
        // line end the program writes.
        QFile f(dir.filePath("Lexarium.Ini"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().replace("\r\n", "\n").toStdString();
    }
    // Files only, without subfolders; used to show that a failed start wrote nothing beside what
    // was there.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot); }

    QTemporaryDir dir;
};

std::string iniText(const std::string& langFileName, const std::string& units, const std::string& language,
                    const std::string& firstLang = "True", const std::string& words = "NbrWords=0\n") {
    // units goes under [AvailableUnits] and words under [ExerciseWords]. The general properties
    // are fixed, so a check such as DelayAnswer=5 shows that they were written back unchanged.
    return "[Exercise]\nLangFileName=" + langFileName +
           "\nLang1=English\nLang2=German\nFirstLang=" + firstLang + "\nMaxWords=300\n\n[AvailableUnits]\n" +
           units + "\n\n[ExerciseWords]\n" + words +
           "\n[GeneralProperty]\nAutoPresent=False\nVoiceAnswer=True\nLetterAnswer=False\nDelayPresent=4\n"
           "DelayAnswer=5\nVoicePresent=2\nShowTable=True\n\n[Application]\nLanguage=" +
           language + "\n";
}

// Selects lessons 1, 4 and 7. There is no final newline because iniText appends the blank line
// itself.
const std::string kUnits147 = "0=1\n1=4\n2=7\nNbrUnits=3";
// Relative to the program folder and written with backslashes;
// SecondLanguageAndFullPathAreTakenFromTheSettings shows that a full path works as well.
const std::string kLangFile = "\\LangFiles\\Eng_Ger\\english_german.lang";

std::vector<std::pair<int, std::vector<std::string>>> sampleLessons() {
    // Five pairs in lessons 1, 4 and 7. Each line ends in "*"; AnEmptyExerciseSaysWhy uses the
    // same lines without it to make every pair retired.
    return {{1, {"house@Haus# @ *", "door@Tür# @ *"}},
            {4, {"tree@Baum# @ *"}},
            {7, {"water@Wasser# @ *", "bread@Brot# @ *"}}};
}

class MainWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every message box is recorded whole (text, caption, style, beep, owner) and answered
        // with messageAnswer; help requests are recorded by topic.
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            messages.push_back(r);
            return messageAnswer;
        });
        SetHelpHandler([this](const QString& topic) { helpTopics.push_back(topic); });
    }
    void TearDown() override {
        // Releases held background jobs before the window goes, then removes the handlers. The
        // missing-file reporter is reset as well, in case a test set one.
        BackgroundJobTesting::Release();
        window.reset();
        SetMessageBoxHandler({});
        SetHelpHandler({});
        SetMissingFileReporter({});
    }

    // The usual folder: settings, texts, help, default picture and the language file with the
    // lessons 1, 4 and 7 and its own picture.
    void completeFolder(const std::string& language = "EN") {
        // The complete folder the most tests start from: settings selecting lessons 1, 4 and 7
        // with English presented, and a coloured picture beside the language file.
        program.copyTextDb();
        program.copyHelp();
        program.writePicture("Default.Bmp", kDefaultColour);
        program.writeLangFile("LangFiles/Eng_Ger/english_german.lang", sampleLessons());
        program.writePicture("LangFiles/Eng_Ger/english_german.Bmp", kLangFileColour);
        program.writeIni(iniText(kLangFile, kUnits147, language));
    }

    // The window as it first shows, its names and counts perhaps still being made.
    tMainWindow& show() {
        // Without a settings file the window ends the program instead of showing, so it is shown
        // only when the settings were found. processEvents lets the first show run its queued
        // steps while counts may still be running.
        window = std::make_unique<tMainWindow>(program.path());
        if (window->iniFound()) {
            window->show();
            QCoreApplication::processEvents();
        }
        return *window;
    }
    tMainWindow& open() {
        show();
        settle();
        return *window;
    }
    // Waits until the names and counts made beside the windows are shown.
    void settle() const {
        // The window counts as busy while it, or an open progress window, is still counting.
        const auto counting = [this] {
            const TProgressWnd* progress = window->ProgressWindow();
            return window->Counting() || (progress != nullptr && progress->Counting());
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return !counting(); }, 10000));
    }

    template <typename T> T* child(const char* name) const { return ChildNamed<T>(window.get(), name); }
    QString labelText(const char* name) const { return child<QLabel>(name)->text(); }
    QColor pictureColour() const {
        const QImage image = child<QLabel>("imageLangFile")->pixmap().toImage();
        // A missing pixmap gives an invalid QColor, which matches neither test colour;
        // DeletedLanguageFileLeavesTheDesignStateAndDisablesTheExercise relies on that.
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    }
    static TAppLangHandler texts(const std::string& code) {
        // A fresh handler per call, so expectations in another language do not disturb the
        // window's own texts.
        TAppLangHandler t;
        EXPECT_TRUE(t.LoadTextDb(LEX_RUNTIME_DIR "/Text.Db", "Lexarium", nullptr));
        EXPECT_TRUE(t.SetLanguage(code));
        return t;
    }

    ProgramFolder program;
    std::unique_ptr<tMainWindow> window;
    std::vector<MessageBoxRequest> messages;
    std::vector<QString> helpTopics;
    // Defaults to IDOK; a test may change it before the box appears.
    int messageAnswer = IDOK;
};

// ---------------------------------------------------------------- start-up and its failures

TEST_F(MainWndTest, MissingSettingsFileEndsTheProgramAndWritesNothing) {
    // Only the text database exists. The program warns once, ends with a non-zero exit code, and
    // leaves the folder holding nothing but Text.Db.
    program.copyTextDb();
    open();
    EXPECT_FALSE(window->iniFound());
    EXPECT_NE(window->exitCode(), 0);
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, program.file("Lexarium.Ini") + " - Dosn't exists  ");
    EXPECT_EQ(messages[0].caption, "Lexarium V1.02");
    EXPECT_EQ(messages[0].style, MB_ICONWARNING | MB_OK);
    EXPECT_TRUE(messages[0].beep);
    window->close();
    window.reset();
    EXPECT_EQ(program.entries(), QStringList{QStringLiteral("Text.Db")});
}

TEST_F(MainWndTest, MissingOrDamagedTextDbClosesTheWindowAndWritesOnlyTheLanguage) {
    struct Case {
        const char* name;
        std::function<void(ProgramFolder&)> textDb;
        bool warned;
    };
    // Only a missing text database is reported; an empty or damaged one closes the window
    // silently. In every case the program still ends.
    const Case cases[] = {
        {"missing", [](ProgramFolder&) {}, true},
        {"empty", [](ProgramFolder& p) { p.writeBytes("Text.Db", ""); }, false},
        {"damaged", [](ProgramFolder& p) { p.writeBytes("Text.Db", "not a text database at all"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        folder.writePicture("Default.Bmp", kDefaultColour);
        c.textDb(folder);
        // Lower case in the file; the program writes back the code as it uses it.
        const std::string before = iniText(kLangFile, kUnits147, "de", "False", "0=1-0-3\nNbrWords=1\n");
        // The settings carry a lower-case language code, the second language presented and one
        // exercise word, so any other change in the rewritten file would show.
        folder.writeIni(before);
        messages.clear();
        window = std::make_unique<tMainWindow>(folder.path());
        window->show();
        QCoreApplication::processEvents();

        EXPECT_FALSE(window->isVisible());
        EXPECT_NE(window->exitCode(), 0);
        if (c.warned) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, folder.file("Text.Db") + " - Dosn't exists  ");
            EXPECT_EQ(messages[0].caption, "Lexarium");
        } else {
            EXPECT_TRUE(messages.empty());
        }
        window.reset();
        std::string expected = before;
        // The only difference expected is the upper-cased code; 11 is the length of "Language=de".
        expected.replace(expected.find("Language=de"), 11, "Language=DE");
        EXPECT_EQ(folder.readIni(), expected);
    }
}

TEST_F(MainWndTest, UnreadableSettingsFileOrTextDbIsShownAndEndsTheProgram) {
    // A file that exists but cannot be read, even by root: a link to this process's own memory
    // image, whose reading fails at its first byte.
    const QString unreadable = QStringLiteral("/proc/self/mem");
    // The settings file's error carries the versioned caption and the text database's the plain
    // one.
    struct Case {
        const char* file;
        const char* caption;
    };
    for (const Case& c : {Case{"Lexarium.Ini", "Lexarium V1.02"}, Case{"Text.Db", "Lexarium"}}) {
        SCOPED_TRACE(c.file);
        ProgramFolder folder;
        folder.copyTextDb();
        folder.writePicture("Default.Bmp", kDefaultColour);
        const std::string before = iniText(kLangFile, kUnits147, "EN");
        folder.writeIni(before);
        const QString file = folder.dir.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(QFile::remove(file));
        // Each file is replaced in turn by a link to the unreadable file, while the other file
        // stays readable.
        ASSERT_TRUE(QFile::link(unreadable, file));
        messages.clear();
        window = std::make_unique<tMainWindow>(folder.path());
        // As in show(): without readable settings the window is not shown at all.
        if (window->iniFound())
            window->show();
        QCoreApplication::processEvents();

        EXPECT_FALSE(window->isVisible());
        EXPECT_NE(window->exitCode(), 0);
        ASSERT_EQ(messages.size(), 1u);
        // Only requires that the message names the file, whatever follows the path.
        EXPECT_NE(messages[0].text.find(folder.file(c.file)), std::string::npos) << messages[0].text;
        EXPECT_EQ(messages[0].caption, c.caption);
        EXPECT_EQ(messages[0].style, MB_ICONWARNING | MB_OK);
        EXPECT_TRUE(messages[0].beep);
        window.reset();
        // Nothing is written over a settings file that could not be read; beside an unreadable
        // text database only the language is written back, as it stood.
        EXPECT_EQ(QFile::symLinkTarget(file), unreadable);
        // The link still points where it did, so nothing replaced it. With only Text.Db
        // unreadable, the settings text is written back identical, its code already upper case.
        if (std::string(c.file) == "Text.Db") {
            EXPECT_EQ(folder.readIni(), before);
        }
    }
}

TEST_F(MainWndTest, UnknownLanguageCodeKeepsTheDesignTextsAndIsWrittenBack) {
    // An unknown language code keeps the texts the window was designed with, such as the title
    // "Lexarium  V1.00", and checks English in the menu.
    completeFolder("xx");
    open();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lexarium  V1.00"));
    EXPECT_EQ(child<QGroupBox>("selectLangBox")->title(), QStringLiteral(" Presentation Language "));
    EXPECT_EQ(child<QCheckBox>("cbNewLoad")->text(), QStringLiteral("New Compose"));
    EXPECT_EQ(child<QAction>("mExerciseRun")->text(), QStringLiteral("&Start"));
    EXPECT_TRUE(child<QAction>("mAppEnglish")->isChecked());
    EXPECT_EQ(labelText("labelSelUnits"), QStringLiteral("???? : 1,4,7"));

    // Every text fetched later reads "????", the no-pairs message too.
    program.writeLangFile("LangFiles/Eng_Ger/english_german.lang", {{1, {"house@Haus# @ "}}});
    window->btnExerciseRunClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "????");
    EXPECT_EQ(messages[0].caption, "????");

    window->close();
    // The code is written back upper-cased, as XX.
    EXPECT_NE(program.readIni().find("Language=XX\n"), std::string::npos);
}

TEST_F(MainWndTest, LanguageMissingAtTheFirstShowEndsTheProgramAndWritesNothing) {
    // The text database has only an English section while the settings ask for DE. The first show
    // finds no language, informs, ends the program and writes nothing.
    program.writeTextDb({"[EN]", "0=Lexarium", "46=Lesson", "[##]"});
    program.writePicture("Default.Bmp", kDefaultColour);
    const std::string before = iniText(kLangFile, kUnits147, "DE");
    program.writeIni(before);
    open();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Language not found");
    EXPECT_EQ(messages[0].caption, "Lexarium V1.02");
    EXPECT_EQ(messages[0].style, MB_ICONINFORMATION | MB_OK);
    EXPECT_TRUE(messages[0].beep);
    EXPECT_FALSE(window->isVisible());
    EXPECT_NE(window->exitCode(), 0);
    window.reset();
    EXPECT_EQ(program.readIni(), before);
}

TEST_F(MainWndTest, MissingDefaultPictureIsReportedAndTheProgramGoesOn) {
    // Without the default picture the program warns and goes on: the window shows and Start stays
    // enabled.
    completeFolder();
    QFile::remove(QString::fromStdString(program.file("Default.Bmp")));
    open();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, program.file("Default.Bmp") + " - Dosn't exists  ");
    EXPECT_EQ(messages[0].caption, "Lexarium V1.02");
    EXPECT_EQ(messages[0].style, MB_ICONWARNING | MB_OK);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(child<QToolButton>("btnExerciseRun")->isEnabled());
}

// ---------------------------------------------------------------- the exercise settings on show

TEST_F(MainWndTest, CompleteSettingsShowLanguagesLessonsAndPicture) {
    // With everything in place there are no messages; the panel shows the languages, the selected
    // lessons 1,4,7, the first language checked and the language file's own picture, and every
    // control is enabled.
    completeFolder();
    open();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lexarium V1.02"));
    EXPECT_EQ(labelText("labelLangFile"), QStringLiteral("English - German"));
    EXPECT_EQ(labelText("labelSelUnits"), QStringLiteral("Lesson : 1,4,7"));
    EXPECT_EQ(child<QRadioButton>("rbtnFirstLang")->text(), QStringLiteral("English"));
    EXPECT_EQ(child<QRadioButton>("rbtnSecondLang")->text(), QStringLiteral("German"));
    EXPECT_TRUE(child<QRadioButton>("rbtnFirstLang")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("rbtnSecondLang")->isChecked());
    EXPECT_EQ(pictureColour(), kLangFileColour);
    for (const char* name : {"btnExerciseRun", "btnEditExercise", "btnGeneralProperty", "btnHelp"})
        EXPECT_TRUE(child<QToolButton>(name)->isEnabled()) << name;
    for (const char* name : {"rbtnFirstLang", "rbtnSecondLang"})
        EXPECT_TRUE(child<QRadioButton>(name)->isEnabled()) << name;
    EXPECT_TRUE(child<QCheckBox>("cbNewLoad")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("cbResetPrio")->isEnabled());
    EXPECT_TRUE(child<QAction>("mExerciseRun")->isEnabled());
    EXPECT_TRUE(child<QAction>("mExerciseEditLessons")->isEnabled());
}

TEST_F(MainWndTest, LanguageNamesInAnyScriptShowInThePanelAndTheExerciseTitle) {
    completeFolder();
    // The language names are set both in the language file and in the settings, since both hold
    // them.
    const std::string langFile = program.file("LangFiles/Eng_Ger/english_german.lang");
    TLangFHandler file;
    ASSERT_TRUE(file.load(langFile));
    file.setLanguages("Русский", "Ελληνικά");
    ASSERT_TRUE(file.save(langFile));
    tIniFileHandler settings(program.file("Lexarium.Ini"));
    settings.WriteString("Exercise", "Lang1", "Русский");
    settings.WriteString("Exercise", "Lang2", "Ελληνικά");
    settings.UpdateFile();

    open();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(labelText("labelLangFile"), QString::fromUtf8("Русский - Ελληνικά"));
    EXPECT_EQ(child<QRadioButton>("rbtnFirstLang")->text(), QString::fromUtf8("Русский"));
    EXPECT_EQ(child<QRadioButton>("rbtnSecondLang")->text(), QString::fromUtf8("Ελληνικά"));
    // The exercise window's title is text 51 followed by " - Lang1/Lang2", here in Cyrillic and
    // Greek script.
    window->btnExerciseRunClick();
    ASSERT_NE(window->ExerciseWindow(), nullptr);
    EXPECT_EQ(window->ExerciseWindow()->windowTitle(),
              toQ(texts("EN").GetText(51)) + QString::fromUtf8(" - Русский/Ελληνικά"));
}

TEST_F(MainWndTest, SecondLanguageAndFullPathAreTakenFromTheSettings) {
    completeFolder();
    // A full path, only lesson 4 selected and the second language presented. With the picture
    // beside the file removed, the default picture must show.
    program.writeIni(
        iniText(program.file("LangFiles/Eng_Ger/english_german.lang"), "0=4\nNbrUnits=1", "EN", "False"));
    QFile::remove(QString::fromStdString(program.file("LangFiles/Eng_Ger/english_german.Bmp")));
    open();
    EXPECT_EQ(labelText("labelSelUnits"), QStringLiteral("Lesson : 4"));
    EXPECT_FALSE(child<QRadioButton>("rbtnFirstLang")->isChecked());
    EXPECT_TRUE(child<QRadioButton>("rbtnSecondLang")->isChecked());
    // Without a picture of its own the language file shows the default picture.
    EXPECT_EQ(pictureColour(), kDefaultColour);
}

TEST_F(MainWndTest, PictureBesideTheLanguageFileIsFoundThoughAFolderNameHasADot) {
    completeFolder();
    // The folder name contains a dot, and the file name differs in case from the picture's name;
    // the picture beside it is still found.
    program.writeLangFile("LangFiles/Eng.Ger/English_German.lang", sampleLessons());
    program.writePicture("LangFiles/Eng.Ger/english_german.Bmp", kLangFileColour);
    program.writeIni(iniText("\\LangFiles\\Eng.Ger\\English_German.lang", kUnits147, "EN"));
    open();
    EXPECT_EQ(pictureColour(), kLangFileColour);
}

TEST_F(MainWndTest, DeletedLanguageFileLeavesTheDesignStateAndDisablesTheExercise) {
    completeFolder();
    // With the language file deleted, the first show leaves the designed state: empty labels, no
    // selected lessons, neither picture, and the exercise controls disabled.
    QFile::remove(QString::fromStdString(program.file("LangFiles/Eng_Ger/english_german.lang")));
    open();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(labelText("labelSelUnits"), QStringLiteral("Lesson : none selected"));
    EXPECT_EQ(labelText("labelLangFile"), QString());
    EXPECT_EQ(child<QRadioButton>("rbtnFirstLang")->text(), QString());
    EXPECT_FALSE(child<QRadioButton>("rbtnFirstLang")->isChecked());
    EXPECT_NE(pictureColour(), kLangFileColour);
    EXPECT_NE(pictureColour(), kDefaultColour);
    EXPECT_FALSE(child<QToolButton>("btnExerciseRun")->isEnabled());
    EXPECT_FALSE(child<QAction>("mExerciseRun")->isEnabled());
    for (const char* name : {"rbtnFirstLang", "rbtnSecondLang"})
        EXPECT_FALSE(child<QRadioButton>(name)->isEnabled()) << name;
    EXPECT_FALSE(child<QCheckBox>("cbNewLoad")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>("cbResetPrio")->isEnabled());
    EXPECT_FALSE(child<QToolButton>("btnProgress")->isEnabled());
    EXPECT_FALSE(child<QAction>("mExerciseProgress")->isEnabled());
    // The editor and the settings stay available to repair the setting.
    EXPECT_TRUE(child<QToolButton>("btnEditExercise")->isEnabled());
    EXPECT_TRUE(child<QToolButton>("btnGeneralProperty")->isEnabled());
    EXPECT_TRUE(child<QAction>("mExerciseEditLessons")->isEnabled());

    // After the first show the panel is always refreshed, even while the exercise cannot start.
    window->ShowExerciseSettings();
    // A later refresh fills the panel from the settings although the file is still missing; Start
    // stays disabled.
    EXPECT_EQ(labelText("labelLangFile"), QStringLiteral("English - German"));
    EXPECT_EQ(labelText("labelSelUnits"), QStringLiteral("Lesson : 1,4,7"));
    EXPECT_FALSE(child<QToolButton>("btnExerciseRun")->isEnabled());
}

// The lessons' names stand beside their numbers in the caption, which may cut them; its hint lists
// them whole. A change of interface language words both anew.
TEST_F(MainWndTest, TheCaptionNamesTheLessonsTheFileNames) {
    // Lessons 1 and 4 get names in the file; lesson 7 stays unnamed and appears as its number
    // alone.
    completeFolder();
    {
        TLangFHandler file;
        ASSERT_TRUE(file.load(program.file("LangFiles/Eng_Ger/english_german.lang")));
        file.getLesson(1)->name = "Haus und Hof";
        file.getLesson(4)->name = "Bäume";
        ASSERT_TRUE(file.save(program.file("LangFiles/Eng_Ger/english_german.lang")));
    }
    open();
    EXPECT_EQ(labelText("labelSelUnits"), QStringLiteral("Lesson : 1 – Haus und Hof, 4 – Bäume, 7"));
    const TAppLangHandler english = texts("EN");
    // The hint is text 8 followed by one line for each named lesson; the unnamed lesson 7 is not
    // listed.
    EXPECT_EQ(child<QLabel>("labelSelUnits")->toolTip(),
              toQ(english.GetText(8)) + QStringLiteral("\nLesson 1 – Haus und Hof\nLesson 4 – Bäume"));

    // After switching to German, caption and hint use text 46 for "Lesson" and keep the names.
    window->mAppGermanClick();
    const TAppLangHandler german = texts("DE");
    const QString lesson = toQ(german.GetText(46));
    EXPECT_EQ(labelText("labelSelUnits"), lesson + QStringLiteral(" : 1 – Haus und Hof, 4 – Bäume, 7"));
    EXPECT_EQ(child<QLabel>("labelSelUnits")->toolTip(), toQ(german.GetText(8)) + "\n" + lesson +
                                                             QStringLiteral(" 1 – Haus und Hof\n") + lesson +
                                                             QStringLiteral(" 4 – Bäume"));
}

// Start stays usable without a lesson selected, to say what to do; a list kept from an earlier
// selection is not carried on.
TEST_F(MainWndTest, NoLessonSelectedTheStartSaysWhatToDo) {
    // NbrUnits=0 selects nothing, while the settings still hold a one-pair exercise list from an
    // earlier selection.
    completeFolder("DE");
    program.writeIni(iniText(kLangFile, "NbrUnits=0", "DE", "True", "NbrWords=1\n0=1-0-0\n"));
    open();
    const TAppLangHandler german = texts("DE");
    // The caption is text 46 directly followed by text 47, with no " : " between them.
    EXPECT_EQ(labelText("labelSelUnits"), toQ(german.GetText(46) + german.GetText(47)));
    ASSERT_TRUE(child<QToolButton>("btnExerciseRun")->isEnabled());
    child<QToolButton>("btnExerciseRun")->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, german.GetText(MainWindowTexts::kNoLessonSelected));
    EXPECT_EQ(messages[0].caption, german.GetText(0));
    EXPECT_EQ(messages[0].style, MB_ICONINFORMATION | MB_OK);
    EXPECT_EQ(window->ExerciseWindow(), nullptr);
    // The refusal leaves the kept list in memory, neither cleared nor replaced.
    EXPECT_EQ(window->AppIniFile()->exerciseWords.size(), 1u) << "the kept list is left as it was";
}

// ---------------------------------------------------------------- interface language

struct TextPlace {
    // The object name of the widget, menu or action, the text number expected there, and the
    // function that reads that text.
    const char* name;
    int number;
    std::function<QString(QObject*)> read;
};

QString titleOf(QObject* o) {
    // Each reader casts without a check; kTextPlaces pairs every reader only with objects of the
    // matching type.
    return static_cast<QGroupBox*>(o)->title();
}
QString buttonText(QObject* o) {
    return static_cast<QAbstractButton*>(o)->text();
}
QString hintOf(QObject* o) {
    return static_cast<QWidget*>(o)->toolTip();
}
QString actionText(QObject* o) {
    return static_cast<QAction*>(o)->text();
}
QString menuTitle(QObject* o) {
    return static_cast<QMenu*>(o)->title();
}

// labelSelUnits and panelUnits share text 8. The progress entries use text numbers 177 and 178,
// far from the rest.
const TextPlace kTextPlaces[] = {
    {"selectLangBox", 1, titleOf},
    {"wordChoosBox", 2, titleOf},
    {"cbNewLoad", 3, buttonText},
    {"cbNewLoad", 4, hintOf},
    {"cbResetPrio", 5, buttonText},
    {"cbResetPrio", 6, hintOf},
    {"panelLangFile", 7, hintOf},
    {"labelSelUnits", 8, hintOf},
    {"panelUnits", 8, hintOf},
    {"btnExerciseRun", 9, hintOf},
    {"btnGeneralProperty", 10, hintOf},
    {"btnEditExercise", 11, hintOf},
    {"btnProgress", 178, hintOf},
    {"btnHelp", 12, hintOf},
    {"mExercise", 13, menuTitle},
    {"mExerciseRun", 14, actionText},
    {"mExerciseGenSettings", 15, actionText},
    {"mExerciseEditLessons", 16, actionText},
    {"mExerciseProgress", 177, actionText},
    {"mExerciseExit", 17, actionText},
    {"mAppLanguage", 18, menuTitle},
    {"mAppEnglish", 19, actionText},
    {"mAppGerman", 20, actionText},
    {"mHelp", 21, menuTitle},
    {"mHelpGeneral", 22, actionText},
    {"mHelpContents", 23, actionText},
};

TEST_F(MainWndTest, LanguageSwitchRelabelsEveryControl) {
    completeFolder();
    open();
    // Switching DE, EN, DE checks both directions and a repeated switch.
    for (const char* code : {"DE", "EN", "DE"}) {
        SCOPED_TRACE(code);
        child<QAction>(code == std::string("DE") ? "mAppGerman" : "mAppEnglish")->trigger();
        const TAppLangHandler expected = texts(code);
        for (const TextPlace& place : kTextPlaces) {
            QString want = toQ(expected.GetText(place.number));
            // Texts 1 and 2 are group box titles and are shown with a space on each side, e.g. "
            // Presentation Language ".
            if (place.number <= 2)
                want = QStringLiteral(" %1 ").arg(want);
            EXPECT_EQ(place.read(child<QObject>(place.name)), want) << place.name << " text " << place.number;
        }
        EXPECT_EQ(labelText("labelSelUnits"), toQ(expected.GetText(46) + " : 1,4,7"));
        EXPECT_EQ(window->windowTitle(), toQ(expected.GetText(0) + " V1.02"));
        // The switch also rewrites the stored title, which captions later message boxes.
        EXPECT_EQ(window->AppIniFile()->appTitle, expected.GetText(0) + " V1.02");
        EXPECT_TRUE(child<QAction>(code == std::string("DE") ? "mAppGerman" : "mAppEnglish")->isChecked());
        EXPECT_FALSE(child<QAction>(code == std::string("DE") ? "mAppEnglish" : "mAppGerman")->isChecked());
    }
    window->close();
    // The last switch is the one saved at close.
    EXPECT_NE(program.readIni().find("Language=DE\n"), std::string::npos);
}

TEST_F(MainWndTest, LanguageSwitchRewordsTheCaptionOfNoSelectedLessons) {
    completeFolder();
    // With NbrUnits=0 the English caption reads "none selected"; switching must reword it with
    // German texts 46 and 47.
    program.writeIni(iniText(kLangFile, "NbrUnits=0", "EN"));
    open();
    child<QAction>("mAppGerman")->trigger();
    const TAppLangHandler german = texts("DE");
    EXPECT_EQ(labelText("labelSelUnits"), toQ(german.GetText(46) + german.GetText(47)));
}

// The text of Qt's own Cancel button, as every standard dialog and message box shows it.
QString qtCancelText() {
    // A throwaway button box shows the Cancel text Qt's installed translation gives.
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

TEST_F(MainWndTest, QtOwnDialogsSpeakTheInterfaceLanguage) {
    // Starting in German installs Qt's German texts. Each switch follows them, and after the
    // window is destroyed Qt speaks English again.
    completeFolder("DE");
    open();
    EXPECT_EQ(qtCancelText(), QStringLiteral("Abbrechen"));
    struct Step {
        const char* entry;
        const char* cancel;
    };
    for (const Step& step : {Step{"mAppEnglish", "Cancel"}, Step{"mAppGerman", "Abbrechen"}}) {
        child<QAction>(step.entry)->trigger();
        EXPECT_EQ(qtCancelText(), QString::fromLatin1(step.cancel)) << step.entry;
    }
    window.reset();
    EXPECT_EQ(qtCancelText(), QStringLiteral("Cancel"));
}

TEST_F(MainWndTest, LanguageMissingLaterKeepsTextsAndCheckMark) {
    // The database holds English texts 0 to 112, each "English n", and no German section.
    std::vector<std::string> lines{"[EN]"};
    for (int n = 0; n <= 112; ++n)
        lines.push_back(std::to_string(n) + "=English " + std::to_string(n));
    lines.push_back("[##]");
    program.writeTextDb(lines);
    program.writePicture("Default.Bmp", kDefaultColour);
    program.writeLangFile("LangFiles/Eng_Ger/english_german.lang", sampleLessons());
    program.writeIni(iniText(kLangFile, kUnits147, "EN"));
    open();
    ASSERT_TRUE(window->isVisible());

    // The switch to German fails: the information box is captioned with the English text 0. Check
    // marks and control texts stay English, e.g. text 3 on cbNewLoad.
    child<QAction>("mAppGerman")->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Language not found");
    EXPECT_EQ(messages[0].caption, "English 0 V1.02");
    EXPECT_TRUE(child<QAction>("mAppEnglish")->isChecked());
    EXPECT_FALSE(child<QAction>("mAppGerman")->isChecked());
    EXPECT_EQ(child<QCheckBox>("cbNewLoad")->text(), QStringLiteral("English 3"));
    // Unlike a missing language at the first show, this failure leaves the window open.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    window->close();
    EXPECT_NE(program.readIni().find("Language=EN\n"), std::string::npos);
}

// ---------------------------------------------------------------- check boxes and radio buttons

TEST_F(MainWndTest, NewComposeChecksAndGreysResetPriorityUntilTheNextActivation) {
    // Ticking New Compose ticks Reset Priority and greys it. Unticking enables it again but leaves
    // it ticked. Ticking once more ticks it even after the learner unticked it.
    completeFolder();
    open();
    auto* newLoad = child<QCheckBox>("cbNewLoad");
    auto* resetPrio = child<QCheckBox>("cbResetPrio");
    ASSERT_FALSE(resetPrio->isChecked());

    newLoad->click();
    EXPECT_TRUE(resetPrio->isChecked());
    EXPECT_FALSE(resetPrio->isEnabled());

    newLoad->click();
    EXPECT_TRUE(resetPrio->isEnabled());
    EXPECT_TRUE(resetPrio->isChecked());

    resetPrio->click();
    newLoad->click();
    EXPECT_TRUE(resetPrio->isChecked());
    EXPECT_FALSE(resetPrio->isEnabled());
    // Sending WindowActivate directly stands for an activation. It enables Reset Priority again
    // while New Compose stays ticked.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window.get(), &activate);
    EXPECT_TRUE(newLoad->isChecked());
    EXPECT_TRUE(resetPrio->isEnabled());
}

TEST_F(MainWndTest, PresentedLanguageChoiceIsSavedAtClose) {
    completeFolder();
    open();
    EXPECT_TRUE(window->FirstLangPresented());
    // The click changes the setting in memory at once; it reaches the file at close.
    child<QRadioButton>("rbtnSecondLang")->click();
    EXPECT_FALSE(window->AppIniFile()->firstLang);
    EXPECT_FALSE(window->FirstLangPresented());
    window->close();
    EXPECT_NE(program.readIni().find("FirstLang=False\n"), std::string::npos);
}

// ---------------------------------------------------------------- starting an exercise

TEST_F(MainWndTest, StartComposesTheExerciseFromTheSelectedLessons) {
    // Start with lessons 1, 4 and 7 composes all five pairs. The language file is saved at once
    // with the pairs marked, and at close the settings hold NbrWords=5 with the general properties
    // unchanged.
    completeFolder();
    open();
    child<QToolButton>("btnExerciseRun")->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(window->AppIniFile()->exerciseWords.size(), 5u);
    // The composition marks the pairs in the language file and saves it at once.
    TLangFHandler saved;
    ASSERT_TRUE(saved.load(program.file("LangFiles/Eng_Ger/english_german.lang")));
    EXPECT_TRUE(saved.getLesson(4)->getPair(0)->inExercise);

    window->close();
    const std::string ini = program.readIni();
    EXPECT_NE(ini.find("NbrWords=5\n"), std::string::npos);
    EXPECT_NE(ini.find("DelayAnswer=5\n"), std::string::npos);
}

TEST_F(MainWndTest, StartOpensTheExerciseWindowAndAgainOnlyRaisesIt) {
    completeFolder();
    open();
    // The exercise window is top-level, without a parent widget.
    child<QToolButton>("btnExerciseRun")->click();
    TExerciseDlg* exercise = window->ExerciseWindow();
    ASSERT_NE(exercise, nullptr);
    EXPECT_TRUE(exercise->isVisible());
    EXPECT_EQ(exercise->parentWidget(), nullptr);
    // The list the exercise window walks through stays as it is while the window is open.
    const ArrayWordData before = window->AppIniFile()->exerciseWords;
    // Although New Compose is ticked, a second Start only raises the open window and leaves its
    // list untouched, entry by entry.
    child<QCheckBox>("cbNewLoad")->click();
    child<QAction>("mExerciseRun")->trigger();
    EXPECT_EQ(window->ExerciseWindow(), exercise);
    ASSERT_EQ(window->AppIniFile()->exerciseWords.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(window->AppIniFile()->exerciseWords[i].unitNbr, before[i].unitNbr);
        EXPECT_EQ(window->AppIniFile()->exerciseWords[i].wordNbr, before[i].wordNbr);
    }

    // The editor waits until the exercise window is gone again.
    EXPECT_FALSE(child<QToolButton>("btnEditExercise")->isEnabled());
    EXPECT_FALSE(child<QAction>("mExerciseEditLessons")->isEnabled());
    exercise->close();
    // Closing the exercise window alone is not enough; the editor is enabled again at the main
    // window's next activation.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window.get(), &activate);
    EXPECT_TRUE(child<QToolButton>("btnEditExercise")->isEnabled());
    EXPECT_TRUE(child<QAction>("mExerciseEditLessons")->isEnabled());
}

TEST_F(MainWndTest, LanguageChangeRefreshesTheOpenExerciseWindow) {
    completeFolder();
    open();
    window->btnExerciseRunClick();
    ASSERT_NE(window->ExerciseWindow(), nullptr);
    child<QAction>("mAppGerman")->trigger();
    // The open window's title follows the new language, starting with German text 51.
    EXPECT_TRUE(window->ExerciseWindow()->windowTitle().startsWith(toQ(texts("DE").GetText(51))));
}

TEST_F(MainWndTest, ClosingWithTheExerciseOpenKeepsAWithdrawnPairWithdrawn) {
    completeFolder();
    open();
    window->btnExerciseRunClick();
    TExerciseDlg* exercise = window->ExerciseWindow();
    ASSERT_NE(exercise, nullptr);
    // Manual mode: the first card is on show at once.
    ASSERT_EQ(exercise->currentIndex, 0);
    // rbPrioClick(9) withdraws the pair on the card. Closing the main window closes the exercise
    // window and saves the pair as not in use, leaving 4 words in the settings.
    const rWordData first = window->AppIniFile()->exerciseWords[0];
    exercise->rbPrioClick(9);

    window->close();
    EXPECT_FALSE(exercise->isVisible());
    TLangFHandler saved;
    ASSERT_TRUE(saved.load(program.file("LangFiles/Eng_Ger/english_german.lang")));
    EXPECT_FALSE(saved.getLesson(uint32_t(first.unitNbr))->getPair(uint32_t(first.wordNbr))->use);
    EXPECT_NE(program.readIni().find("NbrWords=4\n"), std::string::npos);
}

// An exercise that comes out empty says why, in the interface language, and opens nothing.
TEST_F(MainWndTest, AnEmptyExerciseSaysWhy) {
    // Three ways to an empty exercise: selected lessons 2 and 3 that the file lacks, pairs without
    // the in-use mark, and every pair held back. Each case gives its own German message.
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::vector<std::string>>> lessons;
        std::string units;
        std::string words;
        int text;
    };
    // Entries read lesson-pair-runs held back. All five pairs are held back for 3 runs, e.g.
    // "2=4-0-3" is pair 0 of lesson 4.
    const std::string allHeldBack = "NbrWords=5\n0=1-0-3\n1=1-1-3\n2=4-0-3\n3=7-0-3\n4=7-1-3\n";
    const Case cases[] = {
        {"the selected lessons are not in the file", sampleLessons(), "0=2\n1=3\nNbrUnits=2", "NbrWords=0\n",
         MainWindowTexts::kNoLessonSelected},
        {"every pair retired",
         {{1, {"house@Haus# @ "}}, {4, {"tree@Baum# @ "}}, {7, {"water@Wasser# @ "}}},
         kUnits147,
         "NbrWords=0\n",
         MainWindowTexts::kNoPairInUse},
        {"every pair held back by its priority", sampleLessons(), kUnits147, allHeldBack,
         MainWindowTexts::kPairsHeldBack},
    };
    const TAppLangHandler german = texts("DE");
    completeFolder("DE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        program.writeLangFile("LangFiles/Eng_Ger/english_german.lang", c.lessons);
        program.writeIni(iniText(kLangFile, c.units, "DE", "True", c.words));
        messages.clear();
        // Each case opens a new window; show() replaces the previous one.
        open();
        window->mExerciseRunClick();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, german.GetText(c.text));
        EXPECT_EQ(messages[0].caption, german.GetText(0));
        EXPECT_EQ(messages[0].style, MB_ICONINFORMATION | MB_OK);
        EXPECT_TRUE(messages[0].beep);
        // The box is owned by the main window, and no exercise list or window is left behind.
        EXPECT_EQ(messages[0].owner, window.get());
        EXPECT_TRUE(window->AppIniFile()->exerciseWords.empty());
        EXPECT_EQ(window->ExerciseWindow(), nullptr);
    }
}

TEST_F(MainWndTest, DataErrorDuringStartIsShownAndTheProgramGoesOn) {
    // The pair number "x" is no integer. Start shows the conversion error in an information box
    // captioned with the title, and the window stays open.
    completeFolder();
    open();
    // A pair number that is no integer.
    TStrVector lines;
    lines.add("[General]");
    lines.add("English@German");
    lines.add("[1]");
    lines.add("x=house@Haus# @ *");
    ASSERT_TRUE(
        WriteFileBytes(program.file("LangFiles/Eng_Ger/english_german.lang"), encodeLines(lines), true));

    window->btnExerciseRunClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "'x' is not a valid integer value");
    EXPECT_EQ(messages[0].caption, "Lexarium V1.02");
    EXPECT_EQ(messages[0].style, MB_ICONINFORMATION | MB_OK);
    EXPECT_TRUE(window->isVisible());
}

// ---------------------------------------------------------------- the modal dialogs

TEST_F(MainWndTest, GeneralSettingsDialogIsOwnedByTheWindowAndChangesNothingHere) {
    completeFolder();
    open();
    QWidget* parent = nullptr;
    // The answer records the dialog's parent and rejects; a rejected dialog must leave the panel
    // as it was.
    ModalAnswer<TDlgProperty> answer([&](TDlgProperty& d) {
        parent = d.parentWidget();
        d.reject();
    });
    child<QAction>("mExerciseGenSettings")->trigger();
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(parent, window.get());
    EXPECT_EQ(labelText("labelSelUnits"), QStringLiteral("Lesson : 1,4,7"));
}

// The settings dialog opens over the main window; an exercise window open beside it runs in the
// chosen mode as soon as the dialog is saved, without being activated first.
TEST_F(MainWndTest, ASettingsChangeReachesTheOpenExerciseWindowAtOnce) {
    completeFolder();
    open();
    window->btnExerciseRunClick();
    TExerciseDlg* exercise = window->ExerciseWindow();
    ASSERT_NE(exercise, nullptr);
    ASSERT_TRUE(exercise->isVisible());
    const auto modeShown = [exercise] {
        return exercise->findChild<QLabel*>(QStringLiteral("modeValue"))->text();
    };
    // Text 26 names the manual mode and text 27 the automatic one.
    EXPECT_EQ(modeShown(), toQ(texts("EN").GetText(26)));
    // A window manager gives the activation back to the main window, the dialog's owner, when
    // the dialog closes; the offscreen platform would hand it to the exercise window instead.
    struct NoActivation : QObject {
        // Swallows every activation of the exercise window, so the check below proves that the
        // change arrives without one.
        bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::WindowActivate; }
    } noActivation;
    exercise->installEventFilter(&noActivation);

    ModalAnswer<TDlgProperty> answer([](TDlgProperty& d) {
        d.rbAutoPresent->click();
        d.btnSaveClick();
    });
    window->btnGeneralPropertyClick();
    ASSERT_TRUE(answer.seen);
    EXPECT_EQ(modeShown(), toQ(texts("EN").GetText(27)));
    EXPECT_EQ(exercise->autoMode, 1);
    EXPECT_TRUE(exercise->findChild<QToolButton*>(QStringLiteral("btnRun"))->isEnabled());
}

TEST_F(MainWndTest, EditorResultOkShowsTheNewSettingsCancelDoesNot) {
    completeFolder();
    open();
    // Cancel: the settings changed behind the dialog's back are not shown.
    {
        // The settings are changed in memory behind the dialog. After Cancel the panel still shows
        // 1,4,7; after OK it shows 4.
        ModalAnswer<TEditExerciseDlg> answer([&](TEditExerciseDlg& d) {
            window->AppIniFile()->availableUnits = {1};
            d.done(TEditExerciseDlg::ResultCancel);
        });
        child<QToolButton>("btnEditExercise")->click();
        EXPECT_TRUE(answer.seen);
        EXPECT_EQ(labelText("labelSelUnits"), QStringLiteral("Lesson : 1,4,7"));
    }
    // OK: the panel shows the settings as the editor left them.
    {
        ModalAnswer<TEditExerciseDlg> answer([&](TEditExerciseDlg& d) {
            window->AppIniFile()->availableUnits = {4};
            d.done(TEditExerciseDlg::ResultOk);
        });
        child<QAction>("mExerciseEditLessons")->trigger();
        EXPECT_TRUE(answer.seen);
        EXPECT_EQ(labelText("labelSelUnits"), QStringLiteral("Lesson : 4"));
        EXPECT_TRUE(child<QToolButton>("btnExerciseRun")->isEnabled());
    }
}

// ---------------------------------------------------------------- practising by days

class MainWndDays : public MainWndTest {
protected:
    // The clock returns kNow throughout, so due dates do not depend on the real time; TearDown
    // clears it.
    void SetUp() override {
        MainWndTest::SetUp();
        DayClock::Set([] { return kNow; });
        completeFolder();
        // The classic list holds a pair held back for three runs.
        std::string ini = iniText(kLangFile, kUnits147, "EN", "True", "NbrWords=2\n0=1-0-3\n1=4-0-0\n");
        // Inserted just before the [Application] header, so the key lands at the end of
        // [GeneralProperty].
        ini.replace(ini.find("[Application]"), 0, "ScheduleByDays=True\n\n");
        program.writeIni(ini);
        // house was graded Good ten days ago with English presented: it is due.
        TLogLine line;
        // One review ten days before kNow, grade 3, in the default direction; this makes house
        // due.
        line.time = ReviewLog::TimeText(kNow - 10 * 86400);
        line.lesson = 1;
        line.word1 = "house";
        line.word2 = "Haus";
        line.grade = 3;
        ASSERT_TRUE(ReviewLog::Append(program.file("LangFiles/Eng_Ger/english_german.lexlog"), line));
    }
    void TearDown() override {
        MainWndTest::TearDown();
        DayClock::Set({});
    }
    QString dayText(int due, int newToday, int waiting) const {
        // Text 171 takes three numbers in order: pairs due, new today, waiting.
        return toQ(texts("EN").GetText(171)).arg(due).arg(newToday).arg(waiting);
    }
    // A fixed instant in seconds, so that 10 * 86400 is ten days.
    static constexpr long long kNow = 1800000000;
};

TEST_F(MainWndDays, TheDayListRunsAndTheClassicListStaysAsItWas) {
    // With five pairs in lessons 1, 4 and 7, house is due and four are never reviewed, which gives
    // 1 due, 4 new and 4 waiting.
    open();
    window->btnProgressClick();
    settle();
    TProgressWnd* progress = window->ProgressWindow();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->Figures().totals.reviews, 1);
    EXPECT_FALSE(progress->cbClassic->isChecked()) << "learning by days, with a review log";
    EXPECT_FALSE(child<QLabel>("labelDays")->isHidden());
    EXPECT_EQ(labelText("labelDays"), dayText(1, 4, 4));

    window->btnExerciseRunClick();
    TExerciseDlg* exercise = window->ExerciseWindow();
    ASSERT_NE(exercise, nullptr);
    ASSERT_TRUE(exercise->DayPractice().has_value());
    ASSERT_EQ(exercise->Words().size(), 5u);
    EXPECT_EQ(exercise->Words()[0].unitNbr, 1);
    // The day list holds all five pairs with the due pair first: lesson 1, pair 0.
    EXPECT_EQ(exercise->Words()[0].wordNbr, 0) << "the due pair comes first";
    // Manual mode: the first card flies in at once; the answer is asked for, then graded.
    while (exercise->cardFlying)
        exercise->timerGraphicTimer();
    // The loops around this call run the animation timer by hand until the card has flown in and
    // the answer is written, so the grade can be given without waiting on real timers.
    exercise->btnNextClick();
    while (exercise->letterWriting)
        exercise->timerGraphicTimer();
    ASSERT_EQ(exercise->exerciseStep, TExerciseDlg::AwaitGrade);
    exercise->btnGradeClick(3);
    exercise->close();
    settle();
    // After grade 3 house is no longer due: 0, 4, 4.
    EXPECT_EQ(labelText("labelDays"), dayText(0, 4, 4)) << "counted anew after the exercise";

    // The classic list and its priorities are as they were, in memory and in the file.
    const ArrayWordData& classic = window->AppIniFile()->exerciseWords;
    ASSERT_EQ(classic.size(), 2u);
    EXPECT_EQ(ExerciseWordText(classic[0]), "1-0-3");
    EXPECT_EQ(ExerciseWordText(classic[1]), "4-0-0");
    // The classic list keeps both entries and their runs held back, in memory and in the file.
    // Only the review log grows, to 2 lines, and the open progress window counts the new review.
    EXPECT_NE(program.readIni().find("[ExerciseWords]\n0=1-0-3\n1=4-0-0\nNbrWords=2\n"), std::string::npos);
    EXPECT_EQ(ReviewLog::Read(program.file("LangFiles/Eng_Ger/english_german.lexlog")).size(), 2u);
    EXPECT_EQ(progress->Figures().totals.reviews, 2) << "the open progress window counted the new grade";

    // Back to the classic way: the label goes and the classic list is continued as before.
    window->AppIniFile()->scheduleByDays = false;
    // UpdateDayCounts hides the due line once days are off. Start then uses the classic list
    // itself, the same object as the settings' list.
    window->UpdateDayCounts();
    EXPECT_TRUE(child<QLabel>("labelDays")->isHidden());
    window->btnExerciseRunClick();
    EXPECT_FALSE(window->ExerciseWindow()->DayPractice().has_value());
    EXPECT_EQ(&window->ExerciseWindow()->Words(), &window->AppIniFile()->exerciseWords);
}

// The window keeps its width as the due line changes, appears or goes: the column holds the room
// of the longest due line the counts give. (The width the window's contents ask for: the offscreen
// screen is narrower than the window, which is cut to it.)
TEST_F(MainWndDays, TheWindowKeepsItsWidthAsTheDueLineChanges) {
    open();
    // Asks for the width the contents want after layout, since the offscreen screen cuts the
    // window itself.
    const auto askedWidth = [this] {
        QCoreApplication::processEvents();
        window->layout()->activate();
        return child<QWidget>("mainBox")->sizeHint().width();
    };
    const int width = askedWidth();
    ASSERT_FALSE(child<QLabel>("labelDays")->isHidden());
    const QString shown = labelText("labelDays");

    // Other counts, the line hidden, counting again, and shown again must all leave the width
    // unchanged.
    child<QRadioButton>("rbtnSecondLang")->click();
    settle();
    EXPECT_NE(labelText("labelDays"), shown);
    EXPECT_EQ(askedWidth(), width) << "other counts";

    window->AppIniFile()->scheduleByDays = false;
    window->UpdateDayCounts();
    EXPECT_TRUE(child<QLabel>("labelDays")->isHidden());
    EXPECT_EQ(askedWidth(), width) << "the due line gone";

    window->AppIniFile()->scheduleByDays = true;
    window->UpdateDayCounts();
    EXPECT_FALSE(child<QLabel>("labelDays")->isHidden());
    EXPECT_EQ(askedWidth(), width) << "the due line counting";
    settle();
    EXPECT_FALSE(child<QLabel>("labelDays")->isHidden());
    EXPECT_EQ(askedWidth(), width) << "the due line back";
}

TEST_F(MainWndDays, TheCountsFollowThePresentedLanguageAndNothingToDoIsSaid) {
    open();
    // No review has German presented, so the five pairs are 0 due, 5 new and 5 waiting.
    child<QRadioButton>("rbtnSecondLang")->click();
    settle();
    EXPECT_EQ(labelText("labelDays"), dayText(0, 5, 5));
    // Nothing new a day and nothing due in this direction, while new pairs wait: the start says so
    // and where more come from, and opens nothing.
    window->AppIniFile()->newPairsADay = 0;
    // With no new pairs a day and nothing due, Start shows kNewPairsUsedUp, opens nothing, and
    // recounts: 0 new, 5 still waiting.
    window->btnExerciseRunClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, texts("EN").GetText(MainWindowTexts::kNewPairsUsedUp));
    EXPECT_EQ(window->ExerciseWindow(), nullptr);
    EXPECT_EQ(labelText("labelDays"), dayText(0, 0, 5));
}

// Every pair learnt in this direction and none due today: the start says so and when to come back.
TEST_F(MainWndDays, NothingDueAndNothingNewSaysToComeBack) {
    // Every pair graded Good an hour ago with German presented, by its words as the file holds them.
    TLangFHandler langFile;
    ASSERT_TRUE(langFile.load(program.file("LangFiles/Eng_Ger/english_german.lang")));
    // Lesson slots and pair slots can be empty, so both are checked for null before a review line
    // is written.
    for (uint32_t slot = 0; slot < langFile.lessonSlotCount(); ++slot) {
        const TLesson* lesson = langFile.getLesson(slot);
        for (uint32_t p = 0; lesson != nullptr && p < lesson->slotCount(); ++p) {
            const TWordPear* pair = lesson->getPair(p);
            if (pair == nullptr)
                continue;
            TLogLine line;
            line.time = ReviewLog::TimeText(kNow - 3600);
            line.lesson = lesson->number;
            // Direction 2 is German presented, the direction the second radio button chooses.
            line.direction = 2;
            line.word1 = pair->word1;
            line.word2 = pair->word2;
            line.grade = 3;
            ASSERT_TRUE(ReviewLog::Append(program.file("LangFiles/Eng_Ger/english_german.lexlog"), line));
        }
    }
    open();
    child<QRadioButton>("rbtnSecondLang")->click();
    settle();
    // Everything was learnt an hour ago, so nothing is due, new or waiting. Start answers with
    // text 172 and kComeBackTomorrow on separate lines.
    EXPECT_EQ(labelText("labelDays"), dayText(0, 0, 0));
    window->btnExerciseRunClick();
    ASSERT_EQ(messages.size(), 1u);
    const TAppLangHandler english = texts("EN");
    EXPECT_EQ(messages[0].text,
              english.GetText(172) + "\r\n" + english.GetText(MainWindowTexts::kComeBackTomorrow));
    EXPECT_EQ(window->ExerciseWindow(), nullptr);
}

// A review dated ten years ahead (a clock set wrong) does not hold its pair back: it is left out of
// the schedule, and the start of the practice says so once, naming the log and the line.
TEST_F(MainWndDays, AReviewDatedInTheFutureIsLeftOutAndSaidOnce) {
    const std::string log = program.file("LangFiles/Eng_Ger/english_german.lexlog");
    TLogLine line;
    line.time = ReviewLog::TimeText(kNow + 3650 * 86400LL);
    line.lesson = 1;
    line.word1 = "house";
    line.word2 = "Haus";
    line.grade = 4;
    ASSERT_TRUE(ReviewLog::Append(log, line));
    open();
    // The future review does not count: house stays due as in SetUp.
    EXPECT_EQ(labelText("labelDays"), dayText(1, 4, 4)) << "house is due as before";
    for (int start = 0; start < 2; ++start) {
        window->btnExerciseRunClick();
        ASSERT_NE(window->ExerciseWindow(), nullptr);
        window->ExerciseWindow()->close();
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              log + ", line 2: 1 review is dated later than tomorrow (is a clock set wrong?). "
                    "It is left out of the schedule until its day has come.");
    EXPECT_EQ(messages[0].style, MB_ICONWARNING | MB_OK);
}

// ---------------------------------------------------------------- counting beside the window

// The window shows while its lessons' names and the day's counts are still being made; the due
// line says meanwhile, in the interface language, that it counts. Names and counts come after.
TEST_F(MainWndDays, TheWindowShowsBeforeItsCountsWhichComeAfter) {
    {
        // Lesson 1 gets a name, so the caption shows when names arrive.
        TLangFHandler file;
        ASSERT_TRUE(file.load(program.file("LangFiles/Eng_Ger/english_german.lang")));
        file.getLesson(1)->name = "Haus und Hof";
        ASSERT_TRUE(file.save(program.file("LangFiles/Eng_Ger/english_german.lang")));
    }
    // Holding background jobs keeps the window counting. It shows with the kCountingDue text in
    // the interface language and the caption with numbers only; the names and counts come after
    // Release.
    BackgroundJobTesting::Hold();
    show();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Counting());
    EXPECT_FALSE(child<QLabel>("labelDays")->isHidden());
    EXPECT_EQ(labelText("labelDays"), toQ(texts("EN").GetText(MainWindowTexts::kCountingDue)));
    EXPECT_EQ(labelText("labelSelUnits"), QStringLiteral("Lesson : 1,4,7"));
    window->mAppGermanClick();
    EXPECT_EQ(labelText("labelDays"), toQ(texts("DE").GetText(MainWindowTexts::kCountingDue)));
    window->mAppEnglishClick();

    BackgroundJobTesting::Release();
    settle();
    EXPECT_EQ(labelText("labelDays"), dayText(1, 4, 4));
    EXPECT_EQ(labelText("labelSelUnits"), QStringLiteral("Lesson : 1 – Haus und Hof, 4, 7"));
}

// Start, the editor and the settings work at once while the counts are being made. The start
// counts for itself; after the exercise and the dialogs the counts are made afresh.
TEST_F(MainWndDays, NothingTheLearnerDoesWaitsForTheCounts) {
    // While the counts are held, Start counts for itself and fills the due line. Closing the
    // exercise, the editor and the settings each set it back to counting until the held count is
    // released.
    BackgroundJobTesting::Hold();
    show();
    const QString counting = toQ(texts("EN").GetText(MainWindowTexts::kCountingDue));
    window->btnExerciseRunClick();
    ASSERT_NE(window->ExerciseWindow(), nullptr);
    EXPECT_TRUE(window->ExerciseWindow()->isVisible());
    EXPECT_EQ(window->ExerciseWindow()->Words().size(), 5u);
    EXPECT_EQ(labelText("labelDays"), dayText(1, 4, 4)) << "made by the start";
    window->ExerciseWindow()->close();
    EXPECT_EQ(labelText("labelDays"), counting) << "counted afresh after the exercise";
    {
        ModalAnswer<TEditExerciseDlg> answer(
            [](TEditExerciseDlg& d) { d.done(TEditExerciseDlg::ResultCancel); });
        window->btnEditExerciseClick();
        EXPECT_TRUE(answer.seen);
    }
    {
        ModalAnswer<TDlgProperty> answer([](TDlgProperty& d) { d.reject(); });
        window->btnGeneralPropertyClick();
        EXPECT_TRUE(answer.seen);
    }
    EXPECT_TRUE(window->Counting());
    EXPECT_EQ(labelText("labelDays"), counting);

    BackgroundJobTesting::Release();
    settle();
    EXPECT_EQ(labelText("labelDays"), dayText(1, 4, 4));
}

// The presented language changes while the counts of the other one are being made: those are
// dropped, and the due line says that it counts until the counts of the language now presented
// stand there.
TEST_F(MainWndDays, ACountOvertakenByAChangeIsNotShown) {
    BackgroundJobTesting::Hold();
    show();
    // Waits until the first count has arrived at the hold before changing direction.
    ASSERT_TRUE(QTest::qWaitFor([] { return BackgroundJobTesting::Arrived() == 1; }, 10000));
    child<QRadioButton>("rbtnSecondLang")->click();
    // The count of the first language has given up and come back before the new one starts.
    ASSERT_TRUE(QTest::qWaitFor([] { return BackgroundJobTesting::Arrived() == 2; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->Counting());
    EXPECT_FALSE(child<QLabel>("labelDays")->isHidden());
    EXPECT_EQ(labelText("labelDays"), toQ(texts("EN").GetText(MainWindowTexts::kCountingDue)));

    BackgroundJobTesting::Release();
    settle();
    EXPECT_EQ(labelText("labelDays"), dayText(0, 5, 5));
}

// The window closes at once while it counts, writes its settings, and shows nothing counted after;
// its end neither hangs nor fails, whether the count is still held or let go before.
TEST_F(MainWndDays, ClosingWhileCountingIsSafe) {
    // Both orders are run: the count released before the window is destroyed, or only after.
    for (const bool letGo : {false, true}) {
        SCOPED_TRACE(letGo ? "count let go before the end" : "count held to the end");
        BackgroundJobTesting::Hold();
        show();
        window->btnProgressClick();
        TProgressWnd* progress = window->ProgressWindow();
        ASSERT_NE(progress, nullptr);
        // Two arrivals: the main window's count and the progress window's count are both held.
        ASSERT_TRUE(QTest::qWaitFor([] { return BackgroundJobTesting::Arrived() == 2; }, 10000));
        EXPECT_TRUE(window->Counting());
        EXPECT_TRUE(progress->Counting());
        window->AppIniFile()->delayPresent = 7;
        // Closing hides both windows, ends counting and writes the settings at once, though the
        // counts are still held.
        window->close();
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(progress->isVisible());
        EXPECT_FALSE(window->Counting());
        EXPECT_NE(program.readIni().find("DelayPresent=7\n"), std::string::npos);
        const QString shown = labelText("labelDays");
        if (letGo) {
            BackgroundJobTesting::Release();
            QTest::qWait(50);
            // A count released after the close changes nothing on show.
            EXPECT_EQ(labelText("labelDays"), shown);
        }
        window.reset();
        BackgroundJobTesting::Release();
    }
}

// ---------------------------------------------------------------- progress

TEST_F(MainWndTest, ProgressButtonAndMenuEntryOpenTheWindowForTheTickedLessons) {
    completeFolder();
    // Lessons 4 and 7 are selected, and pair 1 of lesson 7 is held back for 3 runs.
    program.writeIni(iniText(kLangFile, "0=4\n1=7\nNbrUnits=2", "EN", "True", "0=7-1-3\nNbrWords=1\n"));
    open();
    EXPECT_EQ(window->ProgressWindow(), nullptr);
    ASSERT_TRUE(child<QToolButton>("btnProgress")->isEnabled());
    child<QAction>("mExerciseProgress")->trigger();
    settle();
    TProgressWnd* progress = window->ProgressWindow();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    // The list offers all three lessons of the file and ticks the two selected. The figures count
    // the stored priorities, so lesson 7, second in the figures, has one held back.
    EXPECT_EQ(progress->lbLessons->count(), 3);
    EXPECT_EQ(progress->TickedLessons(), (intArray{4, 7}));
    EXPECT_TRUE(progress->cbClassic->isChecked()) << "the classic way is in use";
    ASSERT_EQ(progress->Figures().lessons.size(), 2u);
    EXPECT_EQ(progress->Figures().lessons[1].heldBack, 1) << "the stored priorities are counted";

    // The language follows the main window's.
    child<QAction>("mAppGerman")->trigger();
    EXPECT_EQ(progress->tabCharts->tabText(0), toQ(texts("DE").GetText(182)));

    // Closed and opened again by the button: the same window, counting the main window's lessons.
    progress->lbLessons->item(0)->setCheckState(Qt::Checked);
    // An extra tick made before closing is dropped. Reopening by the button shows the same window
    // ticked with the main window's lessons 4 and 7.
    progress->close();
    child<QToolButton>("btnProgress")->click();
    settle();
    EXPECT_EQ(window->ProgressWindow(), progress);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->TickedLessons(), (intArray{4, 7}));

    // It closes with the main window.
    window->close();
    EXPECT_FALSE(progress->isVisible());
}

// ---------------------------------------------------------------- help and close

TEST_F(MainWndTest, HelpButtonMenuEntriesAndF1OpenTheirTopics) {
    // The button, the two menu entries and F1 are expected to ask for their topics in that order;
    // F1 on the check box asks for the main window's topic.
    completeFolder();
    open();
    child<QToolButton>("btnHelp")->click();
    child<QAction>("mHelpGeneral")->trigger();
    child<QAction>("mHelpContents")->trigger();
    // F1 reaches the help only after the key is installed and the window is active with the check
    // box focused.
    InstallHelpKey();
    auto* check = child<QCheckBox>("cbNewLoad");
    QApplication::setActiveWindow(window.get());
    check->setFocus();
    QTest::keyClick(check, Qt::Key_F1);
    EXPECT_EQ(helpTopics, (std::vector<QString>{QStringLiteral("Hauptfenster"), QStringLiteral("Allgemeines"),
                                                QStringLiteral("Inhalt"), QStringLiteral("Hauptfenster")}));
    // Help context numbers: 7 for the check box, 1 for the help button.
    EXPECT_EQ(HelpContextOf(check), 7);
    EXPECT_EQ(HelpContextOf(child<QToolButton>("btnHelp")), 1);
}

TEST_F(MainWndTest, CloseWritesTheSettings) {
    completeFolder();
    // Exit writes the changed delay and language and keeps the exercise list and the selected
    // lessons as they were read.
    program.writeIni(iniText(kLangFile, kUnits147, "EN", "True", "0=1-0-3\n1=7-1-0\nNbrWords=2\n"));
    open();
    window->AppIniFile()->delayPresent = 9;
    child<QAction>("mAppGerman")->trigger();
    child<QAction>("mExerciseExit")->trigger();
    EXPECT_FALSE(window->isVisible());
    const std::string ini = program.readIni();
    EXPECT_NE(ini.find("DelayPresent=9\n"), std::string::npos);
    EXPECT_NE(ini.find("Language=DE\n"), std::string::npos);
    EXPECT_NE(ini.find("0=1-0-3\n1=7-1-0\nNbrWords=2\n"), std::string::npos);
    EXPECT_NE(ini.find("0=1\n1=4\n2=7\nNbrUnits=3\n"), std::string::npos);
}

TEST_F(MainWndTest, SettingsAreWrittenAsSoonAsTheyChange) {
    struct Case {
        const char* what;
        std::function<void(tMainWindow&)> change;
        std::string written;
    };
    // Each case makes one change and expects its key in the file while the window is still open.
    // Priority 4 writes an exercise entry ending in "-4", which the freshly written settings, with
    // an empty list, cannot contain.
    const Case cases[] = {
        {"lesson editor accepted",
         [](tMainWindow& w) {
             ModalAnswer<TEditExerciseDlg> answer([&w](TEditExerciseDlg& d) {
                 w.AppIniFile()->availableUnits = {4};
                 d.done(TEditExerciseDlg::ResultOk);
             });
             w.btnEditExerciseClick();
         },
         "0=4\nNbrUnits=1\n"},
        {"general settings accepted",
         [](tMainWindow& w) {
             ModalAnswer<TDlgProperty> answer([&w](TDlgProperty& d) {
                 w.AppIniFile()->delayPresent = 9;
                 d.accept();
             });
             w.btnGeneralPropertyClick();
         },
         "DelayPresent=9\n"},
        {"interface language switched", [](tMainWindow& w) { w.mAppGermanClick(); }, "Language=DE\n"},
        {"presented language chosen",
         [](tMainWindow& w) { w.findChild<QRadioButton*>(QStringLiteral("rbtnSecondLang"))->click(); },
         "FirstLang=False\n"},
        {"exercise ended",
         [](tMainWindow& w) {
             w.btnExerciseRunClick();
             // The pair on the card is withdrawn; the list keeps the other four.
             w.ExerciseWindow()->rbPrioClick(9);
             w.ExerciseWindow()->close();
         },
         "NbrWords=4\n"},
        {"exercise ended with a priority chosen and nothing withdrawn",
         [](tMainWindow& w) {
             w.btnExerciseRunClick();
             w.ExerciseWindow()->rbPrioClick(4);
             w.ExerciseWindow()->close();
         },
         "-4\n"},
    };
    completeFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are rewritten before each case, so an earlier case's changes cannot satisfy a
        // later one.
        program.writeLangFile("LangFiles/Eng_Ger/english_german.lang", sampleLessons());
        program.writeIni(iniText(kLangFile, kUnits147, "EN"));
        open();
        ASSERT_EQ(program.readIni().find(c.written), std::string::npos);
        c.change(*window);
        // Written while the program still runs, as a program that is killed never closes.
        EXPECT_NE(program.readIni().find(c.written), std::string::npos) << program.readIni();
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(messages.empty());
        window.reset();
    }
}

TEST_F(MainWndTest, RefusedSettingsWriteAtCloseIsShownAndTheWindowStillCloses) {
    completeFolder();
    open();
    // Every write fails from the first one on. Closing still hides the window and reports the
    // settings file it could not write; writes are restored afterwards.
    FileUtilTesting::FailWritesAfter(0);
    window->close();
    FileUtilTesting::FailWritesAfter(-1);
    EXPECT_FALSE(window->isVisible());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].text, "Unable to write to " + program.file("Lexarium.Ini"));
    EXPECT_EQ(messages[0].caption, "Lexarium V1.02");
    EXPECT_EQ(messages[0].style, MB_ICONINFORMATION | MB_OK);
}

// Settings beside the program that cannot be written leave the program where it is: it says so
// once and goes on with them, and no refused write follows at every change. (Root may write any
// file: the seam stands for a read-only file.)
TEST_F(MainWndTest, ReadOnlySettingsAreNamedOnceAndTheProgramGoesOnWithoutWritingThem) {
    // While opening, every write beside the program is refused. The program names the settings
    // file once with text 219, keeps using the language file, and later changes and Exit neither
    // write nor warn again, so the file stays byte for byte.
    completeFolder();
    const std::string before = program.readIni();
    DataPlacesTesting::RefuseWrites(true);
    open();
    DataPlacesTesting::RefuseWrites(false);
    ASSERT_TRUE(window->isVisible());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, texts("EN").GetText(219) + "\n" + program.file("Lexarium.Ini"));
    EXPECT_EQ(messages[0].style, MB_ICONWARNING | MB_OK);
    EXPECT_EQ(window->AppIniFile()->LangFilePath(), program.file("LangFiles/Eng_Ger/english_german.lang"));
    EXPECT_TRUE(child<QToolButton>("btnExerciseRun")->isEnabled());

    window->AppIniFile()->delayPresent = 9;
    child<QAction>("mAppGerman")->trigger();
    child<QAction>("mExerciseExit")->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(program.readIni(), before);
}

TEST_F(MainWndTest, TheWayOfAnsweringBesideThePresentedLanguageOpensItsWindow) {
    completeFolder();
    open();
    // Four ways of answering, labelled by texts kModeClassic to kModeClassic + 3. The classic
    // card, index 0, is chosen at first.
    QComboBox* modes = child<QComboBox>("cbxPracticeMode");
    ASSERT_EQ(modes->count(), 4);
    EXPECT_EQ(modes->currentIndex(), 0) << "the classic card stays the default";
    for (int mode = 0; mode < 4; ++mode)
        EXPECT_EQ(modes->itemText(mode), toQ(texts("EN").GetText(PracticeText::kModeClassic + mode)));
    modes->setFocus();
    QTest::keyClick(modes, Qt::Key_Down);
    EXPECT_EQ(modes->currentIndex(), 1);
    // The second way makes Start open a practice window in Typed mode with at least one pair
    // instead of the exercise window; it is found among the visible top-level widgets.
    window->btnExerciseRunClick();
    EXPECT_EQ(window->ExerciseWindow(), nullptr);
    TPracticeWnd* practice = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<TPracticeWnd*>(widget); found && found->isVisible())
            practice = found;
    ASSERT_NE(practice, nullptr);
    EXPECT_EQ(practice->run().mode(), TReviewMode::Typed);
    EXPECT_GT(practice->run().count(), 0u);
    practice->close();
}

// The way of answering chosen is the one the next start shows; the classic card leaves the
// settings file without the key.
TEST_F(MainWndTest, TheWayOfAnsweringChosenIsChosenAgainAtTheNextStart) {
    // The key is absent at first. Choosing index 2 writes PracticeMode=2, and the next start shows
    // it. Going back to the classic card then writes PracticeMode=0 rather than removing the key.
    completeFolder();
    const std::string before = program.readIni();
    open();
    QComboBox* modes = child<QComboBox>("cbxPracticeMode");
    modes->setFocus();
    QTest::keyClick(modes, Qt::Key_Down);
    QTest::keyClick(modes, Qt::Key_Down);
    ASSERT_EQ(modes->currentIndex(), 2);
    child<QAction>("mExerciseExit")->trigger();
    EXPECT_NE(program.readIni().find("PracticeMode=2"), std::string::npos);

    open();
    modes = child<QComboBox>("cbxPracticeMode");
    EXPECT_EQ(modes->currentIndex(), 2);
    modes->setFocus();
    QTest::keyClick(modes, Qt::Key_Up);
    QTest::keyClick(modes, Qt::Key_Up);
    child<QAction>("mExerciseExit")->trigger();
    EXPECT_NE(program.readIni().find("PracticeMode=0"), std::string::npos)
        << "a key once written keeps the choice";
    open();
    EXPECT_EQ(child<QComboBox>("cbxPracticeMode")->currentIndex(), 0);
    EXPECT_EQ(before.find("PracticeMode"), std::string::npos);
}

} // namespace
