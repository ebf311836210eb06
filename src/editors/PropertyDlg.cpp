// SPDX-License-Identifier: GPL-3.0-or-later
#include "PropertyDlg.h"

#include "AccessTexts.h"
#include "EditorCommon.h"
#include "GeneralUtil.h"
#include "PictureTexts.h"
#include "PracticeTexts.h"
#include "QtText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Builds the seconds slider that both delays use: twenty positions from 1 to 20, one tick at each,
// and a page step of 1 so PageUp and PageDown move one second like the arrow keys. It opens at 5
// until loadSettings sets it. The time-per-letter slider starts from this one and then replaces
// its range, steps and value.
QSlider* makeDelaySlider(QWidget* parent, const char* name) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(1, 20);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBothSides);
    slider->setTickInterval(1);
    slider->setValue(5);
    slider->setMinimumWidth(180);
    return slider;
}

// A slider under the choice it belongs to, with the label that names it and shows its value
// above it.
QVBoxLayout* sliderUnder(QLabel* label, QSlider* slider) {
    // Zero spacing keeps the label tight on top of its slider. The buddy link lets the label's
    // shortcut move focus to the slider.
    auto* layout = new QVBoxLayout;
    layout->setSpacing(0);
    // Indented like the text of a check box or radio button, so it reads as part of that choice.
    layout->setContentsMargins(label->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                                   label->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing),
                               0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(slider);
    label->setBuddy(slider);
    return layout;
}

} // namespace

// The order of these steps matters. buildForm makes every widget with English placeholder texts.
// applyTexts puts in the interface texts and stores the delay captions, and showDelay needs those
// captions before loadSettings refreshes the labels; reversed, the labels would lose their
// captions. The size is fitted to the translated texts before the settings are loaded.
TDlgProperty::TDlgProperty(QWidget* owner, TAppLangHandler* texts, TAppIniFile* ini)
    : QDialog(owner, kDialogFlags), appIniFile(ini), appLangHandler(texts) {
    buildForm();
    // The dialog always keeps the size it is given, whatever the fitting finds.
    SetSysMenuItemState(this, 2, true);
    applyTexts();
    // Sizes the dialog to its content first, so the fitting to the screen starts from the size the
    // texts and layouts need.
    adjustSize();
    FitFormToScreen(this, true, true, true);
    loadSettings();
    // The dialog opens with its first choice focused, so keys (F1 for the help above all) work at
    // once, before any control has been clicked.
    (rbAutoPresent->isChecked() ? rbAutoPresent : rbManualPresent)->setFocus();
}

