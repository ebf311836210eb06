// SPDX-License-Identifier: GPL-3.0-or-later
// Speech synthesis with the real engine: words of three scripts become wave files of speech,
// the refusals are clear and quick, the cache hands out the same file without the engine, and
// a language's name finds its voice.
#include "DataPlaces.h"
#include "FileUtil.h"
#include "LangFHandler.h"
#include "ScopedEnvironment.h"
#include "SpeechCache.h"
#include "SpeechSynth.h"
#include "VoiceChoice.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The loudness of the sound as the root of its mean square, in sample units.
double Loudness(const TSpeechSound& sound) {
    double sum = 0;
    for (int16_t s : sound.samples)
        sum += double(s) * s;
    return sound.samples.empty() ? 0 : std::sqrt(sum / double(sound.samples.size()));
}

uint32_t LittleEndianAt(const byteArray& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + size_t(i)];
    return value;
}

namespace fs = std::filesystem;

// The wave file and the key file of a cache entry together.
uint64_t EntryBytes(const std::string& wave) {
    return fs::file_size(wave) + fs::file_size(wave.substr(0, wave.size() - 4) + ".key");
}

bool EntryExists(const std::string& wave) {
    return fs::exists(wave) || fs::exists(wave.substr(0, wave.size() - 4) + ".key");
}

