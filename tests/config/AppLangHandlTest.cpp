// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppLangHandl.h"
#include "CodeDecode.h"
#include "ConfigTestFiles.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The process environment, handed to posix_spawn so the tool runs with the same variables as the
// test.
extern char** environ;

namespace {

using Lines = std::vector<std::string>;

// Only its address is compared, as the owner given with the missing-file message.
const int kOwner = 0;
// Highest text number the shipped database must hold; texts 0 through 352 are checked and
// generated below.
constexpr int kLastText = 352;

// Collects the lines into the TStrVector that the coding functions take.
TStrVector vectorOf(const Lines& lines) {
    TStrVector v;
    for (const std::string& line : lines)
        v.add(line);
    return v;
}

// The unscrambled image of the lines: marker, content, check byte.
byteArray plainImage(const Lines& lines) {
    // The tests pass scrambleBytes data in both directions, treating it as its own inverse.
    return scrambleBytes(encodeLines(vectorOf(lines)));
}

// Appends the trailer to the unscrambled image and scrambles the whole, which is how the database
// file is laid out.
byteArray withTrailer(byteArray plain, const byteArray& trailer) {
    plain.insert(plain.end(), trailer.begin(), trailer.end());
    return scrambleBytes(plain);
}

// Two sections: DE with texts 0 and 1, and EN with the edge cases of a text holding '=', an empty
// text, and text 7 given twice.
const Lines kTwoLanguages = {"[DE]",   "0=Null", "1=Eins",  "[##]",     "[EN]", "0=Zero",
                             "12=a=b", "5=",     "7=first", "7=second", "[##]"};

class TextDb : public ScratchDirTest {
protected:
    // Writes the bytes as Text.Db in the scratch folder and loads them with a fixed caption; the
    // Lines overload builds the bytes with BuildTextDb first.
    bool load(TAppLangHandler& texts, const byteArray& bytes) {
        return texts.LoadTextDb(writeBytes("Text.Db", bytes), "Caption", &kOwner);
    }
    bool load(TAppLangHandler& texts, const Lines& lines) {
        return load(texts, BuildTextDb(vectorOf(lines)));
    }
};

// Loading alone selects no section, so every text is the placeholder until SetLanguage succeeds.
TEST_F(TextDb, NoTextBeforeALanguageIsSelected) {
    TAppLangHandler texts;
    EXPECT_EQ(texts.GetText(0), "????");
    EXPECT_TRUE(load(texts, kTwoLanguages));
    EXPECT_EQ(texts.GetText(0), "????");
}

TEST_F(TextDb, MissingDatabaseIsReported) {
    std::vector<std::string> shown;
    SetMissingFileReporter([&shown](const std::string& caption, const std::string& text, MessageOwner owner) {
        shown.push_back(caption + "|" + text + "|" + (owner == &kOwner ? "owner" : "other"));
    });
    TAppLangHandler texts;
    // The reporter gets caption, path with message, and owner, as for the settings file; with
    // nothing loaded no language can be selected.
    EXPECT_FALSE(texts.LoadTextDb(path("Text.Db"), "Lexarium V1.02", &kOwner));
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Lexarium V1.02|" + path("Text.Db") + " - Dosn't exists  |owner"}));
    EXPECT_FALSE(texts.SetLanguage("EN"));
}

TEST_F(TextDb, DamagedDatabasesAreRefused) {
    const byteArray plain = plainImage(kTwoLanguages);
    byteArray wrongMarker = plain;
    // The first byte of the image is the marker; any other value there must be refused.
    wrongMarker[0] = 205;
    byteArray wrongCheck = plain;
    // Flipping the low bit of the last byte breaks the check byte.
    wrongCheck.back() ^= 1;
    // Each case must fail to load and leave the object with no selectable language and placeholder
    // texts.
    const std::pair<const char*, byteArray> cases[] = {
        {"empty file", {}},
        {"no zero byte", scrambleBytes(plain)},
        {"only the zero byte", scrambleBytes({0})},
        {"wrong marker", withTrailer(wrongMarker, {0})},
        {"wrong check byte", withTrailer(wrongCheck, {0})},
        // The cut falls on the last zero byte, leaving the first trailer bytes behind the image.
        {"zero byte after the trailer", withTrailer(plain, {0, 7, 0})},
    };
    for (const auto& [name, bytes] : cases) {
        TAppLangHandler texts;
        EXPECT_FALSE(load(texts, bytes)) << name;
        EXPECT_FALSE(texts.SetLanguage("EN")) << name;
        EXPECT_EQ(texts.GetText(0), "????") << name;
    }
}

TEST_F(TextDb, TrailerBehindTheZeroByteIsCutOff) {
    TAppLangHandler texts;
    // Everything from the zero byte on is dropped, whatever follows it.
    ASSERT_TRUE(load(texts, withTrailer(plainImage(kTwoLanguages), {0, 7, 9})));
    ASSERT_TRUE(texts.SetLanguage("EN"));
    EXPECT_EQ(texts.GetText(0), "Zero");
}

TEST_F(TextDb, TextsOfTheSelectedSection) {
    TAppLangHandler texts;
    ASSERT_TRUE(load(texts, kTwoLanguages));
    ASSERT_TRUE(texts.SetLanguage("EN"));
    // From the EN section: 12 keeps everything after the first '=', the empty text 5 reads as the
    // placeholder, the second line for 7 wins, and numbers not in the section, -1 included, give
    // the placeholder.
    const std::map<int32_t, std::string> english = {
        {0, "Zero"}, {12, "a=b"},  {5, "????"},   {7, "second"},
        {1, "????"}, {13, "????"}, {500, "????"}, {-1, "????"},
    };
    for (const auto& [number, text] : english)
        EXPECT_EQ(texts.GetText(number), text) << number;

    // A later selection replaces the texts whole.
    ASSERT_TRUE(texts.SetLanguage("DE"));
    EXPECT_EQ(texts.GetText(0), "Null");
    EXPECT_EQ(texts.GetText(1), "Eins");
    // Text 12 exists only in EN, so after the switch it is gone.
    EXPECT_EQ(texts.GetText(12), "????");
}

TEST_F(TextDb, TheLanguagesAreTheSectionsInTheirOrder) {
    TAppLangHandler texts;
    EXPECT_TRUE(texts.Languages().empty());
    // A tag inside a text is no section; only a line of its own is.
    ASSERT_TRUE(load(texts, Lines{"[EN]", "0=Zero [RU]", "[##]", "[AR]", "0=\xD8\xB5\xD9\x81\xD8\xB1", "[##]",
                                  "[DE]", "0=Null", "[##]"}));
    // Section names come back in file order; AR shows that LanguageCode gives the selected
    // section's name in lower case.
    EXPECT_EQ(texts.Languages(), (Lines{"EN", "AR", "DE"}));
    ASSERT_TRUE(texts.SetLanguage("AR"));
    EXPECT_EQ(texts.LanguageCode(), "ar");
}

// The desktop's language, looked for as QLocale::system() looks: LC_ALL, LC_MESSAGES, LANG, the
// first that is set and not empty deciding.
TEST(DesktopLanguage, TheFirstLocaleVariableSetDecidesWhenTheDatabaseHoldsIt) {
    using Env = std::optional<std::string>;
    struct Case {
        Env lcAll, lcMessages, lang;
        const char* expected;
    };
    // Each case gives LC_ALL, LC_MESSAGES and LANG a value or none. The language part before the
    // underscore, upper-cased, decides: pt_BR gives PT, and the codeset and @latn are ignored.
    // Empty variables are passed over, while C or POSIX in an earlier one ends the search with no
    // language.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "fr_FR.UTF-8", "FR"},
        {std::nullopt, std::nullopt, "pt_BR.UTF-8", "PT"},
        {std::nullopt, std::nullopt, "uk_UA", "UK"},
        {std::nullopt, std::nullopt, "ar_EG.UTF-8@latn", "AR"},
        {std::nullopt, std::nullopt, "de", "DE"},
        {std::nullopt, "ru_RU.UTF-8", "fr_FR.UTF-8", "RU"},
        {"de_AT.UTF-8", "ru_RU.UTF-8", "fr_FR.UTF-8", "DE"},
        {"", "", "fr_FR.UTF-8", "FR"},
        // A language the database does not hold, or none: English stands in.
        {std::nullopt, std::nullopt, "ja_JP.UTF-8", ""},
        {"C", std::nullopt, "fr_FR.UTF-8", ""},
        {std::nullopt, "POSIX", "fr_FR.UTF-8", ""},
        {std::nullopt, std::nullopt, std::nullopt, ""},
        {std::nullopt, std::nullopt, "", ""},
    };
    // The codes the database is taken to hold; ja is not among them.
    const Lines held = {"EN", "DE", "FR", "PT", "RU", "UK", "AR"};
    for (const Case& c : cases) {
        EnvironmentVariable lcAll("LC_ALL", c.lcAll);
        EnvironmentVariable lcMessages("LC_MESSAGES", c.lcMessages);
        EnvironmentVariable lang("LANG", c.lang);
        EXPECT_EQ(DesktopLanguage(held), c.expected)
            << c.lcAll.value_or("-") << " " << c.lcMessages.value_or("-") << " " << c.lang.value_or("-");
    }
}

