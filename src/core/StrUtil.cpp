#include "StrUtil.h"

#include "Errors.h"

#include <array>
#include <charconv>
#include <cstring>

namespace {

uint8_t upperByte(uint8_t c) {
    if (c >= 'a' && c <= 'z')
        return uint8_t(c - 32);
    if (c == 0x9A || c == 0x9C || c == 0x9E) // š œ ž
        return uint8_t(c - 16);
    if (c == 0xFF) // ÿ
        return 0x9F;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) // à..þ without ÷
        return uint8_t(c - 32);
    return c;
}

uint8_t lowerByte(uint8_t c) {
    if (c >= 'A' && c <= 'Z')
        return uint8_t(c + 32);
    if (c == 0x8A || c == 0x8C || c == 0x8E)
        return uint8_t(c + 16);
    if (c == 0x9F)
        return 0xFF;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return uint8_t(c + 32);
    return c;
}

// Collation weights of one Windows-1252 byte: the base letter it sorts with (primary), an
// accent rank (secondary) and its case (tertiary). Letters with a diacritic sort with their
// base letter; ß and the ligatures expand to two letters.
struct Weights {
    std::string primary;
    uint8_t accent = 0;
    uint8_t upper = 0;
};

Weights weightsOf(uint8_t c) {
    static const char* const kBase[64] = {
        // 0xC0..0xDF
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i", //
        "d", "n", "o", "o", "o", "o", "o", nullptr, "o", "u", "u", "u", "u", "y", "th", "ss",
        // 0xE0..0xFF
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i", //
        "d", "n", "o", "o", "o", "o", "o", nullptr, "o", "u", "u", "u", "u", "y", "th", "y"};
    Weights w;
    if (c >= 'A' && c <= 'Z') {
        w.primary = char(c + 32);
        w.upper = 1;
    } else if (c >= 'a' && c <= 'z') {
        w.primary = char(c);
    } else if (c >= 0xC0 && kBase[c - 0xC0] != nullptr) {
        w.primary = kBase[c - 0xC0];
        w.accent = uint8_t(1 + (c & 0x1F));
        w.upper = c < 0xE0 && c != 0xDF ? 1 : 0;
    } else if (c == 0x8A || c == 0x9A) {
        w.primary = "s";
        w.accent = 1;
        w.upper = c == 0x8A;
    } else if (c == 0x8E || c == 0x9E) {
        w.primary = "z";
        w.accent = 1;
        w.upper = c == 0x8E;
    } else if (c == 0x8C || c == 0x9C) {
        w.primary = "oe";
        w.accent = 1;
        w.upper = c == 0x8C;
    } else if (c == 0x9F) {
        w.primary = "y";
        w.accent = 2;
        w.upper = 1;
    } else {
        // Everything else sorts before the letters, digits after punctuation, by byte value.
        w.primary = char(c);
    }
    return w;
}

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

std::string untilZero(const std::string& s) { return s.substr(0, s.find('\0')); }

// Maps a primary-key byte so that letters sort after every other character.
int primaryRank(unsigned char c) { return (c >= 'a' && c <= 'z') ? 256 + c : c; }

} // namespace

int32_t strMatch(const std::string& s1, const std::string& s2, int32_t pos, int32_t count) {
    const int64_t len1 = int64_t(s1.size());
    const int64_t len2 = int64_t(s2.size());
    if (pos >= len1 || pos >= len2 || pos < 0 || count < 0 || (count != 0 && pos >= count))
        return 0;
    int32_t m = 0;
    int64_t i = pos;
    bool differed = false;
    while (i < len1 && i < len2) {
        if (s1[size_t(i)] != s2[size_t(i)]) {
            differed = true;
            break;
        }
        ++m;
        ++i;
    }
    if (!differed && len1 == len2)
        return -1;
    if (count > 0 && m == count)
        return -1;
    return m;
}

int32_t strMatchIgnoreCase(const std::string& s1, const std::string& s2, int32_t pos, int32_t count) {
    return strMatch(upperCase1252(s1), upperCase1252(s2), pos, count);
}

int compareStr(const std::string& a, const std::string& b, bool ignoreCase) {
    const std::string s1 = untilZero(a);
    const std::string s2 = untilZero(b);
    std::string p1, p2;
    std::string acc1, acc2, case1, case2;
    for (unsigned char c : s1) {
        Weights w = weightsOf(c);
        p1 += w.primary;
        acc1 += char(w.accent);
        case1 += char(w.upper);
    }
    for (unsigned char c : s2) {
        Weights w = weightsOf(c);
        p2 += w.primary;
        acc2 += char(w.accent);
        case2 += char(w.upper);
    }
    const size_t n = std::min(p1.size(), p2.size());
    for (size_t i = 0; i < n; ++i) {
        int d = primaryRank(uint8_t(p1[i])) - primaryRank(uint8_t(p2[i]));
        if (d != 0)
            return sign(d);
    }
    if (p1.size() != p2.size())
        return p1.size() < p2.size() ? -1 : 1;
    if (int d = acc1.compare(acc2); d != 0)
        return sign(d);
    if (!ignoreCase) {
        // Lower case sorts before upper case, as in the usual dictionary order.
        if (int d = case1.compare(case2); d != 0)
            return sign(d);
    }
    return 0;
}

std::string upperCase1252(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        c = char(upperByte(uint8_t(c)));
    return r;
}

std::string lowerCase1252(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        c = char(lowerByte(uint8_t(c)));
    return r;
}

std::string lowerCaseAscii(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return r;
}

byteArray strToBytes(const std::string& s) {
    const size_t end = s.find('\0');
    return byteArray(s.begin(), end == std::string::npos ? s.end() : s.begin() + long(end));
}

std::string bytesToStr(const uint8_t* bytes, size_t length) {
    const void* zero = std::memchr(bytes, 0, length);
    const size_t n = zero == nullptr ? length : size_t(static_cast<const uint8_t*>(zero) - bytes);
    return std::string(reinterpret_cast<const char*>(bytes), n);
}

bool TryStrToInt(const std::string& text, int32_t& value) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-')
            return false;
    }
    if (first == last)
        return false;
    int32_t v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v, 10);
    if (ec != std::errc() || ptr != last)
        return false;
    value = v;
    return true;
}

int32_t StrToInt(const std::string& text) {
    int32_t v = 0;
    if (!TryStrToInt(text, v))
        throw EConvertError(text);
    return v;
}
