// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportDlg.h"

#include "Announce.h"
#include "Contrast.h"
#include "GeneralUtil.h"
#include "PackageTexts.h"
#include "QtText.h"
#include "VoiceChoice.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

// How many rows the preview shows, and from how many pairs on an import shows its progress.
constexpr size_t kPreviewRows = 100;
constexpr size_t kProgressFrom = 2000;
// How many refusals the closing message lists by name.
constexpr size_t kRefusalsListed = 12;

// Handed to SetHelpContext when the form is built.
constexpr int kHelpContext = 3;

// The preview's line: the counts of pairs to add (149), already in their lesson and refused, each a
// count text, filled into one sentence.
constexpr int kTextPairsToAdd = 149;
constexpr int kTextPairsPresent = 244;
constexpr int kTextPairsToRefuse = 245;
// The sentence in the preview's summary line that takes the three count texts (pairs to add,
// already present, refused) as its three arguments, in that order.
constexpr int kTextPreviewCounts = 246;
// After the import: added, skipped and refused pairs.
constexpr int kTextPairsAdded = 152;
constexpr int kTextPairsSkipped = 153;
constexpr int kTextPairsRefused = 154;

// Empty unless a test sets it. It is asked only while the progress dialog is really shown;
// returning true cancels the dialog as a click on its cancel button would.
std::function<bool(size_t)> gProgressHook;

// In the same order as the three separator texts that follow one another in the form. Each
// character is stored as its combo item's data and read back by chosenSettings.
const char kSeparators[] = {',', ';', '\t'};

// The preview's columns: lesson, the two words, the two sounds, and a note on the row's fate.
constexpr int kNoteColumn = 5;
// No column of the preview is cut narrower than this many average characters.
constexpr int kLeastColumnChars = 6;

// Widths for columns that want `wanted` within `available`: as wanted when all fit, else the
// narrow ones as wanted and the wide ones cut to one common width (never below `least`), so that
// one long entry cannot push the other columns out of sight.
std::vector<int> fittedColumnWidths(const std::vector<int>& wanted, int available, int least) {
    // Column indices are ordered by wanted width, narrowest first. The stable sort keeps columns
    // of equal width in their own order.
    std::vector<size_t> narrowFirst(wanted.size());
    std::iota(narrowFirst.begin(), narrowFirst.end(), size_t(0));
    std::stable_sort(narrowFirst.begin(), narrowFirst.end(),
                     [&](size_t a, size_t b) { return wanted[a] < wanted[b]; });
    std::vector<int> widths(wanted.size());
    int left = available;
    // Each column in turn may take an even share of what is left, but never less than `least`. A
    // narrow column takes less than its share, which widens the shares of the columns after it.
    // Example: wanted {50, 300, 400}, available 500, least 60. The shares are 166, then 225, then
    // 225, giving widths {50, 225, 225}. When the wanted widths all fit, each share is at least
    // the wanted width, so every column gets what it wants.
    for (size_t k = 0; k < narrowFirst.size(); ++k) {
        const size_t column = narrowFirst[k];
        // Because of the `least` floor, `left` can go below zero. The widths can then add up to
        // more than `available`.
        const int share = std::max(least, left / int(narrowFirst.size() - k));
        widths[column] = std::min(wanted[column], share);
        left -= widths[column];
    }
    return widths;
}

// A language as the window names it: its name, or a question mark where none is given.
QString shownLanguage(const std::string& name) {
    return name.empty() ? QStringLiteral("?") : toQ(name);
}

} // namespace

namespace ImportDlgTesting {
// Replaces any hook set before; an empty function switches it off again.
void SetProgressHook(std::function<bool(size_t done)> hook) {
    gProgressHook = std::move(hook);
}
} // namespace ImportDlgTesting

// Running out of memory gets a text of its own without detail. Any other failure has its what()
// text filled into the general failure message.
std::string ImportFailureText(TAppLangHandler* texts, const std::exception& failure) {
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr)
        return texts->GetText(InterchangeTexts::kImportOutOfMemory);
    return fromQ(toQ(texts->GetText(InterchangeTexts::kImportFailed)).arg(toQ(failure.what())));
}

