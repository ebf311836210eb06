#include "ImportDlg.h"

#include "GeneralUtil.h"
#include "QtText.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// How many rows the preview shows, and from how many pairs on an import shows its progress.
constexpr size_t kPreviewRows = 100;
constexpr size_t kProgressFrom = 2000;
// How many refusals the closing message lists by name.
constexpr size_t kRefusalsListed = 12;

constexpr int kHelpContext = 3;

// The preview's line: the counts of pairs to add (149), already in their lesson and refused, each a
// count text, filled into one sentence.
constexpr int kTextPairsToAdd = 149;
constexpr int kTextPairsPresent = 270;
constexpr int kTextPairsToRefuse = 271;
constexpr int kTextPreviewCounts = 272;
// After the import: added, skipped and refused pairs.
constexpr int kTextPairsAdded = 152;
constexpr int kTextPairsSkipped = 153;
constexpr int kTextPairsRefused = 154;

std::function<bool(size_t)> gProgressHook;

const char kSeparators[] = {',', ';', '\t'};

} // namespace

namespace ImportDlgTesting {
void SetProgressHook(std::function<bool(size_t done)> hook) {
    gProgressHook = std::move(hook);
}
} // namespace ImportDlgTesting

std::string ImportFailureText(TAppLangHandler* texts, const std::exception& failure) {
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr)
        return texts->GetText(InterchangeTexts::kImportOutOfMemory);
    return fromQ(toQ(texts->GetText(InterchangeTexts::kImportFailed)).arg(toQ(failure.what())));
}

void ShowImportFailure(QWidget* owner, TAppLangHandler* texts, const std::exception& failure) {
    ShowMessageBox(fromQ(owner->windowTitle()), ImportFailureText(texts, failure), MB_ICONWARNING, MB_OK,
                   owner, true);
}

TImportDlg::TImportDlg(QWidget* owner, TAppLangHandler* texts, TAppIniFile* ini, TLangFHandler* target,
                       const ImportSource* source)
    : QDialog(owner), appLangHandler(texts), appIniFile(ini), target(target), source(source) {
    setObjectName("ImportDlg");
    buildForm();
    showGuess(source->guessed());
    refresh();
}

QString TImportDlg::Text(int number) const {
    return toQ(appLangHandler->GetText(number));
}

void TImportDlg::buildForm() {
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
    cbFormat->addItem(Text(135), int(ImportFormat::Delimited));
    cbFormat->addItem(Text(136), int(ImportFormat::Flashcard));
    cbFormat->addItem(Text(137), int(ImportFormat::Kvtml));
    fileForm->addRow(Text(134), cbFormat);

    cbSeparator = new QComboBox(fileBox);
    cbSeparator->setObjectName("cbSeparator");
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
    cbSwap = new QCheckBox(Text(144), fileBox);
    cbSwap->setObjectName("cbSwap");
    fileForm->addRow(QString(), cbSwap);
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
    spinLesson->setRange(1, 100);
    spinLesson->setEnabled(false);
    targetLayout->addWidget(rbNewLessons, 0, 0, 1, 2);
    targetLayout->addWidget(rbIntoLesson, 1, 0);
    targetLayout->addWidget(spinLesson, 1, 1, Qt::AlignLeft);
    targetLayout->setColumnStretch(1, 1);
    layout->addWidget(targetBox);

    preview = new QTreeWidget(this);
    preview->setObjectName("preview");
    preview->setRootIsDecorated(false);
    preview->setUniformRowHeights(true);
    preview->setMinimumSize(640, 220);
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

    connect(cbFormat, &QComboBox::activated, this, [this] { formatChosen(); });
    for (QComboBox* choice : {cbSeparator, cbLanguage1, cbLanguage2})
        connect(choice, &QComboBox::currentIndexChanged, this, &TImportDlg::refresh);
    for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{cbHeaderRow, cbSwap, rbNewLessons, rbIntoLesson})
        connect(box, &QAbstractButton::toggled, this, &TImportDlg::refresh);
    connect(rbIntoLesson, &QAbstractButton::toggled, spinLesson, &QWidget::setEnabled);
    connect(spinLesson, &QSpinBox::valueChanged, this, &TImportDlg::refresh);
}

// The choices shown for the settings guessed for the file (or for another format).
void TImportDlg::showGuess(const ImportSettings& settings) {
    filling = true;
    cbFormat->setCurrentIndex(cbFormat->findData(int(settings.format)));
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
    filling = false;
}

void TImportDlg::formatChosen() {
    showGuess(source->guessFor(ImportFormat(cbFormat->currentData().toInt())));
    refresh();
}

