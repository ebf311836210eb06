// SPDX-License-Identifier: GPL-3.0-or-later
#include "CodeDecode.h"

#include <algorithm>
#include <array>

namespace {
constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;

bool isPlainImage(byteArray& t) { return t.size() >= 2 && t[0] == codedFileMarker && checkByte(t, false); }

// The key stream repeats every kKeyPeriod bytes; XORing whole periods with one block of it
// lets the compiler vectorise the pass.
constexpr size_t kKeyPeriod = scrambleEnd - scrambleStart;

void scrambleInPlace(uint8_t* bytes, size_t size) {
    static const std::array<uint8_t, kKeyPeriod> key = [] {
        std::array<uint8_t, kKeyPeriod> k{};
        for (size_t i = 0; i < kKeyPeriod; ++i)
            k[i] = uint8_t(scrambleStart + i);
        return k;
    }();
    size_t i = 0;
    for (; i + kKeyPeriod <= size; i += kKeyPeriod)
        for (size_t j = 0; j < kKeyPeriod; ++j)
            bytes[i + j] ^= key[j];
    for (size_t j = 0; i < size; ++i, ++j)
        bytes[i] ^= key[j];
}
} // namespace

byteArray encodeLines(const TStrVector& lines) {
    // The image is built in one array of its final size. Each line counts up to its first zero
    // byte, as getBytes gives it.
    const auto lineLength = [](const std::string& line) { return std::min(line.find('\0'), line.size()); };
    size_t size = 2;
    for (uint32_t i = 0; i < lines.count(); ++i)
        size += lineLength(lines.getAt(i)) + 2;
    byteArray image;
    image.reserve(size);
    image.push_back(codedFileMarker);
    for (uint32_t i = 0; i < lines.count(); ++i) {
        const std::string& line = lines.getAt(i);
        image.insert(image.end(), line.begin(), line.begin() + long(lineLength(line)));
        image.push_back(kCR);
        image.push_back(kLF);
    }
    return sealImage(std::move(image));
}

byteArray sealImage(byteArray plain) {
    plain.push_back(0);
    checkByte(plain, true);
    scrambleInPlace(plain.data(), plain.size());
    return plain;
}

bool unscrambleAndCheck(byteArray& image) {
    scrambleInPlace(image.data(), image.size());
    return isPlainImage(image);
}

bool decodeLines(TStrVector& lines, const byteArray& image) {
    byteArray plain = image;
    if (!unscrambleAndCheck(plain))
        return false;
    // The content lies between the marker and the check byte.
    lines.addLines(plain.data() + 1, plain.size() - 2);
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
