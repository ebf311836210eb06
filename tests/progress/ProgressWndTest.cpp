// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window on a small language file and its review log: the bars it draws, how they
// follow the lessons and the span chosen, counted beside the window, the export of pictures and
// numbers through the file dialog seam, refused writes, an unreadable log, and the keys.
#include "ProgressWnd.h"
#include "AccessChecks.h"
#include "ChildNamed.h"

#include "AppLangHandl.h"
#include "DaySchedule.h"
#include "FileUtil.h"
#include "GeneralUtil.h"
#include "ProgressExport.h"
#include "QtText.h"
#include "ReviewLog.h"
#include "ScopedTimeZone.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsTextItem>
#include <QHelpEvent>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <gtest/gtest.h>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Tuesday 2026-12-15, 18:00 UTC.
constexpr long long kNow = 1797357600;
constexpr long long kDay = 86400;

struct Reviewed {
    int daysAgo;
    int lesson;
    int direction;
    const char* word1;
    const char* word2;
    int grade;
};

// Lesson 1: house, door, tree, window (never practised). Lesson 2: water, bread (out of use).
const std::vector<Reviewed> kLog = {
    {40, 1, 2, "house", "Haus", 3}, {10, 1, 1, "house", "Haus", 3}, {0, 1, 1, "house", "Haus", 3},
    {3, 1, 1, "door", "Tür", 1},    {0, 1, 1, "door", "Tür", 2},    {0, 1, 1, "tree", "Baum", 1},
    {30, 2, 1, "water", "Wasser", 4}, {2, 2, 1, "water", "Wasser", 4},
};

const char* const kChartNames[] = {"chartReviews", "chartDueAhead", "chartRetention", "chartLessons"};
// The columns of the charts' tables in English.
const char* const kColumnNames[] = {
    "Period,Again,Hard,Good,Easy", "Date,Due", "Week,Due reviews,Recalled,Retention (%)",
    "Lesson,Word pairs,New,Learning,Known,Retired,In use,Held back,Retired by priority"};

class ProgressWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        DayClock::Set([] { return double(kNow); });
        ASSERT_TRUE(texts.LoadTextDb(LEX_RUNTIME_DIR "/Text.Db", "Lexarium", nullptr));
        ASSERT_TRUE(texts.SetLanguage("EN"));
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            messages.push_back(r);
            return int(IDOK);
        });
        SetFileDialogHandler([this](const FileDialogRequest& r) {
            dialogs.push_back(r);
            return chosenPath;
        });
        SetHelpHandler([this](const QString& topic) { helpTopics.push_back(topic); });
        writeLangFile();
        writeLog(kLog);
    }
    void TearDown() override {
        BackgroundJobTesting::Release();
        window.reset();
        SetMessageBoxHandler({});
        SetFileDialogHandler({});
        SetHelpHandler({});
        FileUtilTesting::RefuseNewFiles(false);
        DayClock::Set({});
    }

    std::string path(const std::string& name) const { return QFile::encodeName(dir.filePath(toQ(name))).toStdString(); }
    std::string langPath() const { return path("english_german.lang"); }

    void writeLangFile() const {
        TLangFHandler file;
        file.setLanguages("English", "German");
        const std::vector<std::pair<int, std::vector<std::pair<const char*, const char*>>>> lessons = {
            {1, {{"house", "Haus"}, {"door", "Tür"}, {"tree", "Baum"}, {"window", "Fenster"}}},
            {2, {{"water", "Wasser"}, {"bread", "Brot"}}}};
        for (const auto& [number, pairs] : lessons) {
            auto lesson = std::make_shared<TLesson>();
            lesson->number = number;
            file.putLesson(lesson);
            for (const auto& [word1, word2] : pairs) {
                TWordPear* pair = file.getLesson(uint32_t(number))->newPair(-1);
                pair->word1 = word1;
                pair->word2 = word2;
                pair->use = std::string(word1) != "bread";
            }
        }
        ASSERT_TRUE(file.save(langPath()));
    }
    void writeLog(const std::vector<Reviewed>& reviews) const {
        std::string content;
        for (const Reviewed& r : reviews) {
            TLogLine line;
            line.time = ReviewLog::TimeText(kNow - r.daysAgo * kDay - 3600);
            line.lesson = r.lesson;
            line.direction = r.direction;
            line.word1 = r.word1;
            line.word2 = r.word2;
            line.grade = r.grade;
            line.seconds = 30;
            content += ReviewLog::Format(line) + "\n";
        }
        ASSERT_TRUE(WriteFileBytes(ReviewLog::PathFor(langPath()), byteArray(content.begin(), content.end()), true));
    }

    // Learning by days with lesson 1 ticked; the classic list holds door back and retires tree.
    TProgressSource source(intArray lessons = {1}) const {
        TProgressSource s;
        s.langFilePath = langPath();
        s.lessons = std::move(lessons);
        s.byDays = true;
        s.retention = 0.9;
        s.priorities = {{1, 1, 3, 0}, {1, 2, 9, 0}};
        return s;
    }

    // The window as it opens, its figures perhaps still being counted.
    TProgressWnd& show(const TProgressSource& s) {
        window = std::make_unique<TProgressWnd>(nullptr, &texts, "EN", exportFolder);
        window->show();
        window->Open(s);
        QCoreApplication::processEvents();
        return *window;
    }
    TProgressWnd& open(const TProgressSource& s) {
        show(s);
        settle();
        return *window;
    }
    // Waits until the figures counted beside the window are shown.
    void settle() const {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->Counting(); }, 10000));
    }

    template <typename T> T* child(const char* name) const { return ChildNamed<T>(window.get(), name); }
    // The values of each bar set of a chart, by set.
    std::vector<std::vector<int>> bars(const char* chart) const {
        std::vector<std::vector<int>> values;
        const auto series = child<QChartView>(chart)->chart()->series();
        auto* bar = qobject_cast<QAbstractBarSeries*>(series.value(0));
        EXPECT_NE(bar, nullptr) << chart;
        if (bar == nullptr)
            return values;
        for (const QBarSet* set : bar->barSets()) {
            std::vector<int> row;
            for (int i = 0; i < set->count(); ++i)
                row.push_back(int(set->at(i)));
            values.push_back(row);
        }
        return values;
    }
    std::vector<QString> setNames(const char* chart) const {
        std::vector<QString> names;
        auto* bar = qobject_cast<QAbstractBarSeries*>(child<QChartView>(chart)->chart()->series().value(0));
        for (const QBarSet* set : bar->barSets())
            names.push_back(set->label());
        return names;
    }
    // Whether the chart is on show, or the message that there is nothing to show.
    bool chartShown(const char* chart) const {
        auto* view = child<QChartView>(chart);
        return !view->isHidden() && child<QLabel>((std::string(chart) + "Empty").c_str())->isHidden();
    }
    QString emptyText(const char* chart) const {
        return child<QLabel>((std::string(chart) + "Empty").c_str())->text();
    }
    void tick(int row, bool ticked) const {
        window->lbLessons->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        settle();
    }
    void chooseSpan(int index) const {
        window->cbSpan->setCurrentIndex(index);
        settle();
    }
    QString text(int number) const { return toQ(texts.GetText(number)); }
    std::string readFile(const std::string& file) const {
        QFile f(QFile::decodeName(QByteArray::fromStdString(file)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        return f.readAll().toStdString();
    }

    // The log's days are whole UTC days.
    ScopedTimeZone zone{"UTC"};
    QTemporaryDir dir;
    TAppLangHandler texts;
    // The window holds on to it.
    std::string exportFolder;
    std::unique_ptr<TProgressWnd> window;
    std::vector<MessageBoxRequest> messages;
    std::vector<FileDialogRequest> dialogs;
    std::vector<QString> helpTopics;
    QString chosenPath;
};

// Index 29 is today, 26 three days ago, 19 ten days ago; rows Again, Hard, Good, Easy.
TEST_F(ProgressWndTest, ChartsShowTheTickedLessonsAndFollowLessonsAndSpan) {
    open(source());
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(window->lbLessons->count(), 2);
    EXPECT_EQ(window->lbLessons->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(window->lbLessons->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(window->windowTitle(), text(176) + QStringLiteral(" – English - German"));

    std::vector<std::vector<int>> reviews = bars("chartReviews");
    ASSERT_EQ(reviews.size(), 4u);
    ASSERT_EQ(reviews[0].size(), 30u);
    EXPECT_EQ(setNames("chartReviews"), (std::vector<QString>{text(165), text(166), text(167), text(168)}));
    EXPECT_EQ((std::vector<int>{reviews[0][29], reviews[1][29], reviews[2][29], reviews[3][29]}),
              (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(reviews[0][26], 1);
    EXPECT_EQ(reviews[2][19], 1);
    EXPECT_EQ(reviews[3][27], 0) << "lesson 2 is not ticked";
    EXPECT_TRUE(chartShown("chartReviews"));

    // By days, as the log has reviews: window never practised, the others learning.
    EXPECT_FALSE(window->cbClassic->isChecked());
    EXPECT_EQ(bars("chartLessons"), (std::vector<std::vector<int>>{{1}, {3}, {0}, {0}}));
    window->cbClassic->setChecked(true);
    EXPECT_EQ(bars("chartLessons"), (std::vector<std::vector<int>>{{2}, {1}, {1}}));
    EXPECT_EQ(setNames("chartLessons"), (std::vector<QString>{text(190), text(191), text(189)}));

    // The coming reviews are the model's, a bar a day from today.
    const std::vector<std::vector<int>> due = bars("chartDueAhead");
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0], std::vector<int>(window->Figures().dueAhead.begin(), window->Figures().dueAhead.end()));
    EXPECT_EQ(std::accumulate(due[0].begin(), due[0].end(), 0), 4) << "house twice, door, tree";

    // Retention: the week of today holds house and door, both recalled; the dashed line is 90 %.
    const auto retention = child<QChartView>("chartRetention")->chart()->series();
    ASSERT_EQ(retention.size(), 2);
    const QList<QPointF> desired = qobject_cast<QLineSeries*>(retention[0])->points();
    ASSERT_EQ(desired.size(), 2);
    EXPECT_DOUBLE_EQ(desired[0].y(), 90);
    const QList<QPointF> weeks = qobject_cast<QLineSeries*>(retention[1])->points();
    ASSERT_FALSE(weeks.empty());
    EXPECT_DOUBLE_EQ(weeks.back().y(), 100);
    EXPECT_EQ(int(weeks.back().x()), int(window->Figures().retention.size()) - 1);

    EXPECT_EQ(window->labelTotals->text(),
              QStringLiteral("Pairs: 4   ·   Reviews: 6   ·   Time answering: 3 min   ·   Days in a row: 1"));
    EXPECT_EQ(window->HoverText(TProgressWnd::Reviews, 29),
              QStringLiteral("<b>15 December 2026</b><br>Easy: 0<br>Good: 1<br>Hard: 1<br>Again: 1<br>Reviews: 3"));

    // Lesson 2 ticked as well: water's Easy two days ago, and a second lesson bar.
    tick(1, true);
    reviews = bars("chartReviews");
    EXPECT_EQ(reviews[3][27], 1);
    window->cbClassic->setChecked(false);
    EXPECT_EQ(bars("chartLessons"), (std::vector<std::vector<int>>{{1, 0}, {3, 0}, {0, 1}, {0, 1}}));
    EXPECT_EQ(window->labelTotals->text(),
              QStringLiteral("Pairs: 6   ·   Reviews: 8   ·   Time answering: 4 min   ·   Days in a row: 1"));

    // Twelve months: a bar a month, December holding the month's reviews, November house's first.
    chooseSpan(1);
    reviews = bars("chartReviews");
    ASSERT_EQ(reviews[0].size(), 12u);
    EXPECT_EQ((std::vector<int>{reviews[0][11], reviews[1][11], reviews[2][11], reviews[3][11]}),
              (std::vector<int>{2, 1, 2, 1}));
    EXPECT_EQ(reviews[2][10], 1);
    EXPECT_EQ(reviews[3][10], 1) << "water's first review, 30 days ago";
    auto* months = qobject_cast<QCategoryAxis*>(child<QChartView>("chartReviews")->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(months, nullptr);
    EXPECT_TRUE(months->categoriesLabels().contains(QStringLiteral("Dec")));
}

// The chart's own hint event, which finds no hint on the bars, shows the bar's instead of hiding it.
TEST_F(ProgressWndTest, TheHintOfTheBarUnderTheMouseOutlastsTheChartsOwnHintEvent) {
    open(source());
    auto* view = child<QChartView>("chartReviews");
    auto* series = qobject_cast<QAbstractBarSeries*>(view->chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    emit series->hovered(true, 29, series->barSets().value(2));
    const QPoint inside(view->viewport()->width() / 2, view->viewport()->height() / 2);
    QHelpEvent help(QEvent::ToolTip, inside, view->viewport()->mapToGlobal(inside));
    QApplication::sendEvent(view->viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), window->HoverText(TProgressWnd::Reviews, 29));
    emit series->hovered(false, 29, series->barSets().value(2));
    QHelpEvent again(QEvent::ToolTip, inside, view->viewport()->mapToGlobal(inside));
    QApplication::sendEvent(view->viewport(), &again);
    EXPECT_TRUE(again.isAccepted());
}

TEST_F(ProgressWndTest, NothingTickedOrNothingPractisedShowsTheEmptyStateAndNoExport) {
    writeLog({});
    open(source({}));
    for (const char* chart : {"chartReviews", "chartDueAhead", "chartRetention", "chartLessons"}) {
        SCOPED_TRACE(chart);
        EXPECT_FALSE(chartShown(chart));
        EXPECT_EQ(emptyText(chart),
                  QStringLiteral("Tick one or more lessons at the left to see their figures."));
    }
    EXPECT_FALSE(window->btnExportPicture->isEnabled());
    EXPECT_FALSE(window->btnExportNumbers->isEnabled());
    EXPECT_TRUE(window->cbClassic->isChecked()) << "no review log yet";

    // A ticked lesson without any review: its pairs show, the charts of reviews have nothing yet.
    tick(0, true);
    EXPECT_TRUE(chartShown("chartLessons"));
    EXPECT_FALSE(chartShown("chartReviews"));
    for (const char* chart : {"chartReviews", "chartDueAhead", "chartRetention"})
        EXPECT_EQ(emptyText(chart), text(196)) << chart;
    window->tabCharts->setCurrentIndex(TProgressWnd::Lessons);
    EXPECT_TRUE(window->btnExportNumbers->isEnabled());
    window->tabCharts->setCurrentIndex(TProgressWnd::Reviews);
    EXPECT_FALSE(window->btnExportNumbers->isEnabled());
}

// With reviews in the ticked lessons, a chart without bars says what it lacks; "nothing yet" would
// tell the learner that the practice was lost.
TEST_F(ProgressWndTest, AnEmptyChartOfLessonsWithReviewsSaysWhatItLacks) {
    // Bread, out of use, was reviewed 40 days ago: before the last 30 days, never due again and
    // never coming due, as a retired pair.
    writeLog({{40, 2, 1, "bread", "Brot", 3}});
    open(source({2}));
    EXPECT_EQ(window->Figures().totals.reviews, 1);
    EXPECT_EQ(emptyText("chartReviews"),
              QStringLiteral("The ticked lessons have no reviews in the last 30 days."));
    EXPECT_EQ(emptyText("chartDueAhead"),
              QStringLiteral("No review of the ticked lessons comes due in the next 30 days."));
    EXPECT_EQ(emptyText("chartRetention"), text(254));
    for (const char* chart : {"chartReviews", "chartDueAhead", "chartRetention"})
        EXPECT_FALSE(chartShown(chart)) << chart;

    // The twelve months hold the review; the retention still has no pair come due again.
    chooseSpan(1);
    EXPECT_TRUE(chartShown("chartReviews"));
    EXPECT_FALSE(chartShown("chartRetention"));

    // No review in the last twelve months either.
    writeLog({{400, 2, 1, "bread", "Brot", 3}});
    window->Open(source({2}));
    settle();
    chooseSpan(1);
    EXPECT_EQ(emptyText("chartReviews"),
              QStringLiteral("The ticked lessons have no reviews in the last 12 months."));
}

// The time spent answering is always given with its unit.
TEST_F(ProgressWndTest, TheTimeAnsweringCarriesItsUnit) {
    open(source());
    const std::pair<double, const char*> cases[] = {
        {0, "0 s"},    {42, "42 s"},     {59.4, "59 s"},      {59.6, "1 min"},
        {89, "1 min"}, {3569, "59 min"}, {3599, "1 h 0 min"}, {7500, "2 h 5 min"},
    };
    for (const auto& [seconds, shown] : cases)
        EXPECT_EQ(window->TimeAnswering(seconds), QString::fromUtf8(shown)) << seconds;
}

// An axis label stands centred under its bar: the last one, today's, lies wholly inside the chart,
// and so inside a picture of it, also with the longer German dates in the larger font of a high
// resolution and the window at its smallest.
TEST_F(ProgressWndTest, TheLastAxisLabelLiesInsideTheChart) {
    open(source({1, 2}));
    QFont large = window->font();
    large.setPointSizeF(large.pointSizeF() * 1.5);
    window->setFont(large);
    ASSERT_TRUE(texts.SetLanguage("DE"));
    window->ApplyTexts("DE");
    window->resize(window->minimumSizeHint());
    QCoreApplication::processEvents();
    for (int chart = 0; chart < TProgressWnd::ChartCount; ++chart) {
        window->tabCharts->setCurrentIndex(chart);
        QCoreApplication::processEvents();
        const char* name = kChartNames[chart];
        SCOPED_TRACE(name);
        QChartView* view = child<QChartView>(name);
        ASSERT_TRUE(chartShown(name));
        auto* axis = qobject_cast<QCategoryAxis*>(view->chart()->axes(Qt::Horizontal).value(0));
        ASSERT_NE(axis, nullptr);
        const QString last = axis->categoriesLabels().last();
        const QRect picture = view->viewport()->rect();
        int found = 0;
        for (const QGraphicsItem* item : view->scene()->items()) {
            const auto* label = dynamic_cast<const QGraphicsTextItem*>(item);
            if (label == nullptr || !label->isVisible() || label->toPlainText() != last)
                continue;
            ++found;
            const QRect shown = view->mapFromScene(label->sceneBoundingRect()).boundingRect();
            EXPECT_TRUE(picture.contains(shown))
                << last.toStdString() << " at " << shown.right() << " beyond " << picture.right();
        }
        EXPECT_GE(found, 1) << last.toStdString();
    }
}

TEST_F(ProgressWndTest, ExportWritesThePictureAndTheNumbersOfTheChartShown) {
    open(source());
    chosenPath = toQ(path("reviews.png"));
    window->btnExportPicture->click();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, FileDialogRequest::Save);
    EXPECT_EQ(dialogs[0].fileName, QStringLiteral("english_german-reviews.png"));
    EXPECT_EQ(dialogs[0].defaultSuffix, QStringLiteral("png"));
    const QImage picture(chosenPath);
    EXPECT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 100);
    EXPECT_GT(picture.height(), window->findChild<QWidget*>(QStringLiteral("chartReviews"))->height())
        << "a title line above the chart";
    const QString title = window->PictureTitle();
    EXPECT_TRUE(title.startsWith(window->tabCharts->tabText(TProgressWnd::Reviews))) << title.toStdString();
    EXPECT_TRUE(title.contains(QStringLiteral("English - German"))) << title.toStdString();
    EXPECT_TRUE(title.contains(QStringLiteral(" 1"))) << title.toStdString();

    window->tabCharts->setCurrentIndex(TProgressWnd::Lessons);
    chosenPath = toQ(path("lessons.csv"));
    window->btnExportNumbers->click();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].fileName, QStringLiteral("english_german-lessons.csv"));
    EXPECT_EQ(dialogs[1].directory, dir.path()) << "the folder of the last export";
    EXPECT_EQ(readFile(path("lessons.csv")),
              "lesson,pairs,new,learning,known,retired,in use,held back,retired by priority\n"
              "1,4,1,3,0,0,2,1,1\n");
    EXPECT_TRUE(messages.empty());

    // Cancel writes nothing and says nothing.
    chosenPath.clear();
    window->btnExportNumbers->click();
    EXPECT_EQ(dialogs.size(), 3u);
    EXPECT_TRUE(messages.empty());
}

