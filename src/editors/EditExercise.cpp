// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditExercise.h"

#include "ArrayUtil.h"
#include "DaySchedule.h"
#include "EditLesson.h"
#include "ImportDlg.h"
#include "EditorCommon.h"
#include "Errors.h"
#include "ExerciseComposer.h"
#include "FileAnswerOptions.h"
#include "FileUtil.h"
#include "GeneralUtil.h"
#include "InterfaceLanguage.h"
#include "LangFileTexts.h"
#include "PackageTexts.h"
#include "PracticeTexts.h"
#include "MergeWnd.h"
#include "QtText.h"
#include "StrUtil.h"
#include "VoiceChoice.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <optional>
#include <map>

namespace {

// "%1 lessons exported to %2.", a count text.
constexpr int kTextLessonsExported = 157;
// The first entry of a voice choice: no voice.
constexpr int kTextNoVoice = 120;

QString nativeQ(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string nativeBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A lesson's entry in the list: its caption, its tick and the lesson itself. Entries sort by
// their captions as text, so lesson 10 stands before lesson 2.
class LessonEntry : public QTreeWidgetItem {
public:
    explicit LessonEntry(std::shared_ptr<TLesson> lesson) : lesson(std::move(lesson)) {}
    bool operator<(const QTreeWidgetItem& other) const override {
        return compareStr(fromQ(text(0)), fromQ(other.text(0)), true) < 0;
    }
    // A long name is cut where the list ends; the hint shows the caption whole.
    QVariant data(int column, int role) const override {
        return role == Qt::ToolTipRole ? QVariant(text(column)) : QTreeWidgetItem::data(column, role);
    }
    std::shared_ptr<TLesson> lesson;
    // Changed since the file was last written; added: not in the file as last written.
    bool unsaved = false;
    bool added = false;
};

LessonEntry* entryOf(QTreeWidgetItem* item) {
    return static_cast<LessonEntry*>(item);
}

bool isSeparator(QChar c) {
    return c == '/' || c == '\\';
}

// Marks a voice entry that stands for a stored code the engine does not know.
constexpr int kForeignVoiceRole = Qt::UserRole + 1;

// The interface texts of the editor's messages about files that could not be read, deleted or
// copied.
constexpr int kUnreadFileWouldBeReplaced = 208;
constexpr int kUnreadFileCopyName = 209;
constexpr int kReplaceUnreadFile = 210;
constexpr int kUnreadFileNotCopied = 211;
constexpr int kLangFileNotDeleted = 212;
constexpr int kReviewLogNotCopied = 213;

// The whole file, or nullopt when it cannot be read.
std::optional<byteArray> readBytes(const std::string& path) {
    try {
        return ReadFileBytes(path);
    } catch (const EInOutError&) {
        return std::nullopt;
    }
}

// The folder a file lies in, or none when the file has no name or its folder is gone.
QString existingFolderOf(const std::string& file) {
    const QString folder = QFileInfo(nativeQ(file)).absolutePath();
    return !file.empty() && QFileInfo(folder).isDir() ? folder : QString();
}

bool isSameFile(const std::string& a, const std::string& b) {
    const QString canonicalA = QFileInfo(nativeQ(a)).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(nativeQ(b)).canonicalFilePath();
}

} // namespace

TEditExerciseDlg::TEditExerciseDlg(QWidget* owner, TAppLangHandler* texts, TAppIniFile* ini,
                                   TLangFHandler* mainLangFile)
    : QDialog(owner, kDialogFlags), appIniFile(ini), appLangHandler(texts), mainLangFile(mainLangFile) {
    buildForm();
    applyTexts();
    adjustSize();
    if (!FitFormToScreen(this, true, true, true))
        SetSysMenuItemState(this, 2, true);

    langFileHandler = std::make_unique<TLangFHandler>();
    changedLessons = std::make_unique<TBoolVector>();
    curLangFileName = appIniFile->LangFilePath();
    editLang1->clear();
    editLang2->clear();
    editMaxWords->setText(QString::number(std::clamp(appIniFile->maxWords, 1, kMaxWordsLimit)));
    resetUsedLessonNbrs();
    state = Fresh;
    if (!curLangFileName.empty() && FileExistsMsg(curLangFileName)) {
        editLang1->setText(toQ(appIniFile->lang1));
        editLang2->setText(toQ(appIniFile->lang2));
        setFileNameField(curLangFileName, true);
        if (std::unique_ptr<TLangFHandler> loaded = readLangFile(curLangFileName)) {
            langFileHandler = std::move(loaded);
            listLessons(true);
        } else {
            unreadFileName = curLangFileName;
        }
    } else {
        clearFileNameField();
    }
    holdLangFile();
    showVoices();
    showComparison();
    showCountsForFirst();
    kind = Unchanged;
    initialUnits = appIniFile->availableUnits;
}

void TEditExerciseDlg::buildForm() {
    setObjectName("EditExerciseDlg");
    setWindowTitle("Edit Exercise and Lessons ");
    // The pictures are shipped data.
    const std::string& pictureDir = appIniFile->shippedDir;

    buttonBox = new QGroupBox(this);
    buttonBox->setObjectName("buttonBox");
    SetHelpContext(buttonBox, 3);
    const auto button = [this, &pictureDir](const char* name, const char* picture,
                                        QStyle::StandardPixmap fallback) {
        return MakeImageButton(buttonBox, name, pictureDir, picture, fallback);
    };
    btnClose = button("btnClose", "editor_close", QStyle::SP_DialogCloseButton);
    btnSave = button("btnSave", "editor_save", QStyle::SP_DialogOkButton);
    btnOpenLangFile = button("btnOpenLangFile", "editor_open", QStyle::SP_DialogOpenButton);
    btnNewLangFile = button("btnNewLangFile", "editor_new", QStyle::SP_FileIcon);
    btnSaveLangFile = button("btnSaveLangFile", "editor_savefile", QStyle::SP_DialogSaveButton);
    btnSaveLangfileAs = button("btnSaveLangfileAs", "editor_saveas", QStyle::SP_DriveFDIcon);
    btnEditLesson = button("btnEditLesson", "editor_editlesson", QStyle::SP_FileDialogDetailedView);
    btnNewLesson = button("btnNewLesson", "editor_newlesson", QStyle::SP_FileDialogNewFolder);
    btnDeleteLesson = button("btnDeleteLesson", "editor_deletelesson", QStyle::SP_TrashIcon);
    btnImport = button("btnImport", "editor_import", QStyle::SP_ArrowDown);
    btnExport = button("btnExport", "editor_export", QStyle::SP_ArrowUp);
    btnHelp = button("btnHelp", "editor_help", QStyle::SP_DialogHelpButton);
    btnSaveLangFile->setEnabled(false);
    btnSaveLangfileAs->setEnabled(false);
    auto* buttons = new QHBoxLayout(buttonBox);
    buttons->setContentsMargins(6, 4, 6, 4);
    for (QToolButton* b : {btnClose, btnSave, btnOpenLangFile, btnNewLangFile, btnSaveLangFile,
                           btnSaveLangfileAs, btnEditLesson, btnNewLesson, btnDeleteLesson, btnImport, btnExport})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnHelp);

