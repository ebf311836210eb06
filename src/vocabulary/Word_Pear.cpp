// SPDX-License-Identifier: GPL-3.0-or-later
#include "Word_Pear.h"

#include "StrUtil.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

// The characters a backslash escapes, after it: the escape "\q" stands for the double quote.
constexpr std::string_view kEscapedChars = "\\@#*q";
constexpr char kQuoteEscape = 'q';

// How many bytes the escape starting at `i` (a backslash) takes; 0 when the backslash stands
// for itself.
size_t escapeLength(std::string_view text, size_t i) {
    if (i + 1 >= text.size())
        return 0;
    if (kEscapedChars.find(text[i + 1]) != std::string_view::npos)
        return 2;
    return text.substr(i + 1).starts_with(kInExerciseMark) ? 1 + kInExerciseMark.size() : 0;
}

void appendUnescaped(std::string& out, std::string_view text) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        const size_t length = text[i] == '\\' ? escapeLength(text, i) : 0;
        if (length == 0) {
            out += text[i++];
            continue;
        }
        if (text[i + 1] == kQuoteEscape)
            out += '"';
        else
            out += text.substr(i + 1, length - 1);
        i += length;
    }
}

void appendEscaped(std::string& out, std::string_view text, bool last) {
    const std::string_view endMark = !last                             ? std::string_view()
                                     : text.ends_with(kInExerciseMark) ? kInExerciseMark
                                     : text.ends_with(kUseMark)        ? kUseMark
                                                                       : std::string_view();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            // A backslash that would start an escape, with what follows it as written (a double
            // quote becomes "\q") or with what follows the text.
            const bool escapes = i + 1 == text.size() || escapeLength(text, i) > 0 || text[i + 1] == '"';
            out += escapes ? "\\\\" : "\\";
        } else if (c == '@' || c == '#') {
            out += '\\';
            out += c;
        } else if (c == '"') {
            out += '\\';
            out += kQuoteEscape;
        } else if (!endMark.empty() && i == text.size() - endMark.size()) {
            out += '\\';
            out += endMark;
            return;
        } else {
            out += c;
        }
    }
}

} // namespace

TPairLineParts TPairLineParts::of(std::string_view text, bool escaped) {
    TPairLineParts parts;
    parts.escapedTexts = escaped;
    if (text.empty())
        return parts;
    // Without "=" the number text is empty, which is no integer either.
    const size_t eq = text.find('=');
    parts.number = StrToInt(eq == std::string_view::npos ? std::string_view() : text.substr(0, eq));

    // Where the line splits. In an escaped line only the characters no backslash escapes count,
    // found in one pass; in a plain line, every character (the number before "=" holds none).
    size_t hash = std::string_view::npos;
    size_t wordsAt = std::string_view::npos;
    size_t wavesAt = std::string_view::npos;
    size_t lastPlain = std::string_view::npos;
    if (escaped) {
        for (size_t i = eq + 1; i < text.size();) {
            if (text[i] == '\\') {
                if (const size_t length = escapeLength(text, i); length > 0) {
                    i += length;
                    continue;
                }
            }
            // The mark is a whole character: its position is that of its first byte.
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
                lastPlain = i;
            if (text[i] == '#' && hash == std::string_view::npos)
                hash = i;
            else if (text[i] == '@' && hash == std::string_view::npos && wordsAt == std::string_view::npos)
                wordsAt = i;
            else if (text[i] == '@' && hash != std::string_view::npos && wavesAt == std::string_view::npos)
                wavesAt = i;
            ++i;
        }
    } else {
        hash = text.find('#', eq + 1);
    }

    // The mark is a whole character at the line's end: a text ending in another letter whose
    // last byte happens to equal the mark's is no mark, and neither is an escaped one.
    std::string_view mark = text.ends_with(kInExerciseMark) ? kInExerciseMark
                            : text.ends_with(kUseMark)      ? kUseMark
                                                            : std::string_view();
    if (escaped && !mark.empty() && lastPlain != text.size() - mark.size())
        mark = {};
    parts.use = !mark.empty();
    parts.inExercise = mark == kInExerciseMark;

    const size_t wordsFrom = eq + 1;
    const size_t wordsTo = hash == std::string_view::npos ? wordsFrom : hash;
    const std::string_view words =
        wordsTo > wordsFrom ? text.substr(wordsFrom, wordsTo - wordsFrom) : std::string_view();
    std::string_view waves;
    if (hash != std::string_view::npos) {
        waves = text.substr(hash + 1);
        if (waves.size() >= mark.size())
            waves.remove_suffix(mark.size());
    }
    // Each half parts at its first "@" (in an escaped line, the first no backslash escapes):
    // the text before it and the text after it; without one, the first text is empty and the
    // second is all of it.
    if (!escaped) {
        wordsAt = words.find('@');
        wavesAt = waves.find('@');
    } else {
        wordsAt = wordsAt == std::string_view::npos || wordsAt >= wordsTo ? std::string_view::npos : wordsAt - wordsFrom;
        wavesAt = wavesAt == std::string_view::npos ? std::string_view::npos : wavesAt - hash - 1;
    }
    const auto split = [](std::string_view half, size_t at, std::string_view& first, std::string_view& second) {
        first = at == std::string_view::npos ? std::string_view() : half.substr(0, at);
        second = at == std::string_view::npos ? half : half.substr(at + 1);
    };
    split(words, wordsAt, parts.word1, parts.word2);
    split(waves, wavesAt, parts.wave1, parts.wave2);
    return parts;
}