// An earlier export under the name chosen is replaced only when the learner says so; No shows the
// dialog again. The export folder is the one the other windows share.
TEST_F(ProgressWndTest, AnEarlierExportIsReplacedOnlyOnYes) {
    exportFolder = QFile::encodeName(dir.path()).toStdString();
    open(source());
    window->tabCharts->setCurrentIndex(TProgressWnd::Lessons);
    const std::string earlier = path("english_german-lessons.csv");
    WriteFileBytes(earlier, byteArray{'o', 'l', 'd'}, false);
    for (const int reply : {IDNO, IDYES}) {
        SCOPED_TRACE(reply);
        dialogs.clear();
        messages.clear();
        chosenPath = toQ(earlier);
        SetMessageBoxHandler([&](const MessageBoxRequest& r) {
            messages.push_back(r);
            chosenPath.clear();
            return reply;
        });
        window->btnExportNumbers->click();
        ASSERT_GE(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].directory, dir.path());
        EXPECT_EQ(dialogs.size(), reply == IDNO ? 2u : 1u);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, fromQ(text(kTextReplaceFile).arg(toQ(earlier))));
        EXPECT_EQ(readFile(earlier) == "old", reply == IDNO);
    }
}

TEST_F(ProgressWndTest, ARefusedWriteIsShownAndLeavesNoFile) {
    open(source());
    struct Case {
        const char* name;
        std::string file;
        bool refuseNewFiles;
    };
    const Case cases[] = {{"folder missing", path("missing/reviews.csv"), false},
                          {"folder takes no new file", path("reviews.csv"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        FileUtilTesting::RefuseNewFiles(c.refuseNewFiles);
        chosenPath = QFile::decodeName(QByteArray::fromStdString(c.file));
        for (QPushButton* button : {window->btnExportNumbers, window->btnExportPicture}) {
            button->click();
            EXPECT_FALSE(QFile::exists(chosenPath));
        }
        FileUtilTesting::RefuseNewFiles(false);
        EXPECT_EQ(dialogs.back().directory, QDir::homePath()) << "a refused folder is not proposed again";
        ASSERT_EQ(messages.size(), 2u);
        for (const MessageBoxRequest& m : messages) {
            EXPECT_EQ(m.text, texts.GetText(198) + "\n" + c.file);
            EXPECT_EQ(m.style, MB_ICONWARNING | MB_OK);
            EXPECT_EQ(m.owner, window.get());
        }
    }
}

TEST_F(ProgressWndTest, AnUnreadableLogIsReportedAndOnlyTheClassicFiguresShow) {
    // A log that exists but cannot be read, even by root.
    const QString log = QFile::decodeName(QByteArray::fromStdString(ReviewLog::PathFor(langPath())));
    ASSERT_TRUE(QFile::remove(log));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), log));
    open(source());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text.rfind(texts.GetText(199) + "\n", 0), 0u);
    EXPECT_FALSE(chartShown("chartReviews"));
    EXPECT_TRUE(child<QLabel>("chartReviewsEmpty")->text().startsWith(text(199)));
    EXPECT_TRUE(window->cbClassic->isChecked());
    EXPECT_TRUE(chartShown("chartLessons"));
    window->cbClassic->setChecked(false);
    EXPECT_FALSE(chartShown("chartLessons"));
}

