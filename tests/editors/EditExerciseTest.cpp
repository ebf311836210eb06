// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditExercise.h"
#include "ImportDlg.h"
#include "CodeDecode.h"
#include "DaySchedule.h"
#include "EditLesson.h"
#include "EditorTestSupport.h"
#include "ExerciseComposer.h"
#include "MMediaManager.h"
#include "ReviewLog.h"
#include "SpeechSynth.h"
#include "StrUtil.h"
#include "VoiceChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <functional>

namespace {

using editortest::EditorEnv;

// The exercise editor with the lesson editor scripted instead of shown modally.
class ScriptedEditor : public TEditExerciseDlg {
public:
    using TEditExerciseDlg::TEditExerciseDlg;
    // Stands in for the modal run of the lesson editor: it gets the editor to drive and returns
    // its result. When empty, a run counts as closed without saving. editorRuns counts every run,
    // so a test can tell whether a button opened the lesson editor at all.
    std::function<int(TeditLessonDlg&)> script;
    int editorRuns = 0;
    // Works like script, but for the import dialog; when empty, an import counts as rejected.
    std::function<int(TImportDlg&)> importScript;

protected:
    // This is the dialog's hook for showing the lesson editor modally. Its return value is taken
    // as the lesson editor's result, so a script returns e.result() after pressing the lesson
    // editor's own save.
    int runLessonEditor(TeditLessonDlg& editor) override {
        ++editorRuns;
        return script ? script(editor) : int(TeditLessonDlg::ResultClosed);
    }
    int runImportDialog(TImportDlg& dialog) override {
        return importScript ? importScript(dialog) : int(QDialog::Rejected);
    }
};

// A lesson editor script: add rows with the given words, then save.
std::function<int(TeditLessonDlg&)> addRowsAndSave(std::vector<std::pair<QString, QString>> words) {
    // words is captured by value so the script outlives the caller's vector. For each pair, a row
    // is added, both words are typed and the second field is left as a user would leave it, so the
    // row takes them. The lesson editor's save then closes it, and its result is returned.
    return [words](TeditLessonDlg& e) {
        e.show();
        for (const auto& [w1, w2] : words) {
            e.btnAddEntryClick();
            e.editWord1->setText(w1);
            e.editWord2->setText(w2);
            e.editWord2Exit();
        }
        e.btnSafeClick();
        return e.result();
    };
}

// Each test has a language folder below its program folder and English/German settings with a
// maximum of 300. mainFile outlives every dialog. dlg holds only the latest dialog, so each open()
// builds a new one from the settings as they are then.
class EditExerciseTest : public EditorEnv {
protected:
    void SetUp() override {
        EditorEnv::SetUp();
        langDir = path("LangFiles/Eng_Ger");
        QDir().mkpath(QString::fromStdString(langDir));
        ini->lang1 = "English";
        ini->lang2 = "German";
        ini->maxWords = 300;
    }

    // Writes a language file whose lessons have the numbers given; a lesson's pairs are all in
    // use unless its number is listed as unused.
    void writeLangFile(const std::string& file, std::vector<int> numbers, std::vector<int> unused = {},
                       const std::string& lang1 = "English", const std::string& lang2 = "German") {
        // A lesson gets two pairs named after its number and position, so lesson 3 gets w3_0/W3_0
        // and w3_1/W3_1. Both pairs of a lesson listed in unused have use false.
        TLangFHandler handler;
        handler.setLanguages(lang1, lang2);
        for (int n : numbers) {
            auto lesson = std::make_shared<TLesson>();
            lesson->number = n;
            for (int p = 0; p < 2; ++p) {
                TWordPear* pair = lesson->newPair(p);
                pair->word1 = "w" + std::to_string(n) + "_" + std::to_string(p);
                pair->word2 = "W" + std::to_string(n) + "_" + std::to_string(p);
                pair->use = std::find(unused.begin(), unused.end(), n) == unused.end();
            }
            handler.putLesson(lesson);
        }
        // An ASSERT in a void helper ends only the helper; the test that called it goes on.
        ASSERT_TRUE(handler.save(file));
    }
    // The settings name words.lang below the program folder, with these lessons ticked.
    void useSettingsFile(std::vector<int> numbers, intArray ticked) {
        writeLangFile(langDir + "/words.lang", numbers);
        // The settings hold the path relative to the program folder, with backslashes, in the form
        // the editor itself stores.
        ini->langFileName = "\\LangFiles\\Eng_Ger\\words.lang";
        ini->availableUnits = ticked;
    }
    ScriptedEditor& open() {
        // The new dialog is built before the assignment destroys the one held before, so for a
        // moment both exist.
        dlg = std::make_unique<ScriptedEditor>(nullptr, &texts, ini.get(), &mainFile);
        dlg->show();
        return *dlg;
    }
    // Returns the lesson numbers in the list's row order, which follows the captions' text rather
    // than the numbers.
    std::vector<int> listedNumbers() const {
        std::vector<int> numbers;
        for (int row = 0; row < dlg->lessonList->topLevelItemCount(); ++row)
            numbers.push_back(dlg->lessonAt(row)->number);
        return numbers;
    }
    // Returns -1 when no row holds the number.
    int rowOf(int number) const {
        for (int row = 0; row < dlg->lessonList->topLevelItemCount(); ++row)
            if (dlg->lessonAt(row)->number == number)
                return row;
        return -1;
    }
    // Opens the lesson in the lesson editor, changes its first pair and applies it.
    void changeLesson(ScriptedEditor& d, int number) {
        d.selectRow(rowOf(number));
        d.script = [](TeditLessonDlg& e) {
            e.show();
            e.editWord1->setText("changed");
            e.editWord1Exit();
            e.btnSafeClick();
            return e.result();
        };
        d.btnEditLessonClick();
    }
    // Everything the editor shows and holds that a refused step must leave as it was.
    std::string editorState() const {
        // Collects every shown field, the selected row, the modified state, the new-file flag, the
        // current file, the next free number, the enabled state of four buttons, and each row's
        // caption, tick and pair count, joined by '|'. One string comparison then shows whether
        // any of them moved.
        const ScriptedEditor& d = *dlg;
        QStringList parts = {d.editFileName->text(),
                             d.editFileName->toolTip(),
                             d.editLang1->text(),
                             d.editLang2->text(),
                             QString::number(d.editLang1->isReadOnly()),
                             d.labelValueNbrWords->text(),
                             d.labelValueUsedWords->text(),
                             d.labelValueTotalWords->text(),
                             QString::number(d.selectedRow()),
                             QString::number(d.modifiedState()),
                             QString::number(d.isNewLangFile()),
                             QString::fromStdString(d.currentLangFileName()),
                             QString::number(d.nextFreeLessonNbr())};
        for (QToolButton* b : {d.btnSave, d.btnSaveLangFile, d.btnSaveLangfileAs, d.btnNewLesson})
            parts << b->objectName() + QString::number(b->isEnabled());
        for (int row = 0; row < d.lessonList->topLevelItemCount(); ++row)
            parts << d.lessonList->topLevelItem(row)->text(0) + QString::number(d.isTicked(row)) + "/" +
                         QString::number(d.lessonAt(row)->pairCount());
        return parts.join('|').toStdString();
    }
    std::string settingsState() const {
        // Each ticked unit is followed by a comma, so {1, 2} reads "1,2,".
        std::string units;
        for (int32_t n : ini->availableUnits)
            units += std::to_string(n) + ",";
        return ini->langFileName + "|" + ini->lang1 + "|" + ini->lang2 + "|" + std::to_string(ini->maxWords) +
               "|" + units;
    }
    // A new file, French and Spanish, with one lesson of one pair, not saved yet.
    void startFrenchSpanish(ScriptedEditor& d) {
        // Leaving the first language field makes the editor take both typed names; only then can
        // New Lesson run the scripted lesson editor.
        d.btnNewLangFileClick();
        d.editLang1->setText("French");
        d.editLang2->setText("Spanish");
        d.editLang1Exit();
        d.script = addRowsAndSave({{"maison", "casa"}});
        d.btnNewLessonClick();
    }
    std::string settingsFile() const { return langDir + "/words.lang"; }
    // The question to save, naming the lessons changed and deleted since the file was written.
    std::string saveQuestion(const QString& changed = {}, const QString& deleted = {}) const {
        // Each non-empty list gets a line of its own after text 94, with its text filled in with
        // the lesson numbers. Texts 95 and 96 follow, and all lines are joined by CR LF.
        std::string lines;
        if (!changed.isEmpty())
            lines += "\r\n" + fromQ(toQ(text(ExerciseEditorTexts::kChangedLessons)).arg(changed));
        if (!deleted.isEmpty())
            lines += "\r\n" + fromQ(toQ(text(ExerciseEditorTexts::kDeletedLessons)).arg(deleted));
        return text(94) + lines + "\r\n" + text(95) + "\r\n" + text(96);
    }

