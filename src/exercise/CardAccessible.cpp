// SPDX-License-Identifier: GPL-3.0-or-later
#include "CardAccessible.h"

#include "Announce.h"
#include "GraphicOutput.h"

#include <QAccessibleWidget>
#include <mutex>

namespace {

// The card: named by its presented word, described by the latest announcement, its text the
// presented word and the answer.
class TCardAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TCardAccessible(TCardSurface* surface) : QAccessibleWidget(surface, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name: {
            const QString presented = card()->spokenLine(1).text;
            return presented.isEmpty() ? card()->accessibleName() : presented;
        }
        case QAccessible::Description:
            // What was announced last, so that an alert sent without a text of its own can be
            // read from here.
            return LastAnnouncement(card());
        default:
            return QAccessibleWidget::text(t);
        }
    }

    // ---- QAccessibleTextInterface: the lines as one read-only text without a caret.
    QString text(int startOffset, int endOffset) const override {
        return whole().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(whole().size()); }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        const QString first = card()->spokenLine(1).text;
        const int firstEnd = int(first.size());
        const bool inFirst = offset <= firstEnd;
        *startOffset = inFirst ? 0 : firstEnd + 1;
        *endOffset = inFirst ? firstEnd : characterCount();
        const QString language = card()->spokenLine(inFirst ? 1 : 2).language;
        return language.isEmpty() ? QString() : QStringLiteral("language:%1;").arg(language);
    }
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // The words lie in the card's picture; the card as a whole is their place.
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}

private:
    TCardSurface* card() const { return static_cast<TCardSurface*>(widget()); }
    QString whole() const { return card()->spokenText(); }
};

QAccessibleInterface* CardFactory(const QString& key, QObject* object) {
    if (key == QLatin1String("TCardSurface"))
        if (auto* surface = qobject_cast<TCardSurface*>(object))
            return new TCardAccessible(surface);
    return nullptr;
}

} // namespace

void InstallCardAccessibility() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(CardFactory); });
}
