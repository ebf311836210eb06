// SPDX-License-Identifier: GPL-3.0-or-later
#include "PracticeWnd.h"

#include "Announce.h"
#include "FileUtil.h"
#include "GeneralUtil.h"
#include "InterfaceLanguage.h"
#include "PracticeDiffView.h"
#include "PracticeTexts.h"
#include "VoiceChoice.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QShortcut>

#include <ctime>
#include <filesystem>

namespace {

QString toQ(const std::string& text) {
    return QString::fromStdString(text);
}

// At most ten characters: Alt+1 to Alt+9 and Alt+0.
constexpr size_t kMostCharacters = 10;

// A hidden widget keeps its place in the layout, so showing it later does not move or widen the
// rest.
void retainRoom(QWidget& widget) {
    QSizePolicy policy = widget.sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget.setSizePolicy(policy);
}

} // namespace

TPracticeWnd::TPracticeWnd(QWidget* parent, const TAppLangHandler& texts, const TLangFHandler& langFile, TSetup setupIn)
    : QDialog(parent), texts(texts), langFile(langFile), setup(std::move(setupIn)) {
    setObjectName(QStringLiteral("PracticeWnd"));
    setWindowTitle(Text(PracticeText::kTitle));
    // 0 (the first language) when the first word is presented in the heard mode, or the second is
    // presented in another mode. This is the side PracticeItems takes the answer from.
    const int answerSide = (setup.direction == 1) == (setup.mode == TReviewMode::Heard) ? 0 : 1;
    // The generator is copied into the mutable lambda, which advances its own copy on each call.
    // It is separate from the run's own random state.
    std::mt19937 random(std::random_device{}());
    practiceRun = std::make_unique<TPracticeRun>(
        std::move(setup.items), setup.mode, setup.direction, setup.options, setup.logPath,
        [this, answerSide, random](const TPracticeItem& item) mutable {
            // this-> reaches the member, because the constructor's parameter of the same name is
            // not captured.
            return Distractors(this->langFile, item, answerSide, TPracticeRun::kChoices - 1, random);
        });
    answerVoice = SideVoice(langFile, answerSide + 1);
    // The media manager is made only on the first play, so a run that never plays creates none.
    playSide = [this](const TMediaManager::Side& side) {
        if (!mediaManager) {
            mediaManager = std::make_unique<TMediaManager>(setup.appDir, setup.speechCacheDir);
            mediaManager->speakWithoutRecording = true;
        }
        return mediaManager->PlaySide(side);
    };

    auto* layout = new QVBoxLayout(this);
    lblProgress.setObjectName(QStringLiteral("lblProgress"));
    layout->addWidget(&lblProgress);
    lblPresented.setObjectName(QStringLiteral("lblPresented"));
    QFont big = lblPresented.font();
    big.setPointSizeF(big.pointSizeF() * 2);
    lblPresented.setFont(big);
    lblPresented.setAlignment(Qt::AlignCenter);
    lblPresented.setWordWrap(true);
    layout->addWidget(&lblPresented);

    lblAnswer.setText(Text(PracticeText::kYourAnswer));
    lblAnswer.setBuddy(&edtAnswer);
    edtAnswer.setObjectName(QStringLiteral("edtAnswer"));
    // Dead keys and input methods compose into the field as in any other.
    edtAnswer.setAttribute(Qt::WA_InputMethodEnabled, true);
    edtAnswer.setFont(big);
    edtAnswer.setAccessibleName(Text(PracticeText::kYourAnswer));
    layout->addWidget(&lblAnswer);
    layout->addWidget(&edtAnswer);
    // The filter sees Enter in the field before the field and the dialog's button handling do.
    edtAnswer.installEventFilter(this);
    auto* charRow = new QHBoxLayout;
    const std::vector<std::string> special = SpecialCharacters(langFile, answerSide, kMostCharacters);
    for (size_t k = 0; k < special.size(); ++k) {
        auto* button = new QPushButton(toQ(special[k]), this);
        // The buttons are numbered 1 to 9 and the tenth 0, so (k + 1) % 10 matches each button to
        // its Alt+digit shortcut.
        const QString digit = QString::number((k + 1) % 10);
        button->setObjectName(QStringLiteral("btnChar") + digit);
        // Without focus the buttons leave the caret in the answer field when clicked.
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + int((k + 1) % 10))).toString(QKeySequence::NativeText));
        connect(button, &QPushButton::clicked, this, [this, button] { insertCharacter(button->text()); });
        auto* key = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + int((k + 1) % 10))), this);
        connect(key, &QShortcut::activated, this, [this, button] { insertCharacter(button->text()); });
        charButtons.push_back(button);
        charRow->addWidget(button);
    }
    charRow->addStretch();
    layout->addLayout(charRow);

    for (size_t k = 0; k < btnChoice.size(); ++k) {
        btnChoice[k].setAutoDefault(false);
        const QChar letter = QChar('A' + int(k));
        btnChoice[k].setObjectName(QStringLiteral("btnChoice") + letter);
        layout->addWidget(&btnChoice[k]);
        connect(&btnChoice[k], &QPushButton::clicked, this, [this, k] { choose(k); });
        auto* key = new QShortcut(QKeySequence(QString(letter)), this);
        // Every option letter has a shortcut in all modes, but it acts only in the chosen mode.
        // choose then checks the step and index.
        connect(key, &QShortcut::activated, this, [this, k] {
            if (setup.mode == TReviewMode::Chosen)
                choose(k);
        });
    }

    lblDiff.setObjectName(QStringLiteral("lblDiff"));
    lblDiff.setTextFormat(Qt::RichText);
    // A long phrase wraps within the window's width, as the feedback under it does.
    lblDiff.setWordWrap(true);
    lblDiff.setFont(big);
    layout->addWidget(&lblDiff);
    lblFeedback.setObjectName(QStringLiteral("lblFeedback"));
    lblFeedback.setWordWrap(true);
    lblFeedback.setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    layout->addWidget(&lblFeedback);

    auto* gradeRow = new QHBoxLayout;
    lblGrade.setText(Text(PracticeText::kGradeKeys));
    // The grades keep their room while hidden: the window has its width from the start and does
    // not widen when they appear with the feedback.
    retainRoom(lblGrade);
    gradeRow->addWidget(&lblGrade);
    for (int g = 0; g < 4; ++g) {
        QPushButton& button = btnGrade[size_t(g)];
        button.setObjectName(QStringLiteral("btnGrade%1").arg(g + 1));
        button.setCheckable(true);
        button.setAutoDefault(false);
        // The checkable grade buttons act as one group, and showStep sets the checked one again
        // from the run's grade on every step.
        button.setAutoExclusive(true);
        retainRoom(button);
        gradeRow->addWidget(&button);
        // Buttons and number keys pass grades 1 to 4. The run ignores values outside its own range
        // and outside the feedback step.
        connect(&button, &QPushButton::clicked, this, [this, g] { grade(g + 1); });
        auto* key = new QShortcut(QKeySequence(QString::number(g + 1)), this);
        connect(key, &QShortcut::activated, this, [this, g] { grade(g + 1); });
    }
    layout->addLayout(gradeRow);

    auto* buttonRow = new QHBoxLayout;
    btnCheck.setObjectName(QStringLiteral("btnCheck"));
    btnCheck.setText(Text(PracticeText::kCheck));
    btnCheck.setAutoDefault(false);
    btnNext.setObjectName(QStringLiteral("btnNext"));
    btnNext.setAutoDefault(false);
    btnNext.setText(Text(PracticeText::kNext));
    buttonRow->addStretch();
    buttonRow->addWidget(&btnCheck);
    buttonRow->addWidget(&btnNext);
    layout->addLayout(buttonRow);
    connect(&btnCheck, &QPushButton::clicked, this, &TPracticeWnd::checkTyped);
    connect(&btnNext, &QPushButton::clicked, this, &TPracticeWnd::goOn);
    auto* replayKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(replayKey, &QShortcut::activated, this, &TPracticeWnd::replay);

    // Queued, so the first word plays once the event loop runs and the dialog is built.
    if (setup.mode == TReviewMode::Heard)
        QMetaObject::invokeMethod(this, &TPracticeWnd::presentHeard, Qt::QueuedConnection);
    showStep();
}

