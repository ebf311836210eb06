// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWnd.h"

#include "QtText.h"
#include "Announce.h"
#include "DesktopMotion.h"
#include "EditExercise.h"
#include "Errors.h"
#include "ExerciseWnd.h"
#include "FileAnswerOptions.h"
#include "FileUtil.h"
#include "GeneralUtil.h"
#include "HelpTexts.h"
#include "InterfaceLanguage.h"
#include "PracticeTexts.h"
#include "PracticeWnd.h"
#include "Pictures.h"
#include "PropertyDlg.h"
#include "SyncOnOpen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

namespace {

const char* const kVersionSuffix = " V1.02";
const int kHintTime = 5000;

// The help contexts of the main window.
const int kContextMainWindow = 1;
const int kContextGeneral = 6;
const int kContextLanguageBoxes = 7;
// "The file could not be written:", followed by the file.
const int kTextNotWritten = 219;

// "Due today: %1, new pairs: %2 (%3 waiting)", and the counts whose room it keeps.
const int kTextDueLine = 171;
const QString kWidestCount = QStringLiteral("0000");

// "%2, line %3: %1 reviews dated later than tomorrow are left out", a count text.
const int kTextLaterReviews = 214;

std::string joinPath(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

QString nativeQ(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// What the count beside the window reads: everything it needs, copied, so that it shares nothing
// with the window while it runs.
struct TFileCountRequest {
    std::string langFilePath;
    // Practising by days: the day's counts are made as well as the names.
    bool byDays = false;
    intArray units;
    int direction = 1;
    double now = 0;
    DaySchedule::TOptions options;
};

std::map<int32_t, std::string> lessonNamesOf(const TLangFHandler& langFile) {
    std::map<int32_t, std::string> names;
    for (uint32_t number = 0; number < langFile.lessonSlotCount(); ++number) {
        const TLesson* lesson = langFile.getLesson(number);
        if (lesson != nullptr && !lesson->name.empty())
            names.emplace(int32_t(number), lesson->name);
    }
    return names;
}

// A file or log that does not read gives no counts; starting the exercise reports it.
TFileCount countFile(const TFileCountRequest& request, const std::stop_token& stop) {
    TFileCount result;
    if (!request.byDays) {
        result.names = lessonNamesIn(request.langFilePath);
        return result;
    }
    try {
        TLangFHandler langFile;
        if (!langFile.load(request.langFilePath))
            return result;
        result.names = lessonNamesOf(langFile);
        if (stop.stop_requested())
            return result;
        result.counts = DaySchedule::Prepare(langFile, request.langFilePath, request.units, request.direction,
                                             request.now, request.options, stop)
                            .counts;
    } catch (const std::exception&) {
    }
    return result;
}

// A button that shows only a picture is named by the menu entry that does the same; a screen
// reader describes it by its hint and the key, which the menu shows to the eye.
void NamePictureButton(QToolButton& button, const QString& caption, const QString& hint,
                       const QKeySequence& key) {
    button.setToolTip(hint);
    button.setAccessibleName(NameFromCaption(caption));
    button.setAccessibleDescription(hint + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) +
                                    u')');
}
} // namespace

// ---------------------------------------------------------------- TElidingLabel

QSize TElidingLabel::sizeHint() const {
    const QSize full = QLabel::sizeHint();
    const int widest = fontMetrics().averageCharWidth() * maxChars;
    return {std::min(full.width(), widest), full.height()};
}

QSize TElidingLabel::minimumSizeHint() const {
    const QSize full = QLabel::minimumSizeHint();
    return {std::min(full.width(), fontMetrics().averageCharWidth() * 8), full.height()};
}

void TElidingLabel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(area, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

// ---------------------------------------------------------------- tMainWindow

tMainWindow::tMainWindow(const std::string& appDir, QWidget* parent)
    : tMainWindow(PortablePlaces(appDir), parent) {}

tMainWindow::tMainWindow(const DataPlaces& places, QWidget* parent)
    : QMainWindow(parent), mExercise(this), mExerciseRun(this), mExerciseGenSettings(this),
      mExerciseEditLessons(this), mExerciseProgress(this), mExerciseExit(this), mAppLanguage(this), appLanguageGroup(this),
      mAppEnglish(this), mAppGerman(this), mHelp(this), mHelpGeneral(this), mHelpContents(this) {
    buildForm();
    formCreate(places);
}

tMainWindow::~tMainWindow() {
    // An exercise window still shown hides as it goes, after the members it would save are gone.
    if (exerciseDlg)
        exerciseDlg->removeEventFilter(this);
}

bool tMainWindow::iniFound() const {
    return appIniFile && appIniFile->iniFound;
}

void tMainWindow::buildForm() {
    setObjectName(QStringLiteral("tMainWindow"));
    // A system menu and a minimise button, no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Lexarium  V1.00"));
    SetHelpContext(this, kContextMainWindow);

    const int unit = fontMetrics().averageCharWidth();
    const auto scaled = [this](int px) { return px * logicalDpiX() / 96; };

    dlgPanel.setObjectName(QStringLiteral("dlgPanel"));
    dlgPanel.setLayout(&dlgPanelLayout);
    dlgPanelLayout.setContentsMargins(scaled(6), scaled(4), scaled(6), scaled(6));
    dlgPanelLayout.addWidget(&mainBox);
    setCentralWidget(&dlgPanel);

    mainBox.setObjectName(QStringLiteral("mainBox"));
    mainBox.setLayout(&mainBoxLayout);
    mainBoxLayout.setSpacing(scaled(8));
    mainBoxLayout.setContentsMargins(scaled(8), scaled(8), scaled(8), scaled(8));

    const QSize bigIcon(scaled(32), scaled(32));
    for (QToolButton* b : {&btnExerciseRun, &btnGeneralProperty, &btnEditExercise, &btnProgress, &btnHelp}) {
        b->setAutoRaise(true);
        b->setIconSize(bigIcon);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    btnExerciseRun.setObjectName(QStringLiteral("btnExerciseRun"));
    btnExerciseRun.setEnabled(false);
    btnGeneralProperty.setObjectName(QStringLiteral("btnGeneralProperty"));
    btnEditExercise.setObjectName(QStringLiteral("btnEditExercise"));
    btnProgress.setObjectName(QStringLiteral("btnProgress"));
    btnProgress.setEnabled(false);
    btnHelp.setObjectName(QStringLiteral("btnHelp"));

    // The language file: its picture stretched at the left, the language names in bold.
    panelLangFile.setObjectName(QStringLiteral("panelLangFile"));
    panelLangFile.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panelLangFile.setLayout(&panelLangFileLayout);
    panelLangFileLayout.setContentsMargins(scaled(3), scaled(3), scaled(6), scaled(3));
    panelLangFileLayout.setSpacing(scaled(6));
    imageLangFile.setObjectName(QStringLiteral("imageLangFile"));
    imageLangFile.setFixedSize(scaled(32), scaled(32));
    labelLangFile.setObjectName(QStringLiteral("labelLangFile"));
    QFont bold = labelLangFile.font();
    bold.setBold(true);
    bold.setPointSizeF(9.75); // 13 pixels at 96 dpi
    labelLangFile.setFont(bold);
    labelLangFile.setMaxChars(28);
    labelLangFile.setMinimumWidth(unit * 22);
    panelLangFileLayout.addWidget(&imageLangFile);
    panelLangFileLayout.addWidget(&labelLangFile, 1);

    panelUnits.setObjectName(QStringLiteral("panelUnits"));
    panelUnits.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panelUnits.setLayout(&panelUnitsLayout);
    panelUnits.setToolTip(QStringLiteral("Selected Lessons"));
    panelUnitsLayout.setContentsMargins(scaled(7), scaled(2), scaled(6), scaled(2));
    panelUnitsLayout.setSpacing(scaled(10));
    imageUnits.setObjectName(QStringLiteral("imageUnits"));
    imageUnits.setFixedSize(scaled(24), scaled(24));
    labelSelUnits.setObjectName(QStringLiteral("labelSelUnits"));
    labelSelUnits.setMaxChars(34);
    panelUnitsLayout.addWidget(&imageUnits);
    panelUnitsLayout.addWidget(&labelSelUnits, 1);

    panelColumn.setSpacing(scaled(4));
    panelColumn.addWidget(&panelLangFile);
    panelColumn.addWidget(&panelUnits);
    labelDays.setObjectName(QStringLiteral("labelDays"));
    labelDays.hide();
    panelColumn.addWidget(&labelDays);
    // Holds the column as wide as the due line can grow, shown or not, so the window keeps its
    // width as the counts change, come or go. The layout owns it.
    dueLineStrut = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    panelColumn.addSpacerItem(dueLineStrut);

    for (QFrame* bevel : {&bevel1, &bevel2}) {
        bevel->setFrameStyle(QFrame::VLine | QFrame::Raised);
        bevel->setLineWidth(1);
    }
    bevel1.setObjectName(QStringLiteral("bevel1"));
    bevel2.setObjectName(QStringLiteral("bevel2"));

    selectLangBox.setObjectName(QStringLiteral("selectLangBox"));
    selectLangBox.setTitle(QStringLiteral(" Presentation Language "));
    SetHelpContext(&selectLangBox, kContextLanguageBoxes);
    selectLangBox.setLayout(&selectLangLayout);
    rbtnFirstLang.setObjectName(QStringLiteral("rbtnFirstLang"));
    rbtnSecondLang.setObjectName(QStringLiteral("rbtnSecondLang"));
    selectLangLayout.addWidget(&rbtnFirstLang);
    selectLangLayout.addWidget(&rbtnSecondLang);
    cbxPracticeMode.setObjectName(QStringLiteral("cbxPracticeMode"));
    for (int mode = 0; mode < kReviewModes; ++mode)
        cbxPracticeMode.addItem(QString());
    selectLangLayout.addWidget(&cbxPracticeMode);
    selectLangBox.setMinimumWidth(unit * 20);

    wordChoosBox.setObjectName(QStringLiteral("wordChoosBox"));
    wordChoosBox.setTitle(QStringLiteral(" Words/Phrases "));
    SetHelpContext(&wordChoosBox, kContextLanguageBoxes);
    wordChoosBox.setLayout(&wordChoosLayout);
    cbNewLoad.setObjectName(QStringLiteral("cbNewLoad"));
    cbNewLoad.setText(QStringLiteral("New Compose"));
    cbResetPrio.setObjectName(QStringLiteral("cbResetPrio"));
    cbResetPrio.setText(QStringLiteral("Reset priority of Phrases"));
    wordChoosLayout.addWidget(&cbNewLoad);
    wordChoosLayout.addWidget(&cbResetPrio);

    mainBoxLayout.addWidget(&btnExerciseRun);
    mainBoxLayout.addLayout(&panelColumn, 1);
    mainBoxLayout.addWidget(&bevel1);
    mainBoxLayout.addWidget(&selectLangBox);
    mainBoxLayout.addWidget(&wordChoosBox);
    mainBoxLayout.addWidget(&btnGeneralProperty);
    mainBoxLayout.addWidget(&btnEditExercise);
    mainBoxLayout.addWidget(&btnProgress);
    mainBoxLayout.addWidget(&bevel2);
    mainBoxLayout.addWidget(&btnHelp);

    // The menu.
    mExercise.setObjectName(QStringLiteral("mExercise"));
    mExercise.setTitle(QStringLiteral("&Exercise"));
    mExerciseRun.setObjectName(QStringLiteral("mExerciseRun"));
    mExerciseRun.setText(QStringLiteral("&Start"));
    mExerciseGenSettings.setObjectName(QStringLiteral("mExerciseGenSettings"));
    mExerciseGenSettings.setText(QStringLiteral("&General Settings..."));
    mExerciseEditLessons.setObjectName(QStringLiteral("mExerciseEditLessons"));
    mExerciseEditLessons.setText(QStringLiteral("&Edit Lessons, Words..."));
    mExerciseProgress.setObjectName(QStringLiteral("mExerciseProgress"));
    mExerciseProgress.setText(QStringLiteral("&Progress..."));
    mExerciseExit.setObjectName(QStringLiteral("mExerciseExit"));
    mExerciseExit.setText(QStringLiteral("E&xit"));
    // Every command has a key of its own; the picture buttons name the key of their entry.
    mExerciseRun.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    mExerciseGenSettings.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    mExerciseEditLessons.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    mExerciseProgress.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    mExerciseExit.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mExercise.addActions(
        {&mExerciseRun, &mExerciseGenSettings, &mExerciseEditLessons, &mExerciseProgress, &mExerciseExit});

    mAppLanguage.setObjectName(QStringLiteral("mAppLanguage"));
    mAppLanguage.setTitle(QStringLiteral("&Application Language"));
    mAppEnglish.setObjectName(QStringLiteral("mAppEnglish"));
    mAppEnglish.setText(QStringLiteral("&English"));
    mAppGerman.setObjectName(QStringLiteral("mAppGerman"));
    mAppGerman.setText(QStringLiteral("&German"));
    for (QAction* a : {&mAppEnglish, &mAppGerman}) {
        a->setCheckable(true);
        appLanguageGroup.addAction(a);
    }
    appLanguageGroup.setExclusive(true);
    mAppEnglish.setChecked(true);
    languageChecked = &mAppEnglish;
    mAppLanguage.addActions({&mAppEnglish, &mAppGerman});

    mHelp.setObjectName(QStringLiteral("mHelp"));
    mHelp.setTitle(QStringLiteral("&Help"));
    mHelpGeneral.setObjectName(QStringLiteral("mHelpGeneral"));
    mHelpGeneral.setText(QStringLiteral("&General"));
    SetHelpContext(&mHelpGeneral, kContextGeneral);
    mHelpContents.setObjectName(QStringLiteral("mHelpContents"));
    mHelpContents.setText(QStringLiteral("&Contents"));
    SetHelpContext(&mHelpContents, kContextMainWindow);
    mHelp.addActions({&mHelpGeneral, &mHelpContents});

    menuBar()->addMenu(&mExercise);
    menuBar()->addMenu(&mAppLanguage);
    menuBar()->addMenu(&mHelp);

    connect(&btnExerciseRun, &QToolButton::clicked, this, &tMainWindow::btnExerciseRunClick);
    connect(&mExerciseRun, &QAction::triggered, this, &tMainWindow::mExerciseRunClick);
    connect(&btnGeneralProperty, &QToolButton::clicked, this, &tMainWindow::btnGeneralPropertyClick);
    connect(&mExerciseGenSettings, &QAction::triggered, this, &tMainWindow::mExerciseGenSettingsClick);
    connect(&btnEditExercise, &QToolButton::clicked, this, &tMainWindow::btnEditExerciseClick);
    connect(&mExerciseEditLessons, &QAction::triggered, this, &tMainWindow::mExerciseEditLessonsClick);
    connect(&btnProgress, &QToolButton::clicked, this, &tMainWindow::btnProgressClick);
    connect(&mExerciseProgress, &QAction::triggered, this, &tMainWindow::mExerciseProgressClick);
    connect(&mExerciseExit, &QAction::triggered, this, &tMainWindow::mExerciseExitClick);
    connect(&cbNewLoad, &QCheckBox::clicked, this, &tMainWindow::cbNewLoadClick);
    connect(&rbtnFirstLang, &QRadioButton::clicked, this, &tMainWindow::rbtnFirstLangClick);
    connect(&rbtnSecondLang, &QRadioButton::clicked, this, &tMainWindow::rbtnFirstLangClick);
    connect(&cbxPracticeMode, &QComboBox::activated, this, &tMainWindow::cbxPracticeModeChange);
    connect(&mAppEnglish, &QAction::triggered, this, &tMainWindow::mAppEnglishClick);
    connect(&mAppGerman, &QAction::triggered, this, &tMainWindow::mAppGermanClick);
    connect(&btnHelp, &QToolButton::clicked, this, &tMainWindow::btnHelpClick);
    connect(&mHelpGeneral, &QAction::triggered, this, &tMainWindow::mHelpGeneralClick);
    connect(&mHelpContents, &QAction::triggered, this, &tMainWindow::mHelpContentsClick);
    connect(&fileWatch, &TLangFileWatch::changed, this, &tMainWindow::langFileChangedOnDisk);
}

void tMainWindow::loadPictures() {
    const QString dir = nativeQ(appIniFile->shippedDir);
    btnExerciseRun.setIcon(LoadIcon(dir, QStringLiteral("run")));
    btnGeneralProperty.setIcon(LoadIcon(dir, QStringLiteral("settings")));
    btnEditExercise.setIcon(LoadIcon(dir, QStringLiteral("edit")));
    btnProgress.setIcon(LoadIcon(dir, QStringLiteral("progress")));
    btnHelp.setIcon(LoadIcon(dir, QStringLiteral("help")));
    mExerciseRun.setIcon(LoadIcon(dir, QStringLiteral("menu_run")));
    mExerciseGenSettings.setIcon(LoadIcon(dir, QStringLiteral("menu_settings")));
    mExerciseEditLessons.setIcon(LoadIcon(dir, QStringLiteral("menu_edit")));
    mExerciseProgress.setIcon(LoadIcon(dir, QStringLiteral("menu_progress")));
    mExerciseExit.setIcon(LoadIcon(dir, QStringLiteral("menu_exit")));
    mHelpGeneral.setIcon(LoadIcon(dir, QStringLiteral("menu_help_general")));
    mHelpContents.setIcon(LoadIcon(dir, QStringLiteral("menu_help_contents")));
    const QIcon units = LoadIcon(dir, QStringLiteral("units"));
    imageUnits.setPixmap(units.pixmap(imageUnits.size(), devicePixelRatioF()));
    // Shown until a language file's own picture or the default picture replaces it.
    const QIcon langFile = LoadIcon(dir, QStringLiteral("langfile"));
    imageLangFile.setPixmap(langFile.pixmap(imageLangFile.size(), devicePixelRatioF()));
}

void tMainWindow::formCreate(const DataPlaces& places) {
    // The settings report a missing file themselves, through the window layer's message box.
    InstallMissingFileReporter();
    try {
        appIniFile = std::make_unique<TAppIniFile>(places, OwnerOf(this));
    } catch (const EInOutError& e) {
        // A settings file that exists but cannot be read ends the program as a missing one does;
        // nothing is written over it.
        ShowMessageBox(TAppIniFile::kDefaultTitle, e.what(), MB_ICONWARNING, MB_OK, this, true);
        terminating = true;
        failed = true;
        return;
    }
    appLanguage = appIniFile->language;
    if (!appIniFile->iniFound) {
        terminating = true;
        failed = true;
        return;
    }
    loadPictures();
    // The hints of every window of the program stay this long.
    SetHintHidePause(kHintTime);
    cutToScreen = FitFormToScreen(this, true, false, true);
    if (!cutToScreen)
        SetSysMenuItemState(this, 2, true);
    mExercise.insertSeparator(&mExerciseExit)->setObjectName(QStringLiteral("mExerciseSeparator"));
    firstShowPending = true;
    appLangHandler = std::make_unique<TAppLangHandler>();
    SetHelpFile(nativeQ(joinPath(appIniFile->shippedDir, "Lexarium.Hlp")));
    InstallHelpKey();

    const std::string defaultPath = joinPath(appIniFile->shippedDir, "Default.Bmp");
    if (FileExistsMsg(defaultPath, appIniFile->appTitle, OwnerOf(this))) {
        QImage picture(nativeQ(defaultPath));
        if (!picture.isNull())
            defaultBitmap = picture;
    }
    langFileHandler = std::make_unique<TLangFHandler>();
    composer = std::make_unique<TExerciseComposer>(*appIniFile, *langFileHandler);
    exerciseReady = false;
}

bool tMainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !terminating)
        FormActivate();
    const bool handled = QMainWindow::event(event);
    // The window's first picture is on the screen: the counting that waited for it begins.
    if (event->type() == QEvent::Paint && !painted) {
        painted = true;
        if (countWhenPainted)
            QTimer::singleShot(0, this, &tMainWindow::UpdateDayCounts);
    }
    return handled;
}

void tMainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!terminating)
        formShow();
}