    exerciseBox = new QGroupBox(" Exercise ", this);
    exerciseBox->setObjectName("exerciseBox");
    SetHelpContext(exerciseBox, 3);
    const auto group = [](QWidget* parent, const char* name, const QString& title) {
        auto* box = new QGroupBox(title, parent);
        box->setObjectName(name);
        return box;
    };
    const auto label = [](QWidget* parent, const char* name, const QString& text) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(name);
        return l;
    };

    availableLessonBox = group(exerciseBox, "availableLessonBox", " Available Lessons ");
    lessonList = new QTreeWidget(availableLessonBox);
    lessonList->setObjectName("lessonList");
    lessonList->setColumnCount(1);
    lessonList->setHeaderHidden(true);
    lessonList->setRootIsDecorated(false);
    lessonList->setItemsExpandable(false);
    lessonList->setSelectionMode(QAbstractItemView::SingleSelection);
    lessonList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lessonList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lessonList->setIconSize(QSize(20, 22) * logicalDpiX() / 96);
    lessonList->setMinimumSize(lessonList->fontMetrics().horizontalAdvance("MMMMMMMMMMMMMMMM"),
                               lessonList->fontMetrics().height() * 14);
    auto* lessonLayout = new QVBoxLayout(availableLessonBox);
    lessonLayout->addWidget(lessonList);

    fileNameBox = group(exerciseBox, "fileNameBox", " Laguages ");
    labelFile = label(fileNameBox, "labelFile", "File");
    editFileName = new QLineEdit(fileNameBox);
    editFileName->setObjectName("editFileName");
    editFileName->setReadOnly(true);
    labelLang1 = label(fileNameBox, "labelLang1", "Language 1");
    editLang1 = new QLineEdit(fileNameBox);
    editLang1->setObjectName("editLang1");
    labelLang2 = label(fileNameBox, "labelLang2", "Language 2");
    editLang2 = new QLineEdit(fileNameBox);
    editLang2->setObjectName("editLang2");
    for (QLineEdit* edit : {editLang1, editLang2}) {
        edit->setReadOnly(true);
        edit->installEventFilter(this);
    }
    cbVoice1 = new QComboBox(fileNameBox);
    cbVoice1->setObjectName("cbVoice1");
    cbVoice2 = new QComboBox(fileNameBox);
    cbVoice2->setObjectName("cbVoice2");
    for (QComboBox* choice : {cbVoice1, cbVoice2}) {
        choice->setEditable(false);
        choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        choice->setMinimumContentsLength(16);
    }
    auto* fileGrid = new QGridLayout(fileNameBox);
    fileGrid->addWidget(labelFile, 0, 0);
    fileGrid->addWidget(editFileName, 0, 1, 1, 2);
    fileGrid->addWidget(labelLang1, 1, 0);
    fileGrid->addWidget(editLang1, 1, 1);
    fileGrid->addWidget(cbVoice1, 1, 2);
    fileGrid->addWidget(labelLang2, 2, 0);
    fileGrid->addWidget(editLang2, 2, 1);
    fileGrid->addWidget(cbVoice2, 2, 2);
    cbOwnComparison = new QCheckBox("Own comparison of typed answers", fileNameBox);
    cbOwnComparison->setObjectName("cbOwnComparison");
    cbFileIgnoreCase = new QCheckBox("Ignore case", fileNameBox);
    cbFileIgnoreCase->setObjectName("cbFileIgnoreCase");
    cbFileIgnoreAccents = new QCheckBox("Ignore accents", fileNameBox);
    cbFileIgnoreAccents->setObjectName("cbFileIgnoreAccents");
    cbFileIgnorePunctuation = new QCheckBox("Ignore punctuation", fileNameBox);
    cbFileIgnorePunctuation->setObjectName("cbFileIgnorePunctuation");
    fileGrid->addWidget(cbOwnComparison, 3, 0, 1, 3);
    auto* comparisonRow = new QHBoxLayout;
    // Indented under the switch they depend on, as the settings dialog indents its sliders.
    comparisonRow->setContentsMargins(
        cbOwnComparison->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
            cbOwnComparison->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing),
        0, 0, 0);
    for (QCheckBox* option : {cbFileIgnoreCase, cbFileIgnoreAccents, cbFileIgnorePunctuation})
        comparisonRow->addWidget(option);
    comparisonRow->addStretch(1);
    fileGrid->addLayout(comparisonRow, 4, 0, 1, 3);
    fileGrid->setColumnStretch(1, 1);
    fileGrid->setColumnMinimumWidth(1, editFileName->fontMetrics().horizontalAdvance("MMMMMMMMMMMMM"));

    wordBox = group(exerciseBox, "wordBox", " Phrase Pairs ");
    labelMaxWords = label(wordBox, "labelMaxWords", "Maximum");
    editMaxWords = new QLineEdit(wordBox);
    editMaxWords->setObjectName("editMaxWords");
    editMaxWords->setAlignment(Qt::AlignRight);
    editMaxWords->setFixedWidth(editMaxWords->fontMetrics().horizontalAdvance("00000") + 12);
    editMaxWords->installEventFilter(this);
    upDownMaxWords = new QWidget(wordBox);
    upDownMaxWords->setObjectName("upDownMaxWords");
    upDownMaxWordsUp = new QToolButton(upDownMaxWords);
    upDownMaxWordsUp->setObjectName("upDownMaxWordsUp");
    upDownMaxWordsUp->setArrowType(Qt::UpArrow);
    upDownMaxWordsDown = new QToolButton(upDownMaxWords);
    upDownMaxWordsDown->setObjectName("upDownMaxWordsDown");
    upDownMaxWordsDown->setArrowType(Qt::DownArrow);
    const int arrowHeight = editMaxWords->sizeHint().height() / 2;
    auto* arrows = new QVBoxLayout(upDownMaxWords);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    for (QToolButton* arrow : {upDownMaxWordsUp, upDownMaxWordsDown}) {
        arrow->setFixedSize(arrowHeight + 6, arrowHeight);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setAutoRepeat(true);
        arrows->addWidget(arrow);
    }
    labelTotalWords = label(wordBox, "labelTotalWords", "Total");
    labelValueTotalWords = label(wordBox, "labelValueTotalWords", ": 0");
    auto* wordGrid = new QGridLayout(wordBox);
    auto* maxRow = new QHBoxLayout;
    maxRow->setSpacing(0);
    maxRow->addWidget(editMaxWords);
    maxRow->addWidget(upDownMaxWords);
    maxRow->addStretch(1);
    wordGrid->addWidget(labelMaxWords, 0, 0);
    wordGrid->addLayout(maxRow, 0, 1);
    wordGrid->addWidget(labelTotalWords, 1, 0);
    wordGrid->addWidget(labelValueTotalWords, 1, 1);
    wordGrid->setColumnStretch(1, 1);

    lessonBox = group(exerciseBox, "lessonBox", " Selected Lesson ");
    labelNbrWords = label(lessonBox, "labelNbrWords", "Pairs");
    labelValueNbrWords = label(lessonBox, "labelValueNbrWords", ": 0");
    labelUsedWords = label(lessonBox, "labelUsedWords", "Used");
    labelValueUsedWords = label(lessonBox, "labelValueUsedWords", ": 0");
    auto* lessonGrid = new QGridLayout(lessonBox);
    lessonGrid->addWidget(labelNbrWords, 0, 0);
    lessonGrid->addWidget(labelValueNbrWords, 0, 1);
    lessonGrid->addWidget(labelUsedWords, 1, 0);
    lessonGrid->addWidget(labelValueUsedWords, 1, 1);
    lessonGrid->setColumnStretch(1, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(fileNameBox);
    right->addWidget(wordBox);
    right->addWidget(lessonBox);
    right->addStretch(1);
    auto* exerciseLayout = new QHBoxLayout(exerciseBox);
    exerciseLayout->addWidget(availableLessonBox, 1);
    exerciseLayout->addLayout(right);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buttonBox);
    layout->addWidget(exerciseBox, 1);

    connect(btnClose, &QToolButton::clicked, this, &TEditExerciseDlg::btnCloseClick);
    connect(btnSave, &QToolButton::clicked, this, &TEditExerciseDlg::btnSaveClick);
    connect(btnOpenLangFile, &QToolButton::clicked, this, &TEditExerciseDlg::btnOpenLangFileClick);
    connect(btnNewLangFile, &QToolButton::clicked, this, &TEditExerciseDlg::btnNewLangFileClick);
    connect(btnSaveLangFile, &QToolButton::clicked, this, &TEditExerciseDlg::btnSaveLangFileClick);
    connect(btnSaveLangfileAs, &QToolButton::clicked, this, &TEditExerciseDlg::btnSaveLangfileAsClick);
    connect(btnEditLesson, &QToolButton::clicked, this, &TEditExerciseDlg::btnEditLessonClick);
    connect(btnNewLesson, &QToolButton::clicked, this, &TEditExerciseDlg::btnNewLessonClick);
    connect(btnDeleteLesson, &QToolButton::clicked, this, &TEditExerciseDlg::btnDeleteLessonClick);
    connect(btnImport, &QToolButton::clicked, this, &TEditExerciseDlg::btnImportClick);
    connect(btnExport, &QToolButton::clicked, this, &TEditExerciseDlg::btnExportClick);
    connect(btnHelp, &QToolButton::clicked, this, &TEditExerciseDlg::btnHelpClick);
    connect(upDownMaxWordsUp, &QToolButton::clicked, this, [this] { upDownMaxWordsClick(true); });
    connect(upDownMaxWordsDown, &QToolButton::clicked, this, [this] { upDownMaxWordsClick(false); });
    connect(lessonList, &QTreeWidget::itemClicked, this, &TEditExerciseDlg::lessonListClick);
    // A tick set from the keyboard must pass the same check as one set with the mouse.
    connect(lessonList, &QTreeWidget::itemChanged, this, &TEditExerciseDlg::lessonListClick);
    connect(lessonList, &QTreeWidget::itemDoubleClicked, this, &TEditExerciseDlg::lessonListDblClick);
    // Only the user's own choice is stored; the choice shown for a language name is not.
    connect(cbVoice1, &QComboBox::activated, this, [this](int index) { voiceChosen(1, index); });
    connect(cbVoice2, &QComboBox::activated, this, [this](int index) { voiceChosen(2, index); });
    for (QCheckBox* choice :
         {cbOwnComparison, cbFileIgnoreCase, cbFileIgnoreAccents, cbFileIgnorePunctuation})
        connect(choice, &QCheckBox::clicked, this, &TEditExerciseDlg::comparisonChosen);
    connect(editLang1, &QLineEdit::textChanged, this, [this] { showVoice(1); });
    connect(editLang2, &QLineEdit::textChanged, this, [this] { showVoice(2); });
    addKeys();
}