TEST_F(ProgressWndTest, EscapeClosesFromEveryControlAndF1OpensTheHelp) {
    open(source());
    QTest::keyClick(window->lbLessons, Qt::Key_F1);
    EXPECT_EQ(helpTopics, std::vector<QString>{QStringLiteral("Progress")});
    for (QWidget* target : std::initializer_list<QWidget*>{window->lbLessons, window->cbSpan,
                                                           child<QChartView>("chartDueAhead"), window->tabCharts,
                                                           window->btnExportPicture}) {
        SCOPED_TRACE(target->objectName().toStdString());
        window->show();
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
    }
}

// A lesson's name stands beside its number in the list of lessons, whole in the item's hint, and in
// the hint of the lesson's bar, in either interface language.
TEST_F(ProgressWndTest, LessonsAreListedWithTheirNames) {
    {
        TLangFHandler file;
        ASSERT_TRUE(file.load(langPath()));
        file.getLesson(2)->name = "Brot & <Wasser>";
        ASSERT_TRUE(file.save(langPath()));
    }
    open(source({1, 2}));
    ASSERT_EQ(window->lbLessons->count(), 2);
    EXPECT_EQ(window->lbLessons->item(0)->text(), text(147) + QStringLiteral(" 1"));
    EXPECT_EQ(window->lbLessons->item(1)->text(), text(147) + QStringLiteral(" 2 – Brot & <Wasser>"));
    EXPECT_EQ(window->lbLessons->item(1)->toolTip(), window->lbLessons->item(1)->text());
    EXPECT_TRUE(window->HoverText(TProgressWnd::Lessons, 1)
                    .startsWith(QStringLiteral("<b>%1 2 – Brot &amp; &lt;Wasser&gt;</b>").arg(text(147))))
        << window->HoverText(TProgressWnd::Lessons, 1).toStdString();

    ASSERT_TRUE(texts.SetLanguage("DE"));
    window->ApplyTexts("DE");
    EXPECT_EQ(window->lbLessons->item(1)->text(), text(147) + QStringLiteral(" 2 – Brot & <Wasser>"));
}

