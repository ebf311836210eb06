#include "Word_Pear.h"

#include "StrUtil.h"

#include <array>
#include <string_view>

namespace {

// Splits at the first "@": the text before it and the text after it; without "@" the first
// part is empty and the second is the whole text.
void splitAtFirstAt(std::string_view text, std::string& first, std::string& second) {
    const size_t at = text.find('@');
    if (at == std::string_view::npos) {
        first.clear();
        second.assign(text);
    } else {
        first.assign(text.substr(0, at));
        second.assign(text.substr(at + 1));
    }
}

} // namespace

TWordPear::TWordPear(const std::string& line) {
    if (line.empty())
        return;
    // The parts are cut from the line in place: a big language file holds many pairs.
    const std::string_view text(line);
    // Without "=" the number text is empty, which is no integer either.
    const size_t eq = text.find('=');
    number = StrToInt(std::string(eq == std::string_view::npos ? std::string_view() : text.substr(0, eq)));

    // The mark is a whole character at the line's end: a text ending in another letter whose
    // last byte happens to equal the mark's is no mark.
    const std::string_view mark = text.ends_with(kInExerciseMark) ? kInExerciseMark
                                  : text.ends_with(kUseMark)       ? kUseMark
                                                                   : std::string_view();
    use = !mark.empty();
    inExercise = mark == kInExerciseMark;

    const size_t hash = text.find('#');
    const size_t wordsFrom = eq + 1;
    const size_t wordsTo = hash == std::string_view::npos ? wordsFrom : hash;
    splitAtFirstAt(wordsTo > wordsFrom ? text.substr(wordsFrom, wordsTo - wordsFrom) : std::string_view(),
                   word1, word2);

    std::string_view waves;
    if (hash != std::string_view::npos) {
        waves = text.substr(hash + 1);
        if (waves.size() >= mark.size())
            waves.remove_suffix(mark.size());
    }
    splitAtFirstAt(waves, wave1, wave2);
}

std::string TWordPear::toLine() const {
    const std::string nr = std::to_string(number);
    std::string line;
    line.reserve(nr.size() + word1.size() + word2.size() + wave1.size() + wave2.size() + 5);
    line += nr;
    line += '=';
    line += word1;
    line += '@';
    line += word2;
    line += '#';
    line += wave1;
    line += '@';
    line += wave2;
    if (use)
        line += inExercise ? kInExerciseMark : kUseMark;
    return line;
}

namespace {

using ByteSet = std::array<bool, 256>;

// The bytes a field cannot hold, in the order of PairField. Every field: the double quote, CR, LF
// and the zero byte; then what each field's place in the line adds. Tables rather than
// find_first_of, which searches the set once per byte of the text: an import checks every word
// of a file of hundreds of thousands of pairs.
const ByteSet& reservedBytes(PairField field) {
    static const std::array<ByteSet, 4> tables = [] {
        using namespace std::string_view_literals;
        const std::string_view sets[4] = {"\"\r\n\0@#"sv, "\"\r\n\0#"sv, "\"\r\n\0@"sv, "\"\r\n\0"sv};
        std::array<ByteSet, 4> bytes{};
        for (size_t f = 0; f < 4; ++f)
            for (const char c : sets[f])
                bytes[f][static_cast<unsigned char>(c)] = true;
        return bytes;
    }();
    return tables[static_cast<size_t>(field)];
}

} // namespace

size_t firstUnreadableChar(PairField field, std::string_view text) {
    const ByteSet& reserved = reservedBytes(field);
    for (size_t i = 0; i < text.size(); ++i)
        if (reserved[static_cast<unsigned char>(text[i])])
            return i;
    if (field == PairField::Wave2 && text.ends_with(kUseMark))
        return text.size() - kUseMark.size();
    if (field == PairField::Wave2 && text.ends_with(kInExerciseMark))
        return text.size() - kInExerciseMark.size();
    return std::string_view::npos;
}