TEST_F(TextDb, UnknownCodeKeepsTheTexts) {
    TAppLangHandler texts;
    ASSERT_TRUE(load(texts, kTwoLanguages));
    ASSERT_TRUE(texts.SetLanguage("EN"));
    // Codes must match a section name exactly: lower case, unknown, too short, too long and empty
    // are all refused, and the EN texts stay.
    for (const char* code : {"en", "XX", "E", "ENG", ""})
        EXPECT_FALSE(texts.SetLanguage(code)) << code;
    EXPECT_EQ(texts.GetText(0), "Zero");
}

TEST_F(TextDb, SectionWithoutEndTagHasNoTexts) {
    TAppLangHandler texts;
    ASSERT_TRUE(load(texts, Lines{"[EN]", "0=Zero", "1=One"}));
    EXPECT_TRUE(texts.SetLanguage("EN"));
    EXPECT_EQ(texts.GetText(0), "????");
    EXPECT_EQ(texts.GetText(1), "????");
}

TEST_F(TextDb, LineThatIsNotNumberAndTextKeepsThePreviousTexts) {
    // Each bad line sits in XX between a good text and 2=z; any of them, numbers too large and
    // spaces around the number included, makes the switch to XX fail and keeps the English texts.
    for (const char* bad : {"abc", "=x", "-1=x", "x=y", "", " 1=x", "1 =x", "70000=x", "99999999999=x"}) {
        TAppLangHandler texts;
        ASSERT_TRUE(load(texts, Lines{"[EN]", "0=English", "[##]", "[XX]", "0=ok", bad, "2=z", "[##]"}));
        ASSERT_TRUE(texts.SetLanguage("EN"));
        EXPECT_FALSE(texts.SetLanguage("XX")) << bad;
        EXPECT_EQ(texts.GetText(0), "English") << bad;
        EXPECT_EQ(texts.GetText(2), "????") << bad;
    }
}

