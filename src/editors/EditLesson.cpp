#include "EditLesson.h"

#include "Cp1252Qt.h"
#include "EditorCommon.h"
#include "GeneralUtil.h"
#include "StrUtil.h"

#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int kWordMaxLength = 50;
constexpr int kWordHintLength = 29;
constexpr int kWaveHintLength = 25;
constexpr int kIdRole = Qt::UserRole;
const char* const kNoWave = " ";

std::string firstThree(const std::string& s) {
    return s.substr(0, 3);
}

std::string cellText(const QTreeWidgetItem* item, int column) {
    return fromQ(item->text(column));
}

// One row's content, carried through the sort.
struct RowRecord {
    QString texts[4];
    int id = 0;
    Qt::CheckState tick = Qt::Unchecked;
};

} // namespace

TeditLessonDlg::TeditLessonDlg(QWidget* owner, TAppLangHandler* texts, TAppIniFile* ini,
                               TLangFHandler* mainLangFile)
    : QDialog(owner, kDialogFlags), appIniFile(ini), appLangHandler(texts), mainLangFile(mainLangFile) {
    buildForm();
    adjustSize();
    if (!FitFormToScreen(this, true, true, true))
        SetSysMenuItemState(this, 2, true);
}

void TeditLessonDlg::buildForm() {
    setObjectName("editLessonDlg");
    setWindowTitle("Edit/New Lesson");
    const std::string& appDir = appIniFile->appDir;

    buttonBox = new QGroupBox(this);
    buttonBox->setObjectName("buttonBox");
    btnClose = MakeImageButton(buttonBox, "btnClose", appDir, "editor_close", QStyle::SP_DialogCloseButton);
    btnSafe = MakeImageButton(buttonBox, "btnSafe", appDir, "editor_save", QStyle::SP_DialogSaveButton);
    btnAddEntry = MakeImageButton(buttonBox, "btnAddEntry", appDir, "editor_addentry", QStyle::SP_FileIcon);
    btnDeleteEntry =
        MakeImageButton(buttonBox, "btnDeleteEntry", appDir, "editor_deleteentry", QStyle::SP_TrashIcon);
    btnHelp = MakeImageButton(buttonBox, "btnHelp", appDir, "editor_help", QStyle::SP_DialogHelpButton);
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
    top->addWidget(labelNbrWords, 1);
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
    editWord1->setMaxLength(kWordMaxLength);
    editWord2->setMaxLength(kWordMaxLength);
    btnSelectWav1 = makeBrowse("btnSelectWav1");
    btnSelectWav2 = makeBrowse("btnSelectWav2");

    wordPearList = new QTreeWidget(editBox);
    wordPearList->setObjectName("wordPearList");
    wordPearList->setColumnCount(5);
    wordPearList->setHeaderLabels({"Use", "Language1", "Laguage2", "Wav - File 1", "Wav - File2"});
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
    connect(btnSpinboxUp, &QToolButton::pressed, this, [this] { btnSpinboxMouseDown(false); });
    connect(btnSpinboxDown, &QToolButton::pressed, this, [this] { btnSpinboxMouseDown(true); });
    connect(btnSpinboxUp, &QToolButton::released, this, &TeditLessonDlg::btnSpinboxMouseUp);
    connect(btnSpinboxDown, &QToolButton::released, this, &TeditLessonDlg::btnSpinboxMouseUp);
    connect(wordPearList, &QTreeWidget::itemSelectionChanged, this, &TeditLessonDlg::wordPearListSelectItem);
    connect(wordPearList, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { sortMenue->popup(wordPearList->viewport()->mapToGlobal(at)); });
    connect(sortItem1, &QAction::triggered, this, &TeditLessonDlg::sortItem1Click);
    connect(sortItem2, &QAction::triggered, this, &TeditLessonDlg::sortItem2Click);
    connect(searchLang1, &QAction::triggered, this, &TeditLessonDlg::searchLang1Click);
    connect(serchLang2, &QAction::triggered, this, &TeditLessonDlg::searchLang2Click);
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

    language1 = lang1;
    language2 = lang2;
    langPairFolder = firstThree(lang1) + "_" + firstThree(lang2);
    labelWord1->setText(toQ(lang1));
    labelWord2->setText(toQ(lang2));
    wordPearList->headerItem()->setText(ColWord1, toQ(lang1));
    wordPearList->headerItem()->setText(ColWord2, toQ(lang2));

    if (isNew) {
        editWord1->setReadOnly(true);
        editWord2->setReadOnly(true);
    } else {
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot) {
            const TWordPear* pair = lesson->getPair(slot);
            if (pair == nullptr)
                continue;
            // The slot is what names the pair in the lesson; a saved language file renumbers
            // its pairs, so the slot, not the stored number, is the row's id.
            wordPearList->addTopLevelItem(makeRow(*pair, int(slot)));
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
    const int designWidths[] = {35, 150, 150, 100, 100};
    const double scale = logicalDpiX() / 96.0;
    const QFontMetrics metrics(wordPearList->header()->font());
    int listWidth = 0;
    for (int c = 0; c < 5; ++c) {
        const int captionWidth = metrics.horizontalAdvance(wordPearList->headerItem()->text(c)) + 16;
        const int width = std::max(int(designWidths[c] * scale), captionWidth);
        wordPearList->setColumnWidth(c, width);
        listWidth += width;
    }
    wordPearList->setMinimumSize(listWidth + 24, int(280 * scale));
}

QTreeWidgetItem* TeditLessonDlg::makeRow(const rWordPear& pair, int id) const {
    auto* item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable |
                   Qt::ItemNeverHasChildren);
    item->setCheckState(ColUse, pair.use ? Qt::Checked : Qt::Unchecked);
    item->setText(ColWord1, toQ(pair.word1));
    item->setText(ColWord2, toQ(pair.word2));
    item->setText(ColWave1, toQ(pair.wave1));
    item->setText(ColWave2, toQ(pair.wave2));
    item->setData(ColUse, kIdRole, id);
    for (int c = ColWord1; c <= ColWave2; ++c)
        item->setTextAlignment(c, Qt::AlignCenter);
    return item;
}

