// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressWnd.h"

#include "InterfaceLanguage.h"

#include "AccessTexts.h"
#include "Announce.h"
#include "DaySchedule.h"
#include "Errors.h"
#include "FileUtil.h"
#include "GeneralUtil.h"
#include "ProgressExport.h"
#include "QtText.h"

#include <QBuffer>
#include <QCursor>
#include <QDate>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Colours that colour-blind learners tell apart (Okabe and Ito).
const QColor kOrange(0xE6, 0x9F, 0x00);
const QColor kSkyBlue(0x56, 0xB4, 0xE9);
const QColor kGreen(0x00, 0x9E, 0x73);
const QColor kBlue(0x00, 0x72, 0xB2);
const QColor kVermillion(0xD5, 0x5E, 0x00);
const QColor kPurple(0xCC, 0x79, 0xA7);
const QColor kBlack(0x00, 0x00, 0x00);

// Again, Hard, Good, Easy: from the warm colour of a miss to the cool one of an easy answer.
const std::array<QColor, 4> kGradeColours = {kVermillion, kOrange, kGreen, kBlue};
// New, learning, known, retired.
const std::array<QColor, 4> kStateColours = {kSkyBlue, kOrange, kGreen, kPurple};
// In use, held back, retired.
const std::array<QColor, 3> kPriorityColours = {kGreen, kOrange, kPurple};

// One key per tab, in the order the tabs are added in buildForm, so exportChart can index it by
// the current tab: a language file with the base name "words" saved from the due tab proposes
// "words-due.csv".
const char* const kChartKeys[] = {"reviews", "due", "retention", "lessons"};

const QString kHelpTopic = QStringLiteral("Progress");

// The room Qt Charts leaves around a chart by itself.
constexpr int kChartMargin = 20;

// The texts of the window.
enum : int {
    // Numbers of the texts fetched through Text(). Some serve as a base with an offset added
    // (tAgain + grade, tNew + state, tModeClassic + mode), so tAgain to tEasy and tNew to tRetired
    // must stay consecutive, as they are here.
    tTitle = 176,
    tLessons = 179,
    tLast30Days = 180,
    tLast12Months = 181,
    tReviews = 182,
    tComingReviews = 183,
    tRetention = 184,
    tPairsByLesson = 185,
    tNew = 186,
    tRetired = 189,
    tInUse = 190,
    tHeldBack = 191,
    tTotals = 192,
    tClassic = 193,
    tExportPicture = 194,
    tExportNumbers = 195,
    tNothingToShow = 196,
    tNext30Days = 197,
    tNotWritten = 198,
    tLogUnreadable = 199,
    tLesson = 147,
    tWordPairs = 79,
    tDesiredRetention = 163,
    tAgain = 165,
    tSeconds = 247,
    tMinutes = 248,
    tHoursMinutes = 249,
    tTickLessons = 250,
    tNoReviews30Days = 251,
    tNoReviews12Months = 252,
    tNothingDue = 253,
    tNothingDueAgain = 254,
    tCounting = 256,
    tModeClassic = 260, // the practice modes, in TReviewMode's order
    tReviewsByMode = 338,
    tPeriod = 339,
    tDate = 340,
    tDue = 341,
    tWeek = 342,
    tDueReviews = 343,
    tRecalled = 344,
    tRetiredByPriority = 345,
    tLearning = 187,
    tKnown = 188,
    tHard = 166,
    tGood = 167,
    tEasy = 168,
};

// The columns of each chart's table, in the order of the export's columns: the export keeps its
// English names for the programs that read it, the table speaks the interface language. Zero
// stands for the retention's share, which is named after the chart with a percent sign.
constexpr std::array<std::array<int, 9>, 4> kColumnTexts{{
    {tPeriod, tAgain, tHard, tGood, tEasy},
    {tDate, tDue},
    {tWeek, tDueReviews, tRecalled, 0},
    {tLesson, tWordPairs, tNew, tLearning, tKnown, tRetired, tInUse, tHeldBack, tRetiredByPriority},
}};

// A day label of the form yyyy-MM-dd is read first; a label that is not a valid day is read as
// yyyy-MM, which gives day 1 of that month. A label in neither form yields an invalid QDate.
QDate dateOf(const std::string& label) {
    const QString text = QString::fromStdString(label);
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return day.isValid() ? day : QDate::fromString(text, QStringLiteral("yyyy-MM"));
}

