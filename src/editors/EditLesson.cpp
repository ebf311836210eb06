// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditLesson.h"

#include "EditorCommon.h"
#include "FileUtil.h"
#include "GeneralUtil.h"
#include "InterfaceLanguage.h"
#include "LangFileTexts.h"
#include "MMediaManager.h"
#include "CardPictures.h"
#include "PairPictures.h"
#include "PictureTexts.h"
#include "QtText.h"
#include "SpeechSynth.h"
#include "StrUtil.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace {

constexpr int kWordMaxLength = 50;
constexpr int kWordHintLength = 29;
constexpr int kWaveHintLength = 25;
constexpr int kIdRole = Qt::UserRole;
// The picture references of a row travel in its picture column's data.
constexpr int kPicture1Role = Qt::UserRole + 1;
constexpr int kPicture2Role = Qt::UserRole + 2;
// The preview's side at 96 dpi.
constexpr int kPreviewSide = 72;
constexpr int kHelpContext = 4;
const char* const kNoWave = " ";
// The count texts closing the making of recordings: made, and sides without a voice.
constexpr int kTextRecordingsMade = 127;
constexpr int kTextSidesWithoutVoice = 128;

// The folder of a language pair's wave files is named by the first three characters of each
// language name, whatever its script.
std::string firstThree(const std::string& s) {
    return fromQ(FirstCharacters(toQ(s), 3));
}

std::string cellText(const QTreeWidgetItem* item, int column) {
    return fromQ(item->text(column));
}

// The first character of a text that no pair line of a language file can keep (a line break),
// named for a message: by its code when it does not show as itself. Empty when the text can be
// stored; the characters the line reserves are escaped in the file.
QString unstorableCharacter(const QString& text) {
    const std::string utf8 = fromQ(text);
    const size_t at = firstUnstorableChar(utf8);
    return at == std::string::npos ? QString() : shownCharacter(utf8, at);
}

// The word fields' typing limit counts characters as the reader sees them. Qt's own length
// limit counts UTF-16 code units and cuts an inserted emoji in half at the limit.
class CharacterLimit : public QValidator {
public:
    CharacterLimit(int limit, QObject* parent) : QValidator(parent), limit(limit) {}
    State validate(QString& input, int&) const override {
        return CharacterCount(input) <= limit ? Acceptable : Invalid;
    }
    int limit;
};

void setCharacterLimit(QLineEdit* field, int limit) {
    if (auto* existing = field->findChild<CharacterLimit*>(QString(), Qt::FindDirectChildrenOnly))
        existing->limit = limit;
    else
        field->setValidator(new CharacterLimit(limit, field));
}

EditLessonTesting::ProgressHook progressHook;

bool isBlankWave(const QString& reference) {
    return reference.trimmed().isEmpty();
}

// The sound of one side: its recording's path when it has one, its voice and its word.
TMediaManager::Side sideOf(const std::string& appDir, const QString& wave, const std::string& voice,
                           const QString& word) {
    TMediaManager::Side side;
    if (!isBlankWave(wave))
        side.wavePath = ResolveBelowAppDir(appDir, fromQ(wave));
    side.voice = voice;
    side.text = fromQ(word);
    return side;
}

// "%1" in a text replaced by the value.
std::string withValue(std::string text, const std::string& value) {
    const size_t mark = text.find("%1");
    if (mark != std::string::npos)
        text.replace(mark, 2, value);
    return text;
}

// One row's content, carried through the sort.
struct RowRecord {
    QString texts[4];
    QString pictures[2];
    int id = 0;
    Qt::CheckState tick = Qt::Unchecked;
    std::string sortKey;
};

} // namespace

// --- the pairs' pictures --------------------------------------------------------------------

std::array<std::string, 2> TeditLessonDlg::rowPictures(int row) const {
    const QTreeWidgetItem* item = wordPearList->topLevelItem(row);
    if (item == nullptr)
        return {};
    return {fromQ(item->data(ColPicture, kPicture1Role).toString()),
            fromQ(item->data(ColPicture, kPicture2Role).toString())};
}

void TeditLessonDlg::setRowPictures(QTreeWidgetItem* item, const QString& picture1, const QString& picture2) {
    item->setData(ColPicture, kPicture1Role, picture1);
    item->setData(ColPicture, kPicture2Role, picture2);
    // The column names the file, so that the list tells at a glance which pairs have one.
    const QString& shown = picture1.isEmpty() ? picture2 : picture1;
    item->setText(ColPicture, QFileInfo(QString(shown).replace('\\', '/')).fileName());
    item->setToolTip(ColPicture, picture1 == picture2 ? picture1 : picture1 + "\n" + picture2);
}

void TeditLessonDlg::showPreview() {
    const int row = selectedRow();
    const std::array<std::string, 2> pictures = rowPictures(row);
    const std::string& reference = pictures[0].empty() ? pictures[1] : pictures[0];
    btnRemovePicture->setEnabled(!reference.empty());
    btnAddPicture->setEnabled(row >= 0);
    btnPastePicture->setEnabled(row >= 0);
    if (reference.empty()) {
        picturePreview->setPixmap(QPixmap());
        picturePreview->setText(row >= 0 ? toQ(appLangHandler->GetText(PictureTexts::kNoPicture)) : QString());
        return;
    }
    const qreal dpr = devicePixelRatioF();
    const QString path = QFile::decodeName(
        QByteArray::fromStdString(PairPictures::ResolvedPath(reference, pictureLangFile, appIniFile->appDir)));
    QImage image = TCardPictures::ReadFitted(path, picturePreview->size() * dpr);
    if (image.isNull()) {
        picturePreview->setPixmap(QPixmap());
        picturePreview->setText("?");
        picturePreview->setToolTip(toQ(appLangHandler->GetText(PictureTexts::kNotShown)).arg(Isolated(path)));
        return;
    }
    image.setDevicePixelRatio(dpr);
    picturePreview->setToolTip(path);
    picturePreview->setPixmap(QPixmap::fromImage(image));
}

bool TeditLessonDlg::refusesPictureWithoutFolder() {
    if (!pictureLangFile.empty())
        return false;
    ShowMessageBox(fromQ(windowTitle()), appLangHandler->GetText(PictureTexts::kNoFolderYet), MB_ICONINFORMATION,
                   MB_OK, this, true);
    return true;
}

void TeditLessonDlg::takeStoredPicture(QTreeWidgetItem* item, const std::optional<std::string>& reference,
                                       const QString& source) {
    // A reference is held to the rule of typed text, as a wave reference is.
    const QString stored = reference ? toQ(*reference) : QString();
    if (!reference || !unstorableCharacter(stored).isEmpty()) {
        ShowMessageBox(fromQ(windowTitle()),
                       fromQ(toQ(appLangHandler->GetText(PictureTexts::kNotStored)).arg(Isolated(source))),
                       MB_ICONWARNING, MB_OK, this, true);
        return;
    }
    setRowPictures(item, stored, stored);
    showPreview();
}

bool TeditLessonDlg::pictureFromFile(QTreeWidgetItem* item, const QString& path) {
    if (refusesPictureWithoutFolder())
        return false;
    const std::optional<std::string> reference =
        PairPictures::StoreCopy(fromQ(QFileInfo(path).absoluteFilePath()), pictureLangFile);
    takeStoredPicture(item, reference, path);
    return reference.has_value();
}

