// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditLesson.h"
#include "EditorTestSupport.h"
#include "FileUtil.h"
#include "MMediaManager.h"
#include "SpeechSynth.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTest>
#include <map>

namespace {

using editortest::EditorEnv;

struct TestPair {
    int slot;
    const char* word1;
    const char* word2;
    bool use;
    const char* wave1 = " ";
    const char* wave2 = " ";
};

void addPairs(TLesson& lesson, std::initializer_list<TestPair> pairs) {
    for (const TestPair& p : pairs) {
        TWordPear* pair = lesson.newPair(p.slot);
        pair->word1 = p.word1;
        pair->word2 = p.word2;
        pair->use = p.use;
        pair->wave1 = p.wave1;
        pair->wave2 = p.wave2;
    }
}

class EditLessonTest : public EditorEnv {
protected:
    // Opens the editor on the lesson with the other lessons' numbers marked used.
    TeditLessonDlg& open(bool isNew, std::initializer_list<int> usedByOthers = {}, int highest = 100) {
        // Number 0 is always marked used, so it is never offered as a lesson number. With an own
        // number 0 and nothing else used, the editor starts at 1 and offers 1 to 100. Marks from
        // an earlier case stay in `used` unless a test resets it.
        used.setAt(0, true);
        for (int n : usedByOthers)
            used.setAt(uint32_t(n), true);
        // Each call builds a new dialog and releases the one before, so a loop can reopen the
        // editor once per case. The fixture's lesson is passed by pointer, so saving writes
        // straight into it.
        dlg = std::make_unique<TeditLessonDlg>(nullptr, &texts, ini.get(), &mainFile);
        // The arguments are the two language names, the numbers already taken, the highest number
        // offered (100 unless given), the lesson, and whether it is new.
        dlg->setup("English", "German", &used, highest, &lesson, isNew);
        dlg->show();
        return *dlg;
    }
    // Reads the visible text of one column of a row. The row must exist, since topLevelItem gives
    // null for an index out of range.
    QString cell(int row, int column) const { return dlg->wordPearList->topLevelItem(row)->text(column); }
    // A row's use flag is the check state of its ColUse column, not a column text.
    bool ticked(int row) const {
        return dlg->wordPearList->topLevelItem(row)->checkState(TeditLessonDlg::ColUse) == Qt::Checked;
    }
    int rows() const { return dlg->wordPearList->topLevelItemCount(); }
    // The selection is cleared first, so exactly one row is selected and the dialog's
    // selectedRow() reports that row.
    void select(int row) {
        dlg->wordPearList->clearSelection();
        dlg->wordPearList->topLevelItem(row)->setSelected(true);
    }
    // Adds a row and types its words, applied as when the field is left.
    void addRow(const char* word1, const char* word2) {
        // Only the second field's exit is called. As the field tests show, leaving any field
        // applies the row's fields together once both words are present, so this one call stores
        // both words.
        dlg->btnAddEntryClick();
        dlg->editWord1->setText(word1);
        dlg->editWord2->setText(word2);
        dlg->editWord2Exit();
    }
    // The dialog's row ids in display order. After saving, each id becomes the pair's slot: a row
    // with id 3 is read back with getPair(3).
    std::vector<int> ids() const {
        std::vector<int> result;
        for (int r = 0; r < rows(); ++r)
            result.push_back(dlg->rowId(r));
        return result;
    }

    // The lesson as saving would leave it: its number and its pairs' lines.
    std::string snapshot() const {
        // The number comes first so that a change of lesson number alone also changes the
        // snapshot. Empty slots are skipped, so slots 1 and 2 give the number and two lines.
        std::string lines = std::to_string(lesson.number);
        for (uint32_t slot = 0; slot < lesson.slotCount(); ++slot)
            if (const TWordPear* pair = lesson.getPair(slot))
                lines += "\n" + pair->toLine();
        return lines;
    }
    std::vector<QString> column(int c) const {
        std::vector<QString> texts;
        for (int r = 0; r < rows(); ++r)
            texts.push_back(cell(r, c));
        return texts;
    }
    // The text the field stored in the saved lesson, after the lesson went through a language
    // file written and read again.
    std::string storedAfterReload(QLineEdit* field) const {
        // The round trip uses a fresh handler and a copy of the lesson, because putLesson takes a
        // shared_ptr and the fixture's lesson must stay as it is for the other checks.
        TLangFHandler file;
        file.setLanguages("English", "German");
        auto copy = std::make_shared<TLesson>();
        copy->number = lesson.number;
        for (uint32_t slot = 0; slot < lesson.slotCount(); ++slot)
            if (const TWordPear* pair = lesson.getPair(slot))
                static_cast<rWordPear&>(*copy->newPair(int32_t(slot))) = *pair;
        file.putLesson(copy);
        const std::string name = path("reload.lang");
        EXPECT_TRUE(file.save(name));
        TLangFHandler reread;
        EXPECT_TRUE(reread.load(name));
        const TLesson* saved = reread.getLesson(uint32_t(lesson.number));
        // Only slot 0 is read; each test that calls this gives the lesson a single pair at slot 0.
        const TWordPear* pair = saved != nullptr ? saved->getPair(0) : nullptr;
        // Returning a marker string lets the caller's comparison fail with a readable value
        // instead of reading through a null pointer.
        if (pair == nullptr)
            return "(no pair)";
        // Maps each editor field to the saved text it edits. fields.at throws std::out_of_range
        // for any other field.
        const std::map<const QLineEdit*, std::string> fields = {{dlg->editWord1, pair->word1},
                                                                {dlg->editWord2, pair->word2},
                                                                {dlg->editWav1, pair->wave1},
                                                                {dlg->editWav2, pair->wave2}};
        return fields.at(field);
    }
    // Shows the editor as the active window, so that the focus moves as for the user.
    void activate() {
        // On failure, ASSERT_TRUE here ends only this helper; the calling test goes on.
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    }

    // The lesson the editor works on; each case that reopens the editor resets it first.
    TLesson lesson;
    // Indexed by lesson number: true means another lesson holds that number, so the editor must
    // not offer it.
    TBoolVector used;
    // The language file whose other lessons the search buttons look through.
    TLangFHandler mainFile;
    // Held here so that the helpers can reach the open dialog; replaced on each open.
    std::unique_ptr<TeditLessonDlg> dlg;
};

TEST_F(EditLessonTest, NewLessonStartsEmptyAndGrowsInTheOrderItWillBeSaved) {
    lesson.number = 3;
    auto& d = open(true, {1, 2});
    // A new lesson opens with no rows. Saving is disabled until a row exists.
    EXPECT_EQ(rows(), 0);
    // The empty word fields take typing (which starts the first pair); the wave fields wait for a
    // pair.
    EXPECT_FALSE(d.editWord1->isReadOnly());
    EXPECT_FALSE(d.editWord2->isReadOnly());
    // The wave field and its button need a selected pair, so they stay disabled until the first
    // row is added.
    EXPECT_FALSE(d.editWav1->isEnabled());
    EXPECT_FALSE(d.btnDeleteEntry->isEnabled());
    EXPECT_FALSE(d.btnSafe->isEnabled());
    EXPECT_FALSE(d.btnSelectWav1->isEnabled());
    EXPECT_EQ(d.editLessonNbr->text(), "3");

    addRow("one", "eins");
    EXPECT_TRUE(d.editWav1->isEnabled());
    EXPECT_TRUE(d.btnSafe->isEnabled());
    // With a single row the delete button stays off; the last row can never be deleted.
    EXPECT_FALSE(d.btnDeleteEntry->isEnabled());
    EXPECT_TRUE(d.btnSelectWav1->isEnabled());
    EXPECT_TRUE(ticked(0));
    // A new row's wave sides hold a single space, the blank value these tests read back for "no
    // recording".
    EXPECT_EQ(cell(0, TeditLessonDlg::ColWave1), " ");
    addRow("two", "zwei");
    EXPECT_TRUE(d.btnDeleteEntry->isEnabled());
    addRow("three", "drei");
    // The label shows the number of rows: three added rows give " : 3".
    EXPECT_EQ(d.labelEntryValue->text(), " : 3");
    EXPECT_EQ(cell(0, 1), "one");
    EXPECT_EQ(cell(2, 1), "three");
    // In a new lesson the rows take ids 0, 1 and 2 in the order they were added, which become the
    // saved slots.
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2}));

    d.btnSafeClick();
    // Saving ends the dialog with ResultSaved and writes number, words, use flags and blank waves
    // into the fixture's lesson.
    EXPECT_EQ(d.result(), TeditLessonDlg::ResultSaved);
    EXPECT_TRUE(d.lessonChanged());
    EXPECT_EQ(lesson.number, 3);
    ASSERT_EQ(lesson.pairCount(), 3);
    EXPECT_EQ(lesson.getPair(0)->word1, "one");
    EXPECT_EQ(lesson.getPair(2)->word2, "drei");
    EXPECT_TRUE(lesson.getPair(1)->use);
    EXPECT_EQ(lesson.getPair(1)->wave1, " ");
}

TEST_F(EditLessonTest, AnAddedRowTakesAnIdNoOtherRowHolds) {
    // Pair 0 was deleted in an earlier edit: the rows hold 1 and 2, so 2 is taken and 3 is next.
    lesson.number = 4;
    // Slots 1 and 2 are filled and 0 is empty. addPairs keeps the given slots, so the gap stands
    // as in a lesson saved after a deletion.
    addPairs(lesson, {{1, "house", "Haus", true}, {2, "tree", "Baum", false}});
    open(false);
    addRow("dog", "Hund");
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3}));
    dlg->btnSafeClick();
    EXPECT_EQ(lesson.pairCount(), 3);
    // The new row's id 3 is its slot after saving, while the old rows keep slots 1 and 2 and their
    // own fields.
    EXPECT_EQ(lesson.getPair(3)->word1, "dog");
    EXPECT_EQ(lesson.getPair(1)->word1, "house");
    EXPECT_EQ(lesson.getPair(2)->word2, "Baum");
    EXPECT_FALSE(lesson.getPair(2)->use);
}

