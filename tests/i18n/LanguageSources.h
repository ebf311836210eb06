// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interface texts and the help as their source files hold them, read plainly so that the
// language checks do not depend on the readers they check; and the list of problems a check
// reports, all at once.

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace langcheck {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The sections of texts.txt: the codes in the file's order, and each section's texts by number.
struct TextSource {
    std::vector<std::string> codes;
    std::map<std::string, std::map<int, std::string>> texts;
    // The section's lines as the database is built from them: tag, "number=text" lines, end tag.
    std::vector<std::string> sectionLines(const std::string& code) const {
        std::vector<std::string> lines = {"[" + code + "]"};
        for (const auto& [number, text] : texts.at(code))
            lines.push_back(std::to_string(number) + "=" + text);
        lines.push_back("[##]");
        return lines;
    }
};

inline TextSource readTextSource(const std::string& path) {
    TextSource source;
    std::string code;
    for (const std::string& line : linesOf(readFile(path))) {
        if (line.size() == 4 && line.front() == '[' && line.back() == ']') {
            code = line.substr(1, 2) == "##" ? std::string() : line.substr(1, 2);
            if (!code.empty())
                source.codes.push_back(code);
            continue;
        }
        const size_t eq = line.find('=');
        if (code.empty() || eq == std::string::npos || eq == 0 || line.find_first_not_of("0123456789") != eq)
            continue;
        source.texts[code][std::stoi(line.substr(0, eq))] = line.substr(eq + 1);
    }
    return source;
}

// The topics of the help file by name, their bodies as written.
inline std::map<std::string, std::string> readHelpTopics(const std::string& path) {
    std::map<std::string, std::string> topics;
    std::string* body = nullptr;
    for (const std::string& line : linesOf(readFile(path))) {
        if (line.rfind("[topic ", 0) == 0 && line.back() == ']') {
            body = &topics[line.substr(7, line.size() - 8)];
            continue;
        }
        if (line.rfind("[", 0) == 0)
            body = nullptr;
        else if (body != nullptr)
            *body += line + "\n";
    }
    return topics;
}

// The problems a check found, one a line, for the failure message.
inline std::string listed(const std::vector<std::string>& problems) {
    std::string text = std::to_string(problems.size()) + " problem(s):\n";
    for (const std::string& problem : problems)
        text += "  " + problem + "\n";
    return text;
}

} // namespace langcheck
