// SPDX-License-Identifier: GPL-3.0-or-later
// Speech synthesis: how fast the engine speaks a typical word against how long the word lasts
// (the real-time factor), and what a word already in the cache costs.
#include "SpeechCache.h"
#include "SpeechSynth.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

struct Word {
    const char* voice;
    const char* text;
};
// Each entry is chosen by state.range(0), and DenseRange(0, 3) below gives one run per entry, so
// adding a word means widening that range.
const Word kWords[] = {{"en", "house"}, {"de", "Straßenbahn"}, {"ru", "здравствуйте"}, {"fr", "la bibliothèque"}};

void Speech_synthesize(benchmark::State& state) {
    const Word& word = kWords[state.range(0)];
    double synthesisSeconds = 0;
    double spokenSeconds = 0;
    for (auto _ : state) {
        TSpeechSound sound;
        const auto start = std::chrono::steady_clock::now();
        // Any status other than Spoken ends the run with an error, so a missing engine or voice
        // shows as a skipped run instead of a time.
        if (Speech::Synthesize(word.voice, word.text, sound) != SpeechStatus::Spoken) {
            state.SkipWithError("the engine did not speak");
            return;
        }
        synthesisSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        spokenSeconds += double(sound.durationMs()) / 1000;
        benchmark::DoNotOptimize(sound.samples.data());
    }
    state.SetLabel(std::string(word.voice) + " " + word.text);
    state.counters["spoken_ms"] = 1000 * spokenSeconds / double(state.iterations());
    // Both sums cover every iteration, so the factor is total synthesis time over total spoken
    // time: 0.05 s to make a 0.5 s word gives 0.1, and anything below 1 is faster than speaking.
    state.counters["real_time_factor"] = synthesisSeconds / spokenSeconds;
}
BENCHMARK(Speech_synthesize)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void Speech_cacheHit(benchmark::State& state) {
    // The process id in the name keeps two runs at once from sharing a cache folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lexarium-speech-bench-" + std::to_string(::getpid()));
    TSpeechCache cache(folder.string());
    std::string path;
    // This call before the loop fills the cache, so every timed call after it should be a hit.
    if (cache.waveFile("de", "Straßenbahn", path) != SpeechStatus::Spoken) {
        state.SkipWithError("the engine did not speak");
        return;
    }
    for (auto _ : state) {
        cache.waveFile("de", "Straßenbahn", path);
        benchmark::DoNotOptimize(path.data());
    }
    // A single synthesis in all means no timed call reached the engine; any more marks the run as
    // an error.
    if (cache.synthesisCount() != 1)
        state.SkipWithError("a hit asked the engine");
    std::filesystem::remove_all(folder);
}
BENCHMARK(Speech_cacheHit)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
