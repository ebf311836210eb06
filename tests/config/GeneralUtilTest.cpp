// SPDX-License-Identifier: GPL-3.0-or-later
#include "GeneralUtil.h"
#include "HelpWindow.h"
#include "QtText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Closes a modal window still open after five seconds, so that a real dialog the test failed to
// answer cannot hang the run.
class ModalGuard {
public:
    // The single-shot timer fires only while an event loop runs, such as the modal loop of a
    // message box. It closes whatever modal widget is active at that moment.
    ModalGuard() {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        timer.start(5000);
    }

private:
    // The timer is held by value, so when the guard goes out of scope the timer and its pending
    // timeout go with it.
    QTimer timer;
};

// LEX_FIXTURES_DIR is a string literal, joined at compile time with the file name.
const QString kHelpFixture = QStringLiteral(LEX_FIXTURES_DIR "/help_sample.hlp");

// ---------------------------------------------------------------- window fitting geometry

struct FitCase {
    const char* name;
    FitRequest request;
    FitResult expected;
};

// The scroll bar sizes are fixed at 17 and 16 pixels so the expected results can add them as plain
// numbers; the frame defaults to empty and autoSize to true.
FitRequest fitRequest(int sw, int sh, int ppi, int w, int h, int left, int top, bool centreH, bool centreV,
                      FitFrame frame = {}, bool autoSize = true) {
    FitRequest r;
    r.screenWidth = sw;
    r.screenHeight = sh;
    r.ppi = ppi;
    r.width = w;
    r.height = h;
    r.left = left;
    r.top = top;
    r.centreH = centreH;
    r.centreV = centreV;
    r.autoSize = autoSize;
    r.frame = frame;
    r.hScrollBarHeight = 17;
    r.vScrollBarWidth = 16;
    return r;
}

FitResult fitResult(int w, int h, int left, int top, bool autoSize, bool hBar, bool vBar, bool fitted) {
    FitResult r;
    r.width = w;
    r.height = h;
    r.left = left;
    r.top = top;
    r.autoSize = autoSize;
    r.hScrollBar = hBar;
    r.vScrollBar = vBar;
    r.fitted = fitted;
    return r;
}

TEST(ComputeFit, FollowsTheResolutionAndTheScreen) {
    // The scale factors are those the case names give: 120 ppi gives 1.25, 144 gives 1.54 and 80
    // gives 0.85. At 120 ppi, 600x400 becomes 750x500 and centres on 1024x768 at ((1024-750)/2,
    // (768-500)/2) = (137, 134). 333x201 becomes 416.25x251.25 and is cut to 416x251. A window too
    // wide for the screen gets its width capped and a 17-pixel horizontal bar added to its height:
    // 1000x300 on 800x600 gives 800x317, with top (600-317)/2 cut to 141.
    const FitCase cases[] = {
        {"96 ppi keeps the size and centres", fitRequest(1024, 768, 96, 600, 400, 10, 10, true, true),
         fitResult(600, 400, 212, 184, true, false, false, false)},
        {"96 ppi centres only what is asked", fitRequest(1024, 768, 96, 600, 400, 10, 20, true, false),
         fitResult(600, 400, 212, 20, true, false, false, false)},
        {"120 ppi scales by 1.25", fitRequest(1024, 768, 120, 600, 400, 0, 0, true, true),
         fitResult(750, 500, 137, 134, true, false, false, false)},
        {"144 ppi scales by 1.54", fitRequest(1280, 1024, 144, 600, 400, 0, 0, true, true),
         fitResult(924, 616, 178, 204, true, false, false, false)},
        {"80 ppi shrinks by 0.85", fitRequest(1024, 768, 80, 600, 400, 0, 0, false, false),
         fitResult(510, 340, 0, 0, true, false, false, false)},
        {"scaled size is cut towards zero", fitRequest(1024, 768, 120, 333, 201, 0, 0, false, false),
         fitResult(416, 251, 0, 0, true, false, false, false)},
        {"96 ppi window larger than the screen", fitRequest(800, 600, 96, 1000, 700, 50, 50, true, true),
         fitResult(800, 600, 0, 0, false, true, true, true)},
        {"96 ppi too wide only: taller by the scroll bar",
         fitRequest(800, 600, 96, 1000, 300, 50, 50, true, true),
         fitResult(800, 317, 0, 141, false, true, false, true)},
        {"96 ppi too wide, no room for the scroll bar",
         fitRequest(800, 600, 96, 1000, 590, 50, 50, true, true),
         fitResult(800, 600, 0, 0, false, true, true, true)},
        {"96 ppi too tall only: wider by the scroll bar",
         fitRequest(800, 600, 96, 300, 700, 50, 50, true, false),
         fitResult(316, 600, 242, 0, false, false, true, true)},
        {"144 ppi too wide: height from the scaled one plus a scroll bar",
         fitRequest(800, 1000, 144, 600, 400, 0, 0, true, true),
         fitResult(800, 633, 0, 183, false, true, false, true)},
        {"144 ppi too wide, not centred vertically: top moves up by half the growth",
         fitRequest(800, 1000, 144, 600, 400, 0, 300, true, false),
         fitResult(800, 633, 0, 184, false, true, false, true)},
        {"144 ppi too wide, top never goes below 0", fitRequest(800, 1000, 144, 600, 400, 0, 50, true, false),
         fitResult(800, 633, 0, 0, false, true, false, true)},
        {"144 ppi too tall", fitRequest(1200, 500, 144, 600, 400, 0, 0, true, true),
         fitResult(924, 500, 138, 0, false, false, true, true)},
        {"144 ppi larger than the screen both ways", fitRequest(800, 500, 144, 600, 400, 9, 9, true, true),
         fitResult(800, 500, 0, 0, false, true, true, true)},
        // The frame of the window manager: 1 pixel at the sides and below, a caption of 20 above.
        {"centring counts the frame", fitRequest(1024, 600, 96, 815, 141, 0, 0, true, true, {1, 20, 1, 1}),
         fitResult(815, 141, 104, 239, true, false, false, false)},
        {"a window left at the top shows its caption",
         fitRequest(1024, 600, 96, 815, 141, 0, 0, true, false, {1, 20, 1, 1}),
         fitResult(815, 141, 104, 20, true, false, false, false)},
        {"a window left outside is moved in, not cut",
         fitRequest(1024, 600, 96, 300, 200, -50, 590, false, false, {1, 20, 1, 1}),
         fitResult(300, 200, 1, 399, true, false, false, false)},
        {"only the frame makes it too tall",
         fitRequest(1024, 600, 96, 400, 590, 0, 0, true, true, {1, 20, 1, 1}),
         fitResult(416, 579, 304, 20, false, false, true, true)},
        {"only the frame makes it too wide",
         fitRequest(1024, 600, 96, 1024, 300, 0, 0, true, true, {2, 25, 2, 2}),
         fitResult(1020, 317, 2, 153, false, true, false, true)},
        {"144 ppi too wide with a frame: the caption stays on the screen",
         fitRequest(800, 1000, 144, 600, 400, 0, 50, true, false, {0, 20, 0, 0}),
         fitResult(800, 633, 0, 20, false, true, false, true)},
    };
    // With the frame {1,20,1,1}, 815x141 is 817x162 outside. Centred on 1024x600 the outer corner
    // is at (103, 219), so the client starts at (104, 239). At 144 ppi, 400 tall grows to 616 plus
    // the 17-pixel bar, 633. Uncentred, the top moves up by about half the growth from 400 (300 to
    // 184), is clamped at 0, or with a 20 caption at 20.
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case that needs fitting also expects autoSize to turn false, and those that fit
        // keep it true.
        const FitResult r = ComputeFit(c.request);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.autoSize, c.expected.autoSize);
        EXPECT_EQ(r.hScrollBar, c.expected.hScrollBar);
        EXPECT_EQ(r.vScrollBar, c.expected.vScrollBar);
        EXPECT_EQ(r.fitted, c.expected.fitted);
    }
}