TPracticeWnd::~TPracticeWnd() = default;

bool TPracticeWnd::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the field checks the answer and, once judged, goes on; the key is used up, or the
    // dialog would go on at once with its default button.
    if (watched == &edtAnswer && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // In the Present step Enter checks the answer. After that, goOn moves to the next
            // pair, or closes the window when the run is done.
            if (practiceRun->step() == TPracticeRun::Step::Present)
                checkTyped();
            else
                goOn();
            // Returning true keeps the key from the field and the dialog, so a single Enter never
            // both checks and goes on.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPracticeWnd::keyPressEvent(QKeyEvent* event) {
    // Enter outside the field goes on as well and is not passed to QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        goOn();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString TPracticeWnd::Text(int number) const {
    return toQ(texts.GetText(number));
}

TMediaManager::Side TPracticeWnd::answerSide() const {
    const TPracticeItem& item = practiceRun->current();
    // A wave that is empty or a single space means no recording. The answer's text is always
    // passed along with the voice.
    const bool recorded = item.answerWave != " " && !item.answerWave.empty();
    return {recorded ? ResolveBelowAppDir(setup.appDir, item.answerWave) : std::string(), answerVoice, item.answer};
}

// Measured on the steady clock from presentedAt, so a change of the wall clock does not alter
// answer times.
double TPracticeWnd::secondsSincePresented() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - presentedAt).count();
}

