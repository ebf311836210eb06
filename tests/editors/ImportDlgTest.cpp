// SPDX-License-Identifier: GPL-3.0-or-later
// The import dialog on the offscreen platform: the guessed format and its preview, the swap,
// the target lesson with pairs already there, a KVTML file with three languages, a long
// import cancelled, which adds nothing, a list's languages compared with the file's, duplicate
// rows marked, and long entries kept within their columns.
#include "AccessChecks.h"
#include "EditorTestSupport.h"
#include "ImportDlg.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

using namespace editortest;

class ImportDlgTest : public EditorEnv {
protected:
    void SetUp() override {
        EditorEnv::SetUp();
        target.setLanguages("English", "German");
        auto lesson = std::make_shared<TLesson>();
        lesson->number = 1;
        TWordPear* pair = lesson->newPair(0);
        pair->word1 = "cheese";
        pair->word2 = "Käse";
        pair->use = true;
        target.putLesson(lesson);
    }
    void TearDown() override {
        ImportDlgTesting::SetProgressHook({});
        EditorEnv::TearDown();
    }
    // Opens the list written to a file of the program folder and shows the dialog on it.
    TImportDlg& open(const std::string& name, const std::string& content) {
        writeFile(path(name), content);
        EXPECT_TRUE(source.open(path(name))) << source.error();
        dlg = std::make_unique<TImportDlg>(nullptr, &texts, ini.get(), &target, &source);
        dlg->show();
        return *dlg;
    }
    QStringList row(int index) const {
        QStringList cells;
        const QTreeWidgetItem* item = dlg->preview->topLevelItem(index);
        for (int c = 0; item != nullptr && c < dlg->preview->columnCount(); ++c)
            cells << item->text(c);
        return cells;
    }
    QPushButton* importButton() const { return dlg->findChild<QPushButton*>("btnImport"); }

    TLangFHandler target;
    ImportSource source;
    std::unique_ptr<TImportDlg> dlg;
};

// A semicolon export of a spreadsheet: the format, separator and header row are guessed, and
// the preview shows the rows as they will go in, swapped when the columns are.
TEST_F(ImportDlgTest, ThePreviewShowsTheRowsAsTheyWillGoIn) {
    auto& d = open("words.csv", "English;German\r\ncheese;Käse\r\nstreet;Straße\r\n\"bread; roll\";Brötchen\r\n");
    EXPECT_EQ(d.cbFormat->currentData().toInt(), int(ImportFormat::Delimited));
    EXPECT_EQ(d.cbSeparator->currentData().toInt(), int(';'));
    EXPECT_TRUE(d.cbHeaderRow->isChecked());
    EXPECT_TRUE(d.cbSeparator->isVisibleTo(&d));
    EXPECT_FALSE(d.cbLanguage1->isVisibleTo(&d));
    ASSERT_EQ(d.preview->topLevelItemCount(), 3);
    EXPECT_EQ(row(2).mid(1, 2), QStringList({"bread; roll", "Brötchen"}));
    EXPECT_EQ(d.preview->headerItem()->text(1), "English");
    EXPECT_EQ(d.labelSummary->text(), "3 pairs will be added, 0 are already in their lesson, 0 are refused.");

    d.cbSwap->setChecked(true);
    EXPECT_EQ(row(0).mid(1, 2), QStringList({"Käse", "cheese"}));
    EXPECT_EQ(d.preview->headerItem()->text(1), "German");
    d.cbSwap->setChecked(false);

    // All into lesson 1, which holds cheese already.
    d.rbIntoLesson->setChecked(true);
    EXPECT_TRUE(d.spinLesson->isEnabled());
    d.spinLesson->setValue(1);
    EXPECT_EQ(d.labelSummary->text(), "2 pairs will be added, 1 is already in its lesson, 0 are refused.");

    // Another separator reads the file otherwise: nothing sensible to add.
    d.cbSeparator->setCurrentIndex(d.cbSeparator->findData(int(',')));
    EXPECT_NE(row(0).value(1), "cheese");

    d.cbSeparator->setCurrentIndex(d.cbSeparator->findData(int(';')));
    QTest::mouseClick(importButton(), Qt::LeftButton);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.importSummary().added, 2);
    EXPECT_EQ(d.importSummary().duplicates, 1);
    EXPECT_EQ(target.getLesson(1)->pairCount(), 3);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "2 pairs added.\r\n1 pair skipped: it is already in its lesson.");
}

