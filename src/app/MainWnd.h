// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: shows which language file and lessons the next exercise uses, lets the user
// choose the presented language and how the exercise list is prepared, starts the exercise and
// opens the settings dialog, the exercise editor, the help and the choice of interface language.
// It owns the settings, the interface texts and the language file that exercises work on.

#include "AppIniFile.h"
#include "AppLangHandl.h"
#include "BackgroundJob.h"
#include "DaySchedule.h"
#include "ExerciseComposer.h"
#include "ExerciseHelpFunc.h"
#include "HelpWindow.h"
#include "LangFHandler.h"
#include "LangFileWatch.h"
#include "ProgressWnd.h"

#include <QActionGroup>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QTranslator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A label that shows as much of its text as fits and ends it with an ellipsis, so that a long
// list of lessons or long language names never stretch the window. text() stays complete.
class TElidingLabel : public QLabel {
public:
    using QLabel::QLabel;
    // The widest the label asks to be, in average character widths.
    void setMaxChars(int chars) { maxChars = chars; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int maxChars = 30;
};

class TExerciseDlg;
class TPracticeWnd;

// The interface texts of the main window beyond the classic ones.
namespace MainWindowTexts {
// Why Start found nothing to practise, with what to do: no lesson selected, no pair in use, the
// pairs held back by their priorities; by days, after "nothing is due", come back tomorrow, or
// the day's new pairs are used up.
inline constexpr int kNoLessonSelected = 234;
inline constexpr int kNoPairInUse = 235;
inline constexpr int kPairsHeldBack = 236;
inline constexpr int kComeBackTomorrow = 237;
inline constexpr int kNewPairsUsedUp = 238;
// The due line while its counts are being made.
inline constexpr int kCountingDue = 255;
} // namespace MainWindowTexts

// What the language file tells the main window beside the settings: the names of its lessons and,
// practising by days, the day's counts (none where the file or its log does not read).
struct TFileCount {
    std::map<int32_t, std::string> names;
    std::optional<DaySchedule::TCounts> counts;
};

class tMainWindow : public QMainWindow {
    Q_OBJECT
public:
    // places: where the running program finds and keeps its files.
    explicit tMainWindow(const DataPlaces& places, QWidget* parent = nullptr);
    // appDir holds everything, as a portable copy's program folder or a test's folder does.
    explicit tMainWindow(const std::string& appDir, QWidget* parent = nullptr);
    ~tMainWindow() override;

    // False when the settings file is missing: the program must end without showing the window.
    bool iniFound() const;
    // The program's exit status: non-zero when it ended because of a missing or unusable file.
    int exitCode() const { return failed ? 1 : 0; }

    TLangFHandler* GetLangFileHandler() { return langFileHandler.get(); }
    // Called by the exercise window when it closes after a change.
    void SplitExerciseWords();
    // The exercise window asks for every new pair which language is presented.
    bool FirstLangPresented() const { return rbtnFirstLang.isChecked(); }

    TAppIniFile* AppIniFile() { return appIniFile.get(); }
    TAppLangHandler* AppLangHandler() { return appLangHandler.get(); }
    // The exercise window; null before the first start.
    TExerciseDlg* ExerciseWindow() { return exerciseDlg.get(); }
    // The progress window; null before it was first opened.
    TProgressWnd* ProgressWindow() { return progressWnd.get(); }

    void btnExerciseRunClick();
    void mExerciseRunClick() { btnExerciseRunClick(); }
    void btnGeneralPropertyClick();
    void mExerciseGenSettingsClick() { btnGeneralPropertyClick(); }
    void btnEditExerciseClick();
    void mExerciseEditLessonsClick() { btnEditExerciseClick(); }
    // Opens the progress window for the language file and the ticked lessons.
    void btnProgressClick();
    void mExerciseProgressClick() { btnProgressClick(); }
    void mExerciseExitClick() { close(); }
    void cbNewLoadClick();
    void rbtnFirstLangClick();
    // Remembers the way of practising chosen, for the next start.
    void cbxPracticeModeChange();
    void mAppEnglishClick();
    void mAppGermanClick();
    // Makes the language of the section code the interface's, as its menu entry does.
    void ChooseAppLanguage(const std::string& code);
    // The interface language on show, as its section code ("EN", "FR").
    const std::string& AppLanguage() const { return appLanguage; }
    void btnHelpClick();
    void mHelpGeneralClick();
    void mHelpContentsClick();

