// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExerciseWnd.h"

#include "AccessTexts.h"
#include "Announce.h"
#include "CardMetrics.h"
#include "Contrast.h"
#include "ExerciseHelpFunc.h"
#include "FileUtil.h"
#include "GeneralUtil.h"
#include "InterfaceLanguage.h"
#include "PairPictures.h"
#include "PictureTexts.h"
#include "QtText.h"
#include "ReviewLog.h"
#include "VoiceChoice.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QShowEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kPriorityCount = 10;
constexpr int kWithdrawn = 9;
// A pair graded Again comes back after this many other cards (or at the end of a shorter rest).
constexpr int kAgainGap = 3;
// Graphic timer intervals: the flight, the wipe, and the writing of a word letter by letter
// (slowly for an answer when the settings ask for it).
constexpr int kFlightStepMs = 80;
constexpr int kWipeStepMs = 40;
constexpr int kLetterMs = 50;
// Delays longer than this are damage in the settings file, not a wish.
constexpr int kLongestDelaySeconds = 3600;
// The design sizes of the window at 96 dots per inch.
constexpr int kButtonIconSize = 24;
constexpr int kWordColumnWidth = 208;
constexpr int kGapColumnWidth = 3;
constexpr int kGroundDesignWidth = 440;

// The days until a graded pair comes again, a count text: "3 days".
constexpr int kTextDays = 169;

QString NativeName(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QImage LoadPicture(const std::string& path) {
    QImage picture;
    picture.load(NativeName(path));
    return picture;
}

// One picture of a command button at its side in logical pixels: drawn from the double-size
// file whenever the screen has more pixels than the plain one, so that it stays crisp both on a
// scaled screen and under a higher logical resolution. Null when the file is missing.
QPixmap ButtonPicture(const std::string& base, int side, qreal dpr) {
    const int pixels = qRound(side * dpr);
    const QString large = NativeName(base + "@2x.png");
    QPixmap picture(pixels > kButtonIconSize && QFileInfo::exists(large) ? large : NativeName(base + ".png"));
    if (picture.isNull())
        return picture;
    picture = picture.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(dpr);
    return picture;
}

// The enabled and the disabled picture of a command button; a missing file leaves its mode to
// the style.
QIcon ButtonIcon(const std::string& picturesDir, const char* name, int side, qreal dpr) {
    QIcon icon;
    const QPixmap normal = ButtonPicture(picturesDir + name, side, dpr);
    const QPixmap disabled = ButtonPicture(picturesDir + name + "_disabled", side, dpr);
    if (!normal.isNull())
        icon.addPixmap(normal, QIcon::Normal);
    if (!disabled.isNull())
        icon.addPixmap(disabled, QIcon::Disabled);
    return icon;
}

int DelayMs(int32_t seconds) {
    return std::clamp(seconds, 0, kLongestDelaySeconds) * 1000;
}

} // namespace

TExerciseDlg::TExerciseDlg(QWidget* owner, TAppLangHandler* texts, TLangFHandler* langFile, TAppIniFile* ini,
                           std::function<bool()> firstLangPresented, std::function<void()> splitExerciseWords)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      appIniFile(ini), langFileHandler(langFile), appLangHandler(texts),
      firstLangPresented(std::move(firstLangPresented)), splitExerciseWords(std::move(splitExerciseWords)),
      graphic(this) {
    setObjectName(QStringLiteral("exerciseDlg"));
    cardPpi = CardResolution();
    const std::string pictures = appIniFile->shippedDir + "/pictures/";
    groundPicture = LoadPicture(pictures + "ground.bmp");
    cardPicture = LoadPicture(pictures + CardPictureFileName(cardPpi));
    BuildForm();
    // Fitted with the texts it shows with, so that it is centred at its real width.
    ApplyTexts();
    if (!FitFormToScreen(this, true, true, false))
        SetSysMenuItemState(this, 2, true);
}

TExerciseDlg::~TExerciseDlg() = default;