bool TeditLessonDlg::pictureFromImage(QTreeWidgetItem* item, const QImage& image) {
    if (refusesPictureWithoutFolder())
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    std::optional<std::string> reference;
    if (!image.isNull() && image.save(&buffer, "PNG")) {
        const QString word = item->text(ColWord1).isEmpty() ? item->text(ColWord2) : item->text(ColWord1);
        reference = PairPictures::StoreBytes(std::string_view(png.constData(), size_t(png.size())), fromQ(word),
                                             ".png", pictureLangFile);
    }
    takeStoredPicture(item, reference, item->text(ColWord1));
    return reference.has_value();
}

void TeditLessonDlg::btnAddPictureClick() {
    const int row = selectedRow();
    if (row < 0 || refusesPictureWithoutFolder())
        return;
    FileDialogRequest request;
    request.kind = FileDialogRequest::Open;
    request.title = toQ(appLangHandler->GetText(PictureTexts::kChooseCaption));
    request.filter = toQ(appLangHandler->GetText(PictureTexts::kFilter));
    request.mustExist = true;
    request.parent = this;
    const QString chosen = ShowFileDialog(request).path;
    if (!chosen.isEmpty())
        pictureFromFile(wordPearList->topLevelItem(row), chosen);
}

void TeditLessonDlg::btnPastePictureClick() {
    const int row = selectedRow();
    if (row < 0)
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data != nullptr && data->hasImage()) {
        pictureFromImage(wordPearList->topLevelItem(row), qvariant_cast<QImage>(data->imageData()));
    } else if (data != nullptr && data->hasUrls() && data->urls().first().isLocalFile()) {
        pictureFromFile(wordPearList->topLevelItem(row), data->urls().first().toLocalFile());
    } else {
        ShowMessageBox(fromQ(windowTitle()), appLangHandler->GetText(PictureTexts::kNoClipboardPicture),
                       MB_ICONINFORMATION, MB_OK, this, true);
    }
}

void TeditLessonDlg::btnRemovePictureClick() {
    const int row = selectedRow();
    if (row < 0)
        return;
    setRowPictures(wordPearList->topLevelItem(row), {}, {});
    showPreview();
}

bool TeditLessonDlg::dropOnList(QEvent* event) {
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove && event->type() != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    QTreeWidgetItem* item = wordPearList->itemAt(drop->position().toPoint());
    const bool file = data->hasUrls() && data->urls().first().isLocalFile();
    if (item == nullptr || (!file && !data->hasImage())) {
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        wordPearList->clearSelection();
        selectRow(wordPearList->indexOfTopLevelItem(item));
        if (file)
            pictureFromFile(item, data->urls().first().toLocalFile());
        else
            pictureFromImage(item, qvariant_cast<QImage>(data->imageData()));
    }
    return true;
}


void EditLessonTesting::SetProgressHook(ProgressHook hook) {
    progressHook = std::move(hook);
}

std::string RecordingFileName(const std::string& word) {
    return PairPictures::SafeStem(word, "word");
}

TeditLessonDlg::TeditLessonDlg(QWidget* owner, TAppLangHandler* texts, TAppIniFile* ini,
                               TLangFHandler* mainLangFile)
    : QDialog(owner, kDialogFlags), appIniFile(ini), appLangHandler(texts), mainLangFile(mainLangFile) {
    buildForm();
    // F1 anywhere in the editor opens its help.
    SetHelpContext(buttonBox, kHelpContext);
    SetHelpContext(editBox, kHelpContext);
    adjustSize();
    if (!FitFormToScreen(this, true, true, true))
        SetSysMenuItemState(this, 2, true);
}

TeditLessonDlg::~TeditLessonDlg() = default;

