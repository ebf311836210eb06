// SPDX-License-Identifier: GPL-3.0-or-later
#include "Word_Pear.h"

#include "StrUtil.h"

#include <array>
#include <string_view>

namespace {

// Splits at the first "@": the text before it and the text after it; without "@" the first
// part is empty and the second is the whole text.
void splitAtFirstAt(std::string_view text, std::string& first, std::string& second) {
    const size_t at = text.find('@');
    if (at == std::string_view::npos) {
        first.clear();
        second.assign(text);
    } else {
        first.assign(text.substr(0, at));
        second.assign(text.substr(at + 1));
    }
}

} // namespace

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

// Splits at the first "@" as splitAtFirstAt does, at a position found by the escaped reading.
void splitEscaped(std::string_view text, size_t at, std::string& first, std::string& second) {
    if (at == std::string_view::npos) {
        first.clear();
        appendUnescaped(second, text);
    } else {
        appendUnescaped(first, text.substr(0, at));
        appendUnescaped(second, text.substr(at + 1));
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

TWordPear::TWordPear(const std::string& line, bool escaped) {
    if (line.empty())
        return;
    // The parts are cut from the line in place: a big language file holds many pairs.
    const std::string_view text(line);
    // Without "=" the number text is empty, which is no integer either.
    const size_t eq = text.find('=');
    number = StrToInt(std::string(eq == std::string_view::npos ? std::string_view() : text.substr(0, eq)));

    // Where the line splits. In an escaped line only the characters no backslash escapes count,
    // found in one pass; in a plain line, every character.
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
        hash = text.find('#');
    }

    // The mark is a whole character at the line's end: a text ending in another letter whose
    // last byte happens to equal the mark's is no mark, and neither is an escaped one.
    std::string_view mark = text.ends_with(kInExerciseMark) ? kInExerciseMark
                            : text.ends_with(kUseMark)      ? kUseMark
                                                            : std::string_view();
    if (escaped && !mark.empty() && lastPlain != text.size() - mark.size())
        mark = {};
    use = !mark.empty();
    inExercise = mark == kInExerciseMark;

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
    if (!escaped) {
        splitAtFirstAt(words, word1, word2);
        splitAtFirstAt(waves, wave1, wave2);
        return;
    }
    splitEscaped(words,
                 wordsAt == std::string_view::npos || wordsAt >= wordsTo ? std::string_view::npos
                                                                         : wordsAt - wordsFrom,
                 word1, word2);
    splitEscaped(waves, wavesAt == std::string_view::npos ? std::string_view::npos : wavesAt - hash - 1,
                 wave1, wave2);
}

std::string TWordPear::toLine(bool escaped) const {
    const std::string nr = std::to_string(number);
    std::string line;
    line.reserve(nr.size() + word1.size() + word2.size() + wave1.size() + wave2.size() + 5);
    line += nr;
    line += '=';
    const auto append = [&](const std::string& text, bool last) {
        if (escaped)
            appendEscaped(line, text, last);
        else
            line += text;
    };
    append(word1, false);
    line += '@';
    append(word2, false);
    line += '#';
    append(wave1, false);
    line += '@';
    append(wave2, true);
    if (use)
        line += inExercise ? kInExerciseMark : kUseMark;
    return line;
}

bool TWordPear::needsEscape() const {
    const auto holds = [](const std::string& text, std::string_view chars) {
        return text.find_first_of(chars) != std::string::npos;
    };
    if (holds(word1, "\"@#") || holds(word2, "\"#") || holds(wave1, "\"@") || holds(wave2, "\""))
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
