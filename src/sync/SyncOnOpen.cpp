// SPDX-License-Identifier: GPL-3.0-or-later
#include "SyncOnOpen.h"

#include "ConflictCopies.h"
#include "Errors.h"
#include "GeneralUtil.h"
#include "InterfaceLanguage.h"
#include "LangMerge.h"
#include "LogFold.h"
#include "MergeWnd.h"
#include "QtText.h"
#include "ReviewLog.h"

#include <QDir>
#include <QFileInfo>

namespace SyncOnOpen {

namespace {

// Gives the path with the platform's separators, for messages shown to the learner.
QString Native(const std::string& path) {
    return QDir::toNativeSeparators(toQ(path));
}

// Gives the "merged" folder beside the file, which the messages name as the place where moved
// copies are.
QString MergedFolderOf(const std::string& path) {
    return QDir::toNativeSeparators(QFileInfo(toQ(path)).absoluteDir().filePath(QStringLiteral("merged")));
}

void Tell(QWidget* owner, const TAppLangHandler* texts, const QString& message, int icon) {
    // The title is interface text 0; the last argument is true only for warnings.
    ShowMessageBox(texts->GetText(0), fromQ(message), icon, MB_OK, owner, icon == MB_ICONWARNING);
}

// Returns true only when copies were found and the log was written. An exception from FoldCopies
// becomes a warning that names the log, with the exception's message on a second line.
bool FoldLog(QWidget* owner, const TAppLangHandler* texts, const std::string& langFilePath) {
    const std::string log = ReviewLog::PathFor(langFilePath);
    LogFold::TFolded folded;
    try {
        folded = LogFold::FoldCopies(langFilePath);
    } catch (const std::exception& e) {
        Tell(owner, texts,
             toQ(texts->GetText(SyncTexts::kLogCopiesNotWritten)).arg(Isolated(Native(log))) + "\n" +
                 toQ(e.what()),
             MB_ICONWARNING);
        return false;
    }
    // Without copies there is nothing to say, and the function returns false.
    if (folded.copies == 0)
        return false;
    if (!folded.written) {
        Tell(owner, texts, toQ(texts->GetText(SyncTexts::kLogCopiesNotWritten)).arg(Isolated(Native(log))),
             MB_ICONWARNING);
        return false;
    }
    // The count text is given the number of copies found, not the number moved.
    Tell(owner, texts,
         toQ(texts->GetCountText(SyncTexts::kLogCopiesFolded, int64_t(folded.copies)))
             .arg(Isolated(MergedFolderOf(log))),
         MB_ICONINFORMATION);
    return true;
}

// Offers one copy of the file for merging; true when the merge was saved.
bool MergeCopy(QWidget* owner, const TAppLangHandler* texts, const std::string& langFilePath,
               const std::string& copy) {
    TLangFHandler here;
    TLangFHandler there;
    try {
        // If the language file itself does not load, nothing is shown; only a copy that fails to
        // load gets a warning.
        if (!here.load(langFilePath))
            return false;
        if (!there.load(copy)) {
            Tell(owner, texts, toQ(texts->GetText(SyncTexts::kCopyUnreadable)).arg(Isolated(Native(copy))),
                 MB_ICONWARNING);
            return false;
        }
    } catch (const std::exception& e) {
        Tell(owner, texts,
             toQ(texts->GetText(SyncTexts::kCopyUnreadable)).arg(Isolated(Native(copy))) + "\n" +
                 toQ(e.what()),
             MB_ICONWARNING);
        return false;
    }
    std::vector<TPairDifference> differences = LangMerge::Differences(here, there);
    if (differences.empty()) {
        // The same pairs: nothing to choose, the copy only moves aside.
        ConflictCopies::MoveToMerged(copy);
        return false;
    }
    // Only the copy's file name is shown. The window gets its own copy of differences, and the
    // local one is kept for SaveMerged, which pairs it with takes() in the same order.
    TMergeWnd window(owner, texts, fromQ(QFileInfo(toQ(copy)).fileName()), differences);
    // Choosing Later or closing the window leaves the copy where it is, so it is offered again at
    // the next opening.
    if (RunDialog(window) != QDialog::Accepted)
        return false;
    if (!LangMerge::SaveMerged(here, langFilePath, copy, differences, window.takes())) {
        Tell(owner, texts, toQ(texts->GetText(SyncTexts::kMergeNotSaved)), MB_ICONWARNING);
        return false;
    }
    Tell(owner, texts, toQ(texts->GetText(SyncTexts::kCopyMerged)).arg(Isolated(MergedFolderOf(copy))),
         MB_ICONINFORMATION);
    return true;
}

} // namespace

bool TakeInConflictCopies(QWidget* owner, const TAppLangHandler* texts, const std::string& langFilePath) {
    // The log's copies are folded before any copy of the file is offered.
    bool changed = FoldLog(owner, texts, langFilePath);
    for (const std::string& copy : ConflictCopies::Of(langFilePath))
        changed = MergeCopy(owner, texts, langFilePath, copy) || changed;
    return changed;
}

} // namespace SyncOnOpen