void TeditLessonDlg::buildForm() {
    setObjectName("editLessonDlg");
    setWindowTitle("Edit/New Lesson");
    // The pictures are shipped data.
    const std::string& pictureDir = appIniFile->shippedDir;

    buttonBox = new QGroupBox(this);
    buttonBox->setObjectName("buttonBox");
    btnClose = MakeImageButton(buttonBox, "btnClose", pictureDir, "editor_close", QStyle::SP_DialogCloseButton);
    btnSafe = MakeImageButton(buttonBox, "btnSafe", pictureDir, "editor_save", QStyle::SP_DialogSaveButton);
    btnSafe->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnAddEntry = MakeImageButton(buttonBox, "btnAddEntry", pictureDir, "editor_addentry", QStyle::SP_FileIcon);
    btnDeleteEntry =
        MakeImageButton(buttonBox, "btnDeleteEntry", pictureDir, "editor_deleteentry", QStyle::SP_TrashIcon);
    btnHelp = MakeImageButton(buttonBox, "btnHelp", pictureDir, "editor_help", QStyle::SP_DialogHelpButton);
    labelLessonNbr = new QLabel("Lesson : ", buttonBox);
    labelLessonNbr->setObjectName("labelLessonNbr");
    editLessonNbr = new QLineEdit("1", buttonBox);
    editLessonNbr->setObjectName("editLessonNbr");
    editLessonNbr->setReadOnly(true);
    editLessonNbr->setAlignment(Qt::AlignRight);
    editLessonNbr->setFixedWidth(editLessonNbr->fontMetrics().horizontalAdvance("00000") + 12);
    btnSpinboxUp = new QToolButton(buttonBox);
    btnSpinboxUp->setObjectName("btnSpinboxUp");
    btnSpinboxUp->setArrowType(Qt::UpArrow);
    btnSpinboxDown = new QToolButton(buttonBox);
    btnSpinboxDown->setObjectName("btnSpinboxDown");
    btnSpinboxDown->setArrowType(Qt::DownArrow);
    const int arrowHeight = editLessonNbr->sizeHint().height() / 2;
    for (QToolButton* arrow : {btnSpinboxUp, btnSpinboxDown}) {
        arrow->setFixedSize(arrowHeight + 6, arrowHeight);
        arrow->setFocusPolicy(Qt::NoFocus);
    }
    labelLessonName = new QLabel("Name", buttonBox);
    labelLessonName->setObjectName("labelLessonName");
    editLessonName = new QLineEdit(buttonBox);
    editLessonName->setObjectName("editLessonName");
    editLessonName->setMinimumWidth(editLessonName->fontMetrics().horizontalAdvance("MMMMMMMMMMMMMMMM"));
    labelLessonName->setBuddy(editLessonName);
    labelNbrWords = new QLabel("Number of entrys : ", buttonBox);
    labelNbrWords->setObjectName("labelNbrWords");
    labelNbrWords->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labelEntryValue = new QLabel(" : 0", buttonBox);
    labelEntryValue->setObjectName("labelEntryValue");
    labelEntryValue->setMinimumWidth(labelEntryValue->fontMetrics().horizontalAdvance(" : 0000"));

    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(btnSpinboxUp);
    arrows->addWidget(btnSpinboxDown);
    auto* top = new QHBoxLayout(buttonBox);
    top->setContentsMargins(6, 4, 6, 4);
    for (QWidget* w : {btnClose, btnSafe, btnAddEntry, btnDeleteEntry})
        top->addWidget(w);
    top->addSpacing(16);
    top->addWidget(labelLessonNbr);
    top->addWidget(editLessonNbr);
    top->addLayout(arrows);
    top->addSpacing(16);
    top->addWidget(labelLessonName);
    top->addWidget(editLessonName, 1);
    top->addSpacing(16);
    top->addWidget(labelNbrWords);
    top->addWidget(labelEntryValue);
    top->addSpacing(8);
    top->addWidget(btnHelp);

    editBox = new QGroupBox(this);
    editBox->setObjectName("editBox");
    const auto makeLabel = [this](const char* name, const QString& text) {
        auto* label = new QLabel(text, editBox);
        label->setObjectName(name);
        return label;
    };
    const auto makeEdit = [this](const char* name) {
        auto* edit = new QLineEdit(editBox);
        edit->setObjectName(name);
        edit->installEventFilter(this);
        return edit;
    };
    const auto makeBrowse = [this](const char* name) {
        // A tool button, so that Enter in a field never runs the file choice as a default button.
        auto* button = new QToolButton(editBox);
        button->setObjectName(name);
        button->setText("...");
        return button;
    };
    labelWord1 = makeLabel("labelWord1", "Language1");
    labelWord2 = makeLabel("labelWord2", "Laguage2");
    labelWave1 = makeLabel("labelWave1", "Wav - File 1");
    labelWave2 = makeLabel("labelWave2", "Wav - File2");
    editWord1 = makeEdit("editWord1");
    editWord2 = makeEdit("editWord2");
    editWav1 = makeEdit("editWav1");
    editWav2 = makeEdit("editWav2");
    // A screen reader names each field by the label before it.
    labelWord1->setBuddy(editWord1);
    labelWord2->setBuddy(editWord2);
    labelWave1->setBuddy(editWav1);
    labelWave2->setBuddy(editWav2);
    labelLessonNbr->setBuddy(editLessonNbr);
    setCharacterLimit(editWord1, kWordMaxLength);
    setCharacterLimit(editWord2, kWordMaxLength);
    btnSelectWav1 = makeBrowse("btnSelectWav1");
    btnSelectWav2 = makeBrowse("btnSelectWav2");
    const auto makeButton = [this](const char* name, const QString& text) {
        // Enter in a field must never run it as the dialog's default button.
        auto* button = new QPushButton(text, editBox);
        button->setObjectName(name);
        button->setAutoDefault(false);
        return button;
    };
    btnHear = makeButton("btnHear", "Hear");
    btnMakeRecordings = makeButton("btnMakeRecordings", "Make recordings for pairs without one");
    labelPicture = makeLabel("labelPicture", "Picture");
    picturePreview = makeLabel("picturePreview", QString());
    const int previewSide = int(kPreviewSide * logicalDpiX() / 96.0);
    picturePreview->setFixedSize(previewSide, previewSide);
    picturePreview->setAlignment(Qt::AlignCenter);
    picturePreview->setFrameShape(QFrame::StyledPanel);
    btnAddPicture = makeButton("btnAddPicture", "Add...");
    btnPastePicture = makeButton("btnPastePicture", "Paste");
    btnRemovePicture = makeButton("btnRemovePicture", "Remove");

    wordPearList = new QTreeWidget(editBox);
    wordPearList->setObjectName("wordPearList");
    wordPearList->setColumnCount(6);
    wordPearList->setHeaderLabels({"Use", "Language1", "Laguage2", "Wav - File 1", "Wav - File2", "Pic."});
    // A picture file, or an image, dropped on a row becomes its pair's picture.
    wordPearList->viewport()->setAcceptDrops(true);
    wordPearList->viewport()->installEventFilter(this);
    wordPearList->setRootIsDecorated(false);
    wordPearList->setItemsExpandable(false);
    wordPearList->setUniformRowHeights(true);
    wordPearList->setSelectionMode(QAbstractItemView::SingleSelection);
    wordPearList->setSelectionBehavior(QAbstractItemView::SelectRows);
    wordPearList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wordPearList->setAllColumnsShowFocus(true);
    wordPearList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Grid lines between the cells; a style sheet for the items has to state the selection's
    // background as well, or selected rows lose their highlight. It leaves the colour alone: a
    // colour set here would draw the tick of the selected row in it, white in a white box.
    wordPearList->setStyleSheet("QTreeView::item { border-right: 1px solid palette(midlight);"
                                " border-bottom: 1px solid palette(midlight); }"
                                " QTreeView::item:selected { background: palette(highlight); }");
    for (int c = ColWord1; c <= ColWave2; ++c)
        wordPearList->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    fitColumns();

    const auto separator = [this] {
        auto* label = new QLabel(" ---- ", editBox);
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    auto* grid = new QGridLayout(editBox);
    grid->addWidget(labelWord1, 0, 0);
    grid->addWidget(editWord1, 0, 1, 1, 2);
    grid->addWidget(separator(), 0, 3);
    grid->addWidget(labelWord2, 0, 4);
    grid->addWidget(editWord2, 0, 5, 1, 2);
    grid->addWidget(labelWave1, 1, 0);
    grid->addWidget(editWav1, 1, 1);
    grid->addWidget(btnSelectWav1, 1, 2);
    grid->addWidget(separator(), 1, 3);
    grid->addWidget(labelWave2, 1, 4);
    grid->addWidget(editWav2, 1, 5);
    grid->addWidget(btnSelectWav2, 1, 6);
    grid->addWidget(wordPearList, 2, 0, 1, 7);
    auto* speechRow = new QHBoxLayout;
    speechRow->addWidget(btnHear);
    speechRow->addWidget(btnMakeRecordings);
    speechRow->addStretch(1);
    speechRow->addWidget(labelPicture);
    speechRow->addWidget(picturePreview);
    speechRow->addWidget(btnAddPicture);
    speechRow->addWidget(btnPastePicture);
    speechRow->addWidget(btnRemovePicture);
    grid->addLayout(speechRow, 3, 0, 1, 7);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(5, 1);

    sortMenue = new QMenu(this);
    sortMenue->setObjectName("sortMenue");
    sortMenue->setToolTipsVisible(true);
    sortItem1 = sortMenue->addAction("Sort Language 1");
    sortItem1->setObjectName("sortItem1");
    sortItem2 = sortMenue->addAction("Sort Language 2");
    sortItem2->setObjectName("sortItem2");
    sortMenue->addSeparator()->setObjectName("N1");
    searchLang1 = sortMenue->addAction("Search Language 1");
    searchLang1->setObjectName("searchLang1");
    searchLang1->setToolTip("Search double entries in the other lessons");
    serchLang2 = sortMenue->addAction("Search Language 2");
    serchLang2->setObjectName("serchLang2");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buttonBox);
    layout->addWidget(editBox, 1);

    connect(btnClose, &QToolButton::clicked, this, &TeditLessonDlg::btnCloseClick);
    connect(btnSafe, &QToolButton::clicked, this, &TeditLessonDlg::btnSafeClick);
    connect(btnAddEntry, &QToolButton::clicked, this, &TeditLessonDlg::btnAddEntryClick);
    connect(btnDeleteEntry, &QToolButton::clicked, this, &TeditLessonDlg::btnDeleteEntryClick);
    connect(btnHelp, &QToolButton::clicked, this, &TeditLessonDlg::btnHelpClick);
    connect(btnSelectWav1, &QToolButton::clicked, this, &TeditLessonDlg::btnSelectWav1Click);
    connect(btnSelectWav2, &QToolButton::clicked, this, &TeditLessonDlg::btnSelectWav2Click);
    connect(btnHear, &QPushButton::clicked, this, &TeditLessonDlg::btnHearClick);
    connect(btnMakeRecordings, &QPushButton::clicked, this, &TeditLessonDlg::btnMakeRecordingsClick);
    connect(btnAddPicture, &QPushButton::clicked, this, &TeditLessonDlg::btnAddPictureClick);
    connect(btnPastePicture, &QPushButton::clicked, this, &TeditLessonDlg::btnPastePictureClick);
    connect(btnRemovePicture, &QPushButton::clicked, this, &TeditLessonDlg::btnRemovePictureClick);
    connect(btnSpinboxUp, &QToolButton::pressed, this, [this] { btnSpinboxMouseDown(false); });
    connect(btnSpinboxDown, &QToolButton::pressed, this, [this] { btnSpinboxMouseDown(true); });
    connect(btnSpinboxUp, &QToolButton::released, this, &TeditLessonDlg::btnSpinboxMouseUp);
    connect(btnSpinboxDown, &QToolButton::released, this, &TeditLessonDlg::btnSpinboxMouseUp);
    connect(editLessonName, &QLineEdit::textChanged, this, &TeditLessonDlg::showTitle);
    connect(editWord1, &QLineEdit::returnPressed, this, &TeditLessonDlg::editWord1Enter);
    connect(editWord2, &QLineEdit::returnPressed, this, &TeditLessonDlg::editWord2Enter);
    connect(editWord1, &QLineEdit::textEdited, this, [this] { wordTyped(editWord1); });
    connect(editWord2, &QLineEdit::textEdited, this, [this] { wordTyped(editWord2); });
    connect(wordPearList, &QTreeWidget::itemSelectionChanged, this, &TeditLessonDlg::wordPearListSelectItem);
    connect(wordPearList, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { sortMenue->popup(wordPearList->viewport()->mapToGlobal(at)); });
    connect(sortItem1, &QAction::triggered, this, &TeditLessonDlg::sortItem1Click);
    connect(sortItem2, &QAction::triggered, this, &TeditLessonDlg::sortItem2Click);
    connect(searchLang1, &QAction::triggered, this, &TeditLessonDlg::searchLang1Click);
    connect(serchLang2, &QAction::triggered, this, &TeditLessonDlg::searchLang2Click);
    addKeys();
}