// The message box is captioned with the owner's window title.
void ShowImportFailure(QWidget* owner, TAppLangHandler* texts, const std::exception& failure) {
    ShowMessageBox(fromQ(owner->windowTitle()), ImportFailureText(texts, failure), MB_ICONWARNING, MB_OK,
                   owner, true);
}

// Package sounds and pictures are copied into mediaFolder. After the form is built, showGuess sets
// the guessed choices while `filling` keeps their signals from re-reading the file. refresh then
// reads it once.
TImportDlg::TImportDlg(QWidget* owner, TAppLangHandler* texts, TAppIniFile* ini, TLangFHandler* target,
                       const ImportSource* source)
    : QDialog(owner), appLangHandler(texts), appIniFile(ini), target(target), source(source),
      mediaFolder(ini->appDir + "/LangFiles") {
    setObjectName("ImportDlg");
    buildForm();
    showGuess(source->guessed());
    refresh();
}

QString TImportDlg::Text(int number) const {
    return toQ(appLangHandler->GetText(number));
}

void TImportDlg::buildForm() {
    // The same caption also names the preview list for screen readers further down.
    setWindowTitle(Text(131));
    SetHelpContext(this, kHelpContext);
    auto* layout = new QVBoxLayout(this);

    auto* fileBox = new QGroupBox(this);
    auto* fileForm = new QFormLayout(fileBox);
    labelFile = new QLabel(toQ(source->path()), fileBox);
    labelFile->setObjectName("labelFile");
    labelFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    labelFile->setWordWrap(true);
    fileForm->addRow(Text(133), labelFile);
    cbFormat = new QComboBox(fileBox);
    cbFormat->setObjectName("cbFormat");
    // A deck package is read as nothing else, and nothing else as one.
    if (source->ankiPackage() != nullptr) {
        cbFormat->addItem(Text(PackageTexts::kFormatName), int(ImportFormat::AnkiPackage));
        cbFormat->setEnabled(false);
    } else {
        cbFormat->addItem(Text(135), int(ImportFormat::Delimited));
        cbFormat->addItem(Text(136), int(ImportFormat::Flashcard));
        cbFormat->addItem(Text(137), int(ImportFormat::Kvtml));
    }
    fileForm->addRow(Text(134), cbFormat);

    cbSeparator = new QComboBox(fileBox);
    cbSeparator->setObjectName("cbSeparator");
    // Three entries, one for each character in kSeparators.
    for (int i = 0; i < 3; ++i)
        cbSeparator->addItem(Text(139 + i), int(kSeparators[i]));
    cbHeaderRow = new QCheckBox(Text(142), fileBox);
    cbHeaderRow->setObjectName("cbHeaderRow");
    separatorRow = new QWidget(fileBox);
    auto* separatorLayout = new QHBoxLayout(separatorRow);
    separatorLayout->setContentsMargins(0, 0, 0, 0);
    separatorLayout->addWidget(cbSeparator);
    separatorLayout->addWidget(cbHeaderRow, 1);
    labelSeparator = new QLabel(Text(138), fileBox);
    fileForm->addRow(labelSeparator, separatorRow);

    cbLanguage1 = new QComboBox(fileBox);
    cbLanguage1->setObjectName("cbLanguage1");
    cbLanguage2 = new QComboBox(fileBox);
    cbLanguage2->setObjectName("cbLanguage2");
    for (const std::string& name : source->languages()) {
        cbLanguage1->addItem(toQ(name));
        cbLanguage2->addItem(toQ(name));
    }
    // The two languages' row is a widget of its own, so that it hides as one.
    languageRow = new QWidget(fileBox);
    auto* languageLayout = new QHBoxLayout(languageRow);
    languageLayout->setContentsMargins(0, 0, 0, 0);
    languageLayout->addWidget(cbLanguage1, 1);
    languageLayout->addWidget(new QLabel(QStringLiteral("–"), languageRow));
    languageLayout->addWidget(cbLanguage2, 1);
    labelLanguages = new QLabel(Text(143), fileBox);
    fileForm->addRow(labelLanguages, languageRow);
    buildPackageRows(fileForm, fileBox);
    cbSwap = new QCheckBox(Text(144), fileBox);
    cbSwap->setObjectName("cbSwap");
    fileForm->addRow(QString(), cbSwap);
    languageMatchRow = new QWidget(fileBox);
    languageMatchRow->setObjectName("languageMatchRow");
    auto* matchLayout = new QHBoxLayout(languageMatchRow);
    matchLayout->setContentsMargins(0, 0, 0, 0);
    languageMatchIcon = new QLabel(languageMatchRow);
    labelLanguageMatch = new QLabel(languageMatchRow);
    labelLanguageMatch->setObjectName("labelLanguageMatch");
    labelLanguageMatch->setWordWrap(true);
    matchLayout->addWidget(languageMatchIcon, 0, Qt::AlignTop);
    matchLayout->addWidget(labelLanguageMatch, 1);
    fileForm->addRow(languageMatchRow);
    layout->addWidget(fileBox);

    auto* targetBox = new QGroupBox(Text(159), this);
    auto* targetLayout = new QGridLayout(targetBox);
    rbNewLessons = new QRadioButton(Text(145), targetBox);
    rbNewLessons->setObjectName("rbNewLessons");
    rbNewLessons->setChecked(true);
    rbIntoLesson = new QRadioButton(Text(146), targetBox);
    rbIntoLesson->setObjectName("rbIntoLesson");
    spinLesson = new QSpinBox(targetBox);
    spinLesson->setObjectName("spinLesson");
    // Lessons 1 to 100 can be chosen. The spin box is usable only while "into lesson" is ticked,
    // as the toggle connection below keeps it.
    spinLesson->setRange(1, 100);
    spinLesson->setEnabled(false);
    targetLayout->addWidget(rbNewLessons, 0, 0, 1, 2);
    targetLayout->addWidget(rbIntoLesson, 1, 0);
    targetLayout->addWidget(spinLesson, 1, 1, Qt::AlignLeft);
    targetLayout->setColumnStretch(1, 1);
    layout->addWidget(targetBox);

    preview = new QTreeWidget(this);
    preview->setObjectName("preview");
    preview->setAccessibleName(NameFromCaption(Text(131)));
    preview->setRootIsDecorated(false);
    preview->setUniformRowHeights(true);
    preview->setTextElideMode(Qt::ElideRight);
    preview->setMinimumSize(640, 220);
    // The viewport's resize events are watched in eventFilter, so the columns are fitted again
    // whenever the list changes width.
    preview->viewport()->installEventFilter(this);
    layout->addWidget(preview, 1);
    labelSummary = new QLabel(this);
    labelSummary->setObjectName("labelSummary");
    labelSummary->setWordWrap(true);
    layout->addWidget(labelSummary);

    buttons = new QDialogButtonBox(this);
    btnImport = buttons->addButton(Text(150), QDialogButtonBox::AcceptRole);
    btnImport->setObjectName("btnImport");
    QPushButton* cancelButton = buttons->addButton(Text(126), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName("btnCancel");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TImportDlg::btnImportClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // activated fires only on the user's choice. The setCurrentIndex in showGuess therefore does
    // not loop back into formatChosen.
    connect(cbFormat, &QComboBox::activated, this, [this] { formatChosen(); });
    for (QComboBox* choice : {cbSeparator, cbLanguage1, cbLanguage2})
        connect(choice, &QComboBox::currentIndexChanged, this, &TImportDlg::refresh);
    // The learner's own swap stands until the list's languages change.
    connect(cbSwap, &QAbstractButton::toggled, this, [this] { swappedByMatch = false; });
    for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{cbHeaderRow, cbSwap, rbNewLessons, rbIntoLesson})
        connect(box, &QAbstractButton::toggled, this, &TImportDlg::refresh);
    connect(rbIntoLesson, &QAbstractButton::toggled, spinLesson, &QWidget::setEnabled);
    connect(spinLesson, &QSpinBox::valueChanged, this, &TImportDlg::refresh);
}

