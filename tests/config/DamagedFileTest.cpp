// SPDX-License-Identifier: GPL-3.0-or-later
// The interface texts and the settings file damaged the ways disks, copies and people damage
// them: cut off at every length, one byte changed at every position, files of another kind under
// their names, and a folder where the file should be. The texts must be refused with the texts
// in use kept; the settings must load without a crash, every setting whose line survived intact
// as it was and every other one as its default or what its damaged line says, and one save must
// bring them to rest. The figures are printed for the record.
#include "AppIniFile.h"
#include "AppLangHandl.h"
#include "CodeDecode.h"
#include "ConfigTestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int kOwner = 0;
const std::string kBuiltTextDb = LEX_RUNTIME_DIR "/Text.Db";
const std::string kTextSource = LEX_DATA_DIR "/texts.txt";
// Bit masks of the changed byte: the lowest bit, the case bit of a letter, the highest bit and all.
const uint8_t kMasks[] = {0x01, 0x20, 0x80, 0xFF};
// Above the highest text number in use.
constexpr int32_t kTextNumbers = 130;

byteArray bytesOf(const std::string& text) {
    return byteArray(text.begin(), text.end());
}

std::vector<std::string> allTexts(const TAppLangHandler& texts) {
    std::vector<std::string> all;
    for (int32_t n = 0; n < kTextNumbers; ++n)
        all.push_back(texts.GetText(n));
    return all;
}

// The English and German sections of the texts' source, texts 0 to kTextNumbers - 1: every
// position of the database is damaged in turn, so its cost grows with the square of its size, and
// these texts hold every kind of line the loader meets. With an extra text outside Windows-1252
// the database takes its other stored form, UTF-8 behind a header block.
TStrVector textDbLines(bool withUtf8Text) {
    std::istringstream in(readText(kTextSource));
    TStrVector lines;
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (line == "[EN]" || line == "[DE]")
            inSection = true;
        if (!inSection)
            continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos || std::stoi(line.substr(0, equals)) < kTextNumbers)
            lines.add(line);
        if (line == "[##]")
            inSection = false;
    }
    if (withUtf8Text)
        for (const char* extra : {"[ZZ]", "0=→", "[##]"})
            lines.add(extra);
    return lines;
}

// Whether a text database's bytes hold a checked image before their last zero byte, computed here
// from the format: the only way cut or changed bytes can get past the loader's check.
bool consistentTextDb(const byteArray& bytes) {
    const byteArray plain = scrambleBytes(bytes);
    const auto lastZero = std::find(plain.rbegin(), plain.rend(), uint8_t(0));
    if (lastZero == plain.rend())
        return false;
    const size_t size = size_t(plain.rend() - lastZero) - 1;
    if (size < 2 || plain[0] != codedFileMarker)
        return false;
    uint8_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum ^= plain[i];
    return sum == 0;
}

