// SPDX-License-Identifier: GPL-3.0-or-later
// The verbs that bring word lists in and take them out: import and export.

#include "DataPlaces.h"
#include "ToolVerbs.h"

#include "ApplyImport.h"
#include "Errors.h"
#include "Interchange.h"
#include "LangFHandler.h"
#include "ReviewLog.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <map>
#include <new>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Printed to standard output with exit 0 when help is asked for, and to standard error with exit 2
// on wrong usage.
const char kImportHelp[] =
    "Usage: lexarium-tool import FILE --into X.lang [--format F] [--lesson N] [--swap]\n"
    "\n"
    "Reads a word list and adds its pairs to the language file X.lang, which is\n"
    "made when it does not exist (its languages then taken from the list where it\n"
    "names them). F is delimited (csv, tsv), flashcard, kvtml or anki (a deck\n"
    "package, .apkg or .colpkg); without --format the format, separator and header\n"
    "row are guessed from the content and the extension. Each lesson of the list\n"
    "becomes a new lesson numbered after the highest one and named as the list\n"
    "names it (a KVTML lesson, a deck, a CSV lesson column that is no number or a\n"
    "\"Lesson name\" column, else the file's name), or with --lesson N every pair is\n"
    "appended to lesson N. --swap makes the list's first language the file's\n"
    "second. Pairs the lesson already holds are skipped; rows whose text a language\n"
    "file cannot hold exactly (a line break, a line too long) are refused and\n"
    "listed on standard error, and the other pairs are saved. So are rows of bytes\n"
    "that are no text in the file's encoding (a UTF-8 file with a stray byte,\n"
    "UTF-16 with half a surrogate pair) and KVTML entries holding an entity the\n"
    "file does not declare. KVTML lessons nested more than 100 deep refuse the\n"
    "file. A new file whose language name the list gives cannot be stored (an \"@\",\n"
    "a double quote, a leading \"[\") is not made. A deck package gives one pair per\n"
    "note, of its first two fields; notes of the cloze kind are skipped and\n"
    "counted. Its sounds and pictures are copied beside X.lang under safe names,\n"
    "and its reviews are added to X.lang's review log (X.lexlog), each once however\n"
    "often the package is imported. A package that unpacks to more than 2 GB, or of\n"
    "a newer form, is refused. Pictures a list names (KVTML <image>, an <img> of a\n"
    "flashcard export, CSV columns \"Picture 1\" and \"Picture 2\" relative to the\n"
    "list) are copied beside X.lang too, never over another file; a CSV picture\n"
    "that is not there is listed on standard error and its pair imported without\n"
    "it. Prints the lesson that received each lesson of the\n"
    "list, then the counts (for a package also the cloze notes skipped and the\n"
    "reviews brought).\n"
    "\n"
    "Exit status: 0 imported, 1 the list or the language file is refused, a row\n"
    "was refused, or the file cannot be saved, 2 wrong usage.\n";

// Shown like the import help: on standard output for a help request, on standard error for wrong
// usage.
const char kExportHelp[] = "Usage: lexarium-tool export X.lang OUT [--format F] [--lessons 1,3]\n"
                           "\n"
                           "Writes the lessons of X.lang (all, or those listed) to OUT, replacing it.\n"
                           "F is csv (comma-separated, the default), tsv (tab-separated) or kvtml;\n"
                           "without --format the extension decides: .kvtml KVTML, .tsv and .txt tab-\n"
                           "separated, anything else comma-separated. Delimited text is UTF-8 with a\n"
                           "header row of the two languages and \"Lesson\", one row per pair, and a\n"
                           "fourth column \"Lesson name\" when a lesson has a name, and two last\n"
                           "columns \"Picture 1\" and \"Picture 2\" when a pair has a picture (relative\n"
                           "to OUT where the picture lies below OUT's folder, else its full path).\n"
                           "KVTML names each lesson by its name, or \"Lesson n\".\n"
                           "OUT may not be X.lang, its review log, or any other language file or\n"
                           "review log (.lang, .lexlog), under any name or link. KVTML is XML, which\n"
                           "cannot hold control characters: a word or name holding one is named\n"
                           "and nothing is written.\n"
                           "\n"
                           "Exit status: 0 written, 1 the language file does not load, a lesson is\n"
                           "missing, OUT is refused or cannot be written, 2 wrong usage.\n";

} // namespace

