// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the windows tell screen readers beside the focus: a change the learner did not cause with
// the focused control (the answer revealed on the card, a grade taken, the verdict on a typed
// answer) is announced, so that it is heard as it happens and not only seen.

#include <QObject>
#include <QString>
#include <functional>

// Announces text to screen readers on behalf of source, a window or a control of it, whose
// language the text is in. Qt 6.8 and later send it as an announcement; before, it becomes the
// source's latest announcement (see LastAnnouncement) and an alert of the source, which the
// accessibility bridge passes on. Call it from the window's thread; an empty text announces
// nothing.
void Announce(QObject* source, const QString& text);

// The text announced last on behalf of source; empty when there was none.
QString LastAnnouncement(const QObject* source);

// A menu caption as the name of a control that does the same: without its mnemonic marks and its
// trailing dots ("&Edit lessons, words..." gives "Edit lessons, words").
QString NameFromCaption(const QString& caption);

namespace AnnounceTesting {
// Called with every announcement as it is sent, so that a test sees what a screen reader would
// hear also where no accessibility bridge runs (the offscreen platform has none). Empty: none.
void SetListener(std::function<void(QObject* source, const QString& text)> listener);
} // namespace AnnounceTesting