// removeAllSeries deletes the series, but removeAxis only detaches an axis and hands it back, so
// each one is deleted here. Every draw method calls this before building anew, so the redraws on
// each resize do not pile up axes or series.
void clearChart(QChart* chart) {
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// Whole numbers of bars on a scale of 1, 2 or 5 times a power of ten, five or six steps high.
QValueAxis* countAxis(int most) {
    // Tries the steps 1, 2, 5, 10, 20, 50 … and keeps the first whose six steps reach most. For
    // most = 37, five steps of 6 give 30, too little, while 10 × 6 = 60 suffices, so step = 10.
    long long step = 0;
    for (long long scale = 1; step == 0; scale *= 10) {
        for (const long long base : {1, 2, 5}) {
            if (most <= base * scale * 6) {
                step = base * scale;
                break;
            }
        }
    }
    auto* axis = new QValueAxis;
    // The top is rounded up to a whole step (37 becomes 40); std::max keeps one step when most is
    // 0, so an empty chart still gets the range 0 to 1.
    axis->setRange(0, double(std::max(step, (most + step - 1) / step * step)));
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(double(step));
    axis->setMinorTickCount(0);
    axis->setLabelFormat(QStringLiteral("%d"));
    return axis;
}

// An axis under bars standing at 0, 1, 2 …: every step-th bar gets its label, counted from the
// first bar or from the last one, so the bar that matters most (today, the newest) is labelled.
QCategoryAxis* indexAxis(const QStringList& labels, int step, bool fromLast) {
    // Bars stand at the integer values 0 … count − 1, and the range runs half a bar beyond each
    // end. With fromLast, the last index always has remainder zero: for 30 labels and step 5, the
    // labels at 29, 24, 19, 14, 9 and 4 are shown.
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setStartValue(-0.5);
    const int count = int(labels.size());
    for (int i = 0; i < count; ++i) {
        if ((fromLast ? count - 1 - i : i) % step == 0)
            axis->append(labels[i], i);
    }
    axis->setRange(-0.5, count - 0.5);
    axis->setGridLineVisible(false);
    return axis;
}

// A label stands centred under its bar, so the last one reaches out by half its width beyond the
// last bar: the chart keeps that much room at its right edge, in the window as in an exported
// picture, where the label would otherwise be cut.
void keepLastLabelInside(QChart* chart, const QFont& font, QCategoryAxis* x) {
    const QStringList labels = x->categoriesLabels();
    const QFontMetrics metrics(font);
    // Half the last label's width, rounded up. A 50-pixel label with 7-pixel characters gives (50
    // + 1) / 2 = 25, plus 7 for a gap = 32, which replaces the default 20; a short label leaves
    // the default margin in place.
    const int overhang = labels.isEmpty() ? 0 : (metrics.horizontalAdvance(labels.last()) + 1) / 2;
    QMargins margins = chart->margins();
    margins.setRight(std::max(kChartMargin, overhang + metrics.averageCharWidth()));
    chart->setMargins(margins);
}

// Reads the language file and its review log as of the moment now; what does not read is kept as a
// problem to report. Asked to stop, it leaves the log unread.
std::shared_ptr<const TProgressData> readProgress(const std::string& langFilePath, double now,
                                                  const std::stop_token& stop) {
    // The two reads are independent: a language file that fails to load still has its log
    // replayed, and each failure is kept in its own field for counted and emptyMessage. Only
    // runtime_error from loading and EInOutError from the log are caught here.
    auto data = std::make_shared<TProgressData>();
    try {
        data->langFile.load(langFilePath);
    } catch (const std::runtime_error& e) {
        data->fileProblem = e.what();
    }
    // The stop token is checked between the two reads and also handed to ReplayFile, so an
    // abandoned count ends early instead of replaying the whole log.
    if (stop.stop_requested())
        return data;
    try {
        data->histories = ReviewLog::ReplayFile(ReviewLog::PathFor(langFilePath), now, stop).histories;
    } catch (const EInOutError& e) {
        data->logProblem = e.what();
    }
    return data;
}

// Puts the axes under and beside the series, labelled in the window's font, titled in bold.
void attachAxes(QChart* chart, const QFont& font, QCategoryAxis* x, QAbstractAxis* y,
                std::initializer_list<QAbstractSeries*> series) {
    // The same x and y serve every series passed, so the retention line and the dashed
    // desired-retention line share one scale.
    keepLastLabelInside(chart, font, x);
    QFont bold = font;
    bold.setBold(true);
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(x), y}) {
        axis->setLabelsFont(font);
        axis->setTitleFont(bold);
    }
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* one : series) {
        one->attachAxis(x);
        one->attachAxis(y);
    }
}

} // namespace

