// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utf8.h"

#include "Cp1252.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace Utf8 {

bool decode(std::string_view s, size_t& i, char32_t& cp) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t extra = 0;
    if (c < 0x80) {
        cp = c;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        extra = 3;
    } else {
        return false;
    }
    if (i + extra >= s.size())
        return false;
    for (size_t k = 1; k <= extra; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Overlong forms (a hidden zero byte among them), surrogates and code points beyond
    // Unicode are no characters.
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return false;
    i += extra + 1;
    return true;
}

void append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

size_t asciiPrefix(std::string_view text) {
    constexpr uint64_t kHighBits = 0x8080808080808080u;
    size_t i = 0;
    // Four words at a time while there is no other letter among them, then word by word; in the
    // word holding the first other letter, its place is read off the word.
    for (; i + 32 <= text.size(); i += 32) {
        uint64_t block[4];
        std::memcpy(block, text.data() + i, 32);
        if (((block[0] | block[1] | block[2] | block[3]) & kHighBits) != 0)
            break;
    }
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t block = 0;
        std::memcpy(&block, text.data() + i, 8);
        if (const uint64_t high = block & kHighBits; high != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return i + size_t(std::countr_zero(high)) / 8;
            else
                return i + size_t(std::countl_zero(high)) / 8;
        }
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80)
        ++i;
    return i;
}

bool isAscii(std::string_view text) {
    return asciiPrefix(text) == text.size();
}

bool isValid(std::string_view text) {
    constexpr uint64_t kHighBits = 0x8080808080808080u;
    const auto byteAt = [&text](size_t k) { return static_cast<unsigned char>(text[k]); };
    size_t i = 0;
    char32_t cp = 0;
    while (i < text.size()) {
        // ASCII eight bytes at a time, up to the first other byte of the word.
        if (i + 8 <= text.size()) {
            uint64_t block = 0;
            std::memcpy(&block, text.data() + i, 8);
            if (const uint64_t high = block & kHighBits; high == 0) {
                i += 8;
                continue;
            } else if constexpr (std::endian::native == std::endian::little) {
                i += size_t(std::countr_zero(high)) / 8;
            } else {
                i += size_t(std::countl_zero(high)) / 8;
            }
        } else if (byteAt(i) < 0x80) {
            ++i;
            continue;
        }
        // Then the characters of other scripts one by one, up to the next ASCII byte. Two-byte
        // characters (Latin letters with accents, Greek, Cyrillic, Hebrew, Arabic) need no more
        // than a look at their lead and continuation byte.
        while (i < text.size() && byteAt(i) >= 0x80) {
            const unsigned c = byteAt(i);
            if (c >= 0xC2 && c <= 0xDF && i + 1 < text.size() && (byteAt(i + 1) & 0xC0) == 0x80) {
                i += 2;
                continue;
            }
            if (!decode(text, i, cp))
                return false;
        }
    }
    return true;
}

size_t completeLength(std::string_view text) {
    // A character is at most four bytes long: only the last three bytes can start a cut one.
    const size_t from = text.size() > 3 ? text.size() - 3 : 0;
    for (size_t start = text.size(); start > from; --start) {
        const auto c = static_cast<unsigned char>(text[start - 1]);
        if ((c & 0xC0) == 0x80)
            continue;
        if (c < 0x80)
            return text.size();
        size_t i = start - 1;
        char32_t cp = 0;
        return decode(text, i, cp) && i == text.size() ? text.size() : start - 1;
    }
    return text.size();
}

std::string fromLenient(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    char32_t cp = 0;
    while (i < bytes.size()) {
        const size_t start = i;
        if (decode(bytes, i, cp)) {
            out.append(bytes.substr(start, i - start));
        } else {
            append(out, Cp1252::toUnicode(static_cast<unsigned char>(bytes[i])));
            ++i;
        }
    }
    return out;
}

} // namespace Utf8
