// SPDX-License-Identifier: GPL-3.0-or-later
#include "FlashcardText.h"

#include "DelimitedText.h"
#include "LanguageMatch.h"
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <unordered_map>

namespace {

// Reads the plain-text exports of flashcard programs. readFlashcardText first consumes the
// "#key:value" lines at the top of the text through headerLineAt; these set the separator, HTML
// mode, deck name, column names and the columns that hold no words. The rest goes through
// DelimitedParser, and each record's first two other columns become a pair's words: flattened by
// plainTextOfHtml when html is on, stripped of "[sound:...]" by takeSounds, and given pictures
// from their first <img src> through imageSource and pictureFile. Pairs are grouped into lessons
// by the deck column, else the "#deck:" name, else the file name. looksLikeFlashcardExport accepts
// a text only when its first line's key is one of kHeaderKeys.
constexpr std::array<std::string_view, 10> kHeaderKeys = {
    "separator",   "html",        "columns",         "deck",       "notetype", "tags",
    "tags column", "guid column", "notetype column", "deck column"};

// Both views point into the text given to headerLineAt, so they are valid only while that text
// lives.
struct HeaderLine {
    std::string_view key;
    std::string_view value;
};

// "#key:value" at the start of the text; nothing when the line is no such header.
std::optional<HeaderLine> headerLineAt(std::string_view text, size_t pos, size_t& next) {
    // A line that does not start with '#' ends the header block, and `next` is left untouched.
    if (pos >= text.size() || text[pos] != '#')
        return std::nullopt;
    size_t end = text.find('\n', pos);
    // `next` is the start of the following line, or text.size() when this is the last line and has
    // no newline.
    next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos)
        end = text.size();
    // Drops the CR of a CR LF line end, so "#html:true\r\n" still gives the value "true", which
    // readFlashcardText compares exactly.
    if (end > pos && text[end - 1] == '\r')
        --end;
    const std::string_view line = text.substr(pos + 1, end - pos - 1);
    // Splits at the first colon, so the value may hold colons: "#separator::" gives key
    // "separator" and value ":", which separatorNamed takes as ':'.
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    return HeaderLine{line.substr(0, colon), line.substr(colon + 1)};
}

// Names match exactly and case-sensitively. Any other single character stands for itself, so
// "#separator:|" and "#separator:pipe" agree; an empty or longer unknown value gives nothing, and
// readFlashcardText reports that as an error.
std::optional<char> separatorNamed(std::string_view value) {
    static const std::array<std::pair<std::string_view, char>, 7> names = {{{"tab", '\t'},
                                                                            {"comma", ','},
                                                                            {"semicolon", ';'},
                                                                            {"pipe", '|'},
                                                                            {"space", ' '},
                                                                            {"colon", ':'},
                                                                            {"\t", '\t'}}};
    for (const auto& [name, separator] : names)
        if (value == name)
            return separator;
    if (value.size() == 1)
        return value[0];
    return std::nullopt;
}

// A column number counted from 1, as a 0-based index; -1 when the value is no such number.
int columnIndex(std::string_view value) {
    // from_chars takes no leading '+' or space and must use the whole value: "3" gives 2, while
    // "0", "-1", " 3" and "3x" all give -1.
    int n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    return error == std::errc() && end == value.data() + value.size() && n >= 1 ? n - 1 : -1;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The name is the text between '&' and ';'. Numeric forms are "#233" (decimal, U+00E9) and "#x41"
// (hex, 'A'); named ones are looked up case-sensitively, so "auml" and "Auml" differ.
void appendEntity(std::string& out, std::string_view name) {
    static const std::unordered_map<std::string_view, char32_t> named = {
        {"amp", U'&'},         {"lt", U'<'},          {"gt", U'>'},          {"quot", U'"'},
        {"apos", U'\''},       {"nbsp", U' '},        {"ndash", U'\u2013'},  {"mdash", U'\u2014'},
        {"hellip", U'\u2026'}, {"laquo", U'\u00AB'},  {"raquo", U'\u00BB'},  {"lsquo", U'\u2018'},
        {"rsquo", U'\u2019'},  {"ldquo", U'\u201C'},  {"rdquo", U'\u201D'},  {"bdquo", U'\u201E'},
        {"euro", U'\u20AC'},   {"auml", U'\u00E4'},   {"ouml", U'\u00F6'},   {"uuml", U'\u00FC'},
        {"Auml", U'\u00C4'},   {"Ouml", U'\u00D6'},   {"Uuml", U'\u00DC'},   {"szlig", U'\u00DF'},
        {"eacute", U'\u00E9'}, {"egrave", U'\u00E8'}, {"agrave", U'\u00E0'}, {"ccedil", U'\u00E7'},
        {"ntilde", U'\u00F1'}, {"deg", U'\u00B0'},    {"shy", U'\u00AD'}};
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        uint32_t cp = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
        // Zero, surrogate code points, values past U+10FFFF and digits followed by anything else
        // fall through and are kept verbatim; a bare "#" misses both branches the same way.
        if (error == std::errc() && end == digits.data() + digits.size() && cp > 0 && cp <= 0x10FFFF &&
            (cp < 0xD800 || cp > 0xDFFF)) {
            // &#160; is mapped to the same character as &nbsp; in the table, so plainTextOfHtml
            // treats both alike.
            Utf8::append(out, cp == 0xA0 ? U' ' : char32_t(cp));
            return;
        }
    } else if (const auto it = named.find(name); it != named.end()) {
        Utf8::append(out, it->second);
        return;
    }
    // An unknown entity stays as it was written.
    out += '&';
    // E.g. "&foo;" comes out as "&foo;".
    out += name;
    out += ';';
}