// data starts as an empty TProgressData, so showCaption and the draw methods that ApplyTexts calls
// can read it before any file is opened. ApplyTexts runs after buildForm because it sets the texts
// of the widgets built there.
TProgressWnd::TProgressWnd(QWidget* owner, const TAppLangHandler* texts, const std::string& languageCode,
                           std::string& exportFolder)
    : QDialog(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      appLangHandler(texts), data(std::make_shared<const TProgressData>()), exportFolder(exportFolder) {
    setObjectName(QStringLiteral("ProgressWnd"));
    // Not modal: the main window stays usable while the progress window is open.
    setModal(false);
    buildForm();
    ApplyTexts(languageCode);
    FitFormToScreen(this, true, true, false);
}

QString TProgressWnd::Text(int number) const {
    return toQ(appLangHandler->GetText(number));
}

// Each tab's stack holds three widgets, the chart, the message shown instead of it and the table
// of its figures, and showPage picks one. The viewport's events pass through eventFilter, which
// replaces the view's own hint with the hovered bar's.
TProgressWnd::ChartPage TProgressWnd::makePage(QWidget* parent, const char* name) {
    ChartPage page;
    page.stack = new QStackedWidget(parent);
    page.view = new QChartView(page.stack);
    page.view->setObjectName(QString::fromLatin1(name));
    page.view->setRenderHint(QPainter::Antialiasing);
    page.view->setMinimumSize(640, 330);
    page.view->viewport()->installEventFilter(this);
    QChart* chart = page.view->chart();
    chart->setBackgroundRoundness(0);
    // With the layout margins at zero, only the chart margins (kChartMargin, widened on the right
    // by keepLastLabelInside) remain around the plot.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->legend()->setAlignment(Qt::AlignBottom);
    page.empty = new QLabel(page.stack);
    page.empty->setObjectName(QString::fromLatin1(name) + QStringLiteral("Empty"));
    page.empty->setAlignment(Qt::AlignCenter);
    page.empty->setWordWrap(true);
    page.table = new QTableWidget(page.stack);
    page.table->setObjectName(QString::fromLatin1(name) + QStringLiteral("Table"));
    page.table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    page.table->verticalHeader()->hide();
    // The arrows walk the cells; Tab goes on to the next control.
    page.table->setTabKeyNavigation(false);
    page.stack->addWidget(page.view);
    page.stack->addWidget(page.empty);
    page.stack->addWidget(page.table);
    return page;
}

// Every visible text stays empty here and is filled in by ApplyTexts, so a change of language only
// needs that method. cbSpan gets two blank items whose indexes span() reads: 0 for thirty days, 1
// for twelve months.
void TProgressWnd::buildForm() {
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);

    auto* choices = new QVBoxLayout;
    labelLessons = new QLabel(this);
    labelLessons->setObjectName(QStringLiteral("labelLessons"));
    lbLessons = new QListWidget(this);
    lbLessons->setObjectName(QStringLiteral("lbLessons"));
    lbLessons->setMaximumWidth(fontMetrics().averageCharWidth() * 22);
    // A long name is cut with an ellipsis where the list ends, not scrolled out of sight.
    lbLessons->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbLessons->setTextElideMode(Qt::ElideRight);
    labelLessons->setBuddy(lbLessons);
    cbSpan = new QComboBox(this);
    cbSpan->setObjectName(QStringLiteral("cbSpan"));
    cbSpan->addItems({QString(), QString()});
    choices->addWidget(labelLessons);
    choices->addWidget(lbLessons, 1);
    choices->addWidget(cbSpan);
    body->addLayout(choices);

    tabCharts = new QTabWidget(this);
    tabCharts->setObjectName(QStringLiteral("tabCharts"));
    const char* const names[] = {"chartReviews", "chartDueAhead", "chartRetention", "chartLessons"};
    // The tabs are added in Chart order, so a tab's index is its Chart value; setTabText, pages[],
    // kChartKeys and chartCsv all rely on this.
    for (int chart = 0; chart < ChartCount; ++chart) {
        if (chart == Lessons) {
            // The chart fills the page as on the other tabs; only the choice above it keeps a margin.
            auto* tab = new QWidget(tabCharts);
            auto* tabLayout = new QVBoxLayout(tab);
            tabLayout->setContentsMargins(0, 0, 0, 0);
            auto* classicRow = new QHBoxLayout;
            // The row takes the style's own layout margin on three sides, with none below, so the
            // checkbox sits just above the chart.
            const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
            classicRow->setContentsMargins(margin, margin, margin, 0);
            cbClassic = new QCheckBox(tab);
            cbClassic->setObjectName(QStringLiteral("cbClassic"));
            classicRow->addWidget(cbClassic);
            pages[chart] = makePage(tab, names[chart]);
            tabLayout->addLayout(classicRow);
            tabLayout->addWidget(pages[chart].stack, 1);
            tabCharts->addTab(tab, QString());
        } else {
            pages[chart] = makePage(tabCharts, names[chart]);
            tabCharts->addTab(pages[chart].stack, QString());
        }
    }
    body->addWidget(tabCharts, 1);

    labelTotals = new QLabel(this);
    labelTotals->setObjectName(QStringLiteral("labelTotals"));
    labelTotals->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(labelTotals);

    buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttons"));
    btnExportPicture = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    btnExportPicture->setObjectName(QStringLiteral("btnExportPicture"));
    btnExportNumbers = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    btnExportNumbers->setObjectName(QStringLiteral("btnExportNumbers"));
    btnFiguresTable = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    btnFiguresTable->setObjectName(QStringLiteral("btnFiguresTable"));
    btnFiguresTable->setCheckable(true);
    buttons->addButton(QDialogButtonBox::Help)->setObjectName(QStringLiteral("btnHelp"));
    buttons->addButton(QDialogButtonBox::Close)->setObjectName(QStringLiteral("btnClose"));
    // No button takes Enter: the window has nothing to accept. Plain words on every button: the
    // style's pictures for Close and Help would stand beside the export buttons' bare words.
    for (QAbstractButton* button : buttons->buttons()) {
        button->setIcon(QIcon());
        if (auto* push = qobject_cast<QPushButton*>(button))
            push->setAutoDefault(false);
    }
    layout->addWidget(buttons);

    // filling is set while the code itself fills or relabels the list and the combo box, so only a
    // learner's tick or span choice starts a new count.
    connect(lbLessons, &QListWidget::itemChanged, this, [this] {
        if (!filling)
            Recompute();
    });
    connect(cbSpan, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling)
            Recompute();
    });
    // Switching the classic view only redraws the lessons chart: both sets of counts already
    // arrive in each TLessonPairs, so no new count is needed.
    connect(cbClassic, &QCheckBox::toggled, this, [this] { drawLessons(); });
    // Export follows the tab shown: a tab that shows its message instead of figures cannot be
    // exported.
    connect(tabCharts, &QTabWidget::currentChanged, this, &TProgressWnd::enableExport);
    connect(btnExportPicture, &QPushButton::clicked, this, &TProgressWnd::btnExportPictureClick);
    connect(btnExportNumbers, &QPushButton::clicked, this, &TProgressWnd::btnExportNumbersClick);
    // Switching between chart and table redraws every page, so each stack shows the chosen widget.
    connect(btnFiguresTable, &QPushButton::toggled, this, [this] { drawCharts(); });
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { OpenHelpTopic(kHelpTopic); });
    // The Close button's rejected signal closes the window like its title bar does, which runs
    // hideEvent.
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
}

void TProgressWnd::ApplyTexts(const std::string& languageCode) {
    // The locale and the three date formats are used by shortDate, longDate and the month labels
    // of every chart, hint and picture title.
    locale = LocaleOfLanguage(languageCode);
    // English and German keep the forms they always had; every other language writes dates its
    // own way.
    const bool englishOrGerman = languageCode == "EN" || languageCode == "DE";
    const bool german = languageCode == "DE";
    shortDateFormat = englishOrGerman ? (german ? QStringLiteral("d. MMM") : QStringLiteral("d MMM"))
                                      : DateFormatOf(languageCode, "dMMM");
    longDateFormat = englishOrGerman
                         ? (german ? QStringLiteral("d. MMMM yyyy") : QStringLiteral("d MMMM yyyy"))
                         : DateFormatOf(languageCode, "dMMMMy");
    monthFormat = englishOrGerman ? QStringLiteral("MMMM yyyy") : DateFormatOf(languageCode, "MMMMy");
    showCaption();
    labelLessons->setText(Text(tLessons));
    // A list takes no name from its label; a screen reader says it.
    lbLessons->setAccessibleName(NameFromCaption(Text(tLessons)));
    // Relabelling an item makes the list emit itemChanged; filling keeps these changes from
    // starting a count.
    filling = true;
    cbSpan->setItemText(0, Text(tLast30Days));
    cbSpan->setItemText(1, Text(tLast12Months));
    for (int row = 0; row < lbLessons->count(); ++row)
        showLessonLabel(lbLessons->item(row));
    filling = false;
    // Chart values index the tabs, so the tabs can be named in any order.
    tabCharts->setTabText(DueAhead, Text(tComingReviews));
    tabCharts->setTabText(Retention, Text(tRetention));
    tabCharts->setTabText(Lessons, Text(tPairsByLesson));
    tabCharts->setTabText(Reviews, Text(tReviews));
    cbClassic->setText(Text(tClassic));
    btnExportPicture->setText(Text(tExportPicture));
    btnExportNumbers->setText(Text(tExportNumbers));
    btnFiguresTable->setText(Text(AccessTexts::kFiguresAsTable));
    // After the caption, whose setting takes the button's key away.
    btnFiguresTable->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    btnFiguresTable->setToolTip(Text(AccessTexts::kFiguresAsTableHint));
    // The chart and its table take the tab's name for screen readers, since neither has a visible
    // caption of its own.
    for (int chart = 0; chart < ChartCount; ++chart) {
        pages[chart].view->setAccessibleName(tabCharts->tabText(chart));
        pages[chart].table->setAccessibleName(tabCharts->tabText(chart));
    }
    // Redrawing gives the axis titles, legends, bar labels and messages the new language.
    drawCharts();
}