class DamagedConfigFiles : public ScratchDirTest {
protected:
    // The settings tests save thousands of times; in memory, when the system offers it, the
    // flushes of every save cost nothing. The disk's speed is not what they test.
    void SetUp() override {
        const std::filesystem::path memory = "/dev/shm";
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory(memory, ec) && ::access(memory.c_str(), W_OK) == 0
                ? memory
                : std::filesystem::temp_directory_path();
        std::string pattern = (base / "lexdamaged-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
};

// ---- The interface texts ----------------------------------------------------------------------

class DamagedTextDb : public DamagedConfigFiles {
protected:
    void SetUp() override {
        DamagedConfigFiles::SetUp();
        good = BuildTextDb(textDbLines(utf8Form));
        ASSERT_GT(good.size(), 100u);
        goodFile = writeBytes("Good.Db", good);
        TAppLangHandler reference;
        ASSERT_TRUE(reference.LoadTextDb(goodFile, "Caption", &kOwner));
        ASSERT_TRUE(reference.SetLanguage("EN"));
        english = allTexts(reference);
        ASSERT_TRUE(reference.SetLanguage("DE"));
        german = allTexts(reference);
        ASSERT_NE(english, german);
        SetMissingFileReporter(
            [this](const std::string&, const std::string& text, MessageOwner) { reported.push_back(text); });
    }

    struct Tally {
        size_t refused = 0;
        size_t loaded = 0;
    };

    // Loads the file into texts that speak English and checks what the texts are afterwards.
    // Texts that speak English, as the program's are while it runs.
    void speakEnglish() {
        inUse = std::make_unique<TAppLangHandler>();
        ASSERT_TRUE(inUse->LoadTextDb(goodFile, "Caption", &kOwner));
        ASSERT_TRUE(inUse->SetLanguage("EN"));
    }

    // Loads the file into the texts in use and checks what they are afterwards. A refused file
    // leaves them English, so they serve the next file as they are.
    void expectCleanOutcome(const std::string& file, const byteArray& bytes, Tally& tally,
                            const std::string& what) {
        if (!inUse)
            speakEnglish();
        TAppLangHandler& texts = *inUse;
        if (!texts.LoadTextDb(file, "Caption", &kOwner)) {
            ++tally.refused;
            // Nothing to select from: the texts in use stay.
            EXPECT_FALSE(texts.SetLanguage("DE")) << what;
            EXPECT_FALSE(texts.SetLanguage("EN")) << what;
            EXPECT_EQ(allTexts(texts), english) << what;
            return;
        }
        ++tally.loaded;
        EXPECT_TRUE(consistentTextDb(bytes)) << what;
        // A section the cut left without its end has no texts; a complete one has them all.
        for (const auto& [code, real] : {std::pair{"DE", german}, std::pair{"EN", english}}) {
            const std::vector<std::string> before = allTexts(texts);
            if (texts.SetLanguage(code)) {
                const std::vector<std::string> now = allTexts(texts);
                EXPECT_TRUE(now == real || now == std::vector<std::string>(kTextNumbers, "????")) << what;
            } else {
                EXPECT_EQ(allTexts(texts), before) << what;
            }
        }
        inUse.reset();
    }

    // Whether the database is stored as UTF-8 behind a header block rather than in Windows-1252.
    bool utf8Form = false;
    std::unique_ptr<TAppLangHandler> inUse;
    std::string goodFile;
    byteArray good;
    std::vector<std::string> english;
    std::vector<std::string> german;
    std::vector<std::string> reported;
};

class DamagedTextDbForms : public DamagedTextDb, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        utf8Form = GetParam();
        DamagedTextDb::SetUp();
    }
};

TEST_P(DamagedTextDbForms, CutOrChangedAnywhere) {
    const std::string file = path("Text.Db");
    Tally cuts;
    for (size_t length = 0; length < good.size(); ++length) {
        const byteArray bytes(good.begin(), good.begin() + long(length));
        writeBytes("Text.Db", bytes);
        expectCleanOutcome(file, bytes, cuts, "cut to " + std::to_string(length) + " bytes");
    }
    Tally flips;
    for (size_t at = 0; at < good.size(); ++at)
        for (uint8_t mask : kMasks) {
            byteArray bytes = good;
            bytes[at] ^= mask;
            writeBytes("Text.Db", bytes);
            expectCleanOutcome(file, bytes, flips,
                               "byte " + std::to_string(at) + " ^ " + std::to_string(mask));
        }
    EXPECT_TRUE(reported.empty());
    std::cout << "[damaged text database] " << (utf8Form ? "UTF-8" : "Windows-1252") << " form (" << good.size() << " bytes): " << good.size()
              << " cuts (lengths 0.." << good.size() - 1 << "): " << cuts.refused << " refused, "
              << cuts.loaded << " loaded (the one-byte check matched by chance, texts whole or none); "
              << good.size() * std::size(kMasks) << " changed bytes (" << good.size() << " positions x "
              << std::size(kMasks) << " masks): " << flips.refused << " refused, " << flips.loaded
              << " loaded\n";
}

INSTANTIATE_TEST_SUITE_P(StoredForms, DamagedTextDbForms, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& form) {
                             return form.param ? "Utf8" : "Windows1252";
                         });

TEST_F(DamagedTextDb, FilesOfAnotherKindAndAFolderAreRefused) {
    // The empty file is in TextDb.DamagedDatabasesAreRefused.
    std::filesystem::create_directory(path("Folder.Db"));
    const std::pair<const char*, std::string> cases[] = {
        {"a language file", LEX_DATA_DIR "/LangFiles/Eng_Ger/english_german.lang"},
        {"a picture (Default.Bmp)", LEX_DATA_DIR "/Default.Bmp"},
        {"a voice (wave file)", LEX_DATA_DIR "/LangFiles/Eng_Ger/en_house.wav"},
        {"the sound test file", LEX_DATA_DIR "/sounds/test.wav"},
        {"the settings file", LEX_DATA_DIR "/Lexarium.Ini"},
        {"the help file", LEX_DATA_DIR "/Lexarium.Hlp"},
        {"the readable source of the texts", LEX_DATA_DIR "/texts.txt"},
        {"a folder", path("Folder.Db")},
    };
    Tally tally;
    for (const auto& [what, file] : cases)
        expectCleanOutcome(file,
                           std::filesystem::is_regular_file(file) ? bytesOf(readText(file)) : byteArray{},
                           tally, what);
    EXPECT_EQ(tally.refused, std::size(cases));
    // The folder is reported as the missing file the program cannot start without.
    EXPECT_EQ(reported, std::vector<std::string>{path("Folder.Db") + " - Dosn't exists  "});
    std::cout << "[damaged text database] " << std::size(cases)
              << " files of another kind and a folder: " << tally.refused << " refused\n";
}