void TExerciseDlg::BuildForm() {
    setLayout(&formLayout);
    const std::string pictures = appIniFile->shippedDir + "/pictures/";
    // Under a logical resolution above 96 (no pixel ratio) the pictures grow with the text.
    const int iconSide = kButtonIconSize * logicalDpiX() / 96;

    btnBox.setObjectName(QStringLiteral("btnBox"));
    btnBox.setLayout(&btnLayout);
    QFont buttonFont = font();
    buttonFont.setBold(true);
    buttonFont.setPointSize(10);
    struct CommandButton {
        QToolButton* button;
        const char* name;
        const char* picture;
    };
    const std::array<CommandButton, 3> buttons{
        {{&btnRun, "btnRun", "start"}, {&btnStop, "btnStop", "stop"}, {&btnNext, "btnNext", "next"}}};
    for (const auto& [button, name, picture] : buttons) {
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIcon(ButtonIcon(pictures, picture, iconSide, devicePixelRatioF()));
        button->setIconSize(QSize(iconSide, iconSide));
        button->setFont(buttonFont);
        button->setFocusPolicy(Qt::NoFocus);
        button->setEnabled(false);
        btnLayout.addWidget(button);
    }
    btnLayout.setAlignment(Qt::AlignLeft);
    connect(&btnRun, &QToolButton::clicked, this, &TExerciseDlg::btnRunClick);
    connect(&btnStop, &QToolButton::clicked, this, &TExerciseDlg::btnStopClick);
    connect(&btnNext, &QToolButton::clicked, this, &TExerciseDlg::btnNextClick);

    exerciseList.setObjectName(QStringLiteral("exerciseList"));
    // The table lies over the ground and the card at the end of the exercise, a child of the
    // ground in the ground's own rectangle: showing it changes no layout.
    exerciseList.setParent(graphic.groundImage());
    exerciseList.setColumnCount(4);
    // The word columns are headed by the languages they hold, named when the table is shown.
    exerciseList.setHeaderLabels({QString(), QString(), QString(), QString()});
    exerciseList.header()->setSectionsClickable(false);
    exerciseList.header()->setSectionsMovable(false);
    // The gap between the word columns stays as narrow as designed under its empty heading.
    exerciseList.header()->setMinimumSectionSize(1);
    exerciseList.setRootIsDecorated(false);
    exerciseList.setIndentation(0);
    exerciseList.setUniformRowHeights(true);
    exerciseList.setSelectionMode(QAbstractItemView::SingleSelection);
    exerciseList.setSelectionBehavior(QAbstractItemView::SelectRows);
    exerciseList.setEditTriggers(QAbstractItemView::NoEditTriggers);
    exerciseList.setColumnHidden(0, true);
    // The word columns fill the table's width as they are; they never need scrolling sideways.
    exerciseList.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SizeGround();
    exerciseList.hide();
    exerciseList.installEventFilter(this);
    connect(&exerciseList, &QTreeWidget::itemSelectionChanged, this, &TExerciseDlg::exerciseListSelectItem);

    stateBox.setObjectName(QStringLiteral("stateBox"));
    stateBox.setLayout(&stateLayout);
    const std::array<std::pair<QLabel*, QLabel*>, 3> labels{
        {{&labelMode, &modeValue}, {&labelState, &stateValue}, {&labelWNbr, &wNbrValue}}};
    labelMode.setObjectName(QStringLiteral("labelMode"));
    modeValue.setObjectName(QStringLiteral("modeValue"));
    labelState.setObjectName(QStringLiteral("labelState"));
    stateValue.setObjectName(QStringLiteral("stateValue"));
    labelWNbr.setObjectName(QStringLiteral("labelWNbr"));
    wNbrValue.setObjectName(QStringLiteral("wNbrValue"));
    // One row above the ground: mode, state and counter, each value right after its caption.
    for (int i = 0; i < int(labels.size()); ++i) {
        stateLayout.addWidget(labels[size_t(i)].first, 0, 2 * i, Qt::AlignRight);
        stateLayout.addWidget(labels[size_t(i)].second, 0, 2 * i + 1, Qt::AlignLeft);
    }
    labelMode.setText(QStringLiteral("Übungsmodus :"));
    modeValue.setText(QStringLiteral("Automatisch"));
    labelState.setText(QStringLiteral("Exercise State  :"));
    stateValue.setText(QStringLiteral("Stoped"));
    labelWNbr.setText(QStringLiteral("Phrase Number :"));
    wNbrValue.setText(QStringLiteral("300/300"));

    prioBox.setObjectName(QStringLiteral("prioBox"));
    prioBox.setTitle(QStringLiteral(" Priority "));
    prioBox.setLayout(&prioLayout);
    SetHelpContext(&prioBox, 5);
    static const char* const kDesignCaptions[kPriorityCount] = {
        "use allways",         "not use once",       "not use twice",     "not use three times",
        "not use four times",  "not use five times", "not use six times", "not use seven times",
        "not use eight times", "not more use"};
    for (int p = 0; p < kPriorityCount; ++p) {
        QRadioButton& button = rbPrio[size_t(p)];
        button.setObjectName(QStringLiteral("rbPrio%1").arg(p));
        button.setText(QString::fromLatin1(kDesignCaptions[p]));
        button.installEventFilter(this);
        prioLayout.addWidget(&button);
        if (p > 0)
            setTabOrder(&rbPrio[size_t(p - 1)], &button);
        connect(&button, &QRadioButton::toggled, this, [this, p](bool checked) {
            if (checked)
                rbPrioClick(p);
        });
    }
    prioLayout.setAlignment(Qt::AlignTop);

    // The state above the ground, the commands below it, the priorities beside all three.
    formLayout.addWidget(&stateBox, 0, 0);
    formLayout.addWidget(graphic.groundImage(), 1, 0, Qt::AlignLeft | Qt::AlignTop);
    formLayout.addWidget(&btnBox, 2, 0);
    formLayout.addWidget(&prioBox, 0, 1, 3, 1);
    // The grades below the commands, shown only while practising by days.
    gradeBox.setObjectName(QStringLiteral("gradeBox"));
    gradeBox.setLayout(&gradeLayout);
    for (int g = 0; g < int(btnGrade.size()); ++g) {
        QPushButton& button = btnGrade[size_t(g)];
        button.setObjectName(QStringLiteral("btnGrade%1").arg(g + 1));
        // The keys 1 to 4 grade; Space and Enter stay the window's commands.
        button.setFocusPolicy(Qt::NoFocus);
        gradeLayout.addWidget(&button);
        connect(&button, &QPushButton::clicked, this, [this, g] { btnGradeClick(g + 1); });
    }
    gradeBox.setEnabled(false);
    gradeBox.hide();
    formLayout.addWidget(&gradeBox, 3, 0, 1, 2);
    // A window made larger than its contents (fitted to a high resolution) keeps them together.
    formLayout.setAlignment(Qt::AlignCenter);

    const std::array<std::pair<QTimer*, const char*>, 3> timers{{{&timerPresentDelay, "timerPresentDelay"},
                                                                 {&timerAnswerDelay, "timerAnswerDelay"},
                                                                 {&timerGraphic, "timerGraphic"}}};
    for (const auto& [timer, name] : timers) {
        timer->setParent(this);
        timer->setObjectName(QString::fromLatin1(name));
    }
    timerGraphic.setInterval(60);
    connect(&timerPresentDelay, &QTimer::timeout, this, &TExerciseDlg::timerPresentDelayTimer);
    connect(&timerAnswerDelay, &QTimer::timeout, this, &TExerciseDlg::timerAnswerDelayTimer);
    connect(&timerGraphic, &QTimer::timeout, this, &TExerciseDlg::timerGraphicTimer);
}

int TExerciseDlg::CardResolution() const {
    const int screen = PixelsPerInch(this);
    return appIniFile->largeCardFont ? screen * 3 / 2 : screen;
}

