// SPDX-License-Identifier: GPL-3.0-or-later
#include "GeneralUtil.h"

#include "InterfaceLanguage.h"
#include "QtText.h"
#include "HelpWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStringList>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

const char* const kHelpContextProperty = "lexHelpContext";
const char* const kFittingAreaName = "fittingScrollArea";
// The resolution at which a window's size needs no scaling.
constexpr int kStandardPpi = 96;

MessageBoxHandler gMessageBoxHandler;
FileDialogHandler gFileDialogHandler;
HelpHandler gHelpHandler;
int gPpiOverride = 0;

QString gHelpPath;
QString gHelpLanguage = QStringLiteral("EN");
THelpTexts gHelpTexts = BuiltInHelpTexts(gHelpLanguage);
THelpFile gHelpFile;
// Owned here while it has no parent; while it belongs to a modal window, that window owns it too,
// and should the window go with it, the pointer forgets it.
QPointer<THelpWindow> gHelpWindow;
bool gHelpCleanupRegistered = false;
int gHintHidePause = -1;

// The width a window needs so that the window manager shows its whole caption: the caption in a
// bold title font and, beside it, the window's picture and its three buttons, each about as wide
// as the title bar is high. Qt leaves a message box only a little room beyond the caption, and
// title bars with pictures and three buttons then cut a caption short ("Im...st").
int captionWidth(const QWidget& window, const QString& caption) {
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const int barHeight = std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window),
                                   QFontMetrics(titleFont).height() * 3 / 2);
    return QFontMetrics(titleFont).horizontalAdvance(caption) + 5 * barHeight;
}

int realMessageBox(const MessageBoxRequest& request) {
    if (request.beep)
        QApplication::beep();
    QMessageBox box(request.owner);
    box.setWindowTitle(toQ(request.caption));
    box.setText(toQ(request.text));

    switch (request.style & 0xF0) {
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case 16:
        box.setIcon(QMessageBox::Critical);
        break;
    case 32:
        box.setIcon(QMessageBox::Question);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    const int buttons = request.style & 0x0F;
    const QMessageBox::StandardButton defaultAnswer =
        (request.style & MB_DEFBUTTON2) != 0 ? QMessageBox::No : QMessageBox::Yes;
    if (buttons == MB_YESNO) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(defaultAnswer);
    } else if (buttons == MB_YESNOCANCEL) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(defaultAnswer);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // The box sizes itself from the minimum of its layout, which it builds anew as the icon is set:
    // a strut across the finished layout keeps the caption whole.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(captionWidth(box, box.windowTitle()), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    RunDialog(box);
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Ok:
        return IDOK;
    default:
        // Closed without a button: the answer that changes least.
        return buttons == MB_YESNOCANCEL ? IDCANCEL : buttons == MB_YESNO ? IDNO : IDOK;
    }
}

// The name as the user typed it and the filter chosen: the extension and the replace question
// are left to ShowFileDialog, which asks them of the test seam's answers too.
FileDialogAnswer realFileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(request.parent, request.title, request.directory, request.filter);
    // The widget-based dialog works on every platform, the offscreen one included.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (request.kind == FileDialogRequest::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        if (!request.defaultSuffix.isEmpty())
            dialog.setDefaultSuffix(request.defaultSuffix);
    }
    if (!request.selectedFilter.isEmpty())
        dialog.selectNameFilter(request.selectedFilter);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {dialog.selectedFiles().constFirst(), dialog.selectedNameFilter()};
}

QString firstFilter(const QString& filters) {
    return filters.section(QStringLiteral(";;"), 0, 0);
}

// The extensions a filter names: "csv" and "txt" for "Lists (*.csv *.txt)".
QStringList filterSuffixes(const QString& filter) {
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^ )*?]+)"));
    QStringList suffixes;
    for (const QRegularExpressionMatch& match : pattern.globalMatch(filter.section(QLatin1Char('('), 1)))
        suffixes << match.captured(1);
    return suffixes;
}

// A name typed with the extension of another of the offered filters is saved under that one, so
// that the file's name and its contents agree.
QString filterOfName(const QString& path, const QString& chosen, const QString& filters) {
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty() || filterSuffixes(chosen).contains(suffix, Qt::CaseInsensitive))
        return chosen;
    for (const QString& filter : filters.split(QStringLiteral(";;")))
        if (filterSuffixes(filter).contains(suffix, Qt::CaseInsensitive))
            return filter;
    return chosen;
}