class Speech_ : public ::testing::Test {
protected:
    void SetUp() override {
        if (Speech::Voices().empty())
            GTEST_SKIP() << "the speech engine espeak-ng is not installed";
        folder = std::filesystem::temp_directory_path() /
                 ("lexarium-speech-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_F(Speech_, WordsOfThreeScriptsBecomeSpeech) {
    const struct {
        const char* voice;
        const char* word;
    } cases[] = {{"en", "house"}, {"de", "Haus"}, {"ru", "дом"}, {"de", "Straßenbahnhaltestelle"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        TSpeechSound sound;
        ASSERT_EQ(Speech::Synthesize(c.voice, c.word, sound), SpeechStatus::Spoken);
        // A word takes a fraction of a second to a few seconds, and it is not silence.
        EXPECT_GT(sound.durationMs(), 150);
        EXPECT_LT(sound.durationMs(), 4000);
        EXPECT_GT(Loudness(sound), 300.0);

        // The wave file says what it holds: PCM, mono, 16 bit, the engine's rate, every sample.
        const byteArray wave = Speech::WaveImage(sound);
        ASSERT_EQ(wave.size(), 44 + sound.samples.size() * 2);
        EXPECT_EQ(std::string(wave.begin(), wave.begin() + 4), "RIFF");
        EXPECT_EQ(LittleEndianAt(wave, 4, 4), wave.size() - 8);
        EXPECT_EQ(LittleEndianAt(wave, 20, 2), 1u);
        EXPECT_EQ(LittleEndianAt(wave, 22, 2), 1u);
        EXPECT_EQ(LittleEndianAt(wave, 24, 4), uint32_t(sound.sampleRate));
        EXPECT_EQ(LittleEndianAt(wave, 34, 2), 16u);
        EXPECT_EQ(LittleEndianAt(wave, 40, 4), sound.samples.size() * 2);
    }
    // A longer word lasts longer.
    TSpeechSound shortWord;
    TSpeechSound longWord;
    Speech::Synthesize("de", "Haus", shortWord);
    Speech::Synthesize("de", "Straßenbahnhaltestelle", longWord);
    EXPECT_GT(longWord.durationMs(), shortWord.durationMs());
}

TEST_F(Speech_, WhatCannotBeSpokenGivesAClearAnswer) {
    const std::string longText(Speech::kMaxTextBytes + 1, 'a');
    // Within the length a text may have, but far more than the longest sound.
    std::string manyWords;
    while (manyWords.size() + 8 < Speech::kMaxTextBytes)
        manyWords += "seventy ";
    const struct {
        const char* voice;
        std::string text;
        SpeechStatus status;
    } cases[] = {
        {"xx", "house", SpeechStatus::UnknownVoice},
        // A voice name is looked up, never taken as a file of the engine.
        {"../../../etc/passwd", "house", SpeechStatus::UnknownVoice},
        {"gmw/en", "house", SpeechStatus::UnknownVoice},
        {"", "house", SpeechStatus::UnknownVoice},
        {"en", "", SpeechStatus::EmptyText},
        {"en", " \t ", SpeechStatus::EmptyText},
        {"en", longText, SpeechStatus::TextTooLong},
        {"en", manyWords, SpeechStatus::TextTooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voice + std::string(" / ") + c.text.substr(0, 20));
        TSpeechSound sound;
        EXPECT_EQ(Speech::Synthesize(c.voice, c.text, sound), c.status);
        EXPECT_TRUE(sound.samples.empty());
        EXPECT_STRNE(Speech::StatusText(c.status), "");
    }
    // A synthesis cut short leaves nothing behind for the next one.
    TSpeechSound after;
    ASSERT_EQ(Speech::Synthesize("en", "cat", after), SpeechStatus::Spoken);
    EXPECT_LT(after.durationMs(), 2000);
}

TEST_F(Speech_, TheCacheSynthesizesAWordOnce) {
    TSpeechCache cache(folder.string());
    std::string first;
    ASSERT_EQ(cache.waveFile("ru", "дом", first), SpeechStatus::Spoken);
    EXPECT_EQ(cache.synthesisCount(), 1u);
    EXPECT_EQ(std::filesystem::path(first).parent_path().parent_path(), folder)
        << "an entry lies in the folder of its engine version";
    ASSERT_GT(ReadFileBytes(first).size(), 44u);

    std::string again;
    ASSERT_EQ(cache.waveFile("ru", "дом", again), SpeechStatus::Spoken);
    EXPECT_EQ(again, first);
    EXPECT_EQ(cache.synthesisCount(), 1u) << "a hit asked the engine";
    // A cache of the same folder made later finds the entry too.
    TSpeechCache later(folder.string());
    ASSERT_EQ(later.waveFile("ru", "дом", again), SpeechStatus::Spoken);
    EXPECT_EQ(later.synthesisCount(), 0u);

    // Another voice or another text is another entry.
    std::string other;
    ASSERT_EQ(cache.waveFile("uk", "дом", other), SpeechStatus::Spoken);
    EXPECT_NE(other, first);
    ASSERT_EQ(cache.waveFile("ru", "дома", other), SpeechStatus::Spoken);
    EXPECT_NE(other, first);
    EXPECT_EQ(cache.synthesisCount(), 3u);

    // An entry whose key file names another key is made again, not handed out.
    const std::string keyFile = first.substr(0, first.size() - 4) + ".key";
    ASSERT_TRUE(WriteFileBytes(keyFile, byteArray{'x'}, true));
    ASSERT_EQ(cache.waveFile("ru", "дом", again), SpeechStatus::Spoken);
    EXPECT_EQ(again, first);
    EXPECT_EQ(cache.synthesisCount(), 4u);
    ASSERT_EQ(later.waveFile("ru", "дом", again), SpeechStatus::Spoken);
    EXPECT_EQ(later.synthesisCount(), 0u) << "the entry made again was not found";
}

TEST_F(Speech_, AFullCacheDropsTheEntriesUsedLeastRecently) {
    const std::vector<std::string> words = {"one", "two", "three", "four"};
    std::vector<std::string> waves(words.size());
    {
        TSpeechCache filling(folder.string());
        for (size_t i = 0; i < words.size(); ++i)
            ASSERT_EQ(filling.waveFile("en", words[i], waves[i]), SpeechStatus::Spoken);
    }
    std::vector<uint64_t> bytes;
    for (const std::string& wave : waves)
        bytes.push_back(EntryBytes(wave));
    // "four" is made again below; "one" is the oldest entry but used again, "two" and "three" not.
    fs::remove(waves[3]);
    fs::remove(waves[3].substr(0, waves[3].size() - 4) + ".key");
    const auto now = fs::file_time_type::clock::now();
    for (size_t i = 0; i < 3; ++i)
        fs::last_write_time(waves[i], now - std::chrono::hours(3 - int(i)));

    // Room for "one" and "four" within the nine tenths a full cache is brought down to, not for a
    // third entry. The engine's sound of a word varies a little from one synthesis to the next:
    // half an entry to spare.
    const uint64_t spare = std::min(bytes[1], bytes[2]) / 2;
    const uint64_t limit = ((bytes[0] + bytes[3] + spare) / 9 + 1) * 10;
    ASSERT_GT(bytes[0] + bytes[1] + bytes[2] + bytes[3], limit);
    TSpeechCache cache(folder.string(), limit);
    std::string path;
    ASSERT_EQ(cache.waveFile("en", "one", path), SpeechStatus::Spoken);
    ASSERT_EQ(cache.waveFile("en", "four", path), SpeechStatus::Spoken);
    EXPECT_EQ(cache.synthesisCount(), 1u);
    EXPECT_TRUE(EntryExists(waves[0])) << "the entry used again went";
    EXPECT_FALSE(EntryExists(waves[1]));
    EXPECT_FALSE(EntryExists(waves[2]));
    EXPECT_TRUE(EntryExists(waves[3])) << "the entry just made went";
}

TEST_F(Speech_, TheEntriesOfOtherEngineVersionsGo) {
    const std::string entry = "0123456789abcdef";
    const fs::path oldVersion = folder / "espeak-ng_0.1";
    const fs::path own = folder / "notes";
    fs::create_directories(oldVersion);
    fs::create_directories(own);
    // An entry of an older version, one of the time before the versions had folders, and files
    // that are not the cache's.
    const std::vector<fs::path> entries = {oldVersion / (entry + ".wav"), oldVersion / (entry + ".key"),
                                           folder / (entry + ".wav"), folder / (entry + ".key")};
    const std::vector<fs::path> others = {own / (entry + ".txt"), folder / "readme.txt"};
    for (const fs::path& file : entries)
        ASSERT_TRUE(WriteFileBytes(file.string(), byteArray{'x'}, true));
    for (const fs::path& file : others)
        ASSERT_TRUE(WriteFileBytes(file.string(), byteArray{'x'}, true));

    TSpeechCache cache(folder.string());
    std::string path;
    ASSERT_EQ(cache.waveFile("en", "house", path), SpeechStatus::Spoken);
    for (const fs::path& file : entries)
        EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_FALSE(fs::exists(oldVersion));
    for (const fs::path& file : others)
        EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(Speech_, WithoutACacheFolderWordsAreSpokenAndNothingIsKept) {
    EnvironmentVariable home("HOME", std::nullopt), cacheHome("XDG_CACHE_HOME", std::nullopt);
    std::string path;
    {
        TSpeechCache cache;
        EXPECT_EQ(cache.folderPath(), "");
        ASSERT_EQ(cache.waveFile("en", "house", path), SpeechStatus::Spoken);
        EXPECT_EQ(fs::path(path).parent_path(), fs::temp_directory_path());
        EXPECT_GT(fs::file_size(path), 44u);
        std::string again;
        ASSERT_EQ(cache.waveFile("en", "house", again), SpeechStatus::Spoken);
        EXPECT_EQ(again, path) << "each word replaces the last one";
        EXPECT_EQ(cache.synthesisCount(), 2u) << "a word was kept";
    }
    EXPECT_FALSE(fs::exists(path)) << "the last word stayed behind";
    EXPECT_FALSE(fs::exists("/speech"));
}

TEST_F(Speech_, TheCacheTellsWhyItHasNoFile) {
    std::string path = "unchanged";
    TSpeechCache cache(folder.string());
    EXPECT_EQ(cache.waveFile("xx", "house", path), SpeechStatus::UnknownVoice);
    EXPECT_EQ(cache.waveFile("en", "", path), SpeechStatus::EmptyText);
    EXPECT_EQ(path, "unchanged");
    EXPECT_FALSE(std::filesystem::exists(folder)) << "a refusal left a file";

    // A cache folder that cannot be made: a file stands where it should be.
    ASSERT_TRUE(WriteFileBytes(folder.string(), byteArray{'x'}, true));
    TSpeechCache blocked((folder / "speech").string());
    EXPECT_EQ(blocked.waveFile("en", "house", path), SpeechStatus::NotStored);
    EXPECT_EQ(path, "unchanged");
    std::filesystem::remove(folder);
}

TEST_F(Speech_, ALanguagesNameFindsItsVoice) {
    const struct {
        const char* name;
        const char* voice;
    } cases[] = {
        {"Russian", "ru"},       {"Russisch", "ru"},    {"Русский", "ru"},      {"русский", "ru"},
        {" English ", "en"},     {"Englisch", "en"},    {"ENGLISH", "en"},      {"German", "de"},
        {"Deutsch", "de"},       {"Español", "es"},     {"Spanisch", "es"},     {"Français", "fr"},
        {"Chinese", "cmn"},      {"日本語", "ja"},      {"Ελληνικά", "el"},     {"Portuguese", "pt"},
        {"English (America)", "en-us"}, {"Martian", ""}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreselectedVoice(c.name), c.voice) << c.name;
}

TEST_F(Speech_, AStoredChoiceComesBeforeTheLanguagesName) {
    TLangFHandler file;
    file.setLanguages("English", "Russian");
    EXPECT_EQ(SideVoice(file, 1), "en");
    EXPECT_EQ(SideVoice(file, 2), "ru");
    file.fileHeader.setValue(kVoiceKey1, "en-us");
    file.fileHeader.setValue(kVoiceKey2, std::string(kNoVoice));
    EXPECT_EQ(SideVoice(file, 1), "en-us");
    EXPECT_EQ(SideVoice(file, 2), "");
    // A voice this engine lacks stays the file's choice; it is not spoken, but not replaced.
    file.fileHeader.setValue(kVoiceKey1, "xx-future");
    EXPECT_EQ(SideVoice(file, 1), "xx-future");
}

// A voice is named in the interface language by ICU; what ICU cannot name keeps the engine's words.
TEST(VoiceDisplayName, NamesTheLanguageAndCountryInTheInterfaceLanguage) {
    const struct {
        TSpeechVoice voice;
        const char* english;
        const char* german;
    } cases[] = {
        {{"en", "English (Great Britain)", {{2, "en-gb"}, {2, "en"}}},
         "English (United Kingdom)",
         "Englisch (Vereinigtes Königreich)"},
        {{"en-us", "English (America)", {{2, "en-us"}, {3, "en"}}},
         "English (United States)",
         "Englisch (Vereinigte Staaten)"},
        {{"ru", "Russian", {{5, "ru"}}}, "Russian", "Russisch"},
        {{"es-419", "Spanish (Latin America)", {{5, "es-419"}}},
         "Spanish (Latin America)",
         "Spanisch (Lateinamerika)"},
        {{"en-gb-scotland", "English (Scotland)", {{5, "en-gb-scotland"}}},
         "English (United Kingdom, Scottish Standard English)",
         "Englisch (Vereinigtes Königreich, Schottisches Standardenglisch)"},
        // An accent of the engine's own: the engine's word for it.
        {{"en-gb-x-rp", "English (Received Pronunciation)", {{5, "en-gb-x-rp"}, {5, "en"}}},
         "English (United Kingdom, Received Pronunciation)",
         "Englisch (Vereinigtes Königreich, Received Pronunciation)"},
        // A tag ICU reads only in part ("nyc" is no variant it knows).
        {{"en-us-nyc", "English (America, New York City)", {{5, "en-us-nyc"}}},
         "English (United States, New York City)",
         "Englisch (Vereinigte Staaten, New York City)"},
        {{"cmn-latn-pinyin", "Chinese (Mandarin, latin as Pinyin)", {{5, "cmn-latn-pinyin"}}},
         "Chinese (Latin, Pinyin Romanization)",
         "Chinesisch (Lateinisch, Pinyin)"},
        // The code tells more than the language the voice speaks.
        {{"yue-latn-jyutping", "Chinese (Cantonese, latin as Jyutping)", {{5, "yue"}, {5, "zh-yue"}}},
         "Cantonese (Latin, Jyutping)",
         "Kantonesisch (Lateinisch, Jyutping)"},
        // The first tag names a language ICU does not know; the next one is named.
        {{"hyw", "Armenian (West Armenia)", {{5, "hyw"}, {5, "hy-arevmda"}}},
         "Armenian (Western Armenian)",
         "Armenisch (Westarmenisch)"},
        // A language unknown to ICU keeps the engine's name whole.
        {{"qya", "Quenya", {{5, "qya"}}}, "Quenya", "Quenya"},
        {{"xx", "Odd", {}}, "Odd", "Odd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VoiceDisplayName(c.voice, "en"), c.english) << c.voice.code;
        EXPECT_EQ(VoiceDisplayName(c.voice, "de"), c.german) << c.voice.code;
    }
}

// The engine's voices keep names apart in both interface languages, so every entry of the choice
// can be told from the others.
TEST_F(Speech_, EveryVoiceOfTheEngineHasANameOfItsOwn) {
    for (const char* locale : {"en", "de"}) {
        std::map<std::string, std::string> codeOfName;
        for (const TSpeechVoice& voice : Speech::Voices()) {
            const auto [at, isNew] = codeOfName.emplace(VoiceDisplayName(voice, locale), voice.code);
            EXPECT_TRUE(isNew) << locale << ": " << at->first << " names " << at->second << " and "
                               << voice.code;
        }
    }
}

// The sample in other scripts has no recordings: every word of it is spoken by synthesis.
TEST_F(Speech_, EveryWordOfTheRussianSampleIsSpoken) {
    TLangFHandler sample;
    ASSERT_TRUE(sample.load(LEX_FIXTURES_DIR "/../../data/LangFiles/Eng_Rus/english_russian.lang"));
    const std::string voices[] = {SideVoice(sample, 1), SideVoice(sample, 2)};
    EXPECT_EQ(voices[0], "en");
    EXPECT_EQ(voices[1], "ru");
    int words = 0;
    for (uint32_t l = 0; l < sample.lessonSlotCount(); ++l) {
        const TLesson* lesson = sample.getLesson(l);
        for (uint32_t p = 0; lesson != nullptr && p < lesson->slotCount(); ++p) {
            const TWordPear* pair = lesson->getPair(p);
            if (pair == nullptr)
                continue;
            for (const auto& [voice, word, wave] : {std::tuple(voices[0], pair->word1, pair->wave1),
                                                    std::tuple(voices[1], pair->word2, pair->wave2)}) {
                EXPECT_EQ(wave.find_first_not_of(' '), std::string::npos) << word << " has a recording";
                TSpeechSound sound;
                EXPECT_EQ(Speech::Synthesize(voice, word, sound), SpeechStatus::Spoken) << word;
                ++words;
            }
        }
    }
    EXPECT_GE(words, 40);
}

} // namespace
