// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress window: what was practised in the current language file and how well it is kept,
// as charts over the lessons the learner ticks. Reviews per day or month by grade, the reviews
// coming due in the next days, the share of due reviews recalled per week, where each lesson's
// pairs stand, and the totals. Every chart can be saved as a picture or as its numbers.
//
// The numbers come from Progress::Compute, counted beside the window; the window only chooses what
// to count, draws and writes.

#include "AppLangHandl.h"
#include "BackgroundJob.h"
#include "LangFHandler.h"
#include "ProgressFigures.h"
#include "ReviewLog.h"
#include "Vector.h"
#include "WordData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QtCharts/QChartView>
#include <array>
#include <memory>
#include <string>

// What the window shows figures of: the language file, the lessons ticked in the main window and
// the settings the figures depend on.
struct TProgressSource {
    std::string langFilePath;
    intArray lessons;
    // Learning by days is the way in use; otherwise the classic way with priorities.
    bool byDays = false;
    double retention = MemoryModel::kDefaultRetention;
    // The stored priorities of the classic way: the exercise list and the held-back pairs.
    ArrayWordData priorities;
};

// What the window reads when it opens, shared unchanged with the counting beside it.
struct TProgressData {
    TLangFHandler langFile;
    TPairHistories histories;
    // Why the language file or the review log could not be read; empty when it was.
    std::string fileProblem;
    std::string logProblem;
};

// A count made beside the window: the figures, and what they were counted from.
struct TProgressCount {
    std::shared_ptr<const TProgressData> data;
    Progress::TFigures figures;
    // A count under way was given up as the window closed: it is made when the window shows again.
    bool countOnShow = false;
    double today = 0;
};

class TProgressWnd : public QDialog {
    Q_OBJECT
public:
    // languageCode: the interface language, as for ApplyTexts. exportFolder: the folder the export
    // dialogs open in, shared with the other windows; it outlives the window.
    TProgressWnd(QWidget* owner, const TAppLangHandler* texts, const std::string& languageCode,
                 std::string& exportFolder);

    // Reads the language file and its review log and shows their figures, with the source's
    // lessons ticked, once they are counted; meanwhile the charts say that they are counting. A
    // log that cannot be read is reported; the charts that need it say so.
    void Open(const TProgressSource& source);
    // Sets every caption from the interface texts of the current language, and writes dates the
    // way that language does (its section code: "EN", "DE", "FR").
    void ApplyTexts(const std::string& languageCode);
    // Counts anew for the lessons ticked and the span chosen, and draws every chart when done.
    void Recompute();
    // Reading or counting is under way.
    bool Counting() const { return counting.busy(); }

    // The charts, in the order of their tabs.
    enum Chart { Reviews, DueAhead, Retention, Lessons, ChartCount };
    // The lessons ticked in the window, in the file's order; while the file is read, those the
    // window was opened for.
    intArray TickedLessons() const;
    // The figures the charts show.
    const Progress::TFigures& Figures() const { return figures; }
    // The hint shown for the bar (or the week) under the mouse.
    QString HoverText(Chart chart, int index) const;

    // The time spent answering with its unit: "40 s", "12 min", "2 h 5 min".
    QString TimeAnswering(double seconds) const;

    // The line above an exported picture: chart, languages, lessons, span and day.
    QString PictureTitle() const;

    void btnExportPictureClick();
    void btnExportNumbersClick();

    QListWidget* lbLessons;
    QComboBox* cbSpan;
    QTabWidget* tabCharts;
    QCheckBox* cbClassic;
    QLabel* labelTotals;
    QPushButton* btnExportPicture;
    QPushButton* btnExportNumbers;
    // Shows every chart's figures as a table instead of the chart (Ctrl+T): what a screen reader
    // can read, cell by cell, of a picture.
    QPushButton* btnFiguresTable;
    QDialogButtonBox* buttons;
    // The figures of the chart as its table holds them: the export's header, then its lines.
    QTableWidget* FiguresTable(Chart chart) const { return pages[chart].table; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ChartPage {
        QStackedWidget* stack = nullptr;
        QChartView* view = nullptr;
        QLabel* empty = nullptr;
        QTableWidget* table = nullptr;
    };

    void buildForm();
    ChartPage makePage(QWidget* parent, const char* name);
    // Hands the count of the lessons ticked and the span chosen to the thread beside the window,
    // with the file and log to read first while they are not read yet.
    void count();
    void counted(TProgressCount result);
    // The lessons of the file, listed with the source's ticked.
    void listLessons();
    // Exports only what is shown and counted for what is ticked.
    void enableExport();
    QString Text(int number) const;
    // "Lesson 3 – Animals", as the list, the hints and the titles name a lesson of the file.
    QString lessonLabel(int32_t number) const;
    void showLessonLabel(QListWidgetItem* item) const;
    // "Progress – English - German".
    void showCaption();
    Progress::Span span() const;

    void drawCharts();
    void drawReviews();
    void drawDueAhead();
    void drawRetention();
    void drawLessons();
    void showTotals();
    // The hint of the bar the mouse entered, or none when it left.
    void showHover(Chart chart, bool entered, int index);
    // Shows the chart or its table, or in its place the message when there is nothing to draw.
    void showPage(Chart chart, bool hasData, const QString& message);
    // The chart's numbers as the export writes them.
    std::string chartCsv(Chart chart) const;
    void fillTable(Chart chart);
    // Why a chart has nothing to draw: the log unreadable, no lesson ticked, no review of the
    // ticked lessons at all, or else the chart's own reason (a text number).
    QString emptyMessage(int chartReason) const;
    // The bar labels under a chart: as many as fit in the width, the one at anchor always.
    int labelStep(const QStringList& labels) const;

    // "15 Dec", "15. Dez." under the bars.
    QString shortDate(const QDate& date) const;
    // "15 December 2026", "15. Dezember 2026" in hints and titles.
    QString longDate(const QDate& date) const;
    // The label of the bar or week at the index, as the chart and its hint show it.
    QString periodLabel(int index) const;
    QString dueLabel(int index) const;
    QString weekLabel(int index) const;

    // The chart shown with its title line above it.
    QPixmap chartPicture() const;
    // Asks for a file name for the chart shown and writes the bytes; a failed write is shown.
    void exportChart(const QString& title, const QString& suffix, const QString& filter,
                     const std::string& bytes);

    const TAppLangHandler* appLangHandler;
    TProgressSource source;
    // Never null; empty while the source is being read.
    std::shared_ptr<const TProgressData> data;
    bool reading = false;
    Progress::TFigures figures;
    // A count under way was given up as the window closed: it is made when the window shows again.
    bool countOnShow = false;
    double today = 0;
    std::string& exportFolder;
    QLocale locale;
    // How dates are written in the interface language: day and month, day, month and year, month
    // and year.
    QString shortDateFormat;
    QString longDateFormat;
    QString monthFormat;
    // The hint of the bar under the mouse; empty when there is none.
    QString hoverTip;
    bool filling = false;

    std::array<ChartPage, ChartCount> pages;
    QLabel* labelLessons;
    // Last, so that it is gone, its work stopped, before anything its results are shown in.
    TLatestJob<TProgressCount> counting;
};
