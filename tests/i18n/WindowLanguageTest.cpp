// SPDX-License-Identifier: GPL-3.0-or-later
// Every window in every interface language the text database holds: each text fits its widget,
// each access key is given once within its window and within each menu, and the windows lay out
// in the language's direction, mirrored for a language written right to left. The checks list
// every problem of every language at once, naming the language, the window, the widget and the
// text, so that translations can be shortened from one run.

#include "CodeDecode.h"
#include "EditExercise.h"
#include "EditLesson.h"
#include "ExerciseWnd.h"
#include "GeneralUtil.h"
#include "ImportDlg.h"
#include "Interchange.h"
#include "InterfaceLanguage.h"
#include "LangMerge.h"
#include "LanguageSources.h"
#include "MainWnd.h"
#include "MergeWnd.h"
#include "PracticeRun.h"
#include "PracticeWnd.h"
#include "PropertyDlg.h"
#include "QtText.h"
#include "ScopedEnvironment.h"
#include "WindowInspector.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using langcheck::listed;

const char* const kLangFile = "LangFiles/Eng_Ger/english_german.lang";

// A program folder with the shipped texts and help (or a database of the test's own), settings
// naming a small language file, and that file.
class ProgramFolder {
public:
    static constexpr const char* kSettings =
        "[Exercise]\nLangFileName=\\LangFiles\\Eng_Ger\\english_german.lang\nLang1=English\nLang2=German\n"
        "FirstLang=True\nMaxWords=300\n\n[AvailableUnits]\n0=1\n1=2\nNbrUnits=2\n\n[ExerciseWords]\nNbrWords="
        "0\n\n"
        "[GeneralProperty]\nShowTable=True\n";