TEST_F(ProgressWndTest, GermanTextsAndDates) {
    open(source());
    ASSERT_TRUE(texts.SetLanguage("DE"));
    window->ApplyTexts("DE");
    EXPECT_EQ(window->tabCharts->tabText(TProgressWnd::DueAhead), text(183));
    EXPECT_EQ(window->lbLessons->item(0)->text(), text(147) + QStringLiteral(" 1"));
    auto* days = qobject_cast<QCategoryAxis*>(child<QChartView>("chartDueAhead")->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->categoriesLabels().value(0), QStringLiteral("15. Dez."));
    EXPECT_EQ(days->titleText(), text(197));
}

// The window opens at once and says in every chart that it is counting, with nothing to export;
// the figures fill it when counted. Opened anew while the first is still read, it shows only the
// figures of the second opening.
TEST_F(ProgressWndTest, TheWindowShowsAtOnceAndFillsInWhenCounted) {
    BackgroundJobTesting::Hold();
    show(source({1}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Counting());
    for (const char* chart : kChartNames) {
        SCOPED_TRACE(chart);
        EXPECT_FALSE(chartShown(chart));
        EXPECT_EQ(emptyText(chart), text(256));
    }
    EXPECT_FALSE(window->btnExportPicture->isEnabled());
    EXPECT_FALSE(window->btnExportNumbers->isEnabled());
    EXPECT_TRUE(window->labelTotals->text().isEmpty());
    EXPECT_EQ(window->TickedLessons(), intArray{1}) << "those it opened for, while the list is read";
    ASSERT_TRUE(texts.SetLanguage("DE"));
    window->ApplyTexts("DE");
    EXPECT_EQ(emptyText("chartReviews"), text(256));
    ASSERT_TRUE(texts.SetLanguage("EN"));
    window->ApplyTexts("EN");

    window->Open(source({2}));
    BackgroundJobTesting::Release();
    settle();
    EXPECT_EQ(window->TickedLessons(), intArray{2});
    ASSERT_EQ(window->Figures().lessons.size(), 1u);
    EXPECT_EQ(window->Figures().lessons[0].number, 2);
    EXPECT_TRUE(chartShown("chartReviews"));
    EXPECT_EQ(window->labelTotals->text(),
              QStringLiteral("Pairs: 2   ·   Reviews: 2   ·   Time answering: 1 min   ·   Days in a row: 0"));
}

// A tick counts anew beside the window: the charts shown stay until the new figures come, and
// nothing is exported meanwhile, whose title would name lessons the figures do not count.
TEST_F(ProgressWndTest, ATickKeepsTheChartsAndHoldsTheExportUntilCounted) {
    open(source({1}));
    ASSERT_TRUE(window->btnExportNumbers->isEnabled());
    BackgroundJobTesting::Hold();
    window->lbLessons->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(window->Counting());
    EXPECT_TRUE(chartShown("chartReviews"));
    EXPECT_EQ(window->Figures().lessons.size(), 1u);
    EXPECT_FALSE(window->btnExportPicture->isEnabled());
    EXPECT_FALSE(window->btnExportNumbers->isEnabled());
    BackgroundJobTesting::Release();
    settle();
    EXPECT_EQ(window->Figures().lessons.size(), 2u);
    EXPECT_TRUE(window->btnExportNumbers->isEnabled());
}

// Closed while its file and an unreadable log are read, the window reports nothing; shown again,
// it counts and reports. Gone while counting, its end neither hangs nor fails.
TEST_F(ProgressWndTest, AWindowClosedWhileCountingReportsNothingAndCountsWhenShownAgain) {
    const QString log = QFile::decodeName(QByteArray::fromStdString(ReviewLog::PathFor(langPath())));
    ASSERT_TRUE(QFile::remove(log));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), log));
    BackgroundJobTesting::Hold();
    show(source());
    window->close();
    EXPECT_FALSE(window->Counting());
    BackgroundJobTesting::Release();
    // A result would come with the next events: a moment is given for them.
    QTest::qWait(50);
    EXPECT_TRUE(messages.empty());

    window->show();
    settle();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text.rfind(texts.GetText(199) + "\n", 0), 0u);
    EXPECT_TRUE(chartShown("chartLessons"));

    BackgroundJobTesting::Hold();
    window->Open(source());
    window.reset();
    BackgroundJobTesting::Release();
    EXPECT_EQ(messages.size(), 1u);
}

