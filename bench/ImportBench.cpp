// Importing a large delimited file (100 lessons of 2,000 pairs, a lesson column) into a new
// language file's handler, beside loading the same pairs from a language file. Argument 0 has
// German second words, argument 1 Russian ones.

#include "ApplyImport.h"
#include "HeapPolicy.h"
#include "Interchange.h"
#include "LangFHandler.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kLessons = 100;
constexpr int kPairsPerLesson = 2000;

std::string makeWord(std::mt19937& rng, bool russian) {
    static const std::vector<std::string> german = {"ba",  "ker",  "haus", "schön", "trä",  "mu",  "lin",
                                                    "gar", "ten",  "bé",   "ro",    "über", "sta", "dio",
                                                    "fen", "ster", "wa",   "ld",    "kat",  "ze",  "ng"};
    static const std::vector<std::string> cyrillic = {"до",  "ма", "ок",  "но", "сто", "лу",  "чай",
                                                      "хле", "бу", "ка",  "ни", "га",  "ко",  "шка",
                                                      "со",  "ба", "ули", "ца", "мёд", "вод", "ры"};
    const std::vector<std::string>& syllables = russian ? cyrillic : german;
    std::string word;
    const int n = 2 + int(rng() % 3);
    for (int i = 0; i < n; ++i)
        word += syllables[rng() % syllables.size()];
    if (rng() % 5 == 0) {
        word += ' ';
        word += makeWord(rng, russian);
    }
    return word;
}

// The same pairs as a language file and as the delimited file the export writes.
class ImportFixture {
public:
    explicit ImportFixture(bool russian) {
        std::string pattern = (fs::temp_directory_path() / "lexbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir = pattern;
        langFile = (dir / "big.lang").string();
        csvFile = (dir / "big.csv").string();
        std::mt19937 rng(20240601);
        TLangFHandler handler;
        handler.setLanguages("German", russian ? "Русский" : "English");
        for (int n = 1; n <= kLessons; ++n) {
            auto lesson = std::make_shared<TLesson>();
            lesson->number = n;
            // No pair twice in a lesson: the import would skip the second.
            std::set<std::string> held;
            for (int k = 0; k < kPairsPerLesson; ++k) {
                std::string word1;
                std::string word2;
                do {
                    word1 = makeWord(rng, false);
                    word2 = makeWord(rng, russian);
                } while (!held.insert(word1 + '\n' + word2).second);
                TWordPear* pair = lesson->newPair(k);
                pair->word1 = word1;
                pair->word2 = word2;
                pair->wave1 = " ";
                pair->wave2 = " ";
                pair->use = true;
            }
            handler.putLesson(std::move(lesson));
        }
        std::string problem;
        if (!handler.save(langFile) ||
            !exportLessons(handler, {}, csvFile, {ExportFormat::Delimited, ';'}, "/", problem))
            std::abort();
    }
    ~ImportFixture() { fs::remove_all(dir); }

    fs::path dir;
    std::string langFile;
    std::string csvFile;
};

ImportFixture& fixture(bool russian) {
    static ImportFixture german(false);
    static ImportFixture cyrillic(true);
    return russian ? cyrillic : german;
}

void Import_delimited(benchmark::State& state) {
    const ImportFixture& f = fixture(state.range(0) != 0);
    for (auto _ : state) {
        ImportSource source;
        if (!source.open(f.csvFile))
            std::abort();
        const ImportedList list = source.read(source.guessed());
        TLangFHandler handler;
        const ImportSummary summary = applyImport(handler, list, {});
        if (summary.added != kLessons * kPairsPerLesson)
            std::abort();
        benchmark::DoNotOptimize(handler.lessonSlotCount());
        state.PauseTiming();
        // Letting go of the lessons is not part of the import.
        { TLangFHandler gone = std::move(handler); }
        state.ResumeTiming();
    }
}

void LangFile_load(benchmark::State& state) {
    const ImportFixture& f = fixture(state.range(0) != 0);
    for (auto _ : state) {
        TLangFHandler handler;
        if (!handler.load(f.langFile))
            std::abort();
        benchmark::DoNotOptimize(handler.lessonSlotCount());
        state.PauseTiming();
        { TLangFHandler gone = std::move(handler); }
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(Import_delimited)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LangFile_load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// The heap keeps freed memory as the program's does.
int main(int argc, char** argv) {
    KeepFreedHeapForReuse();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