    ProgramFolder() {
        EXPECT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("LangFiles/Eng_Ger"));
        EXPECT_TRUE(
            QFile::copy(QStringLiteral(LEX_RUNTIME_DIR "/Lexarium.Hlp"), dir.filePath("Lexarium.Hlp")));
        TStrVector lines;
        for (const char* line : {"[General]", "English@German", "[1]", "0=house@Haus# @ *", "1=door@Tür# @ *",
                                 "[2]", "0=tree@Baum# @ *", "1=water@Wasser# @ *", "2=bread@Brot# @ *"})
            lines.add(line);
        EXPECT_TRUE(WriteFileBytes(file(kLangFile), encodeLines(lines), true));
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        EXPECT_TRUE(picture.save(dir.filePath("Default.Bmp"), "BMP"));
        write("Lexarium.Ini", std::string(kSettings) + "\n[Application]\nLanguage=EN\n");
    }
    std::string read(const std::string& name) const {
        QFile f(QString::fromStdString(file(name)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().toStdString();
    }
    std::string path() const { return QFile::encodeName(dir.path()).toStdString(); }
    std::string file(const std::string& name) const { return path() + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        QFile f(QString::fromStdString(file(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    void useShippedTexts() const {
        ASSERT_TRUE(QFile::copy(QStringLiteral(LEX_RUNTIME_DIR "/Text.Db"), dir.filePath("Text.Db")));
    }
    void writeTextDb(const std::vector<std::string>& lines) const {
        TStrVector v;
        for (const std::string& line : lines)
            v.add(line);
        const byteArray bytes = BuildTextDb(v);
        write("Text.Db", std::string(bytes.begin(), bytes.end()));
    }

    QTemporaryDir dir;
};

// The English texts as the source holds them, with the pseudo language's section after them:
// a copy of English with the given texts changed.
std::vector<std::string> pseudoDatabase(const std::string& code, const std::map<int, std::string>& changed) {
    const langcheck::TextSource source = langcheck::readTextSource(LEX_DATA_DIR "/texts.txt");
    std::vector<std::string> lines = source.sectionLines("EN");
    std::map<int, std::string> texts = source.texts.at("EN");
    for (const auto& [number, text] : changed)
        texts[number] = text;
    lines.push_back("[" + code + "]");
    for (const auto& [number, text] : texts)
        lines.push_back(std::to_string(number) + "=" + text);
    lines.push_back("[##]");
    return lines;
}

template <typename T> T* child(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

void settle(const std::function<bool()>& busy) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !busy(); }, 10000));
    QApplication::processEvents();
}

class WindowLanguages : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            messages.push_back(r.text);
            return int(IDOK);
        });
        SetFileDialogHandler([](const FileDialogRequest&) { return QString(); });
    }
    void TearDown() override {
        CloseHelp();
        window.reset();
        SetMessageBoxHandler({});
        SetFileDialogHandler({});
        SetHelpHandler({});
    }

    tMainWindow& open() {
        window = std::make_unique<tMainWindow>(program.path());
        window->show();
        settle([this] { return window->Counting(); });
        return *window;
    }

    // The texts of the language, as a window made for one use reads them.
    TAppLangHandler textsIn(const std::string& code) const {
        TAppLangHandler texts;
        EXPECT_TRUE(texts.LoadTextDb(program.file("Text.Db"), "Lexarium", nullptr));
        EXPECT_TRUE(texts.SetLanguage(code));
        return texts;
    }

    // Switches the interface to the language and inspects every window of the program in it.
    void inspectEveryWindow(const std::string& code, WindowInspector& inspector) {
        window->ChooseAppLanguage(code);
        ASSERT_EQ(window->AppLanguage(), code);
        QApplication::processEvents();
        inspector.Inspect(window.get(), "main window");

        window->btnExerciseRunClick();
        if (TExerciseDlg* exercise = window->ExerciseWindow(); exercise != nullptr && exercise->isVisible()) {
            QApplication::processEvents();
            inspector.Inspect(exercise, "exercise");
            exercise->close();
        }
        window->btnProgressClick();
        if (TProgressWnd* progress = window->ProgressWindow()) {
            settle([progress] { return progress->Counting(); });
            inspector.Inspect(progress, "progress");
            progress->close();
        }
        // The help window as F1 opens it.
        OpenHelpTopic(QStringLiteral("Inhalt"));
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("helpWindow") && top->isVisible()) {
                QApplication::processEvents();
                inspector.Inspect(top, "help");
            }
        CloseHelp();

        // The modal windows are made for one use each, so each is made here as it is opened.
        TAppLangHandler texts = textsIn(code);
        TAppIniFile* ini = window->AppIniFile();
        TLangFHandler langFile;
        ASSERT_TRUE(langFile.load(program.file(kLangFile)));
        const auto inspectDialog = [&](QWidget& dialog, const std::string& name) {
            dialog.show();
            QApplication::processEvents();
            inspector.Inspect(&dialog, name);
            dialog.close();
        };
        {
            TDlgProperty settings(window.get(), &texts, ini);
            inspectDialog(settings, "settings");
        }
        {
            TEditExerciseDlg editor(window.get(), &texts, ini, &langFile);
            inspectDialog(editor, "exercise editor");
        }
        {
            TBoolVector used;
            used.setAt(0, true);
            used.setAt(2, true);
            TLesson lesson;
            lesson.number = 1;
            TWordPear* pair = lesson.newPair(0);
            pair->word1 = "house";
            pair->word2 = "Haus";
            TeditLessonDlg editor(window.get(), &texts, ini, &langFile);
            editor.setup("English", "German", &used, 2, &lesson, false);
            inspectDialog(editor, "lesson editor");
        }
        {
            program.write("list.csv", "English,German,Lesson\r\nhouse,Haus,1\r\ngarden,Garten,3\r\n");
            ImportSource source;
            ASSERT_TRUE(source.open(program.file("list.csv"))) << source.error();
            TImportDlg import(window.get(), &texts, ini, &langFile, &source);
            inspectDialog(import, "import");
        }
        {
            TLangFHandler copy;
            ASSERT_TRUE(copy.load(program.file(kLangFile)));
            copy.getLesson(1)->getPair(0)->word2 = "Hütte";
            TMergeWnd merge(window.get(), &texts, "english_german.sync-conflict-20261216-053012-ABCDEF1.lang",
                            LangMerge::Differences(langFile, copy));
            inspectDialog(merge, "merge");
        }
        for (const TReviewMode mode : {TReviewMode::Typed, TReviewMode::Chosen}) {
            TPracticeWnd::TSetup setup;
            setup.mode = mode;
            setup.items =
                PracticeItems(langFile, {{1, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 0, 0}, {2, 1, 0, 0}}, 1, mode);
            setup.logPath = program.file("practice.lexlog");
            TPracticeWnd practice(window.get(), texts, langFile, std::move(setup));
            practice.playSide = [](const TMediaManager::Side&) { return true; };
            inspectDialog(practice, mode == TReviewMode::Typed ? "practice (typed)" : "practice (chosen)");
        }
    }

    ProgramFolder program;
    std::unique_ptr<tMainWindow> window;
    std::vector<std::string> messages;
};