// A window that fits is left at its size and centred within a pixel of the available area, with no
// scroll area added, and the call returns false. A window wider than the area makes the call
// return true and ends up inside the area.
TEST(FitFormToScreen, CentresAWindowThatFitsAndClampsOneThatDoesNot) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    QWidget small;
    small.resize(200, 100);
    EXPECT_FALSE(FitFormToScreen(&small, true, false, true));
    EXPECT_EQ(small.size(), QSize(200, 100));
    EXPECT_NEAR(small.geometry().center().x(), area.center().x(), 1);
    EXPECT_EQ(FittingScrollArea(&small), nullptr);

    QWidget wide;
    wide.resize(area.width() + 300, 100);
    EXPECT_TRUE(FitFormToScreen(&wide, true, true, true));
    EXPECT_TRUE(area.contains(wide.geometry()));
}

// A window larger than the screen is cut to it and its contents scroll: the control in its far
// corner can still be reached.
struct CutWindowCase {
    const char* name;
    bool keepsSize; // the user cannot resize it
    // Builds the window around the given contents; the contents become the window's child through
    // its layout or as the central widget.
    std::function<std::unique_ptr<QWidget>(QWidget* contents)> makeWindow;
};

// Each window holds contents 200 pixels larger than the available area both ways, with a button in
// the cell diagonally past the spacer. After fitting, the window must fit the area and a scroll
// area must hold the button. The button starts out of view and is reachable by scrolling.
TEST(FitFormToScreen, AWindowCutToTheScreenScrollsToAllItsContents) {
    const CutWindowCase cases[] = {
        {"dialog with a layout", false,
         [](QWidget* contents) {
             auto window = std::make_unique<QDialog>();
             (new QVBoxLayout(window.get()))->addWidget(contents);
             return std::unique_ptr<QWidget>(std::move(window));
         }},
        {"dialog that keeps its size", true,
         [](QWidget* contents) {
             auto window = std::make_unique<QDialog>();
             auto* layout = new QVBoxLayout(window.get());
             layout->addWidget(contents);
             // Entry 2 set to true pins the minimum size to the maximum size, which is what
             // keepsSize checks for this window.
             SetSysMenuItemState(window.get(), 2, true);
             return std::unique_ptr<QWidget>(std::move(window));
         }},
        {"main window with a menu", false,
         [](QWidget* contents) {
             auto window = std::make_unique<QMainWindow>();
             window->menuBar()->addMenu(QStringLiteral("&Exercise"));
             window->setCentralWidget(contents);
             return std::unique_ptr<QWidget>(std::move(window));
         }},
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const CutWindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The contents and all children are created with new. The layout or setCentralWidget hands
        // them to the window, and the unique_ptr frees the whole tree at the end of each case.
        auto* contents = new QWidget;
        auto* grid = new QGridLayout(contents);
        auto* spacer = new QWidget;
        spacer->setMinimumSize(area.width() + 200, area.height() + 200);
        grid->addWidget(spacer, 0, 0);
        auto* corner = new QPushButton(QStringLiteral("Corner"));
        grid->addWidget(corner, 1, 1);
        std::unique_ptr<QWidget> window = c.makeWindow(contents);

        EXPECT_TRUE(FitFormToScreen(window.get(), true, true, true));
        window->show();
        // Sizes and visible regions are checked only after the window system has shown the window,
        // since an unshown widget has no visible region.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_LE(window->width(), area.width());
        EXPECT_LE(window->height(), area.height());
        EXPECT_EQ(window->minimumSize() == window->maximumSize(), c.keepsSize);
        QScrollArea* scrollArea = FittingScrollArea(window.get());
        ASSERT_NE(scrollArea, nullptr);
        EXPECT_TRUE(scrollArea->isAncestorOf(corner));
        EXPECT_GT(scrollArea->horizontalScrollBar()->maximum(), 0);
        EXPECT_GT(scrollArea->verticalScrollBar()->maximum(), 0);
        // The corner lies beyond the viewport after fitting, so nothing of it is visible until the
        // scroll area is told to bring it into view.
        EXPECT_TRUE(corner->visibleRegion().isEmpty());
        scrollArea->ensureWidgetVisible(corner);
        EXPECT_FALSE(corner->visibleRegion().isEmpty());
    }
}