// Every button at the top has a key, named in its hint. Enter and Delete work in the lesson list
// only: in a field they belong to the text.
void TEditExerciseDlg::addKeys() {
    const auto window = [this](QAbstractButton* button, const QKeySequence& key) {
        AddButtonKey(button, key, this, Qt::WindowShortcut);
    };
    const auto list = [this](QAbstractButton* button, const QKeySequence& key) {
        AddButtonKey(button, key, lessonList, Qt::WidgetShortcut);
    };
    // Enter is named in the hints by the keypad's key, which Qt calls by that name.
    window(btnSave, QKeySequence(Qt::CTRL | Qt::Key_Enter));
    window(btnSave, QKeySequence(Qt::CTRL | Qt::Key_Return));
    window(btnOpenLangFile, QKeySequence(Qt::CTRL | Qt::Key_O));
    window(btnNewLangFile, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    const QKeySequence save(Qt::CTRL | Qt::Key_S);
    NameButtonKey(btnSaveLangFile, save);
    AddKey(this, save, Qt::WindowShortcut, [this] { saveByKey(); });
    window(btnSaveLangfileAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    list(btnEditLesson, QKeySequence(Qt::Key_Enter));
    list(btnEditLesson, QKeySequence(Qt::Key_Return));
    window(btnNewLesson, QKeySequence(Qt::CTRL | Qt::Key_N));
    list(btnDeleteLesson, QKeySequence(Qt::Key_Delete));
    window(btnImport, QKeySequence(Qt::CTRL | Qt::Key_I));
    window(btnExport, QKeySequence(Qt::CTRL | Qt::Key_E));
    NameButtonKey(btnClose, QKeySequence(Qt::Key_Escape));
    NameButtonKey(btnHelp, QKeySequence(Qt::Key_F1));
}

void TEditExerciseDlg::saveByKey() {
    if (btnSaveLangFile->isEnabled())
        btnSaveLangFile->click();
    else
        btnSaveLangfileAs->click();
}

void TEditExerciseDlg::applyTexts() {
    const auto text = [this](int key) { return toQ(appLangHandler->GetText(key)); };
    const auto framed = [this](int key) { return Framed(appLangHandler->GetText(key)); };
    setWindowTitle(text(11) + (readOnly ? text(SyncTexts::kReadOnlyCaption) : QString()));
    exerciseBox->setTitle(framed(51));
    availableLessonBox->setTitle(framed(73));
    lessonList->setAccessibleName(text(73));
    fileNameBox->setTitle(framed(74));
    labelFile->setText(text(75));
    labelLang1->setText(text(76) + " 1");
    labelLang2->setText(text(76) + " 2");
    editLang1->setToolTip(text(77));
    editLang2->setToolTip(text(78));
    // The voices are named in the interface language, so the lists are made anew with it.
    for (QComboBox* choice : {cbVoice1, cbVoice2}) {
        fillVoiceChoice(choice);
        choice->setToolTip(text(121));
    }
    showVoices();
    cbOwnComparison->setText(text(PracticeText::kFileOwnComparison));
    cbOwnComparison->setToolTip(text(PracticeText::kFileOwnComparisonHint));
    cbFileIgnoreCase->setText(text(PracticeText::kIgnoreCase));
    cbFileIgnoreAccents->setText(text(PracticeText::kIgnoreAccents));
    cbFileIgnorePunctuation->setText(text(PracticeText::kIgnorePunctuation));
    wordBox->setTitle(framed(79));
    labelMaxWords->setText(text(80));
    editMaxWords->setToolTip(text(81));
    labelTotalWords->setText(text(82));
    lessonBox->setTitle(framed(83));
    labelNbrWords->setText(text(84));
    labelUsedWords->setText(text(85));
    QToolButton* const hinted[] = {btnOpenLangFile, btnNewLangFile, btnSaveLangFile, btnSaveLangfileAs,
                                   btnEditLesson,   btnNewLesson,   btnDeleteLesson};
    for (int i = 0; i < 7; ++i)
        SetButtonHint(hinted[i], appLangHandler->GetText(86 + i));
    SetButtonHint(btnImport, appLangHandler->GetText(131));
    SetButtonHint(btnExport, appLangHandler->GetText(132));
    SetButtonHint(btnSave, appLangHandler->GetText(45));
    SetButtonHint(btnClose, appLangHandler->GetText(44));
    SetButtonHint(btnHelp, appLangHandler->GetText(12));
}

void TEditExerciseDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    formShow();
}

void TEditExerciseDlg::formShow() {
    applyTexts();
    tellReadOnly();
    lessonList->setFocus();
    updateButtons();
}

bool TEditExerciseDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !refocusing) {
        // Leaving the window or opening a menu does not leave the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == editLang1)
                editLang1Exit();
            else if (watched == editLang2)
                editLang2Exit();
            else if (watched == editMaxWords)
                editMaxWordsExit();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TEditExerciseDlg::refocus(QLineEdit* field) {
    // Given back once the focus change under way has ended.
    QTimer::singleShot(0, field, [this, field] {
        refocusing = true;
        field->setFocus();
        refocusing = false;
    });
}

// --- the file-name field ---------------------------------------------------------------------

void TEditExerciseDlg::setFileNameField(const std::string& path, bool showHint) {
    editFileName->setText(nativeQ(ExtractNameLower(path)));
    if (!path.empty())
        editFileName->setToolTip(showHint ? nativeQ(curLangFileName) : QString());
}

void TEditExerciseDlg::clearFileNameField() {
    editFileName->clear();
    editFileName->setToolTip(QString());
}

void TEditExerciseDlg::fileNameFromLanguages() {
    editFileName->setText(langPairFolderName());
}

// The first three characters of either language joined by "_": English and German give Eng_Ger.
// The name serves as a folder name too, so a path separator in it is replaced.
QString TEditExerciseDlg::langPairFolderName() const {
    QString name = FirstCharacters(editLang1->text(), 3) + "_" + FirstCharacters(editLang2->text(), 3);
    for (QChar& c : name)
        if (isSeparator(c))
            c = '_';
    return name;
}

// --- the lesson list --------------------------------------------------------------------------

QString TEditExerciseDlg::captionOf(const TLesson& lesson) const {
    return " " + toQ(appLangHandler->GetText(46)) + " " + toQ(numberWithName(lesson.number, lesson.name));
}

QTreeWidgetItem* TEditExerciseDlg::addEntry(std::shared_ptr<TLesson> lesson, bool ticked) {
    const QSignalBlocker quiet(lessonList);
    auto* entry = new LessonEntry(std::move(lesson));
    entry->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable |
                    Qt::ItemNeverHasChildren);
    entry->setText(0, captionOf(*entry->lesson));
    entry->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    entry->setIcon(0, EditorPicture(appIniFile->shippedDir, "lesson", QStyle::SP_FileIcon));
    lessonList->addTopLevelItem(entry);
    sortList();
    return entry;
}

void TEditExerciseDlg::sortList() {
    const QSignalBlocker quiet(lessonList);
    lessonList->sortItems(0, Qt::AscendingOrder);
}

void TEditExerciseDlg::clearList() {
    const QSignalBlocker quiet(lessonList);
    lessonList->clear();
    // Renames not saved belong to the lessons that leave, and so do the deletions.
    pendingRenames.clear();
    pendingReviews.clear();
    deletedLessons.clear();
    removeImportedFiles();
}

// The one place that words a lesson for the question to save.
std::string TEditExerciseDlg::lessonChangesText() const {
    const auto line = [this](int key, const std::vector<std::string>& labels) {
        if (labels.empty())
            return std::string();
        std::string joined;
        for (const std::string& label : labels)
            joined += (joined.empty() ? "" : ", ") + label;
        return "\r\n" + fromQ(toQ(appLangHandler->GetText(key)).arg(toQ(joined)));
    };
    std::vector<std::string> changed;
    for (int row = 0; row < lessonList->topLevelItemCount(); ++row)
        if (const LessonEntry* entry = entryOf(lessonList->topLevelItem(row)); entry->unsaved)
            changed.push_back(numberWithName(entry->lesson->number, entry->lesson->name));
    return line(ExerciseEditorTexts::kChangedLessons, changed) +
           line(ExerciseEditorTexts::kDeletedLessons, deletedLessons);
}

void TEditExerciseDlg::noteWritten() {
    for (int row = 0; row < lessonList->topLevelItemCount(); ++row) {
        LessonEntry* entry = entryOf(lessonList->topLevelItem(row));
        entry->unsaved = false;
        entry->added = false;
    }
    deletedLessons.clear();
    // The file written refers to what the imports made, or has let go of it for good.
    importedFiles.clear();
}

// The files imports made for pairs that are let go of unsaved: nothing but those pairs referred
// to them, as each was made under a name no file had.
void TEditExerciseDlg::removeImportedFiles() {
    for (const std::string& file : importedFiles)
        QFile::remove(nativeQ(file));
    importedFiles.clear();
}