    std::string langDir;
    TLangFHandler mainFile;
    std::unique_ptr<ScriptedEditor> dlg;
};

// Captions sort as text, so Lessons 10 to 12 come before Lesson 2, and the settings' ticks 10 and
// 12 land on rows 1 and 3. The first row is selected and its two pairs are shown as its count. The
// total counts the ticked lessons' pairs: 2 + 2 = 4. The file name appears without folder or
// extension, with the full path as its tooltip.
TEST_F(EditExerciseTest, LessonsAreListedByCaptionTextWithTheSettingsTicks) {
    useSettingsFile({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {10, 12});
    auto& d = open();
    EXPECT_EQ(listedNumbers(), (std::vector<int>{1, 10, 11, 12, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (int row = 0; row < 12; ++row)
        EXPECT_EQ(d.isTicked(row), row == 1 || row == 3) << "row " << row;
    EXPECT_EQ(d.lessonList->topLevelItem(1)->text(0), " " + toQ(text(46)) + " 10");
    EXPECT_EQ(d.editLang1->text(), "English");
    EXPECT_EQ(d.editFileName->text(), "words");
    EXPECT_EQ(d.editFileName->toolTip(), QString::fromStdString(langDir + "/words.lang"));
    EXPECT_EQ(d.selectedRow(), 0);
    EXPECT_EQ(d.labelValueNbrWords->text(), ": 2");
    EXPECT_EQ(d.labelValueTotalWords->text(), ": 4");
    EXPECT_EQ(d.editMaxWords->text(), "300");
    EXPECT_EQ(d.windowTitle(), toQ(text(11)));
    EXPECT_EQ(HelpContextOf(d.buttonBox), 3);
    EXPECT_EQ(HelpContextOf(d.exerciseBox), 3);
}

// A gap is filled first, so 1, 2, 4 gives 3. Otherwise the number after the highest is used: 1 to
// 3 gives 4, and 1 to 100 gives 101. The script reads the number the lesson editor is offered
// before it saves.
TEST_F(EditExerciseTest, ANewLessonGetsTheSmallestFreeNumber) {
    struct Case {
        std::vector<int> lessons;
        int expected;
    };
    std::vector<int> hundred;
    for (int n = 1; n <= 100; ++n)
        hundred.push_back(n);
    const Case cases[] = {{{1, 2, 4}, 3}, {{1, 2, 3}, 4}, {hundred, 101}};
    // Each case rewrites the file and opens a new dialog, so no case sees another case's lessons.
    for (const Case& c : cases) {
        useSettingsFile(c.lessons, {1});
        auto& d = open();
        EXPECT_EQ(d.nextFreeLessonNbr(), c.expected);
        int shown = 0;
        d.script = [&shown](TeditLessonDlg& e) {
            shown = e.editLessonNbr->text().toInt();
            return addRowsAndSave({{"a", "b"}})(e);
        };
        d.btnNewLessonClick();
        EXPECT_EQ(shown, c.expected);
        EXPECT_EQ(rowOf(c.expected) >= 0, true);
        EXPECT_FALSE(d.isTicked(rowOf(c.expected))) << "a new lesson starts unticked";
        EXPECT_EQ(d.modifiedState(), TEditExerciseDlg::Modified);
    }
}

// The cases fix the order of precedence. No tick at all is NothingSelected, even with another
// file. Otherwise, ticks that differ from those stored, or a ticked lesson changed in the lesson
// editor, give SelectionChanged, even with another file. Otherwise, another file gives
// LangFileChanged, even with a new maximum. Otherwise, a new maximum alone gives MaxWordsChanged.
// A change to an unticked lesson does not count.
TEST_F(EditExerciseTest, EveryChangeKind) {
    struct Case {
        const char* name;
        std::function<void(ScriptedEditor&)> act;
        int expected;
    };
    const auto untick = [this](ScriptedEditor& d, int number) { d.setTicked(rowOf(number), false); };
    // The settings' file opens with lessons 1 and 2 ticked. The other file, which the settings do
    // not name, opens with all its lessons ticked, so unticking lesson 3 there gives back the
    // stored ticks.
    const auto openOther = [this](ScriptedEditor& d) {
        writeLangFile(langDir + "/other.lang", {1, 2, 3});
        chosenFiles.push_back(QString::fromStdString(langDir + "/other.lang"));
        d.btnOpenLangFileClick();
    };
    const Case cases[] = {
        {"nothing", [](ScriptedEditor&) {}, Unchanged},
        {"maximum only", [](ScriptedEditor& d) { d.editMaxWords->setText("120"); }, MaxWordsChanged},
        {"one of two unticked", [&](ScriptedEditor& d) { untick(d, 2); }, SelectionChanged},
        {"all unticked",
         [&](ScriptedEditor& d) {
             untick(d, 1);
             untick(d, 2);
         },
         NothingSelected},
        {"ticked lesson changed in the lesson editor", [&](ScriptedEditor& d) { changeLesson(d, 2); },
         SelectionChanged},
        {"unticked lesson changed", [&](ScriptedEditor& d) { changeLesson(d, 3); }, Unchanged},
        {"changed, then nothing selected",
         [&](ScriptedEditor& d) {
             changeLesson(d, 2);
             untick(d, 1);
             untick(d, 2);
         },
         NothingSelected},
        {"another file, every lesson unticked",
         [&](ScriptedEditor& d) {
             openOther(d);
             for (int number : {1, 2, 3})
                 untick(d, number);
         },
         NothingSelected},
        {"another file, the same ticks",
         [&](ScriptedEditor& d) {
             openOther(d);
             untick(d, 3);
         },
         LangFileChanged},
        {"another file, opened with all its lessons ticked", [&](ScriptedEditor& d) { openOther(d); },
         SelectionChanged},
        {"another file and the maximum",
         [&](ScriptedEditor& d) {
             openOther(d);
             untick(d, 3);
             d.editMaxWords->setText("99");
         },
         LangFileChanged},
    };
    // Each case starts from the same file, ticks and maximum. No answers any question to save, so
    // accepting ends without writing the file.
    for (const Case& c : cases) {
        useSettingsFile({1, 2, 3}, {1, 2});
        ini->maxWords = 300;
        auto& d = open();
        answers.assign({IDNO});
        c.act(d);
        d.btnSaveClick();
        EXPECT_EQ(d.result(), TEditExerciseDlg::ResultOk) << c.name;
        EXPECT_EQ(d.changeKind(), c.expected) << c.name;
    }
}

// With nothing changed, accepting asks no question and stores the same path and ticks.
TEST_F(EditExerciseTest, AcceptingUnchangedAsksNothingAndStoresTheSame) {
    useSettingsFile({1, 2, 3}, {1, 2});
    auto& d = open();
    d.btnSaveClick();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(d.changeKind(), Unchanged);
    EXPECT_EQ(ini->langFileName, "\\LangFiles\\Eng_Ger\\words.lang");
    EXPECT_EQ(ini->availableUnits, (intArray{1, 2}));
}

TEST_F(EditExerciseTest, DeletingEveryLessonAndAnsweringYesDeletesTheFile) {
    useSettingsFile({1, 2}, {1});
    const std::string file = langDir + "/words.lang";
    auto& d = open();
    // The first delete leaves no row selected, so the second delete does nothing. Once the last
    // row is deleted, the languages and the file name are cleared and the edit button is disabled.
    d.selectRow(0);
    d.btnDeleteLessonClick();
    EXPECT_EQ(d.selectedRow(), -1);
    d.btnDeleteLessonClick();
    EXPECT_EQ(d.lessonList->topLevelItemCount(), 1) << "nothing selected, nothing deleted";
    d.selectRow(0);
    d.btnDeleteLessonClick();
    EXPECT_TRUE(d.editLang1->text().isEmpty());
    EXPECT_TRUE(d.editFileName->text().isEmpty());
    EXPECT_FALSE(d.btnEditLesson->isEnabled());
    // Yes to the question (text 93, Yes/No/Cancel, with a beep) deletes the file, empties the
    // stored path and gives NothingSelected.
    answers.assign({IDYES});
    d.btnSaveClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, text(93));
    EXPECT_EQ(messages[0].style, MB_ICONINFORMATION | MB_YESNOCANCEL);
    EXPECT_TRUE(messages[0].beep);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));
    EXPECT_EQ(ini->langFileName, "");
    EXPECT_EQ(d.changeKind(), NothingSelected);
}

// Each answer starts anew: lesson 2 is deleted, lesson 1 ticked and the maximum set to 50. The
// question names only the deleted lesson. Cancel keeps the dialog open with the old maximum and
// file. Yes and No both accept and store the maximum and ticks, but only Yes writes the file.
TEST_F(EditExerciseTest, TheSaveQuestionYesNoCancel) {
    const std::string file = langDir + "/words.lang";
    for (const int answer : {IDYES, IDNO, IDCANCEL}) {
        useSettingsFile({1, 2}, {1});
        ini->maxWords = 300;
        const std::string before = editortest::readFile(file);
        auto& d = open();
        d.selectRow(d.lessonList->topLevelItemCount() - 1);
        d.btnDeleteLessonClick();
        d.setTicked(0, true);
        d.editMaxWords->setText("50");
        messages.clear();
        answers.assign({answer});
        d.btnSaveClick();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, saveQuestion({}, "2"));
        if (answer == IDCANCEL) {
            EXPECT_EQ(d.result(), 0) << "the dialog stays open";
            EXPECT_EQ(ini->maxWords, 300);
            EXPECT_EQ(editortest::readFile(file), before);
            continue;
        }
        EXPECT_EQ(d.result(), TEditExerciseDlg::ResultOk);
        EXPECT_EQ(ini->maxWords, 50);
        EXPECT_EQ(ini->availableUnits, (intArray{1}));
        EXPECT_EQ(ini->lang2, "German");
        TLangFHandler reread;
        ASSERT_TRUE(reread.load(file));
        EXPECT_EQ(reread.getLesson(2) == nullptr, answer == IDYES) << "only Yes writes the file";
    }
}

TEST_F(EditExerciseTest, AFailedSaveSaysSoAndKeepsTheOldFile) {
    useSettingsFile({1, 2}, {1});
    const std::string file = langDir + "/words.lang";
    const std::string before = editortest::readFile(file);
    auto& d = open();
    d.selectRow(0);
    d.btnDeleteLessonClick();
    // The write failure is switched on only around the save and switched off again with -1 before
    // any check reads a file.
    FileUtilTesting::FailWritesAfter(10);
    d.btnSaveLangFileClick();
    FileUtilTesting::FailWritesAfter(-1);
    // The failure is reported once, with text 97 under the program's title and a beep. The file
    // keeps its bytes, and the change stays pending.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, text(97));
    EXPECT_EQ(messages[0].caption, ini->appTitle);
    EXPECT_TRUE(messages[0].beep);
    EXPECT_EQ(editortest::readFile(file), before);
    EXPECT_EQ(d.modifiedState(), TEditExerciseDlg::Modified) << "the changes are still to be saved";
}

// Pairs whose words the lesson editor changed keep their reviews in the file's log once the file
// is saved. A deleted pair's row id given to a new row is no rename, and a file without a log
// gets none.
TEST_F(EditExerciseTest, ChangedWordsCarryTheirReviewsOnceTheFileIsSaved) {
    // Each run removes the log and, when a log is wanted, seeds one review per pair of lesson 1.
    // The script renames the first word of pair 0, deletes pair 1 and adds a pair. The save
    // appends one line for the rename, so the replayed history moves to house. The deleted pair
    // keeps its own history, and the new pair has none. Without a log, saving creates none.
    for (const bool withLog : {true, false}) {
        SCOPED_TRACE(withLog);
        useSettingsFile({1}, {1});
        const std::string log = langDir + "/words.lexlog";
        QFile::remove(QString::fromStdString(log));
        if (withLog) {
            for (const char* word : {"w1_0", "w1_1"}) {
                TLogLine review;
                review.time = "2026-01-02T10:00:00Z";
                review.lesson = 1;
                review.word1 = word;
                // word2 is "W" followed by the word without its first letter, the naming
                // writeLangFile uses: w1_0 gives W1_0.
                review.word2 = "W" + std::string(word + 1);
                review.grade = 3;
                ASSERT_TRUE(ReviewLog::Append(log, review));
            }
        }
        auto& d = open();
        d.script = [](TeditLessonDlg& e) {
            e.show();
            const auto select = [&e](int row) {
                e.wordPearList->clearSelection();
                e.wordPearList->topLevelItem(row)->setSelected(true);
            };
            select(0);
            e.editWord1->setText("house");
            e.editWord1Exit();
            select(1);
            e.btnDeleteEntryClick();
            e.btnAddEntryClick();
            e.editWord1->setText("new");
            e.editWord2->setText("NEW");
            e.editWord2Exit();
            e.btnSafeClick();
            return e.result();
        };
        d.btnEditLessonClick();
        if (withLog) {
            EXPECT_EQ(ReviewLog::Read(log).size(), 2u) << "nothing is renamed before the file is saved";
        }
        d.btnSaveLangFileClick();
        EXPECT_TRUE(messages.empty());
        if (!withLog) {
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(log)));
            continue;
        }
        const TPairHistories histories = ReviewLog::Replay(ReviewLog::Read(log));
        EXPECT_EQ(histories.count({"house", "W1_0", 1}), 1u);
        EXPECT_EQ(histories.count({"w1_0", "W1_0", 1}), 0u);
        EXPECT_EQ(histories.count({"w1_1", "W1_1", 1}), 1u);
        EXPECT_EQ(histories.count({"new", "NEW", 1}), 0u);
        // Saved once, renamed once.
        d.btnSaveLangFileClick();
        // A second save with nothing renamed adds no line, leaving the two seeded lines plus one.
        EXPECT_EQ(ReviewLog::Read(log).size(), 3u);
    }
}

// The changes of one save apply together: two rows that swap their words swap their histories.
// Pairs are known by their words, so the same words in another lesson share the history; that
// copy keeps it when this one changes.
TEST_F(EditExerciseTest, TheRenamesOfASaveApplyTogetherAndACopyKeepsItsHistory) {
    // Lesson 1 holds cat, dog and cow, and lesson 2 holds only cow. The file is written here
    // rather than by writeLangFile so the words can be chosen.
    TLangFHandler handler;
    handler.setLanguages("English", "German");
    const std::vector<std::vector<std::pair<std::string, std::string>>> lessons = {
        {{"cat", "Katze"}, {"dog", "Hund"}, {"cow", "Kuh"}}, {{"cow", "Kuh"}}};
    for (size_t n = 0; n < lessons.size(); ++n) {
        auto lesson = std::make_shared<TLesson>();
        lesson->number = int(n + 1);
        for (size_t p = 0; p < lessons[n].size(); ++p) {
            TWordPear* pair = lesson->newPair(uint32_t(p));
            pair->word1 = lessons[n][p].first;
            pair->word2 = lessons[n][p].second;
        }
        handler.putLesson(lesson);
    }
    ASSERT_TRUE(handler.save(langDir + "/words.lang"));
    ini->langFileName = "\\LangFiles\\Eng_Ger\\words.lang";
    ini->availableUnits = {1};
    const std::string log = langDir + "/words.lexlog";
    QFile::remove(QString::fromStdString(log));
    // cat twice, dog once, cow three times.
    for (const char* word : {"cat", "cat", "dog", "cow", "cow", "cow"}) {
        TLogLine review;
        // Each review is one day (86400 seconds) after the one before, the offset taken from the
        // number of lines already in the log. The six lines therefore stand in time order.
        review.time = ReviewLog::TimeText(1767261600 + 86400 * int(ReviewLog::Read(log).size()));
        review.word1 = word;
        review.word2 = word == std::string("cat") ? "Katze" : word == std::string("dog") ? "Hund" : "Kuh";
        review.grade = 3;
        ASSERT_TRUE(ReviewLog::Append(log, review));
    }
    auto& d = open();
    d.selectRow(rowOf(1));
    d.script = [](TeditLessonDlg& e) {
        e.show();
        const auto rename = [&e](int row, const char* word1, const char* word2) {
            e.wordPearList->clearSelection();
            e.wordPearList->topLevelItem(row)->setSelected(true);
            e.editWord1->setText(word1);
            e.editWord1Exit();
            e.editWord2->setText(word2);
            e.editWord2Exit();
        };
        // One editor run swaps cat and dog between rows 0 and 1 and turns cow into ox, so the
        // renames must be applied as a set. dog takes cat's two reviews, cat takes dog's one, and
        // ox takes cow's three.
        rename(0, "dog", "Hund");
        rename(1, "cat", "Katze");
        rename(2, "ox", "Ochse");
        e.btnSafeClick();
        return e.result();
    };
    d.btnEditLessonClick();
    d.btnSaveLangFileClick();
    EXPECT_TRUE(messages.empty());
    const std::vector<TLogLine> lines = ReviewLog::Read(log);
    ASSERT_EQ(lines.size(), 7u) << "one line for the save";
    const TPairHistories histories = ReviewLog::Replay(lines);
    // Gives 0 for a pair with no history instead of throwing as at() would.
    const auto reviews = [&](const char* word1, const char* word2) {
        const auto found = histories.find({word1, word2, 1});
        return found == histories.end() ? size_t(0) : found->second.reviews.size();
    };
    EXPECT_EQ(reviews("dog", "Hund"), 2u);
    EXPECT_EQ(reviews("cat", "Katze"), 1u);
    EXPECT_EQ(reviews("ox", "Ochse"), 3u);
    EXPECT_EQ(reviews("cow", "Kuh"), 3u) << "the copy in lesson 2";
}

// Each bad text (zero, over 500, letters, empty, trailing letters) is set to 1 when the field is
// left. Accepting with 700 does the same and keeps the dialog open, with 300 still stored.
TEST_F(EditExerciseTest, AMaximumOutside1To500IsRefused) {
    useSettingsFile({1}, {1});
    auto& d = open();
    for (const char* bad : {"0", "501", "abc", "", "12x"}) {
        d.editMaxWords->setText(bad);
        d.editMaxWordsExit();
        EXPECT_EQ(d.editMaxWords->text(), "1") << bad;
    }
    d.editMaxWords->setText("700");
    d.btnSaveClick();
    EXPECT_EQ(d.result(), 0) << "accepting keeps the dialog open";
    EXPECT_EQ(d.editMaxWords->text(), "1");
    EXPECT_EQ(ini->maxWords, 300);

    // The up-down control wraps: up from 500 gives 1, and down from 1 gives 500. The down button
    // clicked as a widget steps the same way, and accepting 499 stores it as MaxWordsChanged.
    d.editMaxWords->setText("500");
    d.upDownMaxWordsClick(true);
    EXPECT_EQ(d.editMaxWords->text(), "1");
    d.upDownMaxWordsClick(false);
    EXPECT_EQ(d.editMaxWords->text(), "500");
    d.upDownMaxWordsDown->click();
    EXPECT_EQ(d.editMaxWords->text(), "499");
    d.btnSaveClick();
    EXPECT_EQ(ini->maxWords, 499);
    EXPECT_EQ(d.changeKind(), MaxWordsChanged);
}

// A damaged file chosen with Open is named in one message. The file dialog was asked with the
// title shown and for a file that must exist.
TEST_F(EditExerciseTest, AFileThatDoesNotLoadIsNamedInAMessage) {
    useSettingsFile({1, 2}, {1});
    const std::string damaged = langDir + "/damaged.lang";
    editortest::writeFile(damaged, "this is no language file");
    auto& d = open();
    chosenFiles.push_back(QString::fromStdString(damaged));
    d.btnOpenLangFileClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find(damaged), std::string::npos);
    ASSERT_FALSE(fileRequests.empty());
    EXPECT_EQ(fileRequests[0].title, "Open a Language File");
    EXPECT_TRUE(fileRequests[0].mustExist);

    // The same when the settings name a damaged file; a missing one stays silent.
    messages.clear();
    // open() reads the settings again, so pointing them at the damaged file brings up the message
    // when the dialog opens. A missing file brings no message and no languages.
    ini->langFileName = damaged;
    open();
    EXPECT_EQ(messages.size(), 1u);
    messages.clear();
    ini->langFileName = langDir + "/missing.lang";
    open();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(dlg->editLang1->text().isEmpty());
}

