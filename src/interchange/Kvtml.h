// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// KVTML 2, the XML vocabulary files of the KDE education programs.
//
// Reading: the identifiers are the languages, of which the caller picks two (the first two by
// default); each entry gives a pair of its translations in those two languages, with a
// translation's <sound> (a path relative to the file, or a file: URL) as that side's sound when
// the file exists. Lesson containers give the lessons, nested ones named by their path joined
// with " / " (a container without a name by its place, "Lesson 3"; a path of such places gives
// the lesson no name); entries in no container go into one lesson named after the file. An entry without
// text in one of the two languages is skipped and counted; one whose text holds an entity the
// document does not declare is refused and listed. Containers nested more than 100 deep refuse
// the file. A language is named by its <name>, else by its <locale>; the locale is kept as well,
// for comparing the list's languages with a file's.
// Writing: identifiers 0 and 1 for the two languages, one entry per pair with its sound
// references, one container per lesson named by the lesson's name, or "Lesson n" without one.

#include "ImportedList.h"

#include <cstdint>
#include <string>
#include <vector>

class TLangFHandler;

// Whether the text (after white space) begins like an XML document.
bool looksLikeXml(std::string_view text);

// The names of the file's identifiers in their order (a nameless one by its locale); false, with
// a message naming the file and the line, for a file that is no KVTML 2 or broken XML.
bool kvtmlLanguages(const std::string& path, const byteArray& bytes, std::vector<std::string>& names,
                    std::string& problem);

// The pairs of the identifiers `language1` and `language2` (positions in kvtmlLanguages).
ImportedList readKvtml(const std::string& path, const byteArray& bytes, int language1 = 0, int language2 = 1);

// The lessons with these numbers (all when empty) as a KVTML 2 document meant for `outPath`.
// Wave references are resolved below `appDir` as the program opens them and written relative to
// the document's folder when they lie below it, else as full paths. False, with `problem`
// naming each language, lesson name, word or sound file by its lesson, pair and character, when a text holds
// a character XML 1.0 cannot hold (a control character, a carriage return): the document would
// lose it, so there is none.
bool writeKvtml(const TLangFHandler& handler, const std::vector<int32_t>& lessonNumbers,
                const std::string& outPath, const std::string& appDir, std::string& document,
                std::string& problem);
