// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniFileHandler.h"

#include "Cp1252.h"
#include "Errors.h"
#include "FileUtil.h"
#include "StrUtil.h"
#include "Utf8.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {

// The longest value a read returns; longer values are kept in the file but read cut.
constexpr size_t kMaxValueLength = 2047;

// Only space and tab count as blanks, so trimmed leaves other whitespace in keys and values.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string trimmed(const std::string& s) {
    size_t first = 0;
    size_t last = s.size();
    while (first < last && isBlank(s[first]))
        ++first;
    while (last > first && isBlank(s[last - 1]))
        --last;
    return s.substr(first, last - first);
}

// "$1F", "0x1F" or "0X1F": up to eight hexadecimal digits, taken as the 32 bits of the value.
bool parseHex(const std::string& digits, int32_t& value) {
    // At most eight digits, so the value fits in 32 bits; "FFFFFFFF" becomes -1 through the cast.
    // The end-pointer check rejects trailing characters, as in "1FZ", and an unsigned from_chars
    // takes no sign.
    if (digits.empty() || digits.size() > 8)
        return false;
    uint32_t v = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
    if (ec != std::errc() || ptr != digits.data() + digits.size())
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool parseInteger(const std::string& text, int32_t& value) {
    // Example: "$1F" and "0x1F" both give 31; text without either prefix goes to TryStrToInt.
    if (!text.empty() && text[0] == '$')
        return parseHex(text.substr(1), value);
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return parseHex(text.substr(2), value);
    return TryStrToInt(text, value);
}

// The settings file is Windows-1252, as it has always been, unless it starts with the UTF-8
// byte-order mark: then it is UTF-8, which it must be to hold a value the code page lacks.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string fileText(const byteArray& bytes) {
    // The text is held in memory as UTF-8 in either case: the BOM is dropped, or the Windows-1252
    // bytes are converted.
    const std::string_view stored(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (stored.starts_with(kByteOrderMark))
        return Utf8::fromLenient(stored.substr(kByteOrderMark.size()));
    return Cp1252::toUtf8(stored);
}

byteArray fileBytes(const std::string& text) {
    std::string stored;
    // Windows-1252 is tried first, so the file keeps that form unless some character is missing
    // from the code page. Only then is it written as UTF-8 behind the BOM that fileText looks for.
    if (!Cp1252::fromUtf8(text, stored)) {
        stored = kByteOrderMark;
        stored += Utf8::isValid(text) ? text : Utf8::fromLenient(text);
    }
    return byteArray(stored.begin(), stored.end());
}

// A value is one line of the file: a line break in it would start a new key or section.
std::string oneLine(const std::string& value) {
    // Cut at the first CR or LF: "a\nb" is stored as "a"; a value without a break is kept whole.
    return value.substr(0, value.find_first_of("\r\n"));
}

} // namespace

tIniFileHandler::tIniFileHandler(std::string fileName) : fileName(std::move(fileName)) {
    const std::string text = fileText(ReadFileBytes(this->fileName));
    Section* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        pos = end + 1;

        const std::string text = trimmed(line);
        const size_t close = text.find(']');
        if (!text.empty() && text[0] == '[' && close != std::string::npos) {
            // Text after the closing bracket is dropped and the name is trimmed: "[ Main ] x"
            // opens section "Main". Two headers with the same name give two sections.
            sections.push_back(Section{trimmed(text.substr(1, close - 1)), {}});
            current = &sections.back();
            continue;
        }
        if (current == nullptr) {
            // Lines before the first section are kept as they are and written back first.
            leadingLines.push_back(line);
            continue;
        }
        const size_t eq = text.find('=');
        const std::string key = eq == std::string::npos ? std::string() : trimmed(text.substr(0, eq));
        // A line without a key (blank, comment, no '=' or nothing before it) is kept unchanged as
        // a keyless entry, so UpdateFile writes it back as it was. Keyed entries are stored
        // trimmed, so spaces around '=' are lost on rewriting.
        if (key.empty())
            current->entries.push_back(Entry{{}, line});
        else
            current->entries.push_back(Entry{key, trimmed(text.substr(eq + 1))});
    }
}

const tIniFileHandler::Section* tIniFileHandler::findSection(const std::string& name) const {
    // Returns the first matching section; a later section of the same name is never read.
    for (const Section& s : sections)
        if (sameAsciiName(s.name, name))
            return &s;
    return nullptr;
}

tIniFileHandler::Section& tIniFileHandler::sectionFor(const std::string& name) {
    for (Section& s : sections)
        if (sameAsciiName(s.name, name))
            return s;
    // A new section is marked dirty, so UpdateFile writes it even while it has no keys.
    sections.push_back(Section{name, {}});
    dirty = true;
    return sections.back();
}

std::string tIniFileHandler::ReadString(const std::string& section, const std::string& key,
                                        const std::string& def) const {
    const Section* s = findSection(section);
    if (s == nullptr)
        return def;
    // Only keyed entries are searched, and the first matching key wins. The result is cut to
    // kMaxValueLength bytes.
    for (const Entry& e : s->entries)
        if (!e.key.empty() && sameAsciiName(e.key, key))
            return e.value.substr(0, kMaxValueLength);
    return def;
}

