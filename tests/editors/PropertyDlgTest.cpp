// SPDX-License-Identifier: GPL-3.0-or-later
#include "PropertyDlg.h"
#include "EditorTestSupport.h"
#include "AccessTexts.h"
#include "PracticeTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <functional>

namespace {

using editortest::EditorEnv;

class PropertyDlgTest : public EditorEnv {
protected:
    void SetUp() override {
        EditorEnv::SetUp();
        ini->autoPresent = true;
        ini->delayPresent = 7;
        ini->delayAnswer = 4;
        ini->voiceAnswer = false;
        ini->letterAnswer = true;
        ini->voicePresent = 1;
        ini->showTable = false;
    }
    std::unique_ptr<TDlgProperty> open() {
        return std::make_unique<TDlgProperty>(nullptr, &texts, ini.get());
    }
    // Each delay's label names it.
    QString nextPairAfter() { return toQ(text(PropertyTexts::kNextPairAfter)); }
    QString solutionAfter() { return toQ(text(PropertyTexts::kSolutionAfter)); }
};

// The values seeded in SetUp must appear in the controls, and the changed ones must reach the
// settings only through save. Untouched settings keep their values: delayAnswer stays 4 and
// letterAnswer stays true.
TEST_F(PropertyDlgTest, LoadsEverySettingAndSavesItBack) {
    auto dlg = open();
    EXPECT_EQ(dlg->trbDelayPresent->value(), 7);
    EXPECT_EQ(dlg->trbDelayAnswer->value(), 4);
    EXPECT_FALSE(dlg->cbVoice->isChecked());
    EXPECT_TRUE(dlg->cbLetter->isChecked());
    EXPECT_TRUE(dlg->rbAutoPresent->isChecked());
    EXPECT_EQ(dlg->voicePresentIndex(), 1);
    EXPECT_FALSE(dlg->cbShowTable->isChecked());
    // The label is the delay's name followed by " : <seconds> s", so seven seconds reads as the
    // name plus " : 7 s".
    EXPECT_EQ(dlg->labelPresentDelay->text(), nextPairAfter() + " : 7 s");
    EXPECT_EQ(dlg->labelAnswerDelay->text(), solutionAfter() + " : 4 s");

    // Moving the slider updates its label at once, before any save. Changing the value from 7 to
    // 12 turns the label into the name plus " : 12 s".
    dlg->trbDelayPresent->setValue(12);
    EXPECT_EQ(dlg->labelPresentDelay->text(), nextPairAfter() + " : 12 s");
    dlg->cbVoice->setChecked(true);
    dlg->rbManualPresent->setChecked(true);
    // The button with id 2 in voiceItems is the one whose id is stored as voicePresent, as the
    // check of 2 after saving shows.
    dlg->voiceItems->button(2)->setChecked(true);
    dlg->cbShowTable->setChecked(true);
    // Saving both accepts the dialog, which the result check shows, and writes every control back
    // into ini.
    dlg->btnSaveClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(ini->delayPresent, 12);
    EXPECT_EQ(ini->delayAnswer, 4);
    EXPECT_TRUE(ini->voiceAnswer);
    EXPECT_TRUE(ini->letterAnswer);
    EXPECT_FALSE(ini->autoPresent);
    EXPECT_EQ(ini->voicePresent, 2);
    EXPECT_TRUE(ini->showTable);
}

// Each case gives the stored values, then the values the dialog shows and saves back. The delays
// are kept within 1..20, and voicePresent is kept within -1..2.
TEST_F(PropertyDlgTest, OutOfRangeSettingsAreBroughtIntoRange) {
    struct Case {
        int delayPresent, delayAnswer, voicePresent;
        int shownPresent, shownAnswer, shownVoice;
    };
    // Worked examples: 25 becomes 20 and 0 becomes 1; -3 becomes 1 and 21 becomes 20. A voice of 7
    // or 3 becomes 2, and -5 becomes -1. The cases {1, 20, -1} and {20, 1, 0} sit on the bounds
    // and stay as they are.
    const Case cases[] = {
        {25, 0, 7, 20, 1, 2}, {-3, 21, -5, 1, 20, -1}, {1, 20, -1, 1, 20, -1},
        {20, 1, 0, 20, 1, 0}, {10, 10, 3, 10, 10, 2},
    };
    // Each case writes ini and then builds a new dialog. This way the clamped values the previous
    // case saved are overwritten before the next load.
    for (const Case& c : cases) {
        ini->delayPresent = c.delayPresent;
        ini->delayAnswer = c.delayAnswer;
        ini->voicePresent = c.voicePresent;
        auto dlg = open();
        EXPECT_EQ(dlg->trbDelayPresent->value(), c.shownPresent);
        // The label shows the clamped value, not the stored one. A stored 25 reads " : 20 s".
        EXPECT_EQ(dlg->labelPresentDelay->text(), nextPairAfter() + QString(" : %1 s").arg(c.shownPresent));
        EXPECT_EQ(dlg->labelAnswerDelay->text(), solutionAfter() + QString(" : %1 s").arg(c.shownAnswer));
        EXPECT_EQ(dlg->voicePresentIndex(), c.shownVoice);
        // Saving writes the clamped values, so ini ends up holding the in-range numbers instead of
        // the ones it was seeded with.
        dlg->btnSaveClick();
        EXPECT_EQ(ini->delayPresent, c.shownPresent);
        EXPECT_EQ(ini->delayAnswer, c.shownAnswer);
        EXPECT_EQ(ini->voicePresent, c.shownVoice);
    }
}

// Manual presentation greys both delays and their labels. The values are still kept: a value set
// while the delays were enabled is saved after they are greyed again.
TEST_F(PropertyDlgTest, DelaysAreGreyedWithManualPresentationAndStillSaved) {
    ini->autoPresent = false;
    auto dlg = open();
    EXPECT_TRUE(dlg->rbManualPresent->isChecked());
    // The object name is streamed into the failure message so that a failing check names the
    // widget that is still enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{dlg->trbDelayPresent, dlg->trbDelayAnswer,
                                                      dlg->labelPresentDelay, dlg->labelAnswerDelay})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    // click() goes through the radio button the way a user would, and that is what must re-enable
    // the delay widgets.
    dlg->rbAutoPresent->click();
    for (QWidget* w : std::initializer_list<QWidget*>{dlg->trbDelayPresent, dlg->trbDelayAnswer,
                                                      dlg->labelPresentDelay, dlg->labelAnswerDelay})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // The value is set while the slider is enabled, and the slider is greyed before the save. The
    // saved 15 shows that greying does not drop the value.
    dlg->trbDelayAnswer->setValue(15);
    dlg->rbManualPresent->click();
    EXPECT_FALSE(dlg->trbDelayAnswer->isEnabled());
    dlg->btnSaveClick();
    EXPECT_FALSE(ini->autoPresent);
    EXPECT_EQ(ini->delayAnswer, 15);
}