void TPracticeWnd::showStep() {
    const TPracticeRun& run = *practiceRun;
    const bool typing = run.mode() != TReviewMode::Chosen;
    const bool done = run.step() == TPracticeRun::Step::Done;
    const bool feedback = run.step() == TPracticeRun::Step::Feedback;
    lblAnswer.setVisible(typing);
    edtAnswer.setVisible(typing);
    for (QPushButton* button : charButtons)
        button->setVisible(typing);
    btnCheck.setVisible(typing);
    for (size_t k = 0; k < btnChoice.size(); ++k) {
        // Option buttons show only in the chosen mode and only as many as the run has options.
        // During feedback they stay visible but disabled.
        const bool shown = !typing && !done && k < run.choices().size();
        btnChoice[k].setVisible(shown);
        if (shown)
            btnChoice[k].setText(QStringLiteral("&%1   %2").arg(QChar('A' + int(k))).arg(toQ(run.choices()[k])));
        btnChoice[k].setEnabled(run.step() == TPracticeRun::Step::Present);
    }
    lblGrade.setVisible(feedback);
    for (int g = 0; g < 4; ++g) {
        QPushButton& button = btnGrade[size_t(g)];
        button.setText(QStringLiteral("%1 %2").arg(g + 1).arg(Text(PracticeText::kFirstGrade + g)));
        button.setVisible(feedback);
        // The checked button follows run.grade(), which holds the suggested grade until the
        // learner picks another.
        button.setChecked(feedback && run.grade() == g + 1);
    }
    btnNext.setEnabled(feedback || done);
    btnCheck.setEnabled(run.step() == TPracticeRun::Step::Present);
    // When done, the window shows the totals and any skip notes. Next becomes Close, with its text
    // taken from Qt's own translations.
    if (done) {
        lblProgress.clear();
        lblPresented.setText(Text(PracticeText::kDone)
                                 .arg(QString::number(run.reviewed()), QString::number(run.skipped())));
        lblDiff.clear();
        lblFeedback.setText(notes);
        edtAnswer.setEnabled(false);
        btnNext.setText(QApplication::translate("QPlatformTheme", "Close"));
        btnNext.setFocus();
        fitHeight();
        return;
    }
    lblProgress.setText(QStringLiteral("%1 / %2").arg(run.position() + 1).arg(run.count()));
    if (run.mode() == TReviewMode::Heard)
        lblPresented.setText(QStringLiteral("\U0001F50A  ") + Text(PracticeText::kReplayHint));
    else
        lblPresented.setText(toQ(run.current().presented));
    if (feedback) {
        // The ground is the label's own background colour, so the marks are shaded for the palette
        // in use.
        lblDiff.setText(PracticeDiffView::Html(run.result(), lblDiff.palette().color(lblDiff.backgroundRole())));
        const AnswerCheck::TFeedbackTexts templates{texts.GetText(PracticeText::kRight),
                                                    texts.GetText(PracticeText::kAlmost),
                                                    texts.GetText(PracticeText::kWrong)};
        // notes holds any skip notes from presentHeard and comes before the verdict.
        lblFeedback.setText(notes + toQ(AnswerCheck::Feedback(run.result(), templates)));
        lblFeedback.setAccessibleDescription(lblFeedback.text());
        // The verdict comes without the learner moving the focus to it: a screen reader hears it.
        Announce(&lblFeedback, lblFeedback.text());
        fitHeight();
        // Read-only keeps the judged answer in view, and insertCharacter leaves it alone.
        edtAnswer.setReadOnly(true);
        // Keys 1 to 4 grade: the field would take them as text.
        btnNext.setFocus();
        return;
    }
    lblDiff.clear();
    lblFeedback.setText(notes);
    edtAnswer.setReadOnly(false);
    edtAnswer.clear();
    if (typing)
        edtAnswer.setFocus();
    else
        setFocus();
    fitHeight();
    // The clock starts only when a pair is presented. The feedback step returns earlier and leaves
    // it as it was.
    presentedAt = std::chrono::steady_clock::now();
}