void tMainWindow::formShow() {
    if (firstShowPending) {
        const std::string textDb = joinPath(appIniFile->shippedDir, "Text.Db");
        bool textsLoaded = false;
        try {
            textsLoaded = appLangHandler->LoadTextDb(textDb, "Lexarium", OwnerOf(this));
        } catch (const EInOutError& e) {
            ShowMessageBox("Lexarium", e.what(), MB_ICONWARNING, MB_OK, this, true);
        }
        if (!textsLoaded) {
            failed = true;
            // Closing from inside the show would leave the window half shown: close right after.
            QTimer::singleShot(0, this, &QWidget::close);
        } else {
            addLanguageEntries();
            // English and German are always tried: a database without them cannot serve the
            // program. Another stored language the database does not hold leaves the window's
            // design texts, as always; the setting is written back unchanged.
            const std::string start = startLanguage();
            const std::vector<std::string> held = appLangHandler->Languages();
            if (start == "EN" || start == "DE" || std::find(held.begin(), held.end(), start) != held.end())
                ChooseAppLanguage(start);
            if (terminating)
                return;
            // The settings are used as they are, beside the program as before; saying so once
            // here spares a refused write at every change.
            if (!appIniFile->settingsWritable)
                ShowMessageBox(appIniFile->appTitle,
                               appLangHandler->GetText(kTextNotWritten) + "\n" +
                                   appIniFile->iniFile->FileName(),
                               MB_ICONWARNING, MB_OK, this, true);
            guarded([this] {
                exerciseReady =
                    appIniFile->LoadExerciseSettings() && FileExistsMsg(appIniFile->LangFilePath());
                appIniFile->LoadGeneralProperties();
            });
            cbxPracticeMode.setCurrentIndex(appIniFile->practiceMode);
            DesktopMotion::Ask(this, [this](bool reduced) { appIniFile->TakeDesktopMotion(reduced); });
            ShowExerciseSettings();
            keepCentred();
        }
    }
    UpdateControlStates();
}

