// SPDX-License-Identifier: GPL-3.0-or-later
// The verb textdb: builds the interface text database Text.Db from its readable UTF-8 source.
//
// The source holds one section per language: a tag line "[EN]", lines "number=text", the end
// tag "[##]". Blank lines and anything outside the sections are dropped. Every text the program
// asks for must be there, so a section that lacks a number, gives one twice or leaves one empty
// is refused, as is any text the database could not give back exactly as written, and a count
// text ("one{...}other{...}") without exactly the plural forms its language uses.

#include "ToolVerbs.h"

#include "AppLangHandl.h"
#include "Errors.h"
#include "FileUtil.h"
#include "Utf8.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>

namespace {

// The program asks for the texts 0 to 352.
constexpr int kLastTextNumber = 352;

const char* const kUsage = "Usage: lexarium-tool textdb SOURCE OUTFILE\n"
                           "Builds the interface text database OUTFILE (Text.Db) from the UTF-8 source file\n"
                           "SOURCE: sections [EN], [DE], ... of lines \"number=text\", each ended by [##],\n"
                           "with every number 0 to 352 exactly once and not empty. A count text holds one\n"
                           "form per plural category its language uses: one{%1 lesson}other{%1 lessons}.\n";

struct Section {
    std::string code;
    int tagLine = 0;
    std::map<int, int> lineOfNumber;                // text number -> source line, to find doubles
    std::vector<std::pair<int, std::string>> texts; // source line, "number=text"
};

bool isBlankLine(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

std::string withoutTrailingBlanks(const std::string& line) {
    const size_t end = line.find_last_not_of(" \t");
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

// "[XY]" with two capital letters, or the end tag "[##]".
bool isTagLine(const std::string& line) {
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

bool isLanguageCode(const std::string& code) {
    return code.size() == 2 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

class SourceReader {
public:
    explicit SourceReader(std::string path) : path(std::move(path)) {}

    // Reads and checks the whole source; false after reporting every problem found.
    bool read(const std::string& utf8) {
        size_t pos = utf8.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        int lineNo = 0;
        while (pos < utf8.size()) {
            size_t end = utf8.find('\n', pos);
            if (end == std::string::npos)
                end = utf8.size();
            std::string line = utf8.substr(pos, end - pos);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            pos = end + 1;
            readLine(++lineNo, line);
        }
        if (current != nullptr)
            error(current->tagLine, "[" + current->code + "] has no end tag [##]");
        if (sections.empty())
            error(0, "no section found; a section starts with a line such as [EN]");
        for (const Section& s : sections)
            checkSection(s);
        return errors == 0;
    }

    // The lines of the database: each section's tag, its texts, its end tag.
    TStrVector lines() const {
        TStrVector result;
        for (const Section& s : sections) {
            result.add("[" + s.code + "]");
            for (const auto& text : s.texts)
                result.add(text.second);
            result.add("[##]");
        }
        return result;
    }

    size_t sectionCount() const { return sections.size(); }

private:
    void error(int lineNo, const std::string& message) {
        toolError("textdb",
                  lineNo > 0 ? path + ":" + std::to_string(lineNo) + ": " + message : path + ": " + message);
        ++errors;
    }

    void readLine(int lineNo, const std::string& line) {
        const std::string tag = withoutTrailingBlanks(line);
        if (isTagLine(tag)) {
            readTag(lineNo, tag);
            return;
        }
        if (current == nullptr || isBlankLine(line))
            return;
        readText(lineNo, line);
    }

    void readTag(int lineNo, const std::string& tag) {
        const std::string code = tag.substr(1, tag.size() - 2);
        if (code == "##") {
            if (current == nullptr)
                error(lineNo, "end tag [##] outside a section");
            current = nullptr;
            return;
        }
        if (!isLanguageCode(code)) {
            error(lineNo, "'" + tag + "' is not a section tag: the code is two capital letters, as in [EN]");
            return;
        }
        if (current != nullptr) {
            error(lineNo, "[" + code + "] starts before [" + current->code + "] is ended by [##]");
            return;
        }
        for (const Section& s : sections)
            if (s.code == code) {
                error(lineNo, "[" + code + "] given twice (first at line " + std::to_string(s.tagLine) + ")");
                return;
            }
        sections.push_back(Section{code, lineNo, {}, {}});
        current = &sections.back();
    }

    void readText(int lineNo, const std::string& line) {
        const size_t eq = line.find('=');
        const std::string numberText = line.substr(0, eq);
        const bool digitsOnly =
            !numberText.empty() && numberText.size() <= 3 &&
            std::all_of(numberText.begin(), numberText.end(), [](char c) { return c >= '0' && c <= '9'; });
        const int number = digitsOnly ? std::stoi(numberText) : -1;
        if (eq == std::string::npos || number < 0 || number > kLastTextNumber) {
            error(lineNo, "a line of [" + current->code +
                              "] must be \"number=text\" with a number from 0 to " +
                              std::to_string(kLastTextNumber));
            return;
        }
        const std::string text = line.substr(eq + 1);
        if (!Utf8::isValid(text)) {
            error(lineNo, "text " + numberText + " is not valid UTF-8");
            return;
        }
        if (text.empty()) {
            error(lineNo, "text " + numberText + " is empty");
            return;
        }
        if (text.find_first_of(std::string("\0\r", 2)) != std::string::npos) {
            error(lineNo,
                  "text " + numberText + " holds a zero byte or a carriage return, which would end its line");
            return;
        }
        // The reader of the coded files drops the last character of every line that holds a
        // double quote, so such a text could not come back as written.
        if (text.find('"') != std::string::npos) {
            error(
                lineNo,
                "text " + numberText + " holds a double quote (\"), which the database cannot keep; " +
                    "use typographic quotes such as \xE2\x80\x9C \xE2\x80\x9D or \xE2\x80\x9E \xE2\x80\x9C");
            return;
        }
        const auto [at, isNew] = current->lineOfNumber.emplace(number, lineNo);
        if (!isNew) {
            error(lineNo, "text " + std::to_string(number) + " given twice in [" + current->code +
                              "] (first at line " + std::to_string(at->second) + ")");
            return;
        }
        current->texts.emplace_back(lineNo, std::to_string(number) + "=" + text);
    }

    void checkSection(const Section& s) {
        std::string missing;
        for (int n = 0; n <= kLastTextNumber; ++n)
            if (s.lineOfNumber.count(n) == 0)
                missing += (missing.empty() ? "" : ", ") + std::to_string(n);
        if (!missing.empty())
            error(s.tagLine, "[" + s.code + "] lacks the texts " + missing);
        const std::vector<std::string> categories = PluralCategories(s.code);
        // A text holding a tag would be taken for the start or the end of a section.
        for (const auto& [lineNo, text] : s.texts) {
            checkCountForms(lineNo, text, categories, s.code);
            for (const Section& other : sections)
                if (text.find("[" + other.code + "]") != std::string::npos)
                    error(lineNo, "the text holds the section tag [" + other.code + "]");
            if (text.find("[##]") != std::string::npos)
                error(lineNo, "the text holds the end tag [##]");
        }
    }

    // A count text holds exactly the forms its language tells apart, none of them empty.
    void checkCountForms(int lineNo, const std::string& line, const std::vector<std::string>& categories,
                         const std::string& code) {
        const std::string number = line.substr(0, line.find('='));
        const std::optional<TCountForms> forms = CountForms(line.substr(number.size() + 1));
        if (!forms) {
            error(lineNo, "text " + number + " holds braces but is no count text: forms such as " +
                              "one{...}other{...}, each category (zero, one, two, few, many, other) once");
            return;
        }
        if (forms->empty())
            return;
        for (const std::string& category : categories)
            if (forms->count(category) == 0)
                error(lineNo, "count text " + number + " lacks the form " + category + "{...} that [" + code +
                                  "] uses");
        for (const auto& [category, form] : *forms) {
            if (std::find(categories.begin(), categories.end(), category) == categories.end())
                error(lineNo, "count text " + number + " has a form " + category + "{...} that [" + code +
                                  "] never uses");
            else if (form.empty())
                error(lineNo, "count text " + number + " has an empty form " + category + "{}");
        }
    }

    std::string path;
    std::vector<Section> sections;
    // The open section; sections only grow while none is open, so the pointer stays valid.
    Section* current = nullptr;
    int errors = 0;
};

} // namespace

int runTextDb(const ToolArgs& args) {
    if (wantsHelp(args)) {
        std::cout << kUsage;
        return 0;
    }
    if (args.size() != 2) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string& sourcePath = args[0];
    const std::string& outPath = args[1];
    if (!FileExistsMsg(sourcePath))
        return toolError("textdb", sourcePath + ": no such file");
    byteArray source;
    try {
        source = ReadFileBytes(sourcePath);
    } catch (const EInOutError& e) {
        return toolError("textdb", e.what());
    }
    SourceReader reader(sourcePath);
    if (!reader.read(std::string(source.begin(), source.end())))
        return toolError("textdb", outPath + " not written");
    if (!WriteFileBytes(outPath, BuildTextDb(reader.lines()), true))
        return toolError("textdb", "cannot write " + outPath);
    std::cout << "textdb: wrote " << outPath << " (" << reader.sectionCount() << " languages, texts 0 to "
              << kLastTextNumber << ")\n";
    return 0;
}
