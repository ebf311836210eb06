// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screen side of an interface language, known by its section code in the text database
// ("EN", "DE", "FR", "PT", "ZH", "AR" ...): its locale for dates and numbers, its name in its own
// words, its writing direction, and the translation of Qt's own dialogs and buttons.

#include <QLocale>
#include <QString>
#include <QTranslator>

#include <string>

// The locale of the code: the language as it is most widely written, so "PT" is Portuguese as in
// Brazil and "ZH" simplified Chinese.
QLocale LocaleOfLanguage(const std::string& code);

// The language's name in its own words, its first letter in capitals where its script has
// capitals: "Français", "Русский", "中文", "العربية".
QString NativeLanguageName(const std::string& code);

// The way the language writes a date of the fields of an ICU skeleton ("dMMM" day and short
// month, "MMMMy" month and year), as a QLocale::toString format: "d MMM" in French, "M月d日" in
// Chinese. The fields' order and the words between them are the language's own.
QString DateFormatOf(const std::string& code, const char* skeleton);

// Qt's rule: a language whose texts run right to left lays out its windows mirrored.
Qt::LayoutDirection LayoutDirectionOf(const std::string& code);

// Makes the language the interface's: every window's layout direction, and Qt's own texts (the
// translator is loaded with Qt's translation of the language, when one is installed, and stays
// installed until the next call). English needs none.
void ApplyInterfaceLanguage(const std::string& code, QTranslator& qtTexts);

// A value set into an interface text (a file name, a word), kept whole in its own direction: in a
// right-to-left interface an English word or a path inside an Arabic sentence would otherwise
// have its punctuation and slashes moved by the sentence. Unchanged in a left-to-right interface.
QString Isolated(const QString& value);