void TeditLessonDlg::applyTexts() {
    const auto text = [this](int key) { return appLangHandler->GetText(key); };
    setWindowTitle(toQ(text(100)));
    labelLessonNbr->setText(toQ(text(46) + " :"));
    labelNbrWords->setText(toQ(text(102)));
    btnClose->setToolTip(toQ(text(44)));
    btnSafe->setToolTip(toQ(text(45)));
    btnAddEntry->setToolTip(toQ(text(103)));
    btnDeleteEntry->setToolTip(toQ(text(104)));
    btnHelp->setToolTip(toQ(text(12)));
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
    wordPearList->setToolTip(toQ(text(111)));
    fitColumns();
}

void TeditLessonDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    formShow();
}

void TeditLessonDlg::formShow() {
    if (wordPearList->topLevelItemCount() > 0)
        selectRow(0);
    wordPearList->setFocus();
    updateButtons();
}

bool TeditLessonDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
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
    const int row = selectedRow();
    if (row < 0)
        return;
    const QTreeWidgetItem* item = wordPearList->topLevelItem(row);
    editWord1->setText(item->text(ColWord1));
    editWord2->setText(item->text(ColWord2));
    editWav1->setText(item->text(ColWave1));
    editWav2->setText(item->text(ColWave2));
    // Show the beginning of a long text rather than its end.
    for (QLineEdit* field : {editWord1, editWord2, editWav1, editWav2})
        field->setCursorPosition(0);
}