// The note type and its two fields, for a package whose notes have more than two.
void TImportDlg::buildPackageRows(QFormLayout* form, QWidget* box) {
    cbNoteType = new QComboBox(box);
    cbNoteType->setObjectName("cbNoteType");
    // Each offered type stores its id as the item's data. fieldsChosen keys the remembered field
    // choice by that id.
    for (const AnkiNoteType* type : choosableTypes())
        cbNoteType->addItem(toQ(type->name), QVariant::fromValue(qint64(type->id)));
    labelNoteType = new QLabel(Text(PackageTexts::kNoteTypeLabel), box);
    labelNoteType->setBuddy(cbNoteType);
    form->addRow(labelNoteType, cbNoteType);
    cbField1 = new QComboBox(box);
    cbField1->setObjectName("cbField1");
    cbField2 = new QComboBox(box);
    cbField2->setObjectName("cbField2");
    fieldRow = new QWidget(box);
    auto* fieldLayout = new QHBoxLayout(fieldRow);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->addWidget(cbField1, 1);
    fieldLayout->addWidget(new QLabel(QStringLiteral("–"), fieldRow));
    fieldLayout->addWidget(cbField2, 1);
    labelFields = new QLabel(Text(PackageTexts::kFieldsLabel), box);
    labelFields->setBuddy(cbField1);
    form->addRow(labelFields, fieldRow);
    // The field combos react to activated, so refilling them for another note type does not
    // overwrite the remembered choice.
    connect(cbNoteType, &QComboBox::currentIndexChanged, this, &TImportDlg::noteTypeChosen);
    for (QComboBox* field : {cbField1, cbField2})
        connect(field, &QComboBox::activated, this, &TImportDlg::fieldsChosen);
    // Fills the field combos once for the type shown first.
    noteTypeChosen();
}