TEST_F(TextDb, BuildTextDbIsThePlainImageWithAZeroByteScrambled) {
    // Equality after one more scramble shows the file is the plain image with a zero byte
    // appended, scrambled as a whole.
    const Lines lines = {"[EN]", "0=a", "[##]"};
    byteArray expected = plainImage(lines);
    expected.push_back(0);
    EXPECT_EQ(scrambleBytes(BuildTextDb(vectorOf(lines))), expected);
}

// A count text gives the form of the count's plural category in the selected language, the count
// put in for %1: English and German tell "one" from "other"; Russian, held as data alone, tells
// "one", "few" and "many" apart.
TEST_F(TextDb, CountTextsTakeTheFormOfTheCountInTheirLanguage) {
    // %1 takes the count and %2 is left for the caller. Text 2 has no forms and still gets the
    // count; text 3 picks other for 3; text 4 is absent from EN.
    TAppLangHandler texts;
    ASSERT_TRUE(load(
        texts, Lines{"[EN]", "1=one{%1 lesson exported to %2.}other{%1 lessons exported to %2.}",
                     "2=%1 items", "3=one{just one}other{%1 of them}", "[##]", "[DE]",
                     "1=one{%1 Lektion nach %2 exportiert.}other{%1 Lektionen nach %2 exportiert.}", "[##]",
                     "[RU]", "1=one{%1 урок}few{%1 урока}many{%1 уроков}other{%1 урока}", "[##]"}));
    struct Case {
        const char* code;
        int32_t number;
        int64_t count;
        std::string expected;
    };
    // Russian cases: 1 and 21 are one, 2 and 22 are few, 5, 11 and 0 are many.
    const Case cases[] = {
        {"EN", 1, 0, "0 lessons exported to %2."},
        {"EN", 1, 1, "1 lesson exported to %2."},
        {"EN", 1, 2, "2 lessons exported to %2."},
        {"EN", 1, 5, "5 lessons exported to %2."},
        {"EN", 1, 21, "21 lessons exported to %2."},
        {"EN", 2, 1, "1 items"},
        {"EN", 3, 1, "just one"},
        {"EN", 3, 3, "3 of them"},
        {"EN", 4, 1, "????"},
        {"DE", 1, 0, "0 Lektionen nach %2 exportiert."},
        {"DE", 1, 1, "1 Lektion nach %2 exportiert."},
        {"DE", 1, 2, "2 Lektionen nach %2 exportiert."},
        {"DE", 1, 5, "5 Lektionen nach %2 exportiert."},
        {"DE", 1, 21, "21 Lektionen nach %2 exportiert."},
        {"RU", 1, 1, "1 урок"},
        {"RU", 1, 21, "21 урок"},
        {"RU", 1, 2, "2 урока"},
        {"RU", 1, 22, "22 урока"},
        {"RU", 1, 5, "5 уроков"},
        {"RU", 1, 11, "11 уроков"},
        {"RU", 1, 0, "0 уроков"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(texts.SetLanguage(c.code));
        EXPECT_EQ(texts.GetCountText(c.number, c.count), c.expected)
            << c.code << " " << c.number << " " << c.count;
    }
    // The last case left RU selected.
    EXPECT_EQ(texts.LanguageCode(), "ru");
}

TEST(CountForms, ReadsTheFormsOrRefusesWhatIsNoListOfForms) {
    // A text with no braces is a count text with no forms: an empty list, not a refusal.
    EXPECT_EQ(CountForms("plain text"), TCountForms{});
    EXPECT_EQ(CountForms("one{a} other{b c}"), (TCountForms{{"one", "a"}, {"other", "b c"}}));
    EXPECT_EQ(CountForms("zero{}two{x}"), (TCountForms{{"zero", ""}, {"two", "x"}}));
    // Refused: a form without a name, a name without a form, a name twice, a name that is no
    // plural category, nested or unbalanced braces, a brace in plain text, and a space between
    // name and brace. Spaces between forms and empty forms are accepted, as the cases above show.
    for (const char* bad : {"{a}", "one{a}other", "one{a}one{b}", "single{a}", "one{a{b}}", "one{a}}",
                            "one{a", "text } with a brace", "one {a}"})
        EXPECT_EQ(CountForms(bad), std::nullopt) << bad;
}

TEST(PluralRules, CategoriesAndSelectionFollowTheLanguage) {
    // The code's case does not matter: de gives the same as EN.
    EXPECT_EQ(PluralCategories("EN"), (std::vector<std::string>{"one", "other"}));
    EXPECT_EQ(PluralCategories("de"), (std::vector<std::string>{"one", "other"}));
    EXPECT_EQ(PluralCategories("RU"), (std::vector<std::string>{"one", "few", "many", "other"}));
    EXPECT_EQ(PluralCategories("PL"), (std::vector<std::string>{"one", "few", "many", "other"}));
    // A language without rules of its own has a single form.
    EXPECT_EQ(PluralCategories("XX"), (std::vector<std::string>{"other"}));
    const std::pair<int64_t, const char*> english[] = {
        {0, "other"}, {1, "one"}, {2, "other"}, {5, "other"}, {21, "other"}};
    for (const auto& [count, category] : english) {
        EXPECT_EQ(PluralCategory("EN", count), category) << count;
        EXPECT_EQ(PluralCategory("DE", count), category) << count;
    }
    // Polish puts 22 in few and 21 in many, unlike Russian, where 21 is one.
    EXPECT_EQ(PluralCategory("PL", 22), "few");
    EXPECT_EQ(PluralCategory("PL", 21), "many");
}

// The texts of one section of the readable source, as the database is to give them back.
std::map<int, std::string> sourceTexts(const std::string& utf8, const std::string& code) {
    // Walks the text line by line, dropping a trailing CR. A line starting with '[' opens the
    // section only when it begins with [code], so [##] or another tag closes it. Inside, the
    // number before the first '=' maps to the rest of the line.
    std::map<int, std::string> result;
    bool inside = false;
    size_t pos = 0;
    while (pos < utf8.size()) {
        size_t end = utf8.find('\n', pos);
        if (end == std::string::npos)
            end = utf8.size();
        std::string line = utf8.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("[", 0) == 0) {
            inside = line.rfind("[" + code + "]", 0) == 0;
            continue;
        }
        const size_t eq = line.find('=');
        if (inside && eq != std::string::npos)
            result[std::stoi(line.substr(0, eq))] = line.substr(eq + 1);
    }
    return result;
}