// A file name without an extension gets the one of the filter it was saved under.
QString withSuffix(const QString& path, const QString& filter, const QString& defaultSuffix) {
    if (!QFileInfo(path).suffix().isEmpty())
        return path;
    const QString suffix = FilterSuffix(filter);
    const QString added = suffix.isEmpty() ? defaultSuffix : suffix;
    return added.isEmpty() ? path : path + QLatin1Char('.') + added;
}

// A dangling link counts as a file too: writing through it would create its target.
bool fileIsThere(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

void loadHelpFileIfNeeded() {
    if (!gHelpFile.IsLoaded() || gHelpFile.Path() != gHelpPath)
        gHelpFile.Load(gHelpPath);
}

// The modal window that is left when the given one goes: the topmost other one, or the nearest
// modal window the leaving one belongs to, or none.
QWidget* modalBeneath(const QWidget* leaving) {
    QWidget* top = QApplication::activeModalWidget();
    if (top != leaving)
        return top;
    for (QWidget* w = leaving->parentWidget(); w != nullptr; w = w->parentWidget())
        if (w->isWindow() && w->isModal() && w->isVisible())
            return w;
    return nullptr;
}

void attachHelpTo(QWidget* owner);

// Hands the help window on when the modal window it belongs to closes, so that it outlives it.
class HelpOwnerWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && gHelpWindow && gHelpWindow->parent() == watched)
            attachHelpTo(modalBeneath(static_cast<QWidget*>(watched)));
        return false;
    }
};

HelpOwnerWatch gHelpOwnerWatch;

// A modal window blocks input to every window outside its own family. The help window therefore
// joins the family of the modal window as a window of its own: the user reads, scrolls and clicks
// it beside the dialog. Without a modal window it stands alone.
void attachHelpTo(QWidget* owner) {
    THelpWindow* help = gHelpWindow.data();
    QWidget* const former = help->parentWidget();
    if (former == owner)
        return;
    if (former != nullptr)
        former->removeEventFilter(&gHelpOwnerWatch);
    const bool shown = help->isVisible();
    const QRect geometry = help->geometry();
    help->setParent(owner, help->windowFlags() | Qt::Window);
    if (owner != nullptr)
        owner->installEventFilter(&gHelpOwnerWatch);
    if (shown) {
        help->setGeometry(geometry);
        help->show();
    }
}

THelpWindow& helpWindow() {
    if (!gHelpWindow) {
        gHelpWindow = new THelpWindow;
        // The window must go while the application object still exists.
        if (!gHelpCleanupRegistered) {
            qAddPostRoutine([] { delete gHelpWindow.data(); });
            gHelpCleanupRegistered = true;
        }
    }
    gHelpWindow->SetHelp(gHelpFile, gHelpLanguage, gHelpTexts);
    return *gHelpWindow;
}

FitFrame windowFrame(const QWidget* window);

// The screen of the window the help is asked from: the active one, else the modal window the help
// belongs to, else any shown window of the program.
const QScreen* screenAskingForHelp(const THelpWindow& help) {
    std::vector<const QWidget*> candidates = {QApplication::activeWindow(), help.parentWidget()};
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            candidates.push_back(w);
    for (const QWidget* w : candidates)
        if (w != nullptr && w != &help && w->screen() != nullptr)
            return w->screen();
    return QGuiApplication::primaryScreen();
}

void raiseHelpWindow(THelpWindow& window) {
    attachHelpTo(QApplication::activeModalWidget());
    // Left to the window manager, the help would open beside or centred on the window below it,
    // partly off the screen when that window stands low.
    if (!window.isVisible())
        if (const QScreen* screen = screenAskingForHelp(window)) {
            const FitFrame frame = windowFrame(&window);
            window.PlaceInside(screen->availableGeometry(),
                               QMargins(frame.left, frame.top, frame.right, frame.bottom));
        }
    window.show();
    window.raise();
    window.activateWindow();
}

int contextOfAction(const QAction* action) {
    return action != nullptr ? action->property(kHelpContextProperty).toInt() : 0;
}