// The settings name a file that exists but does not load. Lessons made in its place replace it
// only when the user says so to a question of its own, and only once a copy of it is kept.
TEST_F(EditExerciseTest, AFileThatDidNotLoadIsReplacedOnlyWhenConfirmedAndKeptAsACopy) {
    struct Case {
        const char* name;
        int answer;       // to the question whether to replace the file
        bool earlierCopy; // a copy of the same day is there already
        bool copyFails;
        bool replaced;
    };
    const Case cases[] = {
        {"No", IDNO, false, false, false},
        {"Yes", IDYES, false, false, true},
        {"Yes beside an earlier copy", IDYES, true, false, true},
        {"Yes, but no copy can be made", IDYES, false, true, false},
    };
    // The copy's name carries the day, so the clock is fixed for the test and cleared again at its
    // end.
    DayClock::Set([] { return 1772625600.0; }); // 2026-03-04 12:00 UTC
    const std::string damaged = "this is no language file";
    // The copy's name is the file's path with ".damaged-" and the day added; when that name is
    // taken, "-2" follows.
    const std::string dayCopy = settingsFile() + ".damaged-2026-03-04";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both possible copies are removed so each case starts without one.
        for (const std::string& copy : {dayCopy, dayCopy + "-2"})
            QFile::remove(QString::fromStdString(copy));
        editortest::writeFile(settingsFile(), damaged);
        if (c.earlierCopy)
            editortest::writeFile(dayCopy, "earlier");
        const std::string copy = c.earlierCopy ? dayCopy + "-2" : dayCopy;
        ini->langFileName = "\\LangFiles\\Eng_Ger\\words.lang";
        ini->availableUnits = {};
        messages.clear();
        auto& d = open();
        // Opening the damaged file is reported once, and a new lesson is then made in its place.
        ASSERT_EQ(messages.size(), 1u) << "the file that did not load is named";
        d.script = addRowsAndSave({{"house", "Haus"}});
        d.btnNewLessonClick();
        messages.clear();
        // The first Yes answers the question to save. The case's own answer is for the question
        // whether to replace the damaged file.
        answers.assign({IDYES, c.answer});
        // With new files refused, the copy cannot be made. After Yes a third message (text 211 and
        // the path) follows, and the file is left alone.
        FileUtilTesting::RefuseNewFiles(c.copyFails);
        d.btnSaveClick();
        FileUtilTesting::RefuseNewFiles(false);

        ASSERT_GE(messages.size(), 2u);
        EXPECT_EQ(messages[0].text, saveQuestion("1"));
        // The replace question holds the file's path, texts 208 and 209, the copy's path and text
        // 210, shown as a warning with Yes and No.
        EXPECT_EQ(messages[1].text, settingsFile() + "\r\n" + text(208) + "\r\n" + text(209) + "\r\n" + copy +
                                        "\r\n" + text(210));
        EXPECT_EQ(messages[1].style, MB_ICONWARNING | MB_YESNO);
        if (c.copyFails) {
            ASSERT_EQ(messages.size(), 3u);
            EXPECT_EQ(messages[2].text, text(211) + "\r\n" + settingsFile());
        }
        // An earlier copy from the same day is never overwritten; the new copy takes the next
        // name.
        if (c.earlierCopy) {
            EXPECT_EQ(editortest::readFile(dayCopy), "earlier");
        }
        // When not replaced, the damaged bytes stay, no copy is left, the editor stays open and no
        // ticks are stored.
        if (!c.replaced) {
            EXPECT_EQ(editortest::readFile(settingsFile()), damaged);
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(copy)));
            EXPECT_EQ(d.result(), 0) << "the editor stays open";
            EXPECT_EQ(ini->availableUnits, intArray{});
            continue;
        }
        // When replaced, the copy holds the damaged bytes and the file reads back with the new
        // lesson's pair.
        EXPECT_EQ(editortest::readFile(copy), damaged);
        TLangFHandler reread;
        ASSERT_TRUE(reread.load(settingsFile()));
        ASSERT_NE(reread.getLesson(1), nullptr);
        EXPECT_EQ(reread.getLesson(1)->getPair(0)->word1, "house");
        EXPECT_EQ(d.result(), TEditExerciseDlg::ResultOk);
    }
    DayClock::Set({});
}

// Deleting the last lesson deletes the file on saving; a file that stays is said so, and the
// editor stays open with the change still to be saved.
TEST_F(EditExerciseTest, AFileThatCannotBeDeletedIsSaidSo) {
    // Deleting the only lesson and answering Yes makes the editor delete the file, which fails
    // here. A warning with text 212 and the path follows text 93. The editor stays open and
    // modified on the same file, and the settings keep the path and ticks.
    useSettingsFile({1}, {1});
    auto& d = open();
    d.selectRow(0);
    d.btnDeleteLessonClick();
    // A folder in the file's place: no user, root included, can remove it as a file.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(settingsFile())));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(settingsFile() + "/inside")));
    answers.assign({IDYES});
    d.btnSaveClick();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, text(93));
    EXPECT_EQ(messages[1].text, text(212) + "\r\n" + settingsFile());
    EXPECT_EQ(messages[1].style, MB_ICONWARNING | MB_OK);
    EXPECT_EQ(d.result(), 0) << "the editor stays open";
    EXPECT_EQ(d.modifiedState(), TEditExerciseDlg::Modified);
    EXPECT_EQ(d.currentLangFileName(), settingsFile());
    EXPECT_EQ(ini->langFileName, "\\LangFiles\\Eng_Ger\\words.lang");
    EXPECT_EQ(ini->availableUnits, (intArray{1}));
}

// A word corrected in its letter case alone is an edit the file must take: Accept and Escape
// ask, and Yes writes it.
TEST_F(EditExerciseTest, ACorrectionOfLetterCaseAloneIsSaved) {
    // The file holds "berlin", and the edit changes only its first letter's case. That change must
    // mark the file modified, make both Accept and Escape ask, and be written on Yes. Each pass
    // writes the file anew.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        TLangFHandler file;
        file.setLanguages("English", "German");
        auto lesson = std::make_shared<TLesson>();
        lesson->number = 1;
        TWordPear* pair = lesson->newPair(0);
        pair->word1 = "berlin";
        pair->word2 = "Berlin";
        pair->wave1 = " ";
        pair->wave2 = " ";
        pair->use = true;
        file.putLesson(lesson);
        ASSERT_TRUE(file.save(settingsFile()));
        ini->langFileName = "\\LangFiles\\Eng_Ger\\words.lang";
        ini->availableUnits = {1};
        auto& d = open();
        d.script = [](TeditLessonDlg& e) {
            e.show();
            e.wordPearList->clearSelection();
            e.wordPearList->topLevelItem(0)->setSelected(true);
            e.editWord1->setText("Berlin");
            e.editWord1Exit();
            e.btnSafeClick();
            return e.result();
        };
        d.btnEditLessonClick();
        EXPECT_EQ(d.modifiedState(), TEditExerciseDlg::Modified);
        messages.clear();
        answers.assign({IDYES});
        if (escape)
            QTest::keyClick(d.lessonList, Qt::Key_Escape);
        else
            d.btnSaveClick();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, saveQuestion("1"));
        TLangFHandler reread;
        ASSERT_TRUE(reread.load(settingsFile()));
        EXPECT_EQ(reread.getLesson(1)->getPair(0)->word1, "Berlin");
    }
}

// Saved under a new name, the file takes its review log along, with the renames still pending;
// the log under the old name stays as it was. A log already at the new name keeps its lines.
TEST_F(EditExerciseTest, SaveUnderANewNameTakesTheReviewLogAlong) {
    // Builds one review of lesson 1, graded 3, at the given time.
    const auto review = [](const char* time, const std::string& word1, const std::string& word2) {
        TLogLine line;
        line.time = time;
        line.lesson = 1;
        line.word1 = word1;
        line.word2 = word2;
        line.grade = 3;
        return line;
    };
    // Each run clears the two logs and the copy and seeds the old log with one review per pair. In
    // the second run it also puts a line for another pair in the new log. After pair 0's first
    // word is renamed and the file saved as copy.lang, the new log replays house with the review
    // carried over and w1_1 kept. The other pair's line appears only where it was seeded.
    for (const bool logAtNewName : {false, true}) {
        SCOPED_TRACE(logAtNewName);
        useSettingsFile({1}, {1});
        const std::string log = langDir + "/words.lexlog";
        const std::string newLog = langDir + "/copy.lexlog";
        for (const std::string& file : {log, newLog, langDir + "/copy.lang"})
            QFile::remove(QString::fromStdString(file));
        for (const char* word : {"w1_0", "w1_1"}) {
            ASSERT_TRUE(
                ReviewLog::Append(log, review("2026-01-02T10:00:00Z", word, "W" + std::string(word + 1))));
        }
        if (logAtNewName) {
            ASSERT_TRUE(ReviewLog::Append(newLog, review("2026-01-01T09:00:00Z", "other", "andere")));
        }
        const std::string logBefore = editortest::readFile(log);
        auto& d = open();
        d.script = [](TeditLessonDlg& e) {
            e.show();
            e.wordPearList->clearSelection();
            e.wordPearList->topLevelItem(0)->setSelected(true);
            e.editWord1->setText("house");
            e.editWord1Exit();
            e.btnSafeClick();
            return e.result();
        };
        d.btnEditLessonClick();
        chosenFiles.push_back(QString::fromStdString(langDir + "/copy.lang"));
        d.btnSaveLangfileAsClick();
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(d.currentLangFileName(), langDir + "/copy.lang");
        EXPECT_EQ(editortest::readFile(log), logBefore) << "the file under the old name keeps its words";

        const TPairHistories histories = ReviewLog::Replay(ReviewLog::Read(newLog));
        ASSERT_EQ(histories.count({"house", "W1_0", 1}), 1u);
        EXPECT_EQ(histories.at({"house", "W1_0", 1}).reviews.size(), 1u);
        EXPECT_EQ(histories.count({"w1_0", "W1_0", 1}), 0u);
        EXPECT_EQ(histories.count({"w1_1", "W1_1", 1}), 1u);
        EXPECT_EQ(histories.count({"other", "andere", 1}), logAtNewName ? 1u : 0u);
    }
}

// The settings name a French/Spanish file lying directly in the program folder. Save As proposes
// LangFiles/Fre_Spa for a new file of those languages. The folder made for that dialog is removed
// again on cancel but left alone when it was there before.
TEST_F(EditExerciseTest, SaveAsRemovesOnlyTheFolderItCreated) {
    writeLangFile(path("elsewhere.lang"), {1}, {}, "French", "Spanish");
    ini->langFileName = path("elsewhere.lang");
    ini->lang1 = "French";
    ini->lang2 = "Spanish";
    ini->availableUnits = {1};
    const QString folder = QString::fromStdString(path("LangFiles/Fre_Spa"));
    {
        // A new file goes into the folder of its languages.
        auto& d = open();
        startFrenchSpanish(d);
        EXPECT_TRUE(d.btnSaveLangfileAs->isEnabled());
        d.btnSaveLangfileAsClick(); // cancelled
        ASSERT_EQ(fileRequests.size(), 1u);
        EXPECT_EQ(fileRequests[0].directory, folder);
        EXPECT_EQ(fileRequests[0].title, "Save Language File");
        EXPECT_EQ(fileRequests[0].defaultSuffix, "lang");
        EXPECT_FALSE(QFileInfo::exists(folder)) << "made by this call, so taken away again";

        QDir().mkpath(folder);
        d.btnSaveLangfileAsClick(); // cancelled
        EXPECT_TRUE(QFileInfo::exists(folder)) << "there before, so left alone";
    }

    // A file with a name is proposed beside itself.
    fileRequests.clear();
    auto& d = open();
    d.btnSaveLangfileAsClick(); // cancelled
    ASSERT_EQ(fileRequests.size(), 1u);
    // A file that already has a name is proposed in its own folder, here the program folder.
    EXPECT_EQ(fileRequests[0].directory, QString::fromStdString(appDir));

    // Saved into the languages' folder, the file is shown as copy and reads back French with
    // lesson 1. Accepting stores its path relative to the program folder, as a change of file.
    chosenFiles.push_back(folder + "/copy.lang");
    d.btnSaveLangfileAsClick();
    EXPECT_EQ(d.editFileName->text(), "copy");
    TLangFHandler reread;
    ASSERT_TRUE(reread.load(path("LangFiles/Fre_Spa/copy.lang")));
    EXPECT_EQ(reread.getLang1(), "French");
    ASSERT_NE(reread.getLesson(1), nullptr);
    d.btnSaveClick();
    EXPECT_EQ(ini->langFileName, "\\LangFiles\\Fre_Spa\\copy.lang")
        << "stored relative to the program folder";
    EXPECT_EQ(d.changeKind(), LangFileChanged);
}

// The Cyrillic and Greek names are shown as typed and compare equal with the stored names, so
// accepting asks nothing and stores them unchanged.
TEST_F(EditExerciseTest, LanguageNamesInAnyScriptAreShownAndKept) {
    writeLangFile(langDir + "/words.lang", {1, 2}, {}, "Русский", "Ελληνικά");
    ini->langFileName = "\\LangFiles\\Eng_Ger\\words.lang";
    ini->availableUnits = {1};
    ini->lang1 = "Русский";
    ini->lang2 = "Ελληνικά";
    auto& d = open();
    EXPECT_EQ(d.editLang1->text(), QString::fromUtf8("Русский"));
    EXPECT_EQ(d.editLang2->text(), QString::fromUtf8("Ελληνικά"));
    d.btnSaveClick();
    EXPECT_TRUE(messages.empty()) << "the names shown are the names stored: nothing to ask";
    EXPECT_EQ(d.changeKind(), Unchanged);
    EXPECT_EQ(ini->lang1, "Русский");
    EXPECT_EQ(ini->lang2, "Ελληνικά");
}

// The file name joins the first three characters of each language with an underscore, a character
// being what the reader sees: a letter with a combining accent, or an emoji with its skin tone,
// counts once. With fewer than three characters in either name there is no file name, and New
// Lesson stays disabled.
TEST_F(EditExerciseTest, TheFileNameTakesThreeWholeCharactersOfEachLanguage) {
    struct Case {
        const char* lang1;
        const char* lang2;
        const char* fileName; // empty: the names are too short to name the file
    };
    const Case cases[] = {
        {"Русский", "Ελληνικά", "Рус_Ελλ"},
        {"日本語", "한국어", "日本語_한국어"},
        {"العربية", "עברית", "الع_עבר"},
        // A combining accent and a skin tone stay with their letter.
        {"e\u0301cole", "👍🏽👍🏽👍🏽x", "e\u0301co_👍🏽👍🏽👍🏽"},
        // Two characters are too few, however many code units they take.
        {"Deutsch", "👍🏽👍🏽", ""},
    };
    for (const Case& c : cases) {
        // Each case gets a new dialog, whose New File starts with empty names.
        auto& d = open();
        d.btnNewLangFileClick();
        d.editLang1->setText(QString::fromUtf8(c.lang1));
        d.editLang2->setText(QString::fromUtf8(c.lang2));
        d.editLang1Exit();
        EXPECT_EQ(d.editFileName->text(), QString::fromUtf8(c.fileName)) << c.lang1 << " " << c.lang2;
        EXPECT_EQ(d.btnNewLesson->isEnabled(), *c.fileName != '\0') << c.lang1 << " " << c.lang2;
    }
}

