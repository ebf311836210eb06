// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exercise window: walks through the exercise list, shows each pair on a card that flies in
// over the ground, speaks the words, reveals the answer after a delay or on request, and takes
// the learner's priority for the pair. Three timers drive it: the delay before the answer, the
// delay before the next pair, and the graphic timer of the card's flight, wipe and writing.
//
// The window is created once and shown without waiting at every start of an exercise; closing
// only hides it. Each show begins a new run through the list, each close ends it.
//
// Practising by days, the run goes through the day's list instead of the settings' one: once the
// answer is shown it waits for a grade (Again, Hard, Good, Easy; keys 1 to 4), writes it to the
// review log and brings a pair graded Again back a few cards later.

#include "AppIniFile.h"
#include "AppLangHandl.h"
#include "CardPictures.h"
#include "DaySchedule.h"
#include "GraphicOutput.h"
#include "LangFHandler.h"
#include "MMediaManager.h"
#include "Word_Pear.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class TExerciseDlg : public QWidget {
    Q_OBJECT
public:
    // firstLangPresented tells, for every new pair, whether the first language is presented (the
    // main window's choice); splitExerciseWords splits the list after a pair was withdrawn.
    TExerciseDlg(QWidget* owner, TAppLangHandler* texts, TLangFHandler* langFile, TAppIniFile* ini,
                 std::function<bool()> firstLangPresented, std::function<void()> splitExerciseWords);
    ~TExerciseDlg() override;

    // Sets every caption from the interface texts of the current language.
    void ApplyTexts();
    // The next run practises by days on this list, or, with none, the classic exercise on the
    // settings' list. Set before the window shows.
    void SetDayPractice(std::optional<DaySchedule::TDayPractice> practice);
    const std::optional<DaySchedule::TDayPractice>& DayPractice() const { return dayPractice; }
    // The list the run goes through.
    ArrayWordData& Words();

    enum RunState : int32_t { Running = 1, Stopped = 2, Finished = 3 };
    enum ExerciseStep : int32_t {
        WaitStart,
        NextPair,
        ShowCard,
        AskQuestion,
        RevealAnswer,
        AnswerShown,
        // Practising by days: the answer is shown and the run waits for its grade.
        AwaitGrade,
        ExerciseEnd
    };

    // Event handlers, public so that tests drive the timers by calling their handlers.
    void formShow();
    void formActivate();
    // Takes up the settings as they are now: the mode (a running exercise switches between
    // automatic and manual at once), the delays and the pace of the letters. The main window
    // calls it when the settings change while the window is open.
    void TakeUpSettings();
    void formCloseQuery();
    // True when the key was one the window acts on. The digits choose the priority of the pair
    // on the card, as a click on its button does.
    bool formKeyDown(int key);
    void btnRunClick();
    void btnStopClick();
    void btnNextClick();
    void timerPresentDelayTimer();
    void timerAnswerDelayTimer();
    void timerGraphicTimer();
    void rbPrioClick(int priority);
    // grade is 1 (Again) to 4 (Easy).
    void btnGradeClick(int grade);
    void exerciseListSelectItem();

    // The state of the run, read by the tests.
    int32_t currentIndex = -1;
    TWordPear currentPair;
    // The voices of the card's presented word and of its answer (empty for none).
    std::string presentedVoice;
    std::string answerVoice;
    RunState runState = Stopped;
    int32_t autoMode = 0;
    ExerciseStep exerciseStep = WaitStart;
    bool presentTimerWasOn = false;
    bool answerTimerWasOn = false;
    bool graphicTimerWasOn = false;
    bool langFileChanged = false;
    bool cardFlying = false;
    std::unique_ptr<TMediaManager> mediaManager;
    uint8_t writeLine = 1;
    bool writeAtOnce = true;
    bool firstCard = true;
    bool cardWiping = false;
    // A word is being written letter by letter on writeLine.
    bool letterWriting = false;

    TGraphicOutput& graphicOutput() { return graphic; }
    // The card picture chosen for the resolution at creation.
    const QImage& chosenCardPicture() const { return cardPicture; }
    // The resolution the card is drawn for: the screen's, half as much again for the larger card
    // font.
    int CardResolution() const;
    int cardResolutionInUse() const { return cardPpi; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    // The ground and the table over it at the size of the card's resolution.
    void SizeGround();
    // Sets the card up for a showing of the window, plain in a high-contrast palette.
    void InitCard();
    // Takes up a card font size changed in the settings: the card's resolution, its picture and
    // the ground's size. False when it has not changed.
    bool TakeCardResolution();
    void SaveWithdrawals();
    // Takes the entry's pair out of use in the file in memory, or gives it back its marks.
    void WithdrawPair(const rWordData& entry);
    void TakeBackWithdrawal(const rWordData& entry);
    bool TakeUpFileOnDisk(const std::string& path);
    void Advance();
    void ResetExercise();
    void ClearCurrentPair();
    void LoadCurrentPair();
    // Whether the words of the first language are the ones presented on the card.
    bool FirstLanguagePresented() const;
    void AddTableRow();
    void SpeakPresented();
    // Plays the card's side on the line (1 the presented word, 2 the answer).
    bool PlayVoice(int line);
    void ShowStateLabels(int32_t index);
    void ShowModeLabel();
    void PauseTimers();
    void ResumeTimers();
    void StartDelay(QTimer& timer, int intervalMs, bool& timerWasOn);
    void UpdatePriorityButtons();
    void ShowPriority();
    void FlyCard();
    void CardLanded();
    void WriteLine(int line, bool atOnce);
    void FinishLetterWriting();
    void WipeCard();
    void CardWiped();
    // Ends the wipe and the flight under way at once, with what follows each.
    void FinishMotion();
    // The interval of the answer's letters: the learner's pace when it is written slowly.
    int AnswerLetterMs() const;
    void EnterAutomaticMode();
    void EnterManualMode();
    void UpdateButtons();
    void ShowTable();
    void EndOfExercise();
    // The grade buttons' captions; while they wait for the grade, with the interval each would
    // give the pair on the card.
    void ShowGradeCaptions();
    // The days until the pair on the card comes again after each grade; none while no pair waits
    // for its grade.
    std::optional<std::array<int, 4>> GradeDays();
    // Lets screen readers read the word of the line, whose writing starts, and announces it.
    void SpeakCardLine(int line);
    // After the grade (or a retirement): the next pair, or the end.
    void GoOnAfterGrade();
    // Writes the grade to the log and to the pair's reviews.
    void RecordGrade(const rWordData& entry, int grade);

    rWordData* CurrentEntry();
    const std::string& LineText(int line) const;
    // Gives the card the column for its pair's picture (or none), and shows the picture there
    // when it comes with the presented word.
    void PrepareCardPicture();
    // Shows the picture of the card's pair, the presented side's or the answer's first; a file
    // that cannot be shown leaves a note in its place.
    void ShowCardPicture(bool answerFirst);
    QString Text(int number) const;
    bool TableVisible() const;

    TAppIniFile* appIniFile;
    TLangFHandler* langFileHandler;
    TAppLangHandler* appLangHandler;
    // The voices of the language file's first and second language, found when the window shows.
    std::string fileVoices[2];
    // The languages of the file's first and second language as screen readers name them ("de").
    QString fileLanguages[2];
    std::function<bool()> firstLangPresented;
    std::function<void()> splitExerciseWords;
    std::optional<DaySchedule::TDayPractice> dayPractice;
    // When the card on the ground was presented, by the day clock.
    double presentedAt = 0;
    // A log that refused a grade is reported once a run.
    bool logFailureShown = false;
    // The use and drawn marks of the pairs withdrawn in this run, by lesson and pair number, as
    // they were before the withdrawal.
    std::map<std::pair<int32_t, int32_t>, std::pair<bool, bool>> marksBeforeWithdrawal;

    // Counts the shows and closes: an operation that let window events run checks it to find
    // out whether the run it belongs to ended in the meantime.
    uint64_t runGeneration = 0;
    // Counts the steps done, so that a step whose voice let the user step on knows it.
    uint64_t stepSerial = 0;
    bool runOpen = false;
    // Counts the pairs put on the card (and the emptyings of the card), so that a voice that let
    // window events run knows whether its pair is still the one on the card.
    uint64_t pairSerial = 0;
    // The delays the settings asked for at the last activation; a delay gets its interval when
    // it starts, so that an activation never retimes one that runs.
    int presentDelayMs = 0;
    int answerDelayMs = 0;
    // The answer's letter interval the settings gave at the last take-up.
    int answerLetterMs = 0;

    int cardPpi = 96;
    QImage groundPicture;
    QImage cardPicture;

    // The form. Containers are declared before their contents, which therefore go first.
    QGridLayout formLayout;
    QGroupBox btnBox;
    QHBoxLayout btnLayout;
    QToolButton btnRun;
    QToolButton btnStop;
    QToolButton btnNext;
    TGraphicOutput graphic;
    TCardPictures cardPictures;
    QTreeWidget exerciseList;
    QGroupBox stateBox;
    QGridLayout stateLayout;
    QLabel labelMode;
    QLabel modeValue;
    QLabel labelState;
    QLabel stateValue;
    QLabel labelWNbr;
    QLabel wNbrValue;
    QGroupBox prioBox;
    QVBoxLayout prioLayout;
    std::array<QRadioButton, 10> rbPrio;
    QGroupBox gradeBox;
    QHBoxLayout gradeLayout;
    std::array<QPushButton, 4> btnGrade;
    QTimer timerPresentDelay;
    QTimer timerAnswerDelay;
    QTimer timerGraphic;
};