// F1 on an open menu: the highlighted entry's context, else that of an entry above it, else the
// active window's.
int menuHelpContext(const QMenu* menu) {
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = actions.indexOf(menu->activeAction()); i >= 0; --i)
        if (const int context = contextOfAction(actions[i]))
            return context;
    return HelpContextOf(QApplication::activeWindow());
}

class HelpKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->isAutoRepeat())
            return false;
        int context = 0;
        if (const auto* menu = qobject_cast<const QMenu*>(QApplication::activePopupWidget()))
            context = menuHelpContext(menu);
        else if (const QWidget* focus = QApplication::focusWidget())
            context = HelpContextOf(focus);
        else
            context = HelpContextOf(QApplication::activeWindow());
        if (context == 0)
            context = HelpContextOf(static_cast<QWidget*>(watched));
        if (context == 0)
            return false;
        OpenHelpContext(context);
        return true;
    }
};

std::unique_ptr<HelpKeyFilter> gHelpKeyFilter;

// Gives every hint about to show the program's time, unless its control chose one of its own.
class HintPauseFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->toolTipDuration() < 0 && !widget->toolTip().isEmpty())
                widget->setToolTipDuration(gHintHidePause);
        }
        return false;
    }
};

std::unique_ptr<HintPauseFilter> gHintPauseFilter;

// The frame that the window manager draws around a window. A shown window has its own; before
// that the frame of another shown window of the program stands for it (the window manager frames
// them alike); with no window shown yet, the style's caption and frame give an estimate, where
// the platform draws frames at all.
FitFrame windowFrame(const QWidget* window) {
    // Only a shown window that the window manager has framed tells its frame; one that is still
    // being mapped can report an outer rectangle that does not surround the inner one yet.
    const auto frameOf = [](const QWidget* w) -> std::optional<FitFrame> {
        if (!w->isVisible())
            return std::nullopt;
        const QRect outer = w->frameGeometry();
        const QRect inner = w->geometry();
        const FitFrame f{inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom()};
        if (outer == inner || f.left < 0 || f.top < 0 || f.right < 0 || f.bottom < 0)
            return std::nullopt;
        return f;
    };
    if (const std::optional<FitFrame> own = frameOf(window))
        return *own;
    if (const QWidget* active = QApplication::activeWindow())
        if (const std::optional<FitFrame> f = frameOf(active))
            return *f;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (const std::optional<FitFrame> f = w != window ? frameOf(w) : std::nullopt)
            return *f;
    // Without a window manager (offscreen, on the bare frame buffer) no frame is ever drawn.
    static const QStringList kFramelessPlatforms{QStringLiteral("offscreen"), QStringLiteral("minimal"),
                                                 QStringLiteral("linuxfb"), QStringLiteral("eglfs"),
                                                 QStringLiteral("vnc")};
    if (kFramelessPlatforms.contains(QGuiApplication::platformName()))
        return FitFrame{};
    const QStyle* style = window->style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    return FitFrame{border, style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window) + border, border,
                    border};
}

// A window cut to the screen shows its contents in a scroll area that fills it, so that every part
// of them can still be reached. A main window keeps its menu bar above the scroll area. Returns
// whether the window keeps the size it is given (its layout fixed its size before).
bool putContentsIntoScrollArea(QWidget* window) {
    // Fitted once more: the contents are in place, and a window whose size was fixed stays so.
    if (window->findChild<QScrollArea*>(kFittingAreaName, Qt::FindDirectChildrenOnly) != nullptr)
        return window->minimumSize() == window->maximumSize();
    auto* scrollArea = new QScrollArea;
    scrollArea->setObjectName(kFittingAreaName);
    // Tab goes to the controls inside; the area itself is no stop of its own, and it scrolls to
    // the control that takes the focus.
    scrollArea->setFocusPolicy(Qt::NoFocus);
    scrollArea->setWidgetResizable(true);
    scrollArea->setFrameShape(QFrame::NoFrame);
    if (auto* mainWindow = qobject_cast<QMainWindow*>(window)) {
        if (QWidget* central = mainWindow->takeCentralWidget())
            scrollArea->setWidget(central);
        mainWindow->setCentralWidget(scrollArea);
        // The window's minimum is the menu bar's and the scroll area's now, no longer the contents'.
        mainWindow->layout()->activate();
        return false;
    }
    auto* contents = new QWidget;
    bool fixedSize = false;
    if (QLayout* layout = window->layout()) {
        fixedSize = layout->sizeConstraint() == QLayout::SetFixedSize;
        // Takes the layout along with the widgets it arranges.
        contents->setLayout(layout);
    }
    // Controls placed by hand go along where they stand.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const bool hidden = child->isHidden();
        child->setParent(contents);
        child->setHidden(hidden);
    }
    if (contents->layout() == nullptr)
        contents->setMinimumSize(window->size());
    scrollArea->setWidget(contents);
    // A layout that fixed the window's size fixed its maximum too.
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* windowLayout = new QVBoxLayout(window);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(scrollArea);
    windowLayout->activate();
    return fixedSize;
}

} // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
    gMessageBoxHandler = std::move(handler);
}