TEST_F(EditLessonTest, DeletingSelectsTheNeighbourTheRulesName) {
    struct Case {
        int deleted;
        int selectedAfter;
    };
    // Each case is the row deleted out of five and the row selected afterwards. Deleting row 4,
    // the last, selects row 3, the new last. Deleting row 0, 1 or 2 leaves the same index
    // selected, which now holds the row that followed. Deleting row 3 selects row 2.
    const Case cases[] = {{0, 0}, {2, 2}, {1, 1}, {3, 2}, {4, 3}};
    for (const Case& c : cases) {
        // Each case starts from a fresh five-pair lesson and a new editor, so one deletion never
        // affects the next case.
        lesson = TLesson();
        lesson.number = 1;
        addPairs(lesson, {{0, "a", "A", true},
                          {1, "b", "B", true},
                          {2, "c", "C", true},
                          {3, "d", "D", true},
                          {4, "e", "E", true}});
        open(false);
        select(c.deleted);
        dlg->btnDeleteEntryClick();
        EXPECT_EQ(rows(), 4);
        EXPECT_EQ(dlg->selectedRow(), c.selectedAfter) << "deleting row " << c.deleted;
        // The word field shows the row now selected, so the fields follow the selection after a
        // deletion.
        EXPECT_EQ(dlg->editWord1->text(), cell(c.selectedAfter, 1));
        EXPECT_EQ(dlg->labelEntryValue->text(), " : 4");
    }
}

TEST_F(EditLessonTest, TheLastRowCannotBeDeletedAndNoSelectionDeletesNothing) {
    lesson.number = 1;
    addPairs(lesson, {{0, "a", "A", true}, {1, "b", "B", true}});
    open(false);
    // With nothing selected, Delete removes no row.
    dlg->wordPearList->clearSelection();
    dlg->btnDeleteEntryClick();
    EXPECT_EQ(rows(), 2);
    select(1);
    dlg->btnDeleteEntryClick();
    EXPECT_EQ(rows(), 1);
    // Down to one row, the delete button turns off.
    EXPECT_FALSE(dlg->btnDeleteEntry->isEnabled());
    dlg->btnSafeClick();
    // A deleted row counts as a change, and saving drops its pair from the lesson.
    EXPECT_TRUE(dlg->lessonChanged());
    EXPECT_EQ(lesson.pairCount(), 1);
}

TEST_F(EditLessonTest, FieldsApplyOnlyWithBothWordsAndTheirHintsShowLongTexts) {
    lesson.number = 1;
    addPairs(lesson, {{0, "house", "Haus", true}});
    auto& d = open(false);
    EXPECT_EQ(d.editWord1->text(), "house");
    d.editWord2->clear();
    // An emptied second word is not applied: the row keeps "Haus". A word field can never be
    // emptied this way.
    d.editWord2Exit();
    EXPECT_EQ(cell(0, 2), "Haus") << "a word is never emptied through the fields";
    const QString longWord(30, 'x');
    d.editWord2->setText(longWord);
    d.editWav1->setText(QString(26, 'w'));
    // Leaving the wave field also applies the changed second word, so leaving any field takes all
    // the fields of the row.
    d.editWav1Exit();
    EXPECT_EQ(cell(0, 2), longWord);
    // Each field carries its full text as a hint when the text is long. The hint of the short
    // first word "house" stays empty.
    EXPECT_EQ(d.editWord2->toolTip(), longWord);
    EXPECT_EQ(d.editWav1->toolTip(), QString(26, 'w'));
    EXPECT_TRUE(d.editWord1->toolTip().isEmpty());
}

TEST_F(EditLessonTest, WaveFilesInsideTheProgramFolderAreStoredRelativeWithBackslashes) {
    struct Case {
        QString chosen;
        QString stored;
    };
    // In each case the chosen path is followed by the reference the editor stores for it. A path
    // below the program folder becomes relative, starting and separated with backslashes. Any
    // other path is kept as chosen, including the sibling folder app + "x", whose name only begins
    // with the program folder's path.
    const QString app = QString::fromStdString(appDir);
    const Case cases[] = {
        {app + "/LangFiles/Eng_Ger/house.wav", "\\LangFiles\\Eng_Ger\\house.wav"},
        {app + "/house.wav", "\\house.wav"},
        {"/elsewhere/sounds/tree.wav", "/elsewhere/sounds/tree.wav"},
        {app + "x/LangFiles/dog.wav", app + "x/LangFiles/dog.wav"},
    };
    lesson.number = 1;
    addPairs(lesson, {{0, "house", "Haus", true}});
    auto& d = open(false);
    for (const Case& c : cases) {
        // Each queued path answers the next file dialog in place of the user.
        chosenFiles.push_back(c.chosen);
        d.btnSelectWav2Click();
        EXPECT_EQ(d.editWav2->text(), c.stored);
        EXPECT_EQ(cell(0, TeditLessonDlg::ColWave2), c.stored);
    }
    ASSERT_FALSE(fileRequests.empty());
    // The first request shows how the dialog is asked: its title, the language pair's wave folder
    // below LangFiles, a "*.Wav" filter, and no demand that the file already exist.
    const FileDialogRequest& rq = fileRequests.front();
    EXPECT_EQ(rq.title, "Select a Wav File");
    EXPECT_EQ(rq.directory, app + "/LangFiles/Eng_Ger");
    EXPECT_EQ(rq.fileName, "*.Wav");
    EXPECT_FALSE(rq.mustExist);

    // With no path queued the dialog returns nothing. The wave side keeps its blank space and no
    // message is shown.
    d.btnSelectWav1Click(); // cancelled
    EXPECT_EQ(cell(0, TeditLessonDlg::ColWave1), " ");
    d.btnSafeClick();
    // The reference from the last choice is the one saved.
    EXPECT_EQ(toQ(lesson.getPair(0)->wave2), cases[3].stored);
}

TEST_F(EditLessonTest, TheWaveFolderTakesThreeWholeCharactersOfEachLanguage) {
    struct Case {
        const char* lang1;
        const char* lang2;
        const char* folder;
    };
    // The folder joins the first three characters of each language name with "_", counting
    // characters as a reader sees them. The "e" with a combining accent is one character, and each
    // thumb with its skin tone is one, so "👍🏽👍🏽👍🏽x" gives three thumbs. A name of exactly three
    // characters such as "한국어" is kept whole.
    const Case cases[] = {
        {"English", "German", "Eng_Ger"},
        {"Русский", "日本語", "Рус_日本語"},
        {"e\u0301cole", "👍🏽👍🏽👍🏽x", "e\u0301co_👍🏽👍🏽👍🏽"},
        {"한국어", "Ελληνικά", "한국어_Ελλ"},
    };
    lesson.number = 1;
    addPairs(lesson, {{0, "house", "Haus", true}});
    // The dialog is built here without open(), so slot 0 is marked used by hand.
    used.setAt(0, true);
    for (const Case& c : cases) {
        dlg = std::make_unique<TeditLessonDlg>(nullptr, &texts, ini.get(), &mainFile);
        dlg->setup(c.lang1, c.lang2, &used, 100, &lesson, false);
        // Clearing makes the size check count only this case's request. The click has no queued
        // path, so only the request is recorded.
        fileRequests.clear();
        dlg->btnSelectWav1Click();
        ASSERT_EQ(fileRequests.size(), 1u) << c.folder;
        EXPECT_EQ(fileRequests[0].directory,
                  QString::fromStdString(appDir) + "/LangFiles/" + QString::fromUtf8(c.folder));
        // The header of the first word column and the second word's label show the full language
        // names, not the shortened folder form.
        EXPECT_EQ(dlg->wordPearList->headerItem()->text(TeditLessonDlg::ColWord1),
                  QString::fromUtf8(c.lang1));
        EXPECT_EQ(dlg->labelWord2->text(), QString::fromUtf8(c.lang2));
    }
}

TEST_F(EditLessonTest, TheSpinButtonsStepThroughTheFreeNumbersOnly) {
    lesson.number = 4;
    addPairs(lesson, {{0, "a", "A", true}});
    // Numbers 0, 1, 3 and 5 are used and 6 is the highest, so the free numbers 2, 4 and 6 are
    // offered. The lesson's own 4 is among them and is shown first.
    auto& d = open(false, {1, 3, 5}, 6);
    const TIntVector* offered = d.offeredNumbers();
    ASSERT_EQ(offered->count(), 3u);
    EXPECT_EQ(offered->getAt(0), 2);
    EXPECT_EQ(offered->getAt(2), 6);
    EXPECT_EQ(d.editLessonNbr->text(), "4");
    EXPECT_TRUE(d.btnSpinboxUp->isEnabled());
    // Pressing steps at once: from 4 to 6, the next offered number, and starts the hold timer.
    d.btnSpinboxMouseDown(false);
    EXPECT_EQ(d.editLessonNbr->text(), "6");
    EXPECT_TRUE(d.spinBox()->timerBtnPressed.isActive());
    // The two timer handlers are called directly, so one repeated step happens without waiting.
    // From 6, the highest offered number, it wraps to 2.
    d.spinBox()->timerBtnPressedTimer();
    d.spinBox()->timerSpinValueTimer();
    EXPECT_EQ(d.editLessonNbr->text(), "2") << "wraps from the highest offered number to the lowest";
    d.btnSpinboxMouseUp();
    // Releasing stops the repeat timer.
    EXPECT_FALSE(d.spinBox()->timerSpinValue.isActive());
    // The real buttons: pressing steps at once, releasing stops the timers.
    QTest::mousePress(d.btnSpinboxDown, Qt::LeftButton);
    // Pressing the real down button at 2, the lowest offered number, wraps to 6.
    EXPECT_EQ(d.editLessonNbr->text(), "6");
    EXPECT_TRUE(d.spinBox()->timerBtnPressed.isActive());
    QTest::mouseRelease(d.btnSpinboxDown, Qt::LeftButton);
    EXPECT_FALSE(d.spinBox()->timerBtnPressed.isActive());
    // A full click of the up button steps from 6, wrapping to 2. That number is then saved, and
    // the change of number alone marks the lesson changed.
    QTest::mouseClick(d.btnSpinboxUp, Qt::LeftButton);
    d.btnSafeClick();
    EXPECT_EQ(lesson.number, 2);
    EXPECT_TRUE(d.lessonChanged()) << "a new number is a change";
}