// Every language the shipped database holds, every window.
TEST_F(WindowLanguages, EveryWindowFitsAndKeysItsTextsInEveryLanguage) {
    program.useShippedTexts();
    open();
    std::vector<std::string> problems;
    for (const std::string& code : textsIn("EN").Languages()) {
        SCOPED_TRACE(code);
        WindowInspector inspector(code, problems);
        inspectEveryWindow(code, inspector);
    }
    EXPECT_TRUE(problems.empty()) << listed(problems);
}

// The menu names each language in its own words, as its speakers write it at the start of an entry.
TEST(InterfaceLanguage, EachLanguageIsNamedInItsOwnWords) {
    const std::pair<const char*, QString> cases[] = {
        {"FR", QStringLiteral("Français")}, {"ES", QStringLiteral("Español")},
        {"PT", QStringLiteral("Português")}, {"TR", QStringLiteral("Türkçe")},
        {"RU", QStringLiteral("Русский")}, {"UK", QStringLiteral("Українська")},
        {"ZH", QStringLiteral("中文")}, {"AR", QStringLiteral("العربية")},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(NativeLanguageName(code), name) << code;
    EXPECT_EQ(LayoutDirectionOf("AR"), Qt::RightToLeft);
    EXPECT_EQ(LayoutDirectionOf("FR"), Qt::LeftToRight);
}

// With no language in the settings, the program starts in the desktop's when the database holds
// it, else in English, and keeps that choice; a language chosen before stays.
TEST_F(WindowLanguages, AFirstStartSpeaksTheDesktopsLanguage) {
    struct Case {
        const char* settings;
        std::optional<std::string> lcAll, lang;
        const char* language;
        const char* entry;
    };
    const std::string none = ProgramFolder::kSettings;
    const std::string english = none + "\n[Application]\nLanguage=EN\n";
    const Case cases[] = {
        {none.c_str(), std::nullopt, "de_DE.UTF-8", "DE", "mAppGerman"},
        {none.c_str(), std::nullopt, "ja_JP.UTF-8", "EN", "mAppEnglish"},
        {none.c_str(), "C", "de_DE.UTF-8", "EN", "mAppEnglish"},
        {english.c_str(), std::nullopt, "de_DE.UTF-8", "EN", "mAppEnglish"},
    };
    program.useShippedTexts();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang.value_or("-")) + " " + c.lcAll.value_or("-"));
        EnvironmentVariable lcAll("LC_ALL", c.lcAll);
        EnvironmentVariable lcMessages("LC_MESSAGES", std::nullopt);
        EnvironmentVariable lang("LANG", c.lang);
        program.write("Lexarium.Ini", c.settings);
        open();
        EXPECT_EQ(window->AppLanguage(), c.language);
        EXPECT_TRUE(window->findChild<QAction*>(QString::fromLatin1(c.entry))->isChecked());
        EXPECT_EQ(child<QCheckBox>(window.get(), "cbNewLoad")->text(), toQ(textsIn(c.language).GetText(3)));
        window->close();
        window.reset();
        EXPECT_NE(program.read("Lexarium.Ini").find(std::string("Language=") + c.language),
                  std::string::npos);
    }
}

