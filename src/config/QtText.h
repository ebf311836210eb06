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