TEST_F(EditLessonTest, ALessonOutsideTheOfferedNumbersNeverTakesAUsedOne) {
    struct Case {
        int own;
        std::vector<int> usedByOthers;
        int expectedStart;
        int expectedCount;
    };
    // The numbers 1 to 100, all marked used by other lessons in the cases that take them.
    std::vector<int> all100;
    for (int n = 1; n <= 100; ++n)
        all100.push_back(n);
    std::vector<int> all100but7 = all100;
    // begin() + 6 removes the seventh element, the number 7, leaving it the only free number up to
    // 100.
    all100but7.erase(all100but7.begin() + 6);
    // In the second case, numbers 0, 1 and 2 are used, so the start is 3 and 3 to 100 are offered:
    // 98 numbers. In the first case the own 150 lies above that range and is added to it, making
    // 99.
    const Case cases[] = {
        {150, {1, 2}, 150, 99}, // its own free number above the range is kept and offered
        {2, {1, 2}, 3, 98},     // its number is held by another lesson: the first free one
        {0, {}, 1, 100},        // no valid number at all
        {101, all100, 101, 1},  // every number taken: its own free number
        {100, all100, 101, 1},  // every number taken, its own too: the next free above
        {42, all100but7, 7, 1}, // only 7 is free
    };
    for (const Case& c : cases) {
        lesson = TLesson();
        lesson.number = c.own;
        addPairs(lesson, {{0, "a", "A", true}});
        // The marks of the previous case must go; open() marks only 0 and the given numbers.
        used = TBoolVector();
        for (int n : c.usedByOthers)
            used.setAt(uint32_t(n), true);
        open(false);
        EXPECT_EQ(dlg->editLessonNbr->text().toInt(), c.expectedStart) << "own " << c.own;
        EXPECT_EQ(int(dlg->offeredNumbers()->count()), c.expectedCount) << "own " << c.own;
        // Whatever the case, no number the editor offers is marked used.
        for (uint32_t i = 0; i < dlg->offeredNumbers()->count(); ++i)
            EXPECT_FALSE(used.getAt(uint32_t(dlg->offeredNumbers()->getAt(i))));
        dlg->btnSafeClick();
        // Saving stores the number the editor started on, which may differ from the lesson's own.
        EXPECT_EQ(lesson.number, c.expectedStart);
    }
}

TEST_F(EditLessonTest, SortingKeepsEachRowTogetherAndRefreshesTheFields) {
    lesson.number = 1;
    // Four rows with different ticks and wave sides. After a sort, each tick and wave must still
    // sit in the row of its own words.
    addPairs(lesson, {{0, "one", "eins", true, "\\w\\one.wav", "\\w\\eins.wav"},
                      {1, "two", "Zwei", false, " ", "\\w\\zwei.wav"},
                      {2, "three", "drei", true, "\\w\\three.wav", " "},
                      {3, "also three", "Drei", false, " ", " "}});
    auto& d = open(false);
    select(0);
    // Sorting by the second word ignores letter case and keeps equal words in their order: drei
    // (slot 2), Drei (slot 3), eins (slot 0), Zwei (slot 1).
    d.sortItem2Click();
    // Case is ignored and equal words keep their order: "drei" stays before "Drei".
    EXPECT_EQ(cell(0, 2), "drei");
    EXPECT_EQ(cell(1, 2), "Drei");
    EXPECT_EQ(cell(2, 2), "eins");
    EXPECT_EQ(cell(3, 2), "Zwei");
    EXPECT_EQ(ids(), (std::vector<int>{2, 3, 0, 1}));
    EXPECT_TRUE(ticked(0));
    EXPECT_FALSE(ticked(1));
    EXPECT_FALSE(ticked(3));
    EXPECT_EQ(cell(0, TeditLessonDlg::ColWave1), "\\w\\three.wav");
    EXPECT_EQ(cell(3, TeditLessonDlg::ColWave2), "\\w\\zwei.wav");
    // The selection stays at index 0, which now holds slot 2, and the fields are refreshed from
    // that row.
    EXPECT_EQ(d.selectedRow(), 0);
    EXPECT_EQ(d.editWord1->text(), "three") << "the fields show the row now selected";
    EXPECT_EQ(d.editWav1->text(), "\\w\\three.wav");

    d.sortItem1Click();
    // Sorting by the first word puts "also three" before "one", "three" and "two".
    EXPECT_EQ(cell(0, 1), "also three");
    EXPECT_EQ(cell(3, 1), "two");

    d.btnSafeClick();
    EXPECT_FALSE(d.lessonChanged()) << "sorting alone changes no pair";
    // Rows carry their ids through sorting, so the saved slot 1 still holds its own wave.
    EXPECT_EQ(lesson.getPair(1)->wave2, "\\w\\zwei.wav");
}

TEST_F(EditLessonTest, TheSearchNamesTheOtherLessonsHoldingTheWord) {
    // Adds a lesson to the language file searched, built from the given pairs.
    const auto addLesson = [this](int number, std::initializer_list<TestPair> pairs) {
        auto other = std::make_shared<TLesson>();
        other->number = number;
        addPairs(*other, pairs);
        mainFile.putLesson(other);
    };
    addLesson(3, {{0, "cat", "Katze", true}, {1, "House", "Haus", true}});
    addLesson(5, {{0, "house", "Haus", true}});
    addLesson(6, {{0, "mouse", "Maus", true}});
    // The edited lesson is number 5. Another copy of 5 sits in the file, and lessons 3, 6 and 7
    // are the other lessons.
    addLesson(7, {{0, "HOUSE", "Gebäude", true}});
    lesson.number = 5;
    addPairs(lesson, {{0, "house", "Haus", true}, {1, "mouse", "Maus", true}});
    auto& d = open(false, {3, 6, 7});

    select(0);
    // "house" is found, letter case ignored, in lessons 3 and 7, joined as "3-7". Lesson 5, the
    // one edited, is left out.
    d.searchLang1Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, text(105) + "\r\n" + text(106) + "3-7");
    EXPECT_EQ(messages[0].caption, fromQ(d.windowTitle()));
    EXPECT_EQ(messages[0].style, MB_ICONINFORMATION | MB_OK);
    EXPECT_FALSE(messages[0].beep);

    // "Haus" is found only in lesson 3: lesson 7's second word differs and lesson 5 is the lesson
    // itself.
    d.searchLang2Click();
    EXPECT_EQ(messages[1].text, text(105) + "\r\n" + text(106) + "3");

    select(1);
    d.searchLang2Click();
    EXPECT_EQ(messages[2].text, text(105) + "\r\n" + text(106) + "6");

    // The first word is applied as "tree" before the search, so the search reads the applied word,
    // which no other lesson holds.
    d.editWord1->setText("tree");
    d.editWord1Exit();
    d.searchLang1Click();
    EXPECT_EQ(messages[3].text, text(107));

    d.wordPearList->clearSelection();
    // With no row selected, the search shows no message at all.
    d.searchLang1Click();
    EXPECT_EQ(messages.size(), 4u);
}

TEST_F(EditLessonTest, TheSearchForDoublesIgnoresCaseInEveryScript) {
    const auto addLesson = [this](int number, std::initializer_list<TestPair> pairs) {
        auto other = std::make_shared<TLesson>();
        other->number = number;
        addPairs(*other, pairs);
        mainFile.putLesson(other);
    };
    addLesson(3, {{0, "ДОМ", "Haus", true}});
    addLesson(4, {{0, "house", "STRASSE", true}});
    addLesson(6, {{0, "cafe\u0301", "Käse", true}}); // e with a combining accent
    addLesson(7, {{0, "дым", "Strasse", true}});
    addLesson(8, {{0, "日本", "ΣΟΦΌΣ", true}});
    lesson.number = 5;
    addPairs(lesson, {{0, "word", "Wort", true}});
    auto& d = open(false, {3, 4, 6, 7, 8});
    struct Case {
        const char* word;
        bool language2;
        const char* found; // empty: no other lesson holds the word
    };
    // Cyrillic and Greek letters match across letter case, including the final sigma. "Straße"
    // matches both "STRASSE" (4) and "Strasse" (7). "café" with a precomposed é matches "cafe"
    // with a combining accent. "cafe", "дома" and "Strase" match nothing.
    const Case cases[] = {
        {"дом", false, "3"}, {"Straße", true, "4-7"}, {"caf\u00E9", false, "6"},
        {"KÄSE", true, "6"}, {"日本", false, "8"},    {"σοφός", true, "8"},
        {"дома", false, ""}, {"cafe", false, ""},     {"Strase", true, ""},
    };
    for (const Case& c : cases) {
        messages.clear();
        select(0);
        if (c.language2) {
            d.editWord2->setText(QString::fromUtf8(c.word));
            d.editWord2Exit();
            d.searchLang2Click();
        } else {
            d.editWord1->setText(QString::fromUtf8(c.word));
            d.editWord1Exit();
            d.searchLang1Click();
        }
        ASSERT_EQ(messages.size(), 1u) << c.word;
        // An empty found string means the not-found text is expected; otherwise the found-in text
        // with the lesson numbers.
        const std::string expected = *c.found == '\0' ? text(107) : text(105) + "\r\n" + text(106) + c.found;
        EXPECT_EQ(messages[0].text, expected) << c.word;
    }
}

