// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportedList.h"

#include "Cp1252.h"
#include "Errors.h"
#include "FileUtil.h"
#include "LangFHandler.h"
#include "PairPictures.h"
#include "Utf8.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

// Turns an imported file's bytes into UTF-8 text and gives the import readers and writers their
// shared helpers. decodeImportText chooses UTF-16 by its byte-order mark, else UTF-8 when the text
// is marked, valid or mostly well-formed, else Windows-1252, and refuses text that is empty or
// holds zero bytes. Bytes that survive as malformed UTF-8 are put into words for messages by
// encodingProblem, one field at a time. Other helpers resolve names beside the imported file, name
// a picture relative to an export's folder, select lessons by number and trim white space;
// pairCount totals the pairs of all lessons.
size_t ImportedList::pairCount() const {
    size_t n = 0;
    for (const ImportedLesson& lesson : lessons)
        n += lesson.pairs.size();
    return n;
}

namespace {

// UTF-16 of either byte order as UTF-8. A surrogate without its other half has no character to
// stand for; it is encoded on its own, which no UTF-8 reader takes, so its row is refused.
bool decodeUtf16(const uint8_t* data, size_t size, bool bigEndian, std::string& text) {
    // An odd byte count cannot be UTF-16, and decodeImportText reports it as broken.
    if (size % 2 != 0)
        return false;
    const auto unitAt = [&](size_t i) -> char32_t {
        return bigEndian ? char32_t(data[i] << 8 | data[i + 1]) : char32_t(data[i + 1] << 8 | data[i]);
    };
    const auto isHigh = [](char32_t u) { return u >= 0xD800 && u <= 0xDBFF; };
    const auto isLow = [](char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    text.clear();
    text.reserve(size);
    for (size_t i = 0; i < size; i += 2) {
        const char32_t unit = unitAt(i);
        // A high surrogate joins a following low one: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = U+1F600. The i + 2 < size test makes sure a next unit exists.
        if (isHigh(unit) && i + 2 < size && isLow(unitAt(i + 2))) {
            Utf8::append(text, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00));
            i += 2;
        } else {
            Utf8::append(text, unit);
        }
    }
    return true;
}

// Whether text that is not all UTF-8 is UTF-8 with a few stray bytes rather than a code page:
// its well-formed characters beyond ASCII outnumber its malformed bytes. Text in Windows-1252
// almost never holds a well-formed UTF-8 sequence, UTF-8 text holds little else.
bool mostlyUtf8(std::string_view text) {
    size_t wellFormed = 0;
    size_t malformed = 0;
    size_t i = 0;
    while (i < text.size()) {
        // The ASCII run is skipped unchecked, since it says nothing either way.
        i += Utf8::asciiPrefix(text.substr(i));
        if (i >= text.size())
            break;
        char32_t cp = 0;
        // On success decode moves i past the character; otherwise this loop would not advance.
        if (Utf8::decode(text, i, cp)) {
            ++wellFormed;
        } else {
            ++malformed;
            // A malformed byte is passed one at a time, so a broken three-byte sequence may count
            // more than once. A tie counts as a code page.
            ++i;
        }
    }
    return wellFormed > malformed;
}

} // namespace

bool decodeImportText(const std::string& path, const byteArray& bytes, std::string& text,
                      std::string& problem) {
    if (bytes.empty()) {
        problem = path + ": the file is empty";
        return false;
    }
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    if (size >= 2 && (data[0] == 0xFF && data[1] == 0xFE)) {
        if (!decodeUtf16(data + 2, size - 2, false, text)) {
            problem = path + ": broken UTF-16 (little endian) text";
            return false;
        }
    } else if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
        if (!decodeUtf16(data + 2, size - 2, true, text)) {
            problem = path + ": broken UTF-16 (big endian) text";
            return false;
        }
    } else {
        std::string_view raw(reinterpret_cast<const char*>(data), size);
        // A UTF-8 mark is dropped and makes the text UTF-8 even with malformed bytes; those stay
        // and are reported row by row through encodingProblem.
        const bool marked = raw.starts_with("\xEF\xBB\xBF");
        if (marked)
            raw.remove_prefix(3);
        const bool utf8 = marked || Utf8::isValid(raw) || mostlyUtf8(raw);
        text = utf8 ? std::string(raw) : Cp1252::toUtf8(raw);
    }
    // Checked after decoding, so a UTF-16 zero character counts as well.
    if (text.find('\0') != std::string::npos) {
        problem = path + ": a binary file, not text (it holds zero bytes)";
        return false;
    }
    // E.g. a file holding only a byte-order mark.
    if (text.empty()) {
        problem = path + ": the file is empty";
        return false;
    }
    return true;
}