    void ShowExerciseSettings();
    void UpdateControlStates();
    // Reads the names of the lessons shown and, practising by days, counts what is due today and
    // the new pairs waiting in the ticked lessons, for the label under them. Both are made beside
    // the window, from the file as it is on disk, and shown when ready; the label says meanwhile
    // that it is counting.
    void UpdateDayCounts();
    // The names or the counts are still being made, or wait for the window's first picture.
    bool Counting() const { return countWhenPainted || fileCount.busy(); }
    // Another program or a sync tool changed the language file or its log: the counts are made
    // anew from the file as it is now. Waits while a dialog is open, which recounts as it ends.
    void langFileChangedOnDisk();
    // Takes in the conflict copies a sync tool left beside the language file (see SyncOnOpen).
    void takeInConflictCopies();
    TLangFileWatch fileWatch;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void loadPictures();
    void formCreate(const DataPlaces& places);
    void formShow();
    void FormActivate() { UpdateControlStates(); }
    void formClose();
    // Words every window in the language of the code; false, with the language on show kept,
    // when the database has no such section.
    bool ApplyAppLanguage(const std::string& code);
    // The menu entries of the languages the database holds beyond English and German, each in
    // its own name.
    void addLanguageEntries();
    QAction* languageEntry(const std::string& code);
    // The help window's own words in the interface language.
    THelpTexts helpWindowTexts() const;
    // The language to start in: the one the settings hold, else the desktop's when the database
    // holds it, else English.
    std::string startLanguage() const;
    // "Lesson : 1,4,7" for the lessons shown, or text 46 with text 47 when none is shown. Lessons
    // with names show them: "Lesson : 1 – Animals, 4, 7".
    std::string lessonCaption() const;
    // The caption, and as its hint the lessons' names, which the caption may have to cut.
    void showLessonCaption();
    // Writes every setting as it stands in memory, so a change outlives a program that is killed.
    void saveSettings();
    // Ends the program without saving anything.
    void terminateProgram();
    void showLangFilePicture(const QImage& picture);
    void keepCentred();
    // Sizes the column's strut for the due line in the interface language.
    void reserveDueLine();
    QString text(int number) const;
    // Runs a user action; a data or file error ends the action with a message, not the program.
    template <typename Action> void guarded(Action action);

    // The exercise window, created at the first start and kept.
    void createExerciseWindow();
    // A new run: by days on the practice's list, or the classic one on the settings' list.
    void startExercise(std::optional<DaySchedule::TDayPractice> practice);
    void showExerciseWindow();
    // The settings of learning by days.
    DaySchedule::TOptions dayOptions() const;
    // The day's practice of the loaded language file in the presented direction.
    DaySchedule::TDayPractice prepareDay(const TLangFHandler& langFile) const;
    void startDayPractice();
    void reportLaterReviews(const DaySchedule::TDayPractice& practice);
    // Says why the exercise has nothing to practise and what to do; days: the counts of a day's
    // practice, none for the classic exercise.
    void reportNoPairs(NoPairsReason reason, const DaySchedule::TCounts* days);
    void showDayCounts();
    void closeExerciseWindow();
    bool exerciseWindowVisible() const;
    // Opens the practice window over the list in the mode chosen beside the presented language.
    void startPractice(const ArrayWordData& words);
    void refreshExerciseWindowTexts();
    // What the progress window counts: the language file, the ticked lessons, the settings.
    TProgressSource progressSource() const;
    // An open progress window counts anew after grades, settings or lessons changed, for the
    // lessons ticked in it.
    void refreshProgressWindow();
    // The modal dialogs, created for one use each.
    void runGeneralSettingsDialog();
    struct EditorOutcome {
        int modalResult;
        int changeKind;
    };
    EditorOutcome runEditExerciseDialog();