void TExerciseDlg::SizeGround() {
    const QSize ground = TGraphicOutput::GroundLogicalSize(cardPpi, devicePixelRatioF());
    graphic.groundImage()->setFixedSize(ground);
    exerciseList.setGeometry(QRect(QPoint(0, 0), ground));
    const int wordWidth = kWordColumnWidth * ground.width() / kGroundDesignWidth;
    exerciseList.setColumnWidth(1, wordWidth);
    exerciseList.setColumnWidth(2, std::max(1, kGapColumnWidth * ground.width() / kGroundDesignWidth));
    exerciseList.setColumnWidth(3, wordWidth);
}

void TExerciseDlg::InitCard() {
    // A high-contrast desktop gets a plain card in its own colours: the pictures' ground and the
    // blue letters fall short of the contrast it asks for.
    const bool plain = Contrast::HighContrast(palette());
    graphic.SetCardColours(plain ? TCardColours::Plain(palette()) : TCardColours{});
    graphic.InitCardGraphics(plain ? QImage() : groundPicture, plain ? QImage() : cardPicture, cardPpi);
}

bool TExerciseDlg::TakeCardResolution() {
    const int ppi = CardResolution();
    if (ppi == cardPpi)
        return false;
    cardPpi = ppi;
    cardPicture = LoadPicture(appIniFile->shippedDir + "/pictures/" + CardPictureFileName(cardPpi));
    SizeGround();
    return true;
}

QString TExerciseDlg::Text(int number) const {
    return toQ(appLangHandler->GetText(number));
}

void TExerciseDlg::ApplyTexts() {
    labelMode.setText(Text(48) + " : ");
    labelState.setText(Text(49) + " : ");
    labelWNbr.setText(Text(50) + " : ");
    setWindowTitle(Text(51) + " - " + toQ(appIniFile->lang1) + "/" + toQ(appIniFile->lang2));
    prioBox.setTitle(" " + Text(52) + " ");
    for (int p = 0; p < kPriorityCount; ++p)
        rbPrio[size_t(p)].setText(Text(53 + p));
    btnRun.setText(Text(63));
    btnStop.setText(Text(64));
    btnNext.setText(Text(65));
    btnRun.setToolTip(Text(66));
    btnStop.setToolTip(Text(66));
    btnNext.setToolTip(Text(67));
    gradeBox.setToolTip(Text(170));
    graphic.groundImage()->setAccessibleName(Text(AccessTexts::kCard));
    ShowGradeCaptions();
    // The values the run shows speak the new language at once too.
    ShowModeLabel();
    ShowStateLabels(currentIndex);
}

// ---- Window events ------------------------------------------------------------------------

void TExerciseDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring a minimised window is no new run.
    if (!event->spontaneous())
        formShow();
}

bool TExerciseDlg::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        formActivate();
    return QWidget::event(event);
}

void TExerciseDlg::closeEvent(QCloseEvent* event) {
    formCloseQuery();
    event->accept();
}

void TExerciseDlg::keyPressEvent(QKeyEvent* event) {
    if (!formKeyDown(event->key()))
        QWidget::keyPressEvent(event);
}