// Every command of the buttons at the top has a key, named in the button's hint. Delete works
// in the list only: in a field it deletes a character.
void TeditLessonDlg::addKeys() {
    AddButtonKey(btnSafe, QKeySequence(Qt::CTRL | Qt::Key_S), this, Qt::WindowShortcut);
    AddButtonKey(btnAddEntry, QKeySequence(Qt::CTRL | Qt::Key_N), this, Qt::WindowShortcut);
    AddButtonKey(btnDeleteEntry, QKeySequence(Qt::Key_Delete), wordPearList, Qt::WidgetShortcut);
    NameButtonKey(btnClose, QKeySequence(Qt::Key_Escape));
    NameButtonKey(btnHelp, QKeySequence(Qt::Key_F1));
}

void TeditLessonDlg::setup(const std::string& lang1, const std::string& lang2, const TBoolVector* usedNbrs,
                           int highestNbr, TLesson* editedLesson, bool isNew) {
    lesson = editedLesson;
    setupNumber = lesson->number;
    offerNumbers(usedNbrs, highestNbr);
    int64_t startPos = 0;
    for (uint32_t i = 0; i < availableNbrs->count(); ++i)
        if (availableNbrs->getAt(i) == lesson->number)
            startPos = i;
    lessonNbrSpin = std::make_unique<TSpinBox>(editLessonNbr);
    lessonNbrSpin->setup(0, 0, availableNbrs.get(), 1, startPos);

    editLessonName->setText(toQ(lesson->name));
    editLessonName->setCursorPosition(0);
    language1 = lang1;
    language2 = lang2;
    langPairFolder = firstThree(lang1) + "_" + firstThree(lang2);
    labelWord1->setText(toQ(lang1));
    labelWord2->setText(toQ(lang2));
    wordPearList->headerItem()->setText(ColWord1, toQ(lang1));
    wordPearList->headerItem()->setText(ColWord2, toQ(lang2));

    if (!isNew) {
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot) {
            const TWordPear* pair = lesson->getPair(slot);
            if (pair == nullptr)
                continue;
            // The slot is what names the pair in the lesson; a saved language file renumbers
            // its pairs, so the slot, not the stored number, is the row's id.
            wordPearList->addTopLevelItem(makeRow(*pair, int(slot)));
            originalWords[int(slot)] = {pair->word1, pair->word2};
            showRowCount();
        }
    }
    applyTexts();
    // The language names and texts have widened the window since it was fitted at creation. A
    // hidden group box does not pass its new size on by itself, so the window is laid out here
    // and centred again at the size it will show with.
    for (QGroupBox* box : {buttonBox, editBox})
        box->layout()->activate();
    layout()->activate();
    FitFormToScreen(this, true, true, true);
}

// The numbers from 1 to highestNbr that no other lesson holds. A lesson whose own number lies
// outside them keeps it when no other lesson holds it; otherwise it starts at the smallest free
// number. When every number up to highestNbr is taken, the smallest free number above is
// offered. Every offered number is free, so saving never gives two lessons the same number.
void TeditLessonDlg::offerNumbers(const TBoolVector* usedNbrs, int highestNbr) {
    const auto used = [usedNbrs](int32_t n) { return usedNbrs != nullptr && usedNbrs->getAt(uint32_t(n)); };
    availableNbrs = std::make_unique<TIntVector>();
    for (int32_t n = 1; n <= highestNbr; ++n)
        if (!used(n))
            availableNbrs->add(n);
    const int32_t own = lesson->number;
    if (own > highestNbr && own <= kMaxSlotNumber && !used(own))
        availableNbrs->add(own);
    if (availableNbrs->count() == 0) {
        int32_t n = std::max(highestNbr + 1, 1);
        while (used(n))
            ++n;
        availableNbrs->add(n);
    }
}

// The design widths, widened where a caption would not fit, so that no header is cut.
void TeditLessonDlg::fitColumns() {
    const int designWidths[] = {35, 150, 150, 100, 100, 90};
    const double scale = logicalDpiX() / 96.0;
    const QFontMetrics metrics(wordPearList->header()->font());
    int listWidth = 0;
    for (int c = 0; c <= ColPicture; ++c) {
        const int captionWidth = metrics.horizontalAdvance(wordPearList->headerItem()->text(c)) + 16;
        const int width = std::max(int(designWidths[c] * scale), captionWidth);
        wordPearList->setColumnWidth(c, width);
        listWidth += width;
    }
    wordPearList->setMinimumSize(listWidth + 24, int(280 * scale));
}

