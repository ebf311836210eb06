// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and saving a large language file (100 lessons of 2,000 pairs), beside the least any
// reader or writer of the coded form must do: the file's bytes read into memory and one XOR
// pass over them; for saving, that pass and writing the bytes. Each runs on two files: German
// words with Windows-1252 letters (the old byte form) and Russian words (UTF-8), argument 0 and 1.
// The same load and save of German files of 10,000 to 1,000,000 pairs show how the cost grows
// with the file. The heap keeps freed memory as the program's does.

#include "CodeDecode.h"
#include "LangFHandler.h"

#include "BenchWords.h"
#include "KeepingHeapMain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace benchwords;

// Generates the language file once per run.
class LangFileFixture {
public:
    explicit LangFileFixture(Script script, int lessons = kLessons) {
        dir = makeScratchFolder();
        source = (dir / "big.lang").string();
        target = (dir / "saved.lang").string();
        floorTarget = (dir / "floor.bin").string();

        std::mt19937 rng(20240601);
        TLangFHandler handler;
        handler.setLanguages("English", script == German ? "German" : "Русский");
        for (int n = 1; n <= lessons; ++n) {
            auto lesson = std::make_shared<TLesson>();
            lesson->number = n;
            for (int k = 0; k < kPairsPerLesson; ++k) {
                TWordPear* pair = lesson->newPair(k);
                pair->word1 = makeWord(rng, German);
                pair->word2 = makeWord(rng, script);
                const bool waves = rng() % 3 != 0;
                pair->wave1 =
                    waves ? "\\LangFiles\\Eng_Ger\\L" + std::to_string(n) + "_" + std::to_string(k) + "e.wav"
                          : " ";
                pair->wave2 =
                    waves ? "\\LangFiles\\Eng_Ger\\L" + std::to_string(n) + "_" + std::to_string(k) + "g.wav"
                          : " ";
                pair->use = rng() % 4 != 0;
                pair->inExercise = pair->use && rng() % 3 == 0;
            }
            handler.putLesson(lesson);
        }
        if (!handler.save(source))
            std::abort();
        fileSize = fs::file_size(source);
    }
    ~LangFileFixture() { fs::remove_all(dir); }

    fs::path dir;
    std::string source, target, floorTarget;
    uintmax_t fileSize = 0;
};

LangFileFixture& fixture(const benchmark::State& state) {
    static LangFileFixture german(German);
    static LangFileFixture russian(Russian);
    return state.range(0) == German ? german : russian;
}

// A German file of the benchmark's argument in pairs (a multiple of a lesson's 2,000), made at
// its first use.
LangFileFixture& scaledFixture(const benchmark::State& state) {
    static std::map<int64_t, std::unique_ptr<LangFileFixture>> files;
    std::unique_ptr<LangFileFixture>& file = files[state.range(0)];
    if (!file)
        file = std::make_unique<LangFileFixture>(German, int(state.range(0) / kPairsPerLesson));
    return *file;
}

// The floor's own read: the whole file into memory with plain stdio.
std::vector<uint8_t> readAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        std::abort();
    std::fseek(f, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
        std::abort();
    std::fclose(f);
    return bytes;
}

// The floor's own XOR pass with the rolling key, into a second buffer.
void xorPass(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    out.resize(in.size());
    uint8_t k = scrambleStart;
    for (size_t i = 0; i < in.size(); ++i) {
        out[i] = in[i] ^ k;
        if (++k == scrambleEnd)
            k = scrambleStart;
    }
}

void loadRepeatedly(benchmark::State& state, const LangFileFixture& f) {
    TLangFHandler handler;
    for (auto _ : state) {
        // Letting go of the previous load's lessons is not part of loading.
        state.PauseTiming();
        handler.clear();
        state.ResumeTiming();
        if (!handler.load(f.source))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(handler.lessonSlotCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.fileSize));
    state.SetLabel(std::to_string(f.fileSize) + " bytes");
}

void LangFile_load(benchmark::State& state) {
    loadRepeatedly(state, fixture(state));
}

// The argument is the number of pairs.
void LangFile_loadScaled(benchmark::State& state) {
    loadRepeatedly(state, scaledFixture(state));
}

void LangFile_loadFloor(benchmark::State& state) {
    LangFileFixture& f = fixture(state);
    std::vector<uint8_t> plain;
    for (auto _ : state) {
        const std::vector<uint8_t> bytes = readAll(f.source);
        xorPass(bytes, plain);
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.fileSize));
}

void saveRepeatedly(benchmark::State& state, const LangFileFixture& f) {
    TLangFHandler handler;
    if (!handler.load(f.source))
        std::abort();
    for (auto _ : state) {
        if (!handler.save(f.target))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.fileSize));
}

void LangFile_save(benchmark::State& state) {
    saveRepeatedly(state, fixture(state));
}

// The argument is the number of pairs.
void LangFile_saveScaled(benchmark::State& state) {
    saveRepeatedly(state, scaledFixture(state));
}

// The pass and the plain write; the image to write is in memory already, as the handler's is.
void LangFile_saveFloor(benchmark::State& state) {
    LangFileFixture& f = fixture(state);
    const std::vector<uint8_t> plain = readAll(f.source);
    std::vector<uint8_t> coded;
    for (auto _ : state) {
        xorPass(plain, coded);
        FILE* out = std::fopen(f.floorTarget.c_str(), "wb");
        if (out == nullptr || std::fwrite(coded.data(), 1, coded.size(), out) != coded.size() ||
            std::fclose(out) != 0)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.fileSize));
}

} // namespace

BENCHMARK(LangFile_load)->Arg(German)->Arg(Russian)->Unit(benchmark::kMillisecond);
BENCHMARK(LangFile_loadFloor)->Arg(German)->Arg(Russian)->Unit(benchmark::kMillisecond);
BENCHMARK(LangFile_save)->Arg(German)->Arg(Russian)->Unit(benchmark::kMillisecond);
BENCHMARK(LangFile_saveFloor)->Arg(German)->Arg(Russian)->Unit(benchmark::kMillisecond);
BENCHMARK(LangFile_loadScaled)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(LangFile_saveScaled)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunBenchmarksKeepingFreedHeap(argc, argv);
}
