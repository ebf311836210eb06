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
    out.reserve(out.size() + bytes.size());
    for (unsigned char c : bytes)
        Utf8::append(out, toUnicode(c));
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