bool tMainWindow::ApplyAppLanguage(const std::string& code) {
    if (!appLangHandler->SetLanguage(code)) {
        ShowMessageBox(appIniFile->appTitle, "Language not found", MB_ICONINFORMATION, MB_OK, this, true);
        if (firstShowPending)
            terminateProgram();
        return false;
    }
    appLanguage = code;
    appIniFile->appTitle = appLangHandler->GetText(0) + kVersionSuffix;
    setWindowTitle(toQ(appIniFile->appTitle));

    selectLangBox.setTitle(QStringLiteral(" %1 ").arg(text(1)));
    for (int mode = 0; mode < kReviewModes; ++mode)
        cbxPracticeMode.setItemText(mode, text(PracticeText::kModeClassic + mode));
    cbxPracticeMode.setToolTip(text(PracticeText::kModeLabel));
    cbxPracticeMode.setAccessibleName(text(PracticeText::kModeLabel));
    wordChoosBox.setTitle(QStringLiteral(" %1 ").arg(text(2)));
    cbNewLoad.setText(text(3));
    cbNewLoad.setToolTip(text(4));
    cbResetPrio.setText(text(5));
    cbResetPrio.setToolTip(text(6));
    panelLangFile.setToolTip(text(7));
    labelSelUnits.setToolTip(text(8));
    mExercise.setTitle(text(13));
    mExerciseRun.setText(text(14));
    mExerciseGenSettings.setText(text(15));
    mExerciseEditLessons.setText(text(16));
    mExerciseProgress.setText(text(177));
    mExerciseExit.setText(text(17));
    mAppLanguage.setTitle(text(18));
    mAppEnglish.setText(text(19));
    mAppGerman.setText(text(20));
    mHelp.setTitle(text(21));
    mHelpGeneral.setText(text(22));
    mHelpContents.setText(text(23));
    // The lessons' caption and the hint of its panel are worded anew, as everything else is.
    panelUnits.setToolTip(text(8));
    showLessonCaption();
    reserveDueLine();
    showDayCounts();

    SetHelpLanguage(appLanguage, helpWindowTexts());
    ApplyInterfaceLanguage(appLanguage, qtTranslator);
    // After Qt's translation, which words the keys the hints name ("Strg+Eingabe").
    NamePictureButton(btnExerciseRun, text(14), text(9), mExerciseRun.shortcut());
    NamePictureButton(btnGeneralProperty, text(15), text(10), mExerciseGenSettings.shortcut());
    NamePictureButton(btnEditExercise, text(16), text(11), mExerciseEditLessons.shortcut());
    NamePictureButton(btnProgress, text(177), text(178), mExerciseProgress.shortcut());
    NamePictureButton(btnHelp, text(21), text(12), QKeySequence(Qt::Key_F1));
    refreshExerciseWindowTexts();
    if (progressWnd)
        progressWnd->ApplyTexts(appLanguage);
    return true;
}