int ShowMessageBox(const std::string& caption, const std::string& text, int type, int extraType,
                   QWidget* owner, bool beep) {
    const MessageBoxRequest request{caption, text, type | extraType, beep, owner};
    return gMessageBoxHandler ? gMessageBoxHandler(request) : realMessageBox(request);
}

void InstallMissingFileReporter() {
    SetMissingFileReporter([](const std::string& caption, const std::string& text, MessageOwner owner) {
        ShowMessageBox(caption, text, MB_ICONWARNING, MB_OK, WidgetOf(owner), true);
    });
}

void SetFileDialogHandler(FileDialogHandler handler) {
    gFileDialogHandler = std::move(handler);
}

FileDialogAnswer ShowFileDialog(const FileDialogRequest& request) {
    FileDialogRequest shown = request;
    for (;;) {
        FileDialogAnswer answer = gFileDialogHandler ? gFileDialogHandler(shown) : realFileDialog(shown);
        if (answer.path.isEmpty())
            return {};
        if (answer.filter.isEmpty())
            answer.filter = shown.selectedFilter.isEmpty() ? firstFilter(shown.filter) : shown.selectedFilter;
        if (shown.kind != FileDialogRequest::Save)
            return answer;
        answer.filter = filterOfName(answer.path, answer.filter, shown.filter);
        answer.path = withSuffix(answer.path, answer.filter, shown.defaultSuffix);
        if (!fileIsThere(answer.path))
            return answer;
        const QString question = shown.replaceQuestion.arg(Isolated(QDir::toNativeSeparators(answer.path)));
        if (ShowMessageBox(fromQ(shown.title), fromQ(question), MB_ICONWARNING, MB_YESNO | MB_DEFBUTTON2,
                           shown.parent, true) == IDYES)
            return answer;
        // No: the dialog again, where the user was, to choose another name.
        const QFileInfo chosen(answer.path);
        shown.directory = chosen.absolutePath();
        shown.fileName = chosen.fileName();
        shown.selectedFilter = answer.filter;
    }
}

QString DialogFolder(const std::string& remembered) {
    const QString folder = toQ(remembered);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

std::string FolderOf(const QString& path) {
    return fromQ(QFileInfo(path).absolutePath());
}

QString FilterSuffix(const QString& filter) {
    const QStringList suffixes = filterSuffixes(filter);
    return suffixes.isEmpty() ? QString() : suffixes.constFirst();
}

void SetHelpFile(const QString& path) {
    gHelpPath = path;
    gHelpFile.Load(path);
}

void SetHelpLanguage(const std::string& code) {
    SetHelpLanguage(code, BuiltInHelpTexts(toQ(code)));
}

void SetHelpLanguage(const std::string& code, const THelpTexts& words) {
    gHelpLanguage = toQ(code);
    gHelpTexts = words;
    if (gHelpWindow)
        gHelpWindow->SetHelp(gHelpFile, gHelpLanguage, gHelpTexts);
}

void OpenHelpTopic(const QString& topic) {
    if (gHelpHandler) {
        gHelpHandler(topic);
        return;
    }
    loadHelpFileIfNeeded();
    THelpWindow& window = helpWindow();
    window.ShowTopic(topic);
    raiseHelpWindow(window);
}

void OpenHelpContext(int context) {
    loadHelpFileIfNeeded();
    const QString topic = gHelpFile.TopicOfContext(context);
    if (gHelpHandler) {
        gHelpHandler(topic);
        return;
    }
    THelpWindow& window = helpWindow();
    window.ShowContext(context);
    raiseHelpWindow(window);
}

void CloseHelp() {
    delete gHelpWindow.data();
}

void SetHelpContext(QWidget* widget, int context) {
    widget->setProperty(kHelpContextProperty, context);
}

void SetHelpContext(QAction* action, int context) {
    action->setProperty(kHelpContextProperty, context);
}

int HelpContextOf(const QWidget* widget) {
    // The walk stays inside one window: a dialog's controls never borrow the main window's help.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (const int context = w->property(kHelpContextProperty).toInt())
            return context;
        if (w->isWindow())
            break;
    }
    return 0;
}