TEST(BuiltTextDb, EveryTextInEnglishAndGerman) {
    TAppLangHandler texts;
    // The database the build produced, loaded with no caption and no owner.
    ASSERT_TRUE(texts.LoadTextDb(LEX_RUNTIME_DIR "/Text.Db", {}, nullptr));
    const std::string source = readText(LEX_DATA_DIR "/texts.txt");
    std::map<std::string, std::map<int, std::string>> byCode;
    for (const std::string code : {"EN", "DE"}) {
        ASSERT_TRUE(texts.SetLanguage(code)) << code;
        const std::map<int, std::string> expected = sourceTexts(source, code);
        for (int n = 0; n <= kLastText; ++n) {
            const std::string text = texts.GetText(n);
            // Every text 0 to kLastText must exist, be non-empty and equal its source line; a
            // number missing from the source compares against (missing), which no text equals.
            EXPECT_NE(text, "????") << code << " " << n;
            EXPECT_FALSE(text.empty()) << code << " " << n;
            // Exactly the source's text: nothing lost on the way through the coded file.
            EXPECT_EQ(text, expected.count(n) ? expected.at(n) : std::string("(missing)"))
                << code << " " << n;
            byCode[code][n] = text;
        }
    }
    // Every count text of the shipped database says 1 in the singular and other counts in the plural.
    const std::map<int, std::pair<std::string, std::string>> countTexts = {
        {152, {"1 pair added.", "21 pairs added."}},
        {157, {"1 lesson exported to %2.", "5 lessons exported to %2."}},
        {169, {"1 day", "2 days"}},
    };
    const std::map<int, std::pair<std::string, std::string>> germanCountTexts = {
        {152, {"1 Paar hinzugefügt.", "21 Paare hinzugefügt."}},
        {157, {"1 Lektion nach %2 exportiert.", "5 Lektionen nach %2 exportiert."}},
        {169, {"1 Tag", "2 Tage"}},
    };
    for (const auto& [code, table] : {std::pair{"EN", countTexts}, std::pair{"DE", germanCountTexts}}) {
        ASSERT_TRUE(texts.SetLanguage(code));
        for (const auto& [number, forms] : table) {
            EXPECT_EQ(texts.GetCountText(number, 1), forms.first) << code << " " << number;
            // Each plural example starts with its count, so std::stoll reads 21, 5 or 2 from it.
            const int64_t many = std::stoll(forms.second);
            EXPECT_EQ(texts.GetCountText(number, many), forms.second) << code << " " << number;
        }
    }
    // The German section is German, not a copy of the English one.
    int same = 0;
    // Fewer than 10 of the 353 texts may be the same in both languages.
    for (int n = 0; n <= kLastText; ++n)
        same += byCode["EN"][n] == byCode["DE"][n] ? 1 : 0;
    EXPECT_LT(same, 10);
}

