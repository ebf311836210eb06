// SPDX-License-Identifier: GPL-3.0-or-later
#include "Vector.h"

#include "StrUtil.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;

// The position of the first `byte` in [from, n), or n + 1 when there is none.
size_t nextByte(const uint8_t* bytes, size_t from, size_t n, uint8_t byte) {
    if (from >= n)
        return n + 1;
    const void* found = std::memchr(bytes + from, byte, n - from);
    return found == nullptr ? n + 1 : size_t(static_cast<const uint8_t*>(found) - bytes);
}

} // namespace

std::string_view lineTextOf(const uint8_t* bytes, size_t length) {
    length = std::min(length, kMaxLineTextBytes);
    if (const void* zero = std::memchr(bytes, 0, length))
        length = size_t(static_cast<const uint8_t*>(zero) - bytes);
    std::string_view text(reinterpret_cast<const char*>(bytes), length);
    if (std::memchr(text.data(), '"', text.size()) != nullptr)
        text.remove_suffix(1);
    return text;
}

bool TStrVector::addBytes(const uint8_t* bytes, size_t length) {
    return add(std::string(lineTextOf(bytes, length)));
}

bool TStrVector::addLines(const uint8_t* bytes, size_t length) {
    bool ok = true;
    // add runs before the && so that every line is still added after one fails; ok stays false
    // once any add fails.
    forEachLine(bytes, length, [&](std::string_view line) { ok = add(std::string(line)) && ok; });
    return ok;
}

bool TLineReader::next(std::string_view& text) {
    if (pos >= length)
        return false;
    // Each cached position is searched again only once pos has passed it. A search that finds
    // nothing gives length + 1, which pos never passes, so the bytes are never searched again for
    // it.
    if (!searched || cr < pos)
        cr = nextByte(bytes, pos, length, kCR);
    // The LF search starts one byte later, since the line ends at the byte before the LF; lf - 1
    // is that byte. For "ab\r\ncd": cr = 2, lf = 3, end = 2, and the next pos is 4.
    if (!searched || lf < pos + 1)
        lf = nextByte(bytes, pos + 1, length, kLF);
    if (!searched || zero < pos)
        zero = nextByte(bytes, pos, length, 0);
    if (!searched || quote < pos)
        quote = nextByte(bytes, pos, length, '"');
    searched = true;
    const size_t end = std::min({cr, lf - 1, length});
    // The text lineTextOf gives, from the zero byte and the quote found ahead.
    const size_t textEnd = std::min({end, pos + kMaxLineTextBytes, zero});
    text = std::string_view(reinterpret_cast<const char*>(bytes) + pos, textEnd - pos);
    // The cached quote is at or after pos, so this matches lineTextOf's search within the text.
    if (quote < textEnd)
        text.remove_suffix(1);
    // Both bytes at end are skipped. When end is length, pos passes length and the next call
    // returns false.
    pos = end + 2;
    return true;
}

byteArray TStrVector::getBytes(uint32_t index) const { return strToBytes(getAt(index)); }

stringArray TStrVector::nonEmptyItems() const {
    stringArray result;
    for (uint32_t i = 0; i < itemCount; ++i)
        if (!items[i].empty())
            result.push_back(items[i]);
    return result;
}