TEST_F(EditLessonTest, SortingOrdersEveryScriptAsItsReadersDo) {
    struct Case {
        const char* name;
        std::vector<std::string> words; // in the lesson's order
        std::vector<std::string> sorted;
    };
    // Sorting is by the second word. Case ignored and equal words kept in order. Letters with
    // marks sorted with their base letter. "ß" sorted as "ss" and placed after "Strasse". Latin,
    // Greek, Cyrillic and the ideographs come as blocks in that order.
    const Case cases[] = {
        {"Cyrillic: case ignored, equal words keep their order, ё with е",
         {"яблоко", "Дом", "ель", "ёж", "дом", "жук"},
         {"Дом", "дом", "ёж", "ель", "жук", "яблоко"}},
        {"German: umlauts with their base letter, ß with ss",
         {"Zucker", "Öl", "Straße", "ober", "Äpfel", "Strasse", "apfel", "Stroh"},
         {"apfel", "Äpfel", "ober", "Öl", "Strasse", "Straße", "Stroh", "Zucker"}},
        {"the scripts as blocks, ideographs in a fixed order",
         {"日本", "дом", "house", "οίκος", "一"},
         {"house", "οίκος", "дом", "一", "日本"}},
    };
    for (const Case& c : cases) {
        lesson = TLesson();
        lesson.number = 1;
        for (size_t i = 0; i < c.words.size(); ++i) {
            TWordPear* pair = lesson.newPair(int32_t(i));
            // Each first word repeats the second word, so the check below proves that whole rows
            // moved together.
            pair->word1 = "row " + c.words[i];
            pair->word2 = c.words[i];
            pair->wave1 = pair->wave2 = " ";
        }
        auto& d = open(false);
        d.sortItem2Click();
        std::vector<std::string> language2;
        for (const QString& word : column(TeditLessonDlg::ColWord2))
            language2.push_back(fromQ(word));
        EXPECT_EQ(language2, c.sorted) << c.name;
        for (int r = 0; r < rows(); ++r)
            EXPECT_EQ(fromQ(cell(r, TeditLessonDlg::ColWord1)), "row " + language2[size_t(r)]) << c.name;
    }
}

TEST_F(EditLessonTest, ChangeDetection) {
    struct Case {
        const char* name;
        std::function<void(TeditLessonDlg&)> edit;
        bool changed;
        // Whether the save stored anything else, letter case counted.
        bool edited;
        const char* savedWord1;
    };
    // Each case is an edit, whether the lesson changed, whether anything else was stored, and the
    // first word saved. Letter case alone in a word or a wave is not a change but is still stored.
    // An empty added row is a change but is not saved, so the lesson keeps two pairs.
    const Case cases[] = {
        {"nothing", [](TeditLessonDlg&) {}, false, false, "house"},
        {"tick", [](TeditLessonDlg& d) { d.wordPearList->topLevelItem(0)->setCheckState(0, Qt::Unchecked); },
         true, true, "house"},
        {"letter case only",
         [](TeditLessonDlg& d) {
             d.editWord1->setText("HOUSE");
             d.editWord1Exit();
         },
         false, true, "HOUSE"},
        {"word",
         [](TeditLessonDlg& d) {
             d.editWord1->setText("home");
             d.editWord1Exit();
         },
         true, true, "home"},
        {"wave",
         [](TeditLessonDlg& d) {
             d.editWav1->setText("\\a.wav");
             d.editWav1Exit();
         },
         true, true, "house"},
        {"wave in other letter case",
         [](TeditLessonDlg& d) {
             d.editWav2->setText("\\HAUS.WAV");
             d.editWav2Exit();
         },
         false, true, "house"},
        {"empty row added", [](TeditLessonDlg& d) { d.btnAddEntryClick(); }, true, false, "house"},
    };
    for (const Case& c : cases) {
        lesson = TLesson();
        lesson.number = 2;
        addPairs(lesson, {{0, "house", "Haus", true, " ", "\\haus.wav"}, {1, "tree", "Baum", false}});
        open(false);
        select(0);
        // Each edit runs on row 0, which the case just selected.
        c.edit(*dlg);
        dlg->btnSafeClick();
        EXPECT_EQ(dlg->lessonChanged(), c.changed) << c.name;
        EXPECT_EQ(dlg->lessonEdited(), c.edited) << c.name;
        EXPECT_EQ(lesson.pairCount(), 2) << c.name << ": a row with an empty word is not saved";
        EXPECT_EQ(lesson.getPair(0)->word1, c.savedWord1) << c.name;
    }
}

TEST_F(EditLessonTest, TheCloseButtonLeavesTheLessonUntouched) {
    lesson.number = 2;
    addPairs(lesson, {{0, "house", "Haus", true}, {1, "tree", "Baum", false}});
    auto& d = open(false);
    select(1);
    d.btnDeleteEntryClick();
    // The queued answer declines saving when the close asks about the deletion.
    answers = {IDNO};
    d.btnCloseClick();
    EXPECT_EQ(d.result(), TeditLessonDlg::ResultClosed);
    EXPECT_FALSE(d.lessonChanged());
    EXPECT_EQ(lesson.pairCount(), 2);
    // After closing, the editor holds no spin box any more.
    EXPECT_EQ(d.spinBox(), nullptr);
}

TEST_F(EditLessonTest, TheSelectedRowShowsItsTickAndItsHighlight) {
    lesson.number = 1;
    addPairs(lesson, {{0, "house", "Haus", true}, {1, "tree", "Baum", true}});
    auto& d = open(false);
    ASSERT_EQ(d.selectedRow(), 0);
    // Grabs the list's pixels so the drawn tick and highlight can be checked, not just the item
    // state.
    const QImage view = d.wordPearList->viewport()->grab().toImage();
    const qreal ratio = view.devicePixelRatio();
    const QRect row = d.wordPearList->visualItemRect(d.wordPearList->topLevelItem(0));
    const auto cell = [&](int column) {
        const QHeaderView* header = d.wordPearList->header();
        const QRect logical(header->sectionViewportPosition(column), row.top(), header->sectionSize(column),
                            row.height());
        // Logical coordinates are scaled by the device pixel ratio to index the image. With ratio
        // 2, a cell at x 10 and 20 wide covers pixels 20 to 59.
        return QRect((QPointF(logical.topLeft()) * ratio).toPoint(), logical.size() * ratio);
    };
    int darkest = 255;
    const QRect tick = cell(TeditLessonDlg::ColUse);
    // Scans every pixel of the tick cell of the selected row for the lowest lightness.
    for (int y = tick.top(); y <= tick.bottom(); ++y)
        for (int x = tick.left(); x <= tick.right(); ++x)
            darkest = std::min(darkest, view.pixelColor(x, y).lightness());
    // The tick's strokes are near black; the highlight's darkest shade is far lighter.
    EXPECT_LT(darkest, 60) << "the tick of the selected row must stand out";
    const QRect word = cell(TeditLessonDlg::ColWord1);
    // A point 3 pixels into the first word cell, at its middle height, must show the palette's
    // highlight colour.
    EXPECT_EQ(view.pixelColor(word.left() + 3, word.center().y()),
              d.wordPearList->palette().color(QPalette::Highlight));
}

TEST_F(EditLessonTest, ShowsCentredAtTheSizeItWasGivenBeforeTheShow) {
    lesson.number = 1;
    addPairs(lesson, {{0, "house", "Haus", true}});
    used.setAt(0, true);
    dlg = std::make_unique<TeditLessonDlg>(nullptr, &texts, ini.get(), &mainFile);
    // Long language names widen the window after it was fitted at creation.
    dlg->setup("Portuguese", "Norwegian", &used, 100, &lesson, false);
    // The size after setup, with the long names already laid out, must still hold after the show
    // and its events.
    const QSize before = dlg->size();
    dlg->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->size(), before) << "the window grew after it was placed";
    const QRect area = dlg->screen()->availableGeometry();
    // The window frame, unknown before the first show, may shift it by its own width.
    EXPECT_NEAR(dlg->frameGeometry().center().x(), area.center().x(), 4);
}