// The pace of the letters: shown, greyed unless the solution is written letter by letter, and
// stored by saving only.
TEST_F(PropertyDlgTest, ThePaceOfTheLettersIsShownGreyedAndStoredBySavingOnly) {
    // This builds the expected pace label for a number of milliseconds, for example the name plus
    // " : 300 ms".
    const auto paceLabel = [this](int ms) {
        return toQ(text(PropertyTexts::kTimePerLetter)) + QString(" : %1 ms").arg(ms);
    };
    // With letterAnswer off, the pace controls must start greyed. A pace of 300 lies inside the
    // slider's range of 50..1000 in steps of 50.
    ini->letterAnswer = false;
    ini->msPerLetter = 300;
    auto dlg = open();
    EXPECT_EQ(dlg->trbMsPerLetter->value(), 300);
    EXPECT_EQ(dlg->trbMsPerLetter->minimum(), 50);
    EXPECT_EQ(dlg->trbMsPerLetter->maximum(), 1000);
    EXPECT_EQ(dlg->trbMsPerLetter->singleStep(), 50);
    EXPECT_EQ(dlg->labelMsPerLetter->text(), paceLabel(300));
    EXPECT_EQ(dlg->trbMsPerLetter->toolTip(), toQ(text(PropertyTexts::kTimePerLetterHint)));
    EXPECT_FALSE(dlg->trbMsPerLetter->isEnabled());
    EXPECT_FALSE(dlg->labelMsPerLetter->isEnabled());
    // Turning on the letter-by-letter answer is what enables both the pace slider and its label.
    dlg->cbLetter->click();
    EXPECT_TRUE(dlg->trbMsPerLetter->isEnabled());
    EXPECT_TRUE(dlg->labelMsPerLetter->isEnabled());
    // The pace does not depend on the mode: it holds when the learner steps by hand too.
    dlg->rbManualPresent->click();
    EXPECT_TRUE(dlg->trbMsPerLetter->isEnabled());

    dlg->trbMsPerLetter->setValue(150);
    EXPECT_EQ(dlg->labelMsPerLetter->text(), paceLabel(150));
    // Closing after moving the slider to 150 leaves the stored pace at 300.
    dlg->btnCloseClick();
    EXPECT_EQ(ini->msPerLetter, 300);

    // Assigning a new dialog destroys the previous one. The new dialog loads 300 again, so the
    // save that follows alone changes the setting to 150.
    dlg = open();
    dlg->trbMsPerLetter->setValue(150);
    dlg->btnSaveClick();
    EXPECT_EQ(ini->msPerLetter, 150);
}

