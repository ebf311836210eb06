// SPDX-License-Identifier: GPL-3.0-or-later
// The verbs over coded files: decode, encode and show.

#include "ToolVerbs.h"

#include "CodeDecode.h"
#include "Errors.h"
#include "FileUtil.h"
#include "LangFHandler.h"
#include "TextForm.h"
#include "Utf8.h"
#include "Word_Pear.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// The longest line the coded form holds.
constexpr size_t kMaxLineBytes = 65534;

const char kDecodeHelp[] = "Usage: lexarium-tool decode FILE\n"
                           "\n"
                           "Prints the lines of a coded file (a language file or the text database)\n"
                           "as UTF-8 text, one line per line, whether the file stores them in\n"
                           "Windows-1252 or in UTF-8 (then its header block comes first).\n"
                           "\n"
                           "Exit status: 0 done, 1 the file is missing, empty or damaged, 2 wrong usage.\n";

const char kEncodeHelp[] =
    "Usage: lexarium-tool encode TEXTFILE OUTFILE\n"
    "\n"
    "Reads the UTF-8 lines of TEXTFILE (LF or CR LF line ends) and writes them\n"
    "as a coded file to OUTFILE, replacing it. When every character exists in\n"
    "Windows-1252 the file is written in that code page, as the first versions\n"
    "of the program wrote it; otherwise it is written as UTF-8 behind a header\n"
    "block \"[Lexarium]\" / \"Encoding=UTF-8\" (a header block at the start of the\n"
    "text is taken over, its encoding set to match). A line that is no valid UTF-8,\n"
    "holds a double quote (the reader would drop the line's last character), a zero\n"
    "byte or a stray carriage return, or is longer than 65534 bytes in the form it is\n"
    "written in, is refused with its line number, and nothing is written.\n"
    "In a language file (one with a \"[General]\" line) a lesson's line is refused\n"
    "as well when it is blank (it would be read as an empty pair 0 replacing the\n"
    "lesson's pair 0) or when its words would not be read back as written, as\n"
    "with a \"#\" inside a word. Where the header block declares the escape\n"
    "(\"Escape=\\\"), a lesson's line must be escaped as the program writes it.\n"
    "\n"
    "Exit status: 0 written, 1 refused or failed, 2 wrong usage.\n";

const char kShowHelp[] =
    "Usage: lexarium-tool show FILE.lang\n"
    "\n"
    "Loads a language file and prints it as JSON:\n"
    "  {\"lang1\": ..., \"lang2\": ..., \"lessons\": [{\"number\": n, \"name\": ..., \"pairs\": [\n"
    "    {\"number\": ..., \"word1\": ..., \"word2\": ..., \"wave1\": ..., \"wave2\": ...,\n"
    "     \"use\": ..., \"inExercise\": ...}]}]}\n"
    "with lessons and pairs in ascending order and all texts in UTF-8. A lesson\n"
    "without a name has no \"name\". A pair with a picture on either side has\n"
    "\"picture1\" and \"picture2\" behind \"wave2\", each as stored (relative to the\n"
    "language file's folder where the picture lies below it, \"\" for none).\n"
    "\n"
    "Exit status: 0 done, 1 the file does not load, 2 wrong usage.\n";

const char kResaveHelp[] = "Usage: lexarium-tool resave IN.lang OUT.lang\n"
                           "\n"
                           "Loads a language file as the program does and saves it to OUT.lang as the\n"
                           "program does, replacing it (for scripts that check round trips).\n"
                           "\n"
                           "Exit status: 0 saved, 1 the file does not load or nothing was saved,\n"
                           "2 wrong usage.\n";

// The verb's arguments when they are exactly `count` operands; otherwise prints the help
// (asked for: stdout, exit 0; wrong usage: stderr, exit 2) and gives the exit code instead.
std::optional<int> checkUsage(const ToolArgs& args, size_t count, const char* help) {
    if (wantsHelp(args)) {
        std::cout << help;
        return 0;
    }
    bool optionLike = false;
    for (const std::string& arg : args)
        optionLike = optionLike || (arg.size() > 1 && arg[0] == '-');
    if (args.size() != count || optionLike) {
        std::cerr << help;
        return 2;
    }
    return std::nullopt;
}

// The file's bytes, or a message saying why there are none to work on.
bool readWholeFile(const std::string& path, byteArray& bytes, std::string& problem,
                   bool emptyWillDo = false) {
    if (!ReadWholeFile(path, bytes, problem))
        return false;
    if (bytes.empty() && !emptyWillDo) {
        problem = path + ": the file is empty";
        return false;
    }
    return true;
}

