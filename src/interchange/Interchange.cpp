// SPDX-License-Identifier: GPL-3.0-or-later
#include "Interchange.h"

#include "FileUtil.h"
#include "FlashcardText.h"
#include "Kvtml.h"
#include "LangFHandler.h"
#include "StrUtil.h"

#include <array>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Takes the tail of the file name that is as long as the extension and compares it with
// sameAsciiName. The name must be strictly longer than the extension, so a file named just ".apkg"
// or ".kvtml" has no extension by this test.
bool hasExtension(const std::string& path, std::string_view extension) {
    const std::string name = fileNameOf(path);
    return name.size() > extension.size() &&
           sameAsciiName(std::string_view(name).substr(name.size() - extension.size()), extension);
}

} // namespace

std::string_view importFormatName(ImportFormat format) {
    switch (format) {
    case ImportFormat::Flashcard:
        return "flashcard";
    case ImportFormat::Kvtml:
        return "kvtml";
    case ImportFormat::AnkiPackage:
        return "anki";
    // Delimited leaves the switch, so the one return after it covers Delimited and also any value
    // outside the four enumerators.
    case ImportFormat::Delimited:
        break;
    }
    return "delimited";
}

std::optional<ImportFormat> importFormatNamed(std::string_view name) {
    // Several spellings map to one format. The first entry that sameAsciiName matches wins, and a
    // name matching none of the nine gives nullopt.
    static const std::array<std::pair<std::string_view, ImportFormat>, 9> names = {
        {{"delimited", ImportFormat::Delimited},
         {"csv", ImportFormat::Delimited},
         {"tsv", ImportFormat::Delimited},
         {"text", ImportFormat::Delimited},
         {"flashcard", ImportFormat::Flashcard},
         {"kvtml", ImportFormat::Kvtml},
         {"anki", ImportFormat::AnkiPackage},
         {"apkg", ImportFormat::AnkiPackage},
         {"colpkg", ImportFormat::AnkiPackage}}};
    for (const auto& [n, format] : names)
        if (sameAsciiName(n, name))
            return format;
    return std::nullopt;
}

// Clears what an earlier open left behind (path, problem, KVTML names, package) before reading, so
// one ImportSource can open file after file.
bool ImportSource::open(const std::string& path) {
    filePath = path;
    problem.clear();
    kvtmlNames.clear();
    package.reset();
    if (!ReadWholeFile(path, bytes, problem))
        return false;
    // Either the zip content test or one of the two extensions is enough to treat the file as a
    // deck package, before any attempt to decode it as text.
    if (looksLikeZip(bytes) || hasExtension(path, ".apkg") || hasExtension(path, ".colpkg")) {
        guess = guessFor(ImportFormat::AnkiPackage);
        package = std::make_shared<AnkiPackage>();
        // The bytes are moved into the package. clear() then leaves the moved-from vector in a
        // known empty state, so `bytes` never holds a second copy.
        const bool opened = package->open(std::move(bytes), path);
        bytes.clear();
        // A package that fails to open is dropped, so ankiPackage() returns null and read() with
        // the AnkiPackage format reports "no deck package".
        if (!opened) {
            problem = package->error();
            package.reset();
        }
        return opened;
    }
    if (!decodeImportText(path, bytes, text, problem))
        return false;
    // A KVTML file is known by its extension or by a leading '<'. The guess stays KVTML even when
    // kvtmlLanguages fails; open then returns false, and `problem` stays set for read() to report.
    // The raw bytes are kept because readKvtml parses them again.
    if (hasExtension(path, ".kvtml") || looksLikeXml(text)) {
        guess = guessFor(ImportFormat::Kvtml);
        return kvtmlLanguages(path, bytes, kvtmlNames, problem);
    }
    guess = guessFor(looksLikeFlashcardExport(text) ? ImportFormat::Flashcard : ImportFormat::Delimited);
    return true;
}

ImportSettings ImportSource::guessFor(ImportFormat format) const {
    ImportSettings settings;
    settings.format = format;
    // Only delimited text has options worth guessing from the content; every other format keeps
    // ImportSettings' defaults (languages 0 and 1).
    if (format == ImportFormat::Delimited)
        settings.delimited = guessDelimitedOptions(text, filePath);
    return settings;
}

std::vector<std::vector<std::string>> ImportSource::rawRows(char separator, size_t maxRows) const {
    return delimitedRows(text, separator, maxRows);
}