// Drops everything shown from the previous source: with reading set, the charts say they are
// counting, the totals stay blank and count() passes no known data, so the worker reads the file
// and its log anew.
void TProgressWnd::Open(const TProgressSource& newSource) {
    source = newSource;
    data = std::make_shared<const TProgressData>();
    reading = true;
    figures = {};
    filling = true;
    lbLessons->clear();
    filling = false;
    showCaption();
    count();
    drawCharts();
}

// Everything the worker needs is copied into the lambda (the shared data, the path, the request,
// the time), not this, so the worker touches no widget; the second lambda hands the result to
// counted.
void TProgressWnd::count() {
    // The clock is read here: the thread beside the window only counts.
    const double now = DayClock::Now();
    Progress::TRequest request;
    // While reading, the list is still empty, so the lessons come from source.lessons; afterwards
    // they come from the ticks.
    request.lessons = TickedLessons();
    request.span = span();
    request.today = DaySchedule::DayOf(now);
    request.retention = source.retention;
    request.priorities = source.priorities;
    // Once the file has been read, the same data is reused and only Progress::Compute runs again
    // for new ticks or a new span.
    std::shared_ptr<const TProgressData> known = reading ? nullptr : data;
    counting.request(
        [known, langFilePath = source.langFilePath, request, now](const std::stop_token& stop) {
            TProgressCount result;
            result.data = known ? known : readProgress(langFilePath, now, stop);
            result.today = request.today;
            // No lesson ticked counts nothing: an empty request would count the whole file.
            if (!request.lessons.empty() && !stop.stop_requested())
                result.figures = Progress::Compute(result.data->langFile, result.data->histories, request);
            return result;
        },
        [this](TProgressCount result) { counted(std::move(result)); });
    // Export is switched off at once, since enableExport also checks counting.busy().
    enableExport();
}

// Only the first result after Open brings the data read; it is kept, and the lesson list and
// caption are built from it. Later results only replace the figures and today.
void TProgressWnd::counted(TProgressCount result) {
    today = result.today;
    figures = std::move(result.figures);
    // reading is cleared below, so its value is taken first to decide about the list and the
    // message boxes.
    const bool read = reading;
    if (read) {
        reading = false;
        data = std::move(result.data);
        listLessons();
        showCaption();
    }
    drawCharts();
    // Last: the message boxes wait for the learner, and a newer count may come meanwhile; they
    // report what this one read.
    if (read) {
        // A copy of the pointer: while a message box waits, Open can replace data, and this copy
        // keeps the problems of the file that was read alive for both boxes.
        const std::shared_ptr<const TProgressData> reported = data;
        const std::string caption = appLangHandler->GetText(tTitle);
        if (!reported->fileProblem.empty())
            ShowMessageBox(caption, reported->fileProblem, MB_ICONWARNING, MB_OK, this, true);
        if (!reported->logProblem.empty())
            ShowMessageBox(caption, appLangHandler->GetText(tLogUnreadable) + "\n" + reported->logProblem,
                           MB_ICONWARNING, MB_OK, this, true);
    }
}

// Lists only the slots that hold a lesson; each item keeps its lesson number under Qt::UserRole,
// which TickedLessons and showLessonLabel read back. The ticks start from source.lessons.
void TProgressWnd::listLessons() {
    const TLangFHandler& langFile = data->langFile;
    filling = true;
    lbLessons->clear();
    for (uint32_t number = 0; number < langFile.lessonSlotCount(); ++number) {
        if (langFile.getLesson(number) == nullptr)
            continue;
        auto* item = new QListWidgetItem(lbLessons);
        item->setData(Qt::UserRole, int(number));
        showLessonLabel(item);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        const bool ticked =
            std::find(source.lessons.begin(), source.lessons.end(), int32_t(number)) != source.lessons.end();
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    // The classic chart comes first where the classic way is in use or nothing was graded yet.
    cbClassic->setChecked(!source.byDays || data->histories.empty());
    filling = false;
}

void TProgressWnd::showCaption() {
    const TLangFHandler& langFile = data->langFile;
    QString caption = Text(tTitle);
    // The language pair is added only when the file names a first language.
    if (!langFile.getLang1().empty())
        caption += QStringLiteral(" – ") + toQ(langFile.getLang1() + " - " + langFile.getLang2());
    setWindowTitle(caption);
}

QString TProgressWnd::lessonLabel(int32_t number) const {
    // A negative number or an empty slot gives the label with an empty name.
    const TLesson* lesson = number >= 0 ? data->langFile.getLesson(uint32_t(number)) : nullptr;
    return Text(tLesson) + QLatin1Char(' ') +
           toQ(numberWithName(number, lesson != nullptr ? lesson->name : ""));
}

// The list is narrow: a long name is cut there and shown whole in the hint.
void TProgressWnd::showLessonLabel(QListWidgetItem* item) const {
    const QString label = lessonLabel(item->data(Qt::UserRole).toInt());
    item->setText(label);
    item->setToolTip(label);
}

intArray TProgressWnd::TickedLessons() const {
    if (reading)
        return source.lessons;
    intArray lessons;
    for (int row = 0; row < lbLessons->count(); ++row) {
        const QListWidgetItem* item = lbLessons->item(row);
        if (item->checkState() == Qt::Checked)
            lessons.push_back(item->data(Qt::UserRole).toInt());
    }
    return lessons;
}

Progress::Span TProgressWnd::span() const {
    // Index 1 is the twelve-month item; any other index, including −1 with no item current, means
    // thirty days.
    return cbSpan->currentIndex() == 1 ? Progress::Span::Months12 : Progress::Span::Days30;
}

void TProgressWnd::Recompute() {
    // The charts drawn stay until the new figures come, so that a tick does not make them flicker.
    count();
}

// ---------------------------------------------------------------- drawing

void TProgressWnd::drawCharts() {
    drawReviews();
    drawDueAhead();
    drawRetention();
    drawLessons();
    showTotals();
}

// The checks run from the widest cause to the chart's own: counting, an unreadable log, no ticked
// lesson, no review ever, then chartReason.
QString TProgressWnd::emptyMessage(int chartReason) const {
    if (reading)
        return Text(tCounting);
    if (!data->logProblem.empty())
        return Text(tLogUnreadable) + QLatin1Char('\n') + toQ(data->logProblem);
    if (figures.lessons.empty())
        return Text(tTickLessons);
    // "Nothing yet" only where the ticked lessons have never been reviewed; with reviews, the
    // chart says what it lacks.
    if (figures.totals.reviews == 0)
        return Text(tNothingToShow);
    return Text(chartReason);
}

// The message is set even when it stays hidden. The table is filled whenever figures are shown,
// whichever widget is chosen, so switching to the table finds it current.
void TProgressWnd::showPage(Chart chart, bool hasData, const QString& message) {
    ChartPage& page = pages[chart];
    page.empty->setText(message);
    const bool shown = hasData && !reading;
    if (shown)
        fillTable(chart);
    QWidget* figures = btnFiguresTable->isChecked() ? static_cast<QWidget*>(page.table) : page.view;
    page.stack->setCurrentWidget(shown ? figures : page.empty);
    enableExport();
}

void TProgressWnd::enableExport() {
    const ChartPage& page = pages[size_t(tabCharts->currentIndex())];
    // A tab counts as shown when its stack shows the chart or the table and no count is running.
    const bool shown = page.stack->currentWidget() != page.empty && !counting.busy();
    btnExportPicture->setEnabled(shown);
    btnExportNumbers->setEnabled(shown);
}

// room is the tab's width less ten average characters for the value axis; fitting is how many of
// the widest labels fit with a two-character gap. With 30 labels and fitting = 8, a step of 1
// shows 30, 2 shows 15, 5 shows 6 ≤ 8, so every fifth bar is labelled.
int TProgressWnd::labelStep(const QStringList& labels) const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    // The room beside the value axis, and a gap of two characters between labels.
    const int room = std::max(1, tabCharts->width() - metrics.averageCharWidth() * 10);
    const int fitting = std::max(1, room / (widest + metrics.averageCharWidth() * 2));
    const int count = int(labels.size());
    for (int scale = 1;; scale *= 10) {
        for (const int base : {1, 2, 5}) {
            if ((count + base * scale - 1) / (base * scale) <= fitting)
                return base * scale;
        }
    }
}