// The tag is the text between '<' and '>'. Its name is the leading letters and digits after an
// optional '/', lower-cased, so "BR/", "br /", "/P" and "div class=x" all break a line, while
// "h2", "span" and comments do not.
bool breaksLine(std::string_view tag) {
    size_t i = tag.starts_with('/') ? 1 : 0;
    size_t end = i;
    while (end < tag.size() && std::isalnum(static_cast<unsigned char>(tag[end])))
        ++end;
    std::string name(tag.substr(i, end - i));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    static const std::array<std::string_view, 8> blocks = {"br", "div", "p", "li", "tr", "td", "hr", "h1"};
    return std::find(blocks.begin(), blocks.end(), name) != blocks.end();
}

// The text with every entity that plainTextOfHtml knows decoded, and nothing else changed.
std::string decodedEntities(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    size_t i = 0;
    while (i < html.size()) {
        const size_t amp = html.find('&', i);
        out += html.substr(i, amp == std::string_view::npos ? std::string_view::npos : amp - i);
        if (amp == std::string_view::npos)
            break;
        const size_t end = html.find(';', amp);
        // Same rule as plainTextOfHtml: with no ';' or more than ten characters from '&' to ';',
        // the '&' is literal. Scanning resumes just after it, so a later '&' in that span is still
        // decoded.
        if (end == std::string_view::npos || end - amp > 10) {
            out += '&';
            i = amp + 1;
            continue;
        }
        appendEntity(out, html.substr(amp + 1, end - amp - 1));
        i = end + 1;
    }
    return out;
}