ImportedList ImportSource::read(const ImportSettings& settings) const {
    ImportedList list;
    // The problem left by open is reported only when reading as KVTML. A file that failed as KVTML
    // can still be read as delimited or flashcard text from the decoded `text`.
    if (!problem.empty() && settings.format == ImportFormat::Kvtml) {
        list.error = problem;
        return list;
    }
    // A package is no text: read as any other format it has no rows.
    if (package && settings.format != ImportFormat::AnkiPackage) {
        list.error = fileNameOf(filePath) + ": a deck package is read as one only";
        return list;
    }
    switch (settings.format) {
    case ImportFormat::Delimited:
        list = readDelimited(filePath, text, settings.delimited);
        break;
    case ImportFormat::Flashcard:
        list = readFlashcardText(filePath, text);
        break;
    case ImportFormat::Kvtml:
        list = readKvtml(filePath, bytes, settings.language1, settings.language2);
        break;
    case ImportFormat::AnkiPackage:
        if (!package) {
            list.error = fileNameOf(filePath) + ": this is no deck package (no zip archive)";
            break;
        }
        // AnkiPackage::read returns more than the list; only its `list` is taken here.
        list = package->read(settings.ankiFields).list;
        break;
    }
    // Set after every branch, including the error ones, so every message and preview can name the
    // file.
    list.fileName = fileNameOf(filePath);
    return list;
}

// For KVTML the separator is unused; ',' only fills the field.
ExportSettings exportSettingsFor(const std::string& outPath) {
    if (hasExtension(outPath, ".kvtml"))
        return {ExportFormat::Kvtml, ','};
    if (hasExtension(outPath, ".tsv") || hasExtension(outPath, ".txt"))
        return {ExportFormat::Delimited, '\t'};
    return {ExportFormat::Delimited, ','};
}

std::optional<ExportSettings> exportSettingsNamed(std::string_view name) {
    if (sameAsciiName(name, "kvtml"))
        return ExportSettings{ExportFormat::Kvtml, ','};
    if (sameAsciiName(name, "tsv"))
        return ExportSettings{ExportFormat::Delimited, '\t'};
    if (sameAsciiName(name, "csv") || sameAsciiName(name, "delimited"))
        return ExportSettings{ExportFormat::Delimited, ','};
    return std::nullopt;
}

namespace {

// The file a write to the path reaches: links followed to the end of their chain (as the
// atomic save follows them), also where no file is there yet.
fs::path writtenPath(const std::string& path) {
    // Every filesystem call takes an error_code, so a missing file or a broken link never throws;
    // the path is simply resolved as far as it goes.
    std::error_code error;
    fs::path at = fs::absolute(path, error);
    // As many links as the system itself follows before it gives up.
    for (int hops = 0; hops < 40 && fs::is_symlink(at, error); ++hops) {
        const fs::path target = fs::read_symlink(at, error);
        if (error)
            break;
        // A relative link target is taken from the link's own folder. For example, /a/link
        // pointing to ../b/f gives /a/../b/f, which weakly_canonical then reduces to /b/f.
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    const fs::path resolved = fs::weakly_canonical(at, error);
    // If canonicalisation fails, the lexically normalised path is the best answer available.
    return error ? at.lexically_normal() : resolved;
}

// The same file under two spellings: one file on the disk (hard links too), or one path once
// links and dots are resolved (for a file not made yet).
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    // equivalent reports false, with its error set, when either file does not exist. The
    // comparison of resolved paths covers an output file not made yet.
    return fs::equivalent(a, b, error) || writtenPath(a) == writtenPath(b);
}

} // namespace

ExportClash exportClash(const std::string& outPath, const std::string& source, const std::string& sourceLog) {
    // Checked in this order: the source file first, then its log, then any stored file by
    // extension. So the most specific clash is the one reported.
    if (!source.empty() && sameFile(outPath, source))
        return ExportClash::Source;
    if (!sourceLog.empty() && sameFile(outPath, sourceLog))
        return ExportClash::SourceLog;
    // Both the path as given and the path it resolves to are tested, so a link named out.csv that
    // points to a .lang file is still caught.
    for (const std::string& spelling : {outPath, writtenPath(outPath).string()})
        for (const std::string_view extension : {".lang", ".lexlog"})
            if (hasExtension(spelling, extension))
                return ExportClash::StoredFile;
    return ExportClash::None;
}

bool exportLessons(const TLangFHandler& handler, const std::vector<int32_t>& lessonNumbers,
                   const std::string& outPath, const ExportSettings& settings, const std::string& appDir,
                   std::string& problem) {
    // Every number is checked before anything is built or written. A negative number is refused
    // before the uint32_t cast, which would otherwise turn -1 into a very large lesson number.
    for (const int32_t number : lessonNumbers)
        if (number < 0 || handler.getLesson(uint32_t(number)) == nullptr) {
            problem = "there is no lesson " + std::to_string(number);
            return false;
        }
    std::string content;
    // The delimited writer has no failure path. Only the KVTML writer can refuse the content, in
    // which case no file is touched.
    if (settings.format == ExportFormat::Delimited)
        content = writeDelimited(handler, lessonNumbers, settings.separator, outPath, appDir);
    else if (!writeKvtml(handler, lessonNumbers, outPath, appDir, content, problem))
        return false;
    // The file is written only once the whole content exists, so a refused export leaves any
    // existing file at outPath as it was.
    if (!WriteFileBytes(outPath, byteArray(content.begin(), content.end()), true)) {
        problem = outPath + ": cannot write the file";
        return false;
    }
    return true;
}