TEST(FitFormToScreen, SizesAnUnsizedWindowFromItsLayout) {
    QWidget window;
    QVBoxLayout layout(&window);
    QLabel label(QStringLiteral("A label that gives the window its width"));
    layout.addWidget(&label);
    FitFormToScreen(&window, true, true, true);
    EXPECT_GE(window.width(), label.sizeHint().width());
    // 640 is the upper bound the test puts on a window sized from its layout rather than left at a
    // default size.
    EXPECT_LT(window.width(), 640); // not the default size of an unsized window
}

// Entry 1 changes nothing. Entry 2 fixes the size so the user cannot drag it, yet the fixed size
// grows with the label when the layout is activated again. Setting entry 2 to false releases the
// fixed size.
TEST(SetSysMenuItemState, GreyedSizeKeepsTheUserFromResizingButFollowsTheContent) {
    QWidget window;
    QVBoxLayout layout(&window);
    QLabel label(QStringLiteral("Short"));
    layout.addWidget(&label);
    window.adjustSize();

    SetSysMenuItemState(&window, 1, true); // only the Size entry means anything
    EXPECT_NE(window.minimumSize(), window.maximumSize());

    SetSysMenuItemState(&window, 2, true);
    window.show();
    layout.activate();
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    const int before = window.width();
    label.setText(QStringLiteral("A much longer text after the interface language changed"));
    layout.activate();
    EXPECT_GT(window.width(), before);
    EXPECT_EQ(window.minimumSize(), window.maximumSize());

    SetSysMenuItemState(&window, 2, false);
    EXPECT_NE(window.minimumSize(), window.maximumSize());
}

TEST(PixelsPerInch, IsTheLogicalResolutionTimesTheRatioUnlessForced) {
    QWidget window;
    // Without an override the result is the logical horizontal dpi times the device pixel ratio,
    // rounded. An override of 144 applies even to a null widget, and 0 removes it.
    EXPECT_EQ(PixelsPerInch(&window), qRound(window.logicalDpiX() * window.devicePixelRatioF()));
    SetPixelsPerInchOverride(144);
    EXPECT_EQ(PixelsPerInch(&window), 144);
    EXPECT_EQ(PixelsPerInch(nullptr), 144);
    SetPixelsPerInchOverride(0);
    EXPECT_EQ(PixelsPerInch(&window), qRound(window.logicalDpiX() * window.devicePixelRatioF()));
}

// ---------------------------------------------------------------- message boxes

class MessageBoxTest : public ::testing::Test {
protected:
    // Every ShowMessageBox call is routed to this handler, which records the request and returns
    // the chosen answer. TearDown clears it and the missing-file reporter so later tests get the
    // real boxes.
    void SetUp() override {
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            requests.push_back(r);
            return answer;
        });
    }
    void TearDown() override {
        SetMessageBoxHandler({});
        SetMissingFileReporter({});
    }
    std::vector<MessageBoxRequest> requests;
    int answer = IDOK;
};

TEST_F(MessageBoxTest, PassesCaptionTextStyleBeepAndOwnerAndReturnsTheAnswer) {
    QWidget owner;
    answer = IDYES;
    // In Windows numbering, 6 is IDYES and 68 is MB_ICONINFORMATION (64) plus MB_YESNO (4). The
    // second call's style of 64 shows that MB_OK adds nothing.
    EXPECT_EQ(
        ShowMessageBox("Lexarium V1.02", "Repeat the exercise?", MB_ICONINFORMATION, MB_YESNO, &owner, true),
        6);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].caption, "Lexarium V1.02");
    EXPECT_EQ(requests[0].text, "Repeat the exercise?");
    EXPECT_EQ(requests[0].style, 68);
    EXPECT_TRUE(requests[0].beep);
    EXPECT_EQ(requests[0].owner, &owner);

    answer = IDOK;
    EXPECT_EQ(ShowMessageBox("c", "t", MB_ICONINFORMATION, MB_OK, nullptr, false), IDOK);
    EXPECT_EQ(requests[1].style, 64);
    EXPECT_FALSE(requests[1].beep);
}