// Unscrambles a non-empty image in place; why it is no coded file, empty when it is one.
std::string unscrambleCodedImage(const std::string& path, byteArray& image) {
    if (image.size() < 2)
        return path + ": too short to be a coded file";
    if (unscrambleAndCheck(image))
        return {};
    if (image[0] != codedFileMarker)
        return path + ": not a coded file (wrong marker byte)";
    return path + ": the file is damaged (wrong check byte)";
}

const char* jsonBool(bool value) {
    return value ? "true" : "false";
}

// The JSON of a language file, written piece by piece to standard output through one buffer, so
// that a large file's JSON is never held whole.
class LangFileJson {
public:
    ~LangFileJson() { flush(); }

    void languages(const std::string& lang1, const std::string& lang2) {
        out += "{\n  \"lang1\": ";
        appendJsonString(out, lang1);
        out += ",\n  \"lang2\": ";
        appendJsonString(out, lang2);
        out += ",\n  \"lessons\": [";
    }
    void lesson(int32_t number, std::string_view name) {
        endLesson();
        out += lessons++ == 0 ? "\n" : ",\n";
        out += "    {\n      \"number\": " + std::to_string(number) + ",\n";
        // A lesson without a name has no "name" member, so the output of files without names is
        // what it always was.
        if (!name.empty()) {
            out += "      \"name\": ";
            appendJsonString(out, name);
            out += ",\n";
        }
        out += "      \"pairs\": [";
        pairs = 0;
    }
    void pair(const TWordPear& pair) {
        out += pairs++ == 0 ? "\n" : ",\n";
        out += "        {\"number\": " + std::to_string(pair.number) + ", \"word1\": ";
        appendJsonString(out, pair.word1);
        out += ", \"word2\": ";
        appendJsonString(out, pair.word2);
        out += ", \"wave1\": ";
        appendJsonString(out, pair.wave1);
        out += ", \"wave2\": ";
        appendJsonString(out, pair.wave2);
        // A pair without pictures has neither member, so the output of files without pictures
        // is what it always was.
        if (!pair.picture1.empty() || !pair.picture2.empty()) {
            out += ", \"picture1\": ";
            appendJsonString(out, pair.picture1);
            out += ", \"picture2\": ";
            appendJsonString(out, pair.picture2);
        }
        out += std::string(", \"use\": ") + jsonBool(pair.use) + ", \"inExercise\": " + jsonBool(pair.inExercise) + "}";
        if (out.size() >= kFlushAt)
            flush();
    }
    // Ends the JSON; false when standard output took less than all of it.
    bool finish() {
        endLesson();
        out += lessons == 0 ? "]\n}\n" : "\n  ]\n}\n";
        flush();
        return std::fflush(stdout) == 0 && !failed;
    }

private:
    static constexpr size_t kFlushAt = 1 << 16;
    void endLesson() {
        if (lessons > 0)
            out += pairs == 0 ? "]\n    }" : "\n      ]\n    }";
    }
    void flush() {
        failed = failed || std::fwrite(out.data(), 1, out.size(), stdout) != out.size();
        out.clear();
    }

    std::string out;
    size_t lessons = 0;
    size_t pairs = 0;
    bool failed = false;
};

// Whether a language file is in the order its handler keeps it in: every lesson numbered above
// the one before it and every pair of a lesson above the pair before it. Such a file, as the
// program writes them all, is shown as it is read; any other is loaded first and shown in the
// handler's order, which the show promises.
class FileOrder {
public:
    void lesson(int32_t number) {
        inOrder = inOrder && number > lastLesson;
        lastLesson = number;
        lastPair = -1;
    }
    void pair(const TWordPear& pair) {
        inOrder = inOrder && pair.number > lastPair;
        lastPair = pair.number;
    }
    bool inOrder = true;

private:
    int32_t lastLesson = -1;
    int32_t lastPair = -1;
};