// The window is a row of picture buttons, then two boxes side by side (presentation and solution),
// then two more (general and typed answers), then the day-learning box across the full width.
// Every text set here is replaced in applyTexts.
void TDlgProperty::buildForm() {
    setObjectName("DlgProperty");
    setWindowTitle("General settings - exercise");
    // The pictures are shipped data.
    const std::string& pictureDir = appIniFile->shippedDir;

    btnPanel = new QWidget(this);
    btnPanel->setObjectName("btnPanel");
    btnClose = MakeImageButton(btnPanel, "btnClose", pictureDir, "editor_close", QStyle::SP_DialogCloseButton);
    btnSave = MakeImageButton(btnPanel, "btnSave", pictureDir, "editor_save", QStyle::SP_DialogSaveButton);
    btnHelp = MakeImageButton(btnPanel, "btnHelp", pictureDir, "editor_help", QStyle::SP_DialogHelpButton);
    auto* panelLayout = new QHBoxLayout(btnPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(btnClose);
    panelLayout->addWidget(btnSave);
    panelLayout->addStretch(1);
    panelLayout->addWidget(btnHelp);

    // Manual and Automatic share the same parent, so Qt makes them exclusive without a button
    // group. Automatic starts checked.
    presentBox = new QGroupBox(" Presentation ", this);
    presentBox->setObjectName("presentBox");
    rbManualPresent = new QRadioButton("Manual", presentBox);
    rbManualPresent->setObjectName("rbManualPresent");
    rbAutoPresent = new QRadioButton("Automatic", presentBox);
    rbAutoPresent->setObjectName("rbAutoPresent");
    rbAutoPresent->setChecked(true);
    trbDelayPresent = makeDelaySlider(presentBox, "trbDelayPresent");
    labelPresentDelay = new QLabel("Delay : ", presentBox);
    labelPresentDelay->setObjectName("labelPresentDelay");
    rbVoicePresent = new QGroupBox(" Voice output ", presentBox);
    rbVoicePresent->setObjectName("rbVoicePresent");
    // The group's ids 0, 1 and 2 follow the order of itemNames. voicePresentIndex returns this id,
    // and it is the value stored in the settings.
    voiceItems = new QButtonGroup(rbVoicePresent);
    auto* voiceLayout = new QVBoxLayout(rbVoicePresent);
    const char* const itemNames[] = {"Voice OFF", "Voice without text", "Voice and text"};
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(itemNames[i], rbVoicePresent);
        item->setObjectName(QString("rbVoicePresent%1").arg(i));
        voiceItems->addButton(item, i);
        voiceLayout->addWidget(item);
    }
    // Voice off is the default until loadSettings chooses from the stored value.
    voiceItems->button(0)->setChecked(true);
    auto* presentLayout = new QVBoxLayout(presentBox);
    presentLayout->addWidget(rbManualPresent);
    presentLayout->addWidget(rbAutoPresent);
    presentLayout->addLayout(sliderUnder(labelPresentDelay, trbDelayPresent));
    presentLayout->addWidget(rbVoicePresent);
    presentLayout->addStretch(1);

    answerBox = new QGroupBox(" Solution ", this);
    answerBox->setObjectName("answerBox");
    cbVoice = new QCheckBox("Voice output ON", answerBox);
    cbVoice->setObjectName("cbVoice");
    cbLetter = new QCheckBox("Letter by Letter", answerBox);
    cbLetter->setObjectName("cbLetter");
    // Built as a delay slider so it keeps the same look. Its range, steps and value are then
    // replaced with the letter-timing limits from the settings class.
    trbMsPerLetter = makeDelaySlider(answerBox, "trbMsPerLetter");
    // Twenty steps of 50 ms, as the delays have twenty steps of a second.
    trbMsPerLetter->setRange(TAppIniFile::kLeastMsPerLetter, TAppIniFile::kMostMsPerLetter);
    trbMsPerLetter->setSingleStep(TAppIniFile::kLeastMsPerLetter);
    trbMsPerLetter->setPageStep(TAppIniFile::kLeastMsPerLetter);
    trbMsPerLetter->setTickInterval(TAppIniFile::kLeastMsPerLetter);
    trbMsPerLetter->setValue(TAppIniFile::kDefaultMsPerLetter);
    labelMsPerLetter = new QLabel("Time per letter : ", answerBox);
    labelMsPerLetter->setObjectName("labelMsPerLetter");
    trbDelayAnswer = makeDelaySlider(answerBox, "trbDelayAnswer");
    labelAnswerDelay = new QLabel("Delay : ", answerBox);
    labelAnswerDelay->setObjectName("labelAnswerDelay");
    // The solution box holds the answer delay, the voice and letter-by-letter checks, and the
    // time-per-letter slider. The time-per-letter slider is only enabled when letter-by-letter is
    // ticked.
    auto* answerLayout = new QVBoxLayout(answerBox);
    // The delay says when the solution comes, so it stands first; how it comes follows.
    answerLayout->addLayout(sliderUnder(labelAnswerDelay, trbDelayAnswer));
    answerLayout->addWidget(cbVoice);
    answerLayout->addWidget(cbLetter);
    answerLayout->addLayout(sliderUnder(labelMsPerLetter, trbMsPerLetter));
    answerLayout->addStretch(1);

    // These check boxes and the typed-answer ones have no handlers. They are read only when Save
    // is clicked.
    generalBox = new QGroupBox(" General ", this);
    generalBox->setObjectName("generalBox");
    cbShowTable = new QCheckBox("Show exercise Table", generalBox);
    cbShowTable->setObjectName("cbShowTable");
    cbShowTable->setChecked(true);
    cbSpeakWithoutRecording = new QCheckBox("Speak words without a recording", generalBox);
    cbSpeakWithoutRecording->setObjectName("cbSpeakWithoutRecording");
    cbSpeakWithoutRecording->setChecked(true);
    cbReduceMotion = new QCheckBox("Reduce motion", generalBox);
    cbReduceMotion->setObjectName("cbReduceMotion");
    cbPictureWithAnswer = new QCheckBox("Show pictures with the answer", generalBox);
    cbPictureWithAnswer->setObjectName("cbPictureWithAnswer");
    cbLargeCardFont = new QCheckBox("Larger card font", generalBox);
    cbLargeCardFont->setObjectName("cbLargeCardFont");
    auto* generalLayout = new QVBoxLayout(generalBox);
    generalLayout->addWidget(cbShowTable);
    generalLayout->addWidget(cbSpeakWithoutRecording);
    generalLayout->addWidget(cbPictureWithAnswer);
    generalLayout->addWidget(cbReduceMotion);
    generalLayout->addWidget(cbLargeCardFont);

    typedBox = new QGroupBox(" Typed answers ", this);
    typedBox->setObjectName("typedBox");
    cbIgnoreCase = new QCheckBox("Ignore case", typedBox);
    cbIgnoreCase->setObjectName("cbIgnoreCase");
    cbIgnoreAccents = new QCheckBox("Ignore accents and other marks", typedBox);
    cbIgnoreAccents->setObjectName("cbIgnoreAccents");
    cbIgnorePunctuation = new QCheckBox("Ignore punctuation", typedBox);
    cbIgnorePunctuation->setObjectName("cbIgnorePunctuation");
    auto* typedLayout = new QVBoxLayout(typedBox);
    typedLayout->addWidget(cbIgnoreCase);
    typedLayout->addWidget(cbIgnoreAccents);
    typedLayout->addWidget(cbIgnorePunctuation);
    typedLayout->addStretch(1);

    // The grid puts the schedule check in row 0 across four columns, and the two label and
    // spin-box pairs in row 1. The stretch in column 4 keeps the pairs at the left. A value of 0
    // new pairs a day is allowed.
    daysBox = new QGroupBox(" Learning by days ", this);
    daysBox->setObjectName("daysBox");
    cbScheduleByDays = new QCheckBox("Schedule by days, grade each answer", daysBox);
    cbScheduleByDays->setObjectName("cbScheduleByDays");
    labelRetention = new QLabel("Desired retention", daysBox);
    labelRetention->setObjectName("labelRetention");
    spinRetention = new QSpinBox(daysBox);
    spinRetention->setObjectName("spinRetention");
    spinRetention->setRange(TAppIniFile::kLeastRetention, TAppIniFile::kMostRetention);
    spinRetention->setSuffix(" %");
    labelRetention->setBuddy(spinRetention);
    labelNewPairs = new QLabel("New pairs a day", daysBox);
    labelNewPairs->setObjectName("labelNewPairs");
    spinNewPairs = new QSpinBox(daysBox);
    spinNewPairs->setObjectName("spinNewPairs");
    spinNewPairs->setRange(0, TAppIniFile::kMostNewPairsADay);
    labelNewPairs->setBuddy(spinNewPairs);
    auto* daysLayout = new QGridLayout(daysBox);
    daysLayout->addWidget(cbScheduleByDays, 0, 0, 1, 4);
    daysLayout->addWidget(labelRetention, 1, 0);
    daysLayout->addWidget(spinRetention, 1, 1);
    daysLayout->addWidget(labelNewPairs, 1, 2);
    daysLayout->addWidget(spinNewPairs, 1, 3);
    daysLayout->setColumnStretch(4, 1);

    // All five boxes get the same help context.
    for (QGroupBox* box : {presentBox, answerBox, generalBox, typedBox, daysBox})
        SetHelpContext(box, 2);

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(presentBox, 1);
    boxes->addWidget(answerBox, 1);
    // The button panel stays at the top, above the boxes, so Save, Close and Help are seen first.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(btnPanel);
    layout->addLayout(boxes);
    auto* lowerBoxes = new QHBoxLayout;
    lowerBoxes->addWidget(generalBox, 1);
    lowerBoxes->addWidget(typedBox, 1);
    layout->addLayout(lowerBoxes);
    layout->addWidget(daysBox);

    // The clicked signal comes only from the user, not from setChecked, so loadSettings calls
    // updateEnabling itself. valueChanged keeps each slider's label current while it is dragged.
    connect(btnSave, &QToolButton::clicked, this, &TDlgProperty::btnSaveClick);
    connect(btnClose, &QToolButton::clicked, this, &TDlgProperty::btnCloseClick);
    connect(btnHelp, &QToolButton::clicked, this, &TDlgProperty::btnHelpClick);
    NameButtonKey(btnSave, QKeySequence(Qt::Key_Enter));
    NameButtonKey(btnClose, QKeySequence(Qt::Key_Escape));
    NameButtonKey(btnHelp, QKeySequence(Qt::Key_F1));
    connect(rbAutoPresent, &QRadioButton::clicked, this, &TDlgProperty::rbAutoPresentClick);
    connect(rbManualPresent, &QRadioButton::clicked, this, &TDlgProperty::rbManualPresentClick);
    connect(trbDelayPresent, &QSlider::valueChanged, this, &TDlgProperty::trbDelayPresentChange);
    connect(trbDelayAnswer, &QSlider::valueChanged, this, &TDlgProperty::trbDelayAnswerChange);
    connect(trbMsPerLetter, &QSlider::valueChanged, this, &TDlgProperty::trbMsPerLetterChange);
    connect(cbLetter, &QCheckBox::clicked, this, &TDlgProperty::cbLetterClick);
    connect(cbScheduleByDays, &QCheckBox::clicked, this, &TDlgProperty::cbScheduleByDaysClick);
}