void TPracticeWnd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    fitHeight();
}

void TPracticeWnd::fitHeight() {
    // A window's least size leaves out the height wrapped lines need at its width: it is given
    // here, or the last lines would be cut off at the bottom.
    QLayout* form = layout();
    // Activating first makes the size hints reflect the texts just set.
    form->activate();
    const int needed =
        form->hasHeightForWidth() ? form->totalHeightForWidth(width()) : form->totalSizeHint().height();
    // The height only grows, so a window the learner made taller stays so.
    if (height() < needed)
        resize(width(), needed);
}

void TPracticeWnd::checkTyped() {
    // Enter or the button may arrive in another step or mode, and the run's answer would throw
    // outside the Present step.
    if (practiceRun->step() != TPracticeRun::Step::Present || practiceRun->mode() == TReviewMode::Chosen)
        return;
    practiceRun->answer(edtAnswer.text().toStdString(), secondsSincePresented());
    judged();
}

void TPracticeWnd::choose(size_t index) {
    // The index is checked here too, so a letter with no option does nothing instead of reaching
    // the run's out_of_range.
    if (practiceRun->step() != TPracticeRun::Step::Present || index >= practiceRun->choices().size())
        return;
    practiceRun->choose(index, secondsSincePresented());
    judged();
}

void TPracticeWnd::judged() {
    // Skip notes are cleared on each judgement, so they show while the next word is presented but
    // not with its verdict.
    notes.clear();
    showStep();
}

void TPracticeWnd::grade(int value) {
    if (practiceRun->step() != TPracticeRun::Step::Feedback)
        return;
    practiceRun->setGrade(value);
    showStep();
}

void TPracticeWnd::recordGrade() {
    if (practiceRun->step() != TPracticeRun::Step::Feedback)
        return;
    // next logs and moves on even when the write fails. The warning then names the log path.
    if (!practiceRun->next(ReviewLog::TimeText(std::time(nullptr))))
        ShowMessageBox(windowTitle().toStdString(),
                       texts.GetText(PracticeText::kLogNotWritten) + "\r\n" + setup.logPath, MB_ICONWARNING, MB_OK,
                       this, true);
}

void TPracticeWnd::done(int result) {
    // A judged answer keeps its grade when the window closes before Next.
    recordGrade();
    QDialog::done(result);
}

void TPracticeWnd::closeEvent(QCloseEvent* event) {
    // done and closeEvent may both run on closing. The second recordGrade does nothing, because
    // the run has already left Feedback.
    recordGrade();
    QDialog::closeEvent(event);
}

void TPracticeWnd::goOn() {
    if (practiceRun->step() == TPracticeRun::Step::Done) {
        close();
        return;
    }
    if (practiceRun->step() != TPracticeRun::Step::Feedback)
        return;
    // recordGrade advances the run to the next pair, or to Done, before showStep draws it.
    recordGrade();
    notes.clear();
    showStep();
    // In the heard mode the next word plays at once.
    if (practiceRun->mode() == TReviewMode::Heard)
        presentHeard();
}

void TPracticeWnd::presentHeard() {
    // Every pair that cannot be heard is skipped with a note: one with no playable file and no
    // voice, or one whose play fails. The loop stops at the first word that plays or when the run
    // is Done.
    while (practiceRun->step() == TPracticeRun::Step::Present) {
        const TMediaManager::Side side = answerSide();
        // A wave that is set but missing on disk counts as no recording, so the voice is tried
        // instead.
        const bool recorded = !side.wavePath.empty() && std::filesystem::is_regular_file(side.wavePath);
        if ((recorded || !side.voice.empty()) && playSide(side))
            break;
        notes += Text(PracticeText::kSkippedNoVoice).arg(Isolated(toQ(practiceRun->current().answer))) +
                 QLatin1Char('\n');
        practiceRun->skip();
    }
    showStep();
}

void TPracticeWnd::replay() {
    // Replay also works during feedback and plays the current pair again.
    if (practiceRun->mode() == TReviewMode::Heard && practiceRun->step() != TPracticeRun::Step::Done)
        playSide(answerSide());
}

void TPracticeWnd::insertCharacter(const QString& character) {
    // Characters go in only while the field is visible and editable, so a button shortcut in the
    // chosen mode or during feedback changes nothing.
    if (edtAnswer.isVisible() && !edtAnswer.isReadOnly()) {
        edtAnswer.insert(character);
        edtAnswer.setFocus();
    }
}
