// SPDX-License-Identifier: GPL-3.0-or-later
// What several verbs do alike: split their arguments, read lesson numbers, load a language file.

#include "ToolVerbs.h"

#include "LangFHandler.h"
#include "Lesson.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace fs = std::filesystem;

// Sorts the arguments in one pass into the caller's containers. A lone "-" or any word not
// starting with '-' is an operand, a valued option takes the next argument, and a flag gets an
// empty value. A repeated option keeps its last value. An unknown option, or a valued option that
// ends the list, returns false.
bool splitArgs(const ToolArgs& args, const std::vector<std::string>& valued,
               const std::vector<std::string>& flags, std::vector<std::string>& operands,
               std::map<std::string, std::string>& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
        } else if (std::find(valued.begin(), valued.end(), arg) != valued.end() && i + 1 < args.size()) {
            options[arg] = args[++i];
        } else if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
            options[arg] = {};
        } else {
            return false;
        }
    }
    return true;
}

// The whole text must be a decimal integer from 1 to kMaxSlotNumber: "12" gives 12, while "", "0",
// "12a" and " 12" give nothing.
std::optional<int32_t> lessonNumber(const std::string& text) {
    int32_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < 1 || n > kMaxSlotNumber)
        return std::nullopt;
    return n;
}

// The folder of the running executable, read from the Linux /proc/self/exe link; "." when the link
// cannot be read.
std::string toolFolder() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : exe.parent_path().string();
}

// Empty on success; otherwise the path and the reason, whether load returned false or threw.
std::optional<std::string> loadLangFile(TLangFHandler& handler, const std::string& path) {
    try {
        if (!handler.load(path))
            return path + ": the file does not load";
    } catch (const std::exception& e) {
        return path + ": " + e.what();
    }
    return std::nullopt;
}

std::optional<std::vector<int32_t>> lessonList(const std::string& text) {
    std::vector<int32_t> lessons;
    size_t from = 0;
    // Using <= lets a trailing comma or an empty text yield an empty piece, which lessonNumber
    // refuses. For "1,3" it reads "1" then "3", and from becomes 4, which ends the loop.
    // Duplicates are kept.
    while (from <= text.size()) {
        const size_t comma = std::min(text.find(',', from), text.size());
        const std::optional<int32_t> n = lessonNumber(text.substr(from, comma - from));
        if (!n)
            return std::nullopt;
        lessons.push_back(*n);
        from = comma + 1;
    }
    return lessons;
}

std::string saveFailure(const TLangFHandler& handler) {
    if (handler.saveRefusal().kind != TSaveRefusal::None)
        return handler.saveRefusal().describe();
    return "no pair to save, or the file cannot be written";
}

void appendJsonString(std::string& out, std::string_view utf8) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += kHex[(c >> 4) & 0xF];
                out += kHex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}
