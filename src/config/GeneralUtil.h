// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Message boxes, file dialogs, help, window fitting and the screen resolution for every window
// of the program. Every modal interaction goes through a replaceable handler so that tests can
// script the answer and never block on a real dialog.

#include "FileUtil.h"
#include "HelpWindow.h"

#include <QString>
#include <QWidget>

class QDialog;
#include <functional>
#include <string>

class QAction;
class QScrollArea;

// Message box styles and answers, with the values of the classic message box.
enum MessageBoxStyle : int {
    MB_OK = 0,
    MB_YESNOCANCEL = 3,
    MB_YESNO = 4,
    MB_ICONWARNING = 48,
    MB_ICONINFORMATION = 64,
    // The second button (No) is the default: Enter never confirms what cannot be undone.
    MB_DEFBUTTON2 = 256,
};
enum MessageBoxAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct MessageBoxRequest {
    std::string caption; // Windows-1252 bytes, as all model text
    std::string text;
    int style = 0; // type | extra type
    bool beep = false;
    QWidget* owner = nullptr;
};
// Answers a message box: returns one of MessageBoxAnswer.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
// Installs a handler (tests); an empty handler restores the real message box.
void SetMessageBoxHandler(MessageBoxHandler handler);

// Beeps when asked, shows a modal message box with the caption, text and style, and returns
// the answer (IDYES = 6 for Yes).
int ShowMessageBox(const std::string& caption, const std::string& text, int type, int extraType,
                   QWidget* owner, bool beep);

// Connects FileExistsMsg's missing-file warning to ShowMessageBox (warning icon, OK, beep).
void InstallMissingFileReporter();
// The owner handle that the model layers pass along for a window.
inline MessageOwner OwnerOf(const QWidget* w) {
    return w;
}
// The window behind an owner handle from the model layers.
inline QWidget* WidgetOf(MessageOwner owner) {
    return const_cast<QWidget*>(static_cast<const QWidget*>(owner));
}

// File dialogs. The handler gets the request and answers with the path the user gave and the
// filter chosen, or an empty path for Cancel. A Save dialog completes the answer as the real one
// does: a name with the extension of another offered filter is taken under that filter, a name
// without an extension gets that of the chosen filter (the default suffix where the filter names
// none), and an existing file is replaced only when the user answers the replace question (a
// message box) with Yes; No shows the dialog again.
struct FileDialogRequest {
    enum Kind { Open, Save } kind = Open;
    QString title;
    QString directory;
    QString fileName;       // proposed name
    QString filter;         // in Qt form, e.g. "Language file (*.lang)"; several joined by ";;"
    QString selectedFilter; // the one shown first; empty for the first of them
    QString defaultSuffix;
    // A Save dialog asks this before it replaces a file; %1 stands for the file.
    QString replaceQuestion;
    bool mustExist = false;
    QWidget* parent = nullptr;
};
struct FileDialogAnswer {
    FileDialogAnswer() = default;
    // A path alone was chosen under the filter the dialog showed first.
    FileDialogAnswer(QString path, QString filter = {}) : path(std::move(path)), filter(std::move(filter)) {}
    QString path;
    QString filter;
};
using FileDialogHandler = std::function<FileDialogAnswer(const FileDialogRequest&)>;
void SetFileDialogHandler(FileDialogHandler handler);
FileDialogAnswer ShowFileDialog(const FileDialogRequest& request);
// The extension a filter gives a file: "kvtml" for "KVTML (*.kvtml)", empty for "All (*)".
QString FilterSuffix(const QString& filter);
// The interface text of the question asked before a file is replaced.
constexpr int kTextReplaceFile = 224;
// The folder a dialog opens in: the one remembered while it is still there, else the home folder.
QString DialogFolder(const std::string& remembered);
// The folder of a chosen file, as it is remembered.
std::string FolderOf(const QString& path);

// Help: one help file beside the program, topics by name, help contexts by number. The help
// window stays usable while a modal dialog is open: it belongs to the topmost modal window, so
// the dialog's modality does not block it, and outlives that window.
void SetHelpFile(const QString& path);
// The interface language's code ("EN", "DE", "FR"): its topics are shown where the file has them.
// The help window's own words are English or German.
void SetHelpLanguage(const std::string& code);
// The same, with the help window's own words in the language.
void SetHelpLanguage(const std::string& code, const THelpTexts& words);
void OpenHelpTopic(const QString& topic);
void OpenHelpContext(int context);
void CloseHelp();
// The help context of a widget (0 for none) and F1: the nearest enclosing widget's context.
void SetHelpContext(QWidget* widget, int context);
int HelpContextOf(const QWidget* widget);
// Menu entries carry a help context too: F1 on a highlighted entry uses it.
void SetHelpContext(QAction* action, int context);
// Makes F1 open the help of the focused control, application-wide.
void InstallHelpKey();
// Test seam: receives every topic the program asks to show instead of opening a window.
using HelpHandler = std::function<void(const QString& topic)>;
void SetHelpHandler(HelpHandler handler);

// How long a control's hint stays visible, in every window of the program; a control that sets a
// time of its own keeps it. Hints keep Qt's own time until this is called.
void SetHintHidePause(int milliseconds);

// The resolution in pixels per inch that the program's measures use: the window's logical DPI
// times its device pixel ratio (96, 120, 144 ...). Tests can force a value.
int PixelsPerInch(const QWidget* window);
void SetPixelsPerInchOverride(int ppi); // 0 switches the override off

// The pure geometry of fitting a window to the screen and resolution. The window is given by its
// inner rectangle (what Qt calls its geometry, relative to the screen's available area) and the
// frame that the window manager draws around it; the frame's top holds the caption. Everything
// is compared with the screen as the outer rectangle, so a fitted window's caption stays on the
// screen, where the user can take hold of it.
struct FitFrame {
    int left = 0, top = 0, right = 0, bottom = 0;
};
struct FitRequest {
    int screenWidth = 0, screenHeight = 0;
    int ppi = 96;
    int width = 0, height = 0, left = 0, top = 0;
    FitFrame frame;
    bool centreH = false, centreV = false, autoSize = false;
    int hScrollBarHeight = 0; // height of a horizontal scroll bar
    int vScrollBarWidth = 0;  // width of a vertical scroll bar
};
// The window's new inner rectangle and what happened to it.
struct FitResult {
    int width = 0, height = 0, left = 0, top = 0;
    bool autoSize = false;
    bool hScrollBar = false, vScrollBar = false;
    bool fitted = false; // the window had to be cut to the screen
};
FitResult ComputeFit(const FitRequest& request);

// Fits the window to the screen: keeps it, frame and caption included, inside the screen and
// centres it as asked. A window larger than the screen is cut to it and shows its contents in a
// scroll area. A Qt window is already sized for the resolution (by the device pixel ratio, or by
// its layout under a raised logical resolution), so the geometry is applied as at the standard
// resolution and never scales the window again. Returns whether the window had to be cut.
bool FitFormToScreen(QWidget* window, bool centreH, bool centreV, bool autoSize);
// The scroll area that a window cut to the screen shows its contents in; none for a window that
// fits.
class QScrollArea;
QScrollArea* FittingScrollArea(const QWidget* window);
// Greys the entry at the position of the window's system menu; position 2 (Size) greyed
// makes the window keep its size.
void SetSysMenuItemState(QWidget* window, int position, bool greyed);

// Runs a modal dialog and then gives the window it belongs to the focus back. A window manager
// need not do that itself when the dialog closed from a box of its own, and the keys would then
// go nowhere until the learner clicks.
int RunDialog(QDialog& dialog);