// The two delay captions and the time-per-letter caption are stored in members rather than set
// once. Each label is rebuilt from its caption and the slider's value whenever the slider moves.
void TDlgProperty::applyTexts() {
    const auto text = [this](int key) { return toQ(appLangHandler->GetText(key)); };
    setWindowTitle(text(24));
    presentBox->setTitle(Framed(appLangHandler->GetText(25)));
    rbManualPresent->setText(text(26));
    rbAutoPresent->setText(text(27));
    trbDelayPresent->setToolTip(text(28));
    presentDelayText = appLangHandler->GetText(PropertyTexts::kNextPairAfter);
    answerDelayText = appLangHandler->GetText(PropertyTexts::kSolutionAfter);
    msPerLetterText = appLangHandler->GetText(PropertyTexts::kTimePerLetter);
    rbVoicePresent->setTitle(Framed(appLangHandler->GetText(30)));
    rbVoicePresent->setToolTip(text(31));
    // Button ids 0, 1 and 2 take the consecutive texts 32, 33 and 34.
    for (int i = 0; i < 3; ++i)
        voiceItems->button(i)->setText(text(32 + i));
    answerBox->setTitle(Framed(appLangHandler->GetText(35)));
    cbVoice->setText(text(36));
    cbVoice->setToolTip(text(37));
    cbLetter->setText(text(38));
    cbLetter->setToolTip(text(39));
    trbDelayAnswer->setToolTip(text(40));
    trbMsPerLetter->setToolTip(text(PropertyTexts::kTimePerLetterHint));
    generalBox->setTitle(Framed(appLangHandler->GetText(41)));
    cbShowTable->setText(text(42));
    cbShowTable->setToolTip(text(43));
    cbSpeakWithoutRecording->setText(text(118));
    cbSpeakWithoutRecording->setToolTip(text(119));
    cbReduceMotion->setText(text(AccessTexts::kReduceMotion));
    cbReduceMotion->setToolTip(text(AccessTexts::kReduceMotionHint));
    cbLargeCardFont->setText(text(AccessTexts::kLargeCardFont));
    cbLargeCardFont->setToolTip(text(AccessTexts::kLargeCardFontHint));
    cbPictureWithAnswer->setText(text(PictureTexts::kWithAnswer));
    cbPictureWithAnswer->setToolTip(text(PictureTexts::kWithAnswerHint));
    typedBox->setTitle(Framed(appLangHandler->GetText(PracticeText::kTypedAnswers)));
    cbIgnoreCase->setText(text(PracticeText::kIgnoreCase));
    cbIgnoreAccents->setText(text(PracticeText::kIgnoreAccents));
    cbIgnorePunctuation->setText(text(PracticeText::kIgnorePunctuation));
    daysBox->setTitle(Framed(appLangHandler->GetText(162)));
    cbScheduleByDays->setText(text(160));
    cbScheduleByDays->setToolTip(text(161));
    labelRetention->setText(text(163));
    spinRetention->setToolTip(text(174));
    labelNewPairs->setText(text(164));
    SetButtonHint(btnSave, appLangHandler->GetText(45));
    SetButtonHint(btnClose, appLangHandler->GetText(44));
    SetButtonHint(btnHelp, appLangHandler->GetText(12));
    // Refills the three slider labels with the new captions and the sliders' current values.
    showDelay(labelPresentDelay, presentDelayText, trbDelayPresent->value());
    showDelay(labelAnswerDelay, answerDelayText, trbDelayAnswer->value());
    trbMsPerLetterChange();
}