namespace {

// Works in a fixed order: check the arguments, read the list, open or make the language file,
// place the package's media, apply the pairs, save, and only then log the package's reviews. A
// deck package is read through its own reader so that its media and reviews are kept.
int importWordList(const ToolArgs& args) {
    if (wantsHelp(args)) {
        std::cout << kImportHelp;
        return 0;
    }
    std::vector<std::string> operands;
    std::map<std::string, std::string> options;
    // The list file is the only operand and --into is required. A valued option given last,
    // without its value, also counts as wrong usage.
    if (!splitArgs(args, {"--into", "--format", "--lesson"}, {"--swap"}, operands, options) ||
        operands.size() != 1 || !options.contains("--into")) {
        std::cerr << kImportHelp;
        return 2;
    }
    std::optional<ImportFormat> format;
    // format is set only when --format is given. An unknown name ends with exit 2 before any file
    // is opened.
    if (options.contains("--format") && !(format = importFormatNamed(options["--format"])))
        return toolError("import", "unknown format '" + options["--format"] + "'", 2);
    std::error_code error;
    ApplyOptions apply;
    apply.swap = options.contains("--swap");
    apply.appDir = PlacesForProgram(toolFolder()).userFolder;
    if (options.contains("--lesson")) {
        // --lesson takes the same 1 to kMaxSlotNumber range as any lesson number; anything else is
        // wrong usage, exit 2.
        const std::optional<int32_t> n = lessonNumber(options["--lesson"]);
        if (!n)
            return toolError("import", "'" + options["--lesson"] + "' is no lesson number", 2);
        apply.intoLesson = *n;
    }

    const std::string& path = operands[0];
    ImportSource source;
    if (!source.open(path))
        return toolError("import", source.error());
    // Settings are first guessed from content and extension. A --format that differs from the
    // guess makes the source guess again for that format, so the separator and header row still
    // come from the content. A --format that matches the guess keeps the first guess.
    ImportSettings settings = source.guessed();
    if (format && *format != settings.format)
        settings = source.guessFor(*format);
    // A deck package's pairs come with the media and the reviews of their notes.
    AnkiPackage* package = settings.format == ImportFormat::AnkiPackage ? source.ankiPackage() : nullptr;
    AnkiImport anki;
    // Either way the pairs end up in anki.list, so the rest of the import works on one list
    // whatever the format. For other formats, anki's remaining parts stay as default-constructed.
    if (package != nullptr)
        anki = package->read(settings.ankiFields);
    else
        anki.list = source.read(settings);
    ImportedList& list = anki.list;
    if (!list.ok())
        return toolError("import", list.error);

    const std::string& target = options["--into"];
    // The list's pictures are copied beside the language file they go into.
    apply.langFile = fs::absolute(fs::path(target), error).string();
    TLangFHandler handler;
    // Given the error code, a failed check returns false instead of throwing, and the target is
    // then handled as a new file.
    const bool exists = fs::exists(target, error);
    if (exists) {
        if (const std::optional<std::string> problem = loadLangFile(handler, target))
            return toolError("import", *problem);
    } else {
        // A new file is named by the list's languages; one that no language file can hold
        // leaves the file unmade rather than nameless.
        std::vector<std::string> refusedNames;
        // Each refused name is reported on its own line first. The import then ends before
        // anything is made or written.
        const auto [lang1, lang2] = usableLanguages(list, apply.swap, refusedNames);
        for (const std::string& refused : refusedNames)
            toolError("import", refused);
        if (!refusedNames.empty())
            return toolError("import", target + ": not made");
        handler.setLanguages(lang1, lang2);
    }
    std::string problem;
    // Media are placed before any pair is applied, so a failure here ends the import before the
    // language file is saved or the log is touched.
    if (package != nullptr && !package->placeMedia(anki, folderOf(target), problem))
        return toolError("import", problem + "; nothing was imported");
    // Refused rows and notes go to standard error, one message each, while lesson lines and counts
    // go to standard output. Only lessons with a number above 0 get a line.
    const ImportSummary summary = applyImport(handler, list, apply);
    for (const std::string& refused : summary.refused)
        toolError("import", refused);
    for (const std::string& note : summary.notes)
        toolError("import", note);
    for (const auto& [name, number] : summary.lessons)
        if (number > 0)
            std::cout << "lesson " << number << ": " << name << '\n';
    std::cout << "added " << summary.added << ", duplicates skipped " << summary.duplicates
              << ", empty skipped " << summary.skippedEmpty << ", refused " << summary.refused.size() << '\n';
    // An existing file is saved only when a pair was added, so an import of nothing but duplicates
    // leaves it as it was. A new file is saved even when empty, so that it gets made.
    if (summary.added > 0 || !exists) {
        try {
            if (!handler.save(target))
                return toolError("import", target + ": not saved (" + saveFailure(handler) + ")");
        } catch (const std::exception& e) {
            return toolError("import", e.what());
        }
    }
    if (package != nullptr) {
        size_t brought = 0;
        // The reviews are logged after the save, so when logging fails the pairs stay saved and
        // the message says so. The counts line is printed whether or not logging succeeded.
        const bool logged = addToReviewLog(ReviewLog::PathFor(target), package->reviews(anki, summary, apply),
                                           brought, problem);
        std::cout << "cloze skipped " << anki.skippedCloze << ", reviews brought " << brought << '\n';
        if (!logged)
            return toolError("import", problem + "; the pairs are saved without their reviews");
    }
    // A refused row gives exit 1 even though the other pairs were saved.
    return summary.refused.empty() ? 0 : 1;
}

} // namespace