// FileExistsMsg returns false for a file that does not exist. With the reporter installed, the
// warning names only the file, lower-cased and without its folder, as the expected text shows.
TEST_F(MessageBoxTest, MissingFileWarningNamesTheFileWithAWarningIcon) {
    InstallMissingFileReporter();
    QWidget owner;
    EXPECT_FALSE(FileExistsMsg("C:\\Prog\\TEXT.DB", "Lexarium", OwnerOf(&owner)));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].text, "text.db - Dosn't exists  ");
    EXPECT_EQ(requests[0].caption, "Lexarium");
    EXPECT_EQ(requests[0].style, MB_ICONWARNING | MB_OK);
    EXPECT_TRUE(requests[0].beep);
    EXPECT_EQ(requests[0].owner, &owner);

    // Without an owner or a caption the test stays silent.
    EXPECT_FALSE(FileExistsMsg("C:\\Prog\\TEXT.DB", "Lexarium", nullptr));
    // A null owner or an empty caption gives no request at all, so the count stays at one.
    EXPECT_FALSE(FileExistsMsg("C:\\Prog\\TEXT.DB", "", OwnerOf(&owner)));
    EXPECT_EQ(requests.size(), 1u);
}

// The real message box, answered by a timer that presses one of its buttons (and, should the box
// never show, a second timer ends the wait so the test cannot hang).
struct RealBoxCase {
    int extraType;
    QMessageBox::StandardButton press;
    int expected;
};

// Each case answers a real box from a zero-delay timer, which runs once ShowMessageBox's modal
// loop handles events. The callback records what the box shows and clicks the requested button, or
// rejects the box if it has no such button.
TEST(RealMessageBox, ShowsTextAndIconAndMapsTheButtons) {
    const RealBoxCase cases[] = {
        {MB_OK, QMessageBox::Ok, IDOK},
        {MB_YESNO, QMessageBox::Yes, IDYES},
        {MB_YESNO, QMessageBox::No, IDNO},
        {MB_YESNOCANCEL, QMessageBox::Cancel, IDCANCEL},
    };
    for (const RealBoxCase& c : cases) {
        QString seenText, seenTitle;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        int buttonCount = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // If no message box is active yet, the callback does nothing, and the ModalGuard ends
            // the wait after five seconds.
            if (box == nullptr)
                return;
            seenText = box->text();
            seenTitle = box->windowTitle();
            seenIcon = box->icon();
            buttonCount = int(box->buttons().size());
            if (QAbstractButton* b = box->button(c.press))
                b->click();
            else
                box->reject();
        });
        // The guard is made after the answering timer and before the box opens, so both timers are
        // pending when the modal loop starts.
        const ModalGuard guard;
        // Model text arrives on screen as the characters it spells.
        const int answer = ShowMessageBox("Lexarium", "Größe", MB_ICONWARNING, c.extraType, nullptr, false);
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(seenText, QStringLiteral("Größe"));
        EXPECT_EQ(seenTitle, QStringLiteral("Lexarium"));
        EXPECT_EQ(seenIcon, QMessageBox::Warning);
        // MB_OK expects one button, MB_YESNO two and MB_YESNOCANCEL three.
        EXPECT_EQ(buttonCount, c.extraType == MB_OK ? 1 : c.extraType == MB_YESNO ? 2 : 3);
    }
}

// While a handler is set, ShowFileDialog returns its answer and passes the request on unchanged;
// clearing the handler at the end restores the real dialog.
TEST(FileDialogSeam, TheHandlerAnswersInsteadOfARealDialog) {
    FileDialogRequest seen;
    SetFileDialogHandler([&](const FileDialogRequest& r) {
        seen = r;
        return QStringLiteral("/tmp/chosen.lang");
    });
    FileDialogRequest request;
    request.kind = FileDialogRequest::Save;
    request.title = QStringLiteral("Save Language File");
    request.defaultSuffix = QStringLiteral("lang");
    EXPECT_EQ(ShowFileDialog(request).path, QStringLiteral("/tmp/chosen.lang"));
    EXPECT_EQ(seen.kind, FileDialogRequest::Save);
    EXPECT_EQ(seen.title, QStringLiteral("Save Language File"));
    SetFileDialogHandler({});
}

