// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The general settings of the exercise: manual or automatic presentation and its delay, how the
// presented word is given, whether the solution is spoken and written letter by letter (at what
// pace) and after what delay, whether the exercise table is shown and whether words without a
// recording are spoken by speech synthesis, and whether the exercise is practised by days (each
// answer graded, every pair scheduled by a memory model) with the desired retention and the new
// pairs a day, and how typed answers are compared. Saving writes the values into the settings
// object in memory; an open exercise window takes them up at once.

#include "AppIniFile.h"
#include "AppLangHandl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QWidget>
#include <string>

// The interface texts of the dialog beyond the classic ones.
namespace PropertyTexts {
// The names of the two delays and of the letters' pace, each shown before its value.
inline constexpr int kNextPairAfter = 220;
inline constexpr int kSolutionAfter = 221;
inline constexpr int kTimePerLetter = 222;
// The hint of the pace's slider.
inline constexpr int kTimePerLetterHint = 223;
} // namespace PropertyTexts

class TDlgProperty : public QDialog {
    Q_OBJECT
public:
    TDlgProperty(QWidget* owner, TAppLangHandler* texts, TAppIniFile* ini);

    // The selected item of the voice group, -1 when none is selected.
    int voicePresentIndex() const;
    void setVoicePresentIndex(int index);

    QWidget* btnPanel;
    QToolButton* btnClose;
    QToolButton* btnSave;
    QToolButton* btnHelp;
    QGroupBox* presentBox;
    QRadioButton* rbManualPresent;
    QRadioButton* rbAutoPresent;
    QSlider* trbDelayPresent;
    QLabel* labelPresentDelay;
    QGroupBox* rbVoicePresent;
    QButtonGroup* voiceItems;
    QGroupBox* answerBox;
    QCheckBox* cbVoice;
    QCheckBox* cbLetter;
    QSlider* trbMsPerLetter;
    QLabel* labelMsPerLetter;
    QSlider* trbDelayAnswer;
    QLabel* labelAnswerDelay;
    QGroupBox* generalBox;
    QCheckBox* cbShowTable;
    QCheckBox* cbSpeakWithoutRecording;
    QCheckBox* cbReduceMotion;
    QCheckBox* cbPictureWithAnswer;
    QCheckBox* cbLargeCardFont;
    // How typed answers are compared where the language file does not say.
    QGroupBox* typedBox;
    QCheckBox* cbIgnoreCase;
    QCheckBox* cbIgnoreAccents;
    QCheckBox* cbIgnorePunctuation;
    QGroupBox* daysBox;
    QCheckBox* cbScheduleByDays;
    QLabel* labelRetention;
    QSpinBox* spinRetention;
    QLabel* labelNewPairs;
    QSpinBox* spinNewPairs;

public slots:
    void btnSaveClick();
    void btnCloseClick();
    void btnHelpClick();
    void rbAutoPresentClick();
    void rbManualPresentClick();
    void trbDelayPresentChange();
    void trbDelayAnswerChange();
    void trbMsPerLetterChange();
    void cbLetterClick();
    void cbScheduleByDaysClick();

protected:
    // Enter saves the settings and closes, as in every dialog; on a button it runs that button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildForm();
    void applyTexts();
    void loadSettings();
    void updateEnabling();
    void showDelay(QLabel* label, const std::string& text, int seconds);

    TAppIniFile* appIniFile;
    TAppLangHandler* appLangHandler;
    std::string presentDelayText = "Delay";
    std::string answerDelayText = "Delay";
    std::string msPerLetterText = "Time per letter";
};