void TeditLessonDlg::applyFields() {
    // An emptied word is never written into the row: a pair always keeps both words.
    if (editWord1->text().isEmpty() || editWord2->text().isEmpty())
        return;
    const int row = selectedRow();
    if (row >= 0) {
        QTreeWidgetItem* item = wordPearList->topLevelItem(row);
        item->setText(ColWord1, editWord1->text());
        item->setText(ColWord2, editWord2->text());
        item->setText(ColWave1, editWav1->text());
        item->setText(ColWave2, editWav2->text());
    }
    updateHints();
}

void TeditLessonDlg::updateHints() {
    const auto hint = [](QLineEdit* field, int longerThan) {
        field->setToolTip(field->text().size() > longerThan ? field->text() : QString());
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
    btnSelectWav1->setEnabled(selectedRow() >= 0);
    btnSelectWav2->setEnabled(selectedRow() >= 0);
    const bool canStep = lessonNbrSpin && lessonNbrSpin->canStep();
    btnSpinboxUp->setEnabled(canStep);
    btnSpinboxDown->setEnabled(canStep);
}

void TeditLessonDlg::showRowCount() {
    labelEntryValue->setText(" : " + QString::number(wordPearList->topLevelItemCount()));
}

void TeditLessonDlg::btnAddEntryClick() {
    editWord1->setReadOnly(false);
    editWord2->setReadOnly(false);
    if (entryAdded)
        applyFields();
    editWord1->clear();
    editWord2->clear();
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
    rWordPear empty;
    empty.wave1 = kNoWave;
    empty.wave2 = kNoWave;
    empty.use = true;
    wordPearList->insertTopLevelItem(0, makeRow(empty, id));
    wordPearList->clearSelection();
    selectRow(0);
    wordPearList->setFocus();
    showRowCount();
    entryAdded = true;
    updateButtons();
}

void TeditLessonDlg::btnDeleteEntryClick() {
    const int row = selectedRow();
    if (row < 0)
        return;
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
    const QString chosen = ShowFileDialog(request);
    if (chosen.isEmpty())
        return;
    field->setText(storedWavePath(chosen));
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
        record.id = rowId(r);
        record.tick = item->checkState(ColUse);
        records.push_back(record);
    }
    // A bubble sort: it only swaps neighbours that are out of order, so equal words keep their
    // order; each pass ends where the previous one made its last swap.
    const int key = column - ColWord1;
    size_t bound = records.empty() ? 0 : records.size() - 1;
    while (bound > 0) {
        size_t lastSwap = 0;
        for (size_t i = 0; i < bound; ++i) {
            if (compareStr(fromQ(records[i].texts[key]), fromQ(records[i + 1].texts[key]), true) > 0) {
                std::swap(records[i], records[i + 1]);
                lastSwap = i;
            }
        }
        bound = lastSwap;
    }
    for (int r = 0; r < rows; ++r) {
        QTreeWidgetItem* item = wordPearList->topLevelItem(r);
        const RowRecord& record = records[size_t(r)];
        for (int t = 0; t < 4; ++t)
            item->setText(ColWord1 + t, record.texts[t]);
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
    // Leaving a field applies it; a field left by this very click has to be applied here, as
    // the focus may not move while the window is inactive.
    QWidget* focused = focusWidget();
    wordPearList->setFocus();
    if (focused == editWord1 || focused == editWord2 || focused == editWav1 || focused == editWav2)
        applyFields();

    changed = detectChange();
    lesson->number = int32_t(lessonNbrSpin->currentValue());
    lesson->clearPairs();
    for (int r = 0; r < wordPearList->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = wordPearList->topLevelItem(r);
        const std::string word1 = cellText(item, ColWord1);
        const std::string word2 = cellText(item, ColWord2);
        if (word1.empty() || word2.empty())
            continue;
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
    }
    release(ResultSaved);
}

void TeditLessonDlg::btnCloseClick() {
    changed = false;
    release(ResultClosed);
}

void TeditLessonDlg::reject() {
    changed = false;
    release(ResultCancel);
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