// ---- The settings file --------------------------------------------------------------------------

// One setting: where it is stored, how it reads from the loaded settings and its default.
struct Setting {
    const char* section;
    const char* key;
    std::function<std::string(const TAppIniFile&)> value;
    std::string byDefault;
};

std::string entriesText(const ArrayWordData& entries) {
    std::string text;
    for (const rWordData& e : entries)
        text += ExerciseWordText(e) + (e.filler != 0 ? "f " : " ");
    return text;
}

std::string unitsText(const intArray& units) {
    std::string text;
    for (int32_t unit : units)
        text += std::to_string(unit) + " ";
    return text;
}

std::string boolText(bool value) {
    return value ? "True" : "False";
}

// The list settings are keyed by their count, which is written after their elements.
const std::vector<Setting>& settings() {
    static const std::vector<Setting> all = {
        {"Exercise", "LangFileName", [](const TAppIniFile& i) { return i.langFileName; }, ""},
        {"Exercise", "Lang1", [](const TAppIniFile& i) { return i.lang1; }, ""},
        {"Exercise", "Lang2", [](const TAppIniFile& i) { return i.lang2; }, ""},
        {"Exercise", "FirstLang", [](const TAppIniFile& i) { return boolText(i.firstLang); }, "True"},
        {"Exercise", "MaxWords", [](const TAppIniFile& i) { return std::to_string(i.maxWords); }, "300"},
        {"AvailableUnits", "NbrUnits", [](const TAppIniFile& i) { return unitsText(i.availableUnits); }, ""},
        {"ExerciseWords", "NbrWords", [](const TAppIniFile& i) { return entriesText(i.exerciseWords); }, ""},
        {"GeneralProperty", "AutoPresent", [](const TAppIniFile& i) { return boolText(i.autoPresent); },
         "False"},
        {"GeneralProperty", "VoiceAnswer", [](const TAppIniFile& i) { return boolText(i.voiceAnswer); },
         "True"},
        {"GeneralProperty", "LetterAnswer", [](const TAppIniFile& i) { return boolText(i.letterAnswer); },
         "False"},
        {"GeneralProperty", "DelayPresent",
         [](const TAppIniFile& i) { return std::to_string(i.delayPresent); }, "10"},
        {"GeneralProperty", "DelayAnswer", [](const TAppIniFile& i) { return std::to_string(i.delayAnswer); },
         "10"},
        {"GeneralProperty", "VoicePresent",
         [](const TAppIniFile& i) { return std::to_string(i.voicePresent); }, "0"},
        {"GeneralProperty", "ShowTable", [](const TAppIniFile& i) { return boolText(i.showTable); }, "True"},
        {"Application", "Language", [](const TAppIniFile& i) { return i.language; }, "EN"},
    };
    return all;
}

std::vector<std::string> valuesOf(const TAppIniFile& ini) {
    std::vector<std::string> values;
    for (const Setting& s : settings())
        values.push_back(s.value(ini));
    return values;
}

class DamagedSettings : public DamagedConfigFiles {
protected:
    void SetUp() override {
        DamagedConfigFiles::SetUp();
        // A settings file as the program writes it at its close, from the shipped one with an
        // exercise under way, entries held back by their priority and the defaults changed.
        writeText("Lexarium.Ini", readText(LEX_DATA_DIR "/Lexarium.Ini"));
        TAppIniFile ini(dir, &kOwner);
        ASSERT_TRUE(ini.LoadExerciseSettings());
        ini.LoadGeneralProperties();
        ini.exerciseWords = {{1, 0, 0, 0}, {1, 3, 2, 0}, {2, 1, 5, 0}, {3, 4, 0, 0}};
        ini.heldWords = {{2, 2, 3, 0}};
        ini.maxWords = 250;
        ini.firstLang = false;
        ini.delayAnswer = 7;
        ini.language = "DE";
        ini.SaveGeneralProperties();
        ini.SaveExerciseSettings();
        ini.SaveLanguage();
        good = readText(path("Lexarium.Ini"));
        complete = load(good);
    }