// Each slider stands under the choice it belongs to, its label, which names it, right above it.
TEST_F(PropertyDlgTest, EachSliderStandsUnderItsChoiceWithItsNameAbove) {
    auto dlg = open();
    // The dialog is shown so that its layouts give the widgets real positions before they are
    // compared.
    dlg->show();
    // Each widget's origin is mapped into the dialog's coordinates, so that widgets inside
    // different group boxes can be compared by height.
    const auto top = [&dlg](QWidget* w) { return w->mapTo(dlg.get(), QPoint(0, 0)).y(); };
    const struct {
        const char* what;
        QWidget* choice;
        QLabel* label;
        QSlider* slider;
        QWidget* next;
        QGroupBox* box;
    } cases[] = {
        {"next pair", dlg->rbAutoPresent, dlg->labelPresentDelay, dlg->trbDelayPresent, dlg->rbVoicePresent,
         dlg->presentBox},
        {"solution", dlg->answerBox, dlg->labelAnswerDelay, dlg->trbDelayAnswer, dlg->cbVoice,
         dlg->answerBox},
        {"letters", dlg->cbLetter, dlg->labelMsPerLetter, dlg->trbMsPerLetter, nullptr, dlg->answerBox},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.box->isAncestorOf(c.slider));
        EXPECT_TRUE(c.box->isAncestorOf(c.label));
        // "Less or equal" is used because, for the solution case, the choice is answerBox itself,
        // and its top may coincide with the label's top.
        EXPECT_LE(top(c.choice), top(c.label));
        EXPECT_LT(top(c.label), top(c.slider));
        // The letters slider has no control after it, so its case passes nullptr and skips the
        // check of what follows.
        if (c.next != nullptr) {
            EXPECT_LT(top(c.slider), top(c.next));
        }
        // Making the slider the label's buddy ties the label to the slider it names.
        EXPECT_EQ(c.label->buddy(), c.slider);
    }
    EXPECT_NE(nextPairAfter(), solutionAfter()) << "the two delays are told apart";
}

