// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screen side of the model's text: the model holds UTF-8, Qt holds UTF-16.

#include <QString>
#include <string>

inline QString toQ(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

inline std::string fromQ(const QString& text) {
    return text.toStdString();
}

// The character of a UTF-8 text that starts at byte `at`, for a message: itself when it shows,
// else its code (U+000A for a line break).
inline QString shownCharacter(const std::string& utf8, size_t at) {
    const QString shown = toQ(utf8.substr(at)).left(1);
    if (shown.isEmpty())
        return {};
    if (shown.front().isPrint())
        return shown;
    return QString("U+%1").arg(uint(shown.front().unicode()), 4, 16, QChar('0')).toUpper();
}
