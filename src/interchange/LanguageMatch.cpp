// SPDX-License-Identifier: GPL-3.0-or-later
#include "LanguageMatch.h"

#include "StrUtil.h"

#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace {

std::string utf8Of(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// ICU's canonical language of a tag or locale ("fr" of "fr_FR" and "fr-CA", "de" of "ger");
// empty when ICU has no name for it, so that any two or three letters are no language.
std::string knownLanguageOf(const std::string& locale) {
    const icu::Locale canonical = icu::Locale::createCanonical(locale.c_str());
    const std::string language = canonical.getLanguage();
    if (language.empty())
        return {};
    icu::UnicodeString name;
    icu::Locale(language.c_str()).getDisplayLanguage(icu::Locale::getEnglish(), name);
    return utf8Of(name) == language ? std::string() : language;
}

// Every language ICU knows, by its case-folded names in English, in German and in itself.
std::unordered_map<std::string, std::string> makeNameTable() {
    std::unordered_map<std::string, std::string> codes;
    for (const char* const* code = uloc_getISOLanguages(); *code != nullptr; ++code) {
        const std::string language = knownLanguageOf(*code);
        if (language.empty())
            continue;
        const icu::Locale locale(language.c_str());
        for (const icu::Locale& in : {icu::Locale::getEnglish(), icu::Locale::getGerman(), locale}) {
            icu::UnicodeString name;
            locale.getDisplayLanguage(in, name);
            const std::string folded = caseFolded(utf8Of(name));
            if (folded != language)
                codes.try_emplace(folded, language);
        }
    }
    return codes;
}

// Two or three letters, then subtags of letters and digits after "-" or "_" ("pt_BR", "sr-Latn").
bool looksLikeLocale(std::string_view text) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto alphanumeric = [&](char c) { return letter(c) || (c >= '0' && c <= '9'); };
    const size_t languageEnd = std::min(text.find_first_of("-_"), text.size());
    if (languageEnd < 2 || languageEnd > 3 || !std::all_of(text.begin(), text.begin() + languageEnd, letter))
        return false;
    bool subtagStarts = true;
    for (size_t i = languageEnd; i < text.size(); ++i) {
        if (text[i] == '-' || text[i] == '_') {
            if (subtagStarts && i > languageEnd)
                return false;
            subtagStarts = true;
        } else if (alphanumeric(text[i])) {
            subtagStarts = false;
        } else {
            return false;
        }
    }
    return !subtagStarts || languageEnd == text.size();
}

// The name without a region or variant in brackets at its end.
std::string_view withoutBracketedEnd(std::string_view name) {
    if (!name.ends_with(')'))
        return name;
    const size_t open = name.rfind('(');
    return open == std::string_view::npos ? name : trimmedText(name.substr(0, open));
}

} // namespace

std::string languageCodeOf(std::string_view nameOrLocale) {
    const std::string_view text = trimmedText(nameOrLocale);
    if (text.empty())
        return {};
    static const std::unordered_map<std::string, std::string> byName = makeNameTable();
    const auto named = byName.find(caseFolded(std::string(withoutBracketedEnd(text))));
    if (named != byName.end())
        return named->second;
    if (!looksLikeLocale(text))
        return {};
    // Three letters alone are taken only for a language that also has two ("eng", "ger"): the
    // other three-letter codes are words as often as languages ("man", "new", "pro").
    const std::string language = knownLanguageOf(std::string(text));
    const bool threeLettersAlone = text.size() == 3;
    return threeLettersAlone && language.size() != 2 ? std::string() : language;
}

LanguageSides languagesOf(const ImportedList& list) {
    return {{list.lang1, list.locale1}, {list.lang2, list.locale2}};
}

namespace {

// The languages a side gives by its name and its locale; empty where a label names none.
using SideLanguages = std::array<std::string, 2>;

SideLanguages languagesOfSide(const LanguageLabel& label) {
    return {languageCodeOf(label.name), languageCodeOf(label.locale)};
}

bool known(const SideLanguages& side) {
    return !side[0].empty() || !side[1].empty();
}

bool agree(const SideLanguages& a, const SideLanguages& b) {
    for (const std::string& code : a)
        if (!code.empty() && std::find(b.begin(), b.end(), code) != b.end())
            return true;
    return false;
}

struct Fit {
    bool agreement = false;
    bool disagreement = false;
    bool fits() const { return agreement && !disagreement; }
};

Fit fitOf(const SideLanguages& list1, const SideLanguages& list2, const SideLanguages& file1,
          const SideLanguages& file2) {
    Fit fit;
    for (const auto& [listSide, fileSide] : {std::pair{&list1, &file1}, std::pair{&list2, &file2}}) {
        if (!known(*listSide) || !known(*fileSide))
            continue;
        (agree(*listSide, *fileSide) ? fit.agreement : fit.disagreement) = true;
    }
    return fit;
}

} // namespace

LanguageMatch matchLanguages(const LanguageSides& list, const LanguageSides& file) {
    const SideLanguages list1 = languagesOfSide(list.side1);
    const SideLanguages list2 = languagesOfSide(list.side2);
    const SideLanguages file1 = languagesOfSide(file.side1);
    const SideLanguages file2 = languagesOfSide(file.side2);
    const Fit straight = fitOf(list1, list2, file1, file2);
    if (straight.fits())
        return LanguageMatch::Same;
    const Fit crosswise = fitOf(list1, list2, file2, file1);
    if (crosswise.fits())
        return LanguageMatch::Crosswise;
    const bool compared =
        straight.agreement || straight.disagreement || crosswise.agreement || crosswise.disagreement;
    return compared ? LanguageMatch::Other : LanguageMatch::Unknown;
}