std::vector<const AnkiNoteType*> TImportDlg::choosableTypes() const {
    std::vector<const AnkiNoteType*> types;
    if (const AnkiPackage* package = source->ankiPackage())
        for (const AnkiNoteType& type : package->noteTypes())
            if (!type.cloze && type.notes > 0 && type.fields.size() > 2)
                types.push_back(&type);
    return types;
}

// The fields of the note type shown, with the two chosen for it (at first its first two).
void TImportDlg::noteTypeChosen() {
    const std::vector<const AnkiNoteType*> types = choosableTypes();
    const int index = cbNoteType->currentIndex();
    const QSignalBlocker quiet1(cbField1);
    const QSignalBlocker quiet2(cbField2);
    cbField1->clear();
    cbField2->clear();
    // With no type offered, the two field combos stay empty.
    if (index < 0 || size_t(index) >= types.size())
        return;
    const AnkiNoteType& type = *types[size_t(index)];
    for (const std::string& field : type.fields) {
        cbField1->addItem(toQ(field));
        cbField2->addItem(toQ(field));
    }
    const auto chosen = fieldChoice.find(type.id);
    // A type chosen before gets back its remembered pair of field indices; otherwise its first two
    // fields are shown.
    const auto [first, second] = chosen == fieldChoice.end() ? std::pair{0, 1} : chosen->second;
    cbField1->setCurrentIndex(first);
    cbField2->setCurrentIndex(second);
}

void TImportDlg::fieldsChosen() {
    const qint64 type = cbNoteType->currentData().toLongLong();
    // Both indices are remembered under the current type's id. refresh reads the package again
    // with them through fieldChoice.
    fieldChoice[type] = {cbField1->currentIndex(), cbField2->currentIndex()};
    refresh();
}

// The choices shown for the settings guessed for the file (or for another format).
void TImportDlg::showGuess(const ImportSettings& settings) {
    // While `filling` is set, refresh returns at once, so the setters below do not each re-read
    // the file. Callers refresh once afterwards.
    filling = true;
    cbFormat->setCurrentIndex(cbFormat->findData(int(settings.format)));
    // A guessed separator that is not one of the three offered falls back to the first entry.
    cbSeparator->setCurrentIndex(std::max(0, cbSeparator->findData(int(settings.delimited.separator))));
    cbHeaderRow->setChecked(settings.delimited.headerRow);
    cbLanguage1->setCurrentIndex(settings.language1);
    cbLanguage2->setCurrentIndex(settings.language2);
    const bool delimited = settings.format == ImportFormat::Delimited;
    const bool kvtml = settings.format == ImportFormat::Kvtml;
    for (QWidget* w : std::initializer_list<QWidget*>{labelSeparator, separatorRow})
        w->setVisible(delimited);
    for (QWidget* w : std::initializer_list<QWidget*>{labelLanguages, languageRow})
        w->setVisible(kvtml && source->languages().size() > 2);
    // The note-type and field rows are shown only for a package that has at least one choosable
    // note type.
    const bool fieldsToChoose = settings.format == ImportFormat::AnkiPackage && cbNoteType->count() > 0;
    for (QWidget* w : std::initializer_list<QWidget*>{labelNoteType, cbNoteType, labelFields, fieldRow})
        w->setVisible(fieldsToChoose);
    filling = false;
}

