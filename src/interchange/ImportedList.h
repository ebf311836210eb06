// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a reader makes of another program's word list: named lessons of word pairs, each pair
// with the row (or line) it came from and the sound files found for its sides. The list is
// plain data; nothing is stored in a language file until ApplyImport puts it there.

#include "Vector.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ImportedPair {
    std::string word1;
    std::string word2;
    // The path of an existing sound file for the side, or empty.
    std::string sound1;
    std::string sound2;
    // The row of a delimited file (its first line, counted from 1), or the entry's id in a KVTML
    // file; messages name it.
    int row = 0;
    // The path of an existing picture file for the side, or empty.
    std::string picture1;
    std::string picture2;
};

struct ImportedLesson {
    // What the file calls the lesson, for messages and the preview: its name or its number, or the
    // file's name for the pairs the file puts into no lesson.
    std::string name;
    std::vector<ImportedPair> pairs;
    // The name a lesson made of it takes in the language file; empty when the file gives the
    // lesson only a number, or nothing that names it.
    std::string title;
};

struct ImportedList {
    // The file's name, for messages.
    std::string fileName;
    // Empty when the file names no language.
    std::string lang1;
    std::string lang2;
    // The locale codes the file gives its two languages ("fr", "en_GB"); empty where it gives none.
    std::string locale1;
    std::string locale2;
    std::vector<ImportedLesson> lessons;
    // Rows or translations without a word on one side: nothing to learn there.
    int skippedEmpty = 0;
    // Rows the reader could not take, each with the file, the row and the reason.
    std::vector<std::string> refused;
    // What rows the reader took lack of what the file gives them (a picture file that is not
    // there), each with the file, the row and what is missing.
    std::vector<std::string> notes;
    // What the messages call one pair's place in the file: its row, or its entry.
    std::string itemName = "row";
    // Set when the whole file is refused (then nothing else is filled in).
    std::string error;

    bool ok() const { return error.empty(); }
    size_t pairCount() const;
};

// The file's text as UTF-8: UTF-16 little or big endian behind its mark, UTF-8 behind its mark,
// UTF-8 when most of its characters beyond ASCII are well-formed UTF-8, else Windows-1252 (the
// older Windows programs' code page). In UTF-8 text the bytes that are no UTF-8 stay as they
// are, and a UTF-16 surrogate without its other half stays encoded on its own, so that the
// readers refuse the rows that hold them (see encodingProblem) and read the others unchanged.
// False, with `problem` naming the file, for an empty file, a binary one (a zero byte in the
// text) and UTF-16 of an odd number of bytes.
bool decodeImportText(const std::string& path, const byteArray& bytes, std::string& text,
                      std::string& problem);
// Why text of the decoded file is not text ("holds the byte 0xFC, which is no UTF-8" or
// "holds U+D83D, half of a UTF-16 surrogate pair without the other half"); empty when it is
// well-formed UTF-8.
std::string encodingProblem(std::string_view text);

// A character of the text shown in a message: itself in quotes when it is visible, else U+XXXX.
std::string describeCharacter(std::string_view text, size_t at);

// The file name part of a path, for messages and default lesson names.
std::string fileNameOf(const std::string& path);
// The folder of a path without its last separator ("." for a bare name).
std::string folderOf(const std::string& path);
// The path of a sound file named by a reference relative to `folder` (or absolute) when that
// file exists; empty otherwise.
std::string existingSoundFile(const std::string& folder, const std::string& reference);

// The reference an exported list writes for a pair's picture (as the language file `langFile`
// stores it): relative to the export's folder, with "/" between folders, when the picture lies
// below it, else its full path.
std::string exportedPictureReference(const std::string& picture, const std::string& langFile,
                                     const std::string& exportFolder, const std::string& appDir);

class TLangFHandler;
class TLesson;
// The handler's lessons with these numbers (all when the list is empty), in ascending order.
std::vector<const TLesson*> exportedLessons(const TLangFHandler& handler,
                                            const std::vector<int32_t>& numbers);

// The text without spaces, tabs and line breaks around it.
std::string_view trimmedText(std::string_view text);