// "En" is too short to give a file name, while English and German give Eng_Ger. The two lessons
// made through the lesson editor get numbers 1 and 2. A new file has no name yet, so Save File
// stays disabled until Save As.
TEST_F(EditExerciseTest, ANewLanguageFileWithTwoLessonsThroughTheEditors) {
    auto& d = open();
    EXPECT_EQ(d.lessonList->topLevelItemCount(), 0);
    d.btnNewLangFileClick();
    EXPECT_TRUE(d.isNewLangFile());
    EXPECT_FALSE(d.editLang1->isReadOnly());
    d.editLang1->setText("En");
    d.editLang1Exit();
    EXPECT_FALSE(d.btnNewLesson->isEnabled());
    d.editLang1->setText("English");
    d.editLang2->setText("German");
    d.editLang1Exit();
    EXPECT_EQ(d.editFileName->text(), "Eng_Ger");
    EXPECT_TRUE(d.btnNewLesson->isEnabled());

    d.script = addRowsAndSave({{"house", "Haus"}, {"tree", "Baum"}});
    d.btnNewLessonClick();
    d.script = addRowsAndSave({{"dog", "Hund"}});
    d.btnNewLessonClick();
    EXPECT_EQ(listedNumbers(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(d.btnSaveLangFile->isEnabled()) << "a new file is saved under a name first";
    // With both lessons ticked, the total is 2 + 1 = 3 pairs.
    d.setTicked(0, true);
    d.setTicked(1, true);
    d.selectRow(1);
    d.lessonListClick();
    EXPECT_EQ(d.labelValueTotalWords->text(), ": 3");

    const QString file = QString::fromStdString(langDir) + "/Eng_Ger.lang";
    // Yes answers the question to save. The new file has no name, so accepting first asks for one,
    // offering Eng_Ger.lang, and takes the queued path.
    answers.assign({IDYES});
    chosenFiles.push_back(file);
    d.btnSaveClick();
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].fileName, "Eng_Ger.lang");
    EXPECT_EQ(d.result(), TEditExerciseDlg::ResultOk);
    // The path is stored relative to the program folder with backslashes, both lessons are ticked,
    // and the new set of ticks wins over the new file as the change kind.
    EXPECT_EQ(ini->langFileName, "\\LangFiles\\Eng_Ger\\Eng_Ger.lang");
    EXPECT_EQ(ini->availableUnits, (intArray{1, 2}));
    EXPECT_EQ(d.changeKind(), SelectionChanged);

    TLangFHandler reread;
    ASSERT_TRUE(reread.load(file.toStdString()));
    ASSERT_NE(reread.getLesson(1), nullptr);
    EXPECT_EQ(reread.getLesson(1)->pairCount(), 2);
    EXPECT_EQ(reread.getLesson(2)->getPair(0)->word2, "Hund");
}

// The first row is selected when the dialog opens, so editing runs at once; with the selection
// cleared, nothing runs.
TEST_F(EditExerciseTest, EditingALessonRenumbersItsEntryAndClosingKeepsIt) {
    useSettingsFile({1, 2, 3}, {1, 2});
    auto& d = open();
    d.btnEditLessonClick();
    EXPECT_EQ(d.editorRuns, 1) << "the first entry is selected at the start";

    d.lessonList->clearSelection();
    d.btnEditLessonClick();
    EXPECT_EQ(d.editorRuns, 1) << "no entry selected, nothing to edit";

    d.selectRow(rowOf(2));
    // The lesson editor's number spin box skips numbers that other lessons hold, so two steps up
    // from 2 pass over 3. Lesson 2's number is then free for the next new lesson.
    d.script = [](TeditLessonDlg& e) {
        e.show();
        // The comma operator puts press and release in one statement, so both belong to the loop
        // body.
        for (int i = 0; i < 2; ++i)
            e.btnSpinboxMouseDown(false), e.btnSpinboxMouseUp();
        e.btnSafeClick();
        return e.result();
    };
    d.btnEditLessonClick();
    EXPECT_EQ(listedNumbers(), (std::vector<int>{1, 3, 5})) << "2 was free again, then 4 and 5 offered";
    EXPECT_EQ(d.nextFreeLessonNbr(), 2);
    EXPECT_EQ(d.modifiedState(), TEditExerciseDlg::Modified);

    d.selectRow(rowOf(1));
    d.script = {};
    // With script empty, the lesson editor counts as closed without saving, and lesson 1 keeps its
    // number.
    d.btnEditLessonClick(); // closed without saving
    EXPECT_EQ(d.nextFreeLessonNbr(), 2) << "the number of a lesson closed unsaved stays used";
}

// A lesson's name stands beside its number in the list. It follows the lesson through the lesson
// editor's renumbering, comes in with an imported list and goes into the saved file.
TEST_F(EditExerciseTest, LessonNamesAreListedEditedImportedAndSaved) {
    useSettingsFile({1, 2}, {1, 2});
    const std::string file = langDir + "/words.lang";
    {
        TLangFHandler named;
        ASSERT_TRUE(named.load(file));
        named.getLesson(2)->name = "Tiere";
        ASSERT_TRUE(named.save(file));
    }
    auto& d = open();
    // A lesson's name follows its number after an en dash; a lesson without a name shows the
    // number alone.
    EXPECT_EQ(d.lessonList->topLevelItem(rowOf(1))->text(0), " Lesson 1");
    EXPECT_EQ(d.lessonList->topLevelItem(rowOf(2))->text(0), " Lesson 2 – Tiere");

    d.selectRow(rowOf(2));
    // The script checks that the name arrives in the lesson editor, then renames the lesson and
    // steps its number from 2 to 3. Both changes go back to the list together.
    d.script = [](TeditLessonDlg& e) {
        e.show();
        EXPECT_EQ(e.editLessonName->text(), "Tiere");
        e.editLessonName->setText("Haustiere");
        e.btnSpinboxMouseDown(false), e.btnSpinboxMouseUp();
        e.btnSafeClick();
        return e.result();
    };
    d.btnEditLessonClick();
    EXPECT_EQ(d.modifiedState(), TEditExerciseDlg::Modified);
    EXPECT_EQ(listedNumbers(), (std::vector<int>{1, 3}));
    EXPECT_EQ(d.lessonList->topLevelItem(rowOf(3))->text(0), " Lesson 3 – Haustiere");

    // The list with a Lesson column comes in as lessons 4 and 5: lesson 4 is named Vögel, and
    // lesson 5 has no name.
    editortest::writeFile(path("birds.csv"), "English,German,Lesson\nbird,Vogel,Vögel\nowl,Eule,2\n");
    chosenFiles.push_back(QString::fromStdString(path("birds.csv")));
    d.importScript = [](TImportDlg& dialog) {
        dialog.btnImportClick();
        return dialog.result();
    };
    d.btnImportClick();
    EXPECT_EQ(d.lessonList->topLevelItem(rowOf(4))->text(0), " Lesson 4 – Vögel");
    EXPECT_EQ(d.lessonList->topLevelItem(rowOf(5))->text(0), " Lesson 5");

    d.btnSaveLangFileClick();
    // The saved file holds names only for lessons 3 and 4.
    EXPECT_EQ(lessonNamesIn(file), (std::map<int32_t, std::string>{{3, "Haustiere"}, {4, "Vögel"}}));
}

// Lesson 2's pairs are all unused. Ticking it shows texts 98 and 99 with a beep and takes the tick
// back, while lesson 1 keeps its own tick.
TEST_F(EditExerciseTest, TickingALessonWithoutPairsInUseIsUndone) {
    writeLangFile(langDir + "/words.lang", {1, 2}, {2});
    ini->langFileName = "\\LangFiles\\Eng_Ger\\words.lang";
    ini->availableUnits = {1};
    auto& d = open();
    d.setTicked(rowOf(2), true);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, text(98) + "\r\n" + text(99));
    EXPECT_TRUE(messages[0].beep);
    EXPECT_FALSE(d.isTicked(rowOf(2)));
    EXPECT_TRUE(d.isTicked(rowOf(1)));
}

// A tick and the maximum are changed, yet closing by the button or by the window's close returns
// Cancel, reports Unchanged and stores neither. The help button then asks for this dialog's topic.
TEST_F(EditExerciseTest, CloseStoresNothing) {
    useSettingsFile({1, 2}, {1});
    for (const bool systemMenu : {false, true}) {
        auto& d = open();
        d.setTicked(rowOf(2), true);
        d.editMaxWords->setText("7");
        answers.assign({IDNO});
        if (systemMenu)
            d.close();
        else
            d.btnCloseClick();
        EXPECT_EQ(d.result(), TEditExerciseDlg::ResultCancel);
        EXPECT_EQ(d.changeKind(), Unchanged);
        EXPECT_EQ(ini->availableUnits, (intArray{1}));
        EXPECT_EQ(ini->maxWords, 300);
    }
    // dlg is the dialog from the last loop pass.
    dlg->btnHelpClick();
    EXPECT_EQ(helpTopics.back(), "Edit-Exercise-Lessons");
}

// Three ways out are each tried unchanged and with lesson 2 deleted, under each answer. Unchanged,
// nothing is asked and the dialog closes with Cancel. Changed, the question names lesson 2. Yes
// saves and closes as accepting does; No closes as cancelling without writing. Cancel keeps the
// dialog open with result 0 and the deletion still listed.
TEST_F(EditExerciseTest, EveryWayOutAsksBeforeChangesAreLost) {
    enum Way { EscapeKey, TitleBar, FormCloseButton };
    struct Case {
        const char* name;
        bool changed;
        Way way;
        int answer;
    };
    const Case cases[] = {
        {"unchanged, Escape", false, EscapeKey, IDOK},
        {"unchanged, title bar", false, TitleBar, IDOK},
        {"unchanged, close button", false, FormCloseButton, IDOK},
        {"changed, Escape, Yes", true, EscapeKey, IDYES},
        {"changed, title bar, Yes", true, TitleBar, IDYES},
        {"changed, close button, Yes", true, FormCloseButton, IDYES},
        {"changed, Escape, No", true, EscapeKey, IDNO},
        {"changed, title bar, No", true, TitleBar, IDNO},
        {"changed, close button, No", true, FormCloseButton, IDNO},
        {"changed, Escape, Cancel", true, EscapeKey, IDCANCEL},
        {"changed, title bar, Cancel", true, TitleBar, IDCANCEL},
        {"changed, close button, Cancel", true, FormCloseButton, IDCANCEL},
    };
    for (const Case& c : cases) {
        useSettingsFile({1, 2}, {1, 2});
        const std::string before = editortest::readFile(settingsFile());
        auto& d = open();
        if (c.changed) {
            d.selectRow(rowOf(2));
            d.btnDeleteLessonClick();
        }
        messages.clear();
        answers.assign({c.answer});
        if (c.way == EscapeKey)
            QTest::keyClick(d.lessonList, Qt::Key_Escape);
        else if (c.way == TitleBar)
            d.close();
        else
            d.btnCloseClick();

        ASSERT_EQ(messages.size(), c.changed ? 1u : 0u) << c.name;
        if (c.changed) {
            EXPECT_EQ(messages[0].text, saveQuestion({}, "2")) << c.name;
        }
        // Unchanged or No gives Cancel, Yes gives OK, and Cancel leaves the result at 0.
        const int expectedResult = !c.changed || c.answer == IDNO ? TEditExerciseDlg::ResultCancel
                                   : c.answer == IDYES            ? TEditExerciseDlg::ResultOk
                                                                  : 0;
        EXPECT_EQ(d.result(), expectedResult) << c.name;
        EXPECT_EQ(d.isVisible(), c.answer == IDCANCEL) << c.name;
        EXPECT_EQ(d.lessonList->topLevelItemCount(), c.changed ? 1 : 2) << c.name;
        TLangFHandler reread;
        ASSERT_TRUE(reread.load(settingsFile())) << c.name;
        EXPECT_EQ(reread.getLesson(2) == nullptr, c.answer == IDYES) << c.name << ": only Yes saves";
        if (c.answer != IDYES) {
            EXPECT_EQ(editortest::readFile(settingsFile()), before) << c.name;
        }
        EXPECT_EQ(ini->availableUnits, c.answer == IDYES ? intArray{1} : intArray({1, 2}))
            << c.name << ": Yes closes as accepting does, the others as closing does";
    }
}

// Accepting or Escape with Yes must first save. Here that save does not happen: Save As is
// cancelled or fails for a new file, or the write fails for the settings' file. The dialog then
// stays open with every field, button and row as before, and the settings and the file are
// untouched. The languages' folder made for the new file is taken away again.
TEST_F(EditExerciseTest, ASaveThatDidNotHappenKeepsTheEditorOpenAndTheSettings) {
    struct Case {
        const char* name;
        std::function<void(ScriptedEditor&)> change;
        std::function<void()> prepareSave;
        std::function<void(ScriptedEditor&)> leave;
    };
    const auto newFile = [this](ScriptedEditor& d) { startFrenchSpanish(d); };
    const auto deleteLesson2 = [this](ScriptedEditor& d) {
        d.selectRow(rowOf(2));
        d.btnDeleteLessonClick();
    };
    // No chosen file is queued, so the Save As dialog returns nothing, as when cancelled.
    const auto cancelSaveAs = [] {};
    // The queued name lies in the new languages' folder, so the folder is made before the write
    // fails and must be removed again.
    const auto failingDisk = [this] {
        chosenFiles.push_back(QString::fromStdString(path("LangFiles/Fre_Spa/Fre_Spa.lang")));
        FileUtilTesting::FailWritesAfter(10);
    };
    const auto accept = [](ScriptedEditor& d) { d.btnSaveClick(); };
    const auto escape = [](ScriptedEditor& d) { QTest::keyClick(d.lessonList, Qt::Key_Escape); };
    const Case cases[] = {
        {"new file, save-as cancelled on accepting", newFile, cancelSaveAs, accept},
        {"new file, save-as failing on accepting", newFile, failingDisk, accept},
        {"new file, save-as cancelled on Escape", newFile, cancelSaveAs, escape},
        {"changed file, the save failing on accepting", deleteLesson2,
         [] { FileUtilTesting::FailWritesAfter(10); }, accept},
        {"changed file, the save failing on Escape", deleteLesson2,
         [] { FileUtilTesting::FailWritesAfter(10); }, escape},
    };
    for (const Case& c : cases) {
        useSettingsFile({1, 2}, {1});
        const std::string fileBefore = editortest::readFile(settingsFile());
        const std::string settingsBefore = settingsState();
        auto& d = open();
        c.change(d);
        // A new tick on row 0 is one more change that must not reach the settings.
        d.setTicked(0, true);
        const std::string editorBefore = editorState();
        answers.assign({IDYES});
        c.prepareSave();
        c.leave(d);
        // The failure is switched off before the checks read files.
        FileUtilTesting::FailWritesAfter(-1);

        EXPECT_EQ(d.result(), 0) << c.name << ": the editor stays open";
        EXPECT_TRUE(d.isVisible()) << c.name;
        EXPECT_EQ(editorState(), editorBefore) << c.name;
        EXPECT_EQ(settingsState(), settingsBefore) << c.name;
        EXPECT_EQ(d.changeKind(), Unchanged) << c.name;
        EXPECT_EQ(editortest::readFile(settingsFile()), fileBefore) << c.name;
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("LangFiles/Fre_Spa")))) << c.name;
    }
}