THelpTexts tMainWindow::helpWindowTexts() const {
    // A database without the help window's words (one made before they were added) leaves the
    // window its own English or German ones.
    const THelpTexts builtIn = BuiltInHelpTexts(toQ(appLanguage));
    const auto word = [this](int number, const QString& fallback) {
        const std::string found = appLangHandler->GetText(number);
        return found == "????" ? fallback : toQ(found);
    };
    return {word(HelpTexts::kBack, builtIn.back), word(HelpTexts::kContents, builtIn.contents),
            word(HelpTexts::kNotFound, builtIn.notFound), word(HelpTexts::kNoSuchTopic, builtIn.noSuchTopic),
            word(HelpTexts::kNoHelpFile, builtIn.noHelpFile)};
}

void tMainWindow::addLanguageEntries() {
    for (const std::string& code : appLangHandler->Languages()) {
        if (code == "EN" || code == "DE")
            continue;
        auto entry = std::make_unique<QAction>(NativeLanguageName(code), this);
        entry->setObjectName(QStringLiteral("mAppLanguage") + toQ(code));
        entry->setCheckable(true);
        appLanguageGroup.addAction(entry.get());
        mAppLanguage.addAction(entry.get());
        connect(entry.get(), &QAction::triggered, this, [this, code] { ChooseAppLanguage(code); });
        mAppOtherLanguages.emplace_back(code, std::move(entry));
    }
}

