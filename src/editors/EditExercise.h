// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor of language files and of what the exercise uses: new, open, save and save-as of a
// language file, its two language names and the voices that speak them, its lessons (new, edit
// through the lesson editor, delete), the ticks that select lessons for the exercise and the
// largest exercise size.
// Accepting stores the choice in the settings and tells the main window, through the change
// kind, what it has to rebuild.

#include "AppIniFile.h"
#include "AppLangHandl.h"
#include "LangFHandler.h"
#include "LangFileLock.h"
#include "Lesson.h"
#include "ReviewLog.h"
#include "Vector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

class TeditLessonDlg;
class TImportDlg;

// The interface texts of the exercise editor beyond the classic ones.
namespace ExerciseEditorTexts {
// The lines of the question to save that name what changed: "Changed lessons: %1", "Deleted
// lessons: %1".
inline constexpr int kChangedLessons = 242;
inline constexpr int kDeletedLessons = 243;
} // namespace ExerciseEditorTexts

class TEditExerciseDlg : public QDialog {
    Q_OBJECT
public:
    // What happened to the language file since the dialog opened; only Modified asks to save.
    enum ModifiedState { Fresh, Saved, Modified, Opened };
    enum Result { ResultOk = 1, ResultCancel = 2 };
    // The highest lesson number the lesson editor offers.
    static constexpr int kHighestLessonNbr = 100;
    static constexpr int kMaxWordsLimit = 500;

    // mainLangFile is only handed on to the lesson editor for its search of doubles.
    TEditExerciseDlg(QWidget* owner, TAppLangHandler* texts, TAppIniFile* ini, TLangFHandler* mainLangFile);

    // Read by the main window after the dialog has ended: one of ExerciseChangeKind (4 to 8).
    int changeKind() const { return kind; }

    ModifiedState modifiedState() const { return state; }
    bool isNewLangFile() const { return newLangFile; }
    // Another program's editor holds the file being edited: it cannot be saved under its name.
    bool isReadOnly() const { return readOnly; }
    // The full path of the language file being edited; may be empty.
    const std::string& currentLangFileName() const { return curLangFileName; }
    // The smallest lesson number from 1 upwards that no lesson of the list holds.
    int32_t nextFreeLessonNbr() const;
    // The lesson of the list entry at the row.
    TLesson* lessonAt(int row) const;
    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);
    int selectedRow() const;
    void selectRow(int row);
    // The voice the choice of side 1 or 2 shows: the stored one, else the one found from the
    // language name; empty for none.
    std::string shownVoice(int side) const;

    QGroupBox* buttonBox;
    QToolButton* btnClose;
    QToolButton* btnSave;
    QToolButton* btnOpenLangFile;
    QToolButton* btnNewLangFile;
    QToolButton* btnSaveLangFile;
    QToolButton* btnSaveLangfileAs;
    QToolButton* btnEditLesson;
    QToolButton* btnNewLesson;
    QToolButton* btnDeleteLesson;
    QToolButton* btnImport;
    QToolButton* btnExport;
    QToolButton* btnHelp;
    QGroupBox* exerciseBox;
    QGroupBox* availableLessonBox;
    QTreeWidget* lessonList;
    QGroupBox* fileNameBox;
    QLabel* labelFile;
    QLineEdit* editFileName;
    QLabel* labelLang1;
    QLineEdit* editLang1;
    QLabel* labelLang2;
    QLineEdit* editLang2;
    QComboBox* cbVoice1;
    QComboBox* cbVoice2;
    // The file compares typed answers its own way, not as the general settings say.
    QCheckBox* cbOwnComparison;
    QCheckBox* cbFileIgnoreCase;
    QCheckBox* cbFileIgnoreAccents;
    QCheckBox* cbFileIgnorePunctuation;
    QGroupBox* wordBox;
    QLabel* labelMaxWords;
    QLineEdit* editMaxWords;
    QWidget* upDownMaxWords;
    QToolButton* upDownMaxWordsUp;
    QToolButton* upDownMaxWordsDown;
    QLabel* labelTotalWords;
    QLabel* labelValueTotalWords;
    QGroupBox* lessonBox;
    QLabel* labelNbrWords;
    QLabel* labelValueNbrWords;
    QLabel* labelUsedWords;
    QLabel* labelValueUsedWords;

public slots:
    void formShow();
    void btnCloseClick();
    void btnSaveClick();
    void btnNewLangFileClick();
    void btnOpenLangFileClick();
    void btnSaveLangFileClick();
    void btnSaveLangfileAsClick();
    void editLang1Exit();
    void editLang2Exit();
    // The user chose the entry at the index for side 1 or 2: the file stores this choice.
    void voiceChosen(int side, int index);
    // The user changed the file's own comparison of typed answers: the file stores it.
    void comparisonChosen();
    void btnNewLessonClick();
    void btnEditLessonClick();
    void btnDeleteLessonClick();
    // Pairs of another program's word list into lessons of this file, as one edit.
    void btnImportClick();
    // The ticked lessons (all when none is ticked) as a word list for other programs.
    void btnExportClick();
    void lessonListDblClick();
    void lessonListClick();
    void editMaxWordsExit();
    // One step of the up-down arrows, wrapping between 1 and 500.
    void upDownMaxWordsClick(bool up);
    void btnHelpClick();
    // Escape and the title bar's close button: with changes to the file, the question of
    // accepting; Yes saves and closes as accepting does, No closes as the close button does.
    void reject() override;

