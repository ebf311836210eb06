// SPDX-License-Identifier: GPL-3.0-or-later
#include "Vector.h"

#include "StrUtil.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t kMaxLineBytes = 65536;
constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;

// The position of the first `byte` in [from, n), or n + 1 when there is none.
size_t nextByte(const uint8_t* bytes, size_t from, size_t n, uint8_t byte) {
    if (from >= n)
        return n + 1;
    const void* found = std::memchr(bytes + from, byte, n - from);
    return found == nullptr ? n + 1 : size_t(static_cast<const uint8_t*>(found) - bytes);
}

// The text of a line's bytes: up to the first zero byte, at most kMaxLineBytes, and without
// its last character when it holds a double quote.
void lineText(const uint8_t* bytes, size_t length, std::string& text) {
    length = std::min(length, kMaxLineBytes);
    const void* zero = std::memchr(bytes, 0, length);
    text.assign(reinterpret_cast<const char*>(bytes),
                zero == nullptr ? length : size_t(static_cast<const uint8_t*>(zero) - bytes));
    if (text.find('"') != std::string::npos)
        text.pop_back();
}
} // namespace

bool TStrVector::addBytes(const uint8_t* bytes, size_t length) {
    std::string text;
    lineText(bytes, length, text);
    return add(std::move(text));
}

bool TStrVector::addLines(const uint8_t* bytes, size_t length) {
    bool ok = true;
    forEachLine(bytes, length, [&](const std::string& line) { ok = add(line) && ok; });
    return ok;
}

void forEachLine(const uint8_t* bytes, size_t length, const std::function<void(const std::string&)>& each) {
    const size_t n = length;
    // One buffer for every line: its storage is reused from line to line.
    std::string text;
    size_t pos = 0;
    // The next CR at or after pos and the next LF after pos; each is searched again only once
    // the scan has passed it, so the whole text is scanned once for each.
    size_t cr = 0;
    size_t lf = 0;
    bool searched = false;
    while (pos < n) {
        if (!searched || cr < pos)
            cr = nextByte(bytes, pos, n, kCR);
        if (!searched || lf < pos + 1)
            lf = nextByte(bytes, pos + 1, n, kLF);
        searched = true;
        // A line ends before its CR, or before any byte that is followed by LF.
        const size_t end = std::min({cr, lf - 1, n});
        lineText(bytes + pos, end - pos, text);
        each(text);
        pos = end + 2;
    }
}

byteArray TStrVector::getBytes(uint32_t index) const { return strToBytes(getAt(index)); }

stringArray TStrVector::nonEmptyItems() const {
    stringArray result;
    for (uint32_t i = 0; i < itemCount; ++i)
        if (!items[i].empty())
            result.push_back(items[i]);
    return result;
}