QAction* tMainWindow::languageEntry(const std::string& code) {
    if (code == "EN")
        return &mAppEnglish;
    if (code == "DE")
        return &mAppGerman;
    for (const auto& [entryCode, entry] : mAppOtherLanguages)
        if (entryCode == code)
            return entry.get();
    return nullptr;
}

std::string tMainWindow::startLanguage() const {
    if (appIniFile->languageChosen)
        return appLanguage;
    const std::string desktop = DesktopLanguage(appLangHandler->Languages());
    return desktop.empty() ? "EN" : desktop;
}

void tMainWindow::ChooseAppLanguage(const std::string& code) {
    const bool applied = ApplyAppLanguage(code);
    if (applied)
        languageChecked = languageEntry(code);
    // The menu checks the entry as it is chosen; a failed change puts the mark back.
    if (languageChecked)
        languageChecked->setChecked(true);
    // The language read at start is applied at the first show; a choice from the menu is stored.
    if (applied && !firstShowPending)
        saveSettings();
}

void tMainWindow::mAppEnglishClick() {
    ChooseAppLanguage("EN");
}

void tMainWindow::mAppGermanClick() {
    ChooseAppLanguage("DE");
}

void tMainWindow::ShowExerciseSettings() {
    const std::string langFilePath = appIniFile->LangFilePath();
    langFileFound = FileExistsMsg(langFilePath);
    // Start stays usable without a lesson selected: it says then what to do.
    exerciseReady = langFileFound && !appIniFile->lang1.empty() && !appIniFile->lang2.empty();
    shownUnits.clear();
    if (exerciseReady || !firstShowPending) {
        labelLangFile.setText(toQ(appIniFile->lang1 + " - " + appIniFile->lang2));
        shownUnits = appIniFile->availableUnits;
        rbtnFirstLang.setText(toQ(appIniFile->lang1));
        rbtnSecondLang.setText(toQ(appIniFile->lang2));
        if (appIniFile->firstLang)
            rbtnFirstLang.setChecked(true);
        else
            rbtnSecondLang.setChecked(true);

        // The picture beside the language file has its name in lower case (taken from the file's
        // own name, so that a dot in a folder name does not hide it) and the extension ".Bmp".
        const std::string picturePath =
            ExtractFolder(langFilePath) + "/" + ExtractNameLower(ExtractFileNameLower(langFilePath)) + ".Bmp";
        QImage picture;
        if (FileExistsMsg(picturePath))
            picture.load(nativeQ(picturePath));
        if (!picture.isNull()) {
            langFileBitmap = picture;
            showLangFilePicture(langFileBitmap);
        } else if (defaultBitmap) {
            showLangFilePicture(*defaultBitmap);
        }
    }
    firstShowPending = false;
    showLessonCaption();
    UpdateControlStates();
    UpdateDayCounts();
    fileWatch.watch(langFileFound ? langFilePath : std::string());
    // Once the window stands: the merge window belongs in front of it.
    if (langFileFound)
        QTimer::singleShot(0, this, &tMainWindow::takeInConflictCopies);
}