protected:
    // Shows the lesson editor modally and returns its result; tests replace it to script the
    // editor instead of blocking on it.
    virtual int runLessonEditor(TeditLessonDlg& editor);
    // The same for the import dialog.
    virtual int runImportDialog(TImportDlg& dialog);
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void addKeys();
    // Ctrl+S: saves the file, under a name first when it is new.
    void saveByKey();
    void applyTexts();
    void setFileNameField(const std::string& path, bool showHint);
    void clearFileNameField();
    void fileNameFromLanguages();
    QString langPairFolderName() const;
    std::unique_ptr<TLangFHandler> readLangFile(const std::string& fileName);
    // Takes the lock of the file being edited; without it the file is edited read-only.
    void holdLangFile();
    // Says once which program holds the file being edited.
    void tellReadOnly();
    // The holder of a file's lock as the messages name it.
    QString lockHolderText(int textNumber) const;
    // Lists the file's lessons, ticked as the learner selected them for the exercise; a file
    // without such a selection has every lesson with pairs in use ticked.
    void listLessons(bool learnersSelection);
    void reportLoadFailure(const std::string& fileName, const std::string& detail);
    QTreeWidgetItem* addEntry(std::shared_ptr<TLesson> lesson, bool ticked);
    QString captionOf(const TLesson& lesson) const;
    // The lines naming the lessons changed and deleted since the file was last written, each
    // after a line break; empty when none.
    std::string lessonChangesText() const;
    // After the file was written (or deleted): nothing it holds is unsaved any more.
    void noteWritten();
    void sortList();
    void clearList();
    void resetUsedLessonNbrs();
    void showCounts(const TLesson* lesson);
    void showTotalCount();
    void showCountsForFirst();
    void updateButtons();
    void editLesson(bool isNew);
    bool writeLangFile(const std::string& target);
    void writeRenames(const std::string& target);
    void writeImportedReviews(const std::string& target);
    std::string packageMediaFolder(const std::string& packagePath) const;
    void copyReviewLog(const std::string& from, const std::string& to);
    bool keepUnreadFile(const std::string& target);
    std::string unreadFileCopyName(const std::string& target) const;
    void takeRenames(TRenames renames);
    bool keepOtherVersion(const std::string& target);
    bool saveLangFile();
    bool saveLangFileAs();
    bool saveChanges();
    bool mayLeaveFile();
    void noteRenamedFile();
    int askToSave();
    int askBeforeLeaving();
    void finishAccepting(int32_t maxWords);
    bool readMaxWords(int32_t& value) const;
    void rejectMaxWords();
    void languageExit(QLineEdit* field, QLineEdit* other);
    // Tells the user which character the language name cannot hold; false when it can be stored.
    bool refusesLanguageName(const QString& name);
    // Why the last save of the file wrote nothing, as the message shows it.
    std::string saveFailureText() const;
    void fillVoiceChoice(QComboBox* choice);
    QComboBox* voiceChoice(int side) const;
    void showVoice(int side);
    void showVoices();
    // Shows the file's own comparison of typed answers, or the general one it follows.
    void showComparison();
    void refocus(QLineEdit* field);
    std::string storedLangFileName() const;
    // The lessons of the list and the language names in a handler of their own.
    std::unique_ptr<TLangFHandler> listedLessons() const;
    void takeImportedLessons(const TLangFHandler& imported, const TImportDlg& dialog);
    void removeImportedFiles();

    TAppIniFile* appIniFile;
    TAppLangHandler* appLangHandler;
    TLangFHandler* mainLangFile;
    std::unique_ptr<TLangFHandler> langFileHandler;
    // Pairs whose words the lesson editor changed, for the review log once the file is saved:
    // the changes of all lesson edits since the last save as one mapping.
    TRenames pendingRenames;
    // The reviews a deck package brought with its pairs, for the review log once the file is saved.
    std::vector<TLogLine> pendingReviews;
    // The files imports made (copied media and pictures) since the file was last written:
    // removed when their pairs are let go of unsaved.
    std::vector<std::string> importedFiles;
    std::string curLangFileName;
    // The file the settings named when the dialog opened, when it exists but did not load.
    std::string unreadFileName;
    bool newLangFile = false;
    ModifiedState state = Fresh;
    std::unique_ptr<TBoolVector> usedLessonNbrs;
    std::unique_ptr<TBoolVector> changedLessons;
    intArray initialUnits;
    int kind = 4;
    // The file has no selection of the learner's (it is new, or opened here but not the one the
    // settings name): each lesson with pairs in use is ticked as it comes into the list.
    bool selectAllLessons = false;
    // The lessons deleted since the file was last written that it held then, as the question to
    // save names them.
    std::vector<std::string> deletedLessons;
    // The lock of the file being edited, while no other program holds it.
    TLangFileLock fileLock;
    bool readOnly = false;
    bool readOnlyTold = false;
    // Set while the dialog itself gives a field the focus back, so that the field it takes the
    // focus from does not answer with a beep of its own.
    bool refocusing = false;
};
