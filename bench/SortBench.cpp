// SPDX-License-Identifier: GPL-3.0-or-later
// Ordering and matching words of several scripts: the lesson editor's sort of a long lesson and
// its search for a word through every lesson of a large file.

#include "Lesson.h"
#include "StrUtil.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Words of two to four syllables, a third each Latin with umlauts, Cyrillic and Greek, in a
// random order with random case of the first letter.
std::vector<std::string> makeWords(size_t count) {
    const std::vector<std::vector<std::string>> syllables = {
        {"ba", "Hä", "ste", "rö", "ßen", "ku", "Wei", "lo", "mü", "ge"},
        {"ба", "До", "ре", "ми", "жу", "Ёл", "ка", "шо", "ты", "ня"},
        {"κα", "Λο", "πή", "σι", "μα", "Ωρ", "τε", "νό", "φυ", "ξα"}};
    std::mt19937 random(42);
    std::vector<std::string> words;
    words.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const auto& script = syllables[i % syllables.size()];
        std::string word;
        for (size_t s = 0, n = 2 + random() % 3; s < n; ++s)
            word += script[random() % script.size()];
        words.push_back(word);
    }
    std::shuffle(words.begin(), words.end(), random);
    return words;
}

struct Keyed {
    std::string key;
    size_t row;
};

// As the lesson editor sorts: one collation key per word, then a stable sort of the keys.
void Sort_byCollationKeys(benchmark::State& state) {
    const std::vector<std::string> words = makeWords(size_t(state.range(0)));
    for (auto _ : state) {
        std::vector<Keyed> rows;
        rows.reserve(words.size());
        for (size_t i = 0; i < words.size(); ++i)
            rows.push_back({collationKey(words[i], true), i});
        std::stable_sort(rows.begin(), rows.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

// The same order with the collator asked for every comparison.
void Sort_byCompareStr(benchmark::State& state) {
    const std::vector<std::string> words = makeWords(size_t(state.range(0)));
    for (auto _ : state) {
        std::vector<std::string> rows = words;
        std::stable_sort(rows.begin(), rows.end(),
                         [](const std::string& a, const std::string& b) { return compareStr(a, b, true) < 0; });
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

// The search for a word through 100 lessons of 2,000 pairs, found in none of them.
void FindWord_throughTheWholeFile(benchmark::State& state) {
    const std::vector<std::string> words = makeWords(200'000);
    std::vector<TLesson> lessons(100);
    for (size_t i = 0; i < words.size(); ++i) {
        TWordPear* pair = lessons[i / 2000].newPair(int32_t(i % 2000));
        pair->word1 = words[i];
        pair->word2 = words[i];
    }
    for (auto _ : state) {
        int found = 0;
        for (const TLesson& lesson : lessons)
            found += lesson.findWord("НЕТУ", 1) != -1;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(words.size()));
}

} // namespace

BENCHMARK(Sort_byCollationKeys)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Sort_byCompareStr)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(FindWord_throughTheWholeFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