// The source of the first "<img src=...>" of a field's HTML; empty without one. The picture itself
// has no text, so the words are read without it as before.
std::string imageSource(std::string_view html) {
    // Lower-casing byte by byte keeps every offset equal to the original's, so positions found
    // here index `html`. The source itself is cut from `html` to keep the file name's case.
    std::string lower(html);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const size_t tag = lower.find("<img");
    if (tag == std::string::npos)
        return {};
    const size_t end = lower.find('>', tag);
    size_t src = lower.find("src=", tag);
    // The "src=" must lie inside the first <img> tag; with spaces around '=' it is not found, and
    // the field counts as having no picture.
    if (src == std::string::npos || (end != std::string::npos && src > end))
        return {};
    src += 4;
    if (src >= html.size())
        return {};
    // A quoted value ends at the matching quote, an unquoted one at a space, tab or '>': <img
    // src="a b.png"> gives "a b.png", <img src=a.png> gives "a.png". An unclosed value runs to the
    // end of the field.
    const char quote = html[src] == '"' || html[src] == '\'' ? html[src] : '\0';
    const size_t from = quote != '\0' ? src + 1 : src;
    const size_t to = quote != '\0' ? html.find(quote, from) : html.find_first_of(" \t>", from);
    // Entities are decoded because HTML writes '&' in a name as "&amp;".
    return decodedEntities(html.substr(from, (to == std::string_view::npos ? html.size() : to) - from));
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The text with each "%XX" as the byte it stands for; a '%' without two hex digits stays.
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must exist and be hex: "%20" becomes a space, while "%4" at the end and
        // "%zz" stay as written.
        if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
            hexDigit(text[i + 2]) >= 0) {
            // Each escape gives one byte, so "%C3%A9" yields the two bytes of é in UTF-8.
            out += char(hexDigit(text[i + 1]) << 4 | hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The picture file an <img> source names beside the export: the name as written, else (a source
// is a URL, and exports write names with spaces or other scripts percent-encoded) the name
// percent-decoded. A name holding a zero byte names no file.
std::string pictureFile(const std::string& folder, const std::string& source) {
    // existingSoundFile resolves any file, not only sounds: a name relative to the export's folder
    // must be a regular file there, and the result is its absolute path.
    if (std::string file = existingSoundFile(folder, source); !file.empty())
        return file;
    if (source.find('%') == std::string::npos)
        return {};
    const std::string decoded = percentDecoded(source);
    return decoded.find('\0') == std::string::npos ? existingSoundFile(folder, decoded) : std::string();
}

// Takes "[sound:file]" out of the text; the first file named is returned.
std::string takeSounds(std::string& text) {
    std::string first;
    size_t at = 0;
    // `at` is not advanced after an erase, because the following text moves into that place; an
    // unclosed "[sound:" stops the loop and stays in the text.
    while ((at = text.find("[sound:", at)) != std::string::npos) {
        const size_t end = text.find(']', at);
        if (end == std::string::npos)
            break;
        if (first.empty())
            first = text.substr(at + 7, end - at - 7);
        text.erase(at, end + 1 - at);
    }
    if (!first.empty())
        text = std::string(trimmedText(text));
    return first;
}

// The names "#columns:" gives the two columns of words, taken as the list's languages where they
// name one ("French", "fr"); most exports call them "Front" and "Back", which name none.
void takeLanguageNames(ImportedList& list, std::string_view columns, char separator,
                       const std::vector<int>& notWords) {
    // Only the first record of the "#columns:" value is read, split by the same separator as the
    // body.
    const std::vector<std::vector<std::string>> names = delimitedRows(columns, separator, 1);
    if (names.empty())
        return;
    std::string* const sides[] = {&list.lang1, &list.lang2};
    size_t side = 0;
    for (size_t column = 0; column < names[0].size() && side < 2; ++column) {
        // Columns declared to hold no words are skipped, so the sides line up with the two word
        // columns readFlashcardText takes.
        if (std::find(notWords.begin(), notWords.end(), int(column)) != notWords.end())
            continue;
        const std::string& name = names[0][column];
        if (encodingProblem(name).empty() && !languageCodeOf(name).empty())
            *sides[side] = std::string(trimmedText(name));
        // The side advances even when the name is no language, so "Front" keeps lang1 as it was,
        // while a language in the next word column still goes to lang2.
        ++side;
    }
}

} // namespace

// Spaces are deferred through pendingSpace: white space, block tags and entities that decode to a
// space set it, and the next visible text writes one space only if text already holds something.
// Leading and trailing space therefore vanish, and any run becomes one: "<p>a</p>\n<p>b</p>" gives
// "a b".
std::string plainTextOfHtml(std::string_view html) {
    std::string text;
    text.reserve(html.size());
    bool pendingSpace = false;
    const auto put = [&](std::string_view part) {
        if (pendingSpace && !text.empty())
            text += ' ';
        pendingSpace = false;
        text += part;
    };
    size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            const size_t end = html.find('>', i);
            if (end == std::string_view::npos) {
                // A '<' with no '>' after it is plain text.
                put(html.substr(i, 1));
                ++i;
                continue;
            }
            // Inline tags vanish without a space, so "un<b>der</b>" gives "under".
            if (breaksLine(html.substr(i + 1, end - i - 1)))
                pendingSpace = true;
            i = end + 1;
        } else if (isSpace(c)) {
            pendingSpace = true;
            ++i;
        } else if (c == '&') {
            const size_t end = html.find(';', i);
            if (end == std::string_view::npos || end - i > 10) {
                put("&");
                ++i;
                continue;
            }
            std::string decoded;
            appendEntity(decoded, html.substr(i + 1, end - i - 1));
            if (decoded == " ")
                pendingSpace = true;
            else
                put(decoded);
            i = end + 1;
        } else {
            size_t end = i;
            // A plain run stops at anything the loop handles itself: '<', '&' or white space.
            while (end < html.size() && html[end] != '<' && html[end] != '&' && !isSpace(html[end]))
                ++end;
            put(html.substr(i, end - i));
            i = end;
        }
    }
    return text;
}

bool looksLikeFlashcardExport(std::string_view text) {
    size_t next = 0;
    const std::optional<HeaderLine> header = headerLineAt(text, 0, next);
    // Only the first line is checked, and its key must match exactly; text that does not start
    // with '#', or is empty, gives false.
    return header && std::find(kHeaderKeys.begin(), kHeaderKeys.end(), header->key) != kHeaderKeys.end();
}