TEST_F(EditLessonTest, TextsAndHelp) {
    lesson.number = 1;
    addPairs(lesson, {{0, "a", "A", true}});
    auto& d = open(false);
    EXPECT_EQ(d.windowTitle(), toQ(text(100)));
    EXPECT_EQ(d.labelLessonNbr->text(), toQ(text(46)) + " :");
    // Header columns 0, 1 and 4 are checked. The word columns are named after the languages; the
    // wave column joins a text with the language.
    EXPECT_EQ(d.wordPearList->headerItem()->text(0), toQ(text(101)));
    EXPECT_EQ(d.wordPearList->headerItem()->text(1), "English");
    EXPECT_EQ(d.wordPearList->headerItem()->text(4), "Wav - " + toQ(text(75)) + " German");
    EXPECT_EQ(d.labelWave1->text(), "Wav - " + toQ(text(75)) + " English");
    EXPECT_EQ(d.sortItem2->text(), toQ(text(108)) + " German");
    EXPECT_EQ(d.serchLang2->text(), toQ(text(109)) + " German " + toQ(text(110)));
    // The button that keeps the rows in the lesson is named for that, not for saving a file; each
    // picture button's hint names its key.
    EXPECT_EQ(d.btnSafe->text(), toQ(text(LessonEditorTexts::kApply)));
    EXPECT_EQ(d.btnSafe->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(d.btnSafe->toolTip(), toQ(text(LessonEditorTexts::kApplyHint)) + " (Ctrl+S)");
    EXPECT_EQ(d.btnAddEntry->toolTip(), toQ(text(103)) + " (Ctrl+N)");
    EXPECT_EQ(d.btnDeleteEntry->toolTip(), toQ(text(104)) + " (Del)");
    EXPECT_EQ(d.btnClose->toolTip(), toQ(text(44)) + " (Esc)");
    EXPECT_EQ(d.btnHelp->toolTip(), toQ(text(12)) + " (F1)");
    // The help button asks for exactly one topic, the editor's page.
    d.btnHelpClick();
    ASSERT_EQ(helpTopics.size(), 1u);
    EXPECT_EQ(helpTopics[0], "Edit/New Lesson");
}

TEST_F(EditLessonTest, EveryWayOutAsksBeforeDroppingEdits) {
    struct Case {
        const char* name;
        std::function<void(TeditLessonDlg&)> edit;
        bool holdsEdits;
    };
    // Each case is an edit and whether the editor must ask before leaving. An empty added row and
    // no edit ask nothing. A typed word not yet applied, a letter-case-only change, a tick, a
    // deleted row and a new lesson number all ask.
    const Case cases[] = {
        {"nothing", [](TeditLessonDlg&) {}, false},
        {"a row added but left empty", [](TeditLessonDlg& d) { d.btnAddEntryClick(); }, false},
        {"a word typed, not yet applied", [](TeditLessonDlg& d) { d.editWord1->setText("home"); }, true},
        {"a word applied",
         [](TeditLessonDlg& d) {
             d.editWord2->setText("Heim");
             d.editWord2Exit();
         },
         true},
        {"letter case only",
         [](TeditLessonDlg& d) {
             d.editWord1->setText("HOUSE");
             d.editWord1Exit();
         },
         true},
        {"tick", [](TeditLessonDlg& d) { d.wordPearList->topLevelItem(1)->setCheckState(0, Qt::Checked); },
         true},
        {"row deleted", [](TeditLessonDlg& d) { d.btnDeleteEntryClick(); }, true},
        {"lesson number",
         [](TeditLessonDlg& d) {
             d.btnSpinboxMouseDown(false);
             d.btnSpinboxMouseUp();
         },
         true},
    };
    enum Way { EscapeKey, TitleBarClose, FormCloseButton };
    const char* const wayNames[] = {", Escape", ", title bar close", ", close button of the form"};
    for (const Case& c : cases) {
        for (const Way way : {EscapeKey, TitleBarClose, FormCloseButton}) {
            // Leaving without saving ends as the way out chosen: Cancel, or Closed for the button.
            const int leftResult =
                way == FormCloseButton ? TeditLessonDlg::ResultClosed : TeditLessonDlg::ResultCancel;
            // Each edit is tried with every way out and every answer to the question: cancel, no
            // and yes.
            for (const int answer : {int(IDCANCEL), int(IDNO), int(IDYES)}) {
                const std::string what =
                    std::string(c.name) + wayNames[way] + ", answer " + std::to_string(answer);
                lesson = TLesson();
                lesson.number = 2;
                addPairs(lesson, {{0, "house", "Haus", true}, {1, "tree", "Baum", false}});
                // The lesson as it stood before the editor, to tell saved from discarded edits.
                const std::string before = snapshot();
                auto& d = open(false);
                select(0);
                c.edit(d);
                messages.clear();
                // The first answer is for the question. The IDNO after it answers the question
                // asked again when the cancel case tries to leave a second time.
                answers = {answer, IDNO};
                const auto closeIt = [&] {
                    if (way == EscapeKey)
                        QTest::keyClick(d.editWord1, Qt::Key_Escape);
                    else if (way == TitleBarClose)
                        d.close();
                    else
                        d.btnCloseClick();
                };
                closeIt();
                if (!c.holdsEdits) {
                    EXPECT_TRUE(messages.empty()) << what;
                    EXPECT_EQ(d.result(), leftResult) << what;
                    EXPECT_EQ(snapshot(), before) << what;
                    // Without edits no question is asked, so the answers make no difference; break
                    // leaves only the answer loop and the next way out is tried.
                    break;
                }
                ASSERT_EQ(messages.size(), 1u) << what;
                EXPECT_EQ(messages[0].text,
                          text(115) + "\r\n" + text(LessonEditorTexts::kApplyQuestion) + "\r\n" + text(96))
                    << what;
                EXPECT_EQ(messages[0].style, MB_ICONINFORMATION | MB_YESNOCANCEL) << what;
                EXPECT_TRUE(messages[0].beep) << what;
                // Yes saves whatever was edited; no leaves the lesson as it was, with the way
                // out's result.
                if (answer == IDYES) {
                    EXPECT_EQ(d.result(), TeditLessonDlg::ResultSaved) << what;
                    EXPECT_NE(snapshot(), before) << what << ": the edit is saved";
                } else if (answer == IDNO) {
                    EXPECT_EQ(d.result(), leftResult) << what;
                    EXPECT_EQ(snapshot(), before) << what;
                } else {
                    EXPECT_TRUE(d.isVisible()) << what << ": goes on editing";
                    EXPECT_EQ(snapshot(), before) << what;
                    // After cancel the edit is still held, so a second attempt to leave asks again
                    // and the queued IDNO ends it without saving.
                    closeIt(); // the edit is still there: the question comes again
                    EXPECT_EQ(messages.size(), 2u) << what;
                    EXPECT_EQ(d.result(), leftResult) << what;
                }
            }
        }
    }
}

TEST_F(EditLessonTest, ALongWordFromTheFileIsNeverCut) {
    const std::string long1(60, 'x');
    const std::string long2(55, 'y');
    // Each action touches the row with the long words from the file without retyping them; the
    // last action does nothing before the save.
    const std::pair<const char*, std::function<void(TeditLessonDlg&)>> actions[] = {
        {"choosing a wave file",
         [this](TeditLessonDlg& d) {
             chosenFiles.push_back("/sounds/x.wav");
             d.btnSelectWav1Click();
         }},
        {"leaving a field", [](TeditLessonDlg& d) { d.editWav2Exit(); }},
        {"adding a row", [](TeditLessonDlg& d) { d.btnAddEntryClick(); }},
        {"saving", [](TeditLessonDlg&) {}},
    };
    for (const auto& [name, action] : actions) {
        lesson = TLesson();
        lesson.number = 1;
        // Both words exceed the 50-character limit for typing: 60 and 55 characters.
        addPairs(lesson, {{0, long1.c_str(), long2.c_str(), true}});
        auto& d = open(false);
        ASSERT_EQ(d.editWord1->text(), toQ(long1)) << name;
        action(d);
        d.btnSafeClick();
        EXPECT_EQ(lesson.getPair(0)->word1, long1) << name;
        EXPECT_EQ(lesson.getPair(0)->word2, long2) << name;
    }
    // The limit still holds for typing: a new word stops at 50 characters, a long one cannot grow.
    lesson = TLesson();
    lesson.number = 1;
    addPairs(lesson, {{0, long1.c_str(), "b", true}});
    auto& d = open(false);
    // A field that already holds more than the limit takes no further typed character.
    QTest::keyClicks(d.editWord1, "z");
    EXPECT_EQ(d.editWord1->text(), toQ(long1));
    d.btnAddEntryClick();
    // In a new row, 55 typed characters stop at 50.
    QTest::keyClicks(d.editWord1, QString(55, 'n'));
    EXPECT_EQ(d.editWord1->text(), QString(50, 'n'));
    // The limit counts characters as the reader sees them and never takes half of one: an
    // emoji with its skin tone is one character of four UTF-16 code units.
    const QString thumb = QString::fromUtf8("👍🏽");
    // 48 characters plus two thumbs with skin tone reach 50 characters. The third thumb and the
    // "x" are refused whole, never as part of a character.
    d.editWord2->setText(QString(48, 'n'));
    d.editWord2->end(false);
    for (const QString& typed : {thumb, thumb, thumb, QString("x")})
        d.editWord2->insert(typed);
    EXPECT_EQ(d.editWord2->text(), QString(48, 'n') + thumb + thumb);
    // "д" and "ж" are one UTF-16 unit each: 30 plus 30 inserted stop at 50, the last 10 refused.
    d.editWord2->setText(QString(30, QChar(0x0434)));
    for (int i = 0; i < 30; ++i)
        d.editWord2->insert(QString::fromUtf8("ж"));
    EXPECT_EQ(d.editWord2->text(), QString(30, QChar(0x0434)) + QString(20, QChar(0x0436)));
    d.editWord2Exit();
    EXPECT_EQ(cell(d.selectedRow(), TeditLessonDlg::ColWord2), d.editWord2->text());
}

TEST_F(EditLessonTest, AddEntryKeepsAnEditNotYetApplied) {
    lesson.number = 1;
    addPairs(lesson, {{0, "hous", "Haus", true}});
    auto& d = open(false);
    d.editWord1->setText("house");
    d.btnAddEntryClick();
    ASSERT_EQ(ids(), (std::vector<int>{0, 1}));
    EXPECT_EQ(cell(0, TeditLessonDlg::ColWord1), "house");
    d.btnSafeClick();
    EXPECT_EQ(lesson.getPair(0)->word1, "house");
}

TEST_F(EditLessonTest, RefusesCharactersTheLanguageFileCannotKeep) {
    struct Case {
        // A pointer to the dialog's field member, so one table can drive any of the four fields.
        QLineEdit* TeditLessonDlg::*field;
        QString typed;
        const char* named; // empty: the text is taken
    };
    // Each case is a field, a text typed into it, and the code point named when it is refused.
    // Line feed and carriage return are refused in any field. "#", "@", quotes, a trailing
    // backslash, "*", "§" and any script are taken, and must survive a save and a reload
    // unchanged.
    const Case cases[] = {
        // Only a line break ends a pair's line whatever the file declares.
        {&TeditLessonDlg::editWord1, "two\nlines", "U+000A"},
        {&TeditLessonDlg::editWav2, "cr\r.wav", "U+000D"},
        // The characters the line reserves are escaped in the file and come back as typed.
        {&TeditLessonDlg::editWord1, "C#", ""},
        {&TeditLessonDlg::editWord1, "me@home", ""},
        {&TeditLessonDlg::editWord2, "say \"hi\"", ""},
        {&TeditLessonDlg::editWord2, "C#", ""},
        {&TeditLessonDlg::editWord1, "a\\", ""},
        {&TeditLessonDlg::editWav1, "\\w\\a@b.wav", ""},
        {&TeditLessonDlg::editWav2, "\\w\\x.wav*", ""},
        {&TeditLessonDlg::editWav2, QString("\\w\\x.wav") + QChar(0xA7), ""},
        {&TeditLessonDlg::editWord2, "me@home", ""},
        {&TeditLessonDlg::editWord1, "5 * 3 = 15", ""},
        {&TeditLessonDlg::editWav1, "\\w\\C#.wav", ""},
        {&TeditLessonDlg::editWav2, "\\w\\a@b#.wav", ""},
        // Every script is taken and kept as typed.
        {&TeditLessonDlg::editWord1, "дом", ""},
        {&TeditLessonDlg::editWord2, "Ελληνικά", ""},
        {&TeditLessonDlg::editWord1, "مرحبا", ""},
        {&TeditLessonDlg::editWord2, "日本語", ""},
        {&TeditLessonDlg::editWord1, "한국어", ""},
        {&TeditLessonDlg::editWord2, "😀👍🏽", ""},
        {&TeditLessonDlg::editWord1, "cafe\u0301", ""},
        {&TeditLessonDlg::editWav1, "\\w\\дом.wav", ""},
    };
    for (const Case& c : cases) {
        lesson = TLesson();
        lesson.number = 1;
        addPairs(lesson, {{0, "house", "Haus", true}});
        const std::string before = snapshot();
        auto& d = open(false);
        QLineEdit* field = d.*c.field;
        const std::string what = fromQ(field->objectName() + " " + c.typed);
        field->setText(c.typed);
        // Only these two exits are called. Leaving any field applies all fields of the row, so the
        // wave exit also covers the second word and the second wave.
        field == d.editWord1 ? d.editWord1Exit() : d.editWav1Exit();
        if (*c.named == '\0') {
            EXPECT_TRUE(messages.empty()) << what;
            d.btnSafeClick();
            EXPECT_EQ(d.result(), TeditLessonDlg::ResultSaved) << what;
            EXPECT_NE(snapshot(), before) << what;
            // A taken text must come back exactly as typed from a language file written and read
            // again.
            EXPECT_EQ(storedAfterReload(field), fromQ(c.typed)) << what;
            continue;
        }
        // The refusal text has its %1 replaced by the code point's name, then the second text on a
        // new line.
        std::string refusal = text(113);
        refusal.replace(refusal.find("%1"), 2, c.named);
        refusal += "\r\n" + text(114);
        ASSERT_EQ(messages.size(), 1u) << what;
        EXPECT_EQ(messages[0].text, refusal) << what;
        EXPECT_EQ(messages[0].style, MB_ICONWARNING | MB_OK) << what;
        // A refused text stays in the field for correction, and the row keeps its old words and
        // blank wave.
        EXPECT_EQ(field->text(), c.typed) << what << ": the typed text stays to be corrected";
        EXPECT_EQ(cell(0, TeditLessonDlg::ColWord1), "house") << what;
        EXPECT_EQ(cell(0, TeditLessonDlg::ColWave2), " ") << what;
        d.btnSafeClick();
        // Saving with the refused text repeats the warning and leaves the dialog open with result
        // 0, the lesson untouched.
        EXPECT_EQ(d.result(), 0) << what << ": the editor stays open";
        EXPECT_EQ(messages.size(), 2u) << what;
        EXPECT_EQ(snapshot(), before) << what;
        messages.clear();
    }
}

TEST_F(EditLessonTest, ARefusedTextIsCheckedOnlyWhereTheUserChangedIt) {
    // The file's own texts read back as they are, even one that would not be safe in every
    // state of the tick; they pass when another field of the row is edited.
    lesson.number = 1;
    // The file's own wave ends in "*"; it was never typed, so it is not checked.
    addPairs(lesson, {{0, "house", "Haus", true, " ", "\\w\\haus.wav*"}});
    auto& d = open(false);
    d.editWord1->setText("home");
    d.editWord1Exit();
    // Editing the first word of the same row applies the row without refusing the untouched wave,
    // which is saved as it was.
    EXPECT_TRUE(messages.empty());
    d.btnSafeClick();
    EXPECT_EQ(lesson.getPair(0)->word1, "home");
    EXPECT_EQ(lesson.getPair(0)->wave2, "\\w\\haus.wav*");
}

// A chosen wave file is taken whatever its path holds (a folder "ann@corp", a "#"), but for a
// line break, which no pair line can keep.
// The lesson's name is typed in a field of its own and shown in the caption. Saving stores it; a
// change of the name alone is an edit, which leaving asks about; a name no language file can hold
// is refused naming its character, the typed name kept and the editor left open.
TEST_F(EditLessonTest, TheLessonsNameIsTypedShownAndSaved) {
    // The lesson has a name, shown in its own field and added to the caption.
    lesson.number = 3;
    lesson.name = "Tiere";
    addPairs(lesson, {{0, "cat", "Katze", true}});
    auto& d = open(false);
    EXPECT_EQ(d.editLessonName->text(), "Tiere");
    EXPECT_EQ(d.windowTitle(), toQ(text(100)) + " – Tiere");
    const QString typed = "Er sagte \"ja\" \\";
    d.editLessonName->setText(typed);
    // The caption follows the name field as it is typed, before anything is applied.
    EXPECT_EQ(d.windowTitle(), toQ(text(100)) + " – " + typed);

    answers = {IDCANCEL};
    // Rejecting asks about the changed name; cancel keeps the editor open with result 0.
    d.reject();
    ASSERT_EQ(messages.size(), 1u) << "a changed name is an edit";
    EXPECT_EQ(d.result(), 0);
    messages.clear();

    // A name with a line break is refused at save with its own text naming the character. The
    // typed name stays and the lesson's name is kept.
    d.editLessonName->setText("two\nlines");
    d.btnSafeClick();
    std::string refusal = text(227);
    refusal.replace(refusal.find("%1"), 2, "U+000A");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, refusal + "\r\n" + text(114));
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(d.editLessonName->text(), "two\nlines");
    EXPECT_EQ(lesson.name, "Tiere");

    d.editLessonName->setText(typed);
    // Quotes and a trailing backslash are taken in a name; the save stores it and counts as an
    // edit.
    d.btnSafeClick();
    EXPECT_EQ(d.result(), TeditLessonDlg::ResultSaved);
    EXPECT_TRUE(d.lessonEdited());
    EXPECT_EQ(lesson.name, fromQ(typed));
    EXPECT_EQ(lesson.getPair(0)->word2, "Katze");
}

