// SPDX-License-Identifier: GPL-3.0-or-later
// The settings, the exercise editor, the lesson editor and the import for a learner who listens
// and uses the keyboard: every control named and reached by Tab in both interface languages,
// the lesson table's columns named, and texts that stand out in light, dark and high-contrast
// palettes.
#include "AccessChecks.h"
#include "EditExercise.h"
#include "EditLesson.h"
#include "EditorTestSupport.h"
#include "ImportDlg.h"
#include "PropertyDlg.h"

#include <QAccessible>
#include <QHeaderView>
#include <functional>
#include <memory>

namespace {

using editortest::EditorEnv;
using editortest::writeFile;

class EditorAccessTest : public EditorEnv {
protected:
    // EditorEnv::SetUp must run first: it creates ini and loads the texts, and the next lines
    // write through ini.
    void SetUp() override {
        EditorEnv::SetUp();
        ini->lang1 = "English";
        ini->lang2 = "German";
        lesson.number = 1;
        // The lesson gets one used pair at index 0, and entry 0 of used is set to match. The
        // lesson editor then has a row to show, and the table test has a cell at row 0.
        TWordPear* pair = lesson.newPair(0);
        pair->word1 = "cheese";
        pair->word2 = "Käse";
        pair->use = true;
        used.setAt(0, true);
        target.setLanguages("English", "German");
        // The import dialog is built on source, so a list must be open before any dialog is made.
        // Its header row names the same two languages as target.
        writeFile(path("words.csv"), "English;German\r\ncheese;Käse\r\n");
        ASSERT_TRUE(source.open(path("words.csv"))) << source.error();
    }
    void TearDown() override {
        // The contrast test sets an application-wide palette. Putting back a default QPalette
        // keeps that palette from reaching later tests.
        QApplication::setPalette(QPalette());
        EditorEnv::TearDown();
    }

    // Each dialog as it shows, by name.
    struct Dialog {
        const char* name;
        // Each call builds a fresh dialog owned by the caller, so every language or palette pass
        // checks a dialog made under that setting.
        std::function<std::unique_ptr<QWidget>()> make;
    };
    // The lambdas capture this and point at the fixture's members, so they must only be called
    // while the fixture lives.
    std::vector<Dialog> dialogs() {
        return {
            {"settings", [this] { return std::make_unique<TDlgProperty>(nullptr, &texts, ini.get()); }},
            {"exercise editor",
             [this] { return std::make_unique<TEditExerciseDlg>(nullptr, &texts, ini.get(), &mainFile); }},
            {"lesson editor",
             [this] {
                 auto editor = std::make_unique<TeditLessonDlg>(nullptr, &texts, ini.get(), &mainFile);
                 // The editor is set up before it is returned, so it is shown already holding the
                 // fixture's lesson and languages.
                 editor->setup("English", "German", &used, 100, &lesson, false);
                 return std::unique_ptr<QWidget>(std::move(editor));
             }},
            {"import",
             [this] { return std::make_unique<TImportDlg>(nullptr, &texts, ini.get(), &target, &source); }}};
    }

    TLesson lesson;
    TBoolVector used;
    // mainFile goes to the exercise and lesson editors; target and source go only to the import
    // dialog.
    TLangFHandler mainFile;
    TLangFHandler target;
    ImportSource source;
};

TEST_F(EditorAccessTest, EveryControlHasANameAndTabReachesItInBothLanguages) {
    for (const char* language : {"EN", "DE"}) {
        // The language is switched before the dialogs are made, so each dialog is built with that
        // language's texts.
        ASSERT_TRUE(texts.SetLanguage(language));
        for (const Dialog& d : dialogs()) {
            SCOPED_TRACE(std::string(language) + " " + d.name);
            const std::unique_ptr<QWidget> dialog = d.make();
            dialog->show();
            // Joining the findings and comparing with an empty string makes a failure print the
            // names of the offending controls.
            EXPECT_EQ(accesscheck::UnnamedControls(dialog.get()).join(", ").toStdString(), "");
            EXPECT_EQ(accesscheck::UnreachedByTab(dialog.get()).join(", ").toStdString(), "");
        }
    }
}

TEST_F(EditorAccessTest, TheLessonTableNamesItsColumns) {
    TeditLessonDlg editor(nullptr, &texts, ini.get(), &mainFile);
    editor.setup("English", "German", &used, 100, &lesson, false);
    editor.show();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(editor.wordPearList);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    const int columns = table->tableInterface()->columnCount();
    ASSERT_GT(columns, 0);
    for (int column = 0; column < columns; ++column) {
        // A hidden column is skipped and needs no header.
        if (editor.wordPearList->isColumnHidden(column))
            continue;
        // Row 0 exists only because SetUp put one pair into the lesson.
        QAccessibleInterface* cell = table->tableInterface()->cellAt(0, column);
        ASSERT_NE(cell, nullptr) << column;
        const QList<QAccessibleInterface*> headers = cell->tableCellInterface()->columnHeaderCells();
        // The header cells come new from each call and belong to the caller; the accessibility
        // cache, once given them, lets them go with the rest.
        for (QAccessibleInterface* header : headers)
            QAccessible::registerAccessibleInterface(header);
        // Each shown column must have exactly one header cell, and that cell must carry a
        // non-empty name.
        ASSERT_EQ(headers.size(), 1) << column;
        EXPECT_FALSE(headers.front()->text(QAccessible::Name).isEmpty()) << column;
    }
}

TEST_F(EditorAccessTest, TextsStandOutInLightDarkAndHighContrastPalettes) {
    for (const accesscheck::NamedPalette& desktop : accesscheck::DesktopPalettes()) {
        // The palette is set before the dialogs are built. TearDown puts back the default one.
        QApplication::setPalette(desktop.palette);
        for (const Dialog& d : dialogs()) {
            SCOPED_TRACE(std::string(desktop.name) + " " + d.name);
            const std::unique_ptr<QWidget> dialog = d.make();
            dialog->show();
            EXPECT_EQ(accesscheck::PoorContrasts(dialog.get()).join(", ").toStdString(), "");
        }
    }
}

} // namespace
