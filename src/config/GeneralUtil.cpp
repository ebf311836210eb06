#include "GeneralUtil.h"

#include "Cp1252Qt.h"
#include "HelpWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const char* const kHelpContextProperty = "lexHelpContext";
// The resolution at which a window's size needs no scaling.
constexpr int kStandardPpi = 96;

MessageBoxHandler gMessageBoxHandler;
FileDialogHandler gFileDialogHandler;
HelpHandler gHelpHandler;
int gPpiOverride = 0;

QString gHelpPath;
QString gHelpLanguage = QStringLiteral("EN");
THelpFile gHelpFile;
std::unique_ptr<THelpWindow> gHelpWindow;
bool gHelpCleanupRegistered = false;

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
    if (buttons == MB_YESNO) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else if (buttons == MB_YESNOCANCEL) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.exec();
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

QString realFileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(request.parent, request.title, request.directory, request.filter);
    // The widget-based dialog works on every platform, the offscreen one included.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (request.kind == FileDialogRequest::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The program overwrites the chosen file as the user asked, without a second question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void loadHelpFileIfNeeded() {
    if (!gHelpFile.IsLoaded() || gHelpFile.Path() != gHelpPath)
        gHelpFile.Load(gHelpPath);
}

THelpWindow& helpWindow() {
    if (!gHelpWindow) {
        gHelpWindow = std::make_unique<THelpWindow>();
        // The window must go while the application object still exists.
        if (!gHelpCleanupRegistered) {
            qAddPostRoutine([] { gHelpWindow.reset(); });
            gHelpCleanupRegistered = true;
        }
    }
    gHelpWindow->SetHelp(gHelpFile, gHelpLanguage);
    return *gHelpWindow;
}

void raiseHelpWindow(THelpWindow& window) {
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

QString ShowFileDialog(const FileDialogRequest& request) {
    return gFileDialogHandler ? gFileDialogHandler(request) : realFileDialog(request);
}

void SetHelpFile(const QString& path) {
    gHelpPath = path;
    gHelpFile.Load(path);
}

void SetHelpLanguage(const std::string& code) {
    gHelpLanguage = toQ(code);
    if (gHelpWindow)
        gHelpWindow->SetHelp(gHelpFile, gHelpLanguage);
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
    gHelpWindow.reset();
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

    // Whole-number arithmetic: the scale is a number of hundredths, and the cut is towards zero.
    const int scale = rq.ppi < 130 ? rq.ppi + 5 : rq.ppi + 10;
    const int scaledW = rq.width * scale / 100;
    const int scaledH = rq.height * scale / 100;

    auto fitWidth = [&] {
        r.autoSize = false;
        r.width = sw;
        r.left = 0;
        r.hScrollBar = true;
        centreH = false;
        r.fitted = true;
    };
    auto fitHeight = [&] {
        r.autoSize = false;
        r.height = sh - rq.captionHeight;
        r.top = 0;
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
            r.top = std::max(0, r.top - d / 2);
    };

    int centreWidth = 0;
    int centreHeight = 0;
    if (rq.ppi >= 90 && rq.ppi <= 100) {
        if (sw < rq.width)
            fitWidth();
        if (sh < rq.height)
            fitHeight();
        centreWidth = r.width;
        centreHeight = r.height;
    } else {
        if (sw < scaledW) {
            fitWidth();
            if (sh > scaledH)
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
        if (sh < scaledH)
            fitHeight();
    }
    if (centreV)
        r.top = (sh - centreHeight) / 2;
    if (centreH)
        r.left = (sw - centreWidth) / 2;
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
    // The outer size counts the frame once the window system has given the window one.
    const QRect frame = window->frameGeometry();
    const int frameW = frame.width() - window->width();
    const int frameH = frame.height() - window->height();

    FitRequest rq;
    rq.screenWidth = area.width();
    rq.screenHeight = area.height();
    // The window's size is already the resolution's: Qt scales it by the device pixel ratio,
    // and under a raised logical resolution its layout grows with the fonts and with the
    // measures the windows scale themselves. Scaling it once more would enlarge it by the
    // resolution twice, so it is fitted as a window of the standard resolution: kept on the
    // screen and centred.
    rq.ppi = kStandardPpi;
    rq.width = frame.width();
    rq.height = frame.height();
    rq.left = frame.left() - area.left();
    rq.top = frame.top() - area.top();
    rq.centreH = centreH;
    rq.centreV = centreV;
    rq.autoSize = autoSize;
    rq.captionHeight = frameH > 0 ? frameH : window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    rq.hScrollBarHeight = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const FitResult r = ComputeFit(rq);

    if (r.width != rq.width || r.height != rq.height) {
        // A layout keeps the window from going below its minimum; the screen limits it from above.
        window->setMaximumSize(std::max(window->minimumWidth(), area.width() - frameW),
                               std::max(window->minimumHeight(), area.height() - frameH));
        window->resize(std::max(1, r.width - frameW), std::max(1, r.height - frameH));
    }
    window->move(area.left() + r.left, area.top() + r.top);
    return r.fitted;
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
