// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cp1252.h"

#include "Utf8.h"

namespace {

// Code points of the bytes 0x80..0x9F; the unassigned ones map to themselves.
constexpr char32_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

namespace Cp1252 {

char32_t toUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kHigh[byte - 0x80];
    return byte;
}

int fromUnicode(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return int(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp)
            return 0x80 + i;
    return -1;
}

std::string toUtf8(std::string_view bytes) {
    std::string out;
    appendUtf8(out, bytes);
    return out;
}

void appendUtf8(std::string& out, std::string_view bytes) {
    // Written through a pointer into room for the longest outcome: a language file converts a
    // few hundred thousand lines on every load.
    const size_t start = out.size();
    out.resize(start + 3 * bytes.size());
    char* p = out.data() + start;
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80) {
            *p++ = byte;
        } else if (c >= 0xA0) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else {
            const char32_t cp = kHigh[c - 0x80];
            if (cp < 0x800) {
                *p++ = char(0xC0 | (cp >> 6));
            } else {
                *p++ = char(0xE0 | (cp >> 12));
                *p++ = char(0x80 | ((cp >> 6) & 0x3F));
            }
            *p++ = char(0x80 | (cp & 0x3F));
        }
    }
    out.resize(size_t(p - out.data()));
}

bool appendFromUtf8(std::vector<uint8_t>& out, std::string_view utf8) {
    // Written through a pointer into room for the longest outcome, a byte per byte of the text.
    const size_t start = out.size();
    out.resize(start + utf8.size());
    uint8_t* p = out.data() + start;
    size_t i = 0;
    char32_t cp = 0;
    bool fits = true;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            *p++ = c;
            ++i;
            continue;
        }
        // U+00A0 to U+00FF, the letters of Western Europe, are their own byte.
        if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[i + 1]);
            const unsigned value = ((c & 0x1Fu) << 6) | (next & 0x3Fu);
            if ((next & 0xC0) == 0x80 && value >= 0xA0) {
                *p++ = uint8_t(value);
                i += 2;
                continue;
            }
        }
        const int b = Utf8::decode(utf8, i, cp) ? fromUnicode(cp) : -1;
        if (b < 0) {
            fits = false;
            break;
        }
        *p++ = uint8_t(b);
    }
    out.resize(size_t(p - out.data()));
    return fits;
}

bool fits(std::string_view utf8) {
    size_t i = 0;
    char32_t cp = 0;
    while (i < utf8.size()) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            ++i;
            continue;
        }
        if (!Utf8::decode(utf8, i, cp) || fromUnicode(cp) < 0)
            return false;
    }
    return true;
}

bool fromUtf8(const std::string& utf8, std::string& bytes, size_t* badOffset) {
    bytes.clear();
    size_t i = 0;
    while (i < utf8.size()) {
        const size_t start = i;
        char32_t cp = 0;
        int b = Utf8::decode(utf8, i, cp) ? fromUnicode(cp) : -1;
        if (b < 0) {
            if (badOffset)
                *badOffset = start;
            return false;
        }
        bytes += char(b);
    }
    return true;
}

std::string fromUtf8Lossy(const std::string& utf8) {
    std::string bytes;
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        if (!Utf8::decode(utf8, i, cp)) {
            ++i;
            bytes += '?';
            continue;
        }
        const int b = fromUnicode(cp);
        bytes += b < 0 ? '?' : char(b);
    }
    return bytes;
}

} // namespace Cp1252
