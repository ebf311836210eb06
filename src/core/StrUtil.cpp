// SPDX-License-Identifier: GPL-3.0-or-later
#include "StrUtil.h"

#include "Errors.h"
#include "Utf8.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

namespace {

std::string_view untilZero(const std::string& s) {
    return std::string_view(s).substr(0, s.find('\0'));
}

// The root collation orders every script by the Unicode defaults; a word list mixes languages
// the user's own locale knows nothing about, and the root gives each the order its readers
// expect unless their language tailors it.
std::unique_ptr<icu::Collator> makeCollator(icu::Collator::ECollationStrength strength) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || collator == nullptr)
        throw std::runtime_error(std::string("No collation for text: ") + u_errorName(status));
    collator->setStrength(strength);
    // A precomposed letter and its decomposed form are the same text and sort as one.
    collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    return collator;
}

// Made once: building a collator costs far more than a comparison. The secondary strength
// ignores case only; accents still count.
const icu::Collator& collator(bool ignoreCase) {
    static const std::unique_ptr<icu::Collator> caseless = makeCollator(icu::Collator::SECONDARY);
    static const std::unique_ptr<icu::Collator> cased = makeCollator(icu::Collator::TERTIARY);
    return ignoreCase ? *caseless : *cased;
}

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
    return strMatch(caseFolded(s1), caseFolded(s2), pos, count);
}

std::string caseFolded(const std::string& s) {
    // ASCII folds to its lower case and has nothing to decompose.
    if (Utf8::isAscii(s) || !Utf8::isValid(s))
        return lowerCaseAscii(s);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return lowerCaseAscii(s);
    // Folding can leave a text out of canonical order (the Greek iota subscript, a combining
    // mark, folds to a plain iota), so the folded text is decomposed once more.
    icu::UnicodeString text = nfd->normalize(icu::UnicodeString::fromUTF8(s), status);
    text.foldCase(U_FOLD_CASE_DEFAULT);
    text = nfd->normalize(text, status);
    if (U_FAILURE(status))
        return lowerCaseAscii(s);
    std::string folded;
    text.toUTF8String(folded);
    return folded;
}

int compareStr(const std::string& s1, const std::string& s2, bool ignoreCase) {
    const std::string_view a = untilZero(s1);
    const std::string_view b = untilZero(s2);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order = collator(ignoreCase)
                                       .compareUTF8(icu::StringPiece(a.data(), int32_t(a.size())),
                                                    icu::StringPiece(b.data(), int32_t(b.size())), status);
    return order == UCOL_LESS ? -1 : (order == UCOL_GREATER ? 1 : 0);
}

std::string collationKey(const std::string& s, bool ignoreCase) {
    const std::string_view text = untilZero(s);
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    const icu::Collator& order = collator(ignoreCase);
    std::string key(4 * text.size() + 16, '\0');
    const auto fill = [&] {
        return size_t(order.getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size())));
    };
    size_t length = fill();
    if (length > key.size()) {
        key.resize(length);
        length = fill();
    }
    // The key's own terminating zero byte is left out; the string knows its length.
    key.resize(length > 0 ? length - 1 : 0);
    return key;
}

bool sameAsciiName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    return std::ranges::equal(a, b, [&lower](char x, char y) { return lower(x) == lower(y); });
}

std::string lowerCaseAscii(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return r;
}

std::string upperCaseAscii(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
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

bool TryStrToInt(std::string_view text, int32_t& value) {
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

int32_t StrToInt(std::string_view text) {
    int32_t v = 0;
    if (!TryStrToInt(text, v))
        throw EConvertError(std::string(text));
    return v;
}
