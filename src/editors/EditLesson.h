// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor of one lesson: its pairs as rows with a use tick, the two words and the two wave
// files, the lesson number chosen with two spin buttons and the lesson's name, sorting by either
// language and a search for the same word in the other lessons of the main window's language
// file, hearing a pair, and recordings made by speech synthesis for the sides that have none.
// Saving writes the rows into the lesson and reports whether anything changed; the language file
// itself is written by the exercise editor.

#include "AppIniFile.h"
#include "AppLangHandl.h"
#include "CSpinBox.h"
#include "LangFHandler.h"
#include "Lesson.h"
#include "ReviewLog.h"
#include "Vector.h"
#include "Word_Pear.h"

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class TMediaManager;

// The interface texts of the lesson editor beyond the classic ones.
namespace LessonEditorTexts {
// The caption and the hint of the button that takes the rows into the lesson, and the question
// before edits that were not taken over are lost.
inline constexpr int kApply = 239;
inline constexpr int kApplyHint = 240;
inline constexpr int kApplyQuestion = 241;
} // namespace LessonEditorTexts

// The name of a recording of the word: its letters in ASCII (other scripts transliterated),
// digits and '-', each run of other characters as one '_' (none at either end), at most 40
// characters, "word" when nothing is left. Without the extension.
std::string RecordingFileName(const std::string& word);

class TeditLessonDlg : public QDialog {
    Q_OBJECT
public:
    // Modal results: saved, closed with the close button, closed by the window's system menu.
    enum Result { ResultSaved = 100, ResultClosed = 101, ResultCancel = 2 };
    // The columns of a row; the pair's id travels in the tick column's data.
    enum Column { ColUse = 0, ColWord1, ColWord2, ColWave1, ColWave2, ColPicture };

    // mainLangFile is the language file the main window has loaded, searched for doubles; it may
    // be null when none is loaded.
    TeditLessonDlg(QWidget* owner, TAppLangHandler* texts, TAppIniFile* ini, TLangFHandler* mainLangFile);
    ~TeditLessonDlg() override;

    // Called once before showing. usedNbrs marks the lesson numbers other lessons hold (index =
    // number); the editor offers the free numbers from 1 to highestNbr.
    void setup(const std::string& lang1, const std::string& lang2, const TBoolVector* usedNbrs,
               int highestNbr, TLesson* lesson, bool isNew);
    // The voices of the two sides of the language file (empty for none) and the folder of the
    // language file, where recordings are written; empty while the file has never been saved.
    void setSpeech(const std::string& voice1, const std::string& voice2, const std::string& langFileFolder);
    // The language file the pairs' pictures are stored beside; empty while it has never been
    // saved, when pictures cannot be added yet.
    void setPictureFile(const std::string& langFile) { pictureLangFile = langFile; }
    // The picture references of a row, sides 1 and 2, as the save stores them.
    std::array<std::string, 2> rowPictures(int row) const;
    // Read after the result 100: something in the lesson was changed.
    bool lessonChanged() const { return changed; }
    // Read after the result 100: the pairs whose words the save changed, one rename a row, so
    // that their history follows them in the review log.
    const TRenames& renamedPairs() const { return renames; }
    // Read after the result 100: the save stored something other than the lesson held, a word
    // or wave reference retyped in other letter case included, which the change above passes
    // over. Whoever writes the lesson to a file must write it then.
    bool lessonEdited() const { return edited; }

    // The row that is selected, -1 for none.
    int selectedRow() const;
    // The id (pair slot) a row carries.
    int rowId(int row) const;
    // The lesson numbers offered by the spin box, ascending.
    const TIntVector* offeredNumbers() const { return availableNbrs.get(); }
    TSpinBox* spinBox() const { return lessonNbrSpin.get(); }

