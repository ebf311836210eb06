// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a large delimited file (100 lessons of 2,000 pairs, a lesson column) into a new
// language file's handler, beside loading the same pairs from a language file. Argument 0 has
// German second words, argument 1 Russian ones.

#include "ApplyImport.h"
#include "Interchange.h"
#include "KeepingHeapMain.h"
#include "LangFHandler.h"

#include "BenchWords.h"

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

using namespace benchwords;

// The same pairs as a language file and as the delimited file the export writes.
class ImportFixture {
public:
    explicit ImportFixture(bool russian) {
        dir = makeScratchFolder();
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
                    word1 = makeWord(rng, German);
                    word2 = makeWord(rng, russian ? Russian : German);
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
int main(int argc, char** argv) {
    return RunBenchmarksKeepingFreedHeap(argc, argv);
}