// Closing rejects the dialog, and the slider and check box changes made before it never reach ini:
// the delay stays 7 and showTable stays false.
TEST_F(PropertyDlgTest, ClosingStoresNothing) {
    auto dlg = open();
    dlg->trbDelayPresent->setValue(19);
    dlg->cbShowTable->setChecked(true);
    dlg->btnCloseClick();
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(ini->delayPresent, 7);
    EXPECT_FALSE(ini->showTable);
}

// Enter saves and closes wherever the focus is, a typed number included; on a picture button it
// runs that button.
TEST_F(PropertyDlgTest, EnterSavesAndClosesOrRunsTheFocusedButton) {
    // Each case chooses the widget that holds the focus when the key is pressed and whether that
    // key is Return or keypad Enter. It also says whether the settings must be stored; only the
    // close button stores nothing.
    struct Case {
        const char* name;
        std::function<QWidget*(TDlgProperty&)> focus;
        Qt::Key key;
        bool stored;
    };
    const Case cases[] = {
        {"a check box, Enter", [](TDlgProperty& d) { return d.cbShowTable; }, Qt::Key_Return, true},
        {"a slider, keypad Enter", [](TDlgProperty& d) { return d.trbDelayPresent; }, Qt::Key_Enter, true},
        {"the number just typed", [](TDlgProperty& d) { return d.spinNewPairs; }, Qt::Key_Return, true},
        {"the close button", [](TDlgProperty& d) { return d.btnClose; }, Qt::Key_Return, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are reset for every case, because an accepted case has already written
        // showTable true and newPairsADay 33.
        ini->showTable = false;
        // Learning by days is switched on because spinNewPairs is greyed while it is off, and this
        // case needs to type into it.
        ini->scheduleByDays = true;
        ini->newPairsADay = 20;
        auto dlg = open();
        dlg->show();
        // The window must be active so that the key events reach the focused widget.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        dlg->cbShowTable->setChecked(true);
        dlg->spinNewPairs->setFocus();
        // Ctrl+A selects the "20" already in the box, so the typed "33" replaces it instead of
        // being appended to it.
        QTest::keyClick(dlg->spinNewPairs, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dlg->spinNewPairs, "33");
        // For most cases the focus leaves the spin box before Enter is pressed. The saved 33
        // therefore shows that the typed text is taken in even when another widget has the focus.
        QWidget* focus = c.focus(*dlg);
        focus->setFocus();
        // Keypad Enter is sent with KeypadModifier, as the real keypad key arrives.
        QTest::keyClick(focus, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // Every case closes the dialog. The stored flag alone decides between Accepted and
        // Rejected, and between 33 and the earlier 20.
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), c.stored ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(ini->showTable, c.stored);
        EXPECT_EQ(ini->newPairsADay, c.stored ? 33 : 20);
    }
}

// The choice to speak words without a recording shows the setting, is stored by saving only, and
// every other way out (the close button, Escape) keeps the setting as it was.
TEST_F(PropertyDlgTest, SpeakingWithoutRecordingIsStoredOnlyBySaving) {
    // The test covers both starting values with each of the three ways out, which makes six runs
    // in all.
    enum class Leave { Save, Close, Escape };
    for (const bool initial : {true, false}) {
        for (const Leave leave : {Leave::Save, Leave::Close, Leave::Escape}) {
            // The trace prints the starting value as 0 or 1 and the way out as the enum's index.
            SCOPED_TRACE(std::to_string(initial) + " " + std::to_string(int(leave)));
            ini->speakWithoutRecording = initial;
            auto dlg = open();
            EXPECT_EQ(dlg->cbSpeakWithoutRecording->isChecked(), initial);
            EXPECT_EQ(dlg->cbSpeakWithoutRecording->text(), toQ(text(118)));
            // The click flips the check box, so a save must store !initial while the other two
            // ways keep initial.
            dlg->cbSpeakWithoutRecording->click();
            if (leave == Leave::Save)
                dlg->btnSaveClick();
            else if (leave == Leave::Close)
                dlg->btnCloseClick();
            else
                QTest::keyClick(dlg.get(), Qt::Key_Escape);
            EXPECT_EQ(dlg->result(), leave == Leave::Save ? QDialog::Accepted : QDialog::Rejected);
            EXPECT_EQ(ini->speakWithoutRecording, leave == Leave::Save ? !initial : initial);
        }
    }
}

TEST_F(PropertyDlgTest, TextsHelpAndControlsAreInPlace) {
    auto dlg = open();
    EXPECT_EQ(dlg->windowTitle(), toQ(text(24)));
    // Group box titles are padded with one space on each side of the text.
    EXPECT_EQ(dlg->presentBox->title(), " " + toQ(text(25)) + " ");
    EXPECT_EQ(dlg->rbVoicePresent->title(), " " + toQ(text(30)) + " ");
    EXPECT_EQ(dlg->voiceItems->button(2)->text(), toQ(text(34)));
    // Each picture button's hint names its key.
    EXPECT_EQ(dlg->btnSave->toolTip(), toQ(text(45)) + " (Enter)");
    // Each button's tooltip ends with its key in parentheses.
    EXPECT_EQ(dlg->btnClose->toolTip(), toQ(text(44)) + " (Esc)");
    EXPECT_EQ(dlg->btnHelp->toolTip(), toQ(text(12)) + " (F1)");
    EXPECT_EQ(dlg->trbDelayPresent->tickPosition(), QSlider::TicksBothSides);
    EXPECT_EQ(dlg->trbDelayAnswer->minimum(), 1);
    EXPECT_EQ(dlg->trbDelayAnswer->maximum(), 20);
    // All three group boxes carry the same help context, 2.
    for (QWidget* box : std::initializer_list<QWidget*>{dlg->presentBox, dlg->answerBox, dlg->generalBox})
        EXPECT_EQ(HelpContextOf(box), 2);
    // The check box is looked up by its object name, so that name must be set on it.
    EXPECT_NE(dlg->findChild<QWidget*>("cbShowTable"), nullptr);
    // helpTopics records each topic the help button asks for; one click must record exactly
    // "Settings-Dialog".
    dlg->btnHelp->click();
    ASSERT_EQ(helpTopics.size(), 1u);
    EXPECT_EQ(helpTopics[0], "Settings-Dialog");
}

// F1 works as soon as the dialog opens: its first choice has the focus, and F1 opens the
// dialog's help.
TEST_F(PropertyDlgTest, F1OpensTheHelpAtOnce) {
    // Setting a help file and installing the help key lets F1 reach the help handling. The topic
    // it asks for is then recorded in helpTopics.
    SetHelpFile(QStringLiteral(LEX_FIXTURES_DIR "/../../data/Lexarium.Hlp"));
    InstallHelpKey();
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic" : "manual");
        // helpTopics is cleared on each pass, because otherwise the topic from the first pass
        // would still be in the list.
        helpTopics.clear();
        ini->autoPresent = automatic;
        auto dlg = open();
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        // The focus lands on whichever presentation choice is checked, so it depends on
        // autoPresent.
        EXPECT_EQ(QApplication::focusWidget(), automatic ? dlg->rbAutoPresent : dlg->rbManualPresent);
        // The key is sent to the window handle rather than to a widget, so F1 goes through the
        // window as a real key press does.
        QTest::keyClick(dlg->windowHandle(), Qt::Key_F1);
        EXPECT_EQ(helpTopics, std::vector<QString>{QStringLiteral("Settings-Dialog")});
    }
}

} // namespace

