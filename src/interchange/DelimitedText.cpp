// SPDX-License-Identifier: GPL-3.0-or-later
#include "DelimitedText.h"

#include "LangFHandler.h"
#include "PairPictures.h"
#include "StrUtil.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <unordered_map>

// Marks the separator, '\n' and '\r' as the bytes that end a run of plain text. The quote is not
// among them: a quote inside plain text is kept as an ordinary character.
DelimitedParser::DelimitedParser(std::string_view text, char separator) : text(text), separator(separator) {
    for (const char c : {separator, '\n', '\r'})
        endsRun[static_cast<unsigned char>(c)] = true;
}

// Reads the next record into `fields` and reuses the vector's strings so their buffers are kept
// from row to row. `row` is set to the line on which the record starts. Returns false once the
// text is used up. `unclosedQuote` is reset on each call, so it always describes the record just
// returned.
bool DelimitedParser::next(std::vector<std::string>& fields, int& row) {
    unclosedQuote = false;
    while (pos < text.size()) {
        row = line;
        size_t count = 0;
        // Hands out the next field, clearing a string left from an earlier record before growing
        // the vector. Strings past `count` are dropped by the resize after the record ends.
        const auto field = [&]() -> std::string& {
            if (count == fields.size())
                fields.emplace_back();
            std::string& f = fields[count++];
            f.clear();
            return f;
        };
        std::string* current = &field();
        bool atFieldStart = true;
        bool recordEnded = false;
        while (pos < text.size() && !recordEnded) {
            const char c = text[pos];
            // A quote opens a quoted field only at a field's start. After the closing quote, any
            // plain text up to the separator joins the same field, so "ab"c reads as abc.
            if (atFieldStart && c == '"') {
                // A quoted field: everything up to the lone closing quote, doubled quotes as one.
                ++pos;
                bool closed = false;
                while (pos < text.size()) {
                    const size_t quote = text.find('"', pos);
                    const size_t end = quote == std::string_view::npos ? text.size() : quote;
                    const std::string_view part = text.substr(pos, end - pos);
                    // Line breaks inside quotes are counted so the row numbers of later records
                    // stay right. A lone '\r' inside quotes is not counted.
                    line += int(std::count(part.begin(), part.end(), '\n'));
                    current->append(part);
                    pos = end;
                    if (quote == std::string_view::npos)
                        break;
                    // A doubled quote inside a quoted field stands for one quote: "say ""hi"""
                    // reads as say "hi".
                    if (pos + 1 < text.size() && text[pos + 1] == '"') {
                        current->push_back('"');
                        pos += 2;
                    } else {
                        ++pos;
                        closed = true;
                        break;
                    }
                }
                // With no closing quote, the rest of the text has become this field. The caller
                // then refuses the record.
                unclosedQuote = !closed;
                atFieldStart = false;
                continue;
            }
            atFieldStart = false;
            if (c == separator) {
                current = &field();
                atFieldStart = true;
                ++pos;
            } else if (c == '\n' || c == '\r') {
                // '\r\n' is taken as one line end, and a lone '\r' or '\n' also ends the record.
                pos += (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
                ++line;
                recordEnded = true;
            } else {
                // A run of plain characters in one append.
                size_t end = pos;
                while (end < text.size() && !endsRun[static_cast<unsigned char>(text[end])])
                    ++end;
                current->append(text.substr(pos, end - pos));
                pos = end;
            }
        }
        fields.resize(count);
        // A blank line gives one empty field and is passed over. A record with an unclosed quote
        // is still returned so it can be reported, and a line such as "," is returned because it
        // has two fields.
        if (count == 1 && fields[0].empty() && !unclosedQuote)
            continue;
        return true;
    }
    return false;
}

namespace {

// The order decides ties in guessSeparator.
constexpr std::array<char, 3> kSeparators = {'\t', ';', ','};
constexpr size_t kGuessRecords = 50;

bool blank(std::string_view text) {
    return trimmedText(text).empty();
}

// Headings that word lists put above their columns.
bool isCommonHeading(std::string_view cell) {
    // When both of the first row's first two cells are among these, the row is taken as a header.
    static const std::array<std::string_view, 22> headings = {
        "lesson", "lektion",    "front",       "back",     "question", "answer", "word",    "words",
        "term",   "definition", "translation", "meaning",  "english",  "german", "deutsch", "englisch",
        "french", "spanish",    "russian",     "language", "sprache",  "wort"};
    return std::any_of(headings.begin(), headings.end(),
                       [&](std::string_view h) { return sameAsciiName(cell, h); });
}

// The first problem of columnProblem among these columns.
std::string columnsProblem(const std::vector<std::string>& fields, std::initializer_list<size_t> columns) {
    for (const size_t column : columns)
        if (std::string problem = columnProblem(fields, column); !problem.empty())
            return problem;
    return {};
}

// The column after the words with this heading; -1 when there is none.
int columnHeaded(const std::vector<std::string>& header, std::string_view heading) {
    // The search starts at index 2 because columns 0 and 1 hold the two words. Each heading is
    // trimmed before it is compared.
    for (size_t i = 2; i < header.size(); ++i)
        if (sameAsciiName(trimmedText(header[i]), heading))
            return int(i);
    return -1;
}

int lessonColumnOf(const std::vector<std::string>& header) {
    return columnHeaded(header, kLessonColumnName);
}

// The path of the picture file a cell names, relative to the list's folder or in full; empty when
// no such file is there or it is no picture. A name holding a zero byte names no file (the
// system would read it cut short at that byte).
std::string existingPictureFile(const std::string& folder, std::string_view named) {
    // Such a name is refused before any file lookup is made.
    if (named.find('\0') != std::string_view::npos)
        return {};
    // The file is found the same way sound files are and is then kept only if it is a picture.
    std::string file = existingSoundFile(folder, std::string(named));
    return file.empty() || PairPictures::IsPictureFile(file) ? file : std::string();
}

// A lesson column holds numbers where the lists of this program and many others number their
// lessons; only other text names a lesson.
bool isNumber(std::string_view text) {
    // Only digits count after trimming: " 12 " is a number, while "12a" and "-1" are not.
    text = trimmedText(text);
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Example: for "a;b,c\nd;e,f", tab gives every record one field and scores 0. Both ';' and ','
// split each record into two fields and score 2. Because only a strictly higher score replaces the
// best, ';' is chosen. When every separator scores 0, ',' is returned.
char guessSeparator(std::string_view text) {
    char best = ',';
    size_t bestScore = 0;
    for (const char separator : kSeparators) {
        // The score is the number of records that have as many fields as the most common count,
        // when that count is two or more: a real separator splits every record alike. On a tie
        // the earlier separator wins: tab and semicolon occur in words less often than comma.
        DelimitedParser parser(text, separator);
        std::vector<std::string> fields;
        int row = 0;
        std::map<size_t, size_t> counts;
        // Only the first kGuessRecords records are looked at, so a long file is not parsed three
        // times in full.
        for (size_t n = 0; n < kGuessRecords && parser.next(fields, row); ++n)
            ++counts[fields.size()];
        size_t score = 0;
        for (const auto& [fieldCount, records] : counts)
            if (fieldCount >= 2)
                score = std::max(score, records);
        if (score > bestScore) {
            bestScore = score;
            best = separator;
        }
    }
    return best;
}

// The first record counts as a header when it has a lesson or picture heading after the word
// columns, or when both word cells are common headings. A record with fewer than two fields is
// never a header.
bool guessHeaderRow(std::string_view text, char separator) {
    DelimitedParser parser(text, separator);
    std::vector<std::string> first;
    int row = 0;
    if (!parser.next(first, row) || first.size() < 2)
        return false;
    if (lessonColumnOf(first) >= 0 || columnHeaded(first, kPicture1ColumnName) >= 0 ||
        columnHeaded(first, kPicture2ColumnName) >= 0)
        return true;
    return isCommonHeading(first[0]) && isCommonHeading(first[1]);
}

DelimitedOptions guessDelimitedOptions(std::string_view text, const std::string& path) {
    DelimitedOptions options;
    const std::string name = fileNameOf(path);
    // The length test keeps a bare ".tsv" from counting as the extension. A ".tsv" file that holds
    // no tab still has its separator guessed.
    const bool tsv = name.size() > 4 && sameAsciiName(std::string_view(name).substr(name.size() - 4), ".tsv");
    // The header guess uses the separator just chosen, so the separator must be settled first.
    options.separator = tsv && text.find('\t') != std::string_view::npos ? '\t' : guessSeparator(text);
    options.headerRow = guessHeaderRow(text, options.separator);
    return options;
}

// Gives raw records for display, copying each one. Blank lines are skipped as in next(), and
// records with an unclosed quote are included unchecked.
std::vector<std::vector<std::string>> delimitedRows(std::string_view text, char separator, size_t maxRows) {
    std::vector<std::vector<std::string>> rows;
    DelimitedParser parser(text, separator);
    std::vector<std::string> fields;
    int row = 0;
    while (rows.size() < maxRows && parser.next(fields, row))
        rows.push_back(fields);
    return rows;
}

ImportedList readDelimited(const std::string& path, std::string_view text, const DelimitedOptions& options) {
    ImportedList list;
    const std::string name = fileNameOf(path);
    DelimitedParser parser(text, options.separator);
    std::vector<std::string> fields;
    int row = 0;
    int lessonColumn = -1;
    int nameColumn = -1;
    std::array<int, 2> pictureColumns = {-1, -1};
    // The header takes the first record. It is padded to two fields so that columns 0 and 1 can be
    // checked even when the header has only one field.
    if (options.headerRow && parser.next(fields, row)) {
        fields.resize(std::max<size_t>(fields.size(), 2));
        if (std::string problem = columnsProblem(fields, {0, 1}); !problem.empty()) {
            list.refused.push_back(name + ", row " + std::to_string(row) + ": the header row " + problem +
                                   "; the languages are left unnamed");
        } else {
            list.lang1 = fields[0];
            list.lang2 = fields[1];
        }
        // Without a header, all four columns stay -1, so every row goes into one lesson keyed by
        // the file's name.
        lessonColumn = lessonColumnOf(fields);
        nameColumn = columnHeaded(fields, kLessonNameColumnName);
        pictureColumns = {columnHeaded(fields, kPicture1ColumnName),
                          columnHeaded(fields, kPicture2ColumnName)};
    }
    const std::string folder = folderOf(path);
    std::unordered_map<std::string, size_t> lessonIndex;
    std::vector<bool> namedByColumn;
    // Maps a lesson key to its index in list.lessons, creating the lesson on first sight. An index
    // is stored rather than a pointer because push_back can move the vector. A numeric key gives
    // an empty title, and namedByColumn stays parallel to lessons.
    const auto lessonFor = [&](const std::string& lessonName) -> ImportedLesson& {
        const auto [it, added] = lessonIndex.try_emplace(lessonName, list.lessons.size());
        if (added) {
            list.lessons.push_back({lessonName, {}, isNumber(lessonName) ? std::string() : lessonName});
            namedByColumn.push_back(false);
        }
        return list.lessons[it->second];
    };
    // Points into list.lessons. It is reassigned from lessonFor's return each time lessonFor is
    // called.
    ImportedLesson* lastLesson = nullptr;
    while (parser.next(fields, row)) {
        const auto where = [&] { return name + ", row " + std::to_string(row) + ": "; };
        // A record with an unclosed quote is refused whole, whatever its fields hold.
        if (parser.unclosedQuote) {
            list.refused.push_back(where() + "a quoted field is not closed before the end of the file");
            continue;
        }
        if (fields.size() < 2) {
            list.refused.push_back(where() + "only one column; the separator " +
                                   describeCharacter(std::string_view(&options.separator, 1), 0) +
                                   " does not occur in it");
            continue;
        }
        // A row with either word blank is counted as skipped empty rather than refused.
        if (blank(fields[0]) || blank(fields[1])) {
            ++list.skippedEmpty;
            continue;
        }
        // A column counts only if this row reaches it and the cell is not blank. Rows shorter than
        // the header simply lack those columns.
        const auto filled = [&](int column) {
            return column >= 0 && size_t(column) < fields.size() && !blank(fields[size_t(column)]);
        };
        const bool lessonNamed = filled(lessonColumn);
        const bool nameGiven = filled(nameColumn);
        const std::array<bool, 2> pictured = {filled(pictureColumns[0]), filled(pictureColumns[1])};
        // Unfilled columns are replaced by 0, which is checked anyway, so only the cells in use
        // can refuse the row.
        if (std::string problem = columnsProblem(fields, {0, 1, lessonNamed ? size_t(lessonColumn) : 0,
                                                          nameGiven ? size_t(nameColumn) : 0,
                                                          pictured[0] ? size_t(pictureColumns[0]) : 0,
                                                          pictured[1] ? size_t(pictureColumns[1]) : 0});
            !problem.empty()) {
            list.refused.push_back(where() + problem);
            continue;
        }
        // The lesson column tells the rows' lessons apart; without it, the name column does.
        const std::string_view lessonName = lessonNamed ? std::string_view(fields[size_t(lessonColumn)])
                                            : nameGiven ? std::string_view(fields[size_t(nameColumn)])
                                                        : std::string_view(name);
        // Rows of one lesson mostly follow one another; the map is asked only when it changes.
        if (lastLesson == nullptr || lastLesson->name != lessonName)
            lastLesson = &lessonFor(std::string(lessonName));
        // A lesson's name is the first its rows give in the name column, else its lesson column's
        // text when that is no number.
        if (const size_t index = size_t(lastLesson - list.lessons.data());
            nameGiven && !namedByColumn[index]) {
            // Only the first name-column text a lesson's rows give becomes its title. Later,
            // differing names are ignored.
            lastLesson->title = fields[size_t(nameColumn)];
            namedByColumn[index] = true;
        }
        ImportedPair& pair = lastLesson->pairs.emplace_back();
        pair.row = row;
        for (size_t side = 0; side < 2; ++side) {
            if (!pictured[side])
                continue;
            const std::string_view named = trimmedText(fields[size_t(pictureColumns[side])]);
            std::string& picture = side == 0 ? pair.picture1 : pair.picture2;
            // A picture that cannot be found leaves the field empty and adds a note. The pair
            // itself is still read.
            picture = existingPictureFile(folder, named);
            if (picture.empty())
                list.notes.push_back(where() + "the picture \"" + std::string(named) + "\" of language " +
                                     std::to_string(side + 1) + " is not there or is no picture; the pair is read without it");
        }
        // The words are moved out last. next() clears the moved-from strings before it reuses
        // them.
        pair.word1 = std::move(fields[0]);
        pair.word2 = std::move(fields[1]);
    }
    return list;
}

// The column must exist in `fields`. The reported column is 1-based, so index 2 is reported as
// "column 3".
std::string columnProblem(const std::vector<std::string>& fields, size_t column) {
    const std::string problem = encodingProblem(fields[column]);
    return problem.empty() ? problem : "column " + std::to_string(column + 1) + " " + problem;
}

// Quoting happens only when the field holds the separator, a quote or a line break, and inner
// quotes are doubled. With ',', a"b becomes "a""b", which next() reads back as a"b.
std::string quoteField(std::string_view field, char separator) {
    if (field.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string_view::npos)
        return std::string(field);
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// Builds the whole list as text and returns it. outPath only fixes the folder that picture
// references are made against.
std::string writeDelimited(const TLangFHandler& handler, const std::vector<int32_t>& lessonNumbers,
                           char separator, const std::string& outPath, const std::string& appDir) {
    const std::vector<const TLesson*> lessons = exportedLessons(handler, lessonNumbers);
    // The names and the pictures have columns of their own, and only when a lesson has a name or
    // a pair a picture: a list without them is written as it always was.
    const bool named =
        std::any_of(lessons.begin(), lessons.end(), [](const TLesson* l) { return !l->name.empty(); });
    const bool pictured = std::any_of(lessons.begin(), lessons.end(), [](const TLesson* l) {
        for (uint32_t slot = 0; slot < l->slotCount(); ++slot)
            if (const TWordPear* pair = l->getPair(slot);
                pair && (!pair->picture1.empty() || !pair->picture2.empty()))
                return true;
        return false;
    });
    std::error_code error;
    // The output path is made absolute and normalised so that picture cells can be given relative
    // to its folder.
    const std::string folder = folderOf(std::filesystem::absolute(outPath, error).lexically_normal().string());
    const auto pictureCell = [&](const std::string& picture) {
        return picture.empty() ? std::string()
                               : exportedPictureReference(picture, handler.fileName(), folder, appDir);
    };
    // The text starts with the UTF-8 byte order mark.
    std::string out = "\xEF\xBB\xBF";
    const auto cell = [&](std::string_view text) {
        out += separator;
        out += quoteField(text, separator);
    };
    // The first cell has no leading separator. The optional columns are added on every row alike,
    // so all rows have the same number of cells.
    const auto row = [&](std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                         std::string_view picture1, std::string_view picture2) {
        out += quoteField(a, separator);
        cell(b);
        cell(c);
        if (named)
            cell(d);
        if (pictured) {
            cell(picture1);
            cell(picture2);
        }
        // Rows end in '\r\n', which next() takes as one line end.
        out += "\r\n";
    };
    // The header carries the language names and the column headings. The lesson heading in column
    // 3 lets guessHeaderRow and readDelimited find the lesson column when the list is read back.
    row(handler.getLang1(), handler.getLang2(), kLessonColumnName, kLessonNameColumnName, kPicture1ColumnName,
        kPicture2ColumnName);
    for (const TLesson* lesson : lessons) {
        // Lesson numbers go in the lesson column. Being numbers, they give no title on reading
        // back, so a lesson's name comes from the name column.
        const std::string number = std::to_string(lesson->number);
        // Empty slots, for which getPair gives null, write no row.
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot)
            if (const TWordPear* pair = lesson->getPair(slot))
                row(pair->word1, pair->word2, number, lesson->name, pictured ? pictureCell(pair->picture1) : "",
                    pictured ? pictureCell(pair->picture2) : "");
    }
    return out;
}