// Rows a pair line cannot hold are shown with their reason and listed after the import.
TEST_F(ImportDlgTest, RefusedRowsAreNamedBeforeAndAfter) {
    auto& d = open("breaks.tsv", "bird\tVogel\n\"say\nhi\"\tsag hallo\n");
    ASSERT_EQ(d.preview->topLevelItemCount(), 2);
    EXPECT_TRUE(row(0).value(5).isEmpty());
    EXPECT_FALSE(row(1).value(5).isEmpty()) << "the line break is not named";
    EXPECT_EQ(d.labelSummary->text(), "1 pair will be added, 0 are already in their lesson, 1 is refused.");
    QTest::mouseClick(importButton(), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("1 pair refused:"), std::string::npos) << messages[0].text;
    EXPECT_NE(messages[0].text.find("row 2"), std::string::npos) << messages[0].text;
    EXPECT_EQ(target.getLesson(2)->pairCount(), 1) << "the new lesson comes after the highest";
}

// A refused row's reason stands out at 4.5:1 or more on the light, dark and high-contrast
// palettes, and is marked without colour too: bold, behind a warning sign.
TEST_F(ImportDlgTest, ARefusedRowsReasonIsReadableInEveryPaletteAndNotByColourAlone) {
    const QPalette before = QApplication::palette();
    for (const accesscheck::NamedPalette& desktop : accesscheck::DesktopPalettes()) {
        SCOPED_TRACE(desktop.name);
        QApplication::setPalette(desktop.palette);
        auto& d = open("breaks.tsv", "bird\tVogel\n\"say\nhi\"\tsag hallo\n");
        const QTreeWidgetItem* refused = d.preview->topLevelItem(1);
        ASSERT_NE(refused, nullptr);
        const int note = d.preview->columnCount() - 1;
        EXPECT_GE(accesscheck::ContrastRatio(refused->foreground(note).color(),
                                             d.preview->palette().color(QPalette::Base)),
                  4.5);
        EXPECT_TRUE(refused->font(note).bold());
        EXPECT_FALSE(refused->icon(note).isNull());
        EXPECT_FALSE(d.preview->topLevelItem(0)->font(note).bold());
    }
    QApplication::setPalette(before);
}

// A deck package: read as nothing else; the two fields of a note type with more are chosen; the
// cloze notes and the reviews are counted; its sound is copied into the media folder and its
// reviews are handed over with the pairs.
TEST_F(ImportDlgTest, ADeckPackageOffersTheFieldsOfItsNoteTypesAndBringsItsReviews) {
    ASSERT_TRUE(source.open(std::string(LEX_FIXTURES_DIR) + "/interchange/spanish.apkg")) << source.error();
    dlg = std::make_unique<TImportDlg>(nullptr, &texts, ini.get(), &target, &source);
    const std::string media = path("LangFiles/Spa_Eng");
    dlg->setMediaFolder(media);
    dlg->show();
    auto& d = *dlg;
    EXPECT_EQ(d.cbFormat->currentData().toInt(), int(ImportFormat::AnkiPackage));
    EXPECT_FALSE(d.cbFormat->isEnabled());
    EXPECT_FALSE(d.cbSeparator->isVisibleTo(&d));
    ASSERT_TRUE(d.cbNoteType->isVisibleTo(&d));
    EXPECT_EQ(d.cbNoteType->currentText(), "Vocabulary");
    EXPECT_EQ(d.cbField1->count(), 4);
    ASSERT_EQ(d.preview->topLevelItemCount(), 3);
    EXPECT_EQ(row(0).mid(0, 3), QStringList({"Spanish / Animals", "el gato", "the cat"}));
    EXPECT_EQ(d.labelSummary->text(), "3 pairs will be added, 0 are already in their lesson, 0 are refused.\n"
                                      "1 cloze note is skipped, 4 reviews come with the pairs.");

    // The example sentence instead of the Spanish word, chosen with the keyboard.
    d.cbField1->setFocus();
    QTest::keyClick(d.cbField1, Qt::Key_Down);
    QTest::keyClick(d.cbField1, Qt::Key_Down);
    EXPECT_EQ(row(2).mid(1, 2), QStringList({"Como una manzana.", "the apple"}));

    QTest::mouseClick(importButton(), Qt::LeftButton);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(target.getLesson(2)->pairCount(), 3);
    EXPECT_EQ(target.getLesson(2)->getPair(0)->wave1, "\\LangFiles\\Spa_Eng\\gato.wav");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(media + "/gato.wav")));
    EXPECT_EQ(d.importedReviews().size(), 4u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              "3 pairs added.\r\n1 cloze note skipped.\r\n4 reviews brought with the pairs; they go "
              "into the review log when the file is saved.");
}