TLesson* TEditExerciseDlg::lessonAt(int row) const {
    QTreeWidgetItem* item = lessonList->topLevelItem(row);
    return item != nullptr ? entryOf(item)->lesson.get() : nullptr;
}

bool TEditExerciseDlg::isTicked(int row) const {
    const QTreeWidgetItem* item = lessonList->topLevelItem(row);
    return item != nullptr && item->checkState(0) == Qt::Checked;
}

void TEditExerciseDlg::setTicked(int row, bool ticked) {
    if (QTreeWidgetItem* item = lessonList->topLevelItem(row))
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

int TEditExerciseDlg::selectedRow() const {
    const QList<QTreeWidgetItem*> selected = lessonList->selectedItems();
    return selected.isEmpty() ? -1 : lessonList->indexOfTopLevelItem(selected.first());
}

void TEditExerciseDlg::selectRow(int row) {
    QTreeWidgetItem* item = lessonList->topLevelItem(row);
    if (item == nullptr)
        return;
    lessonList->setCurrentItem(item);
    item->setSelected(true);
}

void TEditExerciseDlg::resetUsedLessonNbrs() {
    usedLessonNbrs = std::make_unique<TBoolVector>();
    usedLessonNbrs->setAt(0, true);
}

int32_t TEditExerciseDlg::nextFreeLessonNbr() const {
    uint32_t n = 1;
    while (n < usedLessonNbrs->count() && usedLessonNbrs->getAt(n))
        ++n;
    return int32_t(n);
}

// The file in a handler of its own, or none (said so) when it does not load: a failed load then
// leaves the handler and the list of the file being edited as they were.
std::unique_ptr<TLangFHandler> TEditExerciseDlg::readLangFile(const std::string& fileName) {
    auto handler = std::make_unique<TLangFHandler>();
    bool loaded = false;
    std::string detail;
    try {
        loaded = handler->load(fileName);
    } catch (const std::exception& e) {
        detail = e.what();
    }
    if (!loaded) {
        reportLoadFailure(fileName, detail);
        return nullptr;
    }
    return handler;
}

void TEditExerciseDlg::listLessons(bool learnersSelection) {
    selectAllLessons = !learnersSelection;
    for (uint32_t slot = 0; slot < langFileHandler->lessonSlotCount(); ++slot) {
        std::shared_ptr<TLesson> lesson = langFileHandler->shareLesson(slot);
        if (!lesson)
            continue;
        const int32_t number = lesson->number;
        const bool ticked = learnersSelection ? appIniFile->IsAvailableUnit(number) : lesson->useCount() > 0;
        addEntry(lesson, ticked);
        changedLessons->setAt(uint32_t(number), false);
        usedLessonNbrs->setAt(uint32_t(number), true);
    }
}

// A file that exists but does not load is said so: an empty list without a word would look like
// an empty language file, and saving it would overwrite what the user might still recover.
void TEditExerciseDlg::reportLoadFailure(const std::string& fileName, const std::string& detail) {
    std::string text = fromQ(nativeQ(fileName)) + " - is not a language file that can be read";
    if (!detail.empty())
        text += "\r\n" + detail;
    ShowMessageBox(fromQ(windowTitle()), text, MB_ICONWARNING, MB_OK, this, true);
}

// --- counts and buttons -----------------------------------------------------------------------

void TEditExerciseDlg::showCounts(const TLesson* lesson) {
    labelValueNbrWords->setText(": " + QString::number(lesson != nullptr ? lesson->pairCount() : 0));
    labelValueUsedWords->setText(": " + QString::number(lesson != nullptr ? lesson->useCount() : 0));
    showTotalCount();
}

void TEditExerciseDlg::showTotalCount() {
    int total = 0;
    for (int row = 0; row < lessonList->topLevelItemCount(); ++row)
        if (isTicked(row))
            total += lessonAt(row)->useCount();
    labelValueTotalWords->setText(": " + QString::number(total));
}

void TEditExerciseDlg::showCountsForFirst() {
    if (lessonList->topLevelItemCount() == 0) {
        showCounts(nullptr);
        return;
    }
    showCounts(lessonAt(0));
    selectRow(0);
}

void TEditExerciseDlg::updateButtons() {
    const bool listFilled = lessonList->topLevelItemCount() > 0;
    btnSaveLangFile->setEnabled(!curLangFileName.empty() && listFilled && !newLangFile);
    btnSaveLangfileAs->setEnabled(listFilled);
    btnSave->setEnabled(!newLangFile || (!curLangFileName.empty() && listFilled));
    btnDeleteLesson->setEnabled(listFilled);
    btnEditLesson->setEnabled(listFilled);
    btnExport->setEnabled(listFilled);
    btnNewLesson->setEnabled(CharacterCount(editLang1->text()) >= 3 &&
                             CharacterCount(editLang2->text()) >= 3);
}

// --- language files ---------------------------------------------------------------------------

void TEditExerciseDlg::btnNewLangFileClick() {
    if (!mayLeaveFile())
        return;
    clearList();
    clearFileNameField();
    showCounts(nullptr);
    // A new file starts without the settings of the one edited before, its voices among them.
    langFileHandler->fileHeader = TFileHeader();
    showVoices();
    showComparison();
    editLang1->setReadOnly(false);
    editLang2->setReadOnly(false);
    newLangFile = true;
    selectAllLessons = true;
    resetUsedLessonNbrs();
    updateButtons();
    state = Fresh;
    editLang1->setFocus();
}

void TEditExerciseDlg::btnOpenLangFileClick() {
    if (!mayLeaveFile())
        return;
    FileDialogRequest request;
    request.kind = FileDialogRequest::Open;
    request.title = "Open a Language File";
    // Beside the file being edited; without one, where the language files are kept.
    request.directory = existingFolderOf(curLangFileName);
    if (request.directory.isEmpty())
        request.directory = nativeQ(appIniFile->appDir) + "/LangFiles";
    request.filter = "Language file (*.lang)";
    request.mustExist = true;
    request.parent = this;
    const QString chosen = ShowFileDialog(request).path;
    if (chosen.isEmpty())
        return;
    std::unique_ptr<TLangFHandler> loaded = readLangFile(nativeBytes(chosen));
    if (!loaded)
        return;
    langFileHandler = std::move(loaded);
    curLangFileName = nativeBytes(chosen);
    holdLangFile();
    tellReadOnly();
    setFileNameField(curLangFileName, true);
    clearList();
    resetUsedLessonNbrs();
    // The file the settings name keeps the lessons the learner selected in it; any other is
    // opened for the first time as far as the settings know.
    listLessons(isSameFile(curLangFileName, appIniFile->LangFilePath()));
    editLang1->setText(toQ(langFileHandler->getLang1()));
    editLang2->setText(toQ(langFileHandler->getLang2()));
    showVoices();
    showComparison();
    showCountsForFirst();
    lessonList->setFocus();
    newLangFile = false;
    updateButtons();
    state = Opened;
}

// Writes the listed lessons to the target, or erases the file being edited when the list is
// empty. False when nothing was written: the user kept the version another program wrote, or
// the write failed (said so); the file on disk is then as it was.
bool TEditExerciseDlg::writeLangFile(const std::string& target) {
    // Another program's editor may save over it at any time: what is edited here stays here, and
    // can still be saved under another name.
    // The file being edited is taken again should the other program have let it go meanwhile.
    if (!target.empty() && target == curLangFileName && readOnly)
        holdLangFile();
    if (!target.empty() && fileLock.heldElsewhere(target)) {
        ShowMessageBox(fromQ(windowTitle()), fromQ(lockHolderText(SyncTexts::kReadOnlyNoSave)), MB_ICONWARNING,
                       MB_OK, this, true);
        return false;
    }
    if (target == unreadFileName && keepUnreadFile(target))
        return false;
    if (keepOtherVersion(target))
        return false;
    langFileHandler->clear();
    if (lessonList->topLevelItemCount() == 0) {
        // A file already gone is as good as deleted.
        if (!langFileHandler->deleteFile(target) && QFileInfo::exists(nativeQ(target))) {
            ShowMessageBox(appIniFile->appTitle,
                           appLangHandler->GetText(kLangFileNotDeleted) + "\r\n" + fromQ(nativeQ(target)),
                           MB_ICONWARNING, MB_OK, this, true);
            return false;
        }
        curLangFileName.clear();
        noteWritten();
        return true;
    }
    langFileHandler->setLanguages(fromQ(editLang1->text()), fromQ(editLang2->text()));
    for (int row = 0; row < lessonList->topLevelItemCount(); ++row)
        langFileHandler->putLesson(entryOf(lessonList->topLevelItem(row))->lesson);
    if (!langFileHandler->save(target)) {
        ShowMessageBox(appIniFile->appTitle, saveFailureText(), MB_ICONINFORMATION, MB_OK, this, true);
        return false;
    }
    // Only a file that loaded has a history of these lessons.
    const bool loadedFile = !newLangFile && !curLangFileName.empty() && curLangFileName != unreadFileName;
    if (loadedFile && target != curLangFileName)
        copyReviewLog(curLangFileName, target);
    writeRenames(target);
    writeImportedReviews(target);
    noteWritten();
    return true;
}

// The file the settings named did not load, so the lessons listed are not its own. It may still
// be mended by hand: it is replaced only when the user says so, and only once a copy of it is
// kept beside it. False when it stays as it is.
bool TEditExerciseDlg::keepUnreadFile(const std::string& target) {
    const auto text = [this](int key) { return appLangHandler->GetText(key); };
    const std::string copy = unreadFileCopyName(target);
    const std::string question = fromQ(nativeQ(target)) + "\r\n" + text(kUnreadFileWouldBeReplaced) + "\r\n" +
                                 text(kUnreadFileCopyName) + "\r\n" + fromQ(nativeQ(copy)) + "\r\n" +
                                 text(kReplaceUnreadFile);
    if (ShowMessageBox(fromQ(windowTitle()), question, MB_ICONWARNING, MB_YESNO, this, true) != IDYES)
        return true;
    const std::optional<byteArray> bytes = readBytes(target);
    if (!bytes || !WriteFileBytes(copy, *bytes, false)) {
        ShowMessageBox(fromQ(windowTitle()), text(kUnreadFileNotCopied) + "\r\n" + fromQ(nativeQ(target)),
                       MB_ICONWARNING, MB_OK, this, true);
        return true;
    }
    // Its bytes are safe in the copy; a later save need not ask again.
    unreadFileName.clear();
    return false;
}

// "<name>.damaged-<date>", with a number added when a copy of that day is there already.
std::string TEditExerciseDlg::unreadFileCopyName(const std::string& target) const {
    const QDate today = QDateTime::fromSecsSinceEpoch(qint64(DayClock::Now())).date();
    const std::string base = target + ".damaged-" + fromQ(today.toString(Qt::ISODate));
    std::string name = base;
    for (int n = 2; QFileInfo(nativeQ(name)).exists() || QFileInfo(nativeQ(name)).isSymLink(); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// The history of the pairs goes with the file to its new name, as a copy: the file under the old
// name keeps its own. A log already at the new name (of a file this one replaced, or of an
// earlier copy) loses nothing either: both are merged, each line once.
void TEditExerciseDlg::copyReviewLog(const std::string& from, const std::string& to) {
    const std::string source = ReviewLog::PathFor(from);
    const std::string target = ReviewLog::PathFor(to);
    if (!QFileInfo::exists(nativeQ(source)) || isSameFile(source, target))
        return;
    const std::optional<byteArray> lines = readBytes(source);
    const std::optional<byteArray> present = readBytes(target);
    bool copied = false;
    if (lines && present) {
        if (present->empty()) {
            copied = WriteFileBytes(target, *lines, true);
        } else {
            const std::string merged = ReviewLog::Merge(std::string(present->begin(), present->end()),
                                                        std::string(lines->begin(), lines->end()));
            copied = WriteFileBytes(target, byteArray(merged.begin(), merged.end()), true);
        }
    }
    if (!copied)
        ShowMessageBox(appIniFile->appTitle,
                       appLangHandler->GetText(kReviewLogNotCopied) + "\r\n" + fromQ(nativeQ(target)),
                       MB_ICONWARNING, MB_OK, this, true);
}

// A save that would not read back says where; any other failed save is the write's.
std::string TEditExerciseDlg::saveFailureText() const {
    const TSaveRefusal& refusal = langFileHandler->saveRefusal();
    const auto text = [this](int key) { return appLangHandler->GetText(key); };
    std::string where;
    switch (refusal.kind) {
    case TSaveRefusal::None:
        return text(97);
    case TSaveRefusal::Languages:
        where = text(LangFileText::kLanguagesNotReadBack);
        break;
    case TSaveRefusal::Header:
        where = text(LangFileText::kSettingsNotReadBack);
        break;
    case TSaveRefusal::LessonName:
        where = fromQ(toQ(text(LangFileText::kLessonNameNotReadBack)).arg(refusal.lesson));
        break;
    case TSaveRefusal::Pair:
        where = fromQ(toQ(text(LangFileText::kPairNotReadBack))
                          .arg(refusal.lesson)
                          .arg(refusal.pair)
                          .arg(toQ(refusal.word1), toQ(refusal.word2)));
        break;
    case TSaveRefusal::Unreadable:
    case TSaveRefusal::Lessons:
        where = text(LangFileText::kLessonsNotReadBack);
        break;
    }
    return text(LangFileText::kNotSavedNotReadBack) + "\r\n" + where;
}

// The history of a pair whose words changed follows it in the file's review log, when the file
// has one: only learning by days writes a log.
void TEditExerciseDlg::writeRenames(const std::string& target) {
    const std::string log = ReviewLog::PathFor(target);
    if (!pendingRenames.empty() && QFileInfo::exists(nativeQ(log))) {
        // One line for all of them: they are applied together, and a line reads whole or not at all.
        TLogLine line;
        line.kind = TLogLine::Rename;
        line.time = ReviewLog::TimeText((long long)DayClock::Now());
        line.renames = pendingRenames;
        if (!ReviewLog::Append(log, line))
            ShowMessageBox(appIniFile->appTitle, appLangHandler->GetText(175) + "\r\n" + log, MB_ICONWARNING,
                           MB_OK, this, true);
    }
    pendingRenames.clear();
}

// The reviews a deck package brought go into the log of the file its pairs were saved in; a
// review the log holds already is not added again.
void TEditExerciseDlg::writeImportedReviews(const std::string& target) {
    if (pendingReviews.empty())
        return;
    const std::string log = ReviewLog::PathFor(target);
    size_t added = 0;
    std::string problem;
    if (!addToReviewLog(log, pendingReviews, added, problem)) {
        ShowMessageBox(appIniFile->appTitle,
                       appLangHandler->GetText(PackageTexts::kReviewsNotLogged) + "\r\n" +
                           fromQ(nativeQ(log)),
                       MB_ICONWARNING, MB_OK, this, true);
        return;
    }
    pendingReviews.clear();
}

// A package's sounds and pictures go beside the file being edited; for a new file, into the
// folder a new file of its languages is saved in (or one named after the package while it has
// none), where its recordings are kept.
std::string TEditExerciseDlg::packageMediaFolder(const std::string& packagePath) const {
    if (const QString folder = newLangFile ? QString() : existingFolderOf(curLangFileName); !folder.isEmpty())
        return nativeBytes(folder);
    const std::string name =
        editLang1->text().isEmpty() && editLang2->text().isEmpty()
            ? safeMediaFileName(fromQ(QFileInfo(nativeQ(packagePath)).completeBaseName()))
            : fromQ(langPairFolderName());
    return appIniFile->appDir + "/LangFiles/" + name;
}

// A lesson edit's renames join those pending. Pairs are known by their words alone, so a pair of
// the same words elsewhere in the file (another lesson, or a row not renamed) shares the history:
// it keeps it too.
void TEditExerciseDlg::takeRenames(TRenames renames) {
    std::map<std::pair<std::string, std::string>, int> held;
    for (int row = 0; row < lessonList->topLevelItemCount(); ++row) {
        const TLesson& lesson = *entryOf(lessonList->topLevelItem(row))->lesson;
        for (uint32_t slot = 0; slot < lesson.slotCount(); ++slot)
            if (const TWordPear* pair = lesson.getPair(slot))
                ++held[{pair->word1, pair->word2}];
    }
    // The rows renamed into words hold them without having held them before.
    for (const TRename& rename : renames)
        --held[{rename.newWord1, rename.newWord2}];
    const size_t count = renames.size();
    for (size_t i = 0; i < count; ++i) {
        const TRename& rename = renames[i];
        if (held[{rename.word1, rename.word2}] > 0)
            renames.push_back({rename.word1, rename.word2, rename.word1, rename.word2});
    }
    pendingRenames = ReviewLog::Compose(pendingRenames, renames);
}

// Another program (or a second window) may have written the file since it was loaded here;
// its version is overwritten only when the user says so.
bool TEditExerciseDlg::keepOtherVersion(const std::string& target) {
    if (!langFileHandler->changedOnDisk(target))
        return false;
    const auto text = [this](int key) { return appLangHandler->GetText(key); };
    const std::string question = fromQ(nativeQ(target)) + "\r\n" + text(116) + "\r\n" + text(117);
    return ShowMessageBox(fromQ(windowTitle()), question, MB_ICONWARNING, MB_YESNO, this, true) != IDYES;
}

bool TEditExerciseDlg::saveLangFile() {
    if (!writeLangFile(curLangFileName))
        return false;
    if (state == Modified)
        state = Saved;
    updateButtons();
    return true;
}

void TEditExerciseDlg::btnSaveLangFileClick() {
    saveLangFile();
}

// False when the user cancels or the write fails; the editor then still edits the file it
// edited before, under its old name.
bool TEditExerciseDlg::saveLangFileAs() {
    // A file with a name is saved again beside itself; a new one goes into the folder of its
    // pair of languages, where its recordings are kept.
    QString folder = newLangFile ? QString() : existingFolderOf(curLangFileName);
    if (folder.isEmpty())
        folder = nativeQ(appIniFile->appDir) + "/LangFiles/" + langPairFolderName();
    // Only a folder this very call made is taken away again when nothing is saved in it.
    const bool created = !QFileInfo::exists(folder) && QDir().mkpath(folder);

    FileDialogRequest request;
    request.kind = FileDialogRequest::Save;
    request.title = "Save Language File";
    request.directory = folder;
    request.fileName = editFileName->text() + ".lang";
    request.filter = "Language files (*.lang)";
    request.defaultSuffix = "lang";
    request.replaceQuestion = toQ(appLangHandler->GetText(kTextReplaceFile));
    request.parent = this;
    const QString chosen = ShowFileDialog(request).path;
    if (chosen.isEmpty() || !writeLangFile(nativeBytes(chosen))) {
        // rmdir leaves a folder that is not empty alone.
        if (created)
            QDir().rmdir(folder);
        return false;
    }
    curLangFileName = nativeBytes(chosen);
    holdLangFile();
    setFileNameField(curLangFileName, true);
    if (state == Modified)
        state = Saved;
    newLangFile = false;
    updateButtons();
    return true;
}

void TEditExerciseDlg::holdLangFile() {
    // A file not written yet is locked once it is.
    const bool present = !curLangFileName.empty() && QFileInfo::exists(nativeQ(curLangFileName));
    if (!present)
        fileLock.release();
    const bool wasReadOnly = readOnly;
    readOnly = present && !fileLock.take(curLangFileName);
    if (readOnly != wasReadOnly)
        readOnlyTold = false;
    setWindowTitle(toQ(appLangHandler->GetText(11)) +
                   (readOnly ? toQ(appLangHandler->GetText(SyncTexts::kReadOnlyCaption)) : QString()));
}

void TEditExerciseDlg::tellReadOnly() {
    if (!readOnly || readOnlyTold)
        return;
    readOnlyTold = true;
    ShowMessageBox(fromQ(windowTitle()), fromQ(lockHolderText(SyncTexts::kOpenedReadOnly)), MB_ICONINFORMATION, MB_OK,
                   this, false);
}

QString TEditExerciseDlg::lockHolderText(int textNumber) const {
    const TLangFileLock::THolder& holder = fileLock.holder();
    return toQ(appLangHandler->GetText(textNumber))
        .arg(holder.program.isEmpty() ? QStringLiteral("?") : holder.program, QString::number(holder.process),
             holder.machine.isEmpty() ? QStringLiteral("?") : holder.machine);
}

void TEditExerciseDlg::btnSaveLangfileAsClick() {
    saveLangFileAs();
}

// Saves the file being edited: under a name first when it is new; a new file without lessons
// is not written. False when the save did not happen.
bool TEditExerciseDlg::saveChanges() {
    if (!newLangFile)
        return saveLangFile();
    return lessonList->topLevelItemCount() == 0 || saveLangFileAs();
}

// Before the editor leaves the file being edited, for another or for none: with changes, the
// question of accepting. False when the user goes on editing or the save did not happen.
bool TEditExerciseDlg::mayLeaveFile() {
    const int answer = askBeforeLeaving();
    if (answer == IDCANCEL)
        return false;
    return answer == IDNO || saveChanges();
}

void TEditExerciseDlg::languageExit(QLineEdit* field, QLineEdit* other) {
    if (refusesLanguageName(field->text())) {
        refocus(field);
        return;
    }
    if (CharacterCount(field->text()) > 2) {
        // A file that has a name keeps it unless the user renames one of its languages.
        const bool renamed = newLangFile || field->isModified() || other->isModified();
        if (renamed && CharacterCount(other->text()) > 2) {
            fileNameFromLanguages();
            updateButtons();
        }
        return;
    }
    QApplication::beep();
    refocus(field);
}

bool TEditExerciseDlg::refusesLanguageName(const QString& name) {
    const std::string utf8 = fromQ(name);
    const size_t at = firstUnusableInLanguageName(utf8);
    if (at == std::string::npos)
        return false;
    const int key =
        at == 0 && utf8.front() == '[' ? LangFileText::kNameCannotBegin : LangFileText::kNameCannotHold;
    const std::string message = fromQ(toQ(appLangHandler->GetText(key)).arg(shownCharacter(utf8, at))) +
                                "\r\n" + appLangHandler->GetText(114);
    ShowMessageBox(fromQ(windowTitle()), message, MB_ICONWARNING, MB_OK, this, true);
    return true;
}

void TEditExerciseDlg::editLang1Exit() {
    languageExit(editLang1, editLang2);
}

void TEditExerciseDlg::editLang2Exit() {
    languageExit(editLang2, editLang1);
}

// --- the voices of the two sides -------------------------------------------------------------

// "none" first, then the engine's voices by their names in the interface language; each entry
// holds its voice code. Without the engine there is nothing to choose.
void TEditExerciseDlg::fillVoiceChoice(QComboBox* choice) {
    choice->clear();
    choice->addItem(toQ(appLangHandler->GetText(kTextNoVoice)), QString());
    struct Entry {
        std::string key;
        std::string name;
        const TSpeechVoice* voice;
    };
    std::vector<Entry> byName;
    for (const TSpeechVoice& voice : Speech::Voices()) {
        std::string name = VoiceDisplayName(voice, appLangHandler->LanguageCode());
        byName.push_back({collationKey(name, true), std::move(name), &voice});
    }
    std::sort(byName.begin(), byName.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    for (const Entry& entry : byName)
        choice->addItem(toQ(entry.name), toQ(entry.voice->code));
    choice->setEnabled(choice->count() > 1);
}

QComboBox* TEditExerciseDlg::voiceChoice(int side) const {
    return side == 1 ? cbVoice1 : cbVoice2;
}

std::string TEditExerciseDlg::shownVoice(int side) const {
    return fromQ(voiceChoice(side)->currentData().toString());
}

// Shows the stored choice, or the voice the language name gives; shows, never stores. A stored
// code this engine does not know is shown as itself, so the file keeps it unless the user
// chooses another voice.
void TEditExerciseDlg::showVoice(int side) {
    QComboBox* choice = voiceChoice(side);
    for (int i = choice->count() - 1; i > 0; --i)
        if (choice->itemData(i, kForeignVoiceRole).toBool())
            choice->removeItem(i);
    const std::string stored =
        langFileHandler ? langFileHandler->fileHeader.value(VoiceKey(side)) : std::string();
    std::string code;
    if (stored.empty())
        code = PreselectedVoice(fromQ((side == 1 ? editLang1 : editLang2)->text()));
    else if (stored != kNoVoice)
        code = stored;
    int index = code.empty() ? 0 : choice->findData(toQ(code));
    if (index < 0) {
        choice->addItem(toQ(code), toQ(code));
        index = choice->count() - 1;
        choice->setItemData(index, true, kForeignVoiceRole);
    }
    choice->setCurrentIndex(index);
}

void TEditExerciseDlg::showVoices() {
    showVoice(1);
    showVoice(2);
}

void TEditExerciseDlg::voiceChosen(int side, int index) {
    const std::string code = fromQ(voiceChoice(side)->itemData(index).toString());
    const std::string value = code.empty() ? std::string(kNoVoice) : code;
    if (langFileHandler->fileHeader.value(VoiceKey(side)) == value)
        return;
    langFileHandler->fileHeader.setValue(VoiceKey(side), value);
    // A file without lessons is never written, so a voice chosen for it alone asks nothing.
    if (lessonList->topLevelItemCount() > 0)
        state = Modified;
}

void TEditExerciseDlg::showComparison() {
    const TAnswerOptions general{appIniFile->ignoreCase, appIniFile->ignoreAccents,
                                 appIniFile->ignorePunctuation};
    const std::optional<TAnswerOptions> own = FileAnswerOptions::Own(langFileHandler->fileHeader, general);
    const TAnswerOptions shown = own.value_or(general);
    cbOwnComparison->setChecked(own.has_value());
    cbFileIgnoreCase->setChecked(shown.ignoreCase);
    cbFileIgnoreAccents->setChecked(shown.ignoreAccents);
    cbFileIgnorePunctuation->setChecked(shown.ignorePunctuation);
    for (QCheckBox* option : {cbFileIgnoreCase, cbFileIgnoreAccents, cbFileIgnorePunctuation})
        option->setEnabled(own.has_value());
}

void TEditExerciseDlg::comparisonChosen() {
    const TAnswerOptions general{appIniFile->ignoreCase, appIniFile->ignoreAccents,
                                 appIniFile->ignorePunctuation};
    std::optional<TAnswerOptions> chosen;
    if (cbOwnComparison->isChecked())
        chosen = TAnswerOptions{cbFileIgnoreCase->isChecked(), cbFileIgnoreAccents->isChecked(),
                                cbFileIgnorePunctuation->isChecked()};
    const bool changed = FileAnswerOptions::Own(langFileHandler->fileHeader, general) != chosen;
    FileAnswerOptions::Store(langFileHandler->fileHeader, chosen);
    showComparison();
    // As with the voices: a file without lessons is never written.
    if (changed && lessonList->topLevelItemCount() > 0)
        state = Modified;
}

// --- lessons ----------------------------------------------------------------------------------

int TEditExerciseDlg::runLessonEditor(TeditLessonDlg& editor) {
    return RunDialog(editor);
}

int TEditExerciseDlg::runImportDialog(TImportDlg& dialog) {
    return RunDialog(dialog);
}

std::unique_ptr<TLangFHandler> TEditExerciseDlg::listedLessons() const {
    auto handler = std::make_unique<TLangFHandler>();
    handler->setLanguages(fromQ(editLang1->text()), fromQ(editLang2->text()));
    // The voices chosen in the header name the languages too, by their locales.
    handler->fileHeader = langFileHandler->fileHeader;
    for (int row = 0; row < lessonList->topLevelItemCount(); ++row)
        handler->putLesson(entryOf(lessonList->topLevelItem(row))->lesson);
    return handler;
}

void TEditExerciseDlg::btnImportClick() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Open;
    request.title = toQ(appLangHandler->GetText(131));
    request.directory = DialogFolder(appIniFile->exchangeFolder);
    request.filter =
        toQ(appLangHandler->GetText(156)) + " (*.csv *.tsv *.txt *.kvtml *.xml *.apkg *.colpkg);;* (*)";
    request.mustExist = true;
    request.parent = this;
    const QString chosen = ShowFileDialog(request).path;
    if (chosen.isEmpty())
        return;
    try {
        ImportSource source;
        if (!source.open(nativeBytes(chosen))) {
            ShowMessageBox(fromQ(windowTitle()), source.error(), MB_ICONWARNING, MB_OK, this, true);
            return;
        }
        appIniFile->exchangeFolder = FolderOf(chosen);
        // The import works on the lessons the list shows; an existing lesson it adds to is the
        // list's own, and a cancelled import changes none of them.
        std::unique_ptr<TLangFHandler> lessons = listedLessons();
        TImportDlg dialog(this, appLangHandler, appIniFile, lessons.get(), &source);
        dialog.setMediaFolder(packageMediaFolder(source.path()));
        dialog.setPictureFile(newLangFile ? std::string() : curLangFileName);
        const bool taken = runImportDialog(dialog) == QDialog::Accepted && dialog.importSummary().added > 0;
        const std::vector<std::string> made = dialog.madeFiles();
        if (!taken) {
            // A package's media may have been copied before the import was cancelled.
            for (const std::string& file : made)
                QFile::remove(nativeQ(file));
            return;
        }
        importedFiles.insert(importedFiles.end(), made.begin(), made.end());
        takeImportedLessons(*lessons, dialog);
        pendingReviews.insert(pendingReviews.end(), dialog.importedReviews().begin(),
                              dialog.importedReviews().end());
    } catch (const std::exception& failure) {
        ShowImportFailure(this, appLangHandler, failure);
    }
}

// The lessons an import made or added to, into the list; a new file without language names
// takes those of the imported list.
void TEditExerciseDlg::takeImportedLessons(const TLangFHandler& imported, const TImportDlg& dialog) {
    if (newLangFile && editLang1->text().isEmpty() && editLang2->text().isEmpty()) {
        std::vector<std::string> refused;
        const auto [lang1, lang2] = dialog.usableListLanguages(refused);
        editLang1->setText(toQ(lang1));
        editLang2->setText(toQ(lang2));
        showVoices();
        showComparison();
        if (!refused.empty()) {
            std::string message = appLangHandler->GetText(LangFileText::kListLanguagesNotTaken);
            for (const std::string& reason : refused)
                message += "\r\n" + reason;
            ShowMessageBox(fromQ(windowTitle()), message, MB_ICONWARNING, MB_OK, this, true);
        }
    }
    for (const auto& [name, number] : dialog.importSummary().lessons) {
        std::shared_ptr<TLesson> lesson = number > 0 ? imported.shareLesson(uint32_t(number)) : nullptr;
        if (!lesson)
            continue;
        LessonEntry* entry = nullptr;
        for (int row = 0; row < lessonList->topLevelItemCount() && entry == nullptr; ++row)
            if (lessonAt(row)->number == number)
                entry = entryOf(lessonList->topLevelItem(row));
        if (entry == nullptr) {
            // A list is imported to be practised: the lessons it makes come ticked in any file.
            entry = entryOf(addEntry(lesson, lesson->useCount() > 0));
            entry->added = true;
        } else {
            const QSignalBlocker quiet(lessonList);
            entry->lesson = lesson;
            entry->setText(0, captionOf(*lesson));
        }
        entry->unsaved = true;
        usedLessonNbrs->setAt(uint32_t(number), true);
        changedLessons->setAt(uint32_t(number), true);
    }
    sortList();
    state = Modified;
    showTotalCount();
    showCountsForFirst();
    updateButtons();
}

void TEditExerciseDlg::btnExportClick() {
    std::vector<int32_t> numbers;
    for (int row = 0; row < lessonList->topLevelItemCount(); ++row)
        if (isTicked(row))
            numbers.push_back(lessonAt(row)->number);
    FileDialogRequest request;
    request.kind = FileDialogRequest::Save;
    request.title = toQ(appLangHandler->GetText(132));
    request.directory = DialogFolder(appIniFile->exchangeFolder);
    request.fileName = editFileName->text() + ".csv";
    request.filter = "CSV (*.csv);;TSV (*.tsv);;KVTML (*.kvtml)";
    request.defaultSuffix = "csv";
    request.replaceQuestion = toQ(appLangHandler->GetText(kTextReplaceFile));
    request.parent = this;
    const FileDialogAnswer answer = ShowFileDialog(request);
    const QString& chosen = answer.path;
    if (chosen.isEmpty())
        return;
    const std::string path = nativeBytes(chosen);
    const std::string& source = curLangFileName;
    if (const ExportClash clash = exportClash(path, source, source.empty() ? "" : ReviewLog::PathFor(source));
        clash != ExportClash::None) {
        const int refusal = clash == ExportClash::StoredFile ? InterchangeTexts::kExportOntoStoredFile
                                                             : InterchangeTexts::kExportOntoEditedFile;
        ShowMessageBox(fromQ(windowTitle()),
                       fromQ(toQ(appLangHandler->GetText(refusal)).arg(Isolated(chosen))), MB_ICONWARNING,
                       MB_OK, this, true);
        return;
    }
    std::string problem;
    const std::unique_ptr<TLangFHandler> lessons = listedLessons();
    // The format is the one chosen in the dialog, whatever the name says.
    const ExportSettings settings =
        exportSettingsNamed(fromQ(FilterSuffix(answer.filter))).value_or(exportSettingsFor(path));
    if (!exportLessons(*lessons, numbers, path, settings, appIniFile->appDir, problem)) {
        ShowMessageBox(fromQ(windowTitle()), problem, MB_ICONWARNING, MB_OK, this, true);
        return;
    }
    appIniFile->exchangeFolder = FolderOf(chosen);
    const int count = numbers.empty() ? lessonList->topLevelItemCount() : int(numbers.size());
    ShowMessageBox(
        fromQ(windowTitle()),
        fromQ(toQ(appLangHandler->GetCountText(kTextLessonsExported, count)).arg(Isolated(chosen))),
        MB_ICONINFORMATION, MB_OK, this, true);
}

void TEditExerciseDlg::editLesson(bool isNew) {
    std::shared_ptr<TLesson> lesson;
    QTreeWidgetItem* entry = nullptr;
    if (isNew) {
        lesson = std::make_shared<TLesson>();
        lesson->number = nextFreeLessonNbr();
    } else {
        const int row = selectedRow();
        if (row < 0)
            return;
        entry = lessonList->topLevelItem(row);
        lesson = entryOf(entry)->lesson;
        usedLessonNbrs->setAt(uint32_t(lesson->number), false);
    }

    TeditLessonDlg editor(this, appLangHandler, appIniFile, mainLangFile);
    editor.setup(fromQ(editLang1->text()), fromQ(editLang2->text()), usedLessonNbrs.get(), kHighestLessonNbr,
                 lesson.get(), isNew);
    // A file never saved has no folder for recordings yet.
    editor.setSpeech(shownVoice(1), shownVoice(2),
                     newLangFile || curLangFileName.empty() ? std::string() : ExtractFolder(curLangFileName));
    // Nor for pictures.
    editor.setPictureFile(newLangFile ? std::string() : curLangFileName);
    if (runLessonEditor(editor) == TeditLessonDlg::ResultSaved) {
        if (isNew) {
            entry = addEntry(lesson, selectAllLessons && lesson->useCount() > 0);
            entryOf(entry)->added = true;
        } else {
            const QSignalBlocker quiet(lessonList);
            entry->setText(0, captionOf(*lesson));
            if (lesson->useCount() == 0)
                entry->setCheckState(0, Qt::Unchecked);
            sortList();
        }
        usedLessonNbrs->setAt(uint32_t(lesson->number), true);
        takeRenames(editor.renamedPairs());
        if (editor.lessonChanged() || editor.lessonEdited()) {
            state = Modified;
            changedLessons->setAt(uint32_t(lesson->number), true);
            entryOf(entry)->unsaved = true;
        }
        // The lesson just edited stays under the cursor, for the next key.
        selectRow(lessonList->indexOfTopLevelItem(entry));
        lessonList->setFocus();
    } else if (!isNew) {
        usedLessonNbrs->setAt(uint32_t(lesson->number), true);
    }
    showCounts(lesson.get());
    updateButtons();
}

void TEditExerciseDlg::btnNewLessonClick() {
    editLesson(true);
}

void TEditExerciseDlg::btnEditLessonClick() {
    editLesson(false);
}

void TEditExerciseDlg::lessonListDblClick() {
    if (lessonList->topLevelItemCount() > 0)
        editLesson(false);
}

void TEditExerciseDlg::btnDeleteLessonClick() {
    const int row = selectedRow();
    if (row < 0)
        return;
    {
        const QSignalBlocker quiet(lessonList);
        std::unique_ptr<QTreeWidgetItem> removed(lessonList->takeTopLevelItem(row));
        const LessonEntry* entry = entryOf(removed.get());
        usedLessonNbrs->setAt(uint32_t(entry->lesson->number), false);
        // A lesson never written leaves nothing behind in the file.
        if (!entry->added)
            deletedLessons.push_back(numberWithName(entry->lesson->number, entry->lesson->name));
        // The view moves its selection to a neighbour; the user has to choose the next one.
        lessonList->clearSelection();
    }
    if (lessonList->topLevelItemCount() == 0) {
        editLang1->clear();
        editLang2->clear();
        clearFileNameField();
    }
    state = Modified;
    lessonList->setFocus();
    showCounts(nullptr);
    updateButtons();
}

void TEditExerciseDlg::lessonListClick() {
    const QSignalBlocker quiet(lessonList);
    for (int row = 0; row < lessonList->topLevelItemCount(); ++row) {
        QTreeWidgetItem* entry = lessonList->topLevelItem(row);
        const TLesson* lesson = entryOf(entry)->lesson.get();
        if (lesson->useCount() == 0 && entry->checkState(0) == Qt::Checked) {
            entry->setCheckState(0, Qt::Unchecked);
            ShowMessageBox(fromQ(windowTitle()),
                           appLangHandler->GetText(98) + "\r\n" + appLangHandler->GetText(99),
                           MB_ICONINFORMATION, MB_OK, this, true);
        }
        if (entry->isSelected())
            showCounts(lesson);
    }
    // A tick changes the total whether or not its entry is the selected one.
    showTotalCount();
}

// --- the maximum number of pairs --------------------------------------------------------------

bool TEditExerciseDlg::readMaxWords(int32_t& value) const {
    if (!TryStrToInt(fromQ(editMaxWords->text()), value))
        value = -1;
    return value >= 1 && value <= kMaxWordsLimit;
}

void TEditExerciseDlg::rejectMaxWords() {
    QApplication::beep();
    editMaxWords->setText("1");
    refocus(editMaxWords);
}

void TEditExerciseDlg::editMaxWordsExit() {
    int32_t value = 0;
    if (!readMaxWords(value))
        rejectMaxWords();
}

void TEditExerciseDlg::upDownMaxWordsClick(bool up) {
    int32_t value = 0;
    if (!readMaxWords(value))
        value = 1;
    value += up ? 1 : -1;
    if (value > kMaxWordsLimit)
        value = 1;
    else if (value < 1)
        value = kMaxWordsLimit;
    editMaxWords->setText(QString::number(value));
}

// --- accepting and closing --------------------------------------------------------------------

// A file that has only been named since it was started (or since the dialog opened) counts as
// changed when its names differ from the settings.
void TEditExerciseDlg::noteRenamedFile() {
    if (state == Fresh) {
        const auto differs = [](const std::string& a, const std::string& b) {
            return strMatchIgnoreCase(a, b, 0, 0) != -1;
        };
        if (differs(fromQ(editLang1->text()), appIniFile->lang1) ||
            differs(fromQ(editLang2->text()), appIniFile->lang2) ||
            differs(fromQ(editFileName->text()), fromQ(nativeQ(ExtractNameLower(curLangFileName)))))
            state = Modified;
    }
}

// The question of accepting, asked before the editor leaves the file being edited. A new file
// without lessons holds nothing but its two names: leaving it asks nothing.
int TEditExerciseDlg::askBeforeLeaving() {
    if (state == Fresh && lessonList->topLevelItemCount() == 0)
        return IDNO;
    return askToSave();
}

int TEditExerciseDlg::askToSave() {
    noteRenamedFile();
    if (state != Modified)
        return IDNO;
    const auto text = [this](int key) { return appLangHandler->GetText(key); };
    const std::string question = lessonList->topLevelItemCount() > 0
                                     ? text(94) + lessonChangesText() + "\r\n" + text(95) + "\r\n" + text(96)
                                     : text(93);
    return ShowMessageBox(fromQ(windowTitle()), question, MB_ICONINFORMATION, MB_YESNOCANCEL, this, true);
}

// The settings keep a file below the program folder as a reference beginning with a backslash,
// as the shipped settings do, so that the program folder can move. A file name that still
// names the settings' own file keeps its stored form.
std::string TEditExerciseDlg::storedLangFileName() const {
    if (curLangFileName == appIniFile->LangFilePath())
        return appIniFile->langFileName;
    QString folder = nativeQ(appIniFile->appDir);
    while (folder.endsWith('/'))
        folder.chop(1);
    const QString path = nativeQ(curLangFileName);
    if (!path.startsWith(folder + '/'))
        return curLangFileName;
    QString rest = path.mid(folder.size());
    rest.replace('/', '\\');
    return nativeBytes(rest);
}

void TEditExerciseDlg::btnSaveClick() {
    // The arrows always leave a valid number, but a typed one is checked only when the field is
    // left; accepting must not store what leaving the field would have refused.
    int32_t maxWords = 0;
    if (!readMaxWords(maxWords)) {
        rejectMaxWords();
        return;
    }
    const int answer = askToSave();
    if (answer == IDCANCEL)
        return;
    // A save that did not happen leaves everything as it was, the settings included.
    if (answer == IDYES && !saveChanges())
        return;
    finishAccepting(maxWords);
}

void TEditExerciseDlg::finishAccepting(int32_t maxWords) {
    if (maxWords != appIniFile->maxWords)
        kind = MaxWordsChanged;
    appIniFile->maxWords = maxWords;
    // A new file that was never saved exists nowhere: the settings keep the file, the languages
    // and the lessons they named, or they would give its names and lesson numbers to the old file.
    if (newLangFile) {
        done(ResultOk);
        return;
    }
    if (appIniFile->LangFilePath() != curLangFileName)
        kind = LangFileChanged;
    appIniFile->langFileName = storedLangFileName();
    appIniFile->lang1 = fromQ(editLang1->text());
    appIniFile->lang2 = fromQ(editLang2->text());
    intArray units;
    for (int row = 0; row < lessonList->topLevelItemCount(); ++row)
        if (isTicked(row))
            units.push_back(lessonAt(row)->number);
    appIniFile->availableUnits = units;

    if (units.empty()) {
        kind = NothingSelected;
    } else if (!intArraysEqual(units, initialUnits)) {
        kind = SelectionChanged;
    } else {
        for (int32_t number : units)
            if (changedLessons->getAt(uint32_t(number)))
                kind = SelectionChanged;
    }
    done(ResultOk);
}

void TEditExerciseDlg::btnCloseClick() {
    reject();
}

// Every way out of the editor with a changed file asks first: Yes saves and accepts, No leaves
// without storing anything, Cancel keeps editing.
void TEditExerciseDlg::reject() {
    const int answer = askBeforeLeaving();
    if (answer == IDCANCEL)
        return;
    if (answer == IDNO) {
        removeImportedFiles();
        done(ResultCancel);
        return;
    }
    int32_t maxWords = 0;
    if (!readMaxWords(maxWords)) {
        rejectMaxWords();
        return;
    }
    if (saveChanges())
        finishAccepting(maxWords);
}

void TEditExerciseDlg::btnHelpClick() {
    OpenHelpTopic("Edit-Exercise-Lessons");
}
