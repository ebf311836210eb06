// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The merge window: the differences between the language file and a sync tool's conflict copy of
// it, one row each, and what to keep of each: this file's version, the copy's, or both. Every row
// starts at both, the union, so that nothing is dropped without a choice. The window only shows
// and collects the choices; LangMerge applies them.

#include "AppLangHandl.h"
#include "LangMerge.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <string>
#include <vector>

// The interface texts of keeping files in step across machines.
namespace SyncTexts {
inline constexpr int kMergeTitle = 290;
inline constexpr int kMergeIntro = 291; // %1: the copy's file name
inline constexpr int kColumnLesson = 292;
inline constexpr int kColumnPair = 293;
inline constexpr int kColumnHere = 294;
inline constexpr int kColumnThere = 295;
inline constexpr int kColumnKeep = 296;
inline constexpr int kTakeHere = 297;
inline constexpr int kTakeThere = 298;
inline constexpr int kTakeBoth = 299;
inline constexpr int kPairMissing = 300;
inline constexpr int kPairInUse = 301;
inline constexpr int kPairNotInUse = 302;
inline constexpr int kRecordings = 303; // %1 and %2: the two sides' recordings
inline constexpr int kMerge = 304;
inline constexpr int kLater = 305;
inline constexpr int kLogCopiesFolded = 306;     // a count text; %2: the folder
inline constexpr int kLogCopiesNotWritten = 307; // %1: the log
inline constexpr int kCopyMerged = 308;          // %1: the folder
inline constexpr int kMergeNotSaved = 309;
inline constexpr int kCopyUnreadable = 310; // %1: the copy
inline constexpr int kOpenedReadOnly = 311; // %1 program, %2 process, %3 machine
inline constexpr int kReadOnlyCaption = 312;
inline constexpr int kReadOnlyNoSave = 313;
inline constexpr int kNoRecording = 314;
} // namespace SyncTexts

class TMergeWnd : public QDialog {
    Q_OBJECT
public:
    TMergeWnd(QWidget* owner, const TAppLangHandler* texts, const std::string& copyName,
              std::vector<TPairDifference> differences);

    // What to keep of each difference, in their order.
    const std::vector<TMergeTake>& takes() const { return chosen; }

    // Gives the selected rows the take, as the three buttons do.
    void takeSelected(TMergeTake take);

private:
    QString text(int number) const;
    QString describe(const TPairDifference& difference, bool here) const;
    QString takeText(TMergeTake take) const;

    const TAppLangHandler* appLangHandler;
    std::vector<TPairDifference> differences;
    std::vector<TMergeTake> chosen;

    QLabel labelIntro;
    QTreeWidget tvDifferences;
    QPushButton btnTakeHere;
    QPushButton btnTakeThere;
    QPushButton btnTakeBoth;
    QPushButton btnMerge;
    QPushButton btnLater;
};