    std::unique_ptr<TAppIniFile> appIniFile;
    std::unique_ptr<TAppLangHandler> appLangHandler;
    std::unique_ptr<TLangFHandler> langFileHandler;
    std::unique_ptr<TExerciseComposer> composer;
    // Created at the first start and kept; it refers to the objects above, so it goes first.
    std::unique_ptr<TExerciseDlg> exerciseDlg;
    // Created at the first opening and kept, as the exercise window is.
    std::unique_ptr<TProgressWnd> progressWnd;
    // The window of typed, chosen and heard answers, made anew for every run.
    std::unique_ptr<TPracticeWnd> practiceWnd;
    QImage langFileBitmap;
    std::optional<QImage> defaultBitmap;
    std::string appLanguage;
    // The lessons the caption shows, and the names the language file gives them; kept so a change
    // of interface language can word it anew.
    intArray shownUnits;
    std::map<int32_t, std::string> shownNames;
    QTranslator qtTranslator;
    bool firstShowPending = false;
    bool exerciseReady = false;
    // The language file of the settings is there: its progress can be shown.
    bool langFileFound = false;
    bool terminating = false;
    bool failed = false;
    bool closed = false;
    bool cutToScreen = false;
    // What the day label shows; none while the exercise is not practised by days, or while the
    // counts are being made.
    std::optional<DaySchedule::TCounts> dayCounts;
    // The day label waits for counts under way.
    bool countingDays = false;
    // The window has been painted; until then the counts wait, to be made once it is.
    bool painted = false;
    bool countWhenPainted = false;
    // Numbers the requests for counts, so that counts the start of a practice made afresh are not
    // replaced by those of an earlier request.
    int dayCountNumber = 0;
    // The language file whose lessons' names are shown.
    std::string namesFile;
    // The logs whose reviews dated in the future were reported in this run.
    std::set<std::string> reportedLaterReviews;
    QAction* languageChecked = nullptr;

    // The form. Parents are declared before their children, so children go first.
    QWidget dlgPanel;
    QVBoxLayout dlgPanelLayout;
    QGroupBox mainBox;
    QHBoxLayout mainBoxLayout;
    QToolButton btnExerciseRun;
    QVBoxLayout panelColumn;
    QFrame panelLangFile;
    QHBoxLayout panelLangFileLayout;
    QLabel imageLangFile;
    TElidingLabel labelLangFile;
    QFrame panelUnits;
    QHBoxLayout panelUnitsLayout;
    QLabel imageUnits;
    TElidingLabel labelSelUnits;
    QLabel labelDays;
    QSpacerItem* dueLineStrut = nullptr;
    QFrame bevel1;
    QGroupBox selectLangBox;
    QVBoxLayout selectLangLayout;
    QRadioButton rbtnFirstLang;
    QRadioButton rbtnSecondLang;
    // How the pairs are practised: on the classic card, or by typing, choosing or hearing.
    QComboBox cbxPracticeMode;
    QGroupBox wordChoosBox;
    QVBoxLayout wordChoosLayout;
    QCheckBox cbNewLoad;
    QCheckBox cbResetPrio;
    QToolButton btnGeneralProperty;
    QToolButton btnEditExercise;
    QToolButton btnProgress;
    QFrame bevel2;
    QToolButton btnHelp;

    QMenu mExercise;
    QAction mExerciseRun;
    QAction mExerciseGenSettings;
    QAction mExerciseEditLessons;
    QAction mExerciseProgress;
    QAction mExerciseExit;
    QMenu mAppLanguage;
    QActionGroup appLanguageGroup;
    QAction mAppEnglish;
    QAction mAppGerman;
    // The entries after English and German, with their section codes.
    std::vector<std::pair<std::string, std::unique_ptr<QAction>>> mAppOtherLanguages;
    QMenu mHelp;
    QAction mHelpGeneral;
    QAction mHelpContents;

    // Last, so that it is gone, its work stopped, before anything its results are shown in.
    TLatestJob<TFileCount> fileCount;
};