// Whatever the list holds, the tool ends with a message: memory running out while reading it
// included.
int runImport(const ToolArgs& args) {
    try {
        return importWordList(args);
    } catch (const std::bad_alloc&) {
        return toolError("import", "not enough memory to read the word list; nothing was imported");
    } catch (const std::exception& e) {
        return toolError("import", std::string(e.what()) + "; nothing was imported");
    }
}

// Checks the arguments and picks the format, then refuses an OUT that would replace a stored file.
// Only after that does it load the language file and write OUT.
int runExport(const ToolArgs& args) {
    if (wantsHelp(args)) {
        std::cout << kExportHelp;
        return 0;
    }
    std::vector<std::string> operands;
    std::map<std::string, std::string> options;
    // Exactly two operands, the language file then OUT. There are no flags, so any option other
    // than --format and --lessons is wrong usage.
    if (!splitArgs(args, {"--format", "--lessons"}, {}, operands, options) || operands.size() != 2) {
        std::cerr << kExportHelp;
        return 2;
    }
    const std::string& langFile = operands[0];
    const std::string& out = operands[1];
    // OUT's extension gives the default settings; a --format replaces them entirely.
    ExportSettings settings = exportSettingsFor(out);
    if (options.contains("--format")) {
        const std::optional<ExportSettings> named = exportSettingsNamed(options["--format"]);
        if (!named)
            return toolError("export", "unknown format '" + options["--format"] + "'", 2);
        settings = *named;
    }
    std::vector<int32_t> lessons;
    if (options.contains("--lessons")) {
        // A list like "1,3" gives {1, 3}. An empty piece or an out-of-range number makes the whole
        // option wrong usage. Without --lessons the vector stays empty and is passed on empty.
        const std::optional<std::vector<int32_t>> listed = lessonList(options["--lessons"]);
        if (!listed)
            return toolError("export", "'" + options["--lessons"] + "' is no list of lesson numbers", 2);
        lessons = *listed;
    }
    // The clash is checked before the load, against the language file and its review log path. A
    // refused OUT therefore costs no load.
    switch (exportClash(out, langFile, ReviewLog::PathFor(langFile))) {
    case ExportClash::Source:
        return toolError("export", out + " is the language file exported from; an export never replaces it");
    case ExportClash::SourceLog:
        return toolError("export",
                         out + " is the review log of " + langFile + "; an export never replaces it");
    case ExportClash::StoredFile:
        return toolError("export", out + " is a language file or a review log; an export never replaces one");
    case ExportClash::None:
        break;
    }
    TLangFHandler handler;
    if (const std::optional<std::string> problem = loadLangFile(handler, langFile))
        return toolError("export", *problem);
    std::string problem;
    // exportLessons fills problem when it fails, and the message is reported as it stands.
    if (!exportLessons(handler, lessons, out, settings, PlacesForProgram(toolFolder()).userFolder, problem))
        return toolError("export", problem);
    return 0;
}