// A KVTML file with three languages offers the choice of two; the format can be changed.
TEST_F(ImportDlgTest, AKvtmlFileWithThreeLanguagesOffersTheChoice) {
    auto& d = open("three.kvtml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kvtml version=\"2.0\">\n<identifiers>\n"
                   "<identifier id=\"0\"><name>English</name></identifier>\n"
                   "<identifier id=\"1\"><name>German</name></identifier>\n"
                   "<identifier id=\"2\"><name>French</name></identifier>\n</identifiers>\n<entries>\n"
                   "<entry id=\"0\"><translation id=\"0\"><text>dog</text></translation>"
                   "<translation id=\"1\"><text>Hund</text></translation>"
                   "<translation id=\"2\"><text>chien</text></translation></entry>\n"
                   "</entries>\n</kvtml>\n");
    EXPECT_EQ(d.cbFormat->currentData().toInt(), int(ImportFormat::Kvtml));
    EXPECT_TRUE(d.cbLanguage1->isVisibleTo(&d));
    EXPECT_FALSE(d.cbSeparator->isVisibleTo(&d));
    EXPECT_EQ(row(0).mid(1, 2), QStringList({"dog", "Hund"}));
    d.cbLanguage2->setCurrentIndex(2);
    EXPECT_EQ(row(0).mid(1, 2), QStringList({"dog", "chien"}));
    EXPECT_EQ(d.listLanguage(2), "French");
}

// A long import shows its progress; Cancel there adds nothing and keeps the dialog open.
TEST_F(ImportDlgTest, ACancelledImportAddsNothing) {
    std::string rows;
    for (int i = 0; i < 9000; ++i)
        rows += "word" + std::to_string(i) + ",Wort" + std::to_string(i) + "\n";
    auto& d = open("long.csv", rows);
    ImportDlgTesting::SetProgressHook([](size_t) { return true; });
    QTest::mouseClick(importButton(), Qt::LeftButton);
    EXPECT_TRUE(d.importSummary().cancelled);
    EXPECT_TRUE(d.isVisible()) << "the dialog closed after a cancel";
    EXPECT_EQ(target.getLesson(2), nullptr);
    EXPECT_EQ(target.getLesson(1)->pairCount(), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "The import was cancelled; nothing was added.");

    ImportDlgTesting::SetProgressHook({});
    QTest::mouseClick(importButton(), Qt::LeftButton);
    EXPECT_EQ(d.importSummary().added, 9000);
    EXPECT_EQ(target.getLesson(2)->pairCount(), 9000);
}