// A screen reader cannot read a chart's bars: the same figures stand in a table, reached by Tab,
// holding exactly the numbers the export writes, under columns named in the interface language.
TEST_F(ProgressWndTest, TheChartsFiguresStandInATableReachedByKeyboard) {
    open(source());
    const Progress::TFigures& figures = window->Figures();
    const std::string csvs[] = {Progress::ReviewsCsv(figures),
                                Progress::DueAheadCsv(figures, DaySchedule::DayOf(DayClock::Now())),
                                Progress::RetentionCsv(figures), Progress::LessonsCsv(figures)};
    EXPECT_EQ(window->btnFiguresTable->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    window->btnFiguresTable->click();
    ASSERT_TRUE(window->btnFiguresTable->isChecked());
    for (int chart = 0; chart < TProgressWnd::ChartCount; ++chart) {
        SCOPED_TRACE(kChartNames[chart]);
        window->tabCharts->setCurrentIndex(chart);
        QTableWidget* table = window->FiguresTable(TProgressWnd::Chart(chart));
        if (!table->isVisible())
            continue;
        QStringList lines{QString::fromStdString(csvs[chart].substr(0, csvs[chart].find('\n')))};
        QStringList header;
        for (int column = 0; column < table->columnCount(); ++column)
            header << table->horizontalHeaderItem(column)->text();
        EXPECT_EQ(header.join(',').toStdString(), kColumnNames[chart]);
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column)
                cells << (table->item(row, column) != nullptr ? table->item(row, column)->text() : QString());
            lines << cells.join(',');
        }
        EXPECT_EQ((lines.join('\n') + '\n').toStdString(), csvs[chart]);
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(table)->text(QAccessible::Name).isEmpty());
        EXPECT_NE(QAccessible::queryAccessibleInterface(table)->tableInterface(), nullptr);
        EXPECT_EQ(accesscheck::UnreachedByTab(window.get()).join(", ").toStdString(), "");
    }
    EXPECT_TRUE(window->FiguresTable(TProgressWnd::Reviews)->rowCount() > 0);
    window->btnFiguresTable->click();
    EXPECT_FALSE(window->btnFiguresTable->isChecked());
    EXPECT_TRUE(child<QChartView>("chartLessons")->isVisible());
}