void TImportDlg::formatChosen() {
    // Choosing another format replaces every choice with what is guessed for that format.
    showGuess(source->guessFor(ImportFormat(cbFormat->currentData().toInt())));
    refresh();
}

ImportSettings TImportDlg::chosenSettings() const {
    // Starts from the guessed settings, so anything the form does not offer keeps its guessed
    // value.
    ImportSettings settings = source->guessed();
    settings.format = ImportFormat(cbFormat->currentData().toInt());
    settings.delimited.separator = char(cbSeparator->currentData().toInt());
    settings.delimited.headerRow = cbHeaderRow->isChecked();
    // currentIndex is -1 for an empty combo; that case is read as index 0.
    settings.language1 = std::max(0, cbLanguage1->currentIndex());
    settings.language2 = std::max(0, cbLanguage2->currentIndex());
    settings.ankiFields = fieldChoice;
    return settings;
}

ApplyOptions TImportDlg::chosenOptions() const {
    ApplyOptions options;
    options.swap = cbSwap->isChecked();
    // 0 means the pairs go into new lessons rather than into a chosen lesson.
    options.intoLesson = rbIntoLesson->isChecked() ? spinLesson->value() : 0;
    options.appDir = appIniFile->appDir;
    // Falls back to the target file's name when pictureLangFile is empty.
    options.langFile = pictureLangFile.empty() ? target->fileName() : pictureLangFile;
    return options;
}

std::string TImportDlg::listLanguage(int side) const {
    const bool swapped = cbSwap->isChecked();
    // Side 1 unswapped gives lang1 and side 1 swapped gives lang2. Side 2 gives the other.
    return (side == 1) != swapped ? list.lang1 : list.lang2;
}

std::pair<std::string, std::string> TImportDlg::usableListLanguages(std::vector<std::string>& refused) const {
    return usableLanguages(list, cbSwap->isChecked(), refused);
}

void TImportDlg::refresh() {
    if (filling)
        return;
    // If reading fails, the list is emptied and the preview cleared. The failure text replaces the
    // summary and import is disabled until a later refresh succeeds.
    try {
        showList();
    } catch (const std::exception& failure) {
        list = {};
        preview->clear();
        labelSummary->setText(toQ(ImportFailureText(appLangHandler, failure)));
        btnImport->setEnabled(false);
    }
}

void TImportDlg::showList() {
    // The package is read with the current field choice. `anki` is kept for placing media and
    // collecting reviews later; its list becomes the one shown.
    if (const AnkiPackage* package = source->ankiPackage()) {
        anki = package->read(fieldChoice);
        list = anki.list;
    } else {
        list = source->read(chosenSettings());
    }
    // Must run before chosenOptions, because it may change the swap tick that the options and the
    // column captions read.
    matchListLanguages();
    const ApplyOptions options = chosenOptions();
    showLanguageMatch();
    const ImportPreview ahead = previewImport(*target, list, options, kPreviewRows);
    showPreview(ahead.rows, options);

    // A list that carries an error still shows the rows read, but the summary shows the error and
    // import stays disabled.
    if (!list.error.empty()) {
        labelSummary->setText(toQ(list.error));
        btnImport->setEnabled(false);
        return;
    }
    const auto count = [this](int number, size_t n) {
        return toQ(appLangHandler->GetCountText(number, int64_t(n)));
    };
    labelSummary->setText(Text(kTextPreviewCounts)
                              .arg(count(kTextPairsToAdd, ahead.summary.added),
                                   count(kTextPairsPresent, ahead.summary.duplicates),
                                   count(kTextPairsToRefuse, ahead.summary.refused.size())) +
                          packageCounts(ahead.summary));
    // Import can be pressed only when at least one pair would be added.
    btnImport->setEnabled(ahead.summary.added > 0);
}