// The help names the settings' choices as the dialog shows them, in both languages.
TEST(BuiltTextDb, TheHelpNamesTheSettingsAsTheDialogShowsThem) {
    TAppLangHandler texts;
    ASSERT_TRUE(texts.LoadTextDb(LEX_RUNTIME_DIR "/Text.Db", {}, nullptr));
    const std::string help = readText(LEX_DATA_DIR "/Lexarium.Hlp");
    // The German part of the help starts at the first :DE]; English names must be found before it
    // and German ones after it.
    const size_t german = help.find(":DE]");
    ASSERT_NE(german, std::string::npos);
    for (const std::string code : {"EN", "DE"}) {
        ASSERT_TRUE(texts.SetLanguage(code));
        // Speak words without a recording, letter by letter, show exercise table, schedule by days.
        for (const int number : {118, 38, 42, 160}) {
            const std::string named = "<b>" + texts.GetText(number) + "</b>";
            // German names are searched from the German part on, English ones from the start, so
            // an English name whose first match lies in the German part fails.
            const size_t at = help.find(named, code == "DE" ? german : 0);
            EXPECT_TRUE(at != std::string::npos && (code == "DE") == (at > german)) << code << " " << named;
        }
    }
}

// Each menu caption has one access key, an ASCII letter or digit (Alt with a letter such as Ü
// cannot be typed on every keyboard), and the keys differ within the menu bar and within each menu.
TEST(BuiltTextDb, MenuAccessKeysAreAsciiAndDifferWithinEachMenu) {
    TAppLangHandler texts;
    ASSERT_TRUE(texts.LoadTextDb(LEX_RUNTIME_DIR "/Text.Db", {}, nullptr));
    // Each inner list holds the text numbers of captions whose access keys must differ from one
    // another.
    const std::vector<std::vector<int>> menus = {{13, 18, 21}, {14, 15, 16, 177, 17}, {19, 20}, {22, 23}};
    for (const std::string code : {"EN", "DE"}) {
        ASSERT_TRUE(texts.SetLanguage(code));
        for (const std::vector<int>& menu : menus) {
            std::string keys;
            for (const int number : menu) {
                const std::string caption = texts.GetText(number);
                // The access key is the character after the first '&', which must exist.
                const size_t amp = caption.find('&');
                ASSERT_TRUE(amp != std::string::npos && amp + 1 < caption.size()) << code << " " << caption;
                const unsigned char key = static_cast<unsigned char>(caption[amp + 1]);
                EXPECT_TRUE(std::isalnum(key) != 0 && key < 0x80) << code << " " << caption;
                // Keys are compared in lower case, so A and a clash.
                EXPECT_EQ(keys.find(char(std::tolower(key))), std::string::npos) << code << " " << caption;
                keys += char(std::tolower(key));
            }
        }
    }
}