bool TPairLineParts::readAs(const rWordPear& pair) const {
    return !escapedTexts && number == pair.number && word1 == pair.word1 && word2 == pair.word2 &&
           wave1 == pair.wave1 && wave2 == pair.wave2 && use == pair.use &&
           (use && inExercise) == (pair.use && pair.inExercise);
}

TWordPear::TWordPear(std::string_view line, bool escaped) {
    readLine(line, escaped);
}

void TWordPear::readLine(std::string_view line, bool escaped) {
    const TPairLineParts parts = TPairLineParts::of(line, escaped);
    number = parts.number;
    use = parts.use;
    inExercise = parts.inExercise;
    const auto take = [&parts](std::string& text, std::string_view part) {
        if (parts.escapedTexts)
            appendUnescaped(text, part);
        else
            text.assign(part);
    };
    take(word1, parts.word1);
    take(word2, parts.word2);
    take(wave1, parts.wave1);
    take(wave2, parts.wave2);
}

std::string TWordPear::toLine(bool escaped) const {
    std::string line;
    appendLine(line, escaped);
    return line;
}

void TWordPear::appendLine(std::string& line, bool escaped) const {
    char nr[16];
    char* nrEnd = std::to_chars(std::begin(nr), std::end(nr), number).ptr;
    const std::string_view mark = !use ? std::string_view() : inExercise ? kInExerciseMark : kUseMark;
    if (!escaped) {
        // Sized once and filled through a pointer: a save writes every pair's line.
        const size_t start = line.size();
        line.resize(start + size_t(nrEnd - nr) + word1.size() + word2.size() + wave1.size() + wave2.size() +
                    4 + mark.size());
        char* p = line.data() + start;
        const auto put = [&p](std::string_view text) { p = std::copy(text.begin(), text.end(), p); };
        put({nr, size_t(nrEnd - nr)});
        *p++ = '=';
        put(word1);
        *p++ = '@';
        put(word2);
        *p++ = '#';
        put(wave1);
        *p++ = '@';
        put(wave2);
        put(mark);
        return;
    }
    line.reserve(line.size() + size_t(nrEnd - nr) + word1.size() + word2.size() + wave1.size() + wave2.size() + 5);
    line.append(nr, nrEnd);
    line += '=';
    appendEscaped(line, word1, false);
    line += '@';
    appendEscaped(line, word2, false);
    line += '#';
    appendEscaped(line, wave1, false);
    line += '@';
    appendEscaped(line, wave2, true);
    line += mark;
}

namespace {

// Whether the text holds any of the characters, looked for eight bytes at a time: a save asks
// this of every text of the file, and almost none holds one. A byte equal to a character is a
// zero byte once the character is XORed out. The last bytes, fewer than eight, are looked at
// one by one: put together into a word they would cost more than they save.
template <char... Chars> bool holdsAny(const std::string& text) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighBits = 0x8080808080808080u;
    const auto zeroBytes = [](uint64_t word) { return (word - kOnes) & ~word & kHighBits; };
    uint64_t found = 0;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        found |= (zeroBytes(word ^ (kOnes * static_cast<unsigned char>(Chars))) | ...);
    }
    for (; i < text.size(); ++i)
        found |= (unsigned(text[i] == Chars) | ...);
    return found != 0;
}

} // namespace

bool TWordPear::needsEscape() const {
    // What a line without escapes would read as another part of the pair.
    if (holdsAny<'"', '@', '#'>(word1) || holdsAny<'"', '#'>(word2) || holdsAny<'"', '@'>(wave1) ||
        holdsAny<'"'>(wave2))
        return true;
    // Without a mark of its own, the line's end would take the last wave's end for one.
    return !use && (wave2.ends_with(kUseMark) || wave2.ends_with(kInExerciseMark));
}

namespace {

using ByteSet = std::array<bool, 256>;

// The bytes a field cannot hold, in the order of PairField. Every field: the double quote, CR, LF
// and the zero byte; then what each field's place in the line adds. Tables rather than
// find_first_of, which searches the set once per byte of the text: an import checks every word
// of a file of hundreds of thousands of pairs.
const ByteSet& reservedBytes(PairField field) {
    static const std::array<ByteSet, 4> tables = [] {
        using namespace std::string_view_literals;
        const std::string_view sets[4] = {"\"\r\n\0@#"sv, "\"\r\n\0#"sv, "\"\r\n\0@"sv, "\"\r\n\0"sv};
        std::array<ByteSet, 4> bytes{};
        for (size_t f = 0; f < 4; ++f)
            for (const char c : sets[f])
                bytes[f][static_cast<unsigned char>(c)] = true;
        return bytes;
    }();
    return tables[static_cast<size_t>(field)];
}

} // namespace

size_t firstUnreadableChar(PairField field, std::string_view text) {
    const ByteSet& reserved = reservedBytes(field);
    for (size_t i = 0; i < text.size(); ++i)
        if (reserved[static_cast<unsigned char>(text[i])])
            return i;
    if (field == PairField::Wave2 && text.ends_with(kUseMark))
        return text.size() - kUseMark.size();
    if (field == PairField::Wave2 && text.ends_with(kInExerciseMark))
        return text.size() - kInExerciseMark.size();
    return std::string_view::npos;
}

size_t firstUnstorableChar(std::string_view text) {
    using namespace std::string_view_literals;
    return text.find_first_of("\r\n\0"sv);
}

size_t escapedLength(std::string_view text, bool last) {
    std::string escaped;
    appendEscaped(escaped, text, last);
    return escaped.size();
}
