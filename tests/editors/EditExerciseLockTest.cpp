// SPDX-License-Identifier: GPL-3.0-or-later
// Two programs, one file: while another program's editor holds the language file, this editor
// opens it read-only, names the other, and never saves over it; what was changed here stays.
#include "EditExercise.h"
#include "EditorTestSupport.h"
#include "LangFileLock.h"
#include "MergeWnd.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using editortest::EditorEnv;

// Before each test, a language file with lessons 1 and 2 is written where the settings name it,
// each lesson holding one pair in use, and only lesson 1 is ticked. mainFile is the handler each
// dialog is given.
class EditExerciseLockTest : public EditorEnv {
protected:
    void SetUp() override {
        EditorEnv::SetUp();
        QDir().mkpath(QString::fromStdString(path("LangFiles/Eng_Ger")));
        TLangFHandler handler;
        handler.setLanguages("English", "German");
        for (int n : {1, 2}) {
            auto lesson = std::make_shared<TLesson>();
            lesson->number = n;
            TWordPear* pair = lesson->newPair(0);
            pair->word1 = "w" + std::to_string(n);
            pair->word2 = "W" + std::to_string(n);
            pair->use = true;
            handler.putLesson(lesson);
        }
        ASSERT_TRUE(handler.save(file()));
        ini->lang1 = "English";
        ini->lang2 = "German";
        ini->langFileName = "\\LangFiles\\Eng_Ger\\words.lang";
        ini->availableUnits = {1};
    }
    std::string file() const { return path("LangFiles/Eng_Ger/words.lang"); }
    // The lock lies beside the language file, under its name with ".lock" added. Tests write or
    // remove it to play the part of another holder.
    std::string lockFile() const { return file() + ".lock"; }
    // The lock of a program on another machine, carried over by a sync tool.
    void lockedOnLaptop() const { editortest::writeFile(lockFile(), "4242\nLexarium\nlaptop\n"); }
    // Fills the given text's placeholders with the program name, process id and machine that
    // lockedOnLaptop's lock holds, in that order.
    std::string holderText(int number) const {
        return fromQ(toQ(text(number)).arg("Lexarium", "4242", "laptop"));
    }

    TLangFHandler mainFile;
};

// While the lock is held, the delete still happens in the list and marks the file modified, but
// the save only repeats the refusal. Once the lock file is removed, the same save writes without a
// message and lesson 1 is gone from the file. Read-only mode and the caption suffix end at that
// point.
TEST_F(EditExerciseLockTest, HeldByAnotherItOpensReadOnlyAndSavesNothingOverIt) {
    lockedOnLaptop();
    const std::string before = editortest::readFile(file());

    TEditExerciseDlg dlg(nullptr, &texts, ini.get(), &mainFile);
    dlg.show();
    EXPECT_TRUE(dlg.isReadOnly());
    EXPECT_EQ(dlg.windowTitle(), toQ(text(11) + text(SyncTexts::kReadOnlyCaption)));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, holderText(SyncTexts::kOpenedReadOnly));

    dlg.selectRow(0);
    dlg.btnDeleteLessonClick();
    dlg.btnSaveLangFileClick();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, holderText(SyncTexts::kReadOnlyNoSave));
    EXPECT_EQ(editortest::readFile(file()), before);
    EXPECT_EQ(dlg.modifiedState(), TEditExerciseDlg::Modified) << "the change is still to be saved";
    EXPECT_EQ(dlg.lessonList->topLevelItemCount(), 1);

    // Once the other lets go, the change is saved.
    QFile::remove(QString::fromStdString(lockFile()));
    dlg.btnSaveLangFileClick();
    EXPECT_EQ(messages.size(), 2u);
    TLangFHandler saved;
    ASSERT_TRUE(saved.load(file()));
    EXPECT_EQ(saved.getLesson(1), nullptr);
    EXPECT_FALSE(dlg.isReadOnly());
    EXPECT_EQ(dlg.windowTitle(), toQ(text(11)));
}

// The block ends the dialog's life, so the check after it sees that the dialog's own lock goes
// once the dialog is destroyed.
TEST_F(EditExerciseLockTest, TheEditorHoldsItsFileUntilItCloses) {
    {
        TEditExerciseDlg dlg(nullptr, &texts, ini.get(), &mainFile);
        dlg.show();
        EXPECT_FALSE(dlg.isReadOnly());
        EXPECT_TRUE(messages.empty());
        // The lock's first line, up to the first newline, must be this process's id.
        EXPECT_EQ(editortest::readFile(lockFile()).substr(0, editortest::readFile(lockFile()).find('\n')),
                  std::to_string(QCoreApplication::applicationPid()));
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(lockFile())));
}

// Save As onto another name whose lock someone else holds leaves that file's bytes alone, even
// with Yes to replacing it. The refusal is the last message, and the editor stays on its own file.
TEST_F(EditExerciseLockTest, ANewNameHeldByAnotherIsNotWrittenEither) {
    const std::string other = path("LangFiles/Eng_Ger/other.lang");
    editortest::writeFile(other, "theirs");
    editortest::writeFile(other + ".lock", "4242\nLexarium\nlaptop\n");
    TEditExerciseDlg dlg(nullptr, &texts, ini.get(), &mainFile);
    dlg.show();
    chosenFiles.push_back(QString::fromStdString(other));
    answers.push_back(IDYES); // replace it
    dlg.btnSaveLangfileAsClick();
    EXPECT_EQ(editortest::readFile(other), "theirs");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, holderText(SyncTexts::kReadOnlyNoSave));
    EXPECT_EQ(dlg.currentLangFileName(), file());
}

} // namespace