void InstallHelpKey() {
    if (gHelpKeyFilter)
        return;
    gHelpKeyFilter = std::make_unique<HelpKeyFilter>();
    QCoreApplication::instance()->installEventFilter(gHelpKeyFilter.get());
    qAddPostRoutine([] { gHelpKeyFilter.reset(); });
}

void SetHelpHandler(HelpHandler handler) {
    gHelpHandler = std::move(handler);
}

void SetHintHidePause(int milliseconds) {
    gHintHidePause = milliseconds;
    if (gHintPauseFilter)
        return;
    gHintPauseFilter = std::make_unique<HintPauseFilter>();
    QCoreApplication::instance()->installEventFilter(gHintPauseFilter.get());
    qAddPostRoutine([] { gHintPauseFilter.reset(); });
}

int PixelsPerInch(const QWidget* window) {
    if (gPpiOverride > 0)
        return gPpiOverride;
    if (window != nullptr)
        return int(std::lround(window->logicalDpiX() * window->devicePixelRatioF()));
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? int(std::lround(screen->logicalDotsPerInchX() * screen->devicePixelRatio()))
                             : 96;
}

void SetPixelsPerInchOverride(int ppi) {
    gPpiOverride = std::max(ppi, 0);
}

FitResult ComputeFit(const FitRequest& rq) {
    FitResult r;
    r.width = rq.width;
    r.height = rq.height;
    r.left = rq.left;
    r.top = rq.top;
    r.autoSize = rq.autoSize;
    bool centreH = rq.centreH;
    bool centreV = rq.centreV;
    const int sw = rq.screenWidth;
    const int sh = rq.screenHeight;
    const FitFrame& f = rq.frame;
    // The window's outer size, the one that must fit on the screen.
    const auto outerW = [&f](int width) { return width + f.left + f.right; };
    const auto outerH = [&f](int height) { return height + f.top + f.bottom; };

    // Whole-number arithmetic: the scale is a number of hundredths, and the cut is towards zero.
    const int scale = rq.ppi < 130 ? rq.ppi + 5 : rq.ppi + 10;
    const int scaledW = rq.width * scale / 100;
    const int scaledH = rq.height * scale / 100;

    // Cut to the screen, the frame's left edge at the screen's.
    auto fitWidth = [&] {
        r.autoSize = false;
        r.width = sw - f.left - f.right;
        r.left = f.left;
        r.hScrollBar = true;
        centreH = false;
        r.fitted = true;
    };
    // Cut to the screen less the caption, with the caption at the screen's top.
    auto fitHeight = [&] {
        r.autoSize = false;
        r.height = sh - f.top - f.bottom;
        r.top = f.top;
        r.vScrollBar = true;
        centreV = false;
        r.fitted = true;
    };
    auto setHeightFromScaled = [&] {
        r.autoSize = false;
        const int newHeight = r.hScrollBar ? scaledH + rq.hScrollBarHeight : scaledH;
        const int d = newHeight - r.height;
        r.height = newHeight;
        if (!centreV)
            r.top = std::max(f.top, r.top - d / 2);
    };

    int centreWidth = 0;
    int centreHeight = 0;
    if (rq.ppi >= 90 && rq.ppi <= 100) {
        if (sw < outerW(rq.width))
            fitWidth();
        if (sh < outerH(rq.height))
            fitHeight();
        // A scroll bar takes its room from the contents, which would then need the other bar too;
        // where the screen has room, the window grows by the bar instead.
        if (r.hScrollBar && !r.vScrollBar) {
            if (sh < outerH(r.height + rq.hScrollBarHeight))
                fitHeight();
            else
                r.height += rq.hScrollBarHeight;
        } else if (r.vScrollBar && !r.hScrollBar) {
            if (sw < outerW(r.width + rq.vScrollBarWidth))
                fitWidth();
            else
                r.width += rq.vScrollBarWidth;
        }
        centreWidth = r.width;
        centreHeight = r.height;
    } else {
        if (sw < outerW(scaledW)) {
            fitWidth();
            if (sh > outerH(scaledH))
                setHeightFromScaled();
            centreWidth = r.width;
            centreHeight = r.height;
        } else {
            r.width = scaledW;
            r.height = scaledH;
            r.autoSize = rq.autoSize;
            centreWidth = scaledW;
            centreHeight = scaledH;
        }
        if (sh < outerH(scaledH))
            fitHeight();
    }
    if (centreV)
        r.top = (sh - outerH(centreHeight)) / 2 + f.top;
    if (centreH)
        r.left = (sw - outerW(centreWidth)) / 2 + f.left;
    // A window left where it was is moved, not cut, so that its frame lies on the screen; where
    // it cannot, its caption and left edge stay in reach.
    r.left = std::max(f.left, std::min(r.left, sw - f.right - r.width));
    r.top = std::max(f.top, std::min(r.top, sh - f.bottom - r.height));
    return r;
}

