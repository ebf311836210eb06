// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plain-text exports of flashcard programs: delimited text behind "#key:value" header lines.
//
// Honoured headers: "#separator:" (tab, comma, semicolon, pipe, space, colon or the character
// itself), "#html:true", "#deck:" (the lesson's name), and "#tags column:", "#guid column:",
// "#notetype column:", "#deck column:" (counted from 1): those columns hold no words, and a deck
// column names each row's lesson. "#columns:" names the columns, split by the separator: the names
// of the two columns of words are the list's languages where they name languages. Others
// ("#notetype:", ...) are read past. The words are the first two other columns. With html on, tags
// are removed (a line break or a block becomes a space), runs of white space become one space as a
// browser shows them, and entities are decoded. "[sound:file]" is taken out of the text; the file,
// when it lies beside the export, becomes the side's sound. With html on, the first <img src> of a
// word's column names the side's picture: its entities decoded, and percent-decoded as a URL where
// the name as written names no file.

#include "ImportedList.h"

#include <string>
#include <string_view>

// Whether the text begins with a header line of such an export.
bool looksLikeFlashcardExport(std::string_view text);

// Reads the decoded text of the file at `path`.
ImportedList readFlashcardText(const std::string& path, std::string_view text);

// The text of an HTML field as it shows: tags removed, entities decoded, white space collapsed.
std::string plainTextOfHtml(std::string_view html);