// A Save dialog completes the name by the filter chosen and replaces an existing file only on
// Yes; No shows the dialog again where the user was. Every answer goes through the seams.
TEST(FileDialogSeam, ASaveNamesTheFileByItsFilterAndAsksBeforeReplacingOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto at = [&dir](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
    const QString csv = QStringLiteral("CSV (*.csv)");
    const QString kvtml = QStringLiteral("KVTML (*.kvtml)");
    const QString all = QStringLiteral("All (*)");
    for (const char* existing : {"words.csv", "old.lang"}) {
        QFile file(at(existing));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // QFile::link makes dangling.csv a symbolic link to a file that does not exist, so the
    // existence check must count the link itself.
    ASSERT_TRUE(QFile::link(at("nowhere"), at("dangling.csv")));

    const auto save = FileDialogRequest::Save;
    struct Case {
        const char* name;
        std::vector<FileDialogAnswer> dialog; // what the user gives each time the dialog shows
        std::vector<int> replies;             // the answers to the replace question
        QString askedAbout;                   // the file the question names
        QString expectedPath;                 // empty: nothing chosen
        QString expectedFilter;
        FileDialogRequest::Kind kind = save;
    };
    // words with the KVTML filter becomes words.kvtml, while list.txt keeps its own extension.
    // list.CSV matches the CSV filter regardless of case, so that filter is reported instead. With
    // no filter reported, the first one in request.filter (CSV) applies. All (*) has no extension,
    // so the default suffix lang is used.
    const Case cases[] = {
        {"no extension, the filter's", {{at("words"), kvtml}}, {}, {}, at("words.kvtml"), kvtml},
        {"an extension of the user's own stays", {{at("list.txt"), kvtml}}, {}, {}, at("list.txt"), kvtml},
        {"another filter's extension: that filter", {{at("list.CSV"), kvtml}}, {}, {}, at("list.CSV"), csv},
        {"no filter reported: the one shown first", {{at("new")}}, {}, {}, at("new.csv"), csv},
        {"a filter without extension: the default suffix",
         {{at("words"), all}},
         {},
         {},
         at("words.lang"),
         all},
        {"replaced on Yes", {{at("words"), csv}}, {IDYES}, at("words.csv"), at("words.csv"), csv},
        {"No: another name",
         {{at("words"), csv}, {at("new"), kvtml}},
         {IDNO},
         at("words.csv"),
         at("new.kvtml"),
         kvtml},
        {"No, then Cancel", {{at("words.csv"), csv}, {}}, {IDNO}, at("words.csv"), {}, {}},
        {"a dangling link is a file too",
         {{at("dangling.csv"), csv}, {}},
         {IDNO},
         at("dangling.csv"),
         {},
         {}},
        {"an open dialog asks nothing and adds nothing",
         {{at("old.lang"), csv}},
         {},
         {},
         at("old.lang"),
         csv,
         FileDialogRequest::Open},
    };
    // The dialog handler gives the scripted answers in order and then an empty answer, which
    // counts as Cancel. The message handler gives the scripted replies and then IDCANCEL, so a
    // surplus question cannot loop forever.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FileDialogRequest> shown;
        std::vector<MessageBoxRequest> asked;
        size_t nextAnswer = 0;
        size_t nextReply = 0;
        SetFileDialogHandler([&](const FileDialogRequest& r) {
            shown.push_back(r);
            return nextAnswer < c.dialog.size() ? c.dialog[nextAnswer++] : FileDialogAnswer();
        });
        SetMessageBoxHandler([&](const MessageBoxRequest& r) {
            asked.push_back(r);
            return nextReply < c.replies.size() ? c.replies[nextReply++] : int(IDCANCEL);
        });
        FileDialogRequest request;
        request.kind = c.kind;
        request.title = QStringLiteral("Export");
        request.directory = QDir::homePath();
        request.filter = csv + QStringLiteral(";;") + kvtml;
        request.defaultSuffix = QStringLiteral("lang");
        request.replaceQuestion = QStringLiteral("Replace %1?");
        const FileDialogAnswer answer = ShowFileDialog(request);
        // Both handlers capture this case's locals by reference, so they are cleared before any
        // ASSERT can leave the loop and leave them pointing at dead variables.
        SetFileDialogHandler({});
        SetMessageBoxHandler({});

        EXPECT_EQ(answer.path, c.expectedPath);
        EXPECT_EQ(answer.filter, c.expectedFilter);
        EXPECT_EQ(shown.size(), c.dialog.size());
        ASSERT_EQ(asked.size(), c.replies.size());
        if (!asked.empty()) {
            EXPECT_EQ(asked[0].caption, "Export");
            EXPECT_EQ(toQ(asked[0].text), QStringLiteral("Replace %1?").arg(c.askedAbout));
            // MB_DEFBUTTON2 makes No the default for the replace question.
            EXPECT_EQ(asked[0].style, MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2);
            EXPECT_TRUE(asked[0].beep);
        }
        if (shown.size() > 1) {
            // Shown again where the user was, with the name and the filter chosen.
            EXPECT_EQ(shown[1].directory, dir.path());
            EXPECT_EQ(QDir(shown[1].directory).filePath(shown[1].fileName), c.askedAbout);
            EXPECT_EQ(shown[1].selectedFilter, csv);
        }
    }
}

// Enter on a question whose second button is the default answers No.
TEST(RealMessageBox, TheSecondButtonCanBeTheDefault) {
    // Plain MB_YESNO makes Return answer Yes; adding MB_DEFBUTTON2 makes it answer No.
    for (const int extra : {int(MB_YESNO), MB_YESNO | MB_DEFBUTTON2}) {
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_Return);
        });
        const ModalGuard guard;
        const int answer = ShowMessageBox("Lexarium", "Replace?", MB_ICONWARNING, extra, nullptr, false);
        EXPECT_EQ(answer, extra == MB_YESNO ? IDYES : IDNO) << extra;
    }
}

// ---------------------------------------------------------------- help

