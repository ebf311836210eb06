// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pieces the editor dialogs share: the flat picture buttons with their keys and hints, the
// pictures beside the program and the look of their group captions.

#include <QAbstractButton>
#include <QIcon>
#include <QKeySequence>
#include <QString>
#include <QStyle>
#include <QToolButton>
#include <functional>
#include <string>

// The picture appDir/pictures/<name>.png with its @2x form, and <name>_disabled.png for the
// greyed state when there is one (see Pictures.h). A missing picture gives the style's standard icon instead,
// so a damaged installation still shows usable buttons.
QIcon EditorPicture(const std::string& appDir, const QString& name, QStyle::StandardPixmap fallback);

// A flat button that shows only its picture; its hint is set with the interface texts.
QToolButton* MakeImageButton(QWidget* parent, const char* objectName, const std::string& appDir,
                             const QString& picture, QStyle::StandardPixmap fallback);

// The first n characters of a text as the reader sees them: a letter with its combining
// accents, a syllable, an emoji with its joiners count as one and are never cut apart.
QString FirstCharacters(const QString& text, int n);
// The number of characters of a text, counted as FirstCharacters counts them.
int CharacterCount(const QString& text);

// Runs the action when the key is pressed while the focus is in the scope: anywhere in its window
// with Qt::WindowShortcut, only in the scope itself with Qt::WidgetShortcut (Enter and Delete
// in a list, which the text fields of the window need for themselves).
void AddKey(QWidget* scope, const QKeySequence& key, Qt::ShortcutContext context,
            std::function<void()> action);
// A key that clicks the button, while the button can be used; its hint names the key.
void AddButtonKey(QAbstractButton* button, const QKeySequence& key, QWidget* scope,
                  Qt::ShortcutContext context);
// Names in the button's hint a key that something else makes run it (Escape and F1).
void NameButtonKey(QAbstractButton* button, const QKeySequence& key);
// The hint, followed by the key that runs the button as the interface language names it:
// "Add a new pair (Ctrl+N)".
void SetButtonHint(QAbstractButton* button, const std::string& hint);

// A group caption with a blank on either side.
QString Framed(const std::string& text);

// Dialogs with a system menu and a close button, nothing else in the title bar.
inline constexpr Qt::WindowFlags kDialogFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