bool TExerciseDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == &exerciseList) {
            // The table would search its rows for a typed digit; here a digit is a priority.
            if (key >= Qt::Key_0 && key <= Qt::Key_9) {
                formKeyDown(key);
                return true;
            }
        } else if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The priority buttons hand Space and Enter to the window, whose commands they are.
            formKeyDown(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TExerciseDlg::formShow() {
    ++runGeneration;
    runOpen = true;
    mediaManager = std::make_unique<TMediaManager>(appIniFile->shippedDir, appIniFile->speechCacheDir);
    mediaManager->speakWithoutRecording = appIniFile->speakWithoutRecording;
    mediaManager->setSpeechCacheLimit(uint64_t(appIniFile->speechCacheMB) * 1'000'000);
    for (int side = 1; side <= 2; ++side)
        fileVoices[side - 1] = appIniFile->speakWithoutRecording ? SideVoice(*langFileHandler, side) : std::string();
    // The voice's name is the language's tag ("de", "en-gb"), which a screen reader speaks in.
    for (int side = 1; side <= 2; ++side) {
        const std::string voice = SideVoice(*langFileHandler, side);
        fileLanguages[side - 1] = voice == kNoVoice ? QString() : toQ(voice);
    }
    exerciseList.hide();
    ApplyTexts();
    TakeCardResolution();
    InitCard();
    exerciseList.setGeometry(graphic.groundImage()->rect());
    graphic.ResetCard();
    graphic.ClearCardLine(1);
    graphic.ClearCardLine(2);
    cardFlying = false;
    cardWiping = false;
    letterWriting = false;
    runState = Stopped;
    firstCard = true;
    logFailureShown = false;
    gradeBox.setVisible(dayPractice.has_value());
    // By days the grades schedule the pairs; of the priorities only retiring a pair (and taking
    // that back) has a meaning.
    for (int p = 1; p < kWithdrawn; ++p)
        rbPrio[size_t(p)].setEnabled(!dayPractice);
    ResetExercise();
}

void TExerciseDlg::formActivate() {
    TakeUpSettings();
}

void TExerciseDlg::TakeUpSettings() {
    const int32_t wasAutoMode = autoMode;
    autoMode = appIniFile->autoPresent ? 1 : 0;
    ShowModeLabel();
    presentDelayMs = DelayMs(appIniFile->delayPresent);
    answerDelayMs = DelayMs(appIniFile->delayAnswer);
    // A delay that runs keeps its remaining time: the learner who went to the main window (to
    // switch the presented language, say) does not wait a full delay again. Setting the interval
    // of a running timer would restart it; a changed delay holds from its next start.
    if (!timerPresentDelay.isActive())
        timerPresentDelay.setInterval(presentDelayMs);
    if (!timerAnswerDelay.isActive())
        timerAnswerDelay.setInterval(answerDelayMs);
    // An answer being written letter by letter takes the new pace at once, unless Next has
    // hurried it.
    const int pace = AnswerLetterMs();
    if (letterWriting && writeLine == 2 && timerGraphic.interval() == answerLetterMs)
        timerGraphic.setInterval(pace);
    answerLetterMs = pace;
    if (runOpen && autoMode != wasAutoMode) {
        if (autoMode == 1)
            EnterAutomaticMode();
        else
            EnterManualMode();
    }
    // A mode changed in the settings meanwhile shows in the state at once.
    ShowStateLabels(currentIndex);
    UpdateButtons();
}

// A run turned automatic waits for Start, as a new automatic run does; whatever moves or is
// written halts until then.
void TExerciseDlg::EnterAutomaticMode() {
    if (runState == Finished)
        return;
    PauseTimers();
    runState = Stopped;
}

// By hand nothing waits for a delay and nothing stays halted: the card's motion and the writing
// go on, and Next does every step. A run that waited for Start brings its first card at once.
void TExerciseDlg::EnterManualMode() {
    if (runState == Finished)
        return;
    timerPresentDelay.stop();
    timerAnswerDelay.stop();
    presentTimerWasOn = false;
    answerTimerWasOn = false;
    if (runState == Stopped && graphicTimerWasOn)
        timerGraphic.start();
    graphicTimerWasOn = false;
    runState = Stopped;
    if (exerciseStep == WaitStart) {
        exerciseStep = NextPair;
        Advance();
    }
}

// The pairs retired in this run go into the file as it is on disk now: another program (a second
// machine on a shared folder) may have written it since the exercise loaded it, and its changes
// are kept beside the retirements.
void TExerciseDlg::SaveWithdrawals() {
    const std::string path = appIniFile->LangFilePath();
    if (langFileHandler->changedOnDisk(path) && TakeUpFileOnDisk(path)) {
        for (const rWordData& entry : Words())
            if (entry.prio == kWithdrawn)
                WithdrawPair(entry);
    }
    langFileHandler->save(path);
}

// Replaces the lessons in memory by the file's; false, with them unchanged, when the file no
// longer loads.
bool TExerciseDlg::TakeUpFileOnDisk(const std::string& path) {
    TLangFHandler onDisk;
    try {
        if (!onDisk.load(path))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    *langFileHandler = std::move(onDisk);
    return true;
}

void TExerciseDlg::formCloseQuery() {
    if (!runOpen)
        return;
    runOpen = false;
    ++runGeneration;
    if (langFileChanged) {
        // A failed save leaves the file on disk as it was; the close goes on.
        SaveWithdrawals();
        // The day's list is no list of the settings: their lists stay as they are.
        if (splitExerciseWords && !dayPractice)
            splitExerciseWords();
        langFileChanged = false;
    }
    marksBeforeWithdrawal.clear();
    ClearCurrentPair();
    PauseTimers();
    cardFlying = false;
    cardWiping = false;
    letterWriting = false;
    mediaManager.reset();
    graphic.FreeCardGraphics();
}

bool TExerciseDlg::formKeyDown(int key) {
    // Escape leaves the window the way its close button does.
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key == Qt::Key_Space) {
        if (autoMode == 1 && runState == Stopped && btnRun.isEnabled()) {
            btnRunClick();
            return true;
        }
        if (autoMode == 1 && runState == Running && btnStop.isEnabled()) {
            btnStopClick();
            return true;
        }
        return false;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && btnNext.isEnabled()) {
        btnNextClick();
        return true;
    }
    if (dayPractice && key >= Qt::Key_1 && key <= Qt::Key_4) {
        if (!gradeBox.isEnabled())
            return false;
        btnGrade[size_t(key - Qt::Key_1)].click();
        return true;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && prioBox.isEnabled() &&
        rbPrio[size_t(key - Qt::Key_0)].isEnabled()) {
        QRadioButton& button = rbPrio[size_t(key - Qt::Key_0)];
        // The focus goes where a click would put it; the table keeps it while it is shown.
        if (!TableVisible())
            button.setFocus();
        button.click();
        return true;
    }
    return false;
}

// ---- Commands -----------------------------------------------------------------------------

void TExerciseDlg::btnRunClick() {
    if (exerciseStep == WaitStart)
        exerciseStep = NextPair;
    else
        ResumeTimers();
    runState = Running;
    UpdateButtons();
    ShowStateLabels(currentIndex);
    // A card stopped in its wipe or flight moves on from where it stood. After a pause in a
    // delay the pending step comes at once; an answer being written goes on instead.
    if (cardFlying || cardWiping)
        timerGraphic.start();
    else if (exerciseStep != AnswerShown)
        Advance();
}

void TExerciseDlg::btnStopClick() {
    PauseTimers();
    runState = Stopped;
    UpdateButtons();
    ShowStateLabels(currentIndex);
}

void TExerciseDlg::btnNextClick() {
    // A card on its way comes to rest at once, and the press then does its own step: every
    // press is one step, none is lost to the animation.
    if (cardWiping || cardFlying) {
        const uint64_t generation = runGeneration;
        FinishMotion();
        // The new card's voice let window events run: the window may have closed, or a Stop
        // may have come, which Next does not override.
        if (generation != runGeneration || !btnNext.isEnabled())
            return;
    }
    if (exerciseStep == AwaitGrade)
        // Only a retired pair goes on without a grade.
        GoOnAfterGrade();
    else if (exerciseStep == AnswerShown && appIniFile->letterAnswer)
        timerGraphic.setInterval(kLetterMs);
    else
        Advance();
}

void TExerciseDlg::timerPresentDelayTimer() {
    Advance();
}

void TExerciseDlg::timerAnswerDelayTimer() {
    Advance();
}

void TExerciseDlg::timerGraphicTimer() {
    if (cardFlying)
        FlyCard();
    else if (cardWiping)
        WipeCard();
    else if (letterWriting)
        WriteLine(writeLine, false);
    else
        timerGraphic.stop();
}

void TExerciseDlg::rbPrioClick(int priority) {
    rWordData* entry = CurrentEntry();
    if (entry == nullptr)
        return;
    const bool wasWithdrawn = entry->prio == kWithdrawn;
    // Showing the pair's own priority chooses nothing new and is not announced.
    if (entry->prio != priority)
        Announce(graphic.groundImage(),
                 Text(AccessTexts::kPriorityChosen).arg(NameFromCaption(rbPrio[size_t(priority)].text())));
    entry->prio = priority;
    if (priority == kWithdrawn)
        WithdrawPair(*entry);
    else if (wasWithdrawn)
        TakeBackWithdrawal(*entry);
    const ArrayWordData& words = Words();
    langFileChanged = std::any_of(words.begin(), words.end(),
                                  [](const rWordData& listed) { return listed.prio == kWithdrawn; });
    if (dayPractice)
        UpdateButtons();
    if (TableVisible())
        exerciseList.setFocus();
}

// An entry whose pair the file does not hold keeps the choice in the list only.
void TExerciseDlg::WithdrawPair(const rWordData& entry) {
    TWordPear* pair = FindEntryPair(*langFileHandler, entry);
    if (pair == nullptr)
        return;
    marksBeforeWithdrawal.try_emplace({entry.unitNbr, entry.wordNbr}, pair->use, pair->inExercise);
    pair->use = false;
    pair->inExercise = false;
}

// The last choice stands: the pair gets back the marks it had, unless another entry of the list
// still withdraws it. The file is then saved at the close just as when another program changed
// it meanwhile, where only the entries still withdrawn are applied.
void TExerciseDlg::TakeBackWithdrawal(const rWordData& entry) {
    const ArrayWordData& words = Words();
    const bool stillWithdrawn = std::any_of(words.begin(), words.end(), [&entry](const rWordData& listed) {
        return listed.prio == kWithdrawn && listed.unitNbr == entry.unitNbr &&
               listed.wordNbr == entry.wordNbr;
    });
    const auto marks = marksBeforeWithdrawal.find({entry.unitNbr, entry.wordNbr});
    if (stillWithdrawn || marks == marksBeforeWithdrawal.end())
        return;
    if (TWordPear* pair = FindEntryPair(*langFileHandler, entry)) {
        pair->use = marks->second.first;
        pair->inExercise = marks->second.second;
    }
    marksBeforeWithdrawal.erase(marks);
}

void TExerciseDlg::btnGradeClick(int grade) {
    if (!dayPractice || exerciseStep != AwaitGrade)
        return;
    const uint64_t generation = runGeneration;
    if (const std::optional<std::array<int, 4>> days = GradeDays())
        Announce(graphic.groundImage(),
                 Text(AccessTexts::kGradeTaken)
                     .arg(Text(165 + grade - 1),
                          toQ(appLangHandler->GetCountText(kTextDays, (*days)[size_t(grade - 1)]))));
    if (const rWordData* entry = CurrentEntry()) {
        const rWordData graded = *entry;
        if (grade == MemoryModel::Again) {
            ArrayWordData& words = Words();
            const size_t at = std::min(words.size(), size_t(currentIndex) + 1 + kAgainGap);
            words.insert(words.begin() + std::ptrdiff_t(at), rWordData{graded.unitNbr, graded.wordNbr, 0, 0});
        }
        RecordGrade(graded, grade);
    }
    // A message about the log let window events run; the run may have ended meanwhile.
    if (generation == runGeneration)
        GoOnAfterGrade();
}

void TExerciseDlg::RecordGrade(const rWordData& entry, int grade) {
    const TWordPear* pair = FindEntryPair(*langFileHandler, entry);
    if (pair == nullptr)
        return;
    const double now = DayClock::Now();
    TLogLine line;
    line.time = ReviewLog::TimeText((long long)std::floor(now));
    line.lesson = entry.unitNbr;
    line.direction = dayPractice->direction;
    line.word1 = pair->word1;
    line.word2 = pair->word2;
    line.grade = grade;
    line.seconds = std::max(0.0, now - presentedAt);
    ReviewLog::Add(dayPractice->histories[DaySchedule::KeyOf(*pair, line.direction)],
                   {DaySchedule::DayOf(now), grade, line.seconds, line.lesson});
    if (!ReviewLog::Append(dayPractice->logPath, line) && !logFailureShown) {
        logFailureShown = true;
        ShowMessageBox(fromQ(windowTitle()), appLangHandler->GetText(173) + "\r\n" + dayPractice->logPath,
                       MB_ICONWARNING, MB_OK, this, true);
    }
}

void TExerciseDlg::GoOnAfterGrade() {
    exerciseStep = currentIndex >= int32_t(Words().size()) - 1 ? ExerciseEnd : NextPair;
    ShowGradeCaptions();
    UpdateButtons();
    // A stopped automatic run goes on with Start.
    if (autoMode == 0 || runState == Running)
        Advance();
}

void TExerciseDlg::ShowGradeCaptions() {
    const std::optional<std::array<int, 4>> days = GradeDays();
    for (int g = 0; g < int(btnGrade.size()); ++g)
        btnGrade[size_t(g)].setText(days
                                        ? Text(165 + g) + QStringLiteral(" · ") +
                                              toQ(appLangHandler->GetCountText(kTextDays, (*days)[size_t(g)]))
                                        : Text(165 + g));
}

std::optional<std::array<int, 4>> TExerciseDlg::GradeDays() {
    if (exerciseStep != AwaitGrade || !dayPractice)
        return std::nullopt;
    const TWordPear* pair = nullptr;
    if (const rWordData* entry = CurrentEntry())
        pair = FindEntryPair(*langFileHandler, *entry);
    std::optional<MemoryModel::State> state;
    if (pair != nullptr) {
        const auto found = dayPractice->histories.find(DaySchedule::KeyOf(*pair, dayPractice->direction));
        if (found != dayPractice->histories.end())
            state = found->second.state;
    }
    return DaySchedule::GradeIntervals(state, DaySchedule::DayOf(DayClock::Now()), dayPractice->retention);
}

void TExerciseDlg::SetDayPractice(std::optional<DaySchedule::TDayPractice> practice) {
    dayPractice = std::move(practice);
}

ArrayWordData& TExerciseDlg::Words() {
    return dayPractice ? dayPractice->words : appIniFile->exerciseWords;
}

void TExerciseDlg::exerciseListSelectItem() {
    if (!isVisible())
        return;
    const QList<QTreeWidgetItem*> selected = exerciseList.selectedItems();
    currentIndex = selected.isEmpty() ? exerciseList.topLevelItemCount() - 1
                                      : exerciseList.indexOfTopLevelItem(selected.first());
    ShowPriority();
}

// ---- The run ------------------------------------------------------------------------------

void TExerciseDlg::Advance() {
    const uint64_t serial = ++stepSerial;
    const uint64_t generation = runGeneration;
    // Whether nothing else moved the run on while window events ran (a voice, for instance).
    const auto undisturbed = [&] { return serial == stepSerial && generation == runGeneration; };

    switch (exerciseStep) {
    case WaitStart:
        break;
    case NextPair:
        // The old card's word is completed before its pair gives way to the next one.
        if (letterWriting)
            FinishLetterWriting();
        ++currentIndex;
        timerPresentDelay.stop();
        LoadCurrentPair();
        AddTableRow();
        exerciseStep = ShowCard;
        if (firstCard) {
            graphic.ResetCard();
            firstCard = false;
            Advance();
        } else {
            WipeCard();
        }
        break;
    case ShowCard:
        // A card font size changed in the settings comes with the next card, as nothing stands on
        // the card between two.
        if (TakeCardResolution())
            InitCard();
        PrepareCardPicture();
        graphic.ClearCardLine(1);
        graphic.ClearCardLine(2);
        if (appIniFile->voicePresent != 1)
            WriteLine(1, true);
        ShowStateLabels(currentIndex);
        FlyCard();
        UpdateButtons();
        exerciseStep = AskQuestion;
        break;
    case AskQuestion:
        presentedAt = DayClock::Now();
        // Set before the voice plays, so that a Next pressed meanwhile reveals the answer.
        exerciseStep = RevealAnswer;
        ShowPriority();
        SpeakPresented();
        if (!undisturbed())
            return;
        if (appIniFile->autoPresent)
            StartDelay(timerAnswerDelay, answerDelayMs, answerTimerWasOn);
        UpdateButtons();
        break;
    case RevealAnswer:
        timerAnswerDelay.stop();
        // The step changes before the writing starts: an empty answer is complete at once and
        // must find the run waiting for it.
        exerciseStep = AnswerShown;
        if (appIniFile->pictureWithAnswer)
            ShowCardPicture(true);
        WriteLine(2, false);
        break;
    case AnswerShown:
        // Set before the voice plays, so that a Next pressed meanwhile goes on from here.
        if (dayPractice) {
            // The grade moves the run on; the answer's voice may play meanwhile.
            exerciseStep = AwaitGrade;
            ShowGradeCaptions();
            UpdateButtons();
            if (appIniFile->voiceAnswer)
                PlayVoice(2);
            break;
        }
        exerciseStep = currentIndex >= int32_t(Words().size()) - 1 ? ExerciseEnd : NextPair;
        if (appIniFile->voiceAnswer) {
            PlayVoice(2);
            if (!undisturbed())
                return;
        }
        if (appIniFile->autoPresent)
            StartDelay(timerPresentDelay, presentDelayMs, presentTimerWasOn);
        break;
    case AwaitGrade:
        // Only a grade (or Next after a retirement) moves the run on.
        break;
    case ExerciseEnd:
        EndOfExercise();
        break;
    }
}

void TExerciseDlg::EndOfExercise() {
    const uint64_t generation = runGeneration;
    PauseTimers();
    runState = Finished;
    ShowStateLabels(currentIndex);
    if (dayPractice) {
        // The day's practice is done: repeating it would grade every pair twice on one day.
        ShowMessageBox(fromQ(windowTitle()), appLangHandler->GetText(68), MB_ICONINFORMATION, MB_OK, this,
                       true);
        if (generation != runGeneration)
            return;
        if (appIniFile->showTable)
            ShowTable();
        else
            close();
        return;
    }
    const int answer = ShowMessageBox(fromQ(windowTitle()),
                                      appLangHandler->GetText(68) + "\r\n" + appLangHandler->GetText(69),
                                      MB_ICONINFORMATION, MB_YESNO, this, true);
    if (generation != runGeneration)
        return;
    if (answer == IDYES) {
        runState = Stopped;
        firstCard = true;
        // A pair withdrawn before the repetition is still saved at the close.
        ResetExercise();
        if (appIniFile->autoPresent)
            btnRunClick();
    } else if (appIniFile->showTable) {
        ShowTable();
    } else {
        close();
    }
}

void TExerciseDlg::ResetExercise() {
    ClearCurrentPair();
    exerciseList.clear();
    exerciseStep = WaitStart;
    presentTimerWasOn = false;
    answerTimerWasOn = false;
    graphicTimerWasOn = false;
    letterWriting = false;
    currentIndex = -1;
    ShowStateLabels(-1);
    UpdatePriorityButtons();
    // In manual mode the first card comes without Start.
    if (!appIniFile->autoPresent) {
        exerciseStep = NextPair;
        Advance();
    }
}

rWordData* TExerciseDlg::CurrentEntry() {
    ArrayWordData& words = Words();
    if (currentIndex < 0 || size_t(currentIndex) >= words.size())
        return nullptr;
    return &words[size_t(currentIndex)];
}

// Every new holder of the card's texts has a new serial: a voice started for the pair before
// can tell that the card has moved on.
void TExerciseDlg::ClearCurrentPair() {
    currentPair = TWordPear();
    presentedVoice.clear();
    answerVoice.clear();
    ++pairSerial;
}

bool TExerciseDlg::FirstLanguagePresented() const {
    return dayPractice ? dayPractice->direction == 1 : !firstLangPresented || firstLangPresented();
}

void TExerciseDlg::LoadCurrentPair() {
    ClearCurrentPair();
    const rWordData* entry = CurrentEntry();
    // An entry whose lesson or pair the file no longer holds shows an empty card.
    const TWordPear* pair = entry != nullptr ? FindEntryPair(*langFileHandler, *entry) : nullptr;
    if (pair == nullptr)
        return;
    if (FirstLanguagePresented()) {
        currentPair.word1 = pair->word1;
        currentPair.word2 = pair->word2;
        currentPair.wave1 = pair->wave1;
        currentPair.wave2 = pair->wave2;
        currentPair.picture1 = pair->picture1;
        currentPair.picture2 = pair->picture2;
        presentedVoice = fileVoices[0];
        answerVoice = fileVoices[1];
    } else {
        currentPair.word1 = pair->word2;
        currentPair.word2 = pair->word1;
        currentPair.wave1 = pair->wave2;
        currentPair.wave2 = pair->wave1;
        currentPair.picture1 = pair->picture2;
        currentPair.picture2 = pair->picture1;
        presentedVoice = fileVoices[1];
        answerVoice = fileVoices[0];
    }
}

void TExerciseDlg::AddTableRow() {
    if (currentIndex < 0)
        return;
    auto row = std::make_unique<QTreeWidgetItem>(
        QStringList{QString(), toQ(currentPair.word1), QString(), toQ(currentPair.word2)});
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    row->setTextAlignment(2, Qt::AlignHCenter | Qt::AlignVCenter);
    row->setTextAlignment(3, Qt::AlignLeft | Qt::AlignVCenter);
    exerciseList.addTopLevelItem(row.release());
}

void TExerciseDlg::SpeakPresented() {
    const uint64_t generation = runGeneration;
    const uint64_t pair = pairSerial;
    const uint64_t serial = stepSerial;
    switch (appIniFile->voicePresent) {
    case 1:
        // Without its voice the word is written after all, unless the learner moved on meanwhile.
        if (!PlayVoice(1) && generation == runGeneration && pair == pairSerial &&
            serial == stepSerial)
            WriteLine(1, false);
        break;
    case 2:
        PlayVoice(1);
        break;
    default:
        break;
    }
}

bool TExerciseDlg::PlayVoice(int line) {
    const uint64_t generation = runGeneration;
    const uint64_t pair = pairSerial;
    // Taken before window events run: the pair may be replaced meanwhile.
    const bool presented = line == 1;
    // Voice files below the program folder are stored relative to it, with backslashes.
    const TMediaManager::Side side{
        ResolveBelowAppDir(appIniFile->appDir, presented ? currentPair.wave1 : currentPair.wave2),
        presented ? presentedVoice : answerVoice, presented ? currentPair.word1 : currentPair.word2};
    // The card drawn so far shows before a voice holds the window.
    QCoreApplication::processEvents();
    // A Next handled meanwhile put another pair on the card: this voice is no longer its.
    if (generation != runGeneration || pair != pairSerial || !mediaManager)
        return false;
    if (!appIniFile->voiceAnswer && appIniFile->voicePresent <= 0)
        return false;
    return mediaManager->PlaySide(side);
}

void TExerciseDlg::ShowModeLabel() {
    modeValue.setText(Text(autoMode == 1 ? 27 : 26));
}

void TExerciseDlg::ShowStateLabels(int32_t index) {
    if (autoMode == 1)
        stateValue.setText(Text(runState == Running ? 71 : runState == Stopped ? 72 : 70));
    else
        stateValue.setText(runState == Finished ? Text(70) : QStringLiteral(" - "));
    wNbrValue.setText(QStringLiteral("%1/%2").arg(index + 1).arg(Words().size()));
}

void TExerciseDlg::PauseTimers() {
    presentTimerWasOn = timerPresentDelay.isActive();
    answerTimerWasOn = timerAnswerDelay.isActive();
    graphicTimerWasOn = timerGraphic.isActive();
    timerPresentDelay.stop();
    timerAnswerDelay.stop();
    timerGraphic.stop();
}

void TExerciseDlg::ResumeTimers() {
    const std::array<std::pair<QTimer*, bool>, 3> timers{{{&timerPresentDelay, presentTimerWasOn},
                                                          {&timerAnswerDelay, answerTimerWasOn},
                                                          {&timerGraphic, graphicTimerWasOn}}};
    for (const auto& [timer, wasOn] : timers) {
        if (wasOn)
            timer->start();
        else
            timer->stop();
    }
}

// A delay of the automatic run. One that falls due while the run is stopped (the learner
// stopped it during a voice) waits for Start, as if it had been paused.
void TExerciseDlg::StartDelay(QTimer& timer, int intervalMs, bool& timerWasOn) {
    if (runState == Running) {
        timer.start(intervalMs);
    } else {
        timer.setInterval(intervalMs);
        timerWasOn = true;
    }
}

void TExerciseDlg::ShowPriority() {
    const rWordData* entry = CurrentEntry();
    if (entry == nullptr)
        return;
    const int p = entry->prio;
    if (p < 0 || p >= kPriorityCount)
        return;
    // Checking a button that was not checked chooses it, as a click would.
    rbPrio[size_t(p)].setChecked(true);
    if (!TableVisible())
        rbPrio[size_t(p)].setFocus();
}

void TExerciseDlg::FlyCard() {
    if (!cardFlying) {
        graphic.StartCardFlight();
        cardFlying = true;
        timerGraphic.setInterval(kFlightStepMs);
        timerGraphic.start();
        return;
    }
    if (appIniFile->reduceMotion) {
        // Without motion the card lies in its place at the first step, without frames between.
        graphic.LandCard();
        CardLanded();
        return;
    }
    const uint64_t generation = runGeneration;
    const int phase = graphic.StepCardFlight();
    // The step let window events run; the window may have closed meanwhile.
    if (generation != runGeneration || !cardFlying)
        return;
    if (phase == kFlightLanded)
        CardLanded();
}

void TExerciseDlg::CardLanded() {
    timerGraphic.stop();
    cardFlying = false;
    // The priority buttons take the landed card's priority and the focus.
    UpdatePriorityButtons();
    Advance();
}

void TExerciseDlg::PrepareCardPicture() {
    graphic.ReserveCardPicture(!currentPair.picture1.empty() || !currentPair.picture2.empty());
    if (!appIniFile->pictureWithAnswer)
        ShowCardPicture(false);
}

void TExerciseDlg::ShowCardPicture(bool answerFirst) {
    const QSize box = graphic.CardPictureBox();
    if (box.isEmpty())
        return;
    const std::string& first = answerFirst ? currentPair.picture2 : currentPair.picture1;
    const std::string& reference = first.empty() ? (answerFirst ? currentPair.picture1 : currentPair.picture2) : first;
    const QString path = QFile::decodeName(QByteArray::fromStdString(
        PairPictures::ResolvedPath(reference, appIniFile->LangFilePath(), appIniFile->appDir)));
    const QImage picture = cardPictures.Fitted(path, box);
    graphic.ShowCardPicture(picture, Text(PictureTexts::kNotShown).arg(Isolated(QFileInfo(path).fileName())));
}

const std::string& TExerciseDlg::LineText(int line) const {
    return line == 1 ? currentPair.word1 : currentPair.word2;
}

void TExerciseDlg::WriteLine(int line, bool atOnce) {
    if (!letterWriting || writeLine != line)
        SpeakCardLine(line);
    // One word at a time is written letter by letter: the other line's word is completed
    // before this one starts at its own first letter.
    if (letterWriting && writeLine != line)
        FinishLetterWriting();
    // Without motion every word stands whole at once.
    atOnce = atOnce || appIniFile->reduceMotion;
    writeLine = uint8_t(line);
    writeAtOnce = atOnce;
    if (!atOnce && !letterWriting) {
        letterWriting = true;
        timerGraphic.setInterval(line == 2 ? AnswerLetterMs() : kLetterMs);
        timerGraphic.start();
    }
    if (!graphic.WriteCardText(LineText(line), line, atOnce))
        return;
    if (letterWriting) {
        letterWriting = false;
        timerGraphic.stop();
    }
    if (line == 2 && exerciseStep == AnswerShown)
        Advance();
}

void TExerciseDlg::SpeakCardLine(int line) {
    const bool firstSide = FirstLanguagePresented() == (line == 1);
    const QString text = toQ(LineText(line));
    graphic.groundImage()->setSpokenLine(line, {text, fileLanguages[firstSide ? 0 : 1]});
    if (text.isEmpty())
        return;
    Announce(graphic.groundImage(), line == 1 ? text : Text(AccessTexts::kAnswerRevealed).arg(text));
}

void TExerciseDlg::FinishLetterWriting() {
    letterWriting = false;
    timerGraphic.stop();
    graphic.WriteCardText(LineText(writeLine), writeLine, true);
}

void TExerciseDlg::WipeCard() {
    if (!cardWiping) {
        cardWiping = true;
        UpdateButtons();
        timerGraphic.setInterval(kWipeStepMs);
        timerGraphic.start();
    }
    // Without motion the old card goes at once.
    if (graphic.StepWipe(appIniFile->reduceMotion))
        CardWiped();
}

void TExerciseDlg::CardWiped() {
    timerGraphic.stop();
    cardWiping = false;
    Advance();
}

// The old card vanishes at once and the new one lands; what follows the landing (the question's
// step) runs as after a flight of its own.
void TExerciseDlg::FinishMotion() {
    if (cardWiping) {
        graphic.ResetCard();
        CardWiped();
    }
    if (cardFlying) {
        graphic.LandCard();
        CardLanded();
    }
}

int TExerciseDlg::AnswerLetterMs() const {
    return appIniFile->letterAnswer ? appIniFile->msPerLetter : kLetterMs;
}

bool TExerciseDlg::TableVisible() const {
    return !exerciseList.isHidden();
}

void TExerciseDlg::UpdateButtons() {
    // The commands stay with the learner while the card moves: Stop halts the wipe or flight
    // where it is, Start lets it go on, Next brings the card to rest and steps on. Only the
    // table at the end takes them away.
    const bool tableHidden = !TableVisible();
    btnRun.setEnabled(autoMode == 1 && runState != Running && tableHidden);
    btnStop.setEnabled(autoMode == 1 && runState == Running && tableHidden);
    const rWordData* entry = CurrentEntry();
    const bool retired = entry != nullptr && entry->prio == kWithdrawn;
    btnNext.setEnabled(tableHidden && (autoMode == 0 || runState != Stopped) &&
                       (exerciseStep != AwaitGrade || retired));
    gradeBox.setEnabled(tableHidden && !cardFlying && !cardWiping && exerciseStep == AwaitGrade);
    UpdatePriorityButtons();
}

// A priority belongs to the pair the learner sees on the card. While the old card is wiped
// the next pair is already the current entry, and while the new one flies in it has not been
// looked at: a choice then would land on a pair never seen, so the buttons wait, greyed.
void TExerciseDlg::UpdatePriorityButtons() {
    prioBox.setEnabled(currentIndex >= 0 && !cardFlying && !cardWiping);
}

void TExerciseDlg::ShowTable() {
    // The presented language heads the words that stood on the card first, the other one the
    // solutions, aligned as the words below them.
    const bool firstPresented = FirstLanguagePresented();
    QTreeWidgetItem* header = exerciseList.headerItem();
    header->setText(1, toQ(firstPresented ? langFileHandler->getLang1() : langFileHandler->getLang2()));
    header->setText(3, toQ(firstPresented ? langFileHandler->getLang2() : langFileHandler->getLang1()));
    header->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    header->setTextAlignment(3, Qt::AlignLeft | Qt::AlignVCenter);
    exerciseList.show();
    exerciseList.raise();
    const int rows = exerciseList.topLevelItemCount();
    if (rows > 0) {
        QTreeWidgetItem* last = exerciseList.topLevelItem(rows - 1);
        exerciseList.setCurrentItem(last);
        exerciseList.scrollToItem(last);
    }
    exerciseList.setFocus();
    UpdateButtons();
}