// No to the question to save accepts without giving the new file a name. The settings keep
// English, German, words.lang and lesson 2, and only the maximum is stored, giving
// MaxWordsChanged.
TEST_F(EditExerciseTest, NoOnANewFileNeverSavedKeepsTheFileTheSettingsName) {
    useSettingsFile({1, 2}, {2});
    const std::string before = settingsState();
    auto& d = open();
    startFrenchSpanish(d);
    d.setTicked(0, true);
    d.editMaxWords->setText("40");
    answers.assign({IDNO});
    d.btnSaveClick();
    EXPECT_EQ(d.result(), TEditExerciseDlg::ResultOk);
    // The maximum is set back so the comparison covers everything but the stored maximum.
    ini->maxWords = 300;
    EXPECT_EQ(settingsState(), before) << "English and German, lesson 2 of words.lang";
    EXPECT_EQ(d.changeKind(), MaxWordsChanged);
}

// With lesson 2 deleted, both New and Open ask first, naming that lesson. Cancel keeps editing:
// the list keeps lesson 1 and no file dialog appears. Yes saves and No discards. After either, New
// leaves an empty list and Open shows other.lang's lesson 5. Only Yes writes the settings' file.
TEST_F(EditExerciseTest, NewAndOpenAskBeforeChangedLessonsAreLost) {
    writeLangFile(langDir + "/other.lang", {5});
    struct Case {
        const char* name;
        bool byOpen;
        int answer;
    };
    const Case cases[] = {
        {"New, Yes", false, IDYES}, {"New, No", false, IDNO}, {"New, Cancel", false, IDCANCEL},
        {"Open, Yes", true, IDYES}, {"Open, No", true, IDNO}, {"Open, Cancel", true, IDCANCEL},
    };
    for (const Case& c : cases) {
        useSettingsFile({1, 2}, {1});
        const std::string before = editortest::readFile(settingsFile());
        auto& d = open();
        d.selectRow(rowOf(2));
        d.btnDeleteLessonClick();
        fileRequests.clear();
        messages.clear();
        answers.assign({c.answer});
        // assign drops names left over from an earlier case, so the Open dialog gets other.lang.
        chosenFiles.assign({QString::fromStdString(langDir + "/other.lang")});
        if (c.byOpen)
            d.btnOpenLangFileClick();
        else
            d.btnNewLangFileClick();

        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0].text, saveQuestion({}, "2")) << c.name;
        const std::vector<int> expected = c.answer == IDCANCEL ? std::vector<int>{1}
                                          : c.byOpen           ? std::vector<int>{5}
                                                               : std::vector<int>{};
        EXPECT_EQ(listedNumbers(), expected) << c.name;
        EXPECT_EQ(fileRequests.size(), c.byOpen && c.answer != IDCANCEL ? 1u : 0u)
            << c.name << ": Cancel goes on editing without the open dialog";
        TLangFHandler reread;
        ASSERT_TRUE(reread.load(settingsFile())) << c.name;
        EXPECT_EQ(reread.getLesson(2) == nullptr, c.answer == IDYES) << c.name << ": only Yes saves";
        if (c.answer != IDYES) {
            EXPECT_EQ(editortest::readFile(settingsFile()), before) << c.name;
        }
    }

    // Nothing changed, nothing asked.
    useSettingsFile({1, 2}, {1});
    // With nothing changed, New asks nothing.
    auto& d = open();
    messages.clear();
    d.btnNewLangFileClick();
    EXPECT_TRUE(messages.empty());
}

// After the dialog has read the file, writeLangFile rewrites it with lessons 1 to 3, as another
// program would. Every way of saving then asks whether to overwrite, as a warning with Yes and No.
// No keeps the other program's bytes and leaves the editor open, as it was, with the settings'
// ticks. Yes writes the editor's lessons, so lessons 2 and 3 are gone and lesson 1 remains.
TEST_F(EditExerciseTest, AFileChangedByAnotherProgramIsOverwrittenOnlyWhenConfirmed) {
    struct Case {
        const char* name;
        std::function<void(ScriptedEditor&)> save;
        int answer; // to the question whether to overwrite
    };
    const auto saveButton = [](ScriptedEditor& d) { d.btnSaveLangFileClick(); };
    const auto acceptYes = [this](ScriptedEditor& d) {
        // push_front puts the Yes for the question to save ahead of the case's answer, which the
        // overwrite question takes next.
        answers.push_front(IDYES);
        d.btnSaveClick();
    };
    const auto escapeYes = [this](ScriptedEditor& d) {
        answers.push_front(IDYES);
        QTest::keyClick(d.lessonList, Qt::Key_Escape);
    };
    const Case cases[] = {
        {"save, keep the other", saveButton, IDNO},  {"save, overwrite", saveButton, IDYES},
        {"accept, keep the other", acceptYes, IDNO}, {"accept, overwrite", acceptYes, IDYES},
        {"Escape, keep the other", escapeYes, IDNO}, {"Escape, overwrite", escapeYes, IDYES},
    };
    for (const Case& c : cases) {
        useSettingsFile({1, 2}, {1});
        auto& d = open();
        d.selectRow(rowOf(2));
        d.btnDeleteLessonClick();
        writeLangFile(settingsFile(), {1, 2, 3}); // another program's version
        const std::string other = editortest::readFile(settingsFile());
        const std::string editorBefore = editorState();
        messages.clear();
        answers.assign({c.answer});
        c.save(d);

        ASSERT_FALSE(messages.empty()) << c.name;
        const editortest::MessageRecord& question = messages.back();
        EXPECT_NE(text(116), "????");
        EXPECT_EQ(question.text, settingsFile() + "\r\n" + text(116) + "\r\n" + text(117)) << c.name;
        EXPECT_EQ(question.style, MB_ICONWARNING | MB_YESNO) << c.name;
        TLangFHandler reread;
        ASSERT_TRUE(reread.load(settingsFile())) << c.name;
        if (c.answer == IDNO) {
            EXPECT_EQ(editortest::readFile(settingsFile()), other) << c.name;
            EXPECT_EQ(d.result(), 0) << c.name << ": the editor stays open";
            EXPECT_EQ(editorState(), editorBefore) << c.name;
            EXPECT_EQ(ini->availableUnits, (intArray{1})) << c.name;
        } else {
            EXPECT_EQ(reread.getLesson(2), nullptr) << c.name;
            EXPECT_EQ(reread.getLesson(3), nullptr) << c.name;
            ASSERT_NE(reread.getLesson(1), nullptr) << c.name;
        }
    }
}

// The coded file holds a lesson section under a number, then the same pair under a section named
// x, which is not an integer. encodeLines gives the bytes such a file holds.
TEST_F(EditExerciseTest, AFailedOpenLeavesTheEditorAsItWas) {
    TStrVector badNumber;
    for (const char* line : {"[General]", "French@Spanish", "[1]", "0=maison@casa# @ *", "[x]", "0=a@b# @ *"})
        badNumber.add(line);
    const byteArray coded = encodeLines(badNumber);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"not a language file", "this is no language file"},
        {"a lesson number that is no integer", std::string(coded.begin(), coded.end())},
    };
    const std::string bad = langDir + "/bad.lang";
    writeLangFile(langDir + "/other.lang", {5}, {}, "French", "Spanish");
    for (const Case& c : cases) {
        editortest::writeFile(bad, c.bytes);
        useSettingsFile({1, 2, 3}, {1, 2});
        const std::string settingsBefore = settingsState();
        // Each case deletes lesson 3, says No to the question to save and opens the bad file. The
        // question and the failure are the two messages, and the editor shows exactly what it
        // showed before.
        auto& d = open();
        d.selectRow(rowOf(3));
        d.btnDeleteLessonClick();
        const std::string before = editorState();
        messages.clear();
        answers.assign({IDNO}); // to the question to save: the open goes ahead, the edits stay
        chosenFiles.assign({QString::fromStdString(bad)});
        d.btnOpenLangFileClick();
        EXPECT_EQ(messages.size(), 2u) << c.name << ": the question to save, then the failure";
        EXPECT_EQ(editorState(), before) << c.name;

        // Saving still writes the file being edited, with its own languages.
        answers.assign({IDYES});
        // Accepting with Yes still writes the file being edited, in its own languages and without
        // lesson 3, and the settings stay as they were.
        d.btnSaveClick();
        EXPECT_EQ(d.result(), TEditExerciseDlg::ResultOk) << c.name;
        EXPECT_EQ(settingsState(), settingsBefore) << c.name;
        TLangFHandler reread;
        ASSERT_TRUE(reread.load(settingsFile())) << c.name;
        EXPECT_EQ(reread.getLang1(), "English") << c.name;
        EXPECT_EQ(reread.getLesson(3), nullptr) << c.name;
        ASSERT_NE(reread.getLesson(2), nullptr) << c.name;
    }

    // A failed open does not spoil the next one.
    auto& d = open();
    // The two queued names serve the two Open clicks in turn; the failed open leaves the next one
    // free to load other.lang.
    chosenFiles.assign({QString::fromStdString(bad), QString::fromStdString(langDir + "/other.lang")});
    d.btnOpenLangFileClick();
    d.btnOpenLangFileClick();
    EXPECT_EQ(listedNumbers(), (std::vector<int>{5}));
    EXPECT_EQ(d.editLang1->text(), "French");
    EXPECT_EQ(d.currentLangFileName(), langDir + "/other.lang");
}

// For each selection: unticking both lessons gives 0, ticking the second (one pair) gives 1,
// ticking the first (two pairs) brings 3, and unticking the second leaves 2. The total follows
// every tick whatever row is selected.
TEST_F(EditExerciseTest, TheTickedTotalFollowsEveryTick) {
    struct Case {
        const char* name;
        int selectedRow; // -1: none
    };
    const Case cases[] = {
        {"no entry selected", -1}, {"the ticked entry selected", 1}, {"another selected", 0}};
    for (const Case& c : cases) {
        auto& d = open();
        d.btnNewLangFileClick();
        d.editLang1->setText("English");
        d.editLang2->setText("German");
        d.editLang1Exit();
        d.script = addRowsAndSave({{"house", "Haus"}, {"tree", "Baum"}});
        d.btnNewLessonClick();
        d.script = addRowsAndSave({{"dog", "Hund"}});
        d.btnNewLessonClick();
        // The lessons of a new file come ticked.
        EXPECT_EQ(d.labelValueTotalWords->text(), ": 3") << c.name;
        d.lessonList->clearSelection();
        if (c.selectedRow >= 0)
            d.selectRow(c.selectedRow);
        d.setTicked(0, false);
        d.setTicked(1, false);
        EXPECT_EQ(d.labelValueTotalWords->text(), ": 0") << c.name;
        d.setTicked(1, true);
        EXPECT_EQ(d.labelValueTotalWords->text(), ": 1") << c.name;
        d.setTicked(0, true);
        EXPECT_EQ(d.labelValueTotalWords->text(), ": 3") << c.name;
        d.setTicked(1, false);
        EXPECT_EQ(d.labelValueTotalWords->text(), ": 2") << c.name;
    }
}