// Joins caption, value and unit. For example, a slider at 7 shows the caption followed by " : 7
// s".
void TDlgProperty::showDelay(QLabel* label, const std::string& text, int seconds) {
    label->setText(toQ(text) + " : " + QString::number(seconds) + " s");
}

// A slider at 150 shows the caption followed by " : 150 ms".
void TDlgProperty::trbMsPerLetterChange() {
    labelMsPerLetter->setText(toQ(msPerLetterText) + " : " + QString::number(trbMsPerLetter->value()) +
                              " ms");
}

// Copies every stored setting into its control. The controls can only hold values inside their
// ranges, so what is saved later is the clamped value, not the stored one.
void TDlgProperty::loadSettings() {
    // The track bars keep themselves within 1 to 20; the labels then show what the bars hold.
    trbDelayPresent->setValue(appIniFile->delayPresent);
    // The explicit call is still needed when the stored value equals the slider's current one,
    // because setValue then emits no valueChanged.
    trbDelayPresentChange();
    trbDelayAnswer->setValue(appIniFile->delayAnswer);
    trbDelayAnswerChange();
    cbVoice->setChecked(appIniFile->voiceAnswer);
    cbLetter->setChecked(appIniFile->letterAnswer);
    // The slider keeps itself within its range; a value between its steps stays as it is.
    trbMsPerLetter->setValue(appIniFile->msPerLetter);
    trbMsPerLetterChange();
    (appIniFile->autoPresent ? rbAutoPresent : rbManualPresent)->setChecked(true);
    // Goes through the helper because the stored value may be negative (no voice choice) or above
    // 2.
    setVoicePresentIndex(appIniFile->voicePresent);
    cbShowTable->setChecked(appIniFile->showTable);
    cbSpeakWithoutRecording->setChecked(appIniFile->speakWithoutRecording);
    cbReduceMotion->setChecked(appIniFile->reduceMotion);
    cbPictureWithAnswer->setChecked(appIniFile->pictureWithAnswer);
    cbLargeCardFont->setChecked(appIniFile->largeCardFont);
    cbIgnoreCase->setChecked(appIniFile->ignoreCase);
    cbIgnoreAccents->setChecked(appIniFile->ignoreAccents);
    cbIgnorePunctuation->setChecked(appIniFile->ignorePunctuation);
    cbScheduleByDays->setChecked(appIniFile->scheduleByDays);
    // The spin boxes keep themselves within their ranges.
    spinRetention->setValue(appIniFile->desiredRetention);
    spinNewPairs->setValue(appIniFile->newPairsADay);
    // setChecked above emits no clicked, so the enabling is brought into line with the loaded
    // choices here.
    updateEnabling();
}