ImportSettings TImportDlg::chosenSettings() const {
    ImportSettings settings = source->guessed();
    settings.format = ImportFormat(cbFormat->currentData().toInt());
    settings.delimited.separator = char(cbSeparator->currentData().toInt());
    settings.delimited.headerRow = cbHeaderRow->isChecked();
    settings.language1 = std::max(0, cbLanguage1->currentIndex());
    settings.language2 = std::max(0, cbLanguage2->currentIndex());
    return settings;
}

ApplyOptions TImportDlg::chosenOptions() const {
    ApplyOptions options;
    options.swap = cbSwap->isChecked();
    options.intoLesson = rbIntoLesson->isChecked() ? spinLesson->value() : 0;
    options.appDir = appIniFile->appDir;
    return options;
}

std::string TImportDlg::listLanguage(int side) const {
    const bool swapped = cbSwap->isChecked();
    return (side == 1) != swapped ? list.lang1 : list.lang2;
}

std::pair<std::string, std::string> TImportDlg::usableListLanguages(std::vector<std::string>& refused) const {
    return usableLanguages(list, cbSwap->isChecked(), refused);
}

void TImportDlg::refresh() {
    if (filling)
        return;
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
    list = source->read(chosenSettings());
    const ApplyOptions options = chosenOptions();
    const QString lang1 = toQ(listLanguage(1));
    const QString lang2 = toQ(listLanguage(2));
    preview->clear();
    preview->setHeaderLabels({Text(147), lang1.isEmpty() ? QStringLiteral("1") : lang1,
                              lang2.isEmpty() ? QStringLiteral("2") : lang2, Text(158) + " 1", Text(158) + " 2",
                              Text(148)});
    for (const ImportRow& row : previewRows(list, options, kPreviewRows)) {
        auto* item = new QTreeWidgetItem(preview, {toQ(row.lesson), toQ(row.word1), toQ(row.word2), toQ(row.wave1),
                                                   toQ(row.wave2), toQ(row.problem)});
        if (!row.problem.empty())
            item->setForeground(5, Qt::red);
    }
    for (int column = 0; column < preview->columnCount(); ++column)
        preview->resizeColumnToContents(column);

    if (!list.error.empty()) {
        labelSummary->setText(toQ(list.error));
        btnImport->setEnabled(false);
        return;
    }
    const ImportSummary ahead = summarizeImport(*target, list, options);
    const auto count = [this](int number, size_t n) {
        return toQ(appLangHandler->GetCountText(number, int64_t(n)));
    };
    labelSummary->setText(Text(kTextPreviewCounts)
                              .arg(count(kTextPairsToAdd, ahead.added),
                                   count(kTextPairsPresent, ahead.duplicates),
                                   count(kTextPairsToRefuse, ahead.refused.size())));
    btnImport->setEnabled(ahead.added > 0);
}

void TImportDlg::btnImportClick() {
    const size_t total = list.pairCount();
    QProgressDialog progress(Text(151), Text(126), 0, int(total), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    const bool showProgress = total >= kProgressFrom;
    if (!showProgress)
        progress.cancel();
    try {
        summary = applyImport(*target, list, chosenOptions(), [&](size_t done, size_t) {
            if (!showProgress)
                return true;
            progress.setValue(int(done));
            QCoreApplication::processEvents();
            if (gProgressHook && gProgressHook(done))
                progress.cancel();
            return !progress.wasCanceled();
        });
    } catch (const std::exception& failure) {
        // The import is staged before anything goes in: the target holds nothing of it.
        progress.reset();
        summary = {};
        ShowImportFailure(this, appLangHandler, failure);
        return;
    }
    progress.reset();
    showResult();
    if (summary.cancelled)
        return;
    accept();
}

// What the import did: added, skipped, and every refusal up to a dozen, by row and reason.
void TImportDlg::showResult() {
    std::string message;
    if (summary.cancelled) {
        message = fromQ(Text(155));
    } else {
        message = appLangHandler->GetCountText(kTextPairsAdded, int64_t(summary.added));
        if (summary.duplicates > 0)
            message += "\r\n" + appLangHandler->GetCountText(kTextPairsSkipped, int64_t(summary.duplicates));
        if (!summary.refused.empty()) {
            message +=
                "\r\n\r\n" + appLangHandler->GetCountText(kTextPairsRefused, int64_t(summary.refused.size()));
            for (size_t i = 0; i < summary.refused.size() && i < kRefusalsListed; ++i)
                message += "\r\n" + summary.refused[i];
            if (summary.refused.size() > kRefusalsListed)
                message += "\r\n…";
        }
    }
    ShowMessageBox(fromQ(windowTitle()), message, summary.refused.empty() ? MB_ICONINFORMATION : MB_ICONWARNING,
                   MB_OK, this, true);
}