QTreeWidgetItem* TeditLessonDlg::makeRow(const TWordPear& pair, int id) const {
    auto* item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable |
                   Qt::ItemNeverHasChildren);
    item->setCheckState(ColUse, pair.use ? Qt::Checked : Qt::Unchecked);
    item->setText(ColWord1, toQ(pair.word1));
    item->setText(ColWord2, toQ(pair.word2));
    item->setText(ColWave1, toQ(pair.wave1));
    item->setText(ColWave2, toQ(pair.wave2));
    item->setData(ColUse, kIdRole, id);
    setRowPictures(item, toQ(pair.picture1), toQ(pair.picture2));
    for (int c = ColWord1; c <= ColPicture; ++c)
        item->setTextAlignment(c, Qt::AlignCenter);
    return item;
}

void TeditLessonDlg::applyTexts() {
    const auto text = [this](int key) { return appLangHandler->GetText(key); };
    showTitle();
    labelLessonNbr->setText(toQ(text(46) + " :"));
    labelLessonName->setText(toQ(text(LangFileText::kLessonNameLabel)));
    editLessonName->setToolTip(toQ(text(LangFileText::kLessonNameHint)));
    labelNbrWords->setText(toQ(text(102)));
    SetButtonHint(btnClose, text(44));
    // Applying keeps the rows in the lesson held in memory; the language file is written by the
    // exercise editor, so the button is named for that and not for saving.
    btnSafe->setText(toQ(text(LessonEditorTexts::kApply)));
    SetButtonHint(btnSafe, text(LessonEditorTexts::kApplyHint));
    SetButtonHint(btnAddEntry, text(103));
    SetButtonHint(btnDeleteEntry, text(104));
    SetButtonHint(btnHelp, text(12));
    btnHear->setText(toQ(text(122)));
    btnHear->setToolTip(toQ(text(123)));
    btnMakeRecordings->setText(toQ(text(124)));
    labelPicture->setText(toQ(text(PictureTexts::kGroup)));
    btnAddPicture->setText(toQ(text(PictureTexts::kAdd)));
    btnAddPicture->setToolTip(toQ(text(PictureTexts::kAddHint)));
    btnPastePicture->setText(toQ(text(PictureTexts::kPaste)));
    btnPastePicture->setToolTip(toQ(text(PictureTexts::kPasteHint)));
    btnRemovePicture->setText(toQ(text(PictureTexts::kRemove)));
    btnRemovePicture->setToolTip(toQ(text(PictureTexts::kRemoveHint)));
    sortItem1->setText(toQ(text(108) + " " + language1));
    sortItem2->setText(toQ(text(108) + " " + language2));
    searchLang1->setText(toQ(text(109) + " " + language1 + " " + text(110)));
    serchLang2->setText(toQ(text(109) + " " + language2 + " " + text(110)));
    const std::string wave1 = "Wav - " + text(75) + " " + language1;
    const std::string wave2 = "Wav - " + text(75) + " " + language2;
    labelWave1->setText(toQ(wave1));
    labelWave2->setText(toQ(wave2));
    QTreeWidgetItem* header = wordPearList->headerItem();
    header->setText(ColWave1, toQ(wave1));
    header->setText(ColWave2, toQ(wave2));
    header->setText(ColUse, toQ(text(101)));
    header->setText(ColPicture, toQ(text(PictureTexts::kColumn)));
    wordPearList->setToolTip(toQ(text(111)));
    fitColumns();
}

void TeditLessonDlg::showTitle() {
    QString title = toQ(appLangHandler->GetText(100));
    if (!editLessonName->text().isEmpty())
        title += QStringLiteral(" \u2013 ") + editLessonName->text();
    setWindowTitle(title);
    wordPearList->setAccessibleName(title);
}

void TeditLessonDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    formShow();
}

void TeditLessonDlg::formShow() {
    // A lesson without pairs waits for its first word.
    if (wordPearList->topLevelItemCount() > 0) {
        selectRow(0);
        wordPearList->setFocus();
    } else {
        editWord1->setFocus();
    }
    updateButtons();
}

bool TeditLessonDlg::eventFilter(QObject* watched, QEvent* event) {
    // The fields' filters run while the form is still being built, before the list exists: the
    // list's viewport is known by its parent.
    if (watched->parent() != nullptr && watched->parent()->objectName() == QLatin1String("wordPearList") &&
        dropOnList(event))
        return true;
    // A field is left when the focus moves inside the editor; the window losing the focus to
    // another window or a message leaves the edit where it is.
    const auto leftInside = [event] {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    };
    if (event->type() == QEvent::FocusOut && leftInside()) {
        if (watched == editWord1)
            editWord1Exit();
        else if (watched == editWord2)
            editWord2Exit();
        else if (watched == editWav1)
            editWav1Exit();
        else if (watched == editWav2)
            editWav2Exit();
    }
    return QDialog::eventFilter(watched, event);
}

int TeditLessonDlg::selectedRow() const {
    const QList<QTreeWidgetItem*> selected = wordPearList->selectedItems();
    return selected.isEmpty() ? -1 : wordPearList->indexOfTopLevelItem(selected.first());
}

int TeditLessonDlg::rowId(int row) const {
    const QTreeWidgetItem* item = wordPearList->topLevelItem(row);
    return item != nullptr ? item->data(ColUse, kIdRole).toInt() : -1;
}

void TeditLessonDlg::selectRow(int row) {
    QTreeWidgetItem* item = wordPearList->topLevelItem(row);
    if (item == nullptr)
        return;
    wordPearList->setCurrentItem(item);
    item->setSelected(true);
}

void TeditLessonDlg::wordPearListSelectItem() {
    updateButtons();
    const int row = selectedRow();
    const QTreeWidgetItem* item = row >= 0 ? wordPearList->topLevelItem(row) : nullptr;
    // Without a selected pair the fields are empty: what is typed there starts a new one.
    for (const FieldBinding& f : fieldBindings()) {
        showInField(f.field, item != nullptr ? item->text(f.column) : QString());
        // Show the beginning of a long text rather than its end.
        f.field->setCursorPosition(0);
    }
    showPreview();
}

std::array<TeditLessonDlg::FieldBinding, 4> TeditLessonDlg::fieldBindings() const {
    return {{{editWord1, ColWord1}, {editWord2, ColWord2}, {editWav1, ColWave1}, {editWav2, ColWave2}}};
}

// The word fields' typing limit must never cut a longer word that came from the file: the
// limit grows to hold the text shown, and typing cannot lengthen it further.
void TeditLessonDlg::showInField(QLineEdit* field, const QString& text) {
    if (field == editWord1 || field == editWord2)
        setCharacterLimit(field, std::max(kWordMaxLength, CharacterCount(text)));
    field->setText(text);
}

bool TeditLessonDlg::applyFields() {
    if (refusing)
        return false;
    // An emptied word is never written into the row: a pair always keeps both words.
    if (editWord1->text().isEmpty() || editWord2->text().isEmpty())
        return true;
    const int row = selectedRow();
    if (row >= 0) {
        QTreeWidgetItem* item = wordPearList->topLevelItem(row);
        const std::array<FieldBinding, 4> fields = fieldBindings();
        // Only what was changed is checked: a text that came from the file reads back as it is.
        for (const auto& f : fields)
            if (f.field->text() != item->text(f.column) && refusesText(f.field, f.field->text()))
                return false;
        for (const auto& f : fields)
            item->setText(f.column, f.field->text());
    }
    updateHints();
    return true;
}

