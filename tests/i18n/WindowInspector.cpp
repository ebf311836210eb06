// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowInspector.h"

#include "InterfaceLanguage.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QToolButton>

#include <map>

namespace {

// Gives the object name, or "(unnamed)" when it has none, followed by the class name in brackets,
// e.g. "okButton (QPushButton)", so a problem can be traced to its widget.
std::string widgetName(const QObject* widget) {
    const QString name = widget->objectName();
    return (name.isEmpty() ? std::string("(unnamed)") : name.toStdString()) + " (" +
           widget->metaObject()->className() + ")";
}

// The texts of a window whose access keys reach its widgets with Alt: buttons, group boxes,
// labels with a buddy, tabs, and the titles of its menu bar.
std::vector<std::pair<const QObject*, QString>> keyedTexts(QWidget* window) {
    // Each pair is the object that owns the key and the text carrying the mark. The window itself
    // counts as visible, and any other widget only if it is visible to the window, so hidden pages
    // and panels add no keys.
    std::vector<std::pair<const QObject*, QString>> texts;
    const auto visible = [window](const QWidget* w) { return w == window || w->isVisibleTo(window); };
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (visible(button))
            texts.emplace_back(button, button->text());
    for (QGroupBox* box : window->findChildren<QGroupBox*>())
        if (visible(box))
            texts.emplace_back(box, box->title());
    // A label's mark only acts when the label has a buddy to pass focus to, so labels without one
    // are left out.
    for (QLabel* label : window->findChildren<QLabel*>())
        if (visible(label) && label->buddy() != nullptr)
            texts.emplace_back(label, label->text());
    // Every tab of a bar is listed with the bar as its owner.
    for (QTabBar* tabs : window->findChildren<QTabBar*>())
        if (visible(tabs))
            for (int i = 0; i < tabs->count(); ++i)
                texts.emplace_back(tabs, tabs->tabText(i));
    // Menu-bar titles are collected only for a main window. A title's owner is its menu when it
    // has one, otherwise the action, so it matches the owner the menu itself reports.
    if (auto* main = qobject_cast<QMainWindow*>(window))
        for (QAction* entry : main->menuBar()->actions())
            if (entry->isVisible())
                texts.emplace_back(entry->menu() != nullptr ? static_cast<QObject*>(entry->menu()) : entry,
                                   entry->text());
    return texts;
}

// The width a push button needs for its text: what its size hint asks for, less the least width
// the style gives any button with a text, which leaves room to spare around a short one.
int textNeed(const QPushButton* button) {
    // The width is built from the contents through the style rather than read from sizeHint(). The
    // default and auto-default features are set because they change the frame the style adds
    // around the text.
    QStyleOptionButton option;
    option.initFrom(button);
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    // TextShowMnemonic measures the text as drawn, with the "&" marks left out. An icon adds its
    // own width plus 4 px of spacing.
    int width = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    return button->style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(width, 0), button).width();
}

// How far a group box's title reaches, drawn where the style draws it.
int titleEnd(const QGroupBox* box) {
    // Checkable and flat are copied because a check box pushes the label to the right and a flat
    // frame can move it.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (box->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    // QRect::right() is the last pixel inside the rectangle, so one is added to get the end. A
    // label at x 8 that is 60 wide has right() 67, and this returns 68, which is then compared
    // with the box's width.
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box).right() + 1;
}

} // namespace

// Problems read "[code] window, widget “text”: problem" and collect in the member list that every
// check appends to.
void WindowInspector::add(const std::string& name, const QWidget* widget, const QString& text,
                          const std::string& problem) {
    problems.push_back("[" + code + "] " + name + ", " + widgetName(widget) + " \u201C" + text.toStdString() +
                       "\u201D: " + problem);
}

// The three checks run one after another. Each one only appends to the list, so a problem found by
// one does not stop the others.
void WindowInspector::Inspect(QWidget* window, const std::string& name) {
    CheckDirection(window, name);
    CheckAccessKeys(window, name);
    CheckFit(window, name);
}

// The message names the direction opposite to the wanted one.
void WindowInspector::CheckDirection(QWidget* window, const std::string& name) {
    const Qt::LayoutDirection wanted = LayoutDirectionOf(code);
    if (window->layoutDirection() != wanted)
        add(name, window, window->windowTitle(),
            std::string("lays out ") + (wanted == Qt::RightToLeft ? "left to right" : "right to left"));
}