TEST(HelpContextOf, WalksUpToTheNearestContextWithinTheWindow) {
    // The box's context 7 covers the check box inside it, while the button beside it falls back to
    // the window's 1. A null widget gives 0.
    QWidget window;
    SetHelpContext(&window, 1);
    QVBoxLayout layout(&window);
    QGroupBox box;
    SetHelpContext(&box, 7);
    QVBoxLayout boxLayout(&box);
    QCheckBox check;
    boxLayout.addWidget(&check);
    QPushButton button;
    layout.addWidget(&box);
    layout.addWidget(&button);

    EXPECT_EQ(HelpContextOf(&check), 7);
    EXPECT_EQ(HelpContextOf(&box), 7);
    EXPECT_EQ(HelpContextOf(&button), 1);
    EXPECT_EQ(HelpContextOf(&window), 1);
    EXPECT_EQ(HelpContextOf(nullptr), 0);

    // A dialog owned by the window does not borrow the window's help.
    QDialog dialog(&window);
    QPushButton inDialog(&dialog);
    EXPECT_EQ(HelpContextOf(&inDialog), 0);
}

class HelpTest : public ::testing::Test {
protected:
    // Each test reads the sample help file in English. TearDown clears the handler, closes any
    // help window and resets the language, so a test that switched to DE leaves no trace.
    void SetUp() override {
        SetHelpFile(kHelpFixture);
        SetHelpLanguage("EN");
    }
    void TearDown() override {
        SetHelpHandler({});
        CloseHelp();
        SetHelpLanguage("EN");
    }
    void recordTopics() {
        SetHelpHandler([this](const QString& topic) { topics.push_back(topic); });
    }
    // Finds the help window among the top-level widgets; null means none exists.
    static THelpWindow* helpWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<THelpWindow*>(w))
                return h;
        return nullptr;
    }
    std::vector<QString> topics;
};

// In the sample file, context 4 names "Edit/New Lesson" and 1 names "Inhalt". The unknown context
// 99 reaches the handler as an empty topic, and with a handler set no help window is made.
TEST_F(HelpTest, TopicsAndContextsReachTheHandler) {
    recordTopics();
    OpenHelpTopic(QStringLiteral("Hauptfenster"));
    OpenHelpContext(4);
    OpenHelpContext(1);
    OpenHelpContext(99);
    EXPECT_EQ(topics, (std::vector<QString>{QStringLiteral("Hauptfenster"), QStringLiteral("Edit/New Lesson"),
                                            QStringLiteral("Inhalt"), QString()}));
    EXPECT_EQ(helpWindow(), nullptr);
}

// F1 on the check box uses the group box's context 7 ("Hauptfenster"), and F1 on the button uses
// the window's 1 ("Inhalt").
TEST_F(HelpTest, F1OpensTheContextOfTheFocusedControl) {
    recordTopics();
    InstallHelpKey();
    QWidget window;
    SetHelpContext(&window, 1);
    QVBoxLayout layout(&window);
    QGroupBox box;
    SetHelpContext(&box, 7);
    QVBoxLayout boxLayout(&box);
    QCheckBox check;
    boxLayout.addWidget(&check);
    QPushButton button;
    layout.addWidget(&box);
    layout.addWidget(&button);
    window.show();
    QApplication::setActiveWindow(&window);

    check.setFocus();
    QTest::keyClick(&check, Qt::Key_F1);
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_F1);
    EXPECT_EQ(topics, (std::vector<QString>{QStringLiteral("Hauptfenster"), QStringLiteral("Inhalt")}));
}

// F1 on Contents gives its own context 1. Plain has no context, and the expected "Inhalt" is that
// of Contents above it, not the window's 4, which would give "Edit/New Lesson".
TEST_F(HelpTest, F1OnAMenuEntryUsesItsContextOrTheOneAbove) {
    recordTopics();
    InstallHelpKey();
    QWidget window;
    SetHelpContext(&window, 4);
    window.show();
    QApplication::setActiveWindow(&window);
    QMenu menu(&window);
    QAction general(QStringLiteral("General"));
    QAction contents(QStringLiteral("Contents"));
    QAction plain(QStringLiteral("Plain"));
    SetHelpContext(&general, 7);
    SetHelpContext(&contents, 1);
    menu.addAction(&general);
    menu.addAction(&contents);
    menu.addAction(&plain);
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));

    menu.setActiveAction(&contents);
    QTest::keyClick(&menu, Qt::Key_F1);
    menu.setActiveAction(&plain);
    QTest::keyClick(&menu, Qt::Key_F1);
    menu.close();
    EXPECT_EQ(topics, (std::vector<QString>{QStringLiteral("Inhalt"), QStringLiteral("Inhalt")}));
}