TEST_F(EditLessonTest, AWaveFileIsTakenUnlessItsNameHoldsALineBreak) {
    lesson.number = 1;
    addPairs(lesson, {{0, "house", "Haus", true}});
    auto& d = open(false);
    // A chosen file is taken even with "@", "#" or "*" in its path, and no warning is shown.
    chosenFiles = {"/home/ann@corp/a@b.wav", "/sounds/C#/haus.wav*"};
    d.btnSelectWav1Click();
    d.btnSelectWav2Click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(cell(0, TeditLessonDlg::ColWave1), "/home/ann@corp/a@b.wav");
    EXPECT_EQ(cell(0, TeditLessonDlg::ColWave2), "/sounds/C#/haus.wav*");
    chosenFiles = {"/sounds/two\nlines.wav"};
    // A path with a line break is refused with a message naming the character, and the side keeps
    // its previous reference.
    d.btnSelectWav1Click();
    ASSERT_EQ(messages.size(), 1u);
    std::string naming = text(113);
    naming.replace(naming.find("%1"), 2, "U+000A");
    EXPECT_NE(messages[0].text.find(naming), std::string::npos) << messages[0].text;
    EXPECT_EQ(cell(0, TeditLessonDlg::ColWave1), "/home/ann@corp/a@b.wav");
    d.btnSafeClick();
    EXPECT_EQ(lesson.getPair(0)->wave1, "/home/ann@corp/a@b.wav");
    EXPECT_EQ(lesson.getPair(0)->wave2, "/sounds/C#/haus.wav*");
}

TEST_F(EditLessonTest, F1AnywhereInTheEditorOpensItsHelp) {
    lesson.number = 1;
    addPairs(lesson, {{0, "a", "A", true}});
    auto& d = open(false);
    // Every listed widget, buttons, fields, the label and the list, gives the editor's help
    // context 4.
    for (const QWidget* w :
         std::initializer_list<const QWidget*>{d.btnSafe, d.editLessonNbr, d.labelEntryValue, d.btnHelp,
                                               d.editWord1, d.editWav2, d.btnSelectWav2, d.wordPearList})
        EXPECT_EQ(HelpContextOf(w), 4) << fromQ(w->objectName());
}

