// SPDX-License-Identifier: GPL-3.0-or-later
// Every interface language the text source and the help hold is complete and consistent with
// English: the same texts and topics, the same placeholders, access keys where English has them,
// links that stay in their language. Each check lists every problem it finds, by language, so
// that a translation can be corrected in one pass.

#include "LanguageSources.h"

#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <regex>
#include <set>

extern char** environ;

namespace {

using langcheck::listed;

const langcheck::TextSource& source() {
    static const langcheck::TextSource texts = langcheck::readTextSource(LEX_DATA_DIR "/texts.txt");
    return texts;
}

const std::map<std::string, std::string>& help() {
    static const std::map<std::string, std::string> topics =
        langcheck::readHelpTopics(LEX_DATA_DIR "/Lexarium.Hlp");
    return topics;
}

// "%1", "%2" ... a text holds, as a set: a translation may order them as its sentence needs.
std::set<std::string> placeholders(const std::string& text) {
    static const std::regex placeholder("%[0-9]+");
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator();
         ++it)
        found.insert(it->str());
    return found;
}

std::string joined(const std::set<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : " ") + item;
    return text.empty() ? "none" : text;
}

// The positions of the access-key marks of a text: an "&" that is not part of "&&".
std::vector<size_t> accessMarks(const std::string& text) {
    std::vector<size_t> marks;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '&') {
            ++i;
            continue;
        }
        marks.push_back(i);
    }
    return marks;
}

// The scripts the language is written in, as ICU knows them ("ru": Cyrillic; "zh": Han).
std::vector<UScriptCode> scriptsOf(const std::string& code) {
    UScriptCode scripts[8];
    UErrorCode status = U_ZERO_ERROR;
    std::string lower = code;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const int n = uscript_getCode(lower.c_str(), scripts, 8, &status);
    return U_SUCCESS(status) ? std::vector<UScriptCode>(scripts, scripts + n) : std::vector<UScriptCode>{};
}

bool writtenInHan(const std::string& code) {
    const std::vector<UScriptCode> scripts = scriptsOf(code);
    return std::find(scripts.begin(), scripts.end(), USCRIPT_HAN) != scripts.end();
}

// What is wrong with the access key after the mark at `at`, or empty. The key is one that Alt
// with a letter reaches on the language's keyboards: an ASCII letter or digit, or a letter of the
// language's own script; a language written in Han characters puts an ASCII key in brackets after
// the word, "文件(&F)".
std::string accessKeyProblem(const std::string& code, const std::string& text, size_t at) {
    UChar32 key = 0;
    int32_t next = int32_t(at + 1);
    U8_NEXT(text.data(), next, int32_t(text.size()), key);
    const bool ascii = key < 0x80 && std::isalnum(int(key)) != 0;
    if (writtenInHan(code)) {
        if (!ascii || at == 0 || text[at - 1] != '(' || size_t(next) >= text.size() ||
            text[size_t(next)] != ')')
            return "the key is to be written (&X) with an ASCII letter X after the word";
        return {};
    }
    if (ascii)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(key, &status);
    const std::vector<UScriptCode> scripts = scriptsOf(code);
    if (u_isalpha(key) && std::find(scripts.begin(), scripts.end(), script) != scripts.end())
        return {};
    return "the key is neither an ASCII letter or digit nor a letter of the language's script";
}

TEST(LanguageData, EveryLanguageHoldsEveryTextOfEnglishWithItsPlaceholders) {
    ASSERT_TRUE(source().texts.count("EN"));
    const std::map<int, std::string>& english = source().texts.at("EN");
    std::vector<std::string> problems;
    for (const std::string& code : source().codes) {
        const std::map<int, std::string>& texts = source().texts.at(code);
        for (const auto& [number, englishText] : english) {
            const auto found = texts.find(number);
            const std::string where = "[" + code + "] text " + std::to_string(number);
            if (found == texts.end()) {
                problems.push_back(where + ": missing (EN: " + englishText + ")");
                continue;
            }
            const std::string& text = found->second;
            if (text.find_first_not_of(' ') == std::string::npos)
                problems.push_back(where + ": empty");
            if (placeholders(text) != placeholders(englishText))
                problems.push_back(where + ": placeholders " + joined(placeholders(text)) + ", EN has " +
                                   joined(placeholders(englishText)) + ": " + text);
        }
        for (const auto& [number, text] : texts)
            if (!english.count(number))
                problems.push_back("[" + code + "] text " + std::to_string(number) +
                                   ": English has no such text");
    }
    EXPECT_TRUE(problems.empty()) << listed(problems);
}

