// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every window owes a learner who cannot see the screen or use the mouse, checked the way
// assistive technology meets it: through Qt's accessibility interfaces and the Tab key.
//   - every control that takes the focus has a name a screen reader can say;
//   - Tab alone reaches every such control and never stays caught in one;
//   - the palette's texts stand out from their grounds by at least 4.5:1 in light, dark and
//     high-contrast palettes;
//   - announcements are caught as a screen reader would hear them.

#include "Announce.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QColor>
#include <QKeyEvent>
#include <QPalette>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace accesscheck {

// A control is a stop of the keyboard when Tab can give it the focus and the learner sees it.
inline bool IsTabStop(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(widget->window()) &&
           widget->isEnabled() && widget->focusProxy() == nullptr;
}

inline std::vector<QWidget*> TabStops(QWidget* window) {
    std::vector<QWidget*> stops;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->window() == window && IsTabStop(widget))
            stops.push_back(widget);
    return stops;
}

inline QString Describe(const QWidget* widget) {
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
}

// The controls of the window that take the focus but give a screen reader no name to say.
inline QStringList UnnamedControls(QWidget* window) {
    QStringList unnamed;
    for (QWidget* widget : TabStops(window)) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (accessible == nullptr || accessible->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << Describe(widget);
    }
    return unnamed;
}

// Presses Tab from the first control on until the focus comes back where it started, and gives
// the controls it never reached. Of a group of radio buttons Tab reaches the checked one and the
// arrows the others, so one reached button stands for its group. The window must be shown.
inline QStringList UnreachedByTab(QWidget* window) {
    window->activateWindow();
    QApplication::setActiveWindow(window);
    const std::vector<QWidget*> stops = TabStops(window);
    if (stops.empty())
        return {};
    QWidget* first = QApplication::focusWidget();
    if (first == nullptr || first->window() != window) {
        stops.front()->setFocus(Qt::TabFocusReason);
        first = stops.front();
    }
    std::set<QWidget*> reached{first};
    std::set<QObject*> reachedGroups;
    // More presses than stops: a table that walks its cells by Tab lets the focus go at its end.
    const int most = int(stops.size()) * 50 + 50;
    for (int press = 0; press < most; ++press) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr)
            break;
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
        if (focus == nullptr)
            break;
        reached.insert(focus);
        if (qobject_cast<QRadioButton*>(focus) != nullptr)
            reachedGroups.insert(focus->parent());
        if (focus == first && press > 0)
            break;
    }
    QStringList unreached;
    for (QWidget* widget : stops) {
        const bool groupReached =
            qobject_cast<QRadioButton*>(widget) != nullptr && reachedGroups.count(widget->parent()) > 0;
        if (reached.count(widget) == 0 && !groupReached)
            unreached << Describe(widget);
    }
    return unreached;
}

// The relative luminance and contrast ratio of the web's accessibility guidelines.
inline double Luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

inline double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline QPalette MakePalette(const QColor& window, const QColor& text, const QColor& base,
                            const QColor& highlight, const QColor& highlightedText) {
    QPalette palette(text, window, window.lighter(130), window.darker(160), window.darker(120), text, base);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, highlightedText);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, text);
    return palette;
}

struct NamedPalette {
    const char* name;
    QPalette palette;
};

// A light desktop, a dark one and a high-contrast one (white on black, yellow marks).
inline std::vector<NamedPalette> DesktopPalettes() {
    return {{"light", MakePalette(QColor(239, 239, 239), QColor(0, 0, 0), QColor(255, 255, 255),
                                  QColor(0, 90, 170), QColor(255, 255, 255))},
            {"dark", MakePalette(QColor(53, 53, 53), QColor(238, 238, 238), QColor(42, 42, 42),
                                 QColor(0, 90, 170), QColor(255, 255, 255))},
            {"high contrast", MakePalette(QColor(0, 0, 0), QColor(255, 255, 255), QColor(0, 0, 0),
                                          QColor(255, 255, 0), QColor(0, 0, 0))}};
}

// The pairs of palette roles a text is drawn in, over its ground, below 4.5:1 in any control of
// the window: "cbNewLoad WindowText/Window 3.1".
inline QStringList PoorContrasts(QWidget* window) {
    static const std::pair<QPalette::ColorRole, QPalette::ColorRole> kPairs[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button},
        {QPalette::HighlightedText, QPalette::Highlight},
        {QPalette::ToolTipText, QPalette::ToolTipBase}};
    QStringList poor;
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    std::vector<QWidget*> widgets(children.begin(), children.end());
    widgets.push_back(window);
    for (QWidget* widget : widgets) {
        const QPalette palette = widget->palette();
        for (const auto& [text, ground] : kPairs) {
            const double ratio =
                ContrastRatio(palette.color(QPalette::Active, text), palette.color(QPalette::Active, ground));
            if (ratio < 4.5)
                poor << QStringLiteral("%1 %2/%3 %4")
                            .arg(Describe(widget))
                            .arg(int(text))
                            .arg(int(ground))
                            .arg(ratio, 0, 'f', 1);
        }
    }
    return poor;
}

// Catches what the windows announce while it lives, as a screen reader would hear it.
class AnnouncementRecorder {
public:
    AnnouncementRecorder() {
        AnnounceTesting::SetListener([this](QObject* source, const QString& text) {
            heard.push_back({source, text});
        });
    }
    ~AnnouncementRecorder() { AnnounceTesting::SetListener({}); }
    AnnouncementRecorder(const AnnouncementRecorder&) = delete;
    AnnouncementRecorder& operator=(const AnnouncementRecorder&) = delete;

    struct Heard {
        QObject* source;
        QString text;
    };
    std::vector<Heard> heard;

    QStringList texts(const QObject* source) const {
        QStringList said;
        for (const Heard& h : heard)
            if (h.source == source)
                said << h.text;
        return said;
    }
};

} // namespace accesscheck