// For a deck package, the notes of the cloze kind it skips and the reviews that come with the
// pairs of the import `ahead`.
QString TImportDlg::packageCounts(const ImportSummary& ahead) const {
    const AnkiPackage* package = source->ankiPackage();
    // Not a package: nothing is appended to the summary line.
    if (package == nullptr)
        return {};
    const auto count = [this](int number, size_t n) {
        return toQ(appLangHandler->GetCountText(number, int64_t(n)));
    };
    return QStringLiteral("\n%1, %2.")
        .arg(count(PackageTexts::kClozeToSkip, size_t(anki.skippedCloze)),
             count(PackageTexts::kReviewsComing, package->reviews(anki, ahead, chosenOptions()).size()));
}

std::vector<std::string> TImportDlg::madeFiles() const {
    // The files the import itself wrote, plus the media files written from the package.
    std::vector<std::string> made = summary.madeFiles;
    if (const AnkiPackage* package = source->ankiPackage())
        made.insert(made.end(), package->writtenMedia().begin(), package->writtenMedia().end());
    return made;
}

// Copies the package's sounds and pictures beside the language file and points the pairs at
// them; false, said so, when they could not be copied.
bool TImportDlg::placePackageMedia() {
    AnkiPackage* package = source->ankiPackage();
    if (package == nullptr)
        return true;
    std::string problem;
    // On failure `problem` holds the reason, shown on a line below the fixed text. Nothing is
    // imported and the dialog stays open.
    if (!package->placeMedia(anki, mediaFolder, problem)) {
        ShowMessageBox(fromQ(windowTitle()), fromQ(Text(PackageTexts::kMediaNotCopied)) + "\r\n" + problem,
                       MB_ICONWARNING, MB_OK, this, true);
        return false;
    }
    // Takes the list again from `anki` after placing the media, before applyImport reads it.
    list = anki.list;
    return true;
}

// The file's languages: their names, and the voices chosen for them, whose codes are locales.
LanguageSides TImportDlg::fileLanguages() const {
    const auto side = [this](int n) {
        std::string voice = target->fileHeader.value(VoiceKey(n));
        // The no-voice marker counts as no voice at all.
        if (voice == kNoVoice)
            voice.clear();
        return LanguageLabel{n == 1 ? target->getLang1() : target->getLang2(), std::move(voice)};
    };
    return {side(1), side(2)};
}

// Swaps the columns when the list has the file's languages the other way round, and takes back
// a swap made that way once the list's languages no longer ask for it. Compared again only when
// the list's languages change, so a swap the learner made or undid stands.
void TImportDlg::matchListLanguages() {
    const LanguageSides sides = languagesOf(list);
    // Only a change in the list's languages runs the match again. A swap the learner set by hand
    // otherwise stays as it is.
    if (matchedSides == sides)
        return;
    matchedSides = sides;
    languageMatch = matchLanguages(sides, fileLanguages());
    bool swap = cbSwap->isChecked();
    // Example: crosswise languages tick swap and mark it as made by the match. If a later list's
    // languages are the same, swap is cleared. If they are other, a match-made swap is cleared but
    // the learner's own is kept, because toggling the box by hand clears swappedByMatch.
    if (languageMatch == LanguageMatch::Crosswise)
        swap = true;
    else if (languageMatch == LanguageMatch::Same || swappedByMatch)
        swap = false;
    swappedByMatch = languageMatch == LanguageMatch::Crosswise;
    // Blocked so that this setChecked neither clears swappedByMatch through the toggle handler nor
    // starts another refresh.
    const QSignalBlocker quiet(cbSwap);
    cbSwap->setChecked(swap);
}

