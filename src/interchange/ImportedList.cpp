#include "ImportedList.h"

#include "Cp1252.h"
#include "Errors.h"
#include "FileUtil.h"
#include "LangFHandler.h"
#include "Utf8.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

size_t ImportedList::pairCount() const {
    size_t n = 0;
    for (const ImportedLesson& lesson : lessons)
        n += lesson.pairs.size();
    return n;
}

bool readImportBytes(const std::string& path, byteArray& bytes, std::string& problem) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        problem = path + (fs::is_directory(path, error) ? ": a folder, not a file" : ": no such file");
        return false;
    }
    try {
        bytes = ReadFileBytes(path);
    } catch (const EInOutError& e) {
        problem = e.what();
        return false;
    }
    return true;
}

namespace {

bool decodeUtf16(const uint8_t* data, size_t size, QStringDecoder::Encoding encoding, std::string& text) {
    if (size % 2 != 0)
        return false;
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(data, qsizetype(size)));
    if (decoder.hasError())
        return false;
    text = decoded.toStdString();
    return true;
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
        if (!decodeUtf16(data + 2, size - 2, QStringDecoder::Utf16LE, text)) {
            problem = path + ": broken UTF-16 (little endian) text";
            return false;
        }
    } else if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
        if (!decodeUtf16(data + 2, size - 2, QStringDecoder::Utf16BE, text)) {
            problem = path + ": broken UTF-16 (big endian) text";
            return false;
        }
    } else {
        std::string_view raw(reinterpret_cast<const char*>(data), size);
        if (raw.starts_with("\xEF\xBB\xBF"))
            raw.remove_prefix(3);
        // Bytes that are no UTF-8 come from the older Windows programs: their code page.
        text = Utf8::isValid(raw) ? std::string(raw) : Cp1252::toUtf8(raw);
    }
    if (text.find('\0') != std::string::npos) {
        problem = path + ": a binary file, not text (it holds zero bytes)";
        return false;
    }
    if (text.empty()) {
        problem = path + ": the file is empty";
        return false;
    }
    return true;
}

std::string describeCharacter(std::string_view text, size_t at) {
    size_t i = at;
    char32_t cp = 0;
    if (!Utf8::decode(text, i, cp))
        cp = static_cast<unsigned char>(text[at]);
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
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string existingSoundFile(const std::string& folder, const std::string& reference) {
    if (reference.empty())
        return {};
    fs::path path(reference);
    if (path.is_relative())
        path = fs::path(folder) / path;
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return {};
    return fs::absolute(path, error).lexically_normal().string();
}

std::vector<const TLesson*> exportedLessons(const TLangFHandler& handler,
                                            const std::vector<int32_t>& numbers) {
    std::vector<const TLesson*> lessons;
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
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}