// Why one UTF-8 line of the text file cannot be kept by the coded form as written; empty when
// it can.
std::string lineProblem(const std::string& utf8) {
    size_t i = 0;
    char32_t cp = 0;
    while (i < utf8.size() && Utf8::decode(utf8, i, cp)) {
    }
    if (i < utf8.size()) {
        // Columns count characters, not bytes: every byte but a continuation byte starts one.
        size_t column = 1;
        for (size_t k = 0; k < i; ++k)
            column += (static_cast<unsigned char>(utf8[k]) & 0xC0) != 0x80;
        char byte[16];
        std::snprintf(byte, sizeof byte, " (byte 0x%02X)", unsigned(static_cast<unsigned char>(utf8[i])));
        return "invalid UTF-8 at column " + std::to_string(column) + byte;
    }
    if (utf8.find('\r') != std::string::npos)
        return "a carriage return inside the line";
    if (utf8.find('\0') != std::string::npos)
        return "a zero byte inside the line";
    if (utf8.find('"') != std::string::npos)
        return "a double quote, which would cost the line its last character when read back";
    return {};
}

// Follows the sections of a language file as its loader does: after "[General]" every line
// that begins with "[" opens a lesson, and the lines after it until the next such line are the
// lesson's pairs. Text without a general section, the interface texts for one, has no pairs.
class PairLineTracker {
public:
    // Whether the line is one of a lesson's pairs; section lines move the tracker on.
    bool isPairLine(const std::string& line) {
        if (line == "[General]") {
            languageFile = true;
            inLesson = false;
            return false;
        }
        if (languageFile && !line.empty() && line[0] == '[') {
            inLesson = true;
            return false;
        }
        return inLesson;
    }

private:
    bool languageFile = false;
    bool inLesson = false;
};

// Why a lesson's line (UTF-8) would not give back the pair it spells out; empty when
// it does. A number that is no integer is left to the loader, which refuses the whole file.
// In a file that declares the escape, the line must be written as the program writes it.
std::string pairLineProblem(const std::string& line, bool escaped) {
    if (line.empty())
        return "a blank line inside a lesson, which would be read as an empty pair 0 and replace the "
               "lesson's pair 0";
    try {
        const TWordPear pair(line, escaped);
        if (escaped) {
            const std::string canonical = pair.toLine(true);
            if (canonical == line)
                return {};
            return "the escaped line is not written as the program writes it (\"" + canonical + "\")";
        }
        const std::string words = pair.word1 + "@" + pair.word2 + "#";
        if (line.compare(line.find('=') + 1, words.size(), words) == 0)
            return {};
    } catch (const EConvertError&) {
        return {};
    }
    // The words end at the first "#"; without an "@" before it the first word would be lost.
    const size_t hash = line.find('#');
    if (hash == std::string::npos)
        return "no \"#\" ends the words, so they would be read as empty";
    return "the character '#' at column " + std::to_string(hash + 1) +
           " ends the words before an \"@\" parts them, so they would not be read back (a word cannot "
           "hold \"#\" unless the header block declares the escape \"Escape=\\\")";
}

std::string lineMessage(const std::string& path, size_t lineNo, const std::string& problem) {
    return path + ": line " + std::to_string(lineNo) + ": " + problem + "; nothing written";
}

} // namespace

int runDecode(const ToolArgs& args) {
    if (const std::optional<int> exit = checkUsage(args, 1, kDecodeHelp))
        return *exit;
    const std::string& path = args[0];
    byteArray image;
    std::string problem;
    if (!readWholeFile(path, image, problem))
        return toolError("decode", problem);
    problem = unscrambleCodedImage(path, image);
    if (!problem.empty())
        return toolError("decode", problem);
    // The content lies between the marker and the check byte. Its header block is ASCII in
    // either form; where it says UTF-8, the lines are already.
    const uint8_t* content = image.data() + 1;
    const size_t contentSize = image.size() - 2;
    TLineDecoder decode(encodingOf(TFileHeader::read(content, contentSize)));
    std::string out;
    forEachLine(content, contentSize, [&](std::string_view line) {
        out += decode(line);
        out += '\n';
    });
    std::cout << out << std::flush;
    return std::cout ? 0 : toolError("decode", "cannot write the output");
}

