// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopMotion.h"

#include <QProcess>

namespace DesktopMotion {

std::optional<bool> ReducedIn(const QString& gsettingsOutput) {
    const QString value = gsettingsOutput.trimmed();
    if (value == QLatin1String("false"))
        return true;
    if (value == QLatin1String("true"))
        return false;
    return std::nullopt;
}

void Ask(QObject* context, std::function<void(bool reduced)> answer) {
    // Not the context's child: a child still running when the context goes would be ended by the
    // context's base part, and its ending would bring the answer to a context whose own parts are
    // gone already. It is dropped unheard when the context has gone.
    auto* command = new QProcess;
    QObject::connect(context, &QObject::destroyed, command, [command] {
        command->disconnect();
        delete command;
    });
    command->setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(command, &QProcess::finished, context,
                     [command, answer = std::move(answer)](int exitCode, QProcess::ExitStatus status) {
                         command->deleteLater();
                         if (status != QProcess::NormalExit || exitCode != 0)
                             return;
                         if (const std::optional<bool> reduced =
                                 ReducedIn(QString::fromUtf8(command->readAllStandardOutput())))
                             answer(*reduced);
                     });
    // A desktop without the command: no answer.
    QObject::connect(command, &QProcess::errorOccurred, command, [command](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            command->deleteLater();
    });
    command->start(QStringLiteral("gsettings"),
                   {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                    QStringLiteral("enable-animations")});
}

} // namespace DesktopMotion
