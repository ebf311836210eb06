#include "Vector.h"

#include "StrUtil.h"

#include <algorithm>

namespace {
constexpr size_t kMaxLineBytes = 65536;
constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
} // namespace

bool TStrVector::addBytes(const uint8_t* bytes, size_t length) {
    std::string text = bytesToStr(bytes, std::min(length, kMaxLineBytes));
    if (!text.empty() && text.find('"') != std::string::npos)
        text.pop_back();
    return add(std::move(text));
}

bool TStrVector::addLines(const uint8_t* bytes, size_t length) {
    bool ok = true;
    const size_t n = length;
    size_t pos = 0;
    while (pos < n) {
        size_t end = pos;
        // A line ends before its CR, or before any byte that is followed by LF.
        while (end < n && bytes[end] != kCR && !(end + 1 < n && bytes[end + 1] == kLF))
            ++end;
        if (!addBytes(bytes + pos, end - pos))
            ok = false;
        pos = end + 2;
    }
    return ok;
}

byteArray TStrVector::getBytes(uint32_t index) const { return strToBytes(getAt(index)); }

stringArray TStrVector::nonEmptyItems() const {
    stringArray result;
    for (uint32_t i = 0; i < itemCount; ++i)
        if (!items[i].empty())
            result.push_back(items[i]);
    return result;
}