    std::unique_ptr<TAppIniFile> open(const std::string& text) {
        writeText("Lexarium.Ini", text);
        auto ini = std::make_unique<TAppIniFile>(dir, &kOwner);
        EXPECT_TRUE(ini->iniFound);
        ini->LoadExerciseSettings();
        ini->LoadGeneralProperties();
        return ini;
    }
    std::vector<std::string> load(const std::string& text) { return valuesOf(*open(text)); }

    // What loading any settings file promises, whatever its state: an exercise no longer than
    // its largest size, and entries that name a lesson, a pair and a priority.
    static void expectUsable(const TAppIniFile& ini, const std::string& what) {
        EXPECT_LE(ini.exerciseWords.size(), size_t(std::max(ini.maxWords, 0))) << what;
        for (const rWordData& e : ini.exerciseWords) {
            EXPECT_GE(e.unitNbr, 0) << what;
            EXPECT_GE(e.wordNbr, 0) << what;
            EXPECT_TRUE(e.prio >= 0 && e.prio <= 9) << what;
            EXPECT_EQ(e.filler, 0) << what;
        }
    }

    std::string good;
    std::vector<std::string> complete;
};

TEST_F(DamagedSettings, CutAnywhereKeepsEveryIntactSetting) {
    // Where each setting's line starts and its value ends in the file.
    struct Place {
        size_t keyEnd;   // just behind the "="
        size_t valueEnd; // at the line end
    };
    std::vector<Place> places;
    for (const Setting& s : settings()) {
        const size_t section = good.find(std::string("[") + s.section + "]");
        ASSERT_NE(section, std::string::npos) << s.section;
        const size_t key = good.find(std::string("\r\n") + s.key + "=", section);
        ASSERT_NE(key, std::string::npos) << s.key;
        places.push_back({key + 3 + std::string(s.key).size(), good.find("\r\n", key + 2)});
    }
    const auto placeOf = [&places](const char* key) {
        for (size_t i = 0; i < settings().size(); ++i)
            if (std::string(settings()[i].key) == key)
                return places[i].valueEnd;
        return std::string::npos;
    };
    // The settings that end the exercise load early, and the largest size that cuts the exercise,
    // come before the lists they rule: a list read whole was read under them.
    for (const char* before : {"LangFileName", "Lang1", "Lang2", "MaxWords"})
        for (const char* list : {"NbrUnits", "NbrWords"}) {
            EXPECT_LT(placeOf(before), placeOf(list)) << before << " " << list;
        }
    ASSERT_EQ(complete, valuesOf(*open(good)));

    size_t intact = 0;
    size_t defaults = 0;
    size_t damaged = 0;
    for (size_t length = 0; length < good.size(); ++length) {
        const std::string what = "cut to " + std::to_string(length) + " bytes";
        auto ini = open(good.substr(0, length));
        expectUsable(*ini, what);
        const std::vector<std::string> values = valuesOf(*ini);
        for (size_t i = 0; i < settings().size(); ++i) {
            const Setting& s = settings()[i];
            if (length >= places[i].valueEnd) {
                ++intact;
                EXPECT_EQ(values[i], complete[i]) << what << ": " << s.key;
            } else if (length < places[i].keyEnd) {
                ++defaults;
                EXPECT_EQ(values[i], s.byDefault) << what << ": " << s.key;
            } else {
                ++damaged;
            }
        }
    }
    std::cout << "[damaged settings] Lexarium.Ini as the program writes it (" << good.size() << " bytes, "
              << settings().size() << " settings): " << good.size() << " cuts (lengths 0.." << good.size() - 1
              << "): " << intact << " settings read intact as they were, " << defaults
              << " missing ones at their defaults, " << damaged << " with their value cut\n";
}