// Switching to DE reloads the open page as the ":DE" topic where the file has one. Context 4 has
// no German page, so its English topic is shown.
TEST_F(HelpTest, WindowShowsTheTopicAndItsGermanVersion) {
    OpenHelpTopic(QStringLiteral("Hauptfenster"));
    THelpWindow* window = helpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->CurrentTopic(), QStringLiteral("Hauptfenster"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Main window"));
    EXPECT_TRUE(window->Browser()->toPlainText().contains(QStringLiteral("Starts an exercise.")));

    // The open page follows the interface language.
    SetHelpLanguage("DE");
    EXPECT_EQ(window->CurrentTopic(), QStringLiteral("Hauptfenster:DE"));
    EXPECT_TRUE(window->Browser()->toPlainText().contains(QStringLiteral("Startet eine Übung.")));

    // Without a German version the English page is shown.
    OpenHelpContext(4);
    EXPECT_EQ(window->CurrentTopic(), QStringLiteral("Edit/New Lesson"));

    CloseHelp();
    EXPECT_EQ(helpWindow(), nullptr);
}

TEST_F(HelpTest, EscapeClosesTheWindowFromItsPage) {
    OpenHelpTopic(QStringLiteral("Inhalt"));
    THelpWindow* window = helpWindow();
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window->Browser(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

// The link uses a topic: URL. Back returns to the previous page and is disabled again once the
// history is empty.
TEST_F(HelpTest, LinksNavigateAndBackReturns) {
    OpenHelpTopic(QStringLiteral("Inhalt"));
    THelpWindow* window = helpWindow();
    ASSERT_NE(window, nullptr);
    emit window->Browser()->anchorClicked(QUrl(QStringLiteral("topic:Edit/New Lesson")));
    EXPECT_EQ(window->CurrentTopic(), QStringLiteral("Edit/New Lesson"));
    auto* back = window->findChild<QToolButton*>(QStringLiteral("btnHelpBack"));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->isEnabled());
    back->click();
    EXPECT_EQ(window->CurrentTopic(), QStringLiteral("Inhalt"));
    EXPECT_FALSE(back->isEnabled());
}

// An unknown topic, an unknown context and a missing help file each leave the current topic empty
// and show a not-found page naming what was asked for.
TEST_F(HelpTest, MissingTopicContextOrFileShowsANotFoundPage) {
    OpenHelpTopic(QStringLiteral("No Such Topic"));
    THelpWindow* window = helpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->CurrentTopic().isEmpty());
    EXPECT_TRUE(window->Browser()->toPlainText().contains(QStringLiteral("Help topic not found")));
    EXPECT_TRUE(window->Browser()->toPlainText().contains(QStringLiteral("No Such Topic")));

    OpenHelpContext(99);
    EXPECT_TRUE(window->CurrentTopic().isEmpty());
    EXPECT_TRUE(window->Browser()->toPlainText().contains(QStringLiteral("#99")));

    SetHelpFile(QStringLiteral("/nonexistent/Lexarium.Hlp"));
    OpenHelpTopic(QStringLiteral("Inhalt"));
    EXPECT_TRUE(window->CurrentTopic().isEmpty());
    EXPECT_TRUE(window->Browser()->toPlainText().contains(QStringLiteral("was not found")));
}

// Help opened from a modal dialog (the settings, the lesson editor) takes the user's clicks beside
// the dialog, and stays open when the dialog closes.
TEST_F(HelpTest, HelpFromAModalDialogTakesInputAndOutlivesIt) {
    OpenHelpTopic(QStringLiteral("Hauptfenster")); // open before the dialog, as from the main window
    QWidget mainWindow;
    mainWindow.show();
    {
        QDialog outer(&mainWindow);
        outer.setWindowModality(Qt::ApplicationModal);
        outer.show();
        QDialog inner(&outer); // the lesson editor over the exercise editor
        inner.setWindowModality(Qt::ApplicationModal);
        inner.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &inner);

        OpenHelpTopic(QStringLiteral("Edit/New Lesson"));
        THelpWindow* window = helpWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->CurrentTopic(), QStringLiteral("Edit/New Lesson"));

        // A click on its Contents button arrives as the window system delivers it, where modality
        // is enforced.
        auto* contents = window->findChild<QToolButton*>(QStringLiteral("btnHelpContents"));
        ASSERT_NE(contents, nullptr);
        // The click point is the button's centre in window coordinates, so the same point can be
        // clicked again after the page changes.
        const QPoint at = contents->mapTo(window, contents->rect().center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_EQ(window->CurrentTopic(), QStringLiteral("Inhalt"));

        inner.close();
        ASSERT_EQ(helpWindow(), window);
        EXPECT_TRUE(window->isVisible());
        // Leaving the Contents page first makes the second click's result prove that the window
        // still takes input with only the outer dialog open.
        emit window->Browser()->anchorClicked(QUrl(QStringLiteral("topic:Hauptfenster")));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_EQ(window->CurrentTopic(), QStringLiteral("Inhalt")) << "usable beside the outer dialog";
    }
    THelpWindow* window = helpWindow();
    ASSERT_NE(window, nullptr) << "the help window outlives the dialogs";
    EXPECT_TRUE(window->isVisible());
    // A null parent is what lets the window outlive the dialogs it was opened from.
    EXPECT_EQ(window->parentWidget(), nullptr);
}