TEST_F(ProgressWndTest, EveryControlHasANameAndItsTextsStandOutInEveryPalette) {
    for (const accesscheck::NamedPalette& desktop : accesscheck::DesktopPalettes()) {
        SCOPED_TRACE(desktop.name);
        QApplication::setPalette(desktop.palette);
        open(source());
        EXPECT_EQ(accesscheck::UnnamedControls(window.get()).join(", ").toStdString(), "");
        EXPECT_EQ(accesscheck::UnreachedByTab(window.get()).join(", ").toStdString(), "");
        EXPECT_EQ(accesscheck::PoorContrasts(window.get()).join(", ").toStdString(), "");
        window.reset();
    }
    QApplication::setPalette(QPalette());
}

// In German the tables' columns are German, while the export keeps its English header for the
// programs that read it.
TEST_F(ProgressWndTest, TheTablesNameTheirColumnsInTheInterfaceLanguage) {
    ASSERT_TRUE(texts.SetLanguage("DE"));
    open(source());
    window->ApplyTexts("DE");
    window->btnFiguresTable->click();
    window->tabCharts->setCurrentIndex(TProgressWnd::Reviews);
    QTableWidget* table = window->FiguresTable(TProgressWnd::Reviews);
    QStringList header;
    for (int column = 0; column < table->columnCount(); ++column)
        header << table->horizontalHeaderItem(column)->text();
    EXPECT_EQ(header.join(',').toStdString(), "Zeitraum,Nochmal,Schwer,Gut,Leicht");
    EXPECT_EQ(Progress::ReviewsCsv(window->Figures()).rfind("period,again,hard,good,easy\n", 0), 0u);
}

