// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cp1252.h"

#include "Utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080u;

// How many bytes at the start of eight, as they lie in memory, are ASCII.
size_t asciiBytesIn(uint64_t block) {
    const uint64_t high = block & kHighBits;
    if (high == 0)
        return 8;
    if constexpr (std::endian::native == std::endian::little)
        return size_t(std::countr_zero(high)) / 8;
    else
        return size_t(std::countl_zero(high)) / 8;
}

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
    const size_t start = out.size();
    out.resize(start + utf8Room(bytes.size()));
    out.resize(size_t(writeUtf8(out.data() + start, bytes) - out.data()));
}

char* writeUtf8(char* out, std::string_view bytes) {
    // ASCII, most of any line, eight bytes at a time, and every other byte's UTF-8 from one
    // table, written four bytes at a time whatever its length: a language file converts a few
    // hundred thousand lines on every load.
    struct Encoded {
        char bytes[4];
        uint8_t length;
    };
    static const std::array<Encoded, 256> table = [] {
        std::array<Encoded, 256> t{};
        for (size_t b = 0; b < 256; ++b) {
            std::string utf8;
            Utf8::append(utf8, toUnicode(static_cast<unsigned char>(b)));
            std::copy(utf8.begin(), utf8.end(), t[b].bytes);
            t[b].length = uint8_t(utf8.size());
        }
        return t;
    }();
    size_t i = 0;
    while (i < bytes.size()) {
        if (i + 8 <= bytes.size()) {
            // Eight bytes go out whatever they are; as many as are ASCII count.
            uint64_t block = 0;
            std::memcpy(&block, bytes.data() + i, 8);
            std::memcpy(out, &block, 8);
            const size_t ascii = asciiBytesIn(block);
            out += ascii;
            i += ascii;
            if (ascii == 8)
                continue;
        }
        const Encoded& e = table[static_cast<unsigned char>(bytes[i++])];
        std::memcpy(out, e.bytes, sizeof e.bytes);
        out += e.length;
    }
    return out;
}

bool appendFromUtf8(std::vector<uint8_t>& out, std::string_view utf8) {
    // Written through a pointer into room for the longest outcome, a byte per byte of the text;
    // ASCII, most of any line, eight bytes at a time.
    const size_t start = out.size();
    out.resize(start + utf8.size());
    uint8_t* p = out.data() + start;
    size_t i = 0;
    char32_t cp = 0;
    while (i < utf8.size()) {
        if (i + 8 <= utf8.size()) {
            // Eight bytes go out whatever they are (the output never runs ahead of the input, so
            // they fit); as many as are ASCII count.
            uint64_t block = 0;
            std::memcpy(&block, utf8.data() + i, 8);
            std::memcpy(p, &block, 8);
            const size_t ascii = asciiBytesIn(block);
            p += ascii;
            i += ascii;
            if (ascii == 8)
                continue;
        } else if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            *p++ = uint8_t(utf8[i++]);
            continue;
        }
        // U+00A0 to U+00FF, the letters of Western Europe, are their own byte.
        const auto c = static_cast<unsigned char>(utf8[i]);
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
            out.resize(size_t(p - out.data()));
            return false;
        }
        *p++ = uint8_t(b);
    }
    out.resize(size_t(p - out.data()));
    return true;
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