// Returns -1 when no button is checked. That happens only after setVoicePresentIndex was given a
// negative index, and btnSaveClick then stores -1.
int TDlgProperty::voicePresentIndex() const {
    return voiceItems->checkedId();
}

// A negative index clears every button. An index above 2 checks the last one; for example, 5
// checks button 2, "Voice and text".
void TDlgProperty::setVoicePresentIndex(int index) {
    if (index < 0) {
        // An exclusive group never lets its last checked button go; loosen it for a moment.
        voiceItems->setExclusive(false);
        for (QAbstractButton* item : voiceItems->buttons())
            item->setChecked(false);
        voiceItems->setExclusive(true);
        return;
    }
    voiceItems->button(std::min(index, 2))->setChecked(true);
}

// Automatic presentation enables both delay sliders and their labels, the solution delay included.
// Letter-by-letter enables the time per letter. Scheduling by days enables retention and new
// pairs. Disabled controls keep their values, and btnSaveClick still stores them.
void TDlgProperty::updateEnabling() {
    const bool automatic = rbAutoPresent->isChecked();
    // The casts give the braced list one element type. Without them, a list of mixed slider and
    // label pointers cannot be turned into an initializer list.
    for (QWidget* w : {static_cast<QWidget*>(trbDelayPresent), static_cast<QWidget*>(trbDelayAnswer),
                       static_cast<QWidget*>(labelPresentDelay), static_cast<QWidget*>(labelAnswerDelay)})
        w->setEnabled(automatic);
    const bool slowLetters = cbLetter->isChecked();
    trbMsPerLetter->setEnabled(slowLetters);
    labelMsPerLetter->setEnabled(slowLetters);
    const bool byDays = cbScheduleByDays->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{labelRetention, spinRetention, labelNewPairs, spinNewPairs})
        w->setEnabled(byDays);
}

