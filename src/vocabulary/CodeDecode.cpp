#include "CodeDecode.h"

#include "ArrayUtil.h"

namespace {
constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;

bool isPlainImage(byteArray& t) { return t.size() >= 2 && t[0] == codedFileMarker && checkByte(t, false); }
} // namespace

byteArray encodeLines(const TStrVector& lines) {
    TByteVector image;
    image.add(codedFileMarker);
    for (uint32_t i = 0; i < lines.count(); ++i) {
        byteArray line = lines.getBytes(i);
        line.push_back(kCR);
        line.push_back(kLF);
        appendBytes(image, line);
    }
    byteArray plain = image.toArray();
    plain.push_back(0);
    checkByte(plain, true);
    return scrambleBytes(plain);
}

bool decodeLines(TStrVector& lines, const byteArray& image) {
    byteArray t = scrambleBytes(image);
    if (!isPlainImage(t))
        return false;
    lines.addLines(removeBytes(removeBytes(t, uint32_t(t.size() - 1), 1), 0, 1));
    return true;
}

byteArray scrambleBytes(const byteArray& bytes) {
    byteArray out(bytes.size());
    uint8_t k = scrambleStart;
    for (size_t i = 0; i < bytes.size(); ++i) {
        out[i] = bytes[i] ^ k;
        ++k;
        if (k == scrambleEnd)
            k = scrambleStart;
    }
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