// Tells the user which character of the text the field cannot keep, and leaves the text where
// it is to be corrected: nothing typed is lost, and nothing is stored that would not read back.
bool TeditLessonDlg::refusesText(QLineEdit* field, const QString& text) {
    const QString character = unstorableCharacter(text);
    if (character.isEmpty())
        return false;
    refusing = true;
    std::string message = appLangHandler->GetText(113);
    const size_t mark = message.find("%1");
    if (mark != std::string::npos)
        message.replace(mark, 2, fromQ(character));
    message += "\r\n" + appLangHandler->GetText(114);
    ShowMessageBox(fromQ(windowTitle()), message, MB_ICONWARNING, MB_OK, this, true);
    field->setFocus();
    refusing = false;
    return true;
}

bool TeditLessonDlg::refusesLessonName() {
    const std::string name = fromQ(editLessonName->text());
    const size_t at = firstUnusableInLessonName(name);
    if (at == std::string::npos)
        return false;
    const std::string message = withValue(appLangHandler->GetText(LangFileText::kLessonNameCannotHold),
                                          fromQ(shownCharacter(name, at))) +
                                "\r\n" + appLangHandler->GetText(114);
    refusing = true;
    ShowMessageBox(fromQ(windowTitle()), message, MB_ICONWARNING, MB_OK, this, true);
    editLessonName->setFocus();
    refusing = false;
    return true;
}

void TeditLessonDlg::updateHints() {
    const auto hint = [](QLineEdit* field, int longerThan) {
        field->setToolTip(CharacterCount(field->text()) > longerThan ? field->text() : QString());
    };
    hint(editWord1, kWordHintLength);
    hint(editWord2, kWordHintLength);
    hint(editWav1, kWaveHintLength);
    hint(editWav2, kWaveHintLength);
}

void TeditLessonDlg::editWord1Exit() {
    applyFields();
}

void TeditLessonDlg::editWord2Exit() {
    applyFields();
}

void TeditLessonDlg::editWav1Exit() {
    applyFields();
}

void TeditLessonDlg::editWav2Exit() {
    applyFields();
}

void TeditLessonDlg::updateButtons() {
    const int rows = wordPearList->topLevelItemCount();
    btnDeleteEntry->setEnabled(rows > 1);
    btnSafe->setEnabled(rows > 0);
    // A wave file belongs to a pair: without one selected there is nothing to give it to.
    for (QWidget* wave : std::initializer_list<QWidget*>{editWav1, editWav2, btnSelectWav1, btnSelectWav2})
        wave->setEnabled(selectedRow() >= 0);
    btnHear->setEnabled(selectedRow() >= 0);
    btnMakeRecordings->setEnabled(rows > 0);
    const bool canStep = lessonNbrSpin && lessonNbrSpin->canStep();
    btnSpinboxUp->setEnabled(canStep);
    btnSpinboxDown->setEnabled(canStep);
}

void TeditLessonDlg::showRowCount() {
    labelEntryValue->setText(" : " + QString::number(wordPearList->topLevelItemCount()));
}

void TeditLessonDlg::btnAddEntryClick() {
    // An edit not yet applied belongs to the row still selected; a refused one stays to be
    // corrected.
    if (!applyFields())
        return;
    showInField(editWord1, QString());
    showInField(editWord2, QString());
    editWav1->setText(kNoWave);
    editWav2->setText(kNoWave);
    updateHints();

    const int rows = wordPearList->topLevelItemCount();
    const auto idHeld = [this, rows](int id) {
        for (int r = 0; r < rows; ++r)
            if (rowId(r) == id)
                return true;
        return false;
    };
    int id = rows;
    while (idHeld(id))
        ++id;
    TWordPear empty;
    empty.wave1 = kNoWave;
    empty.wave2 = kNoWave;
    empty.use = true;
    // A lesson opens with its pairs in the order of their numbers: the new row stands before
    // the first row with a higher id, as it will after saving.
    int at = 0;
    while (at < rows && rowId(at) < id)
        ++at;
    wordPearList->insertTopLevelItem(at, makeRow(empty, id));
    wordPearList->clearSelection();
    selectRow(at);
    wordPearList->scrollToItem(wordPearList->topLevelItem(at));
    editWord1->setFocus();
    showRowCount();
    updateButtons();
}

void TeditLessonDlg::btnDeleteEntryClick() {
    const int row = selectedRow();
    if (row < 0)
        return;
    originalWords.erase(rowId(row));
    std::unique_ptr<QTreeWidgetItem> removed(wordPearList->takeTopLevelItem(row));
    removed.reset();
    const int rows = wordPearList->topLevelItemCount();
    if (rows > 0) {
        wordPearList->clearSelection();
        if (row == 0)
            selectRow(0);
        else if (row < rows - 1)
            selectRow(row);
        else
            selectRow(row - 1);
    }
    updateButtons();
    wordPearList->setFocus();
    showRowCount();
    changed = true;
}

void TeditLessonDlg::btnSelectWav1Click() {
    chooseWave(editWav1);
}

void TeditLessonDlg::btnSelectWav2Click() {
    chooseWave(editWav2);
}

void TeditLessonDlg::chooseWave(QLineEdit* field) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Open;
    request.title = "Select a Wav File";
    request.directory = QFile::decodeName(QByteArray::fromStdString(appIniFile->appDir)) + "/LangFiles/" +
                        toQ(langPairFolder);
    request.fileName = "*.Wav";
    request.filter = "Wav Files (*.Wav)";
    request.defaultSuffix = "Wav";
    request.mustExist = false;
    request.parent = this;
    const QString chosen = ShowFileDialog(request).path;
    if (chosen.isEmpty())
        return;
    const QString stored = storedWavePath(chosen);
    if (refusesText(field, stored))
        return;
    field->setText(stored);
    applyFields();
}

// A file inside the program folder is stored as the language files keep such references: the
// rest of its path behind the folder, beginning with and separated by backslashes, so the
// reference stays valid when the program folder moves. The folder is compared exactly, as the
// file system does; a longer folder name that merely begins like it is outside.
QString TeditLessonDlg::storedWavePath(const QString& chosen) const {
    QString folder = QFile::decodeName(QByteArray::fromStdString(appIniFile->appDir));
    while (folder.endsWith('/'))
        folder.chop(1);
    if (!chosen.startsWith(folder + '/'))
        return chosen;
    QString rest = chosen.mid(folder.size());
    rest.replace('/', '\\');
    return rest;
}

// --- hearing a pair and making its recordings --------------------------------------------------

void TeditLessonDlg::setSpeech(const std::string& voice1, const std::string& voice2,
                               const std::string& langFileFolder) {
    voices[0] = voice1;
    voices[1] = voice2;
    recordingFolder = langFileFolder;
}

void TeditLessonDlg::btnHearClick() {
    const int row = selectedRow();
    if (row < 0 || !applyFields())
        return;
    if (!mediaManager) {
        mediaManager = std::make_unique<TMediaManager>(appIniFile->shippedDir, appIniFile->speechCacheDir);
        mediaManager->ownerControl = this;
        // The learner asked to hear the pair: a word without a recording is spoken whatever the
        // exercise's setting.
        mediaManager->speakWithoutRecording = true;
    }
    const QTreeWidgetItem* item = wordPearList->topLevelItem(row);
    for (int side = 0; side < 2; ++side) {
        const TMediaManager::Side sound = sideOf(appIniFile->appDir, item->text(ColWave1 + side),
                                                 voices[side], item->text(ColWord1 + side));
        // A side with neither a recording nor a voice has nothing to be heard.
        if (sound.wavePath.empty() && sound.voice.empty())
            continue;
        // Each click is a new request: a side that failed before is tried again.
        mediaManager->voiceEnabled = true;
        mediaManager->PlaySide(sound);
    }
}

