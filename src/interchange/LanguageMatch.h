// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a word list is in the languages of the language file it goes into: the same two, the
// same two the other way round, or others. A language is known by its name in English, in German
// or in itself ("French", "Französisch", "français"), or by a locale code ("fr", "fr_FR",
// "fr-CA"), case aside. A side whose language is known neither way takes no part in the
// comparison, so a list that names no language is never said to be in other languages.

#include "ImportedList.h"

#include <string>
#include <string_view>

// The language a name or a locale code stands for, as ICU's canonical language code ("fr",
// "de"; "he" for the older "iw"); empty when it stands for none. A region in brackets after a
// name ("English (America)") is passed over. A three-letter code on its own counts only for a
// language that also has a two-letter one ("eng", "ger"), as the others are often plain words.
std::string languageCodeOf(std::string_view nameOrLocale);

// What a list or a file gives of the language of one side: a name, a locale, or both. Either
// may be empty.
struct LanguageLabel {
    std::string name;
    std::string locale;
    bool operator==(const LanguageLabel&) const = default;
};

struct LanguageSides {
    LanguageLabel side1;
    LanguageLabel side2;
    bool operator==(const LanguageSides&) const = default;
};

// The sides the list gives, as read (before any swap).
LanguageSides languagesOf(const ImportedList& list);

enum class LanguageMatch {
    // Nothing to compare: the list or the file names no language known on a side where the
    // other names one.
    Unknown,
    // Side 1 with side 1 and side 2 with side 2.
    Same,
    // The list's side 1 is the file's side 2 and its side 2 the file's side 1.
    Crosswise,
    // The list is in a language the file is not for.
    Other,
};

// A way round fits when at least one side agrees and none disagrees; the straight way is
// preferred, so a file with one language on both sides never swaps a list. Two sides agree
// when one of the languages of the list's side (by name or locale) is one of the file's side.
LanguageMatch matchLanguages(const LanguageSides& list, const LanguageSides& file);