void tMainWindow::takeInConflictCopies() {
    if (closed || !langFileFound || QApplication::activeModalWidget() != nullptr)
        return;
    if (SyncOnOpen::TakeInConflictCopies(this, appLangHandler.get(), appIniFile->LangFilePath())) {
        UpdateDayCounts();
        refreshProgressWindow();
    }
}

void tMainWindow::langFileChangedOnDisk() {
    if (closed)
        return;
    if (QApplication::activeModalWidget() != nullptr) {
        fileWatch.settleTimer.start();
        return;
    }
    UpdateDayCounts();
    refreshProgressWindow();
}

DaySchedule::TOptions tMainWindow::dayOptions() const {
    return {appIniFile->desiredRetention / 100.0, appIniFile->newPairsADay, appIniFile->maxWords};
}

DaySchedule::TDayPractice tMainWindow::prepareDay(const TLangFHandler& langFile) const {
    return DaySchedule::Prepare(langFile, appIniFile->LangFilePath(), appIniFile->availableUnits,
                                FirstLangPresented() ? 1 : 2, DayClock::Now(), dayOptions());
}

void tMainWindow::UpdateDayCounts() {
    // The exercise window that ends as the main window closes asks for counts no one would see.
    if (closed)
        return;
    TFileCountRequest request;
    request.langFilePath = appIniFile->LangFilePath();
    request.byDays = appIniFile->scheduleByDays && exerciseReady;
    request.units = appIniFile->availableUnits;
    request.direction = FirstLangPresented() ? 1 : 2;
    request.now = DayClock::Now();
    request.options = dayOptions();
    const bool named = langFileFound && !shownUnits.empty();
    // Names of another file never stand beside these lessons, not even until the new ones come.
    if (!named || request.langFilePath != namesFile) {
        shownNames.clear();
        showLessonCaption();
    }
    namesFile = request.langFilePath;
    dayCounts.reset();
    countingDays = request.byDays;
    ++dayCountNumber;
    // Counting beside the window as it first appears would take the processor from it: the
    // counts wait for its first picture.
    countWhenPainted = !painted;
    if (countWhenPainted || !(named || request.byDays)) {
        fileCount.abandon();
    } else {
        // Counted on a copy of the file: the exercise's own copy is the classic composer's.
        fileCount.request([request](const std::stop_token& stop) { return countFile(request, stop); },
                          [this, number = dayCountNumber](TFileCount result) {
                              shownNames = std::move(result.names);
                              showLessonCaption();
                              if (number != dayCountNumber)
                                  return;
                              dayCounts = result.counts;
                              countingDays = false;
                              showDayCounts();
                          });
    }
    showDayCounts();
}

