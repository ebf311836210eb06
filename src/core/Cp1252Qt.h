#pragma once
// The screen side of the Windows-1252 conversion, for the window layers only (lex_core itself
// does not link Qt).

#include "Cp1252.h"

#include <QList>
#include <QString>
#include <string>

inline QString toQ(const std::string& bytes) {
    QString s;
    s.reserve(qsizetype(bytes.size()));
    for (unsigned char c : bytes)
        s.append(QChar(char16_t(Cp1252::toUnicode(c))));
    return s;
}

// Characters the code page lacks become '?'.
inline std::string fromQ(const QString& text) {
    std::string bytes;
    bytes.reserve(size_t(text.size()));
    for (char32_t cp : text.toUcs4()) {
        const int b = Cp1252::fromUnicode(cp);
        bytes += b < 0 ? '?' : char(b);
    }
    return bytes;
}
