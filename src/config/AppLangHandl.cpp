#include "AppLangHandl.h"

#include "CodeDecode.h"
#include "StrUtil.h"
#include "TextForm.h"

#include <algorithm>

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

} // namespace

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
    return true;
}

std::string TAppLangHandler::GetText(int32_t number) const {
    if (!texts || number < 0)
        return "????";
    const std::string& text = texts->getAt(uint32_t(number));
    return text.empty() ? "????" : text;
}

byteArray BuildTextDb(const TStrVector& lines) {
    byteArray plain = scrambleBytes(encodeStoredLines(lines, {}));
    plain.push_back(0);
    return scrambleBytes(plain);
}