namespace {

// Learning by days: the check box and its two values show the settings, the values are greyed
// while the classic way is chosen, out-of-range values come into range, and only saving stores.
TEST_F(PropertyDlgTest, LearningByDaysIsShownGreyedAndStoredBySavingOnly) {
    ini->scheduleByDays = false;
    // A retention of 99 is out of range and is shown as 97. The minimum of 80 checked below is the
    // lower end of the same range.
    ini->desiredRetention = 99;
    ini->newPairsADay = 12;
    auto dlg = open();
    EXPECT_EQ(dlg->cbScheduleByDays->text(), toQ(text(160)));
    EXPECT_EQ(dlg->daysBox->title(), " " + toQ(text(162)) + " ");
    EXPECT_EQ(HelpContextOf(dlg->daysBox), 2);
    EXPECT_FALSE(dlg->cbScheduleByDays->isChecked());
    EXPECT_EQ(dlg->spinRetention->value(), 97);
    EXPECT_EQ(dlg->spinRetention->minimum(), 80);
    EXPECT_EQ(dlg->spinNewPairs->value(), 12);
    // With learning by days off, both values are greyed.
    EXPECT_FALSE(dlg->spinRetention->isEnabled());
    EXPECT_FALSE(dlg->spinNewPairs->isEnabled());

    // Ticking the check box enables both values.
    dlg->cbScheduleByDays->click();
    EXPECT_TRUE(dlg->spinRetention->isEnabled());
    EXPECT_TRUE(dlg->spinNewPairs->isEnabled());
    dlg->spinRetention->setValue(85);
    dlg->spinNewPairs->setValue(30);
    // Closing after changing everything stores nothing: learning by days stays off and
    // newPairsADay stays 12.
    dlg->btnCloseClick();
    EXPECT_FALSE(ini->scheduleByDays);
    EXPECT_EQ(ini->newPairsADay, 12);

    // A new dialog starts again from the unchanged settings, and this time the save stores all
    // three values.
    dlg = open();
    dlg->cbScheduleByDays->click();
    dlg->spinRetention->setValue(85);
    dlg->spinNewPairs->setValue(30);
    dlg->btnSaveClick();
    EXPECT_TRUE(ini->scheduleByDays);
    EXPECT_EQ(ini->desiredRetention, 85);
    EXPECT_EQ(ini->newPairsADay, 30);
}

// The comparison of typed answers and the larger card font: shown as the settings hold them,
// stored by saving only, each switch named in the interface language.
TEST_F(PropertyDlgTest, AnswerComparisonAndCardFontAreStoredBySavingOnly) {
    // The pointers to members let one loop drive each check box together with its setting and the
    // text id of its label.
    struct Switch {
        QCheckBox* TDlgProperty::*box;
        bool TAppIniFile::*setting;
        int text;
    };
    const Switch switches[] = {
        {&TDlgProperty::cbIgnoreCase, &TAppIniFile::ignoreCase, PracticeText::kIgnoreCase},
        {&TDlgProperty::cbIgnoreAccents, &TAppIniFile::ignoreAccents, PracticeText::kIgnoreAccents},
        {&TDlgProperty::cbIgnorePunctuation, &TAppIniFile::ignorePunctuation,
         PracticeText::kIgnorePunctuation},
        {&TDlgProperty::cbLargeCardFont, &TAppIniFile::largeCardFont, AccessTexts::kLargeCardFont}};
    // Each switch is tried twice: first with close, which must store nothing, then with save,
    // which must store true.
    for (const Switch& item : switches) {
        SCOPED_TRACE(item.text);
        for (const bool save : {false, true}) {
            (*ini).*item.setting = false;
            auto dlg = open();
            // This picks the named check box out of the dialog through the pointer to member.
            QCheckBox* box = (*dlg).*item.box;
            EXPECT_EQ(box->text(), toQ(text(item.text)));
            EXPECT_FALSE(box->isChecked());
            box->click();
            if (save)
                dlg->btnSaveClick();
            else
                dlg->btnCloseClick();
            // After the click, the setting is true only when the pass saved.
            EXPECT_EQ((*ini).*item.setting, save);
        }
    }
    auto dlg = open();
    EXPECT_EQ(dlg->typedBox->title(), " " + toQ(text(PracticeText::kTypedAnswers)) + " ");
}

} // namespace