// A file of the word's name in the language file's folder that does not exist yet: an
// existing file, a recording the user made among them, is never overwritten.
std::string TeditLessonDlg::newRecordingPath(const std::string& word) const {
    const std::string base = recordingFolder + "/" + RecordingFileName(word);
    std::string path = base + ".wav";
    for (int n = 2; QFileInfo::exists(QFile::decodeName(QByteArray::fromStdString(path))); ++n)
        path = base + "_" + std::to_string(n) + ".wav";
    return path;
}

// Each side's reference is filled only once its file is written, so the row is whole whenever
// the making stops.
int TeditLessonDlg::makeRecordings(QTreeWidgetItem* item, std::string& failures) {
    int made = 0;
    for (int side = 0; side < 2; ++side) {
        const QString word = item->text(ColWord1 + side);
        if (!isBlankWave(item->text(ColWave1 + side)) || voices[side].empty() || word.isEmpty())
            continue;
        TSpeechSound sound;
        SpeechStatus status = Speech::Synthesize(voices[side], fromQ(word), sound);
        std::string path;
        QString reference;
        if (status == SpeechStatus::Spoken) {
            path = newRecordingPath(fromQ(word));
            reference = storedWavePath(QFile::decodeName(QByteArray::fromStdString(path)));
            // A reference is held to the rule of typed text; its recording is not made when the
            // pair's line could not keep it.
            if (const QString character = unstorableCharacter(reference); !character.isEmpty()) {
                failures +=
                    "\r\n" + fromQ(word) + " - " + withValue(appLangHandler->GetText(113), fromQ(character));
                continue;
            }
            if (!WriteFileBytes(path, Speech::WaveImage(sound), false))
                status = SpeechStatus::NotStored;
        }
        if (status != SpeechStatus::Spoken) {
            failures += "\r\n" + fromQ(word) + " - " + Speech::StatusText(status);
            continue;
        }
        item->setText(ColWave1 + side, reference);
        // The fields of the selected row show the new reference too, or applying them would put
        // the old one back.
        if (item->isSelected()) {
            QLineEdit* field = side == 0 ? editWav1 : editWav2;
            field->setText(reference);
            field->setCursorPosition(0);
        }
        ++made;
    }
    return made;
}

void TeditLessonDlg::btnMakeRecordingsClick() {
    const auto text = [this](int key) { return appLangHandler->GetText(key); };
    if (recordingFolder.empty()) {
        ShowMessageBox(fromQ(windowTitle()), text(130), MB_ICONINFORMATION, MB_OK, this, true);
        return;
    }
    if (!applyFields())
        return;
    std::vector<QTreeWidgetItem*> rows;
    int withoutVoice = 0;
    for (int r = 0; r < wordPearList->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = wordPearList->topLevelItem(r);
        bool needed = false;
        for (int side = 0; side < 2; ++side) {
            if (!isBlankWave(item->text(ColWave1 + side)) || item->text(ColWord1 + side).isEmpty())
                continue;
            if (voices[side].empty())
                ++withoutVoice;
            else
                needed = true;
        }
        if (needed)
            rows.push_back(item);
    }

    QProgressDialog progress(toQ(text(125)), toQ(text(126)), 0, int(rows.size()), this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    int made = 0;
    std::string failures;
    for (size_t done = 0; done < rows.size(); ++done) {
        progress.setValue(int(done));
        QCoreApplication::processEvents();
        if (progressHook)
            progressHook(progress, int(done));
        if (progress.wasCanceled())
            break;
        made += makeRecordings(rows[done], failures);
    }
    progress.setValue(progress.maximum());
    progress.close();

    std::string summary = appLangHandler->GetCountText(kTextRecordingsMade, made);
    if (withoutVoice > 0)
        summary += "\r\n" + appLangHandler->GetCountText(kTextSidesWithoutVoice, withoutVoice);
    if (!failures.empty())
        summary += "\r\n" + text(129) + failures;
    updateHints();
    ShowMessageBox(fromQ(windowTitle()), summary, MB_ICONINFORMATION, MB_OK, this, false);
}

void TeditLessonDlg::btnSpinboxMouseDown(bool down) {
    if (lessonNbrSpin)
        lessonNbrSpin->buttonPressed(down);
}

void TeditLessonDlg::btnSpinboxMouseUp() {
    if (lessonNbrSpin)
        lessonNbrSpin->buttonReleased();
}

void TeditLessonDlg::sortItem1Click() {
    sortRows(ColWord1);
}

void TeditLessonDlg::sortItem2Click() {
    sortRows(ColWord2);
}

void TeditLessonDlg::sortRows(int column) {
    const int rows = wordPearList->topLevelItemCount();
    std::vector<RowRecord> records;
    records.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        const QTreeWidgetItem* item = wordPearList->topLevelItem(r);
        RowRecord record;
        for (int t = 0; t < 4; ++t)
            record.texts[t] = item->text(ColWord1 + t);
        record.pictures[0] = item->data(ColPicture, kPicture1Role).toString();
        record.pictures[1] = item->data(ColPicture, kPicture2Role).toString();
        record.id = rowId(r);
        record.tick = item->checkState(ColUse);
        records.push_back(record);
    }
    // Each word's collation key is made once; a stable sort keeps equal words in their order,
    // which is the order neighbour swaps of only unequal words would leave, without their cost
    // on a long lesson.
    const int key = column - ColWord1;
    for (RowRecord& record : records)
        record.sortKey = collationKey(fromQ(record.texts[key]), true);
    std::stable_sort(records.begin(), records.end(),
                     [](const RowRecord& a, const RowRecord& b) { return a.sortKey < b.sortKey; });
    for (int r = 0; r < rows; ++r) {
        QTreeWidgetItem* item = wordPearList->topLevelItem(r);
        const RowRecord& record = records[size_t(r)];
        for (int t = 0; t < 4; ++t)
            item->setText(ColWord1 + t, record.texts[t]);
        setRowPictures(item, record.pictures[0], record.pictures[1]);
        item->setData(ColUse, kIdRole, record.id);
        item->setCheckState(ColUse, record.tick);
    }
    // The selection stays at its position; the fields follow the row now standing there, so
    // that the next edit in a field goes to the row the user sees selected.
    wordPearListSelectItem();
}

void TeditLessonDlg::searchLang1Click() {
    searchDoubles(0);
}

void TeditLessonDlg::searchLang2Click() {
    searchDoubles(1);
}

void TeditLessonDlg::searchDoubles(int side) {
    const int row = selectedRow();
    if (row < 0)
        return;
    const std::string word = cellText(wordPearList->topLevelItem(row), side == 0 ? ColWord1 : ColWord2);
    std::string found;
    if (mainLangFile != nullptr) {
        for (uint32_t n = 0; n < mainLangFile->lessonSlotCount(); ++n) {
            const TLesson* other = mainLangFile->getLesson(n);
            if (other == nullptr || other->number == setupNumber)
                continue;
            const int number = other->findWord(word, side);
            if (number != -1)
                found += (found.empty() ? "" : "-") + std::to_string(number);
        }
    }
    const std::string text =
        found.empty() ? appLangHandler->GetText(107)
                      : appLangHandler->GetText(105) + "\r\n" + appLangHandler->GetText(106) + found;
    ShowMessageBox(fromQ(windowTitle()), text, MB_ICONINFORMATION, MB_OK, nullptr, false);
}

