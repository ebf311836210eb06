#include "CodeDecode.h"

#include <algorithm>

namespace {
constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;

bool isPlainImage(byteArray& t) { return t.size() >= 2 && t[0] == codedFileMarker && checkByte(t, false); }

void scrambleInPlace(uint8_t* bytes, size_t size) {
    uint8_t k = scrambleStart;
    for (size_t i = 0; i < size; ++i) {
        bytes[i] ^= k;
        ++k;
        if (k == scrambleEnd)
            k = scrambleStart;
    }
}
} // namespace

byteArray encodeLines(const TStrVector& lines) {
    // The image is built in one array of its final size: a language file may hold a few
    // hundred thousand lines. Each line counts up to its first zero byte, as getBytes gives it.
    const auto lineLength = [&](uint32_t i) {
        const std::string& line = lines.getAt(i);
        return std::min(line.find('\0'), line.size());
    };
    size_t size = 2;
    for (uint32_t i = 0; i < lines.count(); ++i)
        size += lineLength(i) + 2;
    byteArray image;
    image.reserve(size);
    image.push_back(codedFileMarker);
    for (uint32_t i = 0; i < lines.count(); ++i) {
        const std::string& line = lines.getAt(i);
        image.insert(image.end(), line.begin(), line.begin() + long(lineLength(i)));
        image.push_back(kCR);
        image.push_back(kLF);
    }
    image.push_back(0);
    checkByte(image, true);
    scrambleInPlace(image.data(), image.size());
    return image;
}

bool decodeLines(TStrVector& lines, const byteArray& image) {
    byteArray t = scrambleBytes(image);
    if (!isPlainImage(t))
        return false;
    // The content lies between the marker and the check byte.
    lines.addLines(t.data() + 1, t.size() - 2);
    return true;
}

byteArray scrambleBytes(const byteArray& bytes) {
    byteArray out = bytes;
    scrambleInPlace(out.data(), out.size());
    return out;
}

bool verifyAndStrip(byteArray& bytes, bool unscrambleFirst) {
    if (unscrambleFirst)
        bytes = scrambleBytes(bytes);
    if (!isPlainImage(bytes))
        return false;
    bytes = byteArray(bytes.begin() + 1, bytes.end() - 1);
    return true;
}

bool checkByte(byteArray& bytes, bool set) {
    if (bytes.size() < 2)
        return false;
    uint8_t c = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        c ^= bytes[i];
    if (set)
        bytes.back() = c;
    return c == bytes.back();
}

void appendBytes(TByteVector& target, const byteArray& bytes) {
    for (uint8_t b : bytes)
        target.add(b);
}