// Reviews made otherwise than on the classic card are counted by way of answering under the
// totals; a learner who never left the card sees the totals alone, as before.
TEST_F(ProgressWndTest, TheTotalsCountTheReviewsOfEachWayOfAnswering) {
    const std::pair<const char*, TReviewMode> reviews[] = {{"house", TReviewMode::Classic},
                                                           {"door", TReviewMode::Typed},
                                                           {"tree", TReviewMode::Typed},
                                                           {"window", TReviewMode::Chosen}};
    const char* const answers[] = {"Haus", "Tür", "Baum", "Fenster"};
    std::string content;
    for (size_t k = 0; k < std::size(reviews); ++k) {
        TLogLine line;
        line.time = ReviewLog::TimeText(kNow - 3600);
        line.lesson = 1;
        line.direction = 1;
        line.word1 = reviews[k].first;
        line.word2 = answers[k];
        line.grade = 3;
        line.seconds = 10;
        line.mode = reviews[k].second;
        content += ReviewLog::Format(line) + "\n";
    }
    ASSERT_TRUE(
        WriteFileBytes(ReviewLog::PathFor(langPath()), byteArray(content.begin(), content.end()), true));
    open(source());
    const QStringList lines = window->labelTotals->text().split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(
        lines[1],
        QStringLiteral("Reviews by mode: Classic card 1   ·   Type the answer 2   ·   Choose the answer 1"
                       "   ·   Listen and type 0"));
}

} // namespace
