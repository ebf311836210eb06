// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The import of a word list into the language file being edited: the file's format (guessed,
// changeable), its separator and header row or its two languages, which column is which
// language, where the pairs go, and a preview of the first rows exactly as they will go in,
// with what will be added, skipped and refused. A list that has the file's languages the other
// way round is swapped at once (and says so); one in other languages is named before anything
// is added. Importing is one edit: it happens whole, or not at all when it is cancelled.

#include "AppIniFile.h"
#include "AppLangHandl.h"
#include "ApplyImport.h"
#include "Interchange.h"
#include "LangFHandler.h"
#include "LanguageMatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QFormLayout;

// The interface texts of importing and exporting that the dialog and the language-file editor
// show.
namespace InterchangeTexts {
// "%1 is the language file being edited or its review log ..."
inline constexpr int kExportOntoEditedFile = 215;
// "%1 is a language file or a review log ..."
inline constexpr int kExportOntoStoredFile = 216;
inline constexpr int kImportOutOfMemory = 217;
// "The import stopped: %1. ..."
inline constexpr int kImportFailed = 218;
// "The list has the two languages the other way round (%1 – %2), so its columns have been
// swapped ... untick “%3”." and the same when the learner has unticked the swap.
inline constexpr int kListLanguagesSwapped = 229;
inline constexpr int kListLanguagesReversed = 230;
// "The list is for %1 – %2, but this file is for %3 – %4. ..."
inline constexpr int kListLanguagesOther = 231;
// The preview's note on a row skipped as a duplicate.
inline constexpr int kRowAlreadyInLesson = 232;
inline constexpr int kRowRepeatsEarlierRow = 233;
} // namespace InterchangeTexts

// Why an import stopped on an exception (memory running out among them), and that message
// shown: whatever a word list holds, its import ends in a message, never in the loss of the
// program and its edits.
std::string ImportFailureText(TAppLangHandler* texts, const std::exception& failure);
void ShowImportFailure(QWidget* owner, TAppLangHandler* texts, const std::exception& failure);

class TImportDlg : public QDialog {
    Q_OBJECT
public:
    // target: the lessons of the file being edited; the import goes into it when accepted.
    // source: the opened word list.
    TImportDlg(QWidget* owner, TAppLangHandler* texts, TAppIniFile* ini, TLangFHandler* target,
               const ImportSource* source);

    // The names of the two languages the list gives, after the swap; empty when it names none.
    std::string listLanguage(int side) const;
    // The two names as a language file takes them: one it cannot hold is empty, its reason
    // (the file, the name and the character) added to `refused`.
    std::pair<std::string, std::string> usableListLanguages(std::vector<std::string>& refused) const;
    // What the import did; meaningful after the dialog was accepted.
    const ImportSummary& importSummary() const { return summary; }
    // The folder a deck package's sounds and pictures are copied into: the language file's.
    void setMediaFolder(std::string folder) { mediaFolder = std::move(folder); }
    // The language file the list's pictures are copied beside, when the target is not loaded
    // from it (the lessons an editor lists); empty for a file never saved, whose pairs then refer
    // to the pictures where they are.
    void setPictureFile(std::string langFile) { pictureLangFile = std::move(langFile); }
    // The review-log lines of a deck package's reviews of the pairs imported; empty for the
    // other formats. Meaningful after the dialog was accepted.
    const std::vector<TLogLine>& importedReviews() const { return reviews; }
    // The full paths of the files the dialog made (a deck package's media, the copies of the
    // list's pictures), whether or not it was accepted: until the language file is saved with
    // the pairs, nothing refers to them.
    std::vector<std::string> madeFiles() const;

    QLabel* labelFile;
    QComboBox* cbFormat;
    QLabel* labelSeparator;
    QWidget* separatorRow;
    QComboBox* cbSeparator;
    QCheckBox* cbHeaderRow;
    QLabel* labelLanguages;
    QWidget* languageRow;
    QComboBox* cbLanguage1;
    QComboBox* cbLanguage2;
    QCheckBox* cbSwap;
    // A deck package's note type with more than two fields and the two that make a pair; hidden
    // when no type has more.
    QLabel* labelNoteType;
    QComboBox* cbNoteType;
    QLabel* labelFields;
    QWidget* fieldRow;
    QComboBox* cbField1;
    QComboBox* cbField2;
    // What the list's languages are to the file's, with an icon; hidden when there is nothing
    // to say.
    QWidget* languageMatchRow;
    QLabel* languageMatchIcon;
    QLabel* labelLanguageMatch;
    QRadioButton* rbNewLessons;
    QRadioButton* rbIntoLesson;
    QSpinBox* spinLesson;
    QTreeWidget* preview;
    QLabel* labelSummary;
    QDialogButtonBox* buttons;
    QPushButton* btnImport;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // Reads the list again with the choices shown and fills the preview and the counts.
    void refresh();
    void btnImportClick();

private:
    void buildForm();
    void showGuess(const ImportSettings& settings);
    ImportSettings chosenSettings() const;
    ApplyOptions chosenOptions() const;
    void formatChosen();
    void buildPackageRows(QFormLayout* form, QWidget* box);
    void noteTypeChosen();
    void fieldsChosen();
    // The package's note types whose fields the learner chooses.
    std::vector<const AnkiNoteType*> choosableTypes() const;
    QString packageCounts(const ImportSummary& ahead) const;
    bool placePackageMedia();
    void showList();
    LanguageSides fileLanguages() const;
    void matchListLanguages();
    void showLanguageMatch();
    void showPreview(const std::vector<ImportRow>& rows, const ApplyOptions& options);
    void fitPreviewColumns();
    void showResult();
    QString Text(int number) const;

    TAppLangHandler* appLangHandler;
    TAppIniFile* appIniFile;
    TLangFHandler* target;
    const ImportSource* source;
    ImportedList list;
    ImportSummary summary;
    // A deck package's pairs with their origins, the fields chosen, where its media go, and the
    // reviews it brought.
    AnkiImport anki;
    AnkiFieldChoice fieldChoice;
    std::string mediaFolder;
    std::string pictureLangFile;
    std::vector<TLogLine> reviews;
    bool filling = false;
    // The list's languages last compared with the file's, what they were found to be, and
    // whether the swap shown is the one that comparison made.
    std::optional<LanguageSides> matchedSides;
    LanguageMatch languageMatch = LanguageMatch::Unknown;
    bool swappedByMatch = false;
};

namespace ImportDlgTesting {
// Called with the progress dialog's count after every step of a long import; returning true
// cancels it as the Cancel button would.
void SetProgressHook(std::function<bool(size_t done)> hook);
} // namespace ImportDlgTesting