bool FitFormToScreen(QWidget* window, bool centreH, bool centreV, bool autoSize) {
    window->ensurePolished();
    // A window that nobody sized yet takes the size its layout asks for.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return false;
    const QRect area = screen->availableGeometry();
    const QRect inner = window->geometry();

    FitRequest rq;
    rq.screenWidth = area.width();
    rq.screenHeight = area.height();
    // The window's size is already the resolution's: Qt scales it by the device pixel ratio,
    // and under a raised logical resolution its layout grows with the fonts and with the
    // measures the windows scale themselves. Scaling it once more would enlarge it by the
    // resolution twice, so it is fitted as a window of the standard resolution: kept on the
    // screen and centred.
    rq.ppi = kStandardPpi;
    rq.width = inner.width();
    rq.height = inner.height();
    rq.left = inner.left() - area.left();
    rq.top = inner.top() - area.top();
    rq.frame = windowFrame(window);
    rq.centreH = centreH;
    rq.centreV = centreV;
    rq.autoSize = autoSize;
    rq.hScrollBarHeight = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
    rq.vScrollBarWidth = rq.hScrollBarHeight;
    const FitResult r = ComputeFit(rq);

    const bool keepsSize = (r.hScrollBar || r.vScrollBar) && putContentsIntoScrollArea(window);
    if (r.width != rq.width || r.height != rq.height) {
        // A layout keeps the window from going below its minimum; the screen limits it from above.
        window->setMaximumSize(
            std::max(window->minimumWidth(), area.width() - rq.frame.left - rq.frame.right),
            std::max(window->minimumHeight(), area.height() - rq.frame.top - rq.frame.bottom));
    }
    // The inner rectangle is placed, so the window system draws the frame around it, on the screen.
    window->setGeometry(area.left() + r.left, area.top() + r.top, std::max(1, r.width),
                        std::max(1, r.height));
    // A window that keeps its size keeps it when cut to the screen, too.
    if (keepsSize)
        window->setFixedSize(window->size());
    return r.fitted;
}

QScrollArea* FittingScrollArea(const QWidget* window) {
    return window->findChild<QScrollArea*>(kFittingAreaName, Qt::FindDirectChildrenOnly);
}

void SetSysMenuItemState(QWidget* window, int position, bool greyed) {
    // Only the Size entry (position 2) has a meaning here: greyed, the user cannot resize the
    // window, while its layout may still adapt it to new texts.
    if (position != 2)
        return;
    QLayout* layout = window->layout();
    if (greyed) {
        if (layout != nullptr)
            layout->setSizeConstraint(QLayout::SetFixedSize);
        else
            window->setFixedSize(window->size());
    } else {
        if (layout != nullptr)
            layout->setSizeConstraint(QLayout::SetDefaultConstraint);
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

int RunDialog(QDialog& dialog) {
    const QPointer<QWidget> owner = dialog.parentWidget() != nullptr ? dialog.parentWidget()->window() : nullptr;
    const int result = dialog.exec();
    if (owner != nullptr && owner->isVisible())
        owner->activateWindow();
    return result;
}