int runEncode(const ToolArgs& args) {
    if (const std::optional<int> exit = checkUsage(args, 2, kEncodeHelp))
        return *exit;
    const std::string& textPath = args[0];
    const std::string& outPath = args[1];
    byteArray text;
    std::string problem;
    if (!readWholeFile(textPath, text, problem, true))
        return toolError("encode", problem);

    std::string content(text.begin(), text.end());
    // A byte-order mark that some editors put first is no character of the first line.
    if (content.rfind("\xEF\xBB\xBF", 0) == 0)
        content.erase(0, 3);
    // A header block at the start is taken over; the encoding in it is the one the text needs.
    size_t headerLines = 0;
    TFileHeader header =
        TFileHeader::read(reinterpret_cast<const uint8_t*>(content.data()), content.size(), &headerLines);
    const bool escaped = header.value(TFileHeader::kEscapeKey) == TFileHeader::kBackslash;
    TStrVector lines;
    PairLineTracker sections;
    size_t pos = 0;
    for (size_t lineNo = 1; pos < content.size(); ++lineNo) {
        size_t end = content.find('\n', pos);
        const size_t next = end == std::string::npos ? content.size() : end + 1;
        if (end == std::string::npos)
            end = content.size();
        if (end > pos && content[end - 1] == '\r' && end < content.size())
            --end;
        std::string line = content.substr(pos, end - pos);
        std::string problem = lineProblem(line);
        if (problem.empty() && sections.isPairLine(line))
            problem = pairLineProblem(line, escaped);
        if (!problem.empty())
            return toolError("encode", lineMessage(textPath, lineNo, problem));
        if (lineNo > headerLines)
            lines.add(std::move(line));
        pos = next;
    }
    // A line's length counts in the form it is written in: a byte per character in the old form.
    const bool oldForm = fitsOldForm(lines);
    for (uint32_t i = 0; i < lines.count(); ++i) {
        const std::string& line = lines.getAt(i);
        const size_t length = oldForm ? size_t(std::count_if(line.begin(), line.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }))
                                      : line.size();
        if (length > kMaxLineBytes)
            return toolError("encode", lineMessage(textPath, headerLines + i + 1,
                                                   "longer than " + std::to_string(kMaxLineBytes) + " bytes"));
    }
    if (!WriteFileBytes(outPath, encodeStoredLines(lines, header), true))
        return toolError("encode", outPath + ": cannot write the file");
    return 0;
}

int runShow(const ToolArgs& args) {
    if (const std::optional<int> exit = checkUsage(args, 1, kShowHelp))
        return *exit;
    const std::string& path = args[0];
    byteArray image;
    std::string problem;
    if (!readWholeFile(path, image, problem))
        return toolError("show", problem);
    problem = unscrambleCodedImage(path, image);
    if (!problem.empty())
        return toolError("show", problem);

    // Read once to learn the names and the order and to meet any error before a byte is shown,
    // then again to show it. The file's bytes are all that is held.
    const uint8_t* content = image.data() + 1;
    const size_t contentSize = image.size() - 2;
    std::string lang1;
    std::string lang2;
    FileOrder order;
    try {
        const TLangFileParts learn{[&](std::string_view name1, std::string_view name2) {
                                       lang1.assign(name1);
                                       lang2.assign(name2);
                                   },
                                   [&](int32_t number, std::string_view) { order.lesson(number); },
                                   [&](const TWordPear& pair) { order.pair(pair); }};
        if (!ReadLangFileParts(content, contentSize, learn))
            return toolError("show", path + ": the file does not load");
    } catch (const EConvertError& e) {
        // The conversion error is shown as it stands, as the program shows it.
        std::cerr << e.what() << '\n';
        return 1;
    }

    LangFileJson json;
    json.languages(lang1, lang2);
    if (order.inOrder) {
        const TLangFileParts show{[](std::string_view, std::string_view) {},
                                  [&](int32_t number, std::string_view name) { json.lesson(number, name); },
                                  [&](const TWordPear& pair) { json.pair(pair); }};
        ReadLangFileParts(content, contentSize, show);
    } else {
        image = {};
        TLangFHandler handler;
        try {
            if (!handler.load(path))
                return toolError("show", path + ": the file does not load");
        } catch (const std::exception& e) {
            return toolError("show", e.what());
        }
        for (uint32_t n = 0; n < handler.lessonSlotCount(); ++n)
            if (const TLesson* lesson = handler.getLesson(n)) {
                json.lesson(lesson->number, lesson->name);
                for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot)
                    if (const TWordPear* pair = lesson->getPair(slot))
                        json.pair(*pair);
            }
    }
    return json.finish() ? 0 : toolError("show", "cannot write the output");
}

int runResave(const ToolArgs& args) {
    if (const std::optional<int> exit = checkUsage(args, 2, kResaveHelp))
        return *exit;
    const std::string& inPath = args[0];
    const std::string& outPath = args[1];
    TLangFHandler handler;
    try {
        if (!handler.load(inPath))
            return toolError("resave", inPath + ": the file does not load");
        if (!handler.save(outPath))
            return toolError("resave", outPath + ": not saved (" + saveFailure(handler) + ")");
    } catch (const EConvertError& e) {
        std::cerr << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        return toolError("resave", e.what());
    }
    return 0;
}