// Every button at the top has a key, named in its hint. Enter and Delete work in the lesson list;
// in a field they belong to the text.
TEST_F(EditExerciseTest, KeysRunTheButtons) {
    useSettingsFile({1, 2, 3}, {1});
    auto& d = open();
    // Shortcuts reach only an active window, so activation is waited for at the start and again
    // after steps that showed the lesson editor.
    const auto activate = [&d] {
        d.activateWindow();
        return QTest::qWaitForWindowActive(&d);
    };
    ASSERT_TRUE(activate());
    const std::pair<QToolButton*, const char*> hints[] = {
        {d.btnClose, "Esc"},           {d.btnSave, "Ctrl+Enter"},
        {d.btnOpenLangFile, "Ctrl+O"}, {d.btnNewLangFile, "Ctrl+Shift+N"},
        {d.btnSaveLangFile, "Ctrl+S"}, {d.btnSaveLangfileAs, "Ctrl+Shift+S"},
        {d.btnEditLesson, "Enter"},    {d.btnNewLesson, "Ctrl+N"},
        {d.btnDeleteLesson, "Del"},    {d.btnImport, "Ctrl+I"},
        {d.btnExport, "Ctrl+E"},       {d.btnHelp, "F1"}};
    // Every hint ends with its key in brackets after a space.
    for (const auto& [button, key] : hints)
        EXPECT_TRUE(button->toolTip().endsWith(QString(" (") + key + ")")) << fromQ(button->toolTip());

    // Enter, on either key, edits the selected lesson; in a field it does not.
    int edited = 0;
    // The script records which lesson was opened and closes without saving, so the keys below
    // change nothing in the list.
    d.script = [&edited](TeditLessonDlg& e) {
        edited = e.editLessonNbr->text().toInt();
        return int(TeditLessonDlg::ResultClosed);
    };
    d.selectRow(rowOf(2));
    d.lessonList->setFocus();
    QTest::keyClick(d.lessonList, Qt::Key_Return);
    EXPECT_EQ(edited, 2);
    edited = 0;
    QTest::keyClick(d.lessonList, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(edited, 2);
    edited = 0;
    d.editMaxWords->setFocus();
    QTest::keyClick(d.editMaxWords, Qt::Key_Return);
    EXPECT_EQ(edited, 0);
    // There were two runs, one for each Enter key; Return in the number field ran none.
    EXPECT_EQ(d.editorRuns, 2);

    // Ctrl+N makes a new lesson, which stays selected in the list for the next key.
    d.script = addRowsAndSave({{"dog", "Hund"}});
    QTest::keyClick(d.editMaxWords, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(listedNumbers(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(d.selectedRow(), rowOf(4));
    EXPECT_EQ(d.focusWidget(), d.lessonList);
    ASSERT_TRUE(activate());

    // Delete in a field deletes a character; in the list, the selected lesson.
    d.editMaxWords->setFocus();
    // The caret goes before the first digit and Delete removes it, so 300 becomes 00.
    QTest::keyClick(d.editMaxWords, Qt::Key_Home);
    QTest::keyClick(d.editMaxWords, Qt::Key_Delete);
    EXPECT_EQ(d.editMaxWords->text(), "00");
    EXPECT_EQ(listedNumbers(), (std::vector<int>{1, 2, 3, 4}));
    d.editMaxWords->setText("300");
    d.selectRow(rowOf(3));
    d.lessonList->setFocus();
    QTest::keyClick(d.lessonList, Qt::Key_Delete);
    EXPECT_EQ(listedNumbers(), (std::vector<int>{1, 2, 4}));

    // Ctrl+S saves the file.
    QTest::keyClick(d.lessonList, Qt::Key_S, Qt::ControlModifier);
    // The file is written and the state becomes Saved: lesson 3 is gone and lesson 4 is kept.
    EXPECT_EQ(d.modifiedState(), TEditExerciseDlg::Saved);
    TLangFHandler saved;
    ASSERT_TRUE(saved.load(settingsFile()));
    EXPECT_EQ(saved.getLesson(3), nullptr);
    ASSERT_NE(saved.getLesson(4), nullptr);

    // The dialogs of Save As, Open, import and export, each cancelled.
    struct Dialog {
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        FileDialogRequest::Kind kind;
        QString title;
    };
    // No file is queued for these dialogs, so each is cancelled after its request is recorded with
    // its kind and title.
    const Dialog dialogs[] = {
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S, FileDialogRequest::Save, "Save Language File"},
        {Qt::ControlModifier, Qt::Key_O, FileDialogRequest::Open, "Open a Language File"},
        {Qt::ControlModifier, Qt::Key_I, FileDialogRequest::Open, toQ(text(131))},
        {Qt::ControlModifier, Qt::Key_E, FileDialogRequest::Save, toQ(text(132))},
    };
    for (const Dialog& dialog : dialogs) {
        fileRequests.clear();
        QTest::keyClick(d.lessonList, dialog.key, dialog.modifiers);
        ASSERT_EQ(fileRequests.size(), 1u) << fromQ(dialog.title);
        EXPECT_EQ(fileRequests[0].kind, dialog.kind) << fromQ(dialog.title);
        EXPECT_EQ(fileRequests[0].title, dialog.title);
    }

    // Ctrl+Shift+N starts a new file; there Ctrl+S asks for its name first.
    QTest::keyClick(d.lessonList, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(d.isNewLangFile());
    d.editLang1->setText("English");
    d.editLang2->setText("German");
    d.editLang1Exit();
    QTest::keyClick(d.lessonList, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(d.lessonList->topLevelItemCount(), 1);
    ASSERT_TRUE(activate());
    fileRequests.clear();
    // The new file has no name yet, so Ctrl+S opens the Save dialog first.
    QTest::keyClick(d.lessonList, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].kind, FileDialogRequest::Save);

    // Ctrl+Enter accepts; No to the question leaves the new file unsaved.
    messages.clear();
    answers.assign({IDNO});
    // Ctrl+Return accepts; the one question to save is answered No, and the dialog ends with OK.
    QTest::keyClick(d.lessonList, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(d.result(), TEditExerciseDlg::ResultOk);
}

// The question to save names the lessons changed since the file was last written and those
// deleted from it; a lesson made and deleted again in between is none of them.
TEST_F(EditExerciseTest, TheQuestionToSaveNamesTheLessonsChanged) {
    // Lesson 5 is made and deleted again, so it counts as neither changed nor deleted. The next
    // new lesson takes 5 again and counts as changed. Lesson 2 is also changed and lesson 4
    // deleted, so the question names changed "2, 5" and deleted "4". Cancel leaves everything
    // pending.
    useSettingsFile({1, 2, 3, 4}, {1});
    auto& d = open();
    d.script = addRowsAndSave({{"dog", "Hund"}});
    d.btnNewLessonClick();
    d.selectRow(rowOf(5));
    d.btnDeleteLessonClick();
    d.script = addRowsAndSave({{"cat", "Katze"}});
    d.btnNewLessonClick();
    changeLesson(d, 2);
    d.selectRow(rowOf(4));
    d.btnDeleteLessonClick();
    messages.clear();
    answers.assign({IDCANCEL});
    d.btnSaveClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, saveQuestion("2, 5", "4"));

    // After a save only what changed since is named.
    d.btnSaveLangFileClick();
    // After the save, only lesson 3, changed since then, is named.
    changeLesson(d, 3);
    messages.clear();
    answers.assign({IDCANCEL});
    d.btnSaveClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, saveQuestion("3"));
}

// --- the voices of the two sides ---------------------------------------------------------------

namespace voices {

// The lines of a language file as stored, its header block first.
std::vector<std::string> storedLines(const std::string& file) {
    // Decodes the whole file into its lines. When decoding fails the result is empty, so holdsLine
    // is false for any line.
    const std::string bytes = editortest::readFile(file);
    TStrVector lines;
    if (!decodeLines(lines, byteArray(bytes.begin(), bytes.end())))
        return {};
    std::vector<std::string> out;
    for (uint32_t i = 0; i < lines.count(); ++i)
        out.push_back(lines.getAt(i));
    return out;
}

bool holdsLine(const std::string& file, const std::string& line) {
    const std::vector<std::string> lines = storedLines(file);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The user picks the entry with the code (empty: "none") as a click in the list would.
void choose(QComboBox* choice, const std::string& code) {
    // Position 0 is "none" and is found without a code; other entries are found by the voice code
    // in their data. setCurrentIndex does not emit activated, the signal of a user's choice, so it
    // is emitted here by hand.
    const int index = code.empty() ? 0 : choice->findData(QString::fromStdString(code));
    ASSERT_GE(index, 0) << code;
    choice->setCurrentIndex(index);
    emit choice->activated(index);
}

} // namespace voices

class EditExerciseVoiceTest : public EditExerciseTest {
protected:
    // The voice tests need at least one installed voice and are skipped when there is none.
    void SetUp() override {
        EditExerciseTest::SetUp();
        if (Speech::Voices().empty())
            GTEST_SKIP() << "the speech engine is not installed";
    }
    // The settings' file, English and Russian, its header block holding the given keys.
    void useFileWithHeader(std::vector<std::pair<std::string, std::string>> header,
                           const std::string& lang2 = "Russian") {
        // The header keys are set on a reloaded handler and the file is saved again, so the file
        // holds them as if the editor had written them.
        writeLangFile(settingsFile(), {1, 2}, {}, "English", lang2);
        if (!header.empty()) {
            TLangFHandler handler;
            ASSERT_TRUE(handler.load(settingsFile()));
            for (const auto& [key, value] : header)
                handler.fileHeader.setValue(key, value);
            ASSERT_TRUE(handler.save(settingsFile()));
        }
        ini->langFileName = "\\LangFiles\\Eng_Ger\\words.lang";
        ini->lang2 = lang2;
        ini->availableUnits = {1};
    }
};

// Both choices are fixed, enabled lists. "none" comes first with empty data, then one entry per
// engine voice, ordered by collation key from the second entry on.
TEST_F(EditExerciseVoiceTest, TheChoicesOfferNoneAndTheEnginesVoicesByName) {
    auto& d = open();
    for (QComboBox* choice : {d.cbVoice1, d.cbVoice2}) {
        EXPECT_FALSE(choice->isEditable());
        EXPECT_TRUE(choice->isEnabled());
        ASSERT_EQ(choice->count(), int(Speech::Voices().size()) + 1);
        EXPECT_EQ(choice->itemText(0), toQ(text(120)));
        EXPECT_EQ(choice->itemData(0).toString(), QString());
        // Starting at 2 compares each neighbouring pair from entry 1 on, leaving "none" out of the
        // order.
        for (int i = 2; i < choice->count(); ++i)
            EXPECT_LE(collationKey(fromQ(choice->itemText(i - 1)), true),
                      collationKey(fromQ(choice->itemText(i)), true));
        EXPECT_EQ(choice->itemText(choice->findData("ru")), "Russian");
        EXPECT_EQ(choice->itemText(choice->findData("en")), "English (United Kingdom)");
    }
}

// The voices are named in the interface language, "none" as well, and the choice shown stays.
TEST_F(EditExerciseVoiceTest, TheVoicesAreNamedInTheInterfaceLanguage) {
    // With the interface switched to German, formShow names every entry anew and orders the
    // entries by the new names. The Russian voice stays chosen, and nothing counts as modified.
    useFileWithHeader({});
    auto& d = open();
    ASSERT_EQ(d.cbVoice2->currentData().toString(), "ru");
    ASSERT_TRUE(texts.SetLanguage("DE"));
    d.formShow();
    for (QComboBox* choice : {d.cbVoice1, d.cbVoice2}) {
        ASSERT_EQ(choice->count(), int(Speech::Voices().size()) + 1);
        EXPECT_EQ(choice->itemText(0), "keine");
        EXPECT_EQ(choice->itemText(choice->findData("ru")), "Russisch");
        EXPECT_EQ(choice->itemText(choice->findData("en")), "Englisch (Vereinigtes Königreich)");
        EXPECT_EQ(choice->itemText(choice->findData("en-us")), "Englisch (Vereinigte Staaten)");
        for (int i = 2; i < choice->count(); ++i)
            EXPECT_LE(collationKey(fromQ(choice->itemText(i - 1)), true),
                      collationKey(fromQ(choice->itemText(i)), true));
    }
    EXPECT_EQ(d.cbVoice2->currentData().toString(), "ru");
    EXPECT_EQ(d.cbVoice2->currentText(), "Russisch");
    EXPECT_NE(d.modifiedState(), TEditExerciseDlg::Modified);
}

// What the user chooses is stored in the file's header block, "none" as well, and is shown
// again when the file is opened anew; until then it is a change like any other.
TEST_F(EditExerciseVoiceTest, AChosenVoiceIsSavedWithTheFileAndReadBack) {
    // Choosing a voice marks the file modified, and accepting asks the plain question to save,
    // naming no lesson. Yes writes "Voice2=uk" and "Voice1=none" into the header. The change kind
    // stays Unchanged, because the settings do not change.
    useFileWithHeader({});
    auto& d = open();
    EXPECT_EQ(d.shownVoice(2), "ru");
    voices::choose(d.cbVoice2, "uk");
    voices::choose(d.cbVoice1, "");
    EXPECT_EQ(d.modifiedState(), TEditExerciseDlg::Modified);
    answers.assign({IDYES});
    d.btnSaveClick();
    ASSERT_EQ(messages.size(), 1u) << "accepting asks to save the chosen voices";
    EXPECT_EQ(messages[0].text, saveQuestion());
    EXPECT_EQ(d.result(), TEditExerciseDlg::ResultOk);
    EXPECT_TRUE(voices::holdsLine(settingsFile(), "Voice2=uk"));
    EXPECT_TRUE(voices::holdsLine(settingsFile(), "Voice1=none"));
    EXPECT_EQ(d.changeKind(), Unchanged);

    // A new dialog reads the file again: side 1 shows "none" at position 0 and side 2 shows uk.
    // Choosing ru and saving replaces the line.
    auto& again = open();
    EXPECT_EQ(again.shownVoice(1), "");
    EXPECT_EQ(again.cbVoice1->currentIndex(), 0);
    EXPECT_EQ(again.shownVoice(2), "uk");
    voices::choose(again.cbVoice2, "ru");
    again.btnSaveLangFileClick();
    EXPECT_TRUE(voices::holdsLine(settingsFile(), "Voice2=ru"));
}

// A file's own comparison of typed answers: off, the file follows the general settings and
// shows them greyed; ticked, the three choices are stored in its header block and read back;
// unticked again, they leave the block. Each change is a change of the file.
TEST_F(EditExerciseVoiceTest, AFileKeepsItsOwnComparisonOfTypedAnswers) {
    // The general settings ignore accents, and with the file's own comparison off, the box shows
    // that setting, greyed. Ticking own comparison enables it. Unticking accents and saving writes
    // both the accents line and the punctuation line. Reopened, the file's choice is shown, and
    // unticking own comparison again and saving removes both lines.
    ini->ignoreAccents = true;
    useFileWithHeader({});
    auto& d = open();
    EXPECT_FALSE(d.cbOwnComparison->isChecked());
    EXPECT_TRUE(d.cbFileIgnoreAccents->isChecked()) << "the general settings are shown";
    EXPECT_FALSE(d.cbFileIgnoreAccents->isEnabled());
    d.cbOwnComparison->click();
    EXPECT_TRUE(d.cbFileIgnoreAccents->isEnabled());
    d.cbFileIgnoreAccents->click();
    EXPECT_EQ(d.modifiedState(), TEditExerciseDlg::Modified);
    d.btnSaveLangFileClick();
    EXPECT_TRUE(voices::holdsLine(settingsFile(), "IgnoreAccents=False"));
    EXPECT_TRUE(voices::holdsLine(settingsFile(), "IgnorePunctuation=True"));

    auto& again = open();
    EXPECT_TRUE(again.cbOwnComparison->isChecked());
    EXPECT_FALSE(again.cbFileIgnoreAccents->isChecked());
    again.cbOwnComparison->click();
    EXPECT_EQ(again.modifiedState(), TEditExerciseDlg::Modified);
    again.btnSaveLangFileClick();
    EXPECT_FALSE(voices::holdsLine(settingsFile(), "IgnoreAccents=False"));
    EXPECT_FALSE(voices::holdsLine(settingsFile(), "IgnorePunctuation=True"));
}

// The voice found from a language name is shown, never written: a file opened and saved keeps
// its bytes, and leaving it asks nothing.
TEST_F(EditExerciseVoiceTest, APreselectedVoiceIsShownButNotWritten) {
    // The same language is written in English, German and Russian. Each must preselect the voice
    // PreselectedVoice gives for it, and both sides show a voice. Saving writes the same bytes,
    // and accepting asks nothing.
    for (const std::string lang2 : {"Russian", "Russisch", "Русский"}) {
        SCOPED_TRACE(lang2);
        useFileWithHeader({}, lang2);
        const std::string before = editortest::readFile(settingsFile());
        auto& d = open();
        EXPECT_EQ(d.shownVoice(2), PreselectedVoice(lang2));
        EXPECT_FALSE(d.shownVoice(2).empty());
        EXPECT_FALSE(d.shownVoice(1).empty());
        d.btnSaveLangFileClick();
        EXPECT_EQ(editortest::readFile(settingsFile()), before);
        messages.clear();
        d.btnSaveClick();
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(d.result(), TEditExerciseDlg::ResultOk);
    }
}

// Choosing the voice already stored is no change.
TEST_F(EditExerciseVoiceTest, ChoosingTheStoredVoiceAgainChangesNothing) {
    // Choosing the stored code again leaves the file unmodified.
    useFileWithHeader({{"Voice2", "ru"}});
    auto& d = open();
    voices::choose(d.cbVoice2, "ru");
    EXPECT_NE(d.modifiedState(), TEditExerciseDlg::Modified);
}

// On a new file the shown voice follows the language name until the user chooses one; nothing
// of the file edited before (its voices, its other settings) comes along.
TEST_F(EditExerciseVoiceTest, ANewFileInheritsNoVoicesAndFollowsItsNames) {
    // The header names a voice for side 1, "none" for side 2, and a spelling. A new file starts
    // without any of these. While the names are typed, even before the field is left, each side
    // shows the preselection for its name. A voice the user chose stays even when the name
    // changes. The saved file holds Voice2=uk and neither a Voice1 line nor the spelling.
    useFileWithHeader({{"Voice1", "de"}, {"Voice2", "none"}, {"Spelling", "old"}});
    auto& d = open();
    EXPECT_EQ(d.shownVoice(1), "de");
    EXPECT_EQ(d.shownVoice(2), "");
    d.btnNewLangFileClick();
    d.editLang1->setText("French");
    EXPECT_EQ(d.shownVoice(1), PreselectedVoice("French"));
    d.editLang2->setText("Russisch");
    EXPECT_EQ(d.shownVoice(2), PreselectedVoice("Russisch"));
    EXPECT_FALSE(d.shownVoice(2).empty());
    voices::choose(d.cbVoice2, "uk");
    d.editLang2->setText("Russian");
    EXPECT_EQ(d.shownVoice(2), "uk") << "a chosen voice stays when the name changes";
    d.editLang1Exit();
    d.script = addRowsAndSave({{"maison", "дом"}});
    d.btnNewLessonClick();
    const std::string file = langDir + "/Fre_Rus.lang";
    chosenFiles.push_back(QString::fromStdString(file));
    d.btnSaveLangfileAsClick();
    const std::vector<std::string> lines = voices::storedLines(file);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(voices::holdsLine(file, "Voice2=uk"));
    // rfind(prefix, 0) is 0 only when the line starts with the prefix.
    for (const std::string& line : lines)
        EXPECT_TRUE(line.rfind("Voice1=", 0) != 0 && line.rfind("Spelling=", 0) != 0) << line;
}

// A file from another machine may name a voice this engine lacks: it is shown as its code and
// kept, never replaced by the preselection.
TEST_F(EditExerciseVoiceTest, AStoredVoiceTheEngineDoesNotKnowIsKept) {
    // The code the engine does not know is shown as its own text and kept, so saving unchanged
    // writes the same bytes.
    useFileWithHeader({{"Voice2", "xx-elsewhere"}});
    const std::string before = editortest::readFile(settingsFile());
    auto& d = open();
    EXPECT_EQ(d.shownVoice(2), "xx-elsewhere");
    EXPECT_EQ(d.cbVoice2->currentText(), "xx-elsewhere");
    d.btnSaveLangFileClick();
    EXPECT_EQ(editortest::readFile(settingsFile()), before);

    // A deleted lesson makes a save that really writes: the code still travels with the file.
    d.selectRow(1);
    d.btnDeleteLessonClick();
    d.btnSaveLangFileClick();
    EXPECT_TRUE(voices::holdsLine(settingsFile(), "Voice2=xx-elsewhere"));

    // Another file opened in the same editor does not show the foreign entry any more.
    writeLangFile(langDir + "/other.lang", {1}, {}, "English", "Russian");
    chosenFiles.push_back(QString::fromStdString(langDir + "/other.lang"));
    d.btnOpenLangFileClick();
    // After Open, side 2 shows ru for the other file's Russian, and the foreign entry has left the
    // list.
    EXPECT_EQ(d.shownVoice(2), "ru");
    EXPECT_EQ(d.cbVoice2->findText("xx-elsewhere"), -1);
}

// The lesson editor speaks with the voices the file's choices show and writes its recordings
// into the file's folder; a new file not saved yet has none.
TEST_F(EditExerciseVoiceTest, TheLessonEditorMakesRecordingsWithTheFilesVoicesInItsFolder) {
    // Side 1's voice is "none", so only side 2 gets recordings. Pair 0 keeps a single space for
    // side 1, and side 2 gets a wave path relative to the program folder, pointing to a file with
    // a duration. The lesson editor reports in one message, which starts with 2.
    useFileWithHeader({{"Voice1", "none"}});
    auto& d = open();
    d.selectRow(rowOf(1));
    d.script = [](TeditLessonDlg& e) {
        e.show();
        e.btnMakeRecordingsClick();
        e.btnSafeClick();
        return e.result();
    };
    d.btnEditLessonClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text.substr(0, 1), "2") << messages[0].text;
    EXPECT_EQ(d.modifiedState(), TEditExerciseDlg::Modified);
    d.btnSaveLangFileClick();
    TLangFHandler reread;
    ASSERT_TRUE(reread.load(settingsFile()));
    const TWordPear* pair = reread.getLesson(1)->getPair(0);
    EXPECT_EQ(pair->wave1, " ") << "side 1 has no voice";
    EXPECT_EQ(pair->wave2, "\\LangFiles\\Eng_Ger\\W1_0.wav");
    EXPECT_GT(WaveDurationMs(langDir + "/W1_0.wav"), 0);

    messages.clear();
    // For a new file not yet saved, making recordings gives the single message text 130.
    d.btnNewLangFileClick();
    d.editLang1->setText("English");
    d.editLang2->setText("Russian");
    d.editLang1Exit();
    d.script = [](TeditLessonDlg& e) {
        e.show();
        e.btnAddEntryClick();
        e.editWord1->setText("house");
        e.editWord2->setText("дом");
        e.editWord2Exit();
        e.btnMakeRecordingsClick();
        e.btnSafeClick();
        return e.result();
    };
    d.btnNewLessonClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, text(130));
}

// An imported list comes in as new lessons, an edit like a typed one; a cancelled dialog
// changes nothing; exported lessons import back to the same pairs.
TEST_F(EditExerciseTest, ImportedListsComeInAsAnEditAndExportsReadBack) {
    // A rejected import leaves two lessons and nothing modified. An accepted one adds lesson 3
    // with the list's two pairs, ticked, marks the file modified and enables Save File.
    useSettingsFile({1, 2}, {1});
    auto& d = open();
    editortest::writeFile(path("list.csv"), "English,German\nbird,Vogel\nfish,Fisch\n");

    chosenFiles.push_back(QString::fromStdString(path("list.csv")));
    d.importScript = [](TImportDlg&) { return int(QDialog::Rejected); };
    d.btnImportClick();
    EXPECT_EQ(d.lessonList->topLevelItemCount(), 2);
    EXPECT_NE(d.modifiedState(), TEditExerciseDlg::Modified);

    chosenFiles.push_back(QString::fromStdString(path("list.csv")));
    d.importScript = [](TImportDlg& dialog) {
        dialog.btnImportClick();
        return dialog.result();
    };
    d.btnImportClick();
    ASSERT_EQ(d.lessonList->topLevelItemCount(), 3);
    EXPECT_EQ(d.modifiedState(), TEditExerciseDlg::Modified);
    const TLesson* imported = d.lessonAt(2);
    ASSERT_EQ(imported->number, 3);
    EXPECT_EQ(imported->getPair(1)->word2, "Fisch");
    EXPECT_TRUE(d.btnSaveLangFile->isEnabled());
    // A list is imported to be practised: its lesson comes ticked, here as in any file.
    EXPECT_EQ(d.lessonList->topLevelItem(2)->checkState(0), Qt::Checked);
    // Lesson 3 is unticked again, so the export below takes lesson 1, the only one ticked.
    d.lessonList->topLevelItem(2)->setCheckState(0, Qt::Unchecked);

    // A file that is no word list is refused before the dialog, naming the file.
    editortest::writeFile(path("picture.csv"), std::string("\x89PNG\r\n\x1a\n\0\0\0", 11));
    // The file begins with a picture format's signature and holds zero bytes, written with an
    // explicit length; it is refused before any dialog.
    chosenFiles.push_back(QString::fromStdString(path("picture.csv")));
    messages.clear();
    d.btnImportClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("picture.csv"), std::string::npos) << messages[0].text;

    // The ticked lesson 1 goes out; read back, it holds the same pairs.
    chosenFiles.push_back(QString::fromStdString(path("out.csv")));
    messages.clear();
    // The export is reported once, with the count and the path. ImportSource reads the file back
    // with the format it guesses and finds lesson 1's pairs and the first language.
    d.btnExportClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "1 lesson exported to " + path("out.csv") + ".");
    ImportSource back;
    ASSERT_TRUE(back.open(path("out.csv"))) << back.error();
    const ImportedList list = back.read(back.guessed());
    ASSERT_EQ(list.lessons.size(), 1u);
    ASSERT_EQ(list.lessons[0].pairs.size(), 2u);
    EXPECT_EQ(list.lessons[0].pairs[0].word1, "w1_0");
    EXPECT_EQ(list.lessons[0].pairs[1].word2, "W1_1");
    EXPECT_EQ(list.lang1, "English");
}