TEST_F(EditLessonTest, ALessonIsTypedWithoutTheMouse) {
    lesson.number = 1;
    // A new lesson opened and made the active window, so key presses reach the focused field.
    auto& d = open(true);
    activate();
    QTest::mouseClick(d.btnAddEntry, Qt::LeftButton);
    EXPECT_TRUE(d.editWord1->hasFocus());
    for (const auto& [word1, word2] : {std::pair{"one", "eins"}, {"two", "zwei"}, {"three", "drei"}}) {
        QTest::keyClicks(d.editWord1, word1);
        // Return in the first field moves to the second field. Return in the second field applies
        // the pair, then starts a new empty row with the focus back in the first field.
        QTest::keyClick(d.editWord1, Qt::Key_Return);
        EXPECT_TRUE(d.editWord2->hasFocus()) << word1;
        QTest::keyClicks(d.editWord2, word2);
        QTest::keyClick(d.editWord2, Qt::Key_Return);
        EXPECT_TRUE(d.editWord1->hasFocus()) << word1;
        EXPECT_TRUE(d.editWord1->text().isEmpty()) << word1;
    }
    // After three pairs, a fourth, empty row stands selected, waiting for typing.
    EXPECT_EQ(column(TeditLessonDlg::ColWord1), (std::vector<QString>{"one", "two", "three", ""}));
    EXPECT_EQ(d.selectedRow(), 3);
    // Enter with the first word missing goes back to it instead of starting an empty pair.
    QTest::keyClicks(d.editWord2, "vier");
    QTest::keyClick(d.editWord2, Qt::Key_Return);
    EXPECT_TRUE(d.editWord1->hasFocus());
    EXPECT_EQ(rows(), 4);
    d.btnSafeClick();
    ASSERT_EQ(lesson.pairCount(), 3);
    EXPECT_EQ(lesson.getPair(2)->word2, "drei");
}

// The empty word fields take typing: the first key starts a new pair, as the add button does,
// and nothing typed is lost. A new lesson waits in the first word field.
TEST_F(EditLessonTest, TypingIntoTheEmptyWordFieldsStartsAPair) {
    struct Case {
        const char* name;
        bool newLesson;
        bool typeSecondFirst;
    };
    // A new lesson typed into its first field; a new lesson typed into its second field first; and
    // an existing lesson with no row selected, typed into its second field first.
    const Case cases[] = {
        {"new lesson, first word", true, false},
        {"new lesson, second word first", true, true},
        {"no pair selected, second word first", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lesson = TLesson();
        lesson.number = 1;
        if (!c.newLesson)
            addPairs(lesson, {{0, "house", "Haus", true}});
        auto& d = open(c.newLesson);
        activate();
        if (c.newLesson) {
            EXPECT_TRUE(d.editWord1->hasFocus());
        } else {
            // With no row selected the word fields are empty, and typing into them must start a
            // new row.
            d.wordPearList->clearSelection();
            EXPECT_TRUE(d.editWord1->text().isEmpty()) << "no pair selected, no words shown";
        }
        QLineEdit* first = c.typeSecondFirst ? d.editWord2 : d.editWord1;
        QLineEdit* second = c.typeSecondFirst ? d.editWord1 : d.editWord2;
        first->setFocus();
        QTest::keyClicks(first, "tree");
        EXPECT_EQ(first->text(), "tree");
        EXPECT_TRUE(first->hasFocus());
        // The first key typed adds one row, so the row count rises by one and that row is
        // selected.
        ASSERT_EQ(rows(), c.newLesson ? 1 : 2);
        ASSERT_GE(d.selectedRow(), 0);
        second->setFocus();
        QTest::keyClicks(second, "wood");
        // Tab leaves the second field and applies both words to the row the first key started.
        QTest::keyClick(second, Qt::Key_Tab);
        EXPECT_EQ(rows(), c.newLesson ? 1 : 2) << "the second word goes into the same pair";
        d.btnSafeClick();
        ASSERT_EQ(lesson.pairCount(), c.newLesson ? 1 : 2);
        // The new row is saved at slot 0 for the new lesson and at slot 1 after the existing pair.
        const TWordPear* pair = lesson.getPair(c.newLesson ? 0 : 1);
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->word1, c.typeSecondFirst ? "wood" : "tree");
        EXPECT_EQ(pair->word2, c.typeSecondFirst ? "tree" : "wood");
    }
}