ImportedList readFlashcardText(const std::string& path, std::string_view text) {
    ImportedList list;
    const std::string name = fileNameOf(path);
    const std::string folder = folderOf(path);
    std::optional<char> separator;
    bool html = false;
    std::string deck;
    std::string_view columnNames;
    int deckColumn = -1;
    std::vector<int> notWords;
    size_t pos = 0;
    int line = 1;
    size_t next = 0;
    // Headers are read only at the top: the first line that is not "#key:value" ends them, and a
    // '#' line without a colon is then read as data. `line` counts the header lines.
    while (const std::optional<HeaderLine> header = headerLineAt(text, pos, next)) {
        const std::string where = name + ", line " + std::to_string(line) + ": ";
        if (header->key == "separator") {
            // A later "#separator:" line overrides an earlier one.
            separator = separatorNamed(header->value);
            if (!separator) {
                list.error = where + "unknown separator \"" + std::string(header->value) + "\"";
                return list;
            }
        } else if (header->key == "html") {
            // Only exactly "true" turns HTML on; "True" leaves it off.
            html = header->value == "true";
        } else if (header->key == "deck") {
            if (std::string problem = encodingProblem(header->value); !problem.empty()) {
                list.error = where + "the deck name " + problem;
                return list;
            }
            deck = header->value;
        } else if (header->key == "columns") {
            columnNames = header->value;
        } else if (header->key.ends_with(" column")) {
            const int column = columnIndex(header->value);
            if (column < 0) {
                list.error = where + "\"" + std::string(header->value) + "\" is no column number";
                return list;
            }
            notWords.push_back(column);
            if (header->key == "deck column")
                deckColumn = column;
        }
        pos = next;
        ++line;
    }
    const std::string_view body = text.substr(pos);
    // The body's separator is guessed only when no header named one.
    const char bodySeparator = separator.value_or(guessSeparator(body));
    takeLanguageNames(list, columnNames, bodySeparator, notWords);
    DelimitedParser parser(body, bodySeparator);
    std::vector<std::string> fields;
    std::vector<std::string> words;
    std::vector<std::string> images;
    int row = 0;
    std::unordered_map<std::string, size_t> lessonIndex;
    const std::string defaultLesson = deck.empty() ? name : deck;
    while (parser.next(fields, row)) {
        // The parser counts lines from the body's first line, so adding the header lines makes the
        // row a line of the file: with three header lines, body row 1 becomes row 4.
        row += line - 1;
        const auto where = [&] { return name + ", row " + std::to_string(row) + ": "; };
        if (parser.unclosedQuote) {
            // A field left open to the end refuses only this record; the pairs read before it are
            // kept.
            list.refused.push_back(where() + "a quoted field is not closed before the end of the file");
            continue;
        }
        words.clear();
        images.clear();
        std::string problem;
        // Only the first two word columns are read, and their encoding is checked; later columns
        // are ignored even if they hold bytes that are no text.
        for (size_t i = 0; i < fields.size() && words.size() < 2; ++i)
            if (std::find(notWords.begin(), notWords.end(), int(i)) == notWords.end()) {
                if (problem.empty())
                    problem = columnProblem(fields, i);
                if (html && images.size() < 2)
                    images.push_back(imageSource(fields[i]));
                words.push_back(html ? plainTextOfHtml(fields[i]) : fields[i]);
            }
        if (words.size() < 2) {
            list.refused.push_back(where() + "fewer than two columns of words");
            continue;
        }
        if (problem.empty() && deckColumn >= 0 && size_t(deckColumn) < fields.size())
            problem = columnProblem(fields, size_t(deckColumn));
        if (!problem.empty()) {
            list.refused.push_back(where() + problem);
            continue;
        }
        ImportedPair pair;
        pair.row = row;
        // Sounds are taken out before the empty check, so a side that held only "[sound:a.mp3]"
        // becomes empty and its pair is skipped.
        pair.sound1 = existingSoundFile(folder, takeSounds(words[0]));
        pair.sound2 = existingSoundFile(folder, takeSounds(words[1]));
        // Exactly two sources exist only in HTML mode; an empty source gives no picture.
        if (images.size() == 2) {
            pair.picture1 = pictureFile(folder, images[0]);
            pair.picture2 = pictureFile(folder, images[1]);
        }
        // A side of nothing but white space is counted as skipped rather than refused.
        if (trimmedText(words[0]).empty() || trimmedText(words[1]).empty()) {
            ++list.skippedEmpty;
            continue;
        }
        pair.word1 = std::move(words[0]);
        pair.word2 = std::move(words[1]);
        std::string lessonName = defaultLesson;
        // A blank deck cell falls back to the "#deck:" name or the file name; a non-blank one is
        // used untrimmed.
        if (deckColumn >= 0 && size_t(deckColumn) < fields.size() &&
            !trimmedText(fields[size_t(deckColumn)]).empty())
            lessonName = fields[size_t(deckColumn)];
        // lessonIndex maps each lesson name to its place in list.lessons, so lessons keep their
        // first-seen order: rows with decks A, B, A give lesson A with two pairs, then B.
        const auto [it, added] = lessonIndex.try_emplace(lessonName, list.lessons.size());
        if (added)
            list.lessons.push_back({lessonName, {}, lessonName});
        list.lessons[it->second].pairs.push_back(std::move(pair));
    }
    return list;
}