void TImportDlg::showLanguageMatch() {
    // The '&' shortcut marks are removed, so the message quotes the caption as it appears on
    // screen.
    const QString swapCaption = cbSwap->text().remove(QLatin1Char('&'));
    QString text;
    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxInformation;
    if (languageMatch == LanguageMatch::Crosswise) {
        // For crosswise languages, the message says the columns were swapped when swap is on, or
        // that they stand reversed when it is off.
        text = Text(cbSwap->isChecked() ? InterchangeTexts::kListLanguagesSwapped
                                        : InterchangeTexts::kListLanguagesReversed)
                   .arg(shownLanguage(list.lang1), shownLanguage(list.lang2), swapCaption);
    } else if (languageMatch == LanguageMatch::Other) {
        // Names the list's languages in their current orientation next to the file's two
        // languages, under a warning icon.
        text = Text(InterchangeTexts::kListLanguagesOther)
                   .arg(shownLanguage(listLanguage(1)), shownLanguage(listLanguage(2)),
                        shownLanguage(target->getLang1()), shownLanguage(target->getLang2()));
        icon = QStyle::SP_MessageBoxWarning;
    }
    labelLanguageMatch->setText(text);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    languageMatchIcon->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(iconSize, iconSize));
    // An empty text hides the whole row.
    languageMatchRow->setVisible(!text.isEmpty());
}

// The rows as they will go in, a skipped one greyed with its reason, a refused one with its
// reason in red, bold and behind a warning sign, so that it shows without the colour too; every
// cell shows its whole text as a hint, as the columns may cut it.
void TImportDlg::showPreview(const std::vector<ImportRow>& rows, const ApplyOptions& options) {
    const QString lang1 = toQ(listLanguage(1));
    const QString lang2 = toQ(listLanguage(2));
    preview->clear();
    // A side without a language name is captioned by its number instead.
    preview->setHeaderLabels({Text(147), lang1.isEmpty() ? QStringLiteral("1") : lang1,
                              lang2.isEmpty() ? QStringLiteral("2") : lang2, Text(158) + " 1", Text(158) + " 2",
                              Text(148)});
    const QColor skipped = preview->palette().color(QPalette::Disabled, QPalette::Text);
    const QColor refused = Contrast::Readable(Qt::red, preview->palette().color(QPalette::Base));
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this);
    QFont bold = preview->font();
    bold.setBold(true);
    for (const ImportRow& row : rows) {
        QString note = toQ(row.problem);
        // For skipped rows, the reason from the import replaces the row's own problem text in the
        // note column.
        if (row.fate == RowFate::AlreadyInLesson)
            note = Text(InterchangeTexts::kRowAlreadyInLesson).arg(options.intoLesson);
        else if (row.fate == RowFate::RepeatsEarlierRow)
            note = Text(InterchangeTexts::kRowRepeatsEarlierRow);
        auto* item = new QTreeWidgetItem(
            preview, {toQ(row.lesson), toQ(row.word1), toQ(row.word2), toQ(row.wave1), toQ(row.wave2), note});
        for (int column = 0; column < item->columnCount(); ++column) {
            item->setToolTip(column, item->text(column));
            // Rows already in their lesson, or repeating an earlier row, are shown in the disabled
            // text colour.
            if (row.fate == RowFate::AlreadyInLesson || row.fate == RowFate::RepeatsEarlierRow)
                item->setForeground(column, skipped);
        }
        if (row.fate == RowFate::Refused) {
            item->setForeground(kNoteColumn, refused);
            item->setFont(kNoteColumn, bold);
            item->setIcon(kNoteColumn, warning);
        }
    }
    // Fitted after filling, because the wanted widths come from the cells just added.
    fitPreviewColumns();
}

void TImportDlg::fitPreviewColumns() {
    std::vector<int> wanted;
    for (int column = 0; column < preview->columnCount(); ++column) {
        // Sizing to contents first gives each column its wanted width. fittedColumnWidths then
        // cuts the wide ones.
        preview->resizeColumnToContents(column);
        wanted.push_back(preview->columnWidth(column));
    }
    // The lower limit on a cut column's width, in pixels.
    const int least = kLeastColumnChars * preview->fontMetrics().averageCharWidth();
    const std::vector<int> widths = fittedColumnWidths(wanted, preview->viewport()->width(), least);
    for (int column = 0; column < int(widths.size()); ++column)
        preview->setColumnWidth(column, widths[size_t(column)]);
}