int32_t tIniFileHandler::ReadInteger(const std::string& section, const std::string& key, int32_t def) const {
    int32_t value = 0;
    // An empty, missing or unparseable value gives def.
    return parseInteger(ReadString(section, key, {}), value) ? value : def;
}

void tIniFileHandler::WriteString(const std::string& section, const std::string& key,
                                  const std::string& value) {
    const std::string text = oneLine(value);
    Section& s = sectionFor(section);
    for (Entry& e : s.entries) {
        if (!e.key.empty() && sameAsciiName(e.key, key)) {
            // Writing the value already stored leaves dirty unchanged, so UpdateFile does not
            // rewrite the file.
            if (e.value != text) {
                e.value = text;
                dirty = true;
            }
            return;
        }
    }
    // A new key goes behind the section's last line that is not blank, so the blank line that
    // usually separates it from the next section stays at its end.
    auto at = s.entries.end();
    while (at != s.entries.begin()) {
        const Entry& before = *(at - 1);
        if (!before.key.empty() || !trimmed(before.value).empty())
            break;
        // Example: with entries "a=1", "" and "" a new key goes right after "a=1", and the two
        // blank lines follow it.
        --at;
    }
    s.entries.insert(at, Entry{key, text});
    dirty = true;
}

void tIniFileHandler::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void tIniFileHandler::EraseSection(const std::string& section) {
    // Removes every section of that name, not only the first one that the read methods see.
    const auto removed =
        std::erase_if(sections, [&section](const Section& s) { return sameAsciiName(s.name, section); });
    if (removed > 0)
        dirty = true;
}

bool tIniFileHandler::SectionExists(const std::string& section) const {
    return findSection(section) != nullptr;
}

void tIniFileHandler::UpdateFile() {
    // Nothing is written when no value, key or section changed.
    if (!dirty)
        return;
    // Lines end with CR LF, so the file reads the same on Windows.
    std::string image;
    const auto addLine = [&image](const std::string& line) {
        image += line;
        image += "\r\n";
    };
    for (const std::string& line : leadingLines)
        addLine(line);
    for (const Section& s : sections) {
        addLine("[" + s.name + "]");
        for (const Entry& e : s.entries)
            addLine(e.key.empty() ? e.value : e.key + "=" + e.value);
    }
    if (!WriteFileBytes(fileName, fileBytes(image), true))
        throw EIniFileException(fileName);
    dirty = false;
}

size_t tIniFileHandler::listLength(const std::string& section, const std::string& countKey) const {
    // A list cannot have more elements than its section has lines; a larger count is damage and
    // must not make us allocate without bound.
    const Section* s = findSection(section);
    const int32_t count = ReadInteger(section, countKey, 0);
    // The bound counts every line of the section, blank and comment lines included. Example: a
    // count of 1000000 in a section of five lines gives 5; a negative or missing count gives 0.
    return s == nullptr || count <= 0 ? 0 : std::min(size_t(count), s->entries.size());
}

stringArray tIniFileHandler::ReadStringList(const std::string& section, const std::string& countKey) const {
    stringArray list(listLength(section, countKey));
    for (size_t i = 0; i < list.size(); ++i)
        list[i] = ReadString(section, std::to_string(i), {});
    return list;
}

intArray tIniFileHandler::ReadIntList(const std::string& section, const std::string& countKey) const {
    intArray list(listLength(section, countKey));
    for (size_t i = 0; i < list.size(); ++i)
        list[i] = ReadInteger(section, std::to_string(i), -1);
    return list;
}

bool tIniFileHandler::ReadBoolText(const std::string& section, const std::string& key, bool def) const {
    // Upper-casing makes "true", "True" and "TRUE" the same; anything else, "1" included, gives
    // def.
    const std::string text = upperCaseAscii(ReadString(section, key, {}));
    if (text == "TRUE")
        return true;
    if (text == "FALSE")
        return false;
    return def;
}

void tIniFileHandler::WriteStringList(const std::string& section, const stringArray& list) {
    // Writes no count key and removes no keys beyond the list, so after a shorter list the
    // higher-numbered keys from before stay in the file.
    for (size_t i = 0; i < list.size(); ++i)
        WriteString(section, std::to_string(i), list[i]);
}

void tIniFileHandler::WriteIntList(const std::string& section, const intArray& list) {
    for (size_t i = 0; i < list.size(); ++i)
        WriteInteger(section, std::to_string(i), list[i]);
}

void tIniFileHandler::WriteBoolText(const std::string& section, const std::string& key, bool value) {
    // "True" and "False" are the forms that ReadBoolText reads back.
    WriteString(section, key, value ? "True" : "False");
}

int32_t tIniFileHandler::CountKeys(const std::string& section) const {
    int32_t n = 0;
    // Counts keys "0", "1", ... up to the first one that is missing or empty: keys 0, 1 and 3 give
    // 2.
    while (!ReadString(section, std::to_string(n), {}).empty())
        ++n;
    return n;
}
