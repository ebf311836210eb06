// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interface texts by number, from the text database Text.Db, in any language it holds a
// section for. The texts are UTF-8, as all model text, whichever form the database stores them in.
//
// A text that tells a count holds one form for each plural category of its language, as the
// Unicode plural rules name them: "one{%1 lesson exported.}other{%1 lessons exported.}". English
// and German need "one" and "other"; a language such as Russian or Polish adds "few" and "many",
// and its section simply holds those forms too. ICU knows which category a count falls into.

#include "FileUtil.h"
#include "TextForm.h"
#include "Vector.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TAppLangHandler {
public:
    TAppLangHandler() = default;

    // Reads and checks the database. A missing file is reported through FileExistsMsg with the
    // caption and owner; false for a missing, empty or damaged file.
    bool LoadTextDb(const std::string& path, const std::string& caption, MessageOwner owner);
    // The codes of the sections the database holds ("EN", "DE", "FR" ...), in the order it holds
    // them: the interface languages there are.
    std::vector<std::string> Languages() const;
    // Selects the section of a two-letter code ("EN", "DE"); false, with the previous texts
    // kept, when there is no such section or it holds a line that is not "number=text".
    bool SetLanguage(const std::string& code);
    // The selected section's code in lower case ("en", "de"): the interface language as an ICU
    // locale name, for names and plural rules in its words. Empty before a section is selected.
    const std::string& LanguageCode() const { return languageCode; }
    // The text, or "????" when there is none.
    std::string GetText(int32_t number) const;
    // The form of a count text for the count in the selected language, with every "%1" replaced by
    // the count; a text without forms is taken whole. "????" when there is no text.
    std::string GetCountText(int32_t number, int64_t count) const;

private:
    std::unique_ptr<TStrVector> texts;
    std::string languageCode;
    byteArray dbBytes;
    TextEncoding encoding = TextEncoding::Windows1252;
};

// The forms of a count text by plural category. Empty for a plain text (one without braces);
// nullopt for a text with braces that is no list of "category{form}" with known categories, each
// once, and forms without braces.
using TCountForms = std::map<std::string, std::string>;
std::optional<TCountForms> CountForms(const std::string& text);
// The plural categories the language of the code ("EN", "ru") tells apart for whole numbers, in
// the order zero, one, two, few, many, other; just "other" for a language ICU does not know.
std::vector<std::string> PluralCategories(const std::string& languageCode);
// The category of the count in that language.
std::string PluralCategory(const std::string& languageCode, int64_t count);

// The interface language the desktop asks for, as QLocale::system() finds it: the language of the
// first of LC_ALL, LC_MESSAGES and LANG that is set and not empty ("pt_BR.UTF-8" asks for "PT"),
// when it is one of the held codes; else empty. "C" and "POSIX" ask for none.
std::string DesktopLanguage(const std::vector<std::string>& held);

// Builds the bytes of a text database from its sections' UTF-8 lines (used by lexarium-tool and
// tests): the coded image of the lines in their stored form (Windows-1252 when every text fits
// it, else UTF-8 behind a header block) with one zero byte appended, all scrambled.
byteArray BuildTextDb(const TStrVector& lines);