// Where English marks an access key, every language marks one, once, on a key its learners can
// type with Alt; where English marks none, none is marked. (Whether the keys differ within each
// menu and dialog is seen in the windows themselves.)
TEST(LanguageData, AccessKeysAreMarkedWhereEnglishMarksThem) {
    const std::map<int, std::string>& english = source().texts.at("EN");
    std::vector<std::string> problems;
    for (const std::string& code : source().codes) {
        for (const auto& [number, text] : source().texts.at(code)) {
            if (!english.count(number))
                continue;
            const std::string where = "[" + code + "] text " + std::to_string(number) + ": ";
            const size_t wanted = accessMarks(english.at(number)).size();
            const std::vector<size_t> marks = accessMarks(text);
            if (marks.size() != wanted) {
                problems.push_back(where + std::to_string(marks.size()) + " access key(s), EN has " +
                                   std::to_string(wanted) + ": " + text);
                continue;
            }
            for (const size_t at : marks)
                if (const std::string problem = accessKeyProblem(code, text, at); !problem.empty())
                    problems.push_back(where + problem + ": " + text);
        }
    }
    EXPECT_TRUE(problems.empty()) << listed(problems);
}

// The count texts hold exactly the plural forms ICU gives each language: the build's own tool
// decides, so the rule lives in one place.
TEST(LanguageData, TheTextDatabaseToolAcceptsTheSource) {
    const std::string errors = testing::TempDir() + "textdb-errors.txt";
    const std::string output = testing::TempDir() + "Text.Db";
    std::vector<std::string> argv = {LEX_TOOL, "textdb", LEX_DATA_DIR "/texts.txt", output};
    std::vector<char*> cargv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << langcheck::readFile(errors);
}

// "NAME:XX" is the topic NAME in the language XX; an English topic has no such ending.
std::string languageOfTopic(const std::string& name) {
    const size_t n = name.size();
    if (n > 3 && name[n - 3] == ':' && std::isupper(static_cast<unsigned char>(name[n - 2])) &&
        std::isupper(static_cast<unsigned char>(name[n - 1])))
        return name.substr(n - 2);
    return "EN";
}

std::string englishTopic(const std::string& name) {
    return languageOfTopic(name) == "EN" ? name : name.substr(0, name.size() - 3);
}

TEST(LanguageData, EveryLanguageHoldsEveryHelpTopic) {
    std::set<std::string> languages(source().codes.begin(), source().codes.end());
    for (const auto& [name, body] : help())
        languages.insert(languageOfTopic(name));
    std::vector<std::string> problems;
    for (const auto& [name, body] : help()) {
        const std::string code = languageOfTopic(name);
        if (code != "EN" && !help().count(englishTopic(name)))
            problems.push_back("[" + code + "] topic " + name + ": English has no topic " +
                               englishTopic(name));
        if (code != "EN")
            continue;
        for (const std::string& other : languages)
            if (other != "EN" && !help().count(name + ":" + other))
                problems.push_back("[" + other + "] topic " + name + ":" + other + ": missing");
    }
    for (const std::string& code : languages)
        if (!source().texts.count(code))
            problems.push_back("[" + code +
                               "] the help has topics in a language texts.txt has no section for");
    EXPECT_TRUE(problems.empty()) << listed(problems);
}

// A page links to pages of its own language, and to pages that exist.
TEST(LanguageData, HelpLinksStayInTheirLanguage) {
    static const std::regex link("href=\"topic:([^\"]*)\"");
    std::vector<std::string> problems;
    for (const auto& [name, body] : help()) {
        const std::string code = languageOfTopic(name);
        for (auto it = std::sregex_iterator(body.begin(), body.end(), link); it != std::sregex_iterator();
             ++it) {
            const std::string target = (*it)[1].str();
            const std::string where = "[" + code + "] topic " + name + ": link to " + target;
            if (languageOfTopic(target) != code)
                problems.push_back(where + " leads into another language");
            if (!help().count(target))
                problems.push_back(where + " names no topic");
        }
    }
    EXPECT_TRUE(problems.empty()) << listed(problems);
}

} // namespace