// A deck package's pairs come in with their sounds beside the file; the reviews they bring go
// into the file's review log when it is saved, and not before.
TEST_F(EditExerciseTest, APackagesReviewsGoIntoTheLogWhenTheFileIsSaved) {
    // The package's lesson becomes lesson 2, with its sound copied into the language folder and
    // referred to relative to the program folder. The reviews wait for the save: no log exists
    // before it, and four lines exist after, the first for el gato in lesson 2.
    useSettingsFile({1}, {1});
    auto& d = open();
    chosenFiles.push_back(
        QString::fromStdString(std::string(LEX_FIXTURES_DIR) + "/interchange/spanish.apkg"));
    d.importScript = [](TImportDlg& dialog) {
        dialog.btnImportClick();
        return dialog.result();
    };
    d.btnImportClick();
    ASSERT_EQ(d.lessonList->topLevelItemCount(), 2);
    EXPECT_EQ(d.lessonAt(1)->getPair(0)->wave1, "\\LangFiles\\Eng_Ger\\gato.wav");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(langDir + "/gato.wav")));
    const std::string log = langDir + "/words.lexlog";
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(log)));

    d.btnSaveLangFileClick();
    const std::vector<TLogLine> lines = ReviewLog::Read(log);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].word1, "el gato");
    EXPECT_EQ(lines[0].lesson, 2);
}

// What imports copied beside the file (a package's sounds, a list's pictures) goes again when the
// learner lets the imported pairs go unsaved, by leaving the editor or by starting another file;
// the list's own picture stays. Saved, the copies stay with the pairs that refer to them.
TEST_F(EditExerciseTest, FilesAnImportMadeGoWhenItsPairsAreLetGoUnsaved) {
    useSettingsFile({1}, {1});
    // Only the copy's existence is checked, so the contents need not be an image.
    editortest::writeFile(path("bird.png"), "GIF89a bird");
    editortest::writeFile(path("birds.csv"), "English,German,Picture 1\nbird,Vogel,bird.png\n");
    const QString picture = QString::fromStdString(langDir + "/words.pictures/bird.png");
    const QString sound = QString::fromStdString(langDir + "/gato.wav");
    // A CSV whose picture column names bird.png and the package are imported one after the other.
    // That leaves three lessons, the picture copied into words.pictures and the sound beside the
    // file.
    const auto importBoth = [&](ScriptedEditor& d) {
        chosenFiles.push_back(QString::fromStdString(path("birds.csv")));
        chosenFiles.push_back(
            QString::fromStdString(std::string(LEX_FIXTURES_DIR) + "/interchange/spanish.apkg"));
        d.importScript = [](TImportDlg& dialog) {
            dialog.btnImportClick();
            return dialog.result();
        };
        d.btnImportClick();
        d.btnImportClick();
        ASSERT_EQ(d.lessonList->topLevelItemCount(), 3);
        EXPECT_EQ(d.lessonAt(1)->getPair(0)->picture1, "words.pictures/bird.png");
        EXPECT_TRUE(QFileInfo::exists(picture));
        EXPECT_TRUE(QFileInfo::exists(sound));
    };
    for (const bool leaveEditor : {true, false}) {
        auto& d = open();
        importBoth(d);
        // No to the question to save lets the imports go. Whether by reject or by New File, both
        // copies are removed while the source picture stays.
        answers.assign({IDNO});
        if (leaveEditor)
            d.reject();
        else
            d.btnNewLangFileClick();
        EXPECT_FALSE(QFileInfo::exists(picture)) << leaveEditor;
        EXPECT_FALSE(QFileInfo::exists(sound)) << leaveEditor;
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path("bird.png"))));
    }

    // A cancelled import takes away the media it copied before it was cancelled.
    auto& d = open();
    chosenFiles.push_back(
        QString::fromStdString(std::string(LEX_FIXTURES_DIR) + "/interchange/spanish.apkg"));
    // The script presses Import and then reports the dialog rejected, so the sound copied by then
    // must be removed.
    d.importScript = [](TImportDlg& dialog) {
        dialog.btnImportClick();
        return int(QDialog::Rejected);
    };
    d.btnImportClick();
    EXPECT_FALSE(QFileInfo::exists(sound));

    // Once imported and saved, the copies stay when the dialog is then left with No.
    importBoth(d);
    d.btnSaveLangFileClick();
    answers.assign({IDNO});
    d.reject();
    EXPECT_TRUE(QFileInfo::exists(picture));
    EXPECT_TRUE(QFileInfo::exists(sound));
}

