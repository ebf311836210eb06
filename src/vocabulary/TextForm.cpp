// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextForm.h"

#include "CodeDecode.h"
#include "Cp1252.h"
#include "StrUtil.h"
#include "Utf8.h"

#include <algorithm>

namespace {

// The lines at the start of a content, each without its CR LF, as long as `each` wants more.
template <typename Each>
void forEachLeadingLine(const uint8_t* content, size_t size, Each each) {
    const std::string_view text(reinterpret_cast<const char*>(content), size);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        if (!each(text.substr(pos, end - pos)))
            return;
        pos = end + 1;
        if (pos < text.size() && text[pos - 1] == '\r' && text[pos] == '\n')
            ++pos;
    }
}

} // namespace

std::string TFileHeader::value(std::string_view key) const {
    for (const auto& [k, v] : entries)
        if (sameAsciiName(k, key))
            return v;
    return {};
}

void TFileHeader::setValue(std::string_view key, std::string value) {
    const auto at = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return sameAsciiName(e.first, key); });
    if (value.empty()) {
        if (at != entries.end())
            entries.erase(at);
    } else if (at != entries.end()) {
        at->second = std::move(value);
    } else {
        entries.emplace_back(std::string(key), std::move(value));
    }
}

TFileHeader TFileHeader::read(const uint8_t* content, size_t size, size_t* lineCount) {
    TFileHeader header;
    size_t lines = 0;
    forEachLeadingLine(content, size, [&](std::string_view line) {
        if (lines == 0 ? line != kSectionLine : (!line.empty() && line.front() == '['))
            return false;
        if (lines++ == 0)
            return true;
        const size_t eq = line.find('=');
        if (eq != std::string_view::npos && eq > 0)
            header.setValue(line.substr(0, eq), std::string(line.substr(eq + 1)));
        return true;
    });
    if (lineCount != nullptr)
        *lineCount = lines;
    return header;
}

TStrVector TFileHeader::lines() const {
    TStrVector result;
    if (entries.empty())
        return result;
    result.add(std::string(kSectionLine));
    for (const auto& [key, value] : entries)
        result.add(key + "=" + value);
    return result;
}

void TFileHeader::convertFromOldForm() {
    for (auto& [key, value] : entries)
        for (std::string* text : {&key, &value})
            if (!Utf8::isAscii(*text)) {
                std::string converted;
                Cp1252::appendUtf8(converted, *text);
                *text = std::move(converted);
            }
}

TextEncoding encodingOf(const TFileHeader& header) {
    const std::string encoding = header.value(TFileHeader::kEncodingKey);
    if (encoding.empty())
        return TextEncoding::Windows1252;
    return sameAsciiName(encoding, TFileHeader::kUtf8) ? TextEncoding::Utf8 : TextEncoding::Unknown;
}

const std::string& TLineDecoder::operator()(const std::string& stored) {
    if (utf8) {
        const size_t length = Utf8::completeLength(stored);
        if (length == stored.size())
            return stored;
        buffer.assign(stored, 0, length);
        return buffer;
    }
    if (Utf8::isAscii(stored))
        return stored;
    buffer.clear();
    Cp1252::appendUtf8(buffer, stored);
    return buffer;
}

bool isReadableText(const uint8_t* content, size_t size, const TFileHeader& header) {
    switch (encodingOf(header)) {
    case TextEncoding::Windows1252:
        return true;
    case TextEncoding::Utf8:
        return Utf8::isValid(std::string_view(reinterpret_cast<const char*>(content), size));
    case TextEncoding::Unknown:
        break;
    }
    return false;
}

namespace {

std::string_view upToZero(const std::string& line) {
    return std::string_view(line).substr(0, line.find('\0'));
}

void appendLine(byteArray& image, std::string_view line) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
    image.insert(image.end(), bytes, bytes + line.size());
    image.push_back('\r');
    image.push_back('\n');
}

// Starts the plain image afresh with its marker, keeping the room it has.
void startImage(byteArray& image) {
    image.clear();
    image.push_back(codedFileMarker);
}

// Appends the lines in the old form; false, with the image part-written, at the first character
// the code page lacks.
bool appendOldForm(byteArray& image, const TStrVector& lines) {
    for (uint32_t i = 0; i < lines.count(); ++i) {
        if (!Cp1252::appendFromUtf8(image, upToZero(lines.getAt(i))))
            return false;
        image.push_back('\r');
        image.push_back('\n');
    }
    return true;
}

void appendUtf8Form(byteArray& image, const TStrVector& lines) {
    for (uint32_t i = 0; i < lines.count(); ++i) {
        const std::string_view line = upToZero(lines.getAt(i));
        if (Utf8::isValid(line))
            appendLine(image, line);
        else
            appendLine(image, Utf8::fromLenient(line));
    }
}

} // namespace

byteArray encodeStoredLines(const TStrVector& lines, TFileHeader header, bool oldFormAllowed) {
    // The image is built in one array of its final size, converting as it goes: a language file
    // may hold a few hundred thousand lines. A character the code page lacks starts it afresh
    // in UTF-8, which is never shorter.
    size_t size = 2;
    for (uint32_t i = 0; i < lines.count(); ++i)
        size += lines.getAt(i).size() + 2;
    byteArray image;
    // Room for the header block too, with the encoding it may need.
    for (const auto& [key, value] : header.items())
        size += key.size() + value.size() + 3;
    image.reserve(size + 64);
    if (oldFormAllowed) {
        header.setValue(TFileHeader::kEncodingKey, {});
        startImage(image);
        if (appendOldForm(image, header.lines()) && appendOldForm(image, lines))
            return sealImage(std::move(image));
    }
    header.setValue(TFileHeader::kEncodingKey, std::string(TFileHeader::kUtf8));
    startImage(image);
    appendUtf8Form(image, header.lines());
    appendUtf8Form(image, lines);
    return sealImage(std::move(image));
}

bool fitsOldForm(const TStrVector& lines) {
    for (uint32_t i = 0; i < lines.count(); ++i)
        if (!Cp1252::fits(upToZero(lines.getAt(i))))
            return false;
    return true;
}