// The help opens wholly inside the free area of the screen, no larger than it, also where an
// earlier showing was left partly off the screen; where the user moved it on the screen it stays.
TEST_F(HelpTest, TheWindowOpensInsideTheScreen) {
    QWidget mainWindow;
    mainWindow.show();
    const QRect area = mainWindow.screen()->availableGeometry();
    OpenHelpTopic(QStringLiteral("Hauptfenster"));
    THelpWindow* window = helpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(area.contains(window->frameGeometry())) << "opened inside";
    EXPECT_LT(window->height(), area.height());

    window->move(area.right() - 100, area.bottom() - 100);
    window->close();
    OpenHelpTopic(QStringLiteral("Inhalt"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(area.contains(window->frameGeometry())) << "placed again, inside";

    const QPoint moved = window->pos() + QPoint(5, 5);
    window->move(moved);
    window->close();
    OpenHelpTopic(QStringLiteral("Hauptfenster"));
    EXPECT_EQ(window->pos(), moved) << "where the user put it";
}

TEST(HelpWindowPlace, TheFrameAndCaptionStayInsideTheArea) {
    THelpWindow window;
    const QRect area(100, 50, 1200, 700);
    const QMargins frame(4, 30, 4, 4);
    window.PlaceInside(area, frame);
    const QRect outer = window.geometry().marginsAdded(frame);
    EXPECT_TRUE(area.contains(outer)) << outer.top() << " " << outer.bottom();
    // The outer height may be at most nine tenths of the area plus the frame, e.g. 630 + 34 = 664
    // for a 700-high area.
    EXPECT_LE(outer.height(), area.height() * 9 / 10 + frame.top() + frame.bottom());
    // Centred in the area.
    EXPECT_LE(std::abs(outer.center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(outer.center().y() - area.center().y()), 1);

    // A second screen to the right of the first.
    const QRect second(1920, 0, 1280, 1024);
    window.PlaceInside(second, frame);
    EXPECT_TRUE(second.contains(window.geometry().marginsAdded(frame)));
}

// The message box is wide enough for its caption beside the title bar's picture and buttons, so
// the window manager does not cut it ("Im...st").
TEST(RealMessageBox, TheCaptionFitsInTheTitleBar) {
    const QString caption = QStringLiteral("Import a word list – English - German");
    int width = 0;
    int needed = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        // The needed width is the bold title-bar font's width of the caption plus four title-bar
        // heights, room for the picture and buttons beside it.
        QFont title = QApplication::font("QMdiSubWindowTitleBar");
        title.setBold(true);
        needed = QFontMetrics(title).horizontalAdvance(caption) +
                 4 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
        width = box->width();
        box->accept();
    });
    const ModalGuard guard;
    ShowMessageBox(fromQ(caption), "2 pairs added.", MB_ICONINFORMATION, MB_OK, nullptr, false);
    EXPECT_GT(needed, 0);
    EXPECT_GE(width, needed);
}

// Every window's hints stay as long as the program asks, not only the main window's; a control
// that chose its own time keeps it.
TEST(HintHidePause, AppliesToTheHintsOfEveryWindow) {
    // The dialog holds a button with a hint, a button with its own 2000 ms duration, and a group
    // box whose hint covers the label inside it.
    QDialog dialog;
    QVBoxLayout layout(&dialog);
    QPushButton plain(QStringLiteral("Save"));
    plain.setToolTip(QStringLiteral("Saves the settings"));
    QPushButton ownTime(QStringLiteral("Close"));
    ownTime.setToolTip(QStringLiteral("Closes the dialog"));
    ownTime.setToolTipDuration(2000);
    QGroupBox box;
    box.setToolTip(QStringLiteral("The box's hint"));
    QVBoxLayout boxLayout(&box);
    QLabel inside(QStringLiteral("label"));
    boxLayout.addWidget(&inside);
    layout.addWidget(&plain);
    layout.addWidget(&ownTime);
    layout.addWidget(&box);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    SetHintHidePause(5000);
    const auto hover = [](QWidget* w) {
        // A ToolTip help event sent straight to the widget stands in for hovering; the pause set
        // before it is applied when the hint shows.
        QHelpEvent event(QEvent::ToolTip, w->rect().center(), w->mapToGlobal(w->rect().center()));
        QApplication::sendEvent(w, &event);
    };
    hover(&plain);
    EXPECT_EQ(plain.toolTipDuration(), 5000);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Saves the settings"));
    hover(&ownTime);
    EXPECT_EQ(ownTime.toolTipDuration(), 2000);
    // The label has no hint, so the box's hint is shown. The box gets the 5000 ms pause, while the
    // label keeps -1, Qt's default duration.
    hover(&inside); // a control without a hint shows the hint of the box around it
    EXPECT_EQ(box.toolTipDuration(), 5000);
    EXPECT_EQ(inside.toolTipDuration(), -1);
    QToolTip::hideText();
}

TEST(HelpFile, ReadsWindowsLineEndsAndKeepsBodiesApart) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crlf.hlp"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file uses "\r\n" line ends throughout, with a contexts section followed by an English
    // and a German topic.
    f.write("[contexts]\r\n2=Settings-Dialog\r\n[topic Settings-Dialog]\r\n<p>one</p>\r\n"
            "[topic Settings-Dialog:DE]\r\n<p>zwei</p>\r\n");
    f.close();
    THelpFile file;
    ASSERT_TRUE(file.Load(path));
    EXPECT_EQ(file.TopicOfContext(2), QStringLiteral("Settings-Dialog"));
    // The body keeps only "\n" and ends before the next topic header, so the German body is not
    // appended to it.
    EXPECT_EQ(file.Body(QStringLiteral("Settings-Dialog")), QStringLiteral("<p>one</p>\n"));
    // Resolve picks the ":DE" topic for DE and falls back to the plain topic for EN.
    EXPECT_EQ(file.Resolve(QStringLiteral("Settings-Dialog"), QStringLiteral("DE")),
              QStringLiteral("Settings-Dialog:DE"));
    EXPECT_EQ(file.Resolve(QStringLiteral("Settings-Dialog"), QStringLiteral("EN")),
              QStringLiteral("Settings-Dialog"));
    EXPECT_FALSE(THelpFile().Load(dir.filePath(QStringLiteral("missing.hlp"))));
}

} // namespace