// Each of the four click handlers only redoes the enabling, since every one of these choices
// enables or disables other controls.
void TDlgProperty::cbLetterClick() {
    updateEnabling();
}

void TDlgProperty::cbScheduleByDaysClick() {
    updateEnabling();
}

void TDlgProperty::rbAutoPresentClick() {
    updateEnabling();
}

void TDlgProperty::rbManualPresentClick() {
    updateEnabling();
}

void TDlgProperty::trbDelayPresentChange() {
    showDelay(labelPresentDelay, presentDelayText, trbDelayPresent->value());
}

void TDlgProperty::trbDelayAnswerChange() {
    showDelay(labelAnswerDelay, answerDelayText, trbDelayAnswer->value());
}

// Writes every control into the settings object held in memory and closes the dialog as accepted.
// Whether the file on disk is written is left to the caller.
void TDlgProperty::btnSaveClick() {
    appIniFile->delayPresent = trbDelayPresent->value();
    appIniFile->voiceAnswer = cbVoice->isChecked();
    appIniFile->letterAnswer = cbLetter->isChecked();
    appIniFile->msPerLetter = trbMsPerLetter->value();
    appIniFile->autoPresent = rbAutoPresent->isChecked();
    appIniFile->delayAnswer = trbDelayAnswer->value();
    // May be -1 when no voice choice is checked.
    appIniFile->voicePresent = voicePresentIndex();
    appIniFile->showTable = cbShowTable->isChecked();
    appIniFile->speakWithoutRecording = cbSpeakWithoutRecording->isChecked();
    appIniFile->reduceMotion = cbReduceMotion->isChecked();
    appIniFile->pictureWithAnswer = cbPictureWithAnswer->isChecked();
    appIniFile->largeCardFont = cbLargeCardFont->isChecked();
    appIniFile->ignoreCase = cbIgnoreCase->isChecked();
    appIniFile->ignoreAccents = cbIgnoreAccents->isChecked();
    appIniFile->ignorePunctuation = cbIgnorePunctuation->isChecked();
    appIniFile->scheduleByDays = cbScheduleByDays->isChecked();
    appIniFile->desiredRetention = spinRetention->value();
    appIniFile->newPairsADay = spinNewPairs->value();
    accept();
}

// Handles only Return or keypad Enter with no modifier other than the keypad one. Keypad Enter
// carries KeypadModifier, so that bit is masked out. Any other key, and any modified Enter such as
// Ctrl+Enter, goes to QDialog. With the focus on a picture button, Enter presses that button: on
// Close it closes without saving. With the focus anywhere else, Enter saves.
void TDlgProperty::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    // The picture buttons take no Enter of their own; the check boxes and sliders leave it to
    // the dialog.
    if (auto* button = qobject_cast<QToolButton*>(focusWidget()))
        button->click();
    else
        btnSaveClick();
}

// Closes as rejected without writing anything, so the settings keep the values they had when the
// dialog opened.
void TDlgProperty::btnCloseClick() {
    reject();
}

// Opens the help topic of this dialog, the same as the F1 key shown on the Help button.
void TDlgProperty::btnHelpClick() {
    OpenHelpTopic("Settings-Dialog");
}