void tMainWindow::reserveDueLine() {
    // Digits are equally wide in the fonts of the desktop: four of each count give the room of
    // any count below ten thousand.
    const QString widest = text(kTextDueLine).arg(kWidestCount, kWidestCount, kWidestCount);
    const QFontMetrics metrics = labelDays.fontMetrics();
    const QMargins margins = labelDays.contentsMargins();
    const int width = std::max(metrics.horizontalAdvance(widest),
                               metrics.horizontalAdvance(text(MainWindowTexts::kCountingDue))) +
                      margins.left() + margins.right() + 2 * labelDays.margin();
    dueLineStrut->changeSize(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    panelColumn.invalidate();
}

void tMainWindow::showDayCounts() {
    labelDays.setVisible(dayCounts.has_value() || countingDays);
    if (dayCounts)
        labelDays.setText(
            text(kTextDueLine).arg(dayCounts->due).arg(dayCounts->newToday).arg(dayCounts->newWaiting));
    else if (countingDays)
        labelDays.setText(text(MainWindowTexts::kCountingDue));
}

std::string tMainWindow::lessonCaption() const {
    if (shownUnits.empty())
        return appLangHandler->GetText(46) + appLangHandler->GetText(47);
    // Names make the list longer; a space after each comma keeps it readable then.
    const bool named = std::any_of(shownUnits.begin(), shownUnits.end(),
                                   [this](int32_t unit) { return shownNames.contains(unit); });
    std::string caption = appLangHandler->GetText(46) + " : ";
    for (size_t i = 0; i < shownUnits.size(); ++i) {
        if (i > 0)
            caption += named ? ", " : ",";
        const auto name = shownNames.find(shownUnits[i]);
        caption += numberWithName(shownUnits[i], name != shownNames.end() ? name->second : std::string());
    }
    return caption;
}

void tMainWindow::showLessonCaption() {
    labelSelUnits.setText(toQ(lessonCaption()));
    QString hint = text(8);
    for (const int32_t unit : shownUnits)
        if (shownNames.contains(unit))
            hint += QLatin1Char('\n') + text(46) + QLatin1Char(' ') +
                    toQ(numberWithName(unit, shownNames.at(unit)));
    labelSelUnits.setToolTip(hint);
}

void tMainWindow::keepCentred() {
    // The texts of the first show change the window's width; it stays centred as the fitting
    // placed it.
    if (cutToScreen || screen() == nullptr)
        return;
    if (QLayout* l = layout())
        l->activate();
    const QRect area = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    move(area.left() + std::max(0, (area.width() - frame.width()) / 2), frame.top());
}

void tMainWindow::showLangFilePicture(const QImage& picture) {
    // Drawn down smoothly to the device pixels of the image, so it stays crisp at any resolution.
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(
        picture.scaled(imageLangFile.size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    imageLangFile.setPixmap(pixmap);
}

void tMainWindow::UpdateControlStates() {
    btnExerciseRun.setEnabled(exerciseReady);
    rbtnFirstLang.setEnabled(btnExerciseRun.isEnabled());
    rbtnSecondLang.setEnabled(btnExerciseRun.isEnabled());
    cbNewLoad.setEnabled(btnExerciseRun.isEnabled());
    cbResetPrio.setEnabled(cbNewLoad.isEnabled());
    btnEditExercise.setEnabled(!exerciseWindowVisible());
    mExerciseRun.setEnabled(btnExerciseRun.isEnabled());
    mExerciseEditLessons.setEnabled(btnEditExercise.isEnabled());
    btnProgress.setEnabled(langFileFound);
    mExerciseProgress.setEnabled(langFileFound);
}

void tMainWindow::btnExerciseRunClick() {
    // A running exercise keeps its list: preparing it again would move the entries under the
    // exercise window's position. The window only comes to the front.
    if (exerciseWindowVisible()) {
        showExerciseWindow();
        return;
    }
    guarded([this] {
        // Said before anything is prepared: a kept list would otherwise be carried on with
        // lessons no longer selected.
        if (appIniFile->availableUnits.empty()) {
            reportNoPairs(NoPairsReason::NoLesson, nullptr);
            return;
        }
        if (appIniFile->scheduleByDays) {
            startDayPractice();
            return;
        }
        composer->PrepareExercise(cbNewLoad.isChecked(), cbResetPrio.isChecked());
        if (appIniFile->exerciseWords.empty()) {
            reportNoPairs(WhyNoPairs(appIniFile->availableUnits, *langFileHandler), nullptr);
            return;
        }
        startExercise(std::nullopt);
    });
}

// The day's list is made afresh at every start and handed to the exercise window; the settings'
// lists of the classic exercise are neither read nor changed.
void tMainWindow::startDayPractice() {
    langFileHandler->clear();
    DaySchedule::TDayPractice practice;
    if (langFileHandler->load(appIniFile->LangFilePath()))
        practice = prepareDay(*langFileHandler);
    // Made just now: a count still under way would show nothing newer.
    ++dayCountNumber;
    countingDays = false;
    dayCounts = practice.counts;
    showDayCounts();
    reportLaterReviews(practice);
    if (practice.words.empty()) {
        reportNoPairs(WhyNoPairs(appIniFile->availableUnits, *langFileHandler), &practice.counts);
        return;
    }
    startExercise(std::move(practice));
}

void tMainWindow::reportNoPairs(NoPairsReason reason, const DaySchedule::TCounts* days) {
    const auto text = [this](int number) { return appLangHandler->GetText(number); };
    std::string message;
    switch (reason) {
    case NoPairsReason::NoLesson:
        message = text(MainWindowTexts::kNoLessonSelected);
        break;
    case NoPairsReason::NoPairInUse:
        message = text(MainWindowTexts::kNoPairInUse);
        break;
    case NoPairsReason::PairsNotDue:
        if (days == nullptr)
            message = text(MainWindowTexts::kPairsHeldBack);
        else if (days->newWaiting > 0)
            message = text(MainWindowTexts::kNewPairsUsedUp);
        else
            message = text(172) + "\r\n" + text(MainWindowTexts::kComeBackTomorrow);
        break;
    }
    ShowMessageBox(text(0), message, MB_ICONINFORMATION, MB_OK, this, true);
}

// Reviews dated in the future (a clock set wrong) are left out of the schedule; the learner hears
// of them once per log while the program runs, not at every start of the exercise.
void tMainWindow::reportLaterReviews(const DaySchedule::TDayPractice& practice) {
    if (practice.laterLines == 0 || !reportedLaterReviews.insert(practice.logPath).second)
        return;
    const QString message = toQ(appLangHandler->GetCountText(kTextLaterReviews, int64_t(practice.laterLines)))
                                .arg(nativeQ(practice.logPath), QString::number(practice.firstLaterLine));
    ShowMessageBox(appLangHandler->GetText(0), fromQ(message), MB_ICONWARNING, MB_OK, this, true);
}

void tMainWindow::btnGeneralPropertyClick() {
    // What was counted before the dialog may no longer hold after it: it is counted afresh.
    fileCount.abandon();
    guarded([this] { runGeneralSettingsDialog(); });
    // An open exercise goes on in the new mode and pace at once, not only once it is activated.
    if (exerciseWindowVisible())
        exerciseDlg->TakeUpSettings();
    saveSettings();
    UpdateDayCounts();
    refreshProgressWindow();
}

void tMainWindow::btnEditExerciseClick() {
    // The editor may change the file and the lessons while it is open: they are counted afresh.
    fileCount.abandon();
    guarded([this] {
        const EditorOutcome outcome = runEditExerciseDialog();
        if (outcome.modalResult == 1)
            ShowExerciseSettings();
        composer->AfterEditor(outcome.changeKind);
    });
    // The editor may have saved the file and still been left without accepting: the names are
    // read anew with the counts.
    saveSettings();
    UpdateDayCounts();
    refreshProgressWindow();
}

TProgressSource tMainWindow::progressSource() const {
    TProgressSource source;
    source.langFilePath = appIniFile->LangFilePath();
    source.lessons = appIniFile->availableUnits;
    source.byDays = appIniFile->scheduleByDays;
    source.retention = appIniFile->desiredRetention / 100.0;
    source.priorities = appIniFile->exerciseWords;
    source.priorities.insert(source.priorities.end(), appIniFile->heldWords.begin(), appIniFile->heldWords.end());
    return source;
}

void tMainWindow::btnProgressClick() {
    // A window of its own that stays in front of the main window; each opening counts anew for
    // the lessons ticked here.
    if (!progressWnd)
        progressWnd = std::make_unique<TProgressWnd>(this, appLangHandler.get(), appLanguage,
                                                     appIniFile->exchangeFolder);
    progressWnd->show();
    progressWnd->raise();
    progressWnd->activateWindow();
    progressWnd->Open(progressSource());
}

void tMainWindow::refreshProgressWindow() {
    if (!progressWnd || !progressWnd->isVisible())
        return;
    TProgressSource source = progressSource();
    source.lessons = progressWnd->TickedLessons();
    progressWnd->Open(source);
}

void tMainWindow::cbNewLoadClick() {
    if (cbNewLoad.isChecked()) {
        cbResetPrio.setChecked(true);
        cbResetPrio.setEnabled(false);
    } else {
        cbResetPrio.setEnabled(true);
    }
}

void tMainWindow::rbtnFirstLangClick() {
    appIniFile->firstLang = rbtnFirstLang.isChecked();
    saveSettings();
    UpdateDayCounts();
}

void tMainWindow::cbxPracticeModeChange() {
    appIniFile->practiceMode = cbxPracticeMode.currentIndex();
    saveSettings();
}

void tMainWindow::btnHelpClick() {
    OpenHelpTopic(QStringLiteral("Hauptfenster"));
}

void tMainWindow::mHelpGeneralClick() {
    OpenHelpTopic(QStringLiteral("Allgemeines"));
}

void tMainWindow::mHelpContentsClick() {
    OpenHelpTopic(QStringLiteral("Inhalt"));
}

void tMainWindow::SplitExerciseWords() {
    composer->SplitExerciseWords();
    // The exercise has ended: the list as it left it is stored at once.
    saveSettings();
}

void tMainWindow::closeEvent(QCloseEvent* event) {
    if (!terminating && !closed) {
        closed = true;
        formClose();
    }
    event->accept();
}

void tMainWindow::formClose() {
    // Nothing counted is shown any more; a count under way ends with the window.
    countWhenPainted = false;
    fileCount.abandon();
    CloseHelp();
    if (progressWnd)
        progressWnd->close();
    // An exercise window still open ends its run first, so that pairs withdrawn in it are saved
    // in the language file and the list is split before the settings are written.
    if (exerciseWindowVisible())
        closeExerciseWindow();
    saveSettings();
}

void tMainWindow::saveSettings() {
    // Each part writes only what was loaded; a refused write is shown, and the language is still
    // tried after it.
    guarded([this] {
        appIniFile->SaveGeneralProperties();
        appIniFile->SaveExerciseSettings();
    });
    appIniFile->language = appLanguage;
    guarded([this] { appIniFile->SaveLanguage(); });
}

void tMainWindow::terminateProgram() {
    terminating = true;
    failed = true;
    QTimer::singleShot(0, this, &QWidget::close);
}

QString tMainWindow::text(int number) const {
    return toQ(appLangHandler->GetText(number));
}

template <typename Action> void tMainWindow::guarded(Action action) {
    try {
        action();
    } catch (const std::runtime_error& e) {
        ShowMessageBox(appIniFile->appTitle, e.what(), MB_ICONINFORMATION, MB_OK, this, true);
    }
}

void tMainWindow::refreshExerciseWindowTexts() {
    if (exerciseWindowVisible())
        exerciseDlg->ApplyTexts();
}

void tMainWindow::startPractice(const ArrayWordData& words) {
    TPracticeWnd::TSetup setup;
    setup.mode = TReviewMode(cbxPracticeMode.currentIndex());
    setup.direction = FirstLangPresented() ? 1 : 2;
    setup.items = PracticeItems(*langFileHandler, words, setup.direction, setup.mode);
    const TAnswerOptions general{appIniFile->ignoreCase, appIniFile->ignoreAccents,
                                 appIniFile->ignorePunctuation};
    setup.options = FileAnswerOptions::Applied(langFileHandler->fileHeader, general);
    setup.logPath = ReviewLog::PathFor(appIniFile->LangFilePath());
    setup.appDir = appIniFile->shippedDir;
    setup.speechCacheDir = appIniFile->speechCacheDir;
    practiceWnd = std::make_unique<TPracticeWnd>(nullptr, *appLangHandler, *langFileHandler, std::move(setup));
    practiceWnd->setAttribute(Qt::WA_DeleteOnClose, false);
    practiceWnd->show();
    practiceWnd->raise();
    practiceWnd->activateWindow();
}

bool tMainWindow::exerciseWindowVisible() const {
    return exerciseDlg && exerciseDlg->isVisible();
}

void tMainWindow::createExerciseWindow() {
    // Owned here but not parented: the exercise window is a window of its own that does not stay
    // on top of the main window.
    if (!exerciseDlg) {
        exerciseDlg = std::make_unique<TExerciseDlg>(
            nullptr, appLangHandler.get(), langFileHandler.get(), appIniFile.get(),
            [this] { return FirstLangPresented(); }, [this] { SplitExerciseWords(); });
        exerciseDlg->installEventFilter(this);
    }
}

void tMainWindow::startExercise(std::optional<DaySchedule::TDayPractice> practice) {
    if (cbxPracticeMode.currentIndex() > 0) {
        startPractice(practice ? practice->words : appIniFile->exerciseWords);
        return;
    }
    createExerciseWindow();
    exerciseDlg->SetDayPractice(std::move(practice));
    showExerciseWindow();
}

void tMainWindow::showExerciseWindow() {
    createExerciseWindow();
    exerciseDlg->show();
    exerciseDlg->raise();
    exerciseDlg->activateWindow();
    UpdateControlStates();
}

bool tMainWindow::eventFilter(QObject* watched, QEvent* event) {
    // An exercise that ends keeps the priorities chosen in it even when nothing was withdrawn
    // and the program is killed before it closes.
    if (watched == exerciseDlg.get() && event->type() == QEvent::Hide) {
        saveSettings();
        UpdateDayCounts();
        refreshProgressWindow();
    }
    return QMainWindow::eventFilter(watched, event);
}

void tMainWindow::closeExerciseWindow() {
    exerciseDlg->close();
}

void tMainWindow::runGeneralSettingsDialog() {
    TDlgProperty dialog(this, appLangHandler.get(), appIniFile.get());
    RunDialog(dialog);
}

tMainWindow::EditorOutcome tMainWindow::runEditExerciseDialog() {
    TEditExerciseDlg dialog(this, appLangHandler.get(), appIniFile.get(), langFileHandler.get());
    const int result = RunDialog(dialog);
    return {result, dialog.changeKind()};
}
