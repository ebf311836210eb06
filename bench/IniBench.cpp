// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file with 500 stored exercise entries: the load at the main window's first
// showing (exercise settings and general properties) and the three saves at its close.

#include "AppIniFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kEntries = 500;

// A settings file in a temporary folder, made once for all benchmarks and removed at exit.
class BenchIni {
public:
    BenchIni() {
        std::string pattern = (fs::temp_directory_path() / "lexinibench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir = pattern;
        std::string text = "[Exercise]\r\nLangFileName=\\LangFiles\\Eng_Ger\\english_german.lang\r\n"
                           "Lang1=English\r\nLang2=German\r\nFirstLang=True\r\nMaxWords=500\r\n"
                           "[AvailableUnits]\r\n";
        for (int i = 0; i < 100; ++i)
            text += std::to_string(i) + "=" + std::to_string(i + 1) + "\r\n";
        text += "NbrUnits=100\r\n[ExerciseWords]\r\n";
        for (int i = 0; i < kEntries; ++i)
            text += std::to_string(i) + "=" + std::to_string(i % 100 + 1) + "-" + std::to_string(i * 7) +
                    "-" + std::to_string(i % 9) + "\r\n";
        text += "NbrWords=" + std::to_string(kEntries) +
                "\r\n[GeneralProperty]\r\nAutoPresent=True\r\nVoiceAnswer=True\r\nLetterAnswer=False\r\n"
                "DelayPresent=4\r\nDelayAnswer=4\r\nVoicePresent=2\r\nShowTable=True\r\n"
                "[Application]\r\nLanguage=EN\r\n";
        std::ofstream(dir + "/Lexarium.Ini", std::ios::binary) << text;
    }
    ~BenchIni() { fs::remove_all(dir); }

    std::string dir;
};

const BenchIni& benchIni() {
    static const BenchIni files;
    return files;
}

void BM_IniLoad(benchmark::State& state) {
    const std::string& dir = benchIni().dir;
    for (auto _ : state) {
        TAppIniFile ini(dir, nullptr);
        benchmark::DoNotOptimize(ini.LoadExerciseSettings());
        ini.LoadGeneralProperties();
        if (ini.exerciseWords.size() != size_t(kEntries))
            state.SkipWithError("entries lost");
    }
}
BENCHMARK(BM_IniLoad)->Unit(benchmark::kMicrosecond);

// Every save reaches the disk: a general property and the language change each time, and the
// exercise sections are always rewritten.
void BM_IniSave(benchmark::State& state) {
    TAppIniFile ini(benchIni().dir, nullptr);
    ini.LoadExerciseSettings();
    ini.LoadGeneralProperties();
    for (auto _ : state) {
        ini.autoPresent = !ini.autoPresent;
        ini.language = ini.language == "EN" ? "DE" : "EN";
        ini.SaveGeneralProperties();
        ini.SaveExerciseSettings();
        ini.SaveLanguage();
    }
}
BENCHMARK(BM_IniSave)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
