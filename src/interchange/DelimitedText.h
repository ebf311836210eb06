// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Delimited text (comma, semicolon or tab separated values, quoted as RFC 4180 quotes them):
// the record splitter, the guesses the import dialog starts from, the reader and the writer.
//
// Reading: the first two columns are the two words. With a header row, its first two cells name
// the languages, a later column headed "Lesson" gives each row's lesson and one headed "Lesson
// name" the lesson's name; rows without either go into a lesson named after the file. A lesson
// column's text that is no number names its lesson too. Columns headed "Picture 1" and "Picture 2"
// name the sides' pictures, relative to the file's folder (or as full paths); a picture file that
// is not there is noted, and its pair read without it. Other columns are not read. A row whose
// words, lesson, name or pictures hold bytes that are no text (see decodeImportText) is refused
// and listed.
// Writing: UTF-8 with a byte-order mark (spreadsheet programs take unmarked text for their own
// code page), CR LF line ends, a header row "language 1, language 2, Lesson", then one row per
// pair: word 1, word 2, the lesson's number. When a lesson written has a name, every row has a
// fourth column, headed "Lesson name", with its lesson's name. When a pair written has a picture,
// every row ends in two columns, headed "Picture 1" and "Picture 2", with the pictures relative to
// the written file where they lie below its folder, else their full paths.

#include "ImportedList.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TLangFHandler;

// The heading of the lesson column, in files this program writes and reads.
inline constexpr std::string_view kLessonColumnName = "Lesson";
// The heading of the column of the lessons' names.
inline constexpr std::string_view kLessonNameColumnName = "Lesson name";
// The headings of the columns of the sides' pictures.
inline constexpr std::string_view kPicture1ColumnName = "Picture 1";
inline constexpr std::string_view kPicture2ColumnName = "Picture 2";

struct DelimitedOptions {
    char separator = ',';
    bool headerRow = false;
};

// One record after another out of the text. Line breaks inside quotes belong to the field;
// records of one empty field (blank lines) are passed over.
class DelimitedParser {
public:
    DelimitedParser(std::string_view text, char separator);
    // The next record's fields and its first line; false at the end. A quoted field left open
    // at the end of the text gives the record with `unclosedQuote` set.
    bool next(std::vector<std::string>& fields, int& row);
    bool unclosedQuote = false;

private:
    std::string_view text;
    char separator;
    // The bytes that end a run of plain characters: the separator and the line ends.
    std::array<bool, 256> endsRun{};
    size_t pos = 0;
    int line = 1;
};

// The separator among tab, semicolon and comma that splits the first lines most evenly.
char guessSeparator(std::string_view text);
// Whether the first record looks like column headings rather than words.
bool guessHeaderRow(std::string_view text, char separator);
// The separator guessed from the text (a .tsv file prefers tab) and the header-row guess.
DelimitedOptions guessDelimitedOptions(std::string_view text, const std::string& path);

// The first `maxRows` records as the parser splits them, for showing the file's columns.
std::vector<std::vector<std::string>> delimitedRows(std::string_view text, char separator, size_t maxRows);

// Why the field in this column (counted from 0) of a record is no text, naming the column as
// counted from 1 ("column 2 holds the byte 0xFC, which is no UTF-8"); empty when it is text.
std::string columnProblem(const std::vector<std::string>& fields, size_t column);

// Reads the decoded text of the file at `path` (the path names the file in messages and the
// default lesson).
ImportedList readDelimited(const std::string& path, std::string_view text, const DelimitedOptions& options);

// The lessons with these numbers (all when empty), in ascending order, as delimited text to be
// written to `outPath` (the pictures are named relative to it; `appDir` resolves references
// below the program folder).
std::string writeDelimited(const TLangFHandler& handler, const std::vector<int32_t>& lessonNumbers,
                           char separator, const std::string& outPath, const std::string& appDir);

// One field as the writer quotes it.
std::string quoteField(std::string_view field, char separator);
