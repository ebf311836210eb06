// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppLangHandl.h"

#include "CodeDecode.h"
#include "StrUtil.h"
#include "TextForm.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Text numbers stay far below this; a larger one in a line is damage and would otherwise make
// the table of texts enormous.
constexpr int32_t kTextNumberLimit = 65536;

// The 1-based position of the first "[" code "]" in the bytes, or 0.
size_t FindTag(const std::string& code, const byteArray& bytes) {
    if (code.size() != 2)
        return 0;
    const uint8_t tag[4] = {'[', uint8_t(code[0]), uint8_t(code[1]), ']'};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(tag), std::end(tag));
    return at == bytes.end() ? 0 : size_t(at - bytes.begin()) + 1;
}

// The plural categories of the Unicode rules, in their customary order.
constexpr std::array<std::string_view, 6> kPluralCategories = {"zero", "one", "two", "few", "many", "other"};

std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::unique_ptr<icu::PluralRules> RulesOf(const std::string& languageCode) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(AsciiLower(languageCode).c_str()), status));
    return U_SUCCESS(status) ? std::move(rules) : nullptr;
}

std::string AsciiUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

bool IsSectionCode(std::string_view code) {
    return code.size() == 2 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::string ReplaceAll(std::string text, std::string_view from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

std::optional<TCountForms> CountForms(const std::string& text) {
    TCountForms forms;
    if (text.find_first_of("{}") == std::string::npos)
        return forms;
    size_t pos = 0;
    while (pos < text.size()) {
        pos = text.find_first_not_of(' ', pos);
        if (pos == std::string::npos)
            break;
        const size_t open = text.find('{', pos);
        const size_t close = open == std::string::npos ? open : text.find('}', open);
        if (close == std::string::npos)
            return std::nullopt;
        const std::string category = text.substr(pos, open - pos);
        const std::string form = text.substr(open + 1, close - open - 1);
        const bool known = std::find(kPluralCategories.begin(), kPluralCategories.end(), category) !=
                           kPluralCategories.end();
        if (!known || form.find('{') != std::string::npos || !forms.emplace(category, form).second)
            return std::nullopt;
        pos = close + 1;
    }
    return forms;
}

std::vector<std::string> PluralCategories(const std::string& languageCode) {
    std::vector<std::string> named;
    const std::unique_ptr<icu::PluralRules> rules = RulesOf(languageCode);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::StringEnumeration> keywords(rules ? rules->getKeywords(status) : nullptr);
    if (keywords && U_SUCCESS(status))
        while (const char* keyword = keywords->next(nullptr, status))
            named.emplace_back(keyword);
    std::vector<std::string> ordered;
    for (const std::string_view category : kPluralCategories)
        if (category == "other" || std::find(named.begin(), named.end(), category) != named.end())
            ordered.emplace_back(category);
    return ordered;
}

std::string PluralCategory(const std::string& languageCode, int64_t count) {
    const std::unique_ptr<icu::PluralRules> rules = RulesOf(languageCode);
    if (!rules)
        return "other";
    std::string category;
    // A whole number as a double is taken as one without decimals, exactly up to 2^53.
    rules->select(double(count)).toUTF8String(category);
    return category;
}

bool TAppLangHandler::LoadTextDb(const std::string& path, const std::string& caption, MessageOwner owner) {
    dbBytes.clear();
    if (!FileExistsMsg(path, caption, owner))
        return false;
    byteArray bytes = ReadFileBytes(path);
    if (bytes.empty())
        return false;
    bytes = scrambleBytes(bytes);
    // The image ends at the last zero byte; whatever follows it is a trailer of non-zero bytes.
    // Without a zero byte there is no image to check, so the file is refused.
    const auto lastZero = std::find(bytes.rbegin(), bytes.rend(), uint8_t(0));
    if (lastZero == bytes.rend())
        return false;
    bytes.erase(lastZero.base() - 1, bytes.end());
    if (!verifyAndStrip(bytes, false))
        return false;
    const TFileHeader header = TFileHeader::read(bytes.data(), bytes.size());
    if (!isReadableText(bytes.data(), bytes.size(), header))
        return false;
    encoding = encodingOf(header);
    dbBytes = std::move(bytes);
    return true;
}

std::vector<std::string> TAppLangHandler::Languages() const {
    // A tag is a line of its own: "[XY]" inside a text names no section.
    std::vector<std::string> codes;
    const std::string_view image(reinterpret_cast<const char*>(dbBytes.data()), dbBytes.size());
    for (size_t start = 0; start < image.size();) {
        size_t end = image.find('\n', start);
        if (end == std::string_view::npos)
            end = image.size();
        std::string_view line = image.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() == 4 && line.front() == '[' && line.back() == ']' &&
            IsSectionCode(line.substr(1, 2)) &&
            std::find(codes.begin(), codes.end(), line.substr(1, 2)) == codes.end())
            codes.emplace_back(line.substr(1, 2));
        start = end + 1;
    }
    return codes;
}

bool TAppLangHandler::SetLanguage(const std::string& code) {
    const size_t p = FindTag(code, dbBytes);
    if (p == 0)
        return false;
    // The section's lines start behind the tag and its CR LF and end before the next end tag;
    // a section without an end tag has no lines.
    byteArray section;
    if (dbBytes.size() > p + 5)
        section.assign(dbBytes.begin() + long(p + 5), dbBytes.end());
    const size_t q = FindTag("##", section);
    section.resize(q == 0 ? 0 : q - 1);

    TStrVector lines;
    lines.addLines(section);
    // The texts are built aside and taken over only when every line is "number=text": a damaged
    // section leaves the texts in use as they were.
    auto selected = std::make_unique<TStrVector>();
    TLineDecoder decode(encoding);
    for (uint32_t i = 0; i < lines.count(); ++i) {
        const std::string_view line = decode(lines.getAt(i));
        const size_t eq = line.find('=');
        int32_t number = 0;
        if (eq == std::string_view::npos || !TryStrToInt(line.substr(0, eq), number) || number < 0 ||
            number >= kTextNumberLimit)
            return false;
        selected->setAt(uint32_t(number), std::string(line.substr(eq + 1)));
    }
    texts = std::move(selected);
    languageCode = AsciiLower(code);
    return true;
}

std::string TAppLangHandler::GetText(int32_t number) const {
    if (!texts || number < 0)
        return "????";
    const std::string& text = texts->getAt(uint32_t(number));
    return text.empty() ? "????" : text;
}

std::string TAppLangHandler::GetCountText(int32_t number, int64_t count) const {
    const std::string text = GetText(number);
    const std::optional<TCountForms> forms = CountForms(text);
    // A damaged text is shown as it stands rather than lost.
    std::string form = text;
    if (forms && !forms->empty()) {
        auto found = forms->find(PluralCategory(languageCode, count));
        if (found == forms->end())
            found = forms->find("other");
        form = found != forms->end() ? found->second : forms->begin()->second;
    }
    return ReplaceAll(form, "%1", std::to_string(count));
}

std::string DesktopLanguage(const std::vector<std::string>& held) {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0')
            continue;
        // "ll_CC.codeset@modifier": the language is what comes before the region, codeset or modifier.
        const std::string locale(value);
        const std::string code = AsciiUpper(locale.substr(0, locale.find_first_of("_.@")));
        return std::find(held.begin(), held.end(), code) != held.end() ? code : std::string();
    }
    return {};
}

byteArray BuildTextDb(const TStrVector& lines) {
    byteArray plain = scrambleBytes(encodeStoredLines(lines, {}));
    plain.push_back(0);
    return scrambleBytes(plain);
}
