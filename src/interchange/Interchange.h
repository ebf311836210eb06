// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The entry to importing and exporting for the import dialog and the command-line tool: a file
// opened once, the format and settings guessed from it, the list read with the settings chosen,
// and the export of lessons in a format chosen by name or by the file's extension.
//
// The dialog's flow: ImportSource::open, show guessed() as the starting choices (languages()
// for a KVTML file, rawRows() for the columns of a delimited one), read() whenever a choice
// changes and previewImport() (ApplyImport.h) of the result, then applyImport() with a progress
// callback.

#include "AnkiPackage.h"
#include "DelimitedText.h"
#include "ImportedList.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TLangFHandler;

enum class ImportFormat { Delimited, Flashcard, Kvtml, AnkiPackage };

// "delimited", "flashcard", "kvtml" or "anki"; also accepted by importFormatNamed: "csv", "tsv",
// "text", "apkg", "colpkg".
std::string_view importFormatName(ImportFormat format);
std::optional<ImportFormat> importFormatNamed(std::string_view name);

struct ImportSettings {
    ImportFormat format = ImportFormat::Delimited;
    // Delimited text only.
    DelimitedOptions delimited;
    // KVTML only: the positions of the two identifiers among languages().
    int language1 = 0;
    int language2 = 1;
    // A deck package only: the two fields of each note type.
    AnkiFieldChoice ankiFields;
};

class ImportSource {
public:
    // Reads the file and guesses its format and settings; false, with error() naming the file,
    // when it cannot be read, is empty or binary, is XML but no KVTML 2, or is a zip archive (a
    // deck package) that is refused.
    bool open(const std::string& path);
    const std::string& error() const { return problem; }
    const std::string& path() const { return filePath; }
    const ImportSettings& guessed() const { return guess; }
    // The format guessed for the content with the settings guessed for it (the dialog calls this
    // when the user picks another format).
    ImportSettings guessFor(ImportFormat format) const;
    // The identifiers of a KVTML file; empty for the other formats.
    const std::vector<std::string>& languages() const { return kvtmlNames; }
    // The first records as split by this separator, before any reading of words.
    std::vector<std::vector<std::string>> rawRows(char separator, size_t maxRows) const;
    ImportedList read(const ImportSettings& settings) const;
    // The deck package opened; null for the other formats.
    AnkiPackage* ankiPackage() const { return package.get(); }

private:
    std::string filePath;
    byteArray bytes;
    std::string text;
    std::string problem;
    ImportSettings guess;
    std::vector<std::string> kvtmlNames;
    std::shared_ptr<AnkiPackage> package;
};

enum class ExportFormat { Delimited, Kvtml };

struct ExportSettings {
    ExportFormat format = ExportFormat::Delimited;
    char separator = ',';
};

// By the file's extension: ".kvtml" KVTML, ".tsv" and ".txt" tab-separated, anything else
// comma-separated.
ExportSettings exportSettingsFor(const std::string& outPath);
// "delimited" or "csv" (comma), "tsv" (tab), "kvtml"; nothing for another name.
std::optional<ExportSettings> exportSettingsNamed(std::string_view name);

// What an export must not replace with a word list: the language file it comes from, that
// file's review log, or any other language file or review log (by the extensions ".lang" and
// ".lexlog").
enum class ExportClash { None, Source, SourceLog, StoredFile };
// Whether `outPath` is one of those files, however it is spelled: a link to one, a relative
// path, another hard link of it. `source` and `sourceLog` may be empty (a file never saved).
ExportClash exportClash(const std::string& outPath, const std::string& source, const std::string& sourceLog);

// Writes the lessons with these numbers (all when empty) to the file, atomically; false, with a
// message naming the file, when there is no such lesson, a text the format cannot hold (see
// writeKvtml) or the file cannot be written.
bool exportLessons(const TLangFHandler& handler, const std::vector<int32_t>& lessonNumbers,
                   const std::string& outPath, const ExportSettings& settings, const std::string& appDir,
                   std::string& problem);
