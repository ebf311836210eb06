// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextForm.h"

#include "CodeDecode.h"
#include "Cp1252.h"
#include "StrUtil.h"
#include "Utf8.h"

#include <algorithm>
#include <unordered_map>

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
    // Each line acts as setValue would, but finds its key through an index by the key's ASCII
    // lower case: a block with a picture key for every pair holds tens of thousands of keys, and
    // a search of the block for each made the load grow with their square. A key given again
    // takes the place of the first; an empty value removes it (left as a gap, closed at the end).
    std::unordered_map<std::string, size_t> at;
    std::vector<bool> removed;
    forEachLeadingLine(content, size, [&](std::string_view line) {
        if (lines == 0 ? line != kSectionLine : (!line.empty() && line.front() == '['))
            return false;
        if (lines++ == 0)
            return true;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0)
            return true;
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        const auto [found, added] = at.try_emplace(lowerCaseAscii(std::string(key)), header.entries.size());
        if (added && value.empty()) {
            at.erase(found);
        } else if (added) {
            header.entries.emplace_back(std::string(key), std::string(value));
            removed.push_back(false);
        } else if (value.empty()) {
            removed[found->second] = true;
            at.erase(found);
        } else {
            header.entries[found->second].second = std::string(value);
        }
        return true;
    });
    if (std::find(removed.begin(), removed.end(), true) != removed.end()) {
        size_t kept = 0;
        for (size_t i = 0; i < header.entries.size(); ++i)
            if (!removed[i])
                header.entries[kept++] = std::move(header.entries[i]);
        header.entries.resize(kept);
    }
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

std::string_view TLineDecoder::operator()(std::string_view stored) {
    if (utf8)
        return stored.substr(0, Utf8::completeLength(stored));
    // A line of ASCII is its own UTF-8. The buffer only grows: cut to each line's length it would
    // be cleared for the next one.
    const size_t ascii = Utf8::asciiPrefix(stored);
    if (ascii == stored.size())
        return stored;
    if (buffer.size() < Cp1252::utf8Room(stored.size()))
        buffer.resize(Cp1252::utf8Room(stored.size()));
    std::copy(stored.begin(), stored.begin() + std::ptrdiff_t(ascii), buffer.begin());
    return {buffer.data(), size_t(Cp1252::writeUtf8(buffer.data() + ascii, stored.substr(ascii)) - buffer.data())};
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

std::string_view upToZero(std::string_view line) {
    return line.substr(0, line.find('\0'));
}

void appendText(byteArray& image, std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    image.insert(image.end(), bytes, bytes + text.size());
}

} // namespace

TStoredImage::TStoredImage(byteArray& image, bool oldForm) : image(image), oldForm(oldForm) {
    image.clear();
    image.push_back(codedFileMarker);
}

bool TStoredImage::header(TFileHeader header) {
    header.setValue(TFileHeader::kEncodingKey, oldForm ? std::string() : std::string(TFileHeader::kUtf8));
    const TStrVector block = header.lines();
    for (uint32_t i = 0; i < block.count(); ++i)
        if (!line(block.getAt(i)))
            return false;
    return true;
}

bool TStoredImage::line(std::string_view utf8) {
    const std::string_view text = upToZero(utf8);
    lastStart = image.size();
    lastChecked = !oldForm && Utf8::isValid(text);
    if (oldForm) {
        if (!Cp1252::appendFromUtf8(image, text))
            return false;
    } else if (lastChecked) {
        appendText(image, text);
    } else {
        appendText(image, Utf8::fromLenient(text));
    }
    appendText(image, "\r\n");
    return true;
}

std::string_view TStoredImage::lastLine() const {
    return {reinterpret_cast<const char*>(image.data()) + lastStart, image.size() - 2 - lastStart};
}

byteArray encodeStoredLines(const TStrVector& lines, TFileHeader header, bool oldFormAllowed) {
    // The image is built in one array of its final size, converting as it goes: a file may hold
    // a few hundred thousand lines. A character the code page lacks starts it afresh in UTF-8,
    // which is never shorter.
    size_t size = 2;
    for (uint32_t i = 0; i < lines.count(); ++i)
        size += lines.getAt(i).size() + 2;
    // Room for the header block too, with the encoding it may need.
    for (const auto& [key, value] : header.items())
        size += key.size() + value.size() + 3;
    byteArray image;
    image.reserve(size + 64);
    const auto write = [&](bool oldForm) {
        TStoredImage out(image, oldForm);
        if (!out.header(header))
            return false;
        for (uint32_t i = 0; i < lines.count(); ++i)
            if (!out.line(lines.getAt(i)))
                return false;
        return true;
    };
    if (!oldFormAllowed || !write(true))
        write(false);
    return sealImage(std::move(image));
}

bool fitsOldForm(const TStrVector& lines) {
    for (uint32_t i = 0; i < lines.count(); ++i)
        if (!Cp1252::fits(upToZero(lines.getAt(i))))
            return false;
    return true;
}
