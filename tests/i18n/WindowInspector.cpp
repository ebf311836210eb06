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
#include <QTabBar>
#include <QToolButton>

#include <map>

namespace {

// The text as it shows: an access-key mark taken out, a doubled one shown once.
QString shown(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

std::string widgetName(const QObject* widget) {
    const QString name = widget->objectName();
    return (name.isEmpty() ? std::string("(unnamed)") : name.toStdString()) + " (" +
           widget->metaObject()->className() + ")";
}

// The texts of a window whose access keys reach its widgets with Alt: buttons, group boxes,
// labels with a buddy, tabs, and the titles of its menu bar.
std::vector<std::pair<const QObject*, QString>> keyedTexts(QWidget* window) {
    std::vector<std::pair<const QObject*, QString>> texts;
    const auto visible = [window](const QWidget* w) { return w == window || w->isVisibleTo(window); };
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (visible(button))
            texts.emplace_back(button, button->text());
    for (QGroupBox* box : window->findChildren<QGroupBox*>())
        if (visible(box))
            texts.emplace_back(box, box->title());
    for (QLabel* label : window->findChildren<QLabel*>())
        if (visible(label) && label->buddy() != nullptr)
            texts.emplace_back(label, label->text());
    for (QTabBar* tabs : window->findChildren<QTabBar*>())
        if (visible(tabs))
            for (int i = 0; i < tabs->count(); ++i)
                texts.emplace_back(tabs, tabs->tabText(i));
    if (auto* main = qobject_cast<QMainWindow*>(window))
        for (QAction* entry : main->menuBar()->actions())
            if (entry->isVisible())
                texts.emplace_back(entry->menu() != nullptr ? static_cast<QObject*>(entry->menu()) : entry,
                                   entry->text());
    return texts;
}

// The room a push button gives its text: its width less the frame and margins Qt's own size
// hint adds to the text, and less its icon.
int textRoom(const QPushButton* button) {
    const QStyle* style = button->style();
    int room = button->width() - 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                                      style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
    if (!button->icon().isNull())
        room -= button->iconSize().width() + 4;
    return room;
}

} // namespace

void WindowInspector::add(const std::string& name, const QWidget* widget, const QString& text,
                          const std::string& problem) {
    problems.push_back("[" + code + "] " + name + ", " + widgetName(widget) + " \u201C" + text.toStdString() +
                       "\u201D: " + problem);
}

void WindowInspector::Inspect(QWidget* window, const std::string& name) {
    CheckDirection(window, name);
    CheckAccessKeys(window, name);
    CheckFit(window, name);
}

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
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (key.isEmpty())
            continue;
        const QString keyName = key.toString(QKeySequence::NativeText);
        const auto [at, isNew] = taken.emplace(keyName, std::make_pair(owner, text));
        if (!isNew && at->second.first != owner)
            problems.push_back("[" + code + "] " + name + ": access key " + keyName.toStdString() + " of " +
                               widgetName(owner) + " \u201C" + text.toStdString() + "\u201D also on " +
                               widgetName(at->second.first) + " \u201C" + at->second.second.toStdString() +
                               "\u201D");
    }
    // Within each menu: every key chooses one entry.
    for (QMenu* menu : window->findChildren<QMenu*>()) {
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
    const auto shownIn = [window](const QWidget* w) { return w->isVisibleTo(window) && w->width() > 0; };
    const auto tooNarrow = [this, &name](const QWidget* w, const QString& text, int needed, int has) {
        add(name, w, text,
            "needs " + std::to_string(needed) + " px wide, has " + std::to_string(has) + " px (text cut)");
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!shownIn(label) || label->text().isEmpty())
            continue;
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
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            const int needed = push->fontMetrics().horizontalAdvance(shown(push->text()));
            if (needed > textRoom(push))
                tooNarrow(push, push->text(), needed, textRoom(push));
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
        if (shownIn(box) && !box->title().isEmpty() && box->minimumSizeHint().width() > box->width())
            tooNarrow(box, box->title(), box->minimumSizeHint().width(), box->width());
    }
}