    QGroupBox* buttonBox;
    QToolButton* btnClose;
    QToolButton* btnSafe;
    QToolButton* btnAddEntry;
    QToolButton* btnDeleteEntry;
    QLabel* labelLessonNbr;
    QLineEdit* editLessonNbr;
    QToolButton* btnSpinboxUp;
    QToolButton* btnSpinboxDown;
    QLabel* labelLessonName;
    QLineEdit* editLessonName;
    QLabel* labelNbrWords;
    QLabel* labelEntryValue;
    QToolButton* btnHelp;
    QGroupBox* editBox;
    QLabel* labelWord1;
    QLineEdit* editWord1;
    QLabel* labelWord2;
    QLineEdit* editWord2;
    QLabel* labelWave1;
    QLineEdit* editWav1;
    QToolButton* btnSelectWav1;
    QLabel* labelWave2;
    QLineEdit* editWav2;
    QToolButton* btnSelectWav2;
    QPushButton* btnHear;
    QPushButton* btnMakeRecordings;
    QLabel* labelPicture;
    QLabel* picturePreview;
    QPushButton* btnAddPicture;
    QPushButton* btnPastePicture;
    QPushButton* btnRemovePicture;
    QTreeWidget* wordPearList;
    QMenu* sortMenue;
    QAction* sortItem1;
    QAction* sortItem2;
    QAction* searchLang1;
    QAction* serchLang2;

public slots:
    void formShow();
    void btnCloseClick();
    void btnSafeClick();
    void btnAddEntryClick();
    void btnDeleteEntryClick();
    void editWord1Exit();
    void editWord2Exit();
    void editWav1Exit();
    void editWav2Exit();
    void wordPearListSelectItem();
    void btnSelectWav1Click();
    void btnSelectWav2Click();
    // Plays the selected pair's two sides, each its recording or else its word spoken.
    void btnHearClick();
    // Writes a recording by speech synthesis for every side of the lesson's pairs without one
    // and fills in its wave reference.
    void btnMakeRecordingsClick();
    // The selected pair's picture, for both sides: chosen from a file, taken from the clipboard
    // (stored as PNG beside the language file), or taken away (its file stays).
    void btnAddPictureClick();
    void btnPastePictureClick();
    void btnRemovePictureClick();
    void btnSpinboxMouseDown(bool down);
    void btnSpinboxMouseUp();
    void sortItem1Click();
    void sortItem2Click();
    void searchLang1Click();
    void searchLang2Click();
    void btnHelpClick();
    // Enter in the first word field moves on to the second; Enter in the second applies the
    // pair and starts the next one.
    void editWord1Enter();
    void editWord2Enter();
    // Typing into a word field while no pair is selected starts a new pair with what was typed.
    void wordTyped(QLineEdit* field);
    // The window's close button and Escape. Like the close button of the form, with edits the
    // user is asked whether to save them, drop them or go on editing; without, the editor closes
    // and the lesson stays untouched.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void addKeys();
    void applyTexts();
    void fitColumns();
    void offerNumbers(const TBoolVector* usedNbrs, int highestNbr);
    QTreeWidgetItem* makeRow(const TWordPear& pair, int id) const;
    // Gives a row its pictures and shows whether it has one.
    static void setRowPictures(QTreeWidgetItem* item, const QString& picture1, const QString& picture2);
    // Stores a picture (a file, or an image stored as PNG) for the row, both sides; false, after
    // telling the user why, when it could not be stored.
    bool pictureFromFile(QTreeWidgetItem* item, const QString& path);
    bool pictureFromImage(QTreeWidgetItem* item, const QImage& image);
    void takeStoredPicture(QTreeWidgetItem* item, const std::optional<std::string>& reference, const QString& source);
    bool refusesPictureWithoutFolder();
    // Shows the selected row's picture, read only now: a long lesson opens without reading any.
    void showPreview();
    bool dropOnList(QEvent* event);
    // Writes the four fields into the selected row; false, after telling the user, when a
    // changed field holds a character no language file can keep (a line break).
    bool applyFields();
    bool refusesText(QLineEdit* field, const QString& text);
    // Tells the user which character the lesson's name cannot hold; false when it can be stored.
    bool refusesLessonName();
    // The editor's caption with the lesson's name as it stands in its field.
    void showTitle();
    // The four edit fields with the column each fills.
    struct FieldBinding {
        QLineEdit* field;
        int column;
    };
    std::array<FieldBinding, 4> fieldBindings() const;
    void showInField(QLineEdit* field, const QString& text);
    bool holdsEdits() const;
    bool rowsDiffer() const;
    bool confirmLeaving();
    void leave(int result);
    void updateHints();
    void updateButtons();
    void showRowCount();
    void selectRow(int row);
    void chooseWave(QLineEdit* field);
    QString storedWavePath(const QString& chosen) const;
    void sortRows(int column);
    void searchDoubles(int side);
    bool detectChange() const;
    // Makes the recordings of the row's blank sides; the failures are added to the list.
    int makeRecordings(QTreeWidgetItem* item, std::string& failures);
    std::string newRecordingPath(const std::string& word) const;
    void release(int result);

    TAppIniFile* appIniFile;
    TAppLangHandler* appLangHandler;
    TLangFHandler* mainLangFile;
    TLesson* lesson = nullptr;
    std::unique_ptr<TSpinBox> lessonNbrSpin;
    std::unique_ptr<TIntVector> availableNbrs;
    bool changed = false;
    bool edited = false;
    // Set while a refused text is being reported, so that the focus moves this causes apply
    // nothing.
    bool refusing = false;
    std::string langPairFolder;
    std::string language1;
    std::string language2;
    // The lesson's number at set-up: the search for doubles skips this lesson.
    int32_t setupNumber = -1;
    // The words of the lesson's pairs at set-up by row id; a deleted row's id leaves, so that a
    // new row given the same id is no rename.
    std::map<int, std::pair<std::string, std::string>> originalWords;
    TRenames renames;
    std::string voices[2];
    std::string recordingFolder;
    std::string pictureLangFile;
    std::unique_ptr<TMediaManager> mediaManager;
};

namespace EditLessonTesting {
// Called while recordings are made, after each pair and before the next, with the progress
// dialog and the number of pairs done; a test cancels the dialog there as a click would.
using ProgressHook = std::function<void(QProgressDialog& progress, int pairsDone)>;
void SetProgressHook(ProgressHook hook);
} // namespace EditLessonTesting