QString TProgressWnd::shortDate(const QDate& date) const {
    return locale.toString(date, shortDateFormat);
}

QString TProgressWnd::longDate(const QDate& date) const {
    return locale.toString(date, longDateFormat);
}

// Day labels (yyyy-MM-dd) are longer than seven characters and show as short dates; month labels
// (yyyy-MM) show only the month's short name.
QString TProgressWnd::periodLabel(int index) const {
    const std::string& label = figures.reviews[size_t(index)].label;
    const QDate date = dateOf(label);
    if (label.size() > 7)
        return shortDate(date);
    // Twelve months name each month once; the hint tells the year.
    return locale.toString(date, QStringLiteral("MMM"));
}

QString TProgressWnd::dueLabel(int index) const {
    // today is the day number of the last count, so index 0 is that day and each bar one day
    // later.
    const QDate date = dateOf(Progress::DayLabel(today + index));
    return shortDate(date);
}

QString TProgressWnd::weekLabel(int index) const {
    const QDate date = dateOf(figures.retention[size_t(index)].label);
    return shortDate(date);
}

// The hint is rich text: a bold heading, then one line per figure, joined by <br>.
QString TProgressWnd::HoverText(Chart chart, int index) const {
    QStringList lines;
    switch (chart) {
    case Reviews: {
        const Progress::TPeriodReviews& period = figures.reviews.at(size_t(index));
        const QDate date = dateOf(period.label);
        lines << QStringLiteral("<b>%1</b>")
                     .arg(period.label.size() > 7 ? longDate(date) : locale.toString(date, monthFormat));
        // Again is the first set and lies at the bottom of each stack, so going from Easy down
        // lists the grades as the bar shows them from the top.
        for (int grade = 3; grade >= 0; --grade)
            lines << QStringLiteral("%1: %2").arg(Text(tAgain + grade)).arg(period.byGrade[size_t(grade)]);
        lines << QStringLiteral("%1: %2").arg(Text(tReviews)).arg(
                     std::accumulate(period.byGrade.begin(), period.byGrade.end(), 0));
        break;
    }
    case DueAhead:
        lines << QStringLiteral("<b>%1</b>").arg(longDate(dateOf(Progress::DayLabel(today + index))))
              << QStringLiteral("%1: %2").arg(Text(tReviews)).arg(figures.dueAhead.at(size_t(index)));
        break;
    case Retention: {
        const Progress::TWeekRetention& week = figures.retention.at(size_t(index));
        lines << QStringLiteral("<b>%1</b>").arg(longDate(dateOf(week.label)));
        // A week with no due reviews has no share; its hint has only the heading. With 17 recalled
        // of 20 due, the line reads 85 % (17/20).
        if (week.dueReviews > 0)
            lines << QStringLiteral("%1: %2 % (%3/%4)")
                         .arg(Text(tRetention))
                         .arg(std::lround(100.0 * week.recalled / week.dueReviews))
                         .arg(week.recalled)
                         .arg(week.dueReviews);
        break;
    }
    case Lessons: {
        const Progress::TLessonPairs& lesson = figures.lessons.at(size_t(index));
        lines << QStringLiteral("<b>%1</b>").arg(lessonLabel(lesson.number).toHtmlEscaped());
        // The classic view lists in use, held back and retired by priority, as drawLessons stacks
        // them; otherwise new, learning, known and retired, through tNew + 1 and tNew + 2.
        const std::vector<std::pair<int, int>> counts =
            cbClassic->isChecked()
                ? std::vector<std::pair<int, int>>{{tInUse, lesson.inUse},
                                                   {tHeldBack, lesson.heldBack},
                                                   {tRetired, lesson.retiredByPriority}}
                : std::vector<std::pair<int, int>>{{tNew, lesson.newPairs},
                                                   {tNew + 1, lesson.learning},
                                                   {tNew + 2, lesson.known},
                                                   {tRetired, lesson.retired}};
        // From the top of the bar down, as the stack shows them.
        for (auto it = counts.rbegin(); it != counts.rend(); ++it)
            lines << QStringLiteral("%1: %2").arg(Text(it->first)).arg(it->second);
        lines << QStringLiteral("%1: %2").arg(Text(tWordPairs)).arg(lesson.pairs);
        break;
    }
    case ChartCount:
        break;
    }
    return lines.join(QStringLiteral("<br>"));
}