// A file the learner has chosen no lessons in yet comes with every lesson that has pairs in use
// ticked: one opened here that the settings do not name, and a new one with its lessons as they
// are made or imported. The file the settings name keeps the learner's own selection.
TEST_F(EditExerciseTest, AFileOpenedOrMadeForTheFirstTimeHasItsLessonsTicked) {
    // The settings tick lesson 2 only. Opening the other file, which the settings do not name,
    // ticks 1 and 3, the lessons with pairs in use, for a total of 2 + 2 = 4. Reopening the
    // settings' file brings back its ticks. A new file's made and imported lessons come ticked.
    useSettingsFile({1, 2, 3}, {2});
    const std::string other = langDir + "/other.lang";
    writeLangFile(other, {1, 2, 3}, {2});
    auto& d = open();
    const auto ticked = [this, &d] {
        std::vector<int> numbers;
        for (int row = 0; row < d.lessonList->topLevelItemCount(); ++row)
            if (d.isTicked(row))
                numbers.push_back(d.lessonAt(row)->number);
        return numbers;
    };
    EXPECT_EQ(ticked(), std::vector<int>{2});

    chosenFiles.push_back(QString::fromStdString(other));
    d.btnOpenLangFileClick();
    EXPECT_EQ(ticked(), (std::vector<int>{1, 3})) << "lesson 2 has no pair in use";
    EXPECT_EQ(d.labelValueTotalWords->text(), ": 4");

    chosenFiles.push_back(QString::fromStdString(settingsFile()));
    d.btnOpenLangFileClick();
    EXPECT_EQ(ticked(), std::vector<int>{2}) << "the learner's selection in the settings' file";

    d.btnNewLangFileClick();
    d.editLang1->setText("English");
    d.editLang2->setText("German");
    d.editLang1Exit();
    d.script = addRowsAndSave({{"house", "Haus"}});
    d.btnNewLessonClick();
    editortest::writeFile(path("list.csv"), "English,German\nbird,Vogel\n");
    chosenFiles.push_back(QString::fromStdString(path("list.csv")));
    d.importScript = [](TImportDlg& dialog) {
        dialog.btnImportClick();
        return dialog.result();
    };
    d.btnImportClick();
    EXPECT_EQ(listedNumbers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(ticked(), (std::vector<int>{1, 2})) << "made and imported";
}

// An export never replaces the file being edited, its review log or another language file,
// also under another spelling: the editor names the file and writes nothing.
TEST_F(EditExerciseTest, ExportRefusesTheEditedFileItsLogAndOtherLanguageFiles) {
    // The chosen path is refused when it is the file being edited, a symbolic link to it, or its
    // log reached through "..". other.lang, which does not exist, gets the stored-file refusal. An
    // existing target first brings the replace question, answered Yes, and the refusal still
    // follows, so there are two messages. Nothing is written, and other.lang is not made.
    useSettingsFile({1, 2}, {1});
    auto& d = open();
    const std::string file = langDir + "/words.lang";
    const std::string log = langDir + "/words.lexlog";
    editortest::writeFile(log, "a review\n");
    const std::string fileBefore = editortest::readFile(file);
    // alias.csv links to words.lang, so only a path resolved through links shows that they are the
    // same file.
    std::filesystem::create_symlink(file, path("alias.csv"));
    const struct {
        std::string chosen;
        int text;
    } cases[] = {
        {file, InterchangeTexts::kExportOntoEditedFile},
        {path("alias.csv"), InterchangeTexts::kExportOntoEditedFile},
        {langDir + "/../Eng_Ger/words.lexlog", InterchangeTexts::kExportOntoEditedFile},
        {path("other.lang"), InterchangeTexts::kExportOntoStoredFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        chosenFiles.push_back(QString::fromStdString(c.chosen));
        messages.clear();
        // Replacing an existing file is confirmed first; the refusal comes all the same.
        const bool exists = QFileInfo::exists(QString::fromStdString(c.chosen));
        if (exists)
            answers.assign({IDYES});
        d.btnExportClick();
        ASSERT_EQ(messages.size(), exists ? 2u : 1u);
        EXPECT_EQ(messages.back().text, fromQ(toQ(text(c.text)).arg(QString::fromStdString(c.chosen))));
    }
    EXPECT_EQ(editortest::readFile(file), fileBefore);
    EXPECT_EQ(editortest::readFile(log), "a review\n");
    EXPECT_FALSE(std::filesystem::exists(path("other.lang")));
}

// Whatever an import throws, memory running out included, ends in a message; the list and
// its edits stay as they were.
TEST_F(EditExerciseTest, AFailingImportEndsInAMessageAndChangesNothing) {
    // The import script throws bad_alloc or runtime_error instead of returning. The first gives
    // the out-of-memory text and the second the failure text with the exception's message. In both
    // cases the editor state is as before.
    useSettingsFile({1, 2}, {1});
    auto& d = open();
    editortest::writeFile(path("list.csv"), "English,German\nbird,Vogel\n");
    const std::string before = editorState();
    const struct {
        std::function<void()> fail;
        std::string message;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, text(InterchangeTexts::kImportOutOfMemory)},
        {[] { throw std::runtime_error("no more room"); },
         fromQ(toQ(text(InterchangeTexts::kImportFailed)).arg("no more room"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        chosenFiles.push_back(QString::fromStdString(path("list.csv")));
        // c is captured by reference; the script is called only inside this pass's import.
        d.importScript = [&](TImportDlg&) -> int {
            c.fail();
            return QDialog::Accepted;
        };
        messages.clear();
        d.btnImportClick();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(editorState(), before);
    }
}

// A replaced file is named in the question asked first.
std::string replaceQuestion(const std::string& question, const std::string& file) {
    // The question's placeholder takes the file's path.
    return fromQ(toQ(question).arg(QString::fromStdString(file)));
}

// Save As onto a file that is there asks first: No leaves it and the editor as they were, Yes
// replaces it.
TEST_F(EditExerciseTest, SaveAsOntoAnExistingFileReplacesItOnlyOnYes) {
    // No to replacing other.lang, asked as a warning with No as the default, shows the dialog
    // again. With no name queued, that dialog is cancelled, so there are two requests and the file
    // and the current name are unchanged. Yes then writes the editor's lessons over it: English,
    // lesson 2, and no lesson 7.
    useSettingsFile({1, 2}, {1});
    const std::string other = langDir + "/other.lang";
    writeLangFile(other, {7}, {}, "French", "Spanish");
    const std::string otherBefore = editortest::readFile(other);
    auto& d = open();

    chosenFiles.push_back(QString::fromStdString(other));
    answers.assign({IDNO});
    d.btnSaveLangfileAsClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, replaceQuestion(text(kTextReplaceFile), other));
    EXPECT_EQ(messages[0].style, MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2);
    EXPECT_EQ(fileRequests.size(), 2u) << "No shows the dialog again";
    EXPECT_EQ(editortest::readFile(other), otherBefore);
    EXPECT_EQ(d.currentLangFileName(), settingsFile());

    chosenFiles.push_back(QString::fromStdString(other));
    answers.assign({IDYES});
    d.btnSaveLangfileAsClick();
    EXPECT_EQ(d.currentLangFileName(), other);
    TLangFHandler reread;
    ASSERT_TRUE(reread.load(other));
    EXPECT_EQ(reread.getLang1(), "English");
    EXPECT_NE(reread.getLesson(2), nullptr);
    EXPECT_EQ(reread.getLesson(7), nullptr);
}

// The filter chosen in the export dialog gives the format and the extension of a name typed
// without one; an earlier export is replaced only when the learner says so.
TEST_F(EditExerciseTest, ExportWritesTheFormatOfTheChosenFilter) {
    // The handler answers the first request with a name typed without an extension, plus the
    // filter, and answers later requests with nothing. CSV and TSV start with a UTF-8 byte order
    // mark and a header of the languages and Lesson; KVTML starts with an XML declaration. Each
    // file gets its filter's extension.
    useSettingsFile({1, 2}, {1});
    auto& d = open();
    const QString typed = QString::fromStdString(path("words"));
    const std::string byteOrderMark = "\xEF\xBB\xBF";
    const struct {
        const char* filter;
        const char* file;
        std::string startsWith;
    } cases[] = {
        {"CSV (*.csv)", "words.csv", byteOrderMark + "English,German,Lesson"},
        {"KVTML (*.kvtml)", "words.kvtml", "<?xml"},
        {"TSV (*.tsv)", "words.tsv", byteOrderMark + "English\tGerman\tLesson"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        fileRequests.clear();
        chosenFiles.clear();
        SetFileDialogHandler([&](const FileDialogRequest& rq) {
            fileRequests.push_back(rq);
            // Any later request within the same export gets an empty answer.
            return fileRequests.size() == 1 ? FileDialogAnswer(typed, c.filter) : FileDialogAnswer();
        });
        d.btnExportClick();
        const std::string written = editortest::readFile(path(c.file));
        EXPECT_EQ(written.rfind(c.startsWith, 0), 0u) << written;
    }
    // The later exports in other formats leave words.csv alone.
    EXPECT_EQ(editortest::readFile(path("words.csv")).rfind(cases[0].startsWith, 0), 0u)
        << "the CSV export is still there";

    // The same again: the earlier export stays unless the learner answers Yes.
    SetFileDialogHandler([&](const FileDialogRequest& rq) {
        fileRequests.push_back(rq);
        return fileRequests.size() == 1 ? FileDialogAnswer(typed, "KVTML (*.kvtml)") : FileDialogAnswer();
    });
    fileRequests.clear();
    messages.clear();
    // words.kvtml exists, so the export asks to replace it, and No keeps "earlier".
    answers.assign({IDNO});
    editortest::writeFile(path("words.kvtml"), "earlier");
    d.btnExportClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, replaceQuestion(text(kTextReplaceFile), path("words.kvtml")));
    EXPECT_EQ(editortest::readFile(path("words.kvtml")), "earlier");
}

// Passing through the language fields of a file loaded as it is changes nothing: its name stays,
// leaving asks nothing and the file is not written.
TEST_F(EditExerciseTest, TabbingThroughTheLanguagesOfAnUntouchedFileChangesNothing) {
    // The file's own name differs from the one the languages would give. Passing through the
    // language fields must not replace that name, mark the file modified or write it.
    writeLangFile(langDir + "/english_german.lang", {1, 2});
    ini->langFileName = "\\LangFiles\\Eng_Ger\\english_german.lang";
    ini->availableUnits = {1};
    const std::string before = editortest::readFile(langDir + "/english_german.lang");
    auto& d = open();
    // Tab moves focus only in the active window, so the dialog is made active first.
    QApplication::setActiveWindow(&d);
    d.editLang1->setFocus();
    QTest::keyClick(d.editLang1, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), d.editLang1) << "the fields were left";
    EXPECT_EQ(d.editFileName->text(), "english_german");
    QTest::keyClick(d.lessonList, Qt::Key_Escape);
    // messages.front() is read only when the check fails, and the check fails only when messages
    // is not empty.
    EXPECT_TRUE(messages.empty()) << messages.front().text;
    EXPECT_EQ(d.result(), TEditExerciseDlg::ResultCancel);
    EXPECT_EQ(editortest::readFile(langDir + "/english_german.lang"), before);
}

// Import and export open where the learner last took a list from or put one, also after a new
// start (the settings keep it); Open and Save As beside the file being edited.
TEST_F(EditExerciseTest, TheDialogsOpenWhereTheLearnerLastWas) {
    // With a file open, Open and Save As start in its folder. Export starts in the home folder
    // while no exchange folder is stored.
    useSettingsFile({1, 2}, {1});
    QDir().mkpath(QString::fromStdString(path("lists")));
    editortest::writeFile(path("lists/list.csv"), "English,German\nbird,Vogel\n");
    auto& d = open();
    d.btnOpenLangFileClick();   // cancelled
    d.btnSaveLangfileAsClick(); // cancelled
    d.btnExportClick();         // cancelled
    ASSERT_EQ(fileRequests.size(), 3u);
    EXPECT_EQ(fileRequests[0].directory, QString::fromStdString(langDir));
    EXPECT_EQ(fileRequests[1].directory, QString::fromStdString(langDir));
    EXPECT_EQ(fileRequests[2].directory, QDir::homePath()) << "no list taken in or put out yet";

    // An import stores its file's folder as the exchange folder, and export then starts there; an
    // export elsewhere stores that folder for import in turn. A stored folder that no longer
    // exists gives way to the home folder.
    chosenFiles.push_back(QString::fromStdString(path("lists/list.csv")));
    d.btnImportClick();
    EXPECT_EQ(ini->exchangeFolder, path("lists"));
    d.btnExportClick(); // cancelled
    EXPECT_EQ(fileRequests.back().directory, QString::fromStdString(path("lists")));

    chosenFiles.push_back(QString::fromStdString(appDir + "/out.csv"));
    d.btnExportClick();
    EXPECT_EQ(ini->exchangeFolder, appDir);
    d.btnImportClick(); // cancelled
    EXPECT_EQ(fileRequests.back().directory, QString::fromStdString(appDir));

    // A folder that is gone is not proposed.
    ini->exchangeFolder = path("gone");
    d.btnImportClick(); // cancelled
    EXPECT_EQ(fileRequests.back().directory, QDir::homePath());
}

} // namespace

// A language name that a language file cannot hold is refused where it is typed, naming the
// character; the field keeps the text to be corrected.
TEST_F(EditExerciseTest, ALanguageNameAFileCannotHoldIsRefusedWhereTyped) {
    // Names holding @, a quote or a line break get text 200, and "[English]" gets text 201, each
    // naming the character; the line break is named by its code point. Each message then adds text
    // 114, shown as a warning with OK. "C# [dialect]", which also holds brackets, passes. The
    // field keeps the typed text.
    struct Case {
        QString typed;
        int key;
        const char* named;
    };
    const Case cases[] = {
        {"Eng@US", 200, "@"},          {"[English]", 201, "["}, {"say \"x\"", 200, "\""},
        {"two\nlines", 200, "U+000A"}, {"C# [dialect]", 0, ""},
    };
    useSettingsFile({1, 2}, {1});
    auto& d = open();
    for (const Case& c : cases) {
        const std::string what = fromQ(c.typed);
        messages.clear();
        d.editLang1->setText(c.typed);
        d.editLang1Exit();
        if (c.key == 0) {
            EXPECT_TRUE(messages.empty()) << what;
            continue;
        }
        ASSERT_EQ(messages.size(), 1u) << what;
        std::string expected = text(c.key);
        // The named character replaces the first "%1" of the text.
        expected.replace(expected.find("%1"), 2, c.named);
        EXPECT_EQ(messages[0].text, expected + "\r\n" + text(114)) << what;
        EXPECT_EQ(messages[0].style, MB_ICONWARNING | MB_OK) << what;
        EXPECT_EQ(d.editLang1->text(), c.typed) << what;
    }
}

// Whatever slipped past the fields, a save writes only what reads back; otherwise it says why and
// the file stays as it was.
TEST_F(EditExerciseTest, ASaveThatWouldNotReadBackSaysWhyAndKeepsTheFile) {
    // The name is set without leaving the field, so only the save sees it. Texts 202 and 203 are
    // shown, and the file keeps its bytes.
    useSettingsFile({1, 2}, {1});
    const std::string file = langDir + "/words.lang";
    const std::string before = editortest::readFile(file);
    auto& d = open();
    d.editLang1->setText("Eng@US");
    d.btnSaveLangFileClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, text(202) + "\r\n" + text(203));
    EXPECT_EQ(editortest::readFile(file), before);
}