TEST_F(DamagedSettings, ChangedAnywhereLoadsAndNeverDriftsFromStartToStart) {
    size_t unchanged = 0;
    size_t cutAtCarriageReturn = 0;
    size_t reordered = 0;
    for (size_t at = 0; at < good.size(); ++at)
        for (uint8_t mask : kMasks) {
            const std::string what = "byte " + std::to_string(at) + " ^ " + std::to_string(mask);
            std::string text = good;
            text[at] = char(uint8_t(text[at]) ^ mask);
            auto ini = open(text);
            expectUsable(*ini, what);
            unchanged += valuesOf(*ini) == complete ? 1 : 0;
            // A save leaves out the withdrawn pairs.
            ArrayWordData kept;
            for (const rWordData& e : ini->exerciseWords)
                if (e.prio < 9)
                    kept.push_back(e);
            ini->SaveGeneralProperties();
            ini->SaveExerciseSettings();
            ini->SaveLanguage();
            ini->exerciseWords = kept;
            const std::vector<std::string> inUse = valuesOf(*ini);
            const std::string firstSave = readText(path("Lexarium.Ini"));

            // Read at the next start, the settings are those that were in use. A line end that lost
            // its LF leaves a CR inside a value: a value is one line when it is written, so the save
            // keeps the text before the CR.
            auto again = std::make_unique<TAppIniFile>(dir, &kOwner);
            again->LoadExerciseSettings();
            again->LoadGeneralProperties();
            const std::vector<std::string> read = valuesOf(*again);
            bool cut = false;
            for (size_t i = 0; i < read.size(); ++i) {
                if (read[i] == inUse[i])
                    continue;
                const bool cutAtCr = inUse[i].rfind(read[i], 0) == 0 && inUse[i][read[i].size()] == '\r';
                EXPECT_TRUE(cutAtCr) << what << ": " << settings()[i].key << " " << read[i];
                cut = cut || cutAtCr;
            }
            cutAtCarriageReturn += cut ? 1 : 0;
            // Further starts and closes change nothing. A save puts the two lists behind the other
            // sections, so a file whose sections a damaged line reordered settles on the second.
            again->SaveGeneralProperties();
            again->SaveExerciseSettings();
            again->SaveLanguage();
            const std::string secondSave = readText(path("Lexarium.Ini"));
            auto third = std::make_unique<TAppIniFile>(dir, &kOwner);
            third->LoadExerciseSettings();
            third->LoadGeneralProperties();
            EXPECT_EQ(valuesOf(*third), read) << what;
            third->SaveGeneralProperties();
            third->SaveExerciseSettings();
            third->SaveLanguage();
            EXPECT_EQ(readText(path("Lexarium.Ini")), secondSave) << what;
            reordered += secondSave != firstSave ? 1 : 0;
        }
    std::cout << "[damaged settings] Lexarium.Ini (" << good.size()
              << " bytes): " << good.size() * std::size(kMasks) << " changed bytes (" << good.size()
              << " positions x " << std::size(kMasks) << " masks): " << unchanged
              << " read with every setting as before, " << cutAtCarriageReturn
              << " with a CR inside a value that the save cuts there, " << reordered
              << " whose sections the second save reordered; the settings never drift\n";
}

TEST_F(DamagedSettings, FilesOfAnotherKindGiveTheDefaults) {
    const std::pair<const char*, std::string> cases[] = {
        {"an empty file", ""},
        {"a language file", readText(LEX_DATA_DIR "/LangFiles/Eng_Ger/english_german.lang")},
        {"a picture (Default.Bmp)", readText(LEX_DATA_DIR "/Default.Bmp")},
        {"a voice (wave file)", readText(LEX_DATA_DIR "/LangFiles/Eng_Ger/en_house.wav")},
        {"the interface texts (Text.Db)", readText(kBuiltTextDb)},
        {"the help file", readText(LEX_DATA_DIR "/Lexarium.Hlp")},
    };
    std::vector<std::string> defaults;
    for (const Setting& s : settings())
        defaults.push_back(s.byDefault);
    size_t atDefaults = 0;
    for (const auto& [what, text] : cases) {
        auto ini = open(text);
        EXPECT_FALSE(ini->LoadExerciseSettings()) << what;
        EXPECT_EQ(valuesOf(*ini), defaults) << what;
        atDefaults += valuesOf(*ini) == defaults ? 1 : 0;
    }
    std::cout << "[damaged settings] " << std::size(cases) << " files of another kind: " << atDefaults
              << " read as the defaults\n";
}

TEST_F(DamagedSettings, FolderWhereTheFileShouldBeIsReportedAsMissing) {
    std::filesystem::remove(path("Lexarium.Ini"));
    std::filesystem::create_directory(path("Lexarium.Ini"));
    std::vector<std::string> reported;
    SetMissingFileReporter(
        [&reported](const std::string&, const std::string& text, MessageOwner) { reported.push_back(text); });
    TAppIniFile ini(dir, &kOwner);
    EXPECT_FALSE(ini.iniFound);
    EXPECT_EQ(ini.iniFile, nullptr);
    EXPECT_FALSE(ini.LoadExerciseSettings());
    ini.LoadGeneralProperties();
    EXPECT_EQ(reported, std::vector<std::string>{path("Lexarium.Ini") + " - Dosn't exists  "});
}

} // namespace