// lexarium-tool textdb, run as the build runs it.
class TextDbTool : public ScratchDirTest {
protected:
    // The source lines: line 1 a comment, [EN] on line 2 with text n on line 3 + n, [##] after
    // the last text, a blank line, [DE] on line kDeTagLine with text n on the line kDeTagLine +
    // 1 + n, and its [##]. Line k is lines[k - 1].
    static constexpr int kEnEndLine = kLastText + 4;
    static constexpr int kDeTagLine = kLastText + 6;
    // The file-and-line prefix the tool puts before an error.
    static std::string at(int line) { return "texts.txt:" + std::to_string(line) + ": "; }
    static Lines sourceLines() {
        Lines lines = {"# interface texts"};
        for (const char* code : {"EN", "DE"}) {
            lines.push_back(std::string("[") + code + "]");
            for (int n = 0; n <= kLastText; ++n)
                lines.push_back(std::to_string(n) + "=" + code + " text " + std::to_string(n));
            lines.push_back("[##]");
            if (std::string(code) == "EN")
                lines.push_back("");
        }
        return lines;
    }
    static size_t indexOf(const char* code, int n) {
        return std::string(code) == "EN" ? size_t(2 + n) : size_t(kDeTagLine + n);
    }

    // Runs the tool on the lines; the exit code, stderr in `errors`.
    int run(const Lines& lines, const std::string& eol = "\n") {
        std::string source;
        for (const std::string& line : lines)
            source += line + eol;
        writeText("texts.txt", source);
        // The tool reads the source and writes Text.Db into the scratch folder.
        return runTool({"textdb", path("texts.txt"), path("Text.Db")});
    }
    int runTool(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {LEX_TOOL};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (std::string& a : argv)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);
        const std::string errPath = path("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // stdout is thrown away and stderr goes to a file, read into errors once the tool has
        // ended.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        // posix_spawn does not search PATH, so LEX_TOOL must name the program by its path.
        const int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // A failed start and an end by signal both give -1, which no expected exit code matches.
        if (rc != 0)
            return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        errors = readText(errPath);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string errors;
};

TEST_F(TextDbTool, BuildsTheDatabaseFromItsSource) {
    Lines lines = sourceLines();
    // These edits use indexes from before the insertion below shifts every line by one, so they
    // must come first.
    lines[indexOf("DE", 5)] = "5=Übung – „Wörter“ zu 5 €";
    lines[indexOf("EN", 47)] = "47= none selected";
    lines[0] = "\xEF\xBB\xBF# a file saved with a byte order mark";
    lines.insert(lines.begin() + 1, "Words outside the sections are dropped.");
    // CRLF line ends and the byte order mark must be taken in; the leading space of text 47 is
    // kept.
    ASSERT_EQ(run(lines, "\r\n"), 0) << errors;

    TAppLangHandler texts;
    ASSERT_TRUE(texts.LoadTextDb(path("Text.Db"), {}, nullptr));
    ASSERT_TRUE(texts.SetLanguage("DE"));
    EXPECT_EQ(texts.GetText(5), "Übung – „Wörter“ zu 5 €");
    EXPECT_EQ(texts.GetText(kLastText), "DE text " + std::to_string(kLastText));
    ASSERT_TRUE(texts.SetLanguage("EN"));
    EXPECT_EQ(texts.GetText(47), " none selected");
    EXPECT_EQ(texts.GetText(0), "EN text 0");
}

// A database whose texts all fit Windows-1252 is stored in it, as EN and DE always were; one more
// section in another script turns the whole database into marked UTF-8, and every section reads
// back as written.
TEST_F(TextDbTool, AnInterfaceLanguageInAnotherScriptIsOnlyData) {
    Lines lines = sourceLines();
    lines[indexOf("DE", 5)] = "5=Übung – „Wörter“";
    ASSERT_EQ(run(lines), 0) << errors;
    // The file is the plain image and a zero byte, scrambled together.
    const std::string file = readText(path("Text.Db"));
    // Scrambling the file again gives the image with its zero byte, which is dropped before
    // decoding.
    byteArray image = scrambleBytes(byteArray(file.begin(), file.end()));
    image.pop_back();
    TStrVector stored;
    ASSERT_TRUE(decodeLines(stored, scrambleBytes(image)));
    EXPECT_EQ(stored.getAt(0), "[EN]");
    const stringArray storedLines = stored.nonEmptyItems();
    // The German text appears in the stored lines as single-byte Windows-1252 codes, not as UTF-8.
    EXPECT_NE(std::find(storedLines.begin(), storedLines.end(), "5=\xDC" "bung \x96 \x84W\xF6rter\x93"),
              storedLines.end());

    lines.push_back("[RU]");
    for (int n = 0; n <= kLastText; ++n)
        lines.push_back(std::to_string(n) + "=Текст " + std::to_string(n));
    lines.push_back("[##]");
    // Its count texts hold the forms the language tells apart.
    lines[lines.size() - 2 - size_t(kLastText) + 9] = "9=one{%1 пара}few{%1 пары}many{%1 пар}other{%1 пары}";
    ASSERT_EQ(run(lines), 0) << errors;
    TAppLangHandler texts;
    ASSERT_TRUE(texts.LoadTextDb(path("Text.Db"), {}, nullptr));
    ASSERT_TRUE(texts.SetLanguage("RU"));
    EXPECT_EQ(texts.GetText(kLastText), "Текст " + std::to_string(kLastText));
    // In Russian 3 takes the few form and 25 the many form.
    EXPECT_EQ(texts.GetCountText(9, 3), "3 пары");
    EXPECT_EQ(texts.GetCountText(9, 25), "25 пар");
    // The earlier sections read back the same after the database changed its coding.
    ASSERT_TRUE(texts.SetLanguage("DE"));
    EXPECT_EQ(texts.GetText(5), "Übung – „Wörter“");
    ASSERT_TRUE(texts.SetLanguage("EN"));
    EXPECT_EQ(texts.GetText(7), "EN text 7");
}

TEST_F(TextDbTool, RefusesSourcesTheProgramCouldNotUse) {
    struct Case {
        const char* name;
        size_t index; // of the line to replace
        std::string replacement;
        std::string message;
    };
    const Case cases[] = {
        {"missing number", indexOf("DE", 57), "", at(kDeTagLine) + "[DE] lacks the texts 57"},
        {"number twice", indexOf("EN", 8), "7=again",
         "texts.txt:11: text 7 given twice in [EN] (first at line 10)"},
        {"empty text", indexOf("EN", 5), "5=", "texts.txt:8: text 5 is empty"},
        {"no UTF-8", indexOf("DE", 3), "3=fertig \xFC", at(kDeTagLine + 4) + "text 3 is not valid UTF-8"},
        {"double quote", indexOf("EN", 6), "6=Tick \"Use\"", "texts.txt:9: text 6 holds a double quote"},
        {"number beyond the last", indexOf("EN", 4), std::to_string(kLastText + 1) + "=x",
         "texts.txt:7: a line of [EN] must be \"number=text\""},
        {"line without number", indexOf("EN", 4), "# note", "texts.txt:7: a line of [EN] must be"},
        {"text holding a tag", indexOf("EN", 9), "9=see [DE]",
         "texts.txt:12: the text holds the section tag [DE]"},
        {"lower-case tag", 1, "[en]", "texts.txt:2: '[en]' is not a section tag"},
        {"section inside a section", kEnEndLine - 1, "",
         at(kDeTagLine) + "[DE] starts before [EN] is ended by [##]"},
        {"missing end tag", indexOf("DE", kLastText + 1), "", at(kDeTagLine) + "[DE] has no end tag [##]"},
        {"end tag outside", kEnEndLine, "[##]", at(kEnEndLine + 1) + "end tag [##] outside a section"},
        {"count text without its plural", indexOf("EN", 20), "20=one{%1 pair}",
         "texts.txt:23: count text 20 lacks the form other{...} that [EN] uses"},
        {"count text with a form the language never uses", indexOf("DE", 21),
         "21=one{%1 Paar}few{%1 Paare}other{%1 Paare}",
         at(kDeTagLine + 22) + "count text 21 has a form few{...} that [DE] never uses"},
        {"count text with an empty form", indexOf("EN", 22), "22=one{}other{%1 pairs}",
         "texts.txt:25: count text 22 has an empty form one{}"},
        {"braces in a plain text", indexOf("EN", 23), "23=a {b} c",
         "texts.txt:26: text 23 holds braces but is no count text"},
    };
    // Each case must end with exit code 1 and leave no Text.Db behind.
    for (const Case& c : cases) {
        Lines lines = sourceLines();
        lines[c.index] = c.replacement;
        EXPECT_EQ(run(lines), 1) << c.name;
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.name << ": " << errors;
        EXPECT_FALSE(FileExistsMsg(path("Text.Db"))) << c.name;
    }
}

TEST_F(TextDbTool, WrongUsage) {
    // Too few arguments give exit code 2 and the usage line; an absent source gives 1.
    EXPECT_EQ(runTool({"textdb", path("texts.txt")}), 2);
    EXPECT_NE(errors.find("Usage: lexarium-tool textdb SOURCE OUTFILE"), std::string::npos);
    EXPECT_EQ(runTool({"textdb", path("absent.txt"), path("Text.Db")}), 1);
    EXPECT_NE(errors.find("absent.txt: no such file"), std::string::npos);
}

} // namespace