// The commands of the buttons at the top have keys, named in the hints; Delete removes a pair
// only in the list, and deletes a character in a field.
TEST_F(EditLessonTest, KeysAddDeleteAndApply) {
    lesson.number = 1;
    addPairs(lesson, {{0, "house", "Haus", true}, {1, "tree", "Baum", true}});
    auto& d = open(false);
    activate();
    // Ctrl+N adds a third row, selects it and moves the focus to its first word.
    QTest::keyClick(d.wordPearList, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(d.selectedRow(), 2);
    EXPECT_TRUE(d.editWord1->hasFocus());
    QTest::keyClicks(d.editWord1, "xdog");
    QTest::keyClick(d.editWord1, Qt::Key_Home);
    // Delete in a field removes one character: the "x" at the start goes and the rows stay three.
    QTest::keyClick(d.editWord1, Qt::Key_Delete);
    EXPECT_EQ(d.editWord1->text(), "dog");
    EXPECT_EQ(rows(), 3);
    QTest::keyClick(d.editWord1, Qt::Key_Tab);
    QTest::keyClicks(d.editWord2, "Hund");
    d.wordPearList->setFocus();
    select(0);
    // Delete in the list removes the selected row, here row 0.
    QTest::keyClick(d.wordPearList, Qt::Key_Delete);
    EXPECT_EQ(column(TeditLessonDlg::ColWord1), (std::vector<QString>{"tree", "dog"}));
    // Ctrl+S saves. "Hund" was never applied by an exit call, yet the saved pair holds it. The ids
    // 1 and 2 stay the slots, and slot 0 stays empty.
    QTest::keyClick(d.wordPearList, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(d.result(), TeditLessonDlg::ResultSaved);
    ASSERT_EQ(lesson.pairCount(), 2);
    EXPECT_EQ(lesson.getPair(0), nullptr);
    EXPECT_EQ(lesson.getPair(1)->word1, "tree");
    EXPECT_EQ(lesson.getPair(2)->word1, "dog");
    EXPECT_EQ(lesson.getPair(2)->word2, "Hund");
}

TEST_F(EditLessonTest, AddedRowsStandWhereTheSavedLessonWillShowThem) {
    struct Case {
        std::vector<int> filled;
        int added;
    };
    // Each case is the slots filled before and the number of rows added. The order shown while
    // editing must match the order shown after saving and reopening.
    const Case cases[] = {
        {{}, 3},
        {{1, 2}, 2}, // the new ids 3 and 4 follow
        {{0, 5}, 2}, // the free ids 2 and 3 go between
        {{0, 1, 2}, 1},
    };
    for (const Case& c : cases) {
        lesson = TLesson();
        lesson.number = 1;
        for (const int slot : c.filled) {
            TWordPear* pair = lesson.newPair(slot);
            pair->word1 = "old" + std::to_string(slot);
            pair->word2 = "alt";
        }
        // Without filled slots the editor opens as a new lesson.
        open(c.filled.empty());
        for (int n = 0; n < c.added; ++n)
            addRow(("new" + std::to_string(n)).c_str(), "neu");
        const std::vector<QString> shown = column(TeditLessonDlg::ColWord1);
        dlg->btnSafeClick();
        // The same saved lesson is reopened and its first column compared with the order shown
        // before the save.
        open(false);
        EXPECT_EQ(column(TeditLessonDlg::ColWord1), shown) << c.filled.size() << " pairs before";
    }
}

TEST_F(EditLessonTest, LeavingAFieldWithARefusedTextReturnsToIt) {
    lesson.number = 1;
    addPairs(lesson, {{0, "house", "Haus", true}});
    auto& d = open(false);
    activate();
    d.editWord1->setFocus();
    // A line break comes only from pasted text: the fields take no Enter.
    d.editWord1->setText("C#\n");
    // Tab from a refused text shows the warning once and keeps the focus in the field, leaving the
    // row as it was.
    QTest::keyClick(d.editWord1, Qt::Key_Tab);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(d.editWord1->hasFocus());
    EXPECT_EQ(d.editWord1->text(), "C#\n");
    EXPECT_EQ(cell(0, TeditLessonDlg::ColWord1), "house");
    QTest::keyClick(d.editWord1, Qt::Key_End);
    QTest::keyClick(d.editWord1, Qt::Key_Backspace);
    // With the line break removed, leaving the field takes "C#" without a new warning.
    QTest::keyClick(d.editWord1, Qt::Key_Tab);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(cell(0, TeditLessonDlg::ColWord1), "C#");
}

// --- hearing a pair and making its recordings --------------------------------------------------

TEST(RecordingFileName, AsciiLettersDigitsAndDashesOfTheWord) {
    struct Case {
        const char* word;
        const char* name;
    };
    // Each case is a word and the file name made from it. Cyrillic is transliterated and marks
    // dropped. Each run of other characters becomes one "_", trimmed at the ends. A word with
    // nothing left gives "word", and path parts such as "../" vanish. The long German word stops
    // at its first 40 characters, "...kapit".
    const Case cases[] = {
        {"house", "house"},
        {"дом", "dom"},
        {"Haus & Hof!", "Haus_Hof"},
        {"naïve café", "naive_cafe"},
        {"e-mail 2", "e-mail_2"},
        {"?!", "word"},
        {"", "word"},
        {"a/../../etc/passwd", "a_etc_passwd"},
        {"Donaudampfschifffahrtsgesellschaftskapitän", "Donaudampfschifffahrtsgesellschaftskapit"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordingFileName(c.word), c.name) << c.word;
    // However long the word, the name is at most 40 characters.
    EXPECT_LE(RecordingFileName(std::string(100, 'x')).size(), 40u);
}

class EditLessonSpeechTest : public EditLessonTest {
protected:
    void SetUp() override {
        EditLessonTest::SetUp();
        // Without any voice nothing can be spoken, so the whole fixture skips.
        if (Speech::Voices().empty())
            GTEST_SKIP() << "the speech engine is not installed";
        // The wave folder of the English–Russian pair, where recordings are written and looked up.
        folder = path("LangFiles/Eng_Rus");
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        // The starter records each program and its arguments, and the last argument as the file
        // played. It reports success without starting anything.
        MediaManagerTesting::SetExternalStarter([this](const QString& program, const QStringList& arguments) {
            started.push_back(program + " " + arguments.join(' '));
            startedFiles.push_back(arguments.last().toStdString());
            return true;
        });
        lesson.number = 1;
    }
    void TearDown() override {
        // The starter and the progress hook are reset, so no later test runs them.
        MediaManagerTesting::SetExternalStarter({});
        EditLessonTesting::SetProgressHook({});
        EditLessonTest::TearDown();
    }
    TeditLessonDlg& openWithVoices(const std::string& voice1, const std::string& voice2,
                                   const std::string& langFolder) {
        auto& d = open(false);
        // Gives each side's voice and the folder that recordings go into.
        d.setSpeech(voice1, voice2, langFolder);
        return d;
    }
    // The recording of a word written by the engine, as a user might have made one.
    void writeRecording(const std::string& file, const char* word) {
        // Writes a wave file made by the speech engine itself, as a recording a user made.
        TSpeechSound sound;
        ASSERT_EQ(Speech::Synthesize("en", word, sound), SpeechStatus::Spoken);
        ASSERT_TRUE(WriteFileBytes(file, Speech::WaveImage(sound), false));
    }
    std::string summary(int made, int withoutVoice = 0, const std::string& failures = {}) const {
        // Builds the expected summary: the count made, then the count without a voice when there
        // is any, then the failure heading and its lines when there are failures.
        std::string text = texts.GetCountText(127, made);
        if (withoutVoice > 0)
            text += "\r\n" + texts.GetCountText(128, withoutVoice);
        if (!failures.empty())
            text += "\r\n" + this->text(129) + "\r\n" + failures;
        return text;
    }
    // A file counts as spoken only if it reads as a wave of some length.
    static bool isSpokenWave(const std::string& file) { return WaveDurationMs(file) > 0; }

    std::string folder;
    std::vector<QString> started;
    std::vector<std::string> startedFiles;
};

// Hear plays the selected pair's sides one after the other: a recording where the side has one,
// else its word spoken in its voice, whatever the exercise's setting for that.
TEST_F(EditLessonSpeechTest, HearPlaysBothSidesOfTheSelectedPair) {
    // Speaking without a recording is switched off for the exercise, yet Hear still speaks a blank
    // side.
    ini->speakWithoutRecording = false;
    writeRecording(folder + "/tree.wav", "tree");
    addPairs(lesson,
             {{0, "house", "дом", true}, {1, "tree", "дерево", true, "\\LangFiles\\Eng_Rus\\tree.wav"}});
    auto& d = openWithVoices("en", "ru", folder);
    EXPECT_EQ(d.btnHear->text(), toQ(text(122)));
    d.wordPearList->clearSelection();
    // With no row selected, Hear is disabled.
    EXPECT_FALSE(d.btnHear->isEnabled());

    select(0);
    EXPECT_TRUE(d.btnHear->isEnabled());
    // Row 0 has no recordings: both sides are spoken into separate files, played one after the
    // other with aplay.
    d.btnHear->click();
    ASSERT_EQ(startedFiles.size(), 2u);
    for (const std::string& file : startedFiles)
        EXPECT_TRUE(isSpokenWave(file)) << file;
    EXPECT_NE(startedFiles[0], startedFiles[1]);
    EXPECT_TRUE(started[0].startsWith("aplay")) << started[0].toStdString();

    startedFiles.clear();
    select(1);
    d.btnHear->click();
    ASSERT_EQ(startedFiles.size(), 2u);
    // Row 1 has a recording on its first side, which plays first; its second side is spoken.
    EXPECT_EQ(startedFiles[0], folder + "/tree.wav") << "the recording comes first";
    EXPECT_TRUE(isSpokenWave(startedFiles[1]));
    EXPECT_TRUE(messages.empty());
    // Hearing a pair shows no message and leaves the lesson unchanged.
    EXPECT_FALSE(d.lessonChanged());
}

// Every blank side with a voice gets a wave file in the language file's folder, named after its
// word, and a reference the way a chosen file is stored; the rows change as typed edits do.
TEST_F(EditLessonSpeechTest, MakeRecordingsFillsTheBlankSidesWithWaveFiles) {
    writeRecording(folder + "/keep.wav", "keep");
    // A file that is not a wave takes the name house.wav, so the first side of "house" must take
    // another name.
    editortest::writeFile(folder + "/house.wav", "the user's own file");
    addPairs(lesson, {{0, "house", "дом", true},
                      {1, "tree", "дерево", true, " ", "\\LangFiles\\Eng_Rus\\keep.wav"},
                      {2, "good night!", "спокойной ночи", false}});
    auto& d = openWithVoices("en", "ru", folder);
    EXPECT_EQ(d.btnMakeRecordings->text(), toQ(text(124)));
    select(0);
    d.btnMakeRecordings->click();
    ASSERT_EQ(messages.size(), 1u);
    // Five sides are made: both sides of pair 0, the blank first side of pair 1, and both sides of
    // pair 2.
    EXPECT_EQ(messages[0].text, summary(5));

    // "house" becomes house_2.wav because house.wav exists. "good night!" and "спокойной ночи"
    // turn into names as RecordingFileName makes them. The existing keep.wav reference stays.
    const std::vector<QString> wave1 = {"\\LangFiles\\Eng_Rus\\house_2.wav", "\\LangFiles\\Eng_Rus\\tree.wav",
                                        "\\LangFiles\\Eng_Rus\\good_night.wav"};
    const std::vector<QString> wave2 = {"\\LangFiles\\Eng_Rus\\dom.wav", "\\LangFiles\\Eng_Rus\\keep.wav",
                                        "\\LangFiles\\Eng_Rus\\spokojnoj_noci.wav"};
    EXPECT_EQ(column(TeditLessonDlg::ColWave1), wave1);
    EXPECT_EQ(column(TeditLessonDlg::ColWave2), wave2);
    EXPECT_EQ(d.editWav1->text(), wave1[0]) << "the selected row's fields follow";
    // The user's own file is left as it was; the new recording takes a free name beside it.
    EXPECT_EQ(editortest::readFile(folder + "/house.wav"), "the user's own file");
    for (const auto& references : {wave1, wave2})
        for (const QString& reference : references)
            EXPECT_TRUE(isSpokenWave(ResolveBelowAppDir(appDir, reference.toStdString())))
                << reference.toStdString();

    // Closing asks about the new references; yes saves them into the lesson.
    answers.assign({IDYES});
    d.btnCloseClick();
    ASSERT_EQ(messages.size(), 2u) << "closing asks to save the new references";
    EXPECT_EQ(d.result(), TeditLessonDlg::ResultSaved);
    EXPECT_TRUE(d.lessonChanged());
    EXPECT_EQ(toQ(lesson.getPair(2)->wave2), wave2[2]);
}

// Cancelling stops before the next pair: the pairs done keep their files and references, the
// others stay blank, and the summary counts what was made.
TEST_F(EditLessonSpeechTest, CancelAfterOnePairLeavesTheRestBlank) {
    addPairs(lesson, {{0, "one", "один", true}, {1, "two", "два", true}, {2, "three", "три", true}});
    auto& d = openWithVoices("en", "ru", folder);
    std::vector<int> seen;
    // The hook sees the progress after each pair: 0 before any, 1 after the first. Cancelling at 1
    // stops before the second pair.
    EditLessonTesting::SetProgressHook([&seen](QProgressDialog& progress, int pairsDone) {
        seen.push_back(pairsDone);
        EXPECT_EQ(progress.maximum(), 3);
        if (pairsDone == 1)
            progress.cancel();
    });
    d.btnMakeRecordingsClick();
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    // Only pair 0 gets its two files; the others keep blank sides and no file for them is written.
    EXPECT_EQ(column(TeditLessonDlg::ColWave1),
              (std::vector<QString>{"\\LangFiles\\Eng_Rus\\one.wav", " ", " "}));
    EXPECT_EQ(column(TeditLessonDlg::ColWave2),
              (std::vector<QString>{"\\LangFiles\\Eng_Rus\\odin.wav", " ", " "}));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder + "/two.wav")));
    ASSERT_EQ(messages.size(), 1u);
    // The summary counts the two sides made before the cancel.
    EXPECT_EQ(messages[0].text, summary(2));
}

// Sides without a voice are counted, a voice the engine lacks is named with its word, and a
// language file never saved has no folder to take recordings.
TEST_F(EditLessonSpeechTest, SidesWithoutVoiceFailuresAndAFileNeverSaved) {
    addPairs(lesson, {{0, "house", "дом", true}, {1, "tree", "дерево", true}});
    {
        // No voice for the second language: the two first sides are made and the two second sides
        // counted as without voice.
        auto& d = openWithVoices("en", "", folder);
        d.btnMakeRecordingsClick();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, summary(2, 2));
        EXPECT_EQ(column(TeditLessonDlg::ColWave2), (std::vector<QString>{" ", " "}));
    }
    messages.clear();
    {
        // No first voice and an unknown second voice: nothing is made, and each second side's word
        // is listed with the engine's status text.
        auto& d = openWithVoices("", "xx-elsewhere", folder);
        d.btnMakeRecordingsClick();
        ASSERT_EQ(messages.size(), 1u);
        const std::string unknown = Speech::StatusText(SpeechStatus::UnknownVoice);
        EXPECT_EQ(messages[0].text, summary(0, 2, "дом - " + unknown + "\r\nдерево - " + unknown));
        EXPECT_EQ(column(TeditLessonDlg::ColWave2), (std::vector<QString>{" ", " "}));
    }
    messages.clear();
    {
        // An empty folder means the language file was never saved. A single message is shown, and
        // no reference and no change is made.
        auto& d = openWithVoices("en", "ru", "");
        d.btnMakeRecordingsClick();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, text(130));
        EXPECT_EQ(column(TeditLessonDlg::ColWave1), (std::vector<QString>{" ", " "}));
        EXPECT_FALSE(d.lessonChanged());
    }
}

} // namespace
