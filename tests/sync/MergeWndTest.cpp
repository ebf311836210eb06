// SPDX-License-Identifier: GPL-3.0-or-later
// The merge window by keyboard: every row starts at both, the three takes reach the selected
// rows by their keys, Enter merges and Escape puts it off; and the lock of a file one editor
// holds keeps a second out.
#include "MergeWnd.h"
#include "LangFileLock.h"
#include "SyncTestFolder.h"

#include "ChildNamed.h"
#include "QtText.h"

#include <QLabel>
#include <QLockFile>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

TAppLangHandler Texts(const char* code) {
    TAppLangHandler texts;
    EXPECT_TRUE(texts.LoadTextDb(LEX_RUNTIME_DIR "/Text.Db", "Lexarium", nullptr));
    EXPECT_TRUE(texts.SetLanguage(code));
    return texts;
}

std::vector<TPairDifference> ThreeDifferences() {
    const TLangFHandler here = LangFileOf({{1, 0, "house", "Haus"}, {1, 1, "tree", "Baum"}});
    const TLangFHandler there = LangFileOf(
        {{1, 0, "house", "Haus", false}, {1, 2, "dog", "Hund", true, "\\LangFiles\\Eng_Ger\\hund.wav"}});
    return LangMerge::Differences(here, there);
}

TEST(MergeWndTest, KeysChooseForTheSelectedRowsAndEnterMerges) {
    const TAppLangHandler texts = Texts("EN");
    TMergeWnd window(nullptr, &texts, "Words.sync-conflict-20261216-053012-ABCDEF1.lang", ThreeDifferences());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* tree = ChildNamed<QTreeWidget>(&window, "tvDifferences");
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_TRUE(tree->hasFocus());
    EXPECT_TRUE(ChildNamed<QLabel>(&window, "labelIntro")
                    ->text()
                    .contains("Words.sync-conflict-20261216-053012-ABCDEF1.lang"));
    // Changed house, only here tree, only there dog; each keeps both until chosen.
    EXPECT_EQ(tree->topLevelItem(0)->text(1), QStringLiteral("house \u2013 Haus"));
    EXPECT_EQ(tree->topLevelItem(1)->text(4), toQ(texts.GetText(SyncTexts::kPairMissing)));
    EXPECT_TRUE(tree->topLevelItem(2)->text(4).contains("hund.wav"));
    EXPECT_EQ(window.takes(), std::vector<TMergeTake>(3, TMergeTake::Both));

    // The first row is current: the copy's version of house. A button's key clicks it the way a
    // click looks, a moment later.
    QTest::keyClick(tree, Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.takes()[0] == TMergeTake::There; }));
    // Down to tree: this file's version keeps it.
    QTest::keyClick(tree, Qt::Key_Down);
    QTest::keyClick(tree, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.takes()[1] == TMergeTake::Here; }));
    EXPECT_TRUE(tree->hasFocus());
    EXPECT_EQ(tree->topLevelItem(0)->text(2), toQ(texts.GetText(SyncTexts::kTakeThere)).remove('&'));
    EXPECT_EQ(window.takes(),
              (std::vector<TMergeTake>{TMergeTake::There, TMergeTake::Here, TMergeTake::Both}));

    // Both rows at once: Shift+Down selects the next as well.
    QTest::keyClick(tree, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(tree, Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.takes()[1] == TMergeTake::Both; }));
    EXPECT_EQ(window.takes(),
              (std::vector<TMergeTake>{TMergeTake::There, TMergeTake::Both, TMergeTake::Both}));

    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST(MergeWndTest, EscapePutsTheMergeOff) {
    const TAppLangHandler texts = Texts("DE");
    TMergeWnd window(nullptr, &texts, "Words (conflicted copy 2026-12-16 053012).lang", ThreeDifferences());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(window.windowTitle(), toQ(texts.GetText(SyncTexts::kMergeTitle)));
    EXPECT_EQ(ChildNamed<QPushButton>(&window, "btnLater")->text(), toQ(texts.GetText(SyncTexts::kLater)));
    QTest::keyClick(ChildNamed<QTreeWidget>(&window, "tvDifferences"), Qt::Key_Escape);
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

class LockFolder : public SyncFolder {};

TEST_F(LockFolder, AnotherProgramsLockKeepsItOutAndNamesIt) {
    const std::string file = write("Words.lang", "x");
    // The lock of a program on the laptop, carried over by a sync tool.
    write("Words.lang.lock", "4242\nLexarium\nlaptop\n");
    TLangFileLock lock;
    EXPECT_TRUE(lock.heldElsewhere(file));
    EXPECT_FALSE(lock.take(file));
    EXPECT_FALSE(lock.holds(file));
    EXPECT_EQ(lock.holder().program, QStringLiteral("Lexarium"));
    EXPECT_EQ(lock.holder().process, 4242);
    EXPECT_EQ(lock.holder().machine, QStringLiteral("laptop"));
    std::filesystem::remove(dir / "Words.lang.lock");
    EXPECT_TRUE(lock.take(file));
    EXPECT_TRUE(lock.holds(file));
}

TEST_F(LockFolder, TheLockIsThisProgramsWhileHeldAndGoneOnceReleased) {
    const std::string file = write("Words.lang", "x");
    TLangFileLock first;
    ASSERT_TRUE(first.take(file));
    EXPECT_TRUE(contentOf(path("Words.lang.lock"))
                    .starts_with(std::to_string(QCoreApplication::applicationPid()) + "\n"));
    // Another window of this program is no other program.
    TLangFileLock second;
    EXPECT_FALSE(second.heldElsewhere(file));
    EXPECT_TRUE(second.take(file));
    first.release();
    EXPECT_FALSE(std::filesystem::exists(dir / "Words.lang.lock"));
}

TEST_F(LockFolder, ALockLeftByAnEndedProgramIsTakenOver) {
    const std::string file = write("Words.lang", "x");
    // The lock of a process that is gone: its number is far beyond any running one.
    write("Words.lang.lock", "999999999\nLexarium\n" + QSysInfo::machineHostName().toStdString() + "\n");
    TLangFileLock lock;
    EXPECT_TRUE(lock.take(file));
}

} // namespace