void WindowInspector::CheckAccessKeys(QWidget* window, const std::string& name) {
    // Within the window: every Alt key reaches one control.
    std::map<QString, std::pair<const QObject*, QString>> taken;
    for (const auto& [owner, text] : keyedTexts(window)) {
        // mnemonic() turns "&File" into Alt+F and gives an empty sequence for a text without a
        // mark. The key's native name, such as "Alt+F", is used as the map key.
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (key.isEmpty())
            continue;
        const QString keyName = key.toString(QKeySequence::NativeText);
        // The first owner of a key stays in the map. A later text is a clash only if its owner is
        // different, so every later clash is reported against that first owner.
        const auto [at, isNew] = taken.emplace(keyName, std::make_pair(owner, text));
        if (!isNew && at->second.first != owner)
            problems.push_back("[" + code + "] " + name + ": access key " + keyName.toStdString() + " of " +
                               widgetName(owner) + " \u201C" + text.toStdString() + "\u201D also on " +
                               widgetName(at->second.first) + " \u201C" + at->second.second.toStdString() +
                               "\u201D");
    }
    // Within each menu: every key chooses one entry.
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        // Each menu gets its own map, separate from the window's keys, and any repeat inside one
        // menu is reported, because every entry is a separate action.
        std::map<QString, QString> entries;
        for (QAction* entry : menu->actions()) {
            const QKeySequence key = QKeySequence::mnemonic(entry->text());
            if (entry->isSeparator() || key.isEmpty())
                continue;
            const QString keyName = key.toString(QKeySequence::NativeText);
            const auto [at, isNew] = entries.emplace(keyName, entry->text());
            if (!isNew)
                problems.push_back("[" + code + "] " + name + ", menu " + widgetName(menu) + " \u201C" +
                                   menu->title().toStdString() + "\u201D: access key " +
                                   keyName.toStdString() + " of \u201C" + entry->text().toStdString() +
                                   "\u201D also on \u201C" + at->second.toStdString() + "\u201D");
        }
    }
}

void WindowInspector::CheckFit(QWidget* window, const std::string& name) {
    // Widgets that are not visible to the window, or have no width yet, are skipped.
    const auto shownIn = [window](const QWidget* w) { return w->isVisibleTo(window) && w->width() > 0; };
    const auto tooNarrow = [this, &name](const QWidget* w, const QString& text, int needed, int has) {
        add(name, w, text,
            "needs " + std::to_string(needed) + " px wide, has " + std::to_string(has) + " px (text cut)");
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!shownIn(label) || label->text().isEmpty())
            continue;
        // A word-wrapped label is checked for height at its present width: if it needs 48 px at
        // 200 px wide but is 32 px high, its last lines are cut. A label that does not wrap is
        // checked for width against its minimum size hint.
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height())
                add(name, label, label->text(),
                    "needs " + std::to_string(needed) + " px high, has " + std::to_string(label->height()) +
                        " px (lines cut)");
        } else if (label->minimumSizeHint().width() > label->width()) {
            tooNarrow(label, label->text(), label->minimumSizeHint().width(), label->width());
        }
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!shownIn(button) || button->text().isEmpty())
            continue;
        // Push buttons are measured with textNeed(). Tool buttons are checked only when they show
        // text, and check boxes and radio buttons against their size hint. Any other kind of
        // button is not checked.
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            if (textNeed(push) > push->width())
                tooNarrow(push, push->text(), textNeed(push), push->width());
        } else if (auto* tool = qobject_cast<QToolButton*>(button)) {
            if (tool->toolButtonStyle() != Qt::ToolButtonIconOnly && tool->sizeHint().width() > tool->width())
                tooNarrow(tool, tool->text(), tool->sizeHint().width(), tool->width());
        } else if (qobject_cast<QCheckBox*>(button) != nullptr ||
                   qobject_cast<QRadioButton*>(button) != nullptr) {
            if (button->sizeHint().width() > button->width())
                tooNarrow(button, button->text(), button->sizeHint().width(), button->width());
        }
    }
    for (QGroupBox* box : window->findChildren<QGroupBox*>()) {
        // A group box fails when its title, drawn where the style places it, ends beyond the box's
        // width.
        if (shownIn(box) && !box->title().isEmpty() && titleEnd(box) > box->width())
            tooNarrow(box, box->title(), titleEnd(box), box->width());
    }
}
