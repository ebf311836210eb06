// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a word list is in the languages of a language file: languages known by names in
// English, German and their own language or by locale codes, the two ways round, and what the
// readers give of a list's languages.

#include "LanguageMatch.h"
#include "FlashcardText.h"
#include "Kvtml.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageMatch, KnowsALanguageByItsNamesAndLocaleCodes) {
    const struct {
        const char* text;
        const char* code;
    } cases[] = {
        {"French", "fr"},
        {"french", "fr"},
        {"FRENCH", "fr"},
        {"Französisch", "fr"},
        {"FRANZÖSISCH", "fr"},
        {"français", "fr"},
        {"Français", "fr"},
        {" French ", "fr"},
        {"fr", "fr"},
        {"FR", "fr"},
        {"fr_FR", "fr"},
        {"fr-CA", "fr"},
        {"fr_ca", "fr"},
        {"fre", "fr"},
        {"Fra", "fr"},
        {"English", "en"},
        {"Englisch", "en"},
        {"English (America)", "en"},
        {"en-gb-x-rp", "en"},
        {"German", "de"},
        {"Deutsch", "de"},
        {"deu", "de"},
        {"Ger", "de"},
        {"eng", "en"},
        {"cmn", "zh"},
        {"de_DE", "de"},
        {"Russian", "ru"},
        {"Russisch", "ru"},
        {"Русский", "ru"},
        {"русский", "ru"},
        {"Chinese", "zh"},
        {"中文", "zh"},
        {"Hebrew", "he"},
        {"iw", "he"},
        // Headings and codes that name no language.
        {"", ""},
        {"  ", ""},
        {"Front", ""},
        {"Back", ""},
        {"Word", ""},
        {"Lesson", ""},
        {"Language 1", ""},
        {"1", ""},
        {"zz", ""},
        {"qqq", ""},
        // Three-letter codes of languages without a two-letter one are words as often.
        {"man", ""},
        {"New", ""},
        {"haw", ""},
        {"haw-US", "haw"},
        {"fr_", ""},
        {"fr__FR", ""},
        {"f", ""},
        {"French-English", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(languageCodeOf(c.text), c.code) << '"' << c.text << '"';
}

TEST(LanguageMatch, ComparesTheListsLanguagesWithTheFilesBothWaysRound) {
    const LanguageSides englishFrench{{"English", ""}, {"French", ""}};
    const LanguageSides englishGerman{{"English", ""}, {"German", ""}};
    const struct {
        const char* what;
        LanguageSides list;
        LanguageSides file;
        LanguageMatch match;
    } cases[] = {
        {"the same names", englishFrench, englishFrench, LanguageMatch::Same},
        {"names in other languages",
         {{"englisch", ""}, {"Französisch", ""}},
         englishFrench,
         LanguageMatch::Same},
        {"swapped names", {{"French", ""}, {"English", ""}}, englishFrench, LanguageMatch::Crosswise},
        {"swapped locales", {{"", "fr_FR"}, {"", "en-US"}}, englishFrench, LanguageMatch::Crosswise},
        {"swapped, names no language but locales do",
         {{"Column 1", "fr"}, {"Column 2", "en"}},
         englishFrench,
         LanguageMatch::Crosswise},
        {"swapped, by one side alone",
         {{"FRENCH", ""}, {"Meaning", ""}},
         englishFrench,
         LanguageMatch::Crosswise},
        {"swapped, the file known by its voices",
         {{"German", ""}, {"English", ""}},
         {{"Vokabeln", "en-gb"}, {"Wörter", "de"}},
         LanguageMatch::Crosswise},
        {"one language the file lacks",
         englishGerman,
         {{"English", ""}, {"Russian", ""}},
         LanguageMatch::Other},
        {"both languages the file lacks",
         {{"Spanish", ""}, {"Italian", ""}},
         englishFrench,
         LanguageMatch::Other},
        {"one language named, the file lacks it",
         {{"Spanish", ""}, {"", ""}},
         englishFrench,
         LanguageMatch::Other},
        {"one language on both sides of the file",
         {{"en", ""}, {"en", ""}},
         {{"English", ""}, {"English", ""}},
         LanguageMatch::Same},
        {"the list names no language", {{"Front", ""}, {"Back", ""}}, englishFrench, LanguageMatch::Unknown},
        {"the list names nothing", {}, englishFrench, LanguageMatch::Unknown},
        {"the file names no language",
         englishFrench,
         {{"Vokabeln", ""}, {"Wörter", ""}},
         LanguageMatch::Unknown},
        {"a new file without names", englishFrench, {}, LanguageMatch::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchLanguages(c.list, c.file), c.match) << c.what;
}

TEST(LanguageMatch, TheReadersGiveWhatTheyKnowOfTheLanguages) {
    const std::string xml = "<kvtml version=\"2.0\"><identifiers>"
                            "<identifier id=\"0\"><name>Spalte 1</name><locale>fr_FR</locale></identifier>"
                            "<identifier id=\"1\"><locale>en</locale></identifier></identifiers></kvtml>";
    const ImportedList kvtml = readKvtml("x.kvtml", byteArray(xml.begin(), xml.end()));
    EXPECT_EQ(languagesOf(kvtml), (LanguageSides{{"Spalte 1", "fr_FR"}, {"en", "en"}}));

    // The names of a flashcard export's columns, past those that hold no words, are its
    // languages where they name languages.
    const struct {
        const char* text;
        const char* lang1;
        const char* lang2;
    } cases[] = {
        {"#separator:tab\n#columns:Français\tEnglish\n", "Français", "English"},
        {"#separator:tab\n#guid column:1\n#columns:GUID\t French \tEnglisch\n", "French", "Englisch"},
        {"#columns:French;Meaning\n#separator:semicolon\n", "French", ""},
        {"#separator:tab\n#columns:Front\tBack\n", "", ""},
        {"#separator:tab\n", "", ""},
    };
    for (const auto& c : cases) {
        const ImportedList list = readFlashcardText("cards.txt", std::string(c.text) + "chat\tcat\n");
        EXPECT_EQ(list.lang1, c.lang1) << c.text;
        EXPECT_EQ(list.lang2, c.lang2) << c.text;
    }
}

} // namespace
