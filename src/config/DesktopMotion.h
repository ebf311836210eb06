// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the desktop asks for reduced animation. Qt 6.4 cannot tell; GNOME keeps the wish in its
// settings (org.gnome.desktop.interface enable-animations), which its gsettings command reads.
// The command runs beside the program: nothing waits for it, and a desktop without it, or without
// that setting, gives no answer and changes nothing.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace DesktopMotion {

// The wish in the command's output: "false" (animations off) asks for reduced motion, "true" does
// not; anything else is no answer.
std::optional<bool> ReducedIn(const QString& gsettingsOutput);
// Asks the desktop; the answer comes later, through the event loop, and only if there is one. The
// question is dropped with the context.
void Ask(QObject* context, std::function<void(bool reduced)> answer);

} // namespace DesktopMotion