// The checks find what a translation can break: a text too long for its place and a key given
// twice in a menu and in a window.
TEST_F(WindowLanguages, TheChecksFindALongTextAndAKeyGivenTwice) {
    program.writeTextDb(pseudoDatabase(
        "DE", {{3, "Neu zusammenstellen, und zwar wirklich ganz und gar von vorn und ohne Ausnahme"},
               {20, "&Englisch"},
               {21, "&Erklärung"}}));
    open();
    std::vector<std::string> problems;
    WindowInspector inspector("DE", problems);
    window->ChooseAppLanguage("DE");
    inspector.Inspect(window.get(), "main window");
    const std::string all = listed(problems);
    EXPECT_NE(all.find("[DE] main window, cbNewLoad (QCheckBox) \u201CNeu zusammenstellen"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("menu mAppLanguage (QMenu) \u201C&Application language\u201D: access key"),
              std::string::npos)
        << all;
    // The help menu's title takes the key of the exercise menu.
    EXPECT_NE(all.find("[DE] main window: access key Alt+E of mHelp (QMenu) \u201C&Erklärung\u201D"),
              std::string::npos)
        << all;
}

// Arabic: every window mirrors, a row of buttons with it, and English puts them back.
TEST_F(WindowLanguages, ArabicMirrorsEveryWindowAndEnglishPutsThemBack) {
    program.writeTextDb(pseudoDatabase("AR", {{1, "لغة العرض"}, {2, "الكلمات والعبارات"}, {13, "&تمرين"}}));
    open();
    // The settings' row of buttons: Close at its start, Help at its end.
    const auto closeLeftOfHelp = [&](const std::string& code) {
        TAppLangHandler texts = textsIn(code);
        TDlgProperty settings(window.get(), &texts, window->AppIniFile());
        settings.show();
        QApplication::processEvents();
        EXPECT_EQ(settings.layoutDirection(), LayoutDirectionOf(code)) << code;
        const QWidget* close = settings.findChild<QWidget*>(QStringLiteral("btnClose"));
        const QWidget* help = settings.findChild<QWidget*>(QStringLiteral("btnHelp"));
        EXPECT_TRUE(close != nullptr && help != nullptr);
        const bool leftOf = close != nullptr && help != nullptr &&
                            close->mapTo(&settings, QPoint()).x() < help->mapTo(&settings, QPoint()).x();
        settings.close();
        return leftOf;
    };
    EXPECT_TRUE(closeLeftOfHelp("EN"));

    window->ChooseAppLanguage("AR");
    ASSERT_EQ(window->AppLanguage(), "AR");
    window->btnExerciseRunClick();
    ASSERT_NE(window->ExerciseWindow(), nullptr);
    std::vector<std::string> problems;
    WindowInspector arabic("AR", problems);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    arabic.CheckDirection(window.get(), "main window");
    arabic.CheckDirection(window->ExerciseWindow(), "exercise");
    EXPECT_TRUE(problems.empty()) << listed(problems);
    EXPECT_FALSE(closeLeftOfHelp("AR")) << "the row of buttons is mirrored";
    // The program's own left-to-right parts stay so: a word of a left-to-right script.
    EXPECT_EQ(Isolated(QStringLiteral("house.lang")), QStringLiteral("\u2068house.lang\u2069"));

    window->ChooseAppLanguage("EN");
    WindowInspector english("EN", problems);
    english.CheckDirection(window.get(), "main window");
    english.CheckDirection(window->ExerciseWindow(), "exercise");
    EXPECT_TRUE(problems.empty()) << listed(problems);
    EXPECT_TRUE(closeLeftOfHelp("EN"));
    EXPECT_EQ(Isolated(QStringLiteral("house.lang")), QStringLiteral("house.lang"));
}

} // namespace