std::string encodingProblem(std::string_view text) {
    size_t i = Utf8::asciiPrefix(text);
    char32_t cp = 0;
    // Only the first malformed spot is described; the caller refuses the whole field on it.
    while (i < text.size()) {
        if (Utf8::decode(text, i, cp)) {
            i += Utf8::asciiPrefix(text.substr(i));
            continue;
        }
        const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
        char code[48];
        // A lone surrogate as decodeImportText keeps it: ED A0..BF 80..BF.
        if (i + 2 < text.size() && byte(i) == 0xED && byte(i + 1) >= 0xA0 && (byte(i + 2) & 0xC0) == 0x80) {
            // The surrogate's value is rebuilt from its three bytes: ED A0 80 gives 0xD000 | 0x20
            // << 6 | 0x00 = U+D800.
            const unsigned unit = 0xD000u | (byte(i + 1) & 0x3Fu) << 6 | (byte(i + 2) & 0x3Fu);
            std::snprintf(code, sizeof code, "U+%04X", unit);
            return "holds " + std::string(code) + ", half of a UTF-16 surrogate pair without the other half";
        }
        std::snprintf(code, sizeof code, "0x%02X", unsigned(byte(i)));
        return "holds the byte " + std::string(code) + ", which is no UTF-8";
    }
    return {};
}

std::string describeCharacter(std::string_view text, size_t at) {
    size_t i = at;
    char32_t cp = 0;
    if (!Utf8::decode(text, i, cp))
        cp = static_cast<unsigned char>(text[at]);
    // Control characters (C0, DEL and C1) would not show, so they are given by code: a tab gives
    // "U+0009".
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", unsigned(cp));
        return code;
    }
    // A double quote is shown in single quotes, every other character in double quotes.
    const std::string_view shown = text.substr(at, i - at);
    return shown == "\"" ? "'\"'" : "\"" + std::string(shown) + "\"";
}

std::string fileNameOf(const std::string& path) {
    // Both separators count, so "C:\\a\\b.csv" and "a/b.csv" both give the last part; a path
    // ending in a separator gives an empty name.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return ".";
    // A file in the root keeps the root: "/x.csv" gives "/" rather than an empty folder.
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string existingSoundFile(const std::string& folder, const std::string& reference) {
    if (reference.empty())
        return {};
    fs::path path(reference);
    // Absolute references are kept, relative ones are taken from the folder; a failed check counts
    // as no file.
    if (path.is_relative())
        path = fs::path(folder) / path;
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return {};
    return fs::absolute(path, error).lexically_normal().string();
}

std::string exportedPictureReference(const std::string& picture, const std::string& langFile,
                                     const std::string& exportFolder, const std::string& appDir) {
    const fs::path file = fs::path(PairPictures::ResolvedPath(picture, langFile, appDir));
    const fs::path relative = file.lexically_relative(fs::path(exportFolder));
    // A relative path starting with ".." lies outside the folder: with folder /d, /d/img/a.png
    // gives "img/a.png", while /e/a.png gives its full path.
    const bool below = !relative.empty() && *relative.begin() != "..";
    return below && file.is_absolute() ? relative.generic_string() : file.string();
}

std::vector<const TLesson*> exportedLessons(const TLangFHandler& handler,
                                            const std::vector<int32_t>& numbers) {
    std::vector<const TLesson*> lessons;
    // Lessons come in slot order; empty slots are passed over.
    for (uint32_t n = 0; n < handler.lessonSlotCount(); ++n) {
        const TLesson* lesson = handler.getLesson(n);
        if (lesson == nullptr)
            continue;
        if (numbers.empty() || std::find(numbers.begin(), numbers.end(), lesson->number) != numbers.end())
            lessons.push_back(lesson);
    }
    return lessons;
}

std::string_view trimmedText(std::string_view text) {
    // Only space, tab, CR and LF are trimmed. The result views the argument, so it must not
    // outlive that text.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}