// An import that fails on the way, memory running out included, says so and adds nothing; the
// dialog stays open as after a cancel.
TEST_F(ImportDlgTest, AFailingImportEndsInAMessageAndAddsNothing) {
    std::string rows;
    for (int i = 0; i < 9000; ++i)
        rows += "word" + std::to_string(i) + ",Wort" + std::to_string(i) + "\n";
    auto& d = open("long.csv", rows);
    const struct {
        std::function<void()> fail;
        std::string message;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, text(InterchangeTexts::kImportOutOfMemory)},
        {[] { throw std::length_error("too long"); },
         fromQ(toQ(text(InterchangeTexts::kImportFailed)).arg("too long"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ImportDlgTesting::SetProgressHook([&](size_t) -> bool {
            c.fail();
            return false;
        });
        messages.clear();
        QTest::mouseClick(importButton(), Qt::LeftButton);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.importSummary().added, 0);
        EXPECT_EQ(target.getLesson(2), nullptr);
        EXPECT_EQ(target.getLesson(1)->pairCount(), 1);
    }
}

// The list's languages against the file's: the other way round swaps the columns and says so,
// other languages are named before anything is added, and a list naming none says nothing.
TEST_F(ImportDlgTest, TheListsLanguagesAreComparedWithTheFiles) {
    const std::string swapCaption = text(144);
    const std::string kvtmlByLocales =
        "<?xml version=\"1.0\"?>\n<kvtml version=\"2.0\"><identifiers>"
        "<identifier id=\"0\"><name>Spalte 1</name><locale>de_DE</locale></identifier>"
        "<identifier id=\"1\"><name>Spalte 2</name><locale>en</locale></identifier></identifiers><entries>"
        "<entry id=\"0\"><translation id=\"0\"><text>Brot</text></translation>"
        "<translation id=\"1\"><text>bread</text></translation></entry></entries></kvtml>\n";
    const struct {
        const char* file;
        std::string content;
        // The file's names and voices; English and German without voices when empty.
        std::vector<std::string> fileLanguages;
        bool swapped;
        std::string message;
    } cases[] = {
        {"de_en.csv",
         "German,English\r\nBrot,bread\r\n",
         {},
         true,
         fromQ(
             toQ(text(InterchangeTexts::kListLanguagesSwapped)).arg("German", "English", toQ(swapCaption)))},
        {"codes.csv",
         "de_DE;EN;Lesson\r\nBrot;bread;1\r\n",
         {},
         true,
         fromQ(toQ(text(InterchangeTexts::kListLanguagesSwapped)).arg("de_DE", "EN", toQ(swapCaption)))},
        {"locales.kvtml",
         kvtmlByLocales,
         {},
         true,
         fromQ(toQ(text(InterchangeTexts::kListLanguagesSwapped))
                   .arg("Spalte 1", "Spalte 2", toQ(swapCaption)))},
        {"cards.txt",
         "#separator:tab\n#columns:Deutsch\tEnglisch\nBrot\tbread\n",
         {},
         true,
         fromQ(toQ(text(InterchangeTexts::kListLanguagesSwapped))
                   .arg("Deutsch", "Englisch", toQ(swapCaption)))},
        {"voices.csv",
         "Deutsch;Englisch\r\nBrot;bread\r\n",
         {"Wörter", "Vokabeln", "en-gb", "de"},
         true,
         fromQ(toQ(text(InterchangeTexts::kListLanguagesSwapped))
                   .arg("Deutsch", "Englisch", toQ(swapCaption)))},
        {"en_ru.csv",
         "English,Russian\r\nbread,хлеб\r\n",
         {},
         false,
         fromQ(toQ(text(InterchangeTexts::kListLanguagesOther))
                   .arg("English", "Russian", "English", "German"))},
        {"en_de.csv", "English,German\r\nbread,Brot\r\n", {}, false, ""},
        {"headings.csv", "Front,Back\r\nBrot,bread\r\n", {}, false, ""},
        {"plain.csv", "Brot,bread\r\n", {}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto& names = c.fileLanguages;
        target.setLanguages(names.empty() ? "English" : names[0], names.empty() ? "German" : names[1]);
        target.fileHeader.setValue("Voice1", names.empty() ? "" : names[2]);
        target.fileHeader.setValue("Voice2", names.empty() ? "" : names[3]);
        auto& d = open(c.file, c.content);
        EXPECT_EQ(d.cbSwap->isChecked(), c.swapped);
        EXPECT_EQ(d.languageMatchRow->isVisibleTo(&d), !c.message.empty());
        EXPECT_EQ(fromQ(d.labelLanguageMatch->text()), c.message);
        EXPECT_EQ(row(0).value(1), c.swapped || c.content.starts_with("English") ? "bread" : "Brot");
        EXPECT_EQ(target.getLesson(2), nullptr) << "something was added before the import";
    }
}

// The swap the comparison made is the learner's to undo, and stays undone while the list's
// languages stay; when they no longer ask for it, the swap is taken back.
TEST_F(ImportDlgTest, AnAutomaticSwapCanBeUndoneAndIsTakenBackWithItsReason) {
    auto& d = open("de_en.csv", "German,English\r\nKäse,cheese\r\nBrot,bread\r\n");
    ASSERT_TRUE(d.cbSwap->isChecked());
    EXPECT_EQ(row(1).mid(1, 2), QStringList({"bread", "Brot"}));
    EXPECT_EQ(d.preview->headerItem()->text(1), "English");

    // Without the header row the list names no language: the swap goes, and so does the note.
    d.cbHeaderRow->setChecked(false);
    EXPECT_FALSE(d.cbSwap->isChecked());
    EXPECT_FALSE(d.languageMatchRow->isVisibleTo(&d));
    d.cbHeaderRow->setChecked(true);
    EXPECT_TRUE(d.cbSwap->isChecked());

    d.cbSwap->setChecked(false);
    EXPECT_EQ(row(1).mid(1, 2), QStringList({"Brot", "bread"}));
    EXPECT_EQ(
        fromQ(d.labelLanguageMatch->text()),
        fromQ(toQ(text(InterchangeTexts::kListLanguagesReversed)).arg("German", "English", toQ(text(144)))));
    d.rbIntoLesson->setChecked(true);
    d.rbNewLessons->setChecked(true);
    EXPECT_FALSE(d.cbSwap->isChecked()) << "the learner's choice was overruled";

    d.cbSwap->setChecked(true);
    QTest::mouseClick(importButton(), Qt::LeftButton);
    ASSERT_NE(target.getLesson(2), nullptr);
    EXPECT_EQ(target.getLesson(2)->getPair(0)->word1, "cheese");
    EXPECT_EQ(target.getLesson(2)->getPair(0)->word2, "Käse");
}

// Rows the import will skip are marked as such, by the rule the import follows: the pair is in
// its target lesson already, or a row further up brings it into the same lesson.
TEST_F(ImportDlgTest, ThePreviewMarksTheRowsTheImportSkips) {
    auto& d = open("words.csv", "English,German\r\ncheese,Käse\r\nbread,Brot\r\nbread,Brot\r\n");
    const QString repeated = toQ(text(InterchangeTexts::kRowRepeatsEarlierRow));
    const QString inLesson = toQ(text(InterchangeTexts::kRowAlreadyInLesson)).arg(1);
    EXPECT_EQ(row(0).value(5), "") << "a new lesson holds nothing yet";
    EXPECT_EQ(row(1).value(5), "");
    EXPECT_EQ(row(2).value(5), repeated);

    d.rbIntoLesson->setChecked(true);
    d.spinLesson->setValue(1);
    EXPECT_EQ(row(0).value(5), inLesson);
    EXPECT_EQ(row(1).value(5), "");
    EXPECT_EQ(row(2).value(5), repeated);
    const QTreeWidgetItem* skipped = d.preview->topLevelItem(0);
    const QTreeWidgetItem* added = d.preview->topLevelItem(1);
    EXPECT_NE(skipped->foreground(1).color(), added->foreground(1).color())
        << "a skipped row looks like the others";
    EXPECT_EQ(d.labelSummary->text(), "1 pair will be added, 2 are already in their lesson, 0 are refused.");
}

// A long entry is cut within its column, whole in its hint, and leaves the other columns in
// sight; the columns follow the window's width.
TEST_F(ImportDlgTest, LongEntriesStayWithinTheirColumns) {
    const std::string longWord(3000, 'w');
    auto& d = open("long.csv", "cheese," + longWord + "\r\nbread,Brot\r\n");
    d.resize(800, 500);
    QCoreApplication::processEvents();
    const QHeaderView* header = d.preview->header();
    const int visible = d.preview->viewport()->width();
    EXPECT_EQ(d.preview->horizontalScrollBar()->maximum(), 0) << "the columns run past the window";
    EXPECT_LE(header->sectionPosition(5) + header->sectionSize(5), visible + 1);
    EXPECT_GE(d.preview->columnWidth(1), d.preview->fontMetrics().horizontalAdvance("cheese"))
        << "a short column was cut";
    EXPECT_EQ(d.preview->topLevelItem(0)->toolTip(2), QString::fromStdString(longWord));

    const int before = d.preview->columnWidth(2);
    d.resize(1200, 500);
    QCoreApplication::processEvents();
    EXPECT_GT(d.preview->columnWidth(2), before) << "the long column did not follow the window";
    EXPECT_EQ(d.preview->horizontalScrollBar()->maximum(), 0);
}

} // namespace
