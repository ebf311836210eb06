// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Puts an imported list into a language file's handler, as one edit that either happens whole
// or not at all.
//
// Each pair goes into its target lesson unless that lesson already holds the same two words
// (skipped as duplicate; pairs added earlier in the same import count as held). A pair whose
// text no line of a language file can carry (a line break, or a line too long) is refused with
// the row and the reason, never changed; every other character is kept, escaped in the file. A
// lesson's name that no language file can hold (a line break) is refused likewise, and the lesson
// made without one.
// Everything is staged first and put into the handler only at the end, so a cancelled import
// leaves the handler untouched.

#include "ImportedList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TLangFHandler;

struct ApplyOptions {
    // The file's first column becomes language 2 and its second language 1.
    bool swap = false;
    // 0: one new lesson per imported lesson, numbered on from the highest lesson the handler
    // holds and named as the list names it. Above 0: every pair appended to this lesson (made,
    // without a name, when the handler lacks it); its name stays as it is.
    int32_t intoLesson = 0;
    // The program folder: sound files below it are stored as references relative to it.
    std::string appDir;
    // The language file the pairs go into: their pictures are copied beside it. Empty for a file
    // never saved, whose pairs refer to the pictures where they are.
    std::string langFile;
};

// Told how many of the list's pairs have been gone through; false cancels the import.
using ImportProgress = std::function<bool(size_t done, size_t total)>;

struct ImportSummary {
    int added = 0;
    int duplicates = 0;
    int skippedEmpty = 0;
    // The reader's refusals, then those of the pairs: file, row and reason.
    std::vector<std::string> refused;
    // The reader's notes on rows taken without all the file gives them (a missing picture).
    std::vector<std::string> notes;
    // The full paths of the files the import made: the copies of pictures beside the language
    // file. Until the language file is saved with the pairs, nothing else refers to them.
    std::vector<std::string> madeFiles;
    bool cancelled = false;
    // Each imported lesson's name and the number of the lesson that received its pairs (0 when
    // none was added).
    std::vector<std::pair<std::string, int32_t>> lessons;
};

// What becomes of a row of the import: it is added, skipped because its target lesson holds the
// pair already or because an earlier row of the list goes into that lesson with the same two
// words, or refused.
enum class RowFate { Added, AlreadyInLesson, RepeatsEarlierRow, Refused };

// A row of the import as it will go in: the words after the swap, the sound references as they
// will be stored, its fate, and why the row will be refused (empty when it will not).
struct ImportRow {
    std::string lesson;
    std::string word1;
    std::string word2;
    std::string wave1;
    std::string wave2;
    RowFate fate = RowFate::Added;
    std::string problem;
};

// The list's two language names as a language file takes them, after the swap. A name the file
// cannot hold is given back empty, with the file, the name and its character in `refused`.
std::pair<std::string, std::string> usableLanguages(const ImportedList& list, bool swap,
                                                    std::vector<std::string>& refused);

ImportSummary applyImport(TLangFHandler& handler, const ImportedList& list, const ApplyOptions& options,
                          const ImportProgress& progress = {});

// What an import will add, skip and refuse before it is made, by the very rules of applyImport:
// the summary it would give and the first `maxRows` rows as it would take them. The handler is
// left as it is.
struct ImportPreview {
    ImportSummary summary;
    std::vector<ImportRow> rows;
};
ImportPreview previewImport(const TLangFHandler& handler, const ImportedList& list,
                            const ApplyOptions& options, size_t maxRows);