bool TImportDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == preview->viewport() && event->type() == QEvent::Resize)
        fitPreviewColumns();
    return QDialog::eventFilter(watched, event);
}

void TImportDlg::btnImportClick() {
    // Cleared first, so a failed or cancelled import carries no reviews left over from an earlier
    // attempt.
    reviews.clear();
    // Media go in before any pair. If copying fails, the import stops here with nothing added.
    if (!placePackageMedia())
        return;
    const size_t total = list.pairCount();
    QProgressDialog progress(Text(151), Text(126), 0, int(total), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // For fewer than kProgressFrom pairs, the dialog is cancelled at once so it never appears. The
    // callback then returns true before looking at wasCanceled, so the import still runs to the
    // end.
    const bool showProgress = total >= kProgressFrom;
    if (!showProgress)
        progress.cancel();
    try {
        summary = applyImport(*target, list, chosenOptions(), [&](size_t done, size_t) {
            if (!showProgress)
                return true;
            progress.setValue(int(done));
            // Lets the dialog repaint and register a click on its cancel button between pairs.
            QCoreApplication::processEvents();
            if (gProgressHook && gProgressHook(done))
                progress.cancel();
            // Returning false asks applyImport to stop; its summary then reports cancelled.
            return !progress.wasCanceled();
        });
    } catch (const std::exception& failure) {
        // The import is staged before anything goes in: the target holds nothing of it.
        progress.reset();
        // Reset, so madeFiles and showResult see nothing of the failed attempt.
        summary = {};
        ShowImportFailure(this, appLangHandler, failure);
        return;
    }
    progress.reset();
    // Reviews are collected only for a package whose import ran to the end.
    if (const AnkiPackage* package = source->ankiPackage(); package != nullptr && !summary.cancelled)
        reviews = package->reviews(anki, summary, chosenOptions());
    showResult();
    // After a cancelled import the message is shown and the dialog stays open.
    if (summary.cancelled)
        return;
    accept();
}

// What the import did: added, skipped, and every refusal up to a dozen, by row and reason.
void TImportDlg::showResult() {
    std::string message;
    if (summary.cancelled) {
        // A cancelled import reports only that; none of the counts follow.
        message = fromQ(Text(155));
    } else {
        message = appLangHandler->GetCountText(kTextPairsAdded, int64_t(summary.added));
        if (summary.duplicates > 0)
            message += "\r\n" + appLangHandler->GetCountText(kTextPairsSkipped, int64_t(summary.duplicates));
        if (anki.skippedCloze > 0)
            message += "\r\n" +
                       appLangHandler->GetCountText(PackageTexts::kClozeSkipped, int64_t(anki.skippedCloze));
        if (!reviews.empty())
            message +=
                "\r\n" + appLangHandler->GetCountText(PackageTexts::kReviewsBrought, int64_t(reviews.size()));
        if (!summary.refused.empty()) {
            message +=
                "\r\n\r\n" + appLangHandler->GetCountText(kTextPairsRefused, int64_t(summary.refused.size()));
            // At most kRefusalsListed refusals are named, in their order; an ellipsis line shows
            // that more exist.
            for (size_t i = 0; i < summary.refused.size() && i < kRefusalsListed; ++i)
                message += "\r\n" + summary.refused[i];
            if (summary.refused.size() > kRefusalsListed)
                message += "\r\n…";
        }
        // Each note is a sentence of its own, naming the row and what it came without.
        if (!summary.notes.empty()) {
            message += "\r\n";
            for (size_t i = 0; i < summary.notes.size() && i < kRefusalsListed; ++i)
                message += "\r\n" + summary.notes[i];
            if (summary.notes.size() > kRefusalsListed)
                message += "\r\n…";
        }
    }
    // The information icon only when nothing was refused and no note was made; otherwise a
    // warning.
    const bool whole = summary.refused.empty() && summary.notes.empty();
    ShowMessageBox(fromQ(windowTitle()), message, whole ? MB_ICONINFORMATION : MB_ICONWARNING, MB_OK, this,
                   true);
}
