// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a deck package of 20,000 notes with 200,000 reviews (the current form: zstd, the
// database unpacked into a private copy), its pairs into a new language file's handler and its
// reviews into a new review log, beside importing the same pairs from delimited text and writing
// the same log lines. The goal: the package takes at most three times as long.

#include "AnkiTestPackages.h"

#include "AnkiPackage.h"
#include "ApplyImport.h"
#include "FileUtil.h"
#include "Interchange.h"
#include "LangFHandler.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each note becomes two cards and ten reviews, so the package holds 40,000 cards and 200,000
// reviews, while the delimited file gets one line per note.
constexpr int kNotes = 20000;
constexpr int kReviewsPerNote = 10;
constexpr int kDecks = 20;
// 2026-01-01T00:00:00Z in milliseconds.
constexpr int64_t kStart = 1767225600000;

// Builds, once per process, a fresh temporary folder holding the package, an equivalent
// semicolon-delimited file and the log lines the package yields; the destructor deletes the folder
// again.
class PackageFixture {
public:
    PackageFixture() {
        // mkdtemp replaces the trailing XXXXXX in place, so afterwards pattern names the created
        // folder; without a folder no benchmark can run, hence the abort.
        std::string pattern = (fs::temp_directory_path() / "lexarium-ankibench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir = pattern;
        ankitest::Package package;
        package.form = 3;
        package.types = {{1, "Basic (and reversed card)", {"Front", "Back"}, false}};
        for (int d = 1; d <= kDecks; ++d)
            package.decks[d] = "Words\x1f"
                               "Part " +
                               std::to_string(d);
        std::ofstream csv(dir / "pairs.csv", std::ios::binary);
        csv << "Front;Back;Lesson name\n";
        for (int n = 1; n <= kNotes; ++n) {
            const std::string word1 = "palabra" + std::to_string(n);
            const std::string word2 = "word" + std::to_string(n);
            // Notes are spread round-robin over the decks: note 1 goes to deck 2, note 19 to deck
            // 20 and note 20 to deck 1.
            const int deck = 1 + n % kDecks;
            package.notes.push_back({n, 1, {word1, word2}});
            package.cards.push_back({2 * int64_t(n), n, deck, 0});
            package.cards.push_back({2 * int64_t(n) + 1, n, deck, 1});
            // Review times are kStart + (n × 10 + r) seconds, so every review has its own second,
            // e.g. note 1, review 3 at kStart + 13,000 ms; the card alternates between the note's
            // two cards 2n and 2n + 1.
            for (int r = 0; r < kReviewsPerNote; ++r)
                package.reviews.push_back({kStart + (int64_t(n) * kReviewsPerNote + r) * 1000,
                                           2 * int64_t(n) + r % 2, 1 + r % 4, 2500, 4000, r < 2 ? 0 : 1});
            // The delimited line carries the same pair and names the same deck as "Words / Part
            // d", the lesson-name column of the header.
            csv << word1 << ';' << word2 << ";Words / Part " << deck << '\n';
        }
        csv.close();
        packagePath = (dir / "words.apkg").string();
        csvPath = (dir / "pairs.csv").string();
        package.write(packagePath);
        // The log lines the package brings, for the delimited import to write as well.
        AnkiPackage reader;
        // The package is read once here, outside any timing, so that the delimited benchmark can
        // write exactly the log lines the package import writes.
        if (!reader.open(ReadFileBytes(packagePath), packagePath))
            std::abort();
        const AnkiImport imported = reader.read({});
        TLangFHandler handler;
        const ImportSummary summary = applyImport(handler, imported.list, {});
        lines = reader.reviews(imported, summary, {});
        // Every review must yield a log line: 20,000 × 10 = 200,000.
        if (lines.size() != size_t(kNotes) * kReviewsPerNote)
            std::abort();
    }
    // Runs at static destruction, after both benchmarks have finished.
    ~PackageFixture() { fs::remove_all(dir); }

    fs::path dir;
    std::string packagePath;
    std::string csvPath;
    std::vector<TLogLine> lines;
};

// A function-local static, so the fixture is built on the first call only and shared by both
// benchmarks, before either timed loop starts.
PackageFixture& fixture() {
    static PackageFixture f;
    return f;
}

void Import_package(benchmark::State& state) {
    PackageFixture& f = fixture();
    const std::string log = (f.dir / "package.lexlog").string();
    for (auto _ : state) {
        // Deleting the log first makes each iteration write into a missing file, as the first one
        // did.
        fs::remove(log);
        ImportSource source;
        if (!source.open(f.packagePath))
            std::abort();
        AnkiPackage* package = source.ankiPackage();
        AnkiImport imported = package->read({});
        TLangFHandler handler;
        const ImportSummary summary = applyImport(handler, imported.list, {});
        size_t added = 0;
        std::string problem;
        // The whole import counts only if all 200,000 lines were added to the log.
        if (!addToReviewLog(log, package->reviews(imported, summary, {}), added, problem) ||
            added != f.lines.size())
            std::abort();
        benchmark::DoNotOptimize(handler);
    }
}
// UseRealTime makes wall time decide the iteration count and the result; the name then carries
// "/real_time", which bench_report looks up.
BENCHMARK(Import_package)->Unit(benchmark::kMillisecond)->UseRealTime();

void Import_delimited_with_log(benchmark::State& state) {
    PackageFixture& f = fixture();
    const std::string log = (f.dir / "delimited.lexlog").string();
    for (auto _ : state) {
        fs::remove(log);
        ImportSource source;
        if (!source.open(f.csvPath))
            std::abort();
        // The format guessed from the file itself decides how the delimited text is split.
        const ImportedList list = source.read(source.guessed());
        TLangFHandler handler;
        const ImportSummary summary = applyImport(handler, list, {});
        // All 20,000 pairs must be added, so that both benchmarks do the same work.
        if (summary.added != kNotes)
            std::abort();
        size_t added = 0;
        std::string problem;
        // Writes the fixture's lines, the same ones the package import produces.
        if (!addToReviewLog(log, f.lines, added, problem))
            std::abort();
        benchmark::DoNotOptimize(handler);
    }
}
BENCHMARK(Import_delimited_with_log)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