// The text is kept in hoverTip so eventFilter can show it again when the viewport's own ToolTip
// event arrives; leaving a bar empties it, and the hint goes.
void TProgressWnd::showHover(Chart chart, bool entered, int index) {
    hoverTip = entered ? HoverText(chart, index) : QString();
    if (entered)
        QToolTip::showText(QCursor::pos(), hoverTip, pages[chart].view);
    else
        QToolTip::hideText();
}

// Installed on each chart view's viewport in makePage; events other than ToolTip go on to QDialog.
bool TProgressWnd::eventFilter(QObject* watched, QEvent* event) {
    // A chart's own hint event would hide the bar's hint (its bars have none of their own): it
    // shows the bar under the mouse instead.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (hoverTip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hoverTip, static_cast<QWidget*>(watched));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// most is the tallest stack, the sum of its four grades, which sets the count axis. The chart
// shows only with at least one review in the span and a readable log.
void TProgressWnd::drawReviews() {
    QChart* chart = pages[Reviews].view->chart();
    clearChart(chart);
    int most = 0;
    QStringList labels;
    auto* series = new QStackedBarSeries;
    std::array<QBarSet*, 4> sets{};
    for (size_t grade = 0; grade < sets.size(); ++grade) {
        sets[grade] = new QBarSet(Text(tAgain + int(grade)));
        sets[grade]->setColor(kGradeColours[grade]);
        sets[grade]->setBorderColor(Qt::white);
    }
    for (size_t i = 0; i < figures.reviews.size(); ++i) {
        const auto& byGrade = figures.reviews[i].byGrade;
        for (size_t grade = 0; grade < sets.size(); ++grade)
            *sets[grade] << byGrade[grade];
        most = std::max(most, std::accumulate(byGrade.begin(), byGrade.end(), 0));
        labels << periodLabel(int(i));
    }
    for (QBarSet* set : sets)
        series->append(set);
    series->setBarWidth(0.8);
    chart->addSeries(series);
    // A new series is connected on each redraw; the connection goes with the series when the next
    // clearChart deletes it, so hovers are not handled twice.
    connect(series, &QStackedBarSeries::hovered, this,
            [this](bool status, int index) { showHover(Reviews, status, index); });

    // Counted from the last bar, so the newest period always has its label.
    QCategoryAxis* x = indexAxis(labels, labelStep(labels), true);
    x->setTitleText(Text(span() == Progress::Span::Days30 ? tLast30Days : tLast12Months));
    QValueAxis* y = countAxis(most);
    y->setTitleText(Text(tReviews));
    attachAxes(chart, font(), x, y, {series});
    chart->legend()->setFont(font());
    chart->legend()->setVisible(true);
    showPage(Reviews, most > 0 && data->logProblem.empty(),
             emptyMessage(span() == Progress::Span::Days30 ? tNoReviews30Days : tNoReviews12Months));
}

// Always Progress::kDaysAhead bars, starting with today. The chart shows only once lessons were
// counted, something is due and the log could be read.
void TProgressWnd::drawDueAhead() {
    QChart* chart = pages[DueAhead].view->chart();
    clearChart(chart);
    auto* series = new QStackedBarSeries;
    auto* set = new QBarSet(Text(tComingReviews));
    set->setColor(kBlue);
    set->setBorderColor(Qt::white);
    QStringList labels;
    int most = 0;
    const bool counted = !figures.lessons.empty();
    for (int day = 0; day < Progress::kDaysAhead; ++day) {
        const int due = figures.dueAhead[size_t(day)];
        *set << due;
        most = std::max(most, due);
        labels << dueLabel(day);
    }
    series->append(set);
    series->setBarWidth(0.8);
    chart->addSeries(series);
    connect(series, &QStackedBarSeries::hovered, this,
            [this](bool status, int index) { showHover(DueAhead, status, index); });
    // Counted from the first bar, so today always has its label.
    QCategoryAxis* x = indexAxis(labels, labelStep(labels), false);
    x->setTitleText(Text(tNext30Days));
    QValueAxis* y = countAxis(most);
    y->setTitleText(Text(tReviews));
    attachAxes(chart, font(), x, y, {series});
    chart->legend()->setVisible(false);
    showPage(DueAhead, counted && most > 0 && data->logProblem.empty(), emptyMessage(tNothingDue));
}

// A week is plotted only when reviews fell due in it, as 100 × recalled / due; labels keep every
// week, so a point's x stays its week's index and the line runs across weeks without points.
void TProgressWnd::drawRetention() {
    QChart* chart = pages[Retention].view->chart();
    clearChart(chart);
    auto* weeks = new QLineSeries;
    weeks->setName(Text(tRetention));
    weeks->setColor(kBlue);
    QPen pen(kBlue, 2.5);
    weeks->setPen(pen);
    weeks->setPointsVisible(true);
    // A year of weeks gets smaller points, so that neighbours do not run into each other.
    weeks->setMarkerSize(figures.retention.size() > 10 ? 4 : 7);
    QStringList labels;
    for (size_t i = 0; i < figures.retention.size(); ++i) {
        const Progress::TWeekRetention& week = figures.retention[i];
        if (week.dueReviews > 0)
            weeks->append(double(i), 100.0 * week.recalled / week.dueReviews);
        labels << weekLabel(int(i));
    }
    const bool hasData = weeks->count() > 0;
    auto* desired = new QLineSeries;
    desired->setName(Text(tDesiredRetention));
    QPen dashed(kBlack, 1.5, Qt::DashLine);
    desired->setPen(dashed);
    // last is the index of the newest week, held at 0 when there are no weeks; the dashed line
    // runs across the whole x range at the desired share.
    const double last = std::max<double>(0, double(labels.size()) - 1);
    desired->append(-0.5, source.retention * 100);
    desired->append(last + 0.5, source.retention * 100);
    chart->addSeries(desired);
    chart->addSeries(weeks);
    connect(weeks, &QLineSeries::hovered, this, [this](const QPointF& point, bool state) {
        // Points stand at whole x values, so rounding the hovered x gives back the week's index.
        showHover(Retention, state, int(std::lround(point.x())));
    });

    QCategoryAxis* x = indexAxis(labels, labelStep(labels), true);
    // Set again from last: with no weeks, indexAxis would give an empty range, while this one
    // still spans −0.5 to 0.5.
    x->setRange(-0.5, last + 0.5);
    x->setTitleText(Text(span() == Progress::Span::Days30 ? tLast30Days : tLast12Months));
    // A little room above 100 %, so that a week recalled in full shows its whole point.
    auto* y = new QValueAxis;
    y->setRange(0, 104);
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    y->setTickInterval(20);
    // One minor tick between the major ones at every 20 % draws a line every 10 %.
    y->setMinorTickCount(1);
    y->setLabelFormat(QStringLiteral("%d"));
    y->setTitleText(Text(tRetention) + QStringLiteral(" (%)"));
    attachAxes(chart, font(), x, y, {desired, weeks});
    chart->legend()->setFont(font());
    chart->legend()->setVisible(true);
    showPage(Retention, hasData && data->logProblem.empty(), emptyMessage(tNothingDueAgain));
}

// The classic view stacks three priority sets, otherwise four state sets. counts always has four
// entries; in the classic view the fourth is never read, since sets then has three.
void TProgressWnd::drawLessons() {
    QChart* chart = pages[Lessons].view->chart();
    clearChart(chart);
    const bool classic = cbClassic->isChecked();
    auto* series = new QStackedBarSeries;
    std::vector<QBarSet*> sets;
    const size_t setCount = classic ? kPriorityColours.size() : kStateColours.size();
    for (size_t state = 0; state < setCount; ++state) {
        const int text = classic ? std::array<int, 3>{tInUse, tHeldBack, tRetired}[state] : tNew + int(state);
        auto* set = new QBarSet(Text(text));
        set->setColor(classic ? kPriorityColours[state] : kStateColours[state]);
        set->setBorderColor(Qt::white);
        sets.push_back(set);
    }
    QStringList labels;
    int most = 0;
    for (const Progress::TLessonPairs& lesson : figures.lessons) {
        const std::array<int, 4> counts = classic ? std::array<int, 4>{lesson.inUse, lesson.heldBack,
                                                                       lesson.retiredByPriority, 0}
                                                  : std::array<int, 4>{lesson.newPairs, lesson.learning,
                                                                       lesson.known, lesson.retired};
        for (size_t state = 0; state < sets.size(); ++state)
            *sets[state] << counts[state];
        // The axis is scaled to each lesson's total of pairs; the x labels are the bare lesson
        // numbers, the hint gives the names.
        most = std::max(most, lesson.pairs);
        labels << QString::number(lesson.number);
    }
    for (QBarSet* set : sets)
        series->append(set);
    // Fewer than four lessons get narrower bars.
    series->setBarWidth(figures.lessons.size() < 4 ? 0.5 : 0.8);
    chart->addSeries(series);
    connect(series, &QStackedBarSeries::hovered, this,
            [this](bool status, int index) { showHover(Lessons, status, index); });
    QCategoryAxis* x = indexAxis(labels, labelStep(labels), false);
    x->setTitleText(Text(tLesson));
    QValueAxis* y = countAxis(most);
    y->setTitleText(Text(tWordPairs));
    attachAxes(chart, font(), x, y, {series});
    chart->legend()->setFont(font());
    chart->legend()->setVisible(true);
    // Where the log cannot be read, only the classic figures still hold.
    const bool shown = !figures.lessons.empty() && (classic || data->logProblem.empty());
    showPage(Lessons, shown, emptyMessage(tNothingToShow));
}

// 59.4 s rounds to 59 and stays in seconds; 59.6 s rounds to 60, which is one minute. 3599 s
// rounds to 60 minutes and shows as 1 hour and 0 minutes.
QString TProgressWnd::TimeAnswering(double seconds) const {
    // Seconds while they are few, then minutes, then hours and minutes: always with the unit.
    const long long rounded = std::llround(seconds);
    if (rounded < 60)
        return Text(tSeconds).arg(rounded);
    const long long minutes = std::llround(seconds / 60);
    if (minutes < 60)
        return Text(tMinutes).arg(minutes);
    return Text(tHoursMinutes).arg(minutes / 60).arg(minutes % 60);
}

void TProgressWnd::showTotals() {
    // Noughts would be read as figures; the charts say meanwhile that they are counting.
    if (reading) {
        labelTotals->clear();
        return;
    }
    // The totals text takes four arguments: pairs, reviews, time spent answering and days in a
    // row.
    const Progress::TTotals& totals = figures.totals;
    labelTotals->setText(Text(tTotals).arg(QString::number(totals.pairs), QString::number(totals.reviews),
                                           TimeAnswering(totals.secondsAnswering),
                                           QString::number(totals.daysInARow)));
    // As the export does: the modes only once something was practised otherwise than on the card.
    if (totals.reviewsByMode[size_t(TReviewMode::Classic)] == totals.reviews)
        return;
    // The modes are listed in TReviewMode's order, which tModeClassic + mode follows; with no
    // reviews at all, the classic count equals the total and this line is not reached.
    QStringList modes;
    for (size_t mode = 0; mode < totals.reviewsByMode.size(); ++mode)
        modes << Text(tModeClassic + int(mode)) + QLatin1Char(' ') +
                     QString::number(totals.reviewsByMode[mode]);
    labelTotals->setText(labelTotals->text() + QLatin1Char('\n') +
                         Text(tReviewsByMode).arg(modes.join(QStringLiteral("   ·   "))));
}

// ---------------------------------------------------------------- export

void TProgressWnd::exportChart(const QString& title, const QString& suffix, const QString& filter,
                               const std::string& bytes) {
    // The proposed name is the language file's base name, the tab's key and the suffix. A
    // cancelled dialog returns an empty path and writes nothing.
    FileDialogRequest request;
    request.kind = FileDialogRequest::Save;
    request.title = title;
    request.directory = DialogFolder(exportFolder);
    request.fileName = QFileInfo(toQ(source.langFilePath)).completeBaseName() + QLatin1Char('-') +
                       QLatin1String(kChartKeys[tabCharts->currentIndex()]) + QLatin1Char('.') + suffix;
    request.filter = filter;
    request.defaultSuffix = suffix;
    request.replaceQuestion = Text(kTextReplaceFile);
    request.parent = this;
    const QString path = ShowFileDialog(request).path;
    if (path.isEmpty())
        return;
    // exportFolder changes only after a successful write; a failed one is reported with the path,
    // and the next export proposes the same folder again.
    if (!WriteFileBytes(QFile::encodeName(path).toStdString(), byteArray(bytes.begin(), bytes.end()), true)) {
        ShowMessageBox(appLangHandler->GetText(tTitle), appLangHandler->GetText(tNotWritten) + "\n" + fromQ(path),
                       MB_ICONWARNING, MB_OK, this, true);
        return;
    }
    // The next export proposes the folder that took this one.
    exportFolder = FolderOf(path);
}

// Tab name, language pair, ticked lessons, the span for the two charts that depend on it, and
// today's date, joined by dashes; the due chart always looks thirty days ahead and the lessons
// chart spans no time.
QString TProgressWnd::PictureTitle() const {
    const int chart = tabCharts->currentIndex();
    QStringList parts = {tabCharts->tabText(chart)};
    const TLangFHandler& langFile = data->langFile;
    if (!langFile.getLang1().empty())
        parts << toQ(langFile.getLang1() + " - " + langFile.getLang2());
    QStringList lessons;
    for (const int32_t lesson : TickedLessons())
        lessons << QString::number(lesson);
    parts << Text(tLesson) + QLatin1Char(' ') + lessons.join(QStringLiteral(", "));
    if (chart == Reviews || chart == Retention)
        parts << cbSpan->currentText();
    parts << longDate(dateOf(Progress::DayLabel(today)));
    return parts.join(QStringLiteral(" \u2013 "));
}

QPixmap TProgressWnd::chartPicture() const {
    // A line above the chart says what it shows, so a picture saved or sent on still tells.
    const QPixmap chart = pages[size_t(tabCharts->currentIndex())].view->grab();
    const qreal ratio = chart.devicePixelRatio();
    const QSize size = chart.deviceIndependentSize().toSize();
    QFont titleFont = font();
    titleFont.setBold(true);
    // The title band is twice the bold font's height, so the line stands with room above and
    // below.
    const int titleHeight = QFontMetrics(titleFont).height() * 2;
    QPixmap picture(QSize(size.width(), size.height() + titleHeight) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(titleFont);
    painter.drawText(QRect(0, 0, size.width(), titleHeight), Qt::AlignCenter, PictureTitle());
    painter.drawPixmap(0, titleHeight, chart);
    return picture;
}

void TProgressWnd::btnExportPictureClick() {
    // The PNG is encoded in memory first, so an encoding failure is reported before any file
    // dialog opens.
    const QPixmap picture = chartPicture();
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) {
        ShowMessageBox(appLangHandler->GetText(tTitle), appLangHandler->GetText(tNotWritten), MB_ICONWARNING,
                       MB_OK, this, true);
        return;
    }
    exportChart(btnExportPicture->text().remove(QChar(0x2026)), QStringLiteral("png"),
                QStringLiteral("PNG (*.png)"), png.toStdString());
}

// Lessons and ChartCount both fall through to the lessons export.
std::string TProgressWnd::chartCsv(Chart chart) const {
    switch (chart) {
    case Reviews:
        return Progress::ReviewsCsv(figures);
    case DueAhead:
        return Progress::DueAheadCsv(figures, today);
    case Retention:
        return Progress::RetentionCsv(figures);
    case Lessons:
    case ChartCount:
        break;
    }
    return Progress::LessonsCsv(figures);
}

// The export's fields hold no commas of their own (dates, weeks, numbers), so its lines split
// at every comma.
void TProgressWnd::fillTable(Chart chart) {
    QTableWidget* table = pages[chart].table;
    // The first line of the export is its header; it is dropped, and only its number of fields is
    // used, capped at the kColumnTexts row's length. The names shown come from kColumnTexts.
    QStringList lines = toQ(chartCsv(chart)).split(u'\n', Qt::SkipEmptyParts);
    const size_t columns = std::min(lines.isEmpty() ? 0 : size_t(lines.takeFirst().split(u',').size()),
                                    kColumnTexts[chart].size());
    QStringList header;
    for (size_t column = 0; column < columns; ++column) {
        const int number = kColumnTexts[chart][column];
        // A zero entry, the retention table's last column, is named after the chart with a percent
        // sign.
        header << (number != 0 ? Text(number) : Text(tRetention) + QStringLiteral(" (%)"));
    }
    table->clear();
    table->setColumnCount(int(header.size()));
    table->setHorizontalHeaderLabels(header);
    table->setRowCount(int(lines.size()));
    for (int row = 0; row < lines.size(); ++row) {
        const QStringList cells = lines[row].split(u',');
        // A line with more fields than the header shows only as many as there are columns.
        for (int column = 0; column < cells.size() && column < header.size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    table->resizeColumnsToContents();
}

void TProgressWnd::btnExportNumbersClick() {
    exportChart(btnExportNumbers->text().remove(QChar(0x2026)), QStringLiteral("csv"),
                QStringLiteral("CSV (*.csv)"), chartCsv(Chart(tabCharts->currentIndex())));
}

// ---------------------------------------------------------------- keys and size

void TProgressWnd::keyPressEvent(QKeyEvent* event) {
    // F1 opens the same help topic as the Help button.
    if (event->key() == Qt::Key_F1) {
        OpenHelpTopic(kHelpTopic);
        return;
    }
    // Escape leaves the window the way its close button does.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TProgressWnd::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // How many bar labels fit depends on the width.
    drawCharts();
}

void TProgressWnd::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A closed window neither counts on nor reports what it read.
    countOnShow = counting.busy();
    counting.abandon();
}

void TProgressWnd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The count is started again from the current ticks and span, since the abandoned one brought
    // no result.
    if (countOnShow) {
        countOnShow = false;
        count();
    }
}
