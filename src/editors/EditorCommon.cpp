// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorCommon.h"

#include "QtText.h"
#include "Pictures.h"
#include "TextBoundaries.h"

#include <QApplication>
#include <QFile>
#include <QShortcut>

namespace {

// The key a button's hint names, kept with the button.
const char* const kHintKey = "hintKey";

} // namespace

QIcon EditorPicture(const std::string& appDir, const QString& name, QStyle::StandardPixmap fallback) {
    const QIcon icon = LoadIcon(QFile::decodeName(QByteArray::fromStdString(appDir)), name);
    return icon.isNull() ? QApplication::style()->standardIcon(fallback) : icon;
}

QToolButton* MakeImageButton(QWidget* parent, const char* objectName, const std::string& appDir,
                             const QString& picture, QStyle::StandardPixmap fallback) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(EditorPicture(appDir, picture, fallback));
    // Qt scales logical sizes by the device pixel ratio; a raised font resolution at ratio 1 has
    // to be followed by hand, or the pictures shrink beside the text.
    const int side = 24 * parent->logicalDpiX() / 96;
    button->setIconSize(QSize(side, side));
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

void AddKey(QWidget* scope, const QKeySequence& key, Qt::ShortcutContext context,
            std::function<void()> action) {
    auto* shortcut = new QShortcut(key, scope);
    shortcut->setContext(context);
    QObject::connect(shortcut, &QShortcut::activated, scope, std::move(action));
}

void AddButtonKey(QAbstractButton* button, const QKeySequence& key, QWidget* scope,
                  Qt::ShortcutContext context) {
    NameButtonKey(button, key);
    // A greyed button ignores the click, as it ignores the mouse.
    AddKey(scope, key, context, [button] { button->click(); });
}

void NameButtonKey(QAbstractButton* button, const QKeySequence& key) {
    // A button run by two keys (Enter on the keyboard and on the keypad) names the first.
    if (!button->property(kHintKey).isValid())
        button->setProperty(kHintKey, key);
}

void SetButtonHint(QAbstractButton* button, const std::string& hint) {
    const QKeySequence key = button->property(kHintKey).value<QKeySequence>();
    QString text = toQ(hint);
    if (!key.isEmpty())
        text += " (" + key.toString(QKeySequence::NativeText) + ")";
    button->setToolTip(text);
    // A button that shows only its picture is named by its hint, so that a screen reader can
    // say what it does.
    if (button->text().isEmpty())
        button->setAccessibleName(toQ(hint));
}

// Characters are counted by the same rules that step the card's writing.
QString FirstCharacters(const QString& text, int n) {
    if (n <= 0)
        return {};
    const std::string utf8 = fromQ(text);
    const std::vector<size_t> boundaries = GraphemeBoundaries(utf8);
    return size_t(n) + 1 >= boundaries.size() ? text : toQ(utf8.substr(0, boundaries[size_t(n)]));
}

int CharacterCount(const QString& text) {
    return int(GraphemeBoundaries(fromQ(text)).size()) - 1;
}

QString Framed(const std::string& text) {
    return " " + toQ(text) + " ";
}
