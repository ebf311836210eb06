// SPDX-License-Identifier: GPL-3.0-or-later
// Composition of an exercise from a large language file (100 lessons of 2,000 pairs, all
// selected, up to 500 words), beside the bare load and save of the same file that every
// composition needs anyway.

#include "AppIniFile.h"
#include "BenchWords.h"
#include "ExerciseComposer.h"
#include "KeepingHeapMain.h"
#include "LangFHandler.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

using benchwords::kLessons;
using benchwords::kPairsPerLesson;
constexpr int32_t kMaxWords = 500;

// The files in a temporary folder, made once for all benchmarks and removed at exit.
class BenchFiles {
public:
    BenchFiles() {
        std::string pattern = (fs::temp_directory_path() / "lexcomposebench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir = pattern;

        if (!benchwords::saveNumberedFile(langPath()))
            std::abort();

        std::string ini =
            "[Exercise]\r\nLangFileName=\\big.lang\r\nLang1=English\r\nLang2=German\r\nMaxWords=" +
            std::to_string(kMaxWords) + "\r\n[AvailableUnits]\r\n";
        for (int32_t n = 1; n <= kLessons; ++n)
            ini += std::to_string(n - 1) + "=" + std::to_string(n) + "\r\n";
        ini += "NbrUnits=" + std::to_string(kLessons) + "\r\n";
        std::ofstream((dir / "Lexarium.Ini").string(), std::ios::binary) << ini;
    }
    ~BenchFiles() { fs::remove_all(dir); }

    std::string langPath() const { return (dir / "big.lang").string(); }

    fs::path dir;
};

const BenchFiles& files() {
    static const BenchFiles instance;
    return instance;
}

// Pages the system had to hand to the process (minor faults) so far. Fresh pages for the
// file-sized buffers of load and save cost more than the composition itself on this kind of
// machine, so the benchmarks report them per iteration beside the times.
long pagesFaulted() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct Session {
    Session() : ini(files().dir.string(), nullptr), composer(ini, langFile) {
        if (!ini.LoadExerciseSettings())
            std::abort();
    }
    TAppIniFile ini;
    TLangFHandler langFile;
    TExerciseComposer composer;
};

void BM_LoadSave(benchmark::State& state) {
    const std::string path = files().langPath();
    TLangFHandler langFile;
    // One round before the timing, as for the composition: the first load fills an empty handler.
    langFile.load(path);
    const long faultsBefore = pagesFaulted();
    for (auto _ : state) {
        langFile.clear();
        benchmark::DoNotOptimize(langFile.load(path));
        benchmark::DoNotOptimize(langFile.save(path));
    }
    state.counters["faults"] =
        benchmark::Counter(double(pagesFaulted() - faultsBefore), benchmark::Counter::kAvgIterations);
}

void BM_ComposeNew(benchmark::State& state) {
    Session s;
    // Every benchmark of the composition starts from a session that composed once already, so
    // that none of them counts the first filling of an empty handler.
    s.composer.ComposeNew();
    const long faultsBefore = pagesFaulted();
    for (auto _ : state) {
        s.composer.ComposeNew();
        benchmark::DoNotOptimize(s.ini.exerciseWords.data());
    }
    state.counters["faults"] =
        benchmark::Counter(double(pagesFaulted() - faultsBefore), benchmark::Counter::kAvgIterations);
    state.counters["words"] = double(s.ini.exerciseWords.size());
}

// Continue with the heaviest path: the kept list is short of maxWords (a top-up that saves the
// file), and a tenth of it waits (a split and fillers). Each top-up marks 50 more of the 200,000
// pairs in the file; that drift changes neither the file's size nor the work.
void BM_ContinueTopUpAndFill(benchmark::State& state) {
    Session s;
    s.composer.ComposeNew();
    ArrayWordData kept(s.ini.exerciseWords.begin(), s.ini.exerciseWords.begin() + 450);
    for (size_t i = 0; i < kept.size(); i += 10)
        kept[i].prio = 3;
    for (auto _ : state) {
        s.ini.exerciseWords = kept;
        s.ini.heldWords.clear();
        s.composer.Continue(false);
        benchmark::DoNotOptimize(s.ini.exerciseWords.data());
    }
    state.counters["words"] = double(s.ini.exerciseWords.size());
    state.counters["held"] = double(s.ini.heldWords.size());
}

// Continue with a full list that nothing holds back: a load and a shuffle.
void BM_ContinueKeptList(benchmark::State& state) {
    Session s;
    s.composer.ComposeNew();
    const ArrayWordData kept = s.ini.exerciseWords;
    for (auto _ : state) {
        s.ini.exerciseWords = kept;
        s.composer.Continue(false);
        benchmark::DoNotOptimize(s.ini.exerciseWords.data());
    }
}

} // namespace

BENCHMARK(BM_LoadSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeNew)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContinueTopUpAndFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContinueKeptList)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunBenchmarksKeepingFreedHeap(argc, argv);
}