bool TeditLessonDlg::detectChange() const {
    if (changed)
        return true;
    const int rows = wordPearList->topLevelItemCount();
    if (lesson->pairCount() != rows)
        return true;
    if (lessonNbrSpin->currentValue() != lesson->number)
        return true;
    const auto differs = [](const std::string& a, const std::string& b) {
        return strMatchIgnoreCase(a, b, 0, 0) != -1;
    };
    for (int r = 0; r < rows; ++r) {
        const QTreeWidgetItem* item = wordPearList->topLevelItem(r);
        const int id = rowId(r);
        const TWordPear* pair = id >= 0 ? lesson->getPair(uint32_t(id)) : nullptr;
        if (pair == nullptr)
            return true;
        if ((item->checkState(ColUse) == Qt::Checked) != pair->use ||
            rowPictures(r) != std::array<std::string, 2>{pair->picture1, pair->picture2} ||
            differs(cellText(item, ColWord1), pair->word1) ||
            differs(cellText(item, ColWord2), pair->word2) ||
            differs(cellText(item, ColWave1), pair->wave1) || differs(cellText(item, ColWave2), pair->wave2))
            return true;
    }
    return false;
}

void TeditLessonDlg::btnSafeClick() {
    if (!lessonNbrSpin)
        return;
    // Leaving a field applies it; the fields are applied here as well, as the focus may not
    // move while the window is inactive. A refused text is never saved: the editor stays open.
    if (!applyFields() || refusesLessonName())
        return;
    wordPearList->setFocus();

    edited = rowsDiffer();
    changed = detectChange();
    renames.clear();
    lesson->number = int32_t(lessonNbrSpin->currentValue());
    lesson->name = fromQ(editLessonName->text());
    lesson->clearPairs();
    for (int r = 0; r < wordPearList->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = wordPearList->topLevelItem(r);
        const std::string word1 = cellText(item, ColWord1);
        const std::string word2 = cellText(item, ColWord2);
        if (word1.empty() || word2.empty())
            continue;
        const auto original = originalWords.find(rowId(r));
        if (original != originalWords.end() && original->second != std::pair(word1, word2)) {
            renames.push_back({original->second.first, original->second.second, word1, word2});
        }
        TWordPear* pair = lesson->newPair(rowId(r));
        if (pair == nullptr)
            continue;
        const std::string wave1 = cellText(item, ColWave1);
        const std::string wave2 = cellText(item, ColWave2);
        pair->word1 = word1;
        pair->word2 = word2;
        pair->wave1 = wave1.empty() ? kNoWave : wave1;
        pair->wave2 = wave2.empty() ? kNoWave : wave2;
        pair->use = item->checkState(ColUse) == Qt::Checked;
        pair->inExercise = false;
        const std::array<std::string, 2> pictures = rowPictures(r);
        pair->picture1 = pictures[0];
        pair->picture2 = pictures[1];
    }
    release(ResultSaved);
}

void TeditLessonDlg::btnCloseClick() {
    if (confirmLeaving())
        leave(ResultClosed);
}

void TeditLessonDlg::reject() {
    if (confirmLeaving())
        leave(ResultCancel);
}

// Every way out of an editor holding edits asks first: Yes saves (and so leaves), No leaves
// without saving, Cancel keeps editing. True when the caller may leave without saving.
bool TeditLessonDlg::confirmLeaving() {
    if (!lessonNbrSpin || !holdsEdits())
        return true;
    const std::string question = appLangHandler->GetText(115) + "\r\n" +
                                 appLangHandler->GetText(LessonEditorTexts::kApplyQuestion) + "\r\n" +
                                 appLangHandler->GetText(96);
    const int answer =
        ShowMessageBox(fromQ(windowTitle()), question, MB_ICONINFORMATION, MB_YESNOCANCEL, this, true);
    if (answer == IDYES)
        btnSafeClick();
    return answer == IDNO;
}

void TeditLessonDlg::leave(int result) {
    changed = false;
    edited = false;
    release(result);
}

// Whether closing now would lose anything: a field edit not yet in its row, or rows that
// would store something else than the lesson holds. Letter case counts here, unlike in the
// change report: a word retyped in other case is still the user's edit. Rows with an empty
// word are never stored, so they hold nothing to lose.
bool TeditLessonDlg::holdsEdits() const {
    const int selected = selectedRow();
    if (selected >= 0) {
        const QTreeWidgetItem* item = wordPearList->topLevelItem(selected);
        for (const FieldBinding& f : fieldBindings())
            if (f.field->text() != item->text(f.column))
                return true;
    }
    return rowsDiffer();
}

// Whether saving the rows, the number and the name would store something else than the lesson
// holds, letter case counted.
bool TeditLessonDlg::rowsDiffer() const {
    if (lessonNbrSpin->currentValue() != lesson->number || fromQ(editLessonName->text()) != lesson->name)
        return true;
    const auto wave = [](const std::string& text) { return text.empty() ? std::string(kNoWave) : text; };
    int storedRows = 0;
    for (int r = 0; r < wordPearList->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = wordPearList->topLevelItem(r);
        if (item->text(ColWord1).isEmpty() || item->text(ColWord2).isEmpty())
            continue;
        ++storedRows;
        const int id = rowId(r);
        const TWordPear* pair = id >= 0 ? lesson->getPair(uint32_t(id)) : nullptr;
        if (pair == nullptr || (item->checkState(ColUse) == Qt::Checked) != pair->use ||
            rowPictures(r) != std::array<std::string, 2>{pair->picture1, pair->picture2} ||
            cellText(item, ColWord1) != pair->word1 || cellText(item, ColWord2) != pair->word2 ||
            wave(cellText(item, ColWave1)) != pair->wave1 || wave(cellText(item, ColWave2)) != pair->wave2)
            return true;
    }
    return storedRows != lesson->pairCount();
}

void TeditLessonDlg::release(int result) {
    btnSpinboxMouseUp();
    lessonNbrSpin.reset();
    availableNbrs.reset();
    updateButtons();
    done(result);
}

void TeditLessonDlg::btnHelpClick() {
    OpenHelpTopic("Edit/New Lesson");
}

void TeditLessonDlg::editWord1Enter() {
    editWord2->setFocus();
}

void TeditLessonDlg::editWord2Enter() {
    if (editWord2->text().isEmpty())
        return;
    if (editWord1->text().isEmpty()) {
        editWord1->setFocus();
        return;
    }
    btnAddEntryClick();
}

void TeditLessonDlg::wordTyped(QLineEdit* field) {
    if (selectedRow() >= 0)
        return;
    const QString typed = field->text();
    const int cursor = field->cursorPosition();
    // The new pair empties the fields; the typing goes back into the one it was made in.
    btnAddEntryClick();
    if (selectedRow() < 0)
        return;
    showInField(field, typed);
    field->setCursorPosition(cursor);
    field->setFocus();
}
