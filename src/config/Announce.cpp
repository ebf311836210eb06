// SPDX-License-Identifier: GPL-3.0-or-later
#include "Announce.h"

#include <QAccessible>
#include <QVariant>
#include <QtGlobal>

namespace {

constexpr const char* kAnnouncementProperty = "lexAnnouncement";

std::function<void(QObject*, const QString&)>& Listener() {
    static std::function<void(QObject*, const QString&)> listener;
    return listener;
}

} // namespace

void Announce(QObject* source, const QString& text) {
    if (source == nullptr || text.isEmpty())
        return;
    source->setProperty(kAnnouncementProperty, text);
    if (Listener())
        Listener()(source, text);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(source, text);
#else
    // The alert carries no text of its own: an assistive technology asks the source for it,
    // which is why the source's interface gives its latest announcement as its description.
    QAccessibleEvent event(source, QAccessible::Alert);
#endif
    QAccessible::updateAccessibility(&event);
}

QString LastAnnouncement(const QObject* source) {
    return source == nullptr ? QString() : source->property(kAnnouncementProperty).toString();
}

QString NameFromCaption(const QString& caption) {
    QString name;
    name.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&&" stands for a plain ampersand; a single one marks the mnemonic.
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        name += caption[i];
    }
    while (name.endsWith(u'.') || name.endsWith(QChar(0x2026)))
        name.chop(1);
    return name.trimmed();
}

void AnnounceTesting::SetListener(std::function<void(QObject* source, const QString& text)> listener) {
    Listener() = std::move(listener);
}
