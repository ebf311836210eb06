// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppIniFile.h"
#include "ConfigTestFiles.h"
#include "Errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

// Beside rWordData in the global namespace, where the comparisons of the lists look for them.
static bool operator==(const rWordData& a, const rWordData& b) {
    // Compares all four fields, filler included, so EXPECT_EQ on whole lists fails when any one of
    // them differs.
    return a.unitNbr == b.unitNbr && a.wordNbr == b.wordNbr && a.prio == b.prio && a.filler == b.filler;
}

// Prints an entry as unit/word/priority/filler in failure messages; the int cast makes the filler
// print as a number.
static std::ostream& operator<<(std::ostream& out, const rWordData& e) {
    return out << e.unitNbr << "/" << e.wordNbr << "/" << e.prio << "/" << int(e.filler);
}

namespace {

// Only the address is used: the reporter below tells the owner apart by comparing against &kOwner.
const int kOwner = 0; // any address stands for the owner window

// A complete settings file of one exercise; the entries are given by the caller.
std::string exerciseFile(const std::string& entries, const std::string& exerciseHeader = "[Exercise]") {
    // Builds the file with CRLF line ends and fixed header values (Lang1=English, Lang2=German,
    // FirstLang=False, MaxWords=300, units 1 and 3); [ExerciseWords] comes last, so the caller's
    // text lands in that section.
    return exerciseHeader +
           "\r\nLangFileName=\\LangFiles\\x.lang\r\nLang1=English\r\nLang2=German\r\n"
           "FirstLang=False\r\nMaxWords=300\r\n[AvailableUnits]\r\n0=1\r\n1=3\r\nNbrUnits=2\r\n"
           "[ExerciseWords]\r\n" +
           entries;
}

// Each test gets a scratch folder; open() rewrites Lexarium.Ini there and builds a fresh
// TAppIniFile on it, so a later open() in the same test replaces the file an earlier object read.
class AppIni : public ScratchDirTest {
protected:
    std::string iniPath() const { return path("Lexarium.Ini"); }
    std::unique_ptr<TAppIniFile> open(const std::string& text) {
        writeText("Lexarium.Ini", text);
        return std::make_unique<TAppIniFile>(dir, &kOwner);
    }
};

// With no Lexarium.Ini in the folder, the constructor calls the reporter once with the program
// title as caption, the full path followed by the message, and the owner it was given; the
// language still falls back to EN.
TEST_F(AppIni, MissingFileIsReportedAndNothingIsOpened) {
    std::vector<std::string> shown;
    SetMissingFileReporter([&shown](const std::string& caption, const std::string& text, MessageOwner owner) {
        shown.push_back(caption + "|" + text + "|" + (owner == &kOwner ? "owner" : "other"));
    });
    TAppIniFile ini(dir, &kOwner);
    EXPECT_FALSE(ini.iniFound);
    EXPECT_EQ(ini.iniFile, nullptr);
    EXPECT_EQ(ini.language, "EN");
    EXPECT_EQ(shown, (std::vector<std::string>{"Lexarium V1.02|" + iniPath() + " - Dosn't exists  |owner"}));
}

// Only a stored language is a choice; without one (or with an empty one) the program may take the
// desktop's, and English stands in until it does.
TEST_F(AppIni, TheLanguageIsChosenOnlyWhenTheSettingsHoldOne) {
    // Each case gives the file text, the expected language and the expected languageChosen. A
    // lower-case value is upper-cased (fr becomes FR), while an empty value, a missing key or a
    // missing section all leave EN with languageChosen false.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"[Application]\r\nLanguage=fr\r\n", "FR", true},
        {"[Application]\r\nLanguage=EN\r\n", "EN", true},
        {"[Application]\r\nLanguage=\r\n", "EN", false},
        {"[Application]\r\nOther=1\r\n", "EN", false},
        {"[Other]\r\n", "EN", false},
    };
    for (const auto& [text, language, chosen] : cases) {
        const auto ini = open(text);
        EXPECT_EQ(ini->language, language) << text;
        EXPECT_EQ(ini->languageChosen, chosen) << text;
    }
}

// Section and key names already match regardless of case while the object is built.
TEST_F(AppIni, CreationReadsTheLanguageInUpperCase) {
    EXPECT_EQ(open("[application]\r\nlanguage=de\r\n")->language, "DE");
    EXPECT_EQ(open("[Other]\r\n")->language, "EN");
    auto ini = open("[Application]\r\nLanguage=EN\r\n");
    EXPECT_TRUE(ini->iniFound);
    // Built from a folder alone, appDir is that folder itself.
    EXPECT_EQ(ini->appDir, dir);
    EXPECT_EQ(ini->speechCacheDir, dir + "/cache/speech") << "a portable copy keeps its spoken words beside it";
    EXPECT_EQ(ini->appTitle, "Lexarium V1.02");
}

// Each header spelling must give the same values: entry 0=12-7-3 reads as unit 12, word 7,
// priority 3 and filler 0, and the units keep their file order 1, 3.
TEST_F(AppIni, ExerciseSectionReadsTheSameInAnyCase) {
    for (const char* header : {"[Exercise]", "[exercise]", "[EXERCISE]"}) {
        auto ini = open(exerciseFile("NbrWords=1\r\n0=12-7-3\r\n", header));
        EXPECT_TRUE(ini->LoadExerciseSettings()) << header;
        EXPECT_EQ(ini->langFileName, "\\LangFiles\\x.lang");
        EXPECT_EQ(ini->lang1, "English");
        EXPECT_EQ(ini->lang2, "German");
        EXPECT_FALSE(ini->firstLang);
        EXPECT_EQ(ini->availableUnits, (intArray{1, 3}));
        EXPECT_EQ(ini->exerciseWords, (ArrayWordData{{12, 7, 3, 0}}));
    }
    // Mixed-case keys in every section, and NbrUnits placed before its numbered key, still load;
    // this file has no MaxWords and no [ExerciseWords], yet the load succeeds.
    auto lower = open(
        "[EXERCISE]\r\nLANGFILENAME=a\r\nlang1=x\r\nLaNg2=y\r\n[availableunits]\r\nnbrunits=1\r\n0=4\r\n");
    EXPECT_TRUE(lower->LoadExerciseSettings());
    EXPECT_EQ(lower->availableUnits, (intArray{4}));
}

// Hexadecimal takes either prefix: 0x20 is 32, $1F is 31. Text that is no number, or an empty
// value, gives 300. The file lacks every other setting, so the result of the load is ignored and
// only maxWords is checked.
TEST_F(AppIni, MaxWordsInDecimalOrHexadecimal) {
    const std::pair<const char*, int32_t> cases[] = {
        {"0x20", 32}, {"$1F", 31}, {"abc", 300}, {"12", 12}, {"", 300}};
    for (const auto& [text, expected] : cases) {
        auto ini = open(std::string("[Exercise]\r\nMaxWords=") + text + "\r\n");
        ini->LoadExerciseSettings();
        EXPECT_EQ(ini->maxWords, expected) << text;
    }
}

TEST_F(AppIni, GeneralPropertiesAndTheirDefaults) {
    // Only true or false, in any case, count as booleans: yes for AutoPresent and 0 for ShowTable
    // fall back to their defaults, false and true. DelayAnswer=$A reads as hexadecimal 10.
    auto ini = open("[GeneralProperty]\r\nAutoPresent=yes\r\nVoiceAnswer=FALSE\r\nLetterAnswer=true\r\n"
                    "DelayPresent=4\r\nDelayAnswer=$A\r\nVoicePresent=2\r\nShowTable=0\r\n");
    ini->LoadGeneralProperties();
    EXPECT_TRUE(ini->generalLoaded);
    EXPECT_FALSE(ini->autoPresent);
    EXPECT_FALSE(ini->voiceAnswer);
    EXPECT_TRUE(ini->letterAnswer);
    EXPECT_EQ(ini->delayPresent, 4);
    EXPECT_EQ(ini->delayAnswer, 10);
    EXPECT_EQ(ini->voicePresent, 2);
    EXPECT_TRUE(ini->showTable);

    // The values set before loading show that a missing key puts the default back rather than
    // keeping what the object held: autoPresent returns to false and delayPresent to 10.
    auto empty = open("");
    empty->autoPresent = true;
    empty->delayPresent = 1;
    empty->LoadGeneralProperties();
    EXPECT_FALSE(empty->autoPresent);
    EXPECT_EQ(empty->delayPresent, 10);
    EXPECT_TRUE(empty->voiceAnswer);
    EXPECT_FALSE(empty->letterAnswer);
    EXPECT_EQ(empty->delayAnswer, 10);
    EXPECT_EQ(empty->voicePresent, 0);
    EXPECT_TRUE(empty->showTable);
}

TEST_F(AppIni, FirstLangAsText) {
    // Each case starts from the opposite value, so a pass proves the key was read. 1 and 0 are no
    // booleans and give the default true, which is why 0 expects true.
    const std::pair<const char*, bool> cases[] = {{"true", true},   {"TRUE", true}, {"True", true},
                                                  {"False", false}, {"1", true},    {"0", true}};
    for (const auto& [text, expected] : cases) {
        auto ini = open(std::string("[Exercise]\r\nFirstLang=") + text + "\r\n");
        ini->firstLang = !expected;
        ini->LoadExerciseSettings();
        EXPECT_EQ(ini->firstLang, expected) << text;
    }
}

// Entries read as unit-word-priority. The cases in order: one entry; a priority of 10 ends the
// list after entry 0; a count beyond the keys; a negative unit; too few parts; a non-numeric
// priority; a doubled dash; a non-numeric unit; large numbers and all zeros accepted; a zero count
// that ignores key 0.
TEST_F(AppIni, ExerciseEntriesEndBeforeTheFirstOneThatDoesNotParse) {
    struct Case {
        const char* entries;
        ArrayWordData expected;
    };
    const Case cases[] = {
        {"NbrWords=1\r\n0=12-7-3\r\n", {{12, 7, 3, 0}}},
        {"NbrWords=3\r\n0=1-2-0\r\n1=12-7-10\r\n2=3-4-5\r\n", {{1, 2, 0, 0}}},
        // The count promises three, the third key is missing: two entries and no placeholder.
        {"NbrWords=3\r\n0=1-2-0\r\n1=3-15-8\r\n", {{1, 2, 0, 0}, {3, 15, 8, 0}}},
        {"NbrWords=2\r\n0=-1-2-3\r\n1=1-2-3\r\n", {}},
        {"NbrWords=1\r\n0=5\r\n", {}},
        {"NbrWords=1\r\n0=1-2\r\n", {}},
        {"NbrWords=1\r\n0=1-2-x\r\n", {}},
        {"NbrWords=1\r\n0=1--5-0\r\n", {}},
        {"NbrWords=1\r\n0=a-2-0\r\n", {}},
        {"NbrWords=2\r\n0=100-2000-9\r\n1=0-0-0\r\n", {{100, 2000, 9, 0}, {0, 0, 0, 0}}},
        {"NbrWords=0\r\n0=1-2-3\r\n", {}},
    };
    for (const Case& c : cases) {
        auto ini = open(exerciseFile(c.entries, "[exercise]"));
        // Prefilled so that an empty expected list proves the load cleared what was there.
        ini->exerciseWords = {{9, 9, 9, 1}};
        ini->LoadExerciseSettings();
        EXPECT_EQ(ini->exerciseWords, c.expected) << c.entries;
    }
}

TEST_F(AppIni, LoadStopsAtTheFirstMissingSetting) {
    // No language file: the names and the lesson list are not read.
    auto noFile =
        open("[Exercise]\r\nLang1=English\r\nLang2=German\r\n[AvailableUnits]\r\nNbrUnits=1\r\n0=2\r\n");
    // The load reports failure but still marks the exercise as loaded.
    EXPECT_FALSE(noFile->LoadExerciseSettings());
    EXPECT_TRUE(noFile->exerciseLoaded);
    EXPECT_TRUE(noFile->lang1.empty());
    EXPECT_TRUE(noFile->availableUnits.empty());

    // With LangFileName and Lang1 present, reading gets as far as Lang1 and stops at the missing
    // Lang2, before the units.
    auto noLang2 =
        open("[Exercise]\r\nLangFileName=a\r\nLang1=English\r\n[AvailableUnits]\r\nNbrUnits=1\r\n0=2\r\n");
    EXPECT_FALSE(noLang2->LoadExerciseSettings());
    EXPECT_EQ(noLang2->lang1, "English");
    EXPECT_TRUE(noLang2->availableUnits.empty());

    // Every exercise key is present but there is no [AvailableUnits] section: still a failed load.
    auto noUnits = open("[Exercise]\r\nLangFileName=a\r\nLang1=English\r\nLang2=German\r\n");
    EXPECT_FALSE(noUnits->LoadExerciseSettings());
}

// 400 numbered entries against MaxWords=300 from exerciseFile: the load keeps entries 0 to 299, so
// the last is 1-299-0, and the save writes only those keys followed by NbrWords=300.
TEST_F(AppIni, EntriesAreCutToMaxWordsAndOnlyTheseAreWrittenBack) {
    std::string entries = "NbrWords=400\r\n";
    for (int i = 0; i < 400; ++i)
        entries += std::to_string(i) + "=1-" + std::to_string(i) + "-0\r\n";
    auto ini = open(exerciseFile(entries));
    ASSERT_TRUE(ini->LoadExerciseSettings());
    ASSERT_EQ(ini->exerciseWords.size(), 300u);
    EXPECT_EQ(ini->exerciseWords.back(), (rWordData{1, 299, 0, 0}));
    ini->SaveExerciseSettings();

    const std::string text = readText(iniPath());
    EXPECT_NE(text.find("\r\n299=1-299-0\r\nNbrWords=300\r\n"), std::string::npos);
    // No key from 300 on survives the save.
    EXPECT_EQ(text.find("\r\n300="), std::string::npos);
}

TEST_F(AppIni, SaveWritesCountKeysAfterTheirNumberedKeys) {
    // The file starts with a section this program does not read, followed by a blank line; both
    // must come through the saves unchanged.
    auto ini = open("[Unknown]\r\nKeep=me\r\n\r\n" + exerciseFile("NbrWords=0\r\n") +
                    "[GeneralProperty]\r\nShowTable=False\r\n[Application]\r\nLanguage=EN\r\nOther=1\r\n");
    ASSERT_TRUE(ini->LoadExerciseSettings());
    ini->LoadGeneralProperties();
    ini->langFileName = "\\LangFiles\\y.lang";
    ini->maxWords = 250;
    ini->firstLang = true;
    ini->availableUnits = {4, 2, 7};
    // Priority 9 (no more use) and the filler are not stored; the held entry comes last.
    ini->exerciseWords = {{1, 1, 0, 0}, {1, 2, 9, 0}, {2, 5, 4, 0}, {3, 3, 0, 1}};
    ini->heldWords = {{4, 8, 2, 0}};
    ini->delayPresent = 7;
    ini->language = "DE";
    ini->SaveGeneralProperties();
    ini->SaveExerciseSettings();
    ini->SaveLanguage();

    // In the saved order, untouched sections stay where they were, existing keys keep their place
    // and new keys follow them. The two list sections are written behind every other section with
    // their count keys last, and Application keeps its unknown key Other.
    EXPECT_EQ(readText(iniPath()),
              "[Unknown]\r\nKeep=me\r\n\r\n"
              "[Exercise]\r\nLangFileName=\\LangFiles\\y.lang\r\nLang1=English\r\n"
              "Lang2=German\r\nFirstLang=True\r\nMaxWords=250\r\n"
              "[GeneralProperty]\r\nShowTable=False\r\nAutoPresent=False\r\n"
              "VoiceAnswer=True\r\nLetterAnswer=False\r\nDelayPresent=7\r\nDelayAnswer=10\r\n"
              "VoicePresent=0\r\nSpeakWithoutRecording=True\r\n"
              "[Application]\r\nLanguage=DE\r\nOther=1\r\n"
              "[AvailableUnits]\r\n0=4\r\n1=2\r\n2=7\r\nNbrUnits=3\r\n"
              "[ExerciseWords]\r\n0=1-1-0\r\n1=2-5-4\r\n2=4-8-2\r\nNbrWords=3\r\n");

    // A second object on the saved file finds the held entry as an ordinary third entry.
    TAppIniFile again(dir, &kOwner);
    ASSERT_TRUE(again.LoadExerciseSettings());
    EXPECT_EQ(again.exerciseWords, (ArrayWordData{{1, 1, 0, 0}, {2, 5, 4, 0}, {4, 8, 2, 0}}));
    EXPECT_EQ(again.availableUnits, (intArray{4, 2, 7}));
    EXPECT_EQ(again.language, "DE");
}

TEST_F(AppIni, EmptyListsAreSavedAsTheirCountAlone) {
    auto ini = open(exerciseFile("NbrWords=1\r\n0=1-2-3\r\n"));
    ini->LoadExerciseSettings();
    // Loading first matters here: without a load, a save writes nothing, as the next test shows.
    ini->availableUnits.clear();
    ini->exerciseWords.clear();
    ini->SaveExerciseSettings();
    const std::string text = readText(iniPath());
    EXPECT_NE(text.find("[AvailableUnits]\r\nNbrUnits=0\r\n[ExerciseWords]\r\nNbrWords=0\r\n"),
              std::string::npos)
        << text;
}

// Without a prior load the saves leave the file byte for byte as it was, even with changed fields.
TEST_F(AppIni, NothingIsWrittenThatWasNotLoaded) {
    const std::string original = exerciseFile("NbrWords=0\r\n");
    auto ini = open(original);
    ini->maxWords = 5;
    ini->autoPresent = true;
    ini->SaveGeneralProperties();
    ini->SaveExerciseSettings();
    EXPECT_EQ(readText(iniPath()), original);
}

TEST_F(AppIni, RefusedWriteRaisesTheMessageAndKeepsTheOldFile) {
    const std::string original = exerciseFile("NbrWords=1\r\n0=1-2-3\r\n");
    auto ini = open(original);
    ini->LoadExerciseSettings();
    ini->LoadGeneralProperties();
    ini->maxWords = 17;
    ini->autoPresent = true;
    // FailWritesAfter(0) makes every write fail; each save must throw EIniFileException naming the
    // file and leave the old text in place.
    FileUtilTesting::FailWritesAfter(0);
    // Pointers to members let one loop run both saves through the same checks.
    for (auto save : {&TAppIniFile::SaveGeneralProperties, &TAppIniFile::SaveExerciseSettings}) {
        try {
            ((*ini).*save)();
            ADD_FAILURE() << "no exception";
        } catch (const EIniFileException& e) {
            EXPECT_STREQ(e.what(), ("Unable to write to " + iniPath()).c_str());
        }
        EXPECT_EQ(readText(iniPath()), original);
    }
    // Half a file never reaches the disk either.
    FileUtilTesting::FailWritesAfter(20);
    EXPECT_THROW(ini->SaveLanguage(), EIniFileException);
    EXPECT_EQ(readText(iniPath()), original);
}

TEST_F(AppIni, SettingsFileThatIsALinkStaysALink) {
    // The settings live in a synced folder; the program folder holds a link to them.
    std::filesystem::create_directory(path("synced"));
    writeText("synced/Lexarium.Ini", exerciseFile("NbrWords=0\r\n") + "[Application]\r\nLanguage=EN\r\n");
    // The link's target is relative, so it is resolved against the folder holding the link.
    std::filesystem::create_symlink("synced/Lexarium.Ini", iniPath());
    TAppIniFile ini(dir, &kOwner);
    ASSERT_TRUE(ini.LoadExerciseSettings());
    ini.LoadGeneralProperties();
    ini.maxWords = 17;
    ini.language = "DE";
    // After each save the path must still be a link: the new text goes through it into the synced
    // file instead of a plain file taking the link's place.
    for (auto save : {&TAppIniFile::SaveGeneralProperties, &TAppIniFile::SaveExerciseSettings,
                      &TAppIniFile::SaveLanguage}) {
        (ini.*save)();
        EXPECT_TRUE(std::filesystem::is_symlink(iniPath()));
    }
    const std::string saved = readText(path("synced/Lexarium.Ini"));
    EXPECT_NE(saved.find("MaxWords=17\r\n"), std::string::npos);
    EXPECT_NE(saved.find("Language=DE\r\n"), std::string::npos);
    // ShowTable=True is written though the file never held it, so the general save added its keys
    // to the linked file too.
    EXPECT_NE(saved.find("ShowTable=True\r\n"), std::string::npos);
}

TEST_F(AppIni, LanguageFilePath) {
    auto ini = open("");
    // A name that starts with a backslash is relative to the program folder and gets forward
    // slashes; an absolute path, a relative name and an empty name come back as given.
    const std::pair<const char*, std::string> cases[] = {
        {"\\LangFiles\\Eng_Ger\\english_german.lang", dir + "/LangFiles/Eng_Ger/english_german.lang"},
        {"/home/user/words.lang", "/home/user/words.lang"},
        {"relative\\words.lang", "relative\\words.lang"},
        {"", ""},
    };
    for (const auto& [name, expected] : cases) {
        ini->langFileName = name;
        EXPECT_EQ(ini->LangFilePath(), expected) << name;
    }
}

TEST_F(AppIni, AvailableUnitsAndEntryText) {
    auto ini = open("");
    // Duplicates in the list do not matter to IsAvailableUnit. ExerciseWordText writes
    // unit-word-priority and leaves the filler out, as 120-0-9 shows.
    ini->availableUnits = {3, 8, 3};
    EXPECT_TRUE(ini->IsAvailableUnit(8));
    EXPECT_TRUE(ini->IsAvailableUnit(3));
    EXPECT_FALSE(ini->IsAvailableUnit(4));
    EXPECT_EQ(ExerciseWordText({3, 15, 0, 0}), "3-15-0");
    EXPECT_EQ(ExerciseWordText({120, 0, 9, 1}), "120-0-9");
}

TEST_F(AppIni, ShippedSettingsFile) {
    // The shipped settings are copied into the scratch folder so the test never writes to
    // LEX_DATA_DIR.
    writeText("Lexarium.Ini", readText(LEX_DATA_DIR "/Lexarium.Ini"));
    TAppIniFile ini(dir, &kOwner);
    ASSERT_TRUE(ini.iniFound);
    EXPECT_TRUE(ini.LoadExerciseSettings());
    ini.LoadGeneralProperties();
    EXPECT_EQ(ini.LangFilePath(), dir + "/LangFiles/Eng_Ger/english_german.lang");
    EXPECT_EQ(ini.lang1, "English");
    EXPECT_EQ(ini.lang2, "German");
    EXPECT_TRUE(ini.firstLang);
    EXPECT_EQ(ini.maxWords, 300);
    EXPECT_EQ(ini.availableUnits, (intArray{1, 2, 3}));
    EXPECT_TRUE(ini.exerciseWords.empty());
    EXPECT_TRUE(ini.autoPresent && ini.voiceAnswer && ini.letterAnswer && ini.showTable);
    EXPECT_EQ(ini.delayPresent, 4);
    EXPECT_EQ(ini.delayAnswer, 4);
    EXPECT_EQ(ini.voicePresent, 2);
    EXPECT_EQ(ini.language, "EN");
    // The shipped settings choose no interface language: a first start speaks the desktop's.
    EXPECT_FALSE(ini.languageChosen);
}

TEST_F(AppIni, InstalledProgramStartsWithTheShippedSettingsInTheUsersFolders) {
    // An installed program reads shipped files from one folder, keeps its settings file in another
    // and its data in a third.
    DataPlaces places;
    places.portable = false;
    places.shippedFolder = path("share");
    places.settingsFile = path("config/Lexarium.Ini");
    places.userFolder = path("data");
    std::filesystem::create_directories(path("share/LangFiles/Eng_Ger"));
    writeText("share/Lexarium.Ini", readText(LEX_DATA_DIR "/Lexarium.Ini"));
    writeText("share/LangFiles/Eng_Ger/english_german.lang", "words");

    TAppIniFile ini(places, &kOwner);
    ASSERT_TRUE(ini.iniFound);
    EXPECT_EQ(ini.appDir, path("data"));
    EXPECT_EQ(ini.shippedDir, path("share"));
    EXPECT_TRUE(ini.LoadExerciseSettings());
    // The language file is looked for in the user's data folder and holds the text written only
    // into the shipped folder, so building the object brings the shipped language files there.
    EXPECT_EQ(ini.LangFilePath(), path("data/LangFiles/Eng_Ger/english_german.lang"));
    EXPECT_EQ(readText(ini.LangFilePath()), "words");

    // Saving goes to the user's settings file; the shipped copy stays as it was.
    ini.language = "DE";
    ini.SaveLanguage();
    EXPECT_NE(readText(path("config/Lexarium.Ini")).find("Language=DE\r\n"), std::string::npos);
    EXPECT_EQ(readText(path("share/Lexarium.Ini")), readText(LEX_DATA_DIR "/Lexarium.Ini"))
        << "the shipped settings are only read";
}

} // namespace

// This test sits outside the unnamed namespace but uses the same fixture. The defaults are off,
// retention 90 and 20 new pairs a day; saving at the defaults adds none of these keys.
TEST_F(AppIni, LearningByDaysEntersTheFileOnlyOnceItLeavesItsDefaults) {
    auto ini = open("[GeneralProperty]\r\nShowTable=False\r\n");
    ini->LoadGeneralProperties();
    EXPECT_FALSE(ini->scheduleByDays);
    EXPECT_EQ(ini->desiredRetention, 90);
    EXPECT_EQ(ini->newPairsADay, 20);
    ini->SaveGeneralProperties();
    EXPECT_EQ(readText(iniPath()).find("ScheduleByDays"), std::string::npos);

    // Only the keys that changed are added: NewPairsADay stays out while it is still 20.
    ini->scheduleByDays = true;
    ini->desiredRetention = 85;
    ini->SaveGeneralProperties();
    EXPECT_NE(readText(iniPath()).find("ScheduleByDays=True\r\nDesiredRetention=85\r\n"), std::string::npos);
    EXPECT_EQ(readText(iniPath()).find("NewPairsADay"), std::string::npos);

    // Back at the defaults, the keys once written keep the choice.
    ini->scheduleByDays = false;
    ini->desiredRetention = 90;
    ini->SaveGeneralProperties();
    EXPECT_NE(readText(iniPath()).find("ScheduleByDays=False\r\nDesiredRetention=90\r\n"), std::string::npos);

    // Out-of-range values are bounded on load: retention 99 becomes 97, and a negative count of
    // new pairs becomes 0.
    auto damaged =
        open("[GeneralProperty]\r\nScheduleByDays=True\r\nDesiredRetention=99\r\nNewPairsADay=-3\r\n");
    damaged->LoadGeneralProperties();
    EXPECT_TRUE(damaged->scheduleByDays);
    EXPECT_EQ(damaged->desiredRetention, 97);
    EXPECT_EQ(damaged->newPairsADay, 0);
}

// The comparison of typed answers and the way of practising: read with their defaults, written
// only once they leave them, read back at the next start; a mode this program does not know is
// the classic card.
TEST_F(AppIni, AnswerComparisonAndPracticeModeEnterTheFileOnlyOnceTheyLeaveTheirDefaults) {
    // Defaults: case and accents count, punctuation is ignored, practice mode is 0; none of the
    // four keys appear after a save at those values.
    auto ini = open("[GeneralProperty]\r\nShowTable=False\r\n");
    ini->LoadGeneralProperties();
    EXPECT_FALSE(ini->ignoreCase);
    EXPECT_FALSE(ini->ignoreAccents);
    EXPECT_TRUE(ini->ignorePunctuation);
    EXPECT_EQ(ini->practiceMode, 0);
    ini->SaveGeneralProperties();
    for (const char* key : {"IgnoreCase", "IgnoreAccents", "IgnorePunctuation", "PracticeMode"})
        EXPECT_EQ(readText(iniPath()).find(key), std::string::npos) << key;

    // Only the three changed settings are written; IgnoreCase, still at its default, stays out of
    // the file even after a new object reads it back.
    ini->ignoreAccents = true;
    ini->ignorePunctuation = false;
    ini->practiceMode = 2;
    ini->SaveGeneralProperties();
    auto again = std::make_unique<TAppIniFile>(dir, &kOwner);
    again->LoadGeneralProperties();
    EXPECT_FALSE(again->ignoreCase);
    EXPECT_TRUE(again->ignoreAccents);
    EXPECT_FALSE(again->ignorePunctuation);
    EXPECT_EQ(again->practiceMode, 2);
    EXPECT_EQ(readText(iniPath()).find("IgnoreCase"), std::string::npos);

    // 4 and -1 lie outside the known modes and typed is no number; all three read as mode 0.
    for (const char* mode : {"4", "-1", "typed"}) {
        auto strange = open(std::string("[GeneralProperty]\r\nPracticeMode=") + mode + "\r\n");
        strange->LoadGeneralProperties();
        EXPECT_EQ(strange->practiceMode, 0) << mode;
    }
}

// Reduced motion follows the desktop's wish until the learner chooses, and the wish is never
// written down as a choice: the setting goes on following the desktop.
TEST_F(AppIni, ReducedMotionFollowsTheDesktopUntilTheLearnerChooses) {
    auto ini = open("[GeneralProperty]\r\nShowTable=False\r\n");
    ini->LoadGeneralProperties();
    // Not yet chosen, the setting takes the desktop's wish, a save keeps the key out, and the next
    // call follows the desktop again.
    ini->TakeDesktopMotion(true);
    EXPECT_TRUE(ini->reduceMotion);
    ini->SaveGeneralProperties();
    EXPECT_EQ(readText(iniPath()).find("ReduceMotion"), std::string::npos);
    ini->TakeDesktopMotion(false);
    EXPECT_FALSE(ini->reduceMotion);

    // Chosen against the desktop, the choice is kept and stored.
    ini->TakeDesktopMotion(true);
    ini->reduceMotion = false;
    ini->SaveGeneralProperties();
    EXPECT_NE(readText(iniPath()).find("ReduceMotion=False"), std::string::npos);
    auto again = std::make_unique<TAppIniFile>(dir, &kOwner);
    again->LoadGeneralProperties();
    again->TakeDesktopMotion(true);
    EXPECT_FALSE(again->reduceMotion);
}

TEST_F(AppIni, SpeechCacheSizeEntersTheFileOnlyOnceItLeavesItsDefault) {
    const std::string classic = "[GeneralProperty]\r\nShowTable=False\r\n";
    auto ini = open(classic);
    ini->LoadGeneralProperties();
    EXPECT_EQ(ini->speechCacheMB, 500);
    ini->SaveGeneralProperties();
    EXPECT_EQ(readText(iniPath()).find("SpeechCacheMB"), std::string::npos);

    ini->speechCacheMB = 120;
    ini->SaveGeneralProperties();
    EXPECT_NE(readText(iniPath()).find("SpeechCacheMB=120\r\n"), std::string::npos);
    // Back at the default, the key once written keeps the choice.
    ini->speechCacheMB = 500;
    ini->SaveGeneralProperties();
    EXPECT_NE(readText(iniPath()).find("SpeechCacheMB=500\r\n"), std::string::npos);

    // Stored values are bounded to 1 through 1'000'000: 0 and -5 give 1, 5000000 gives the
    // maximum, and text that is no number gives the default 500.
    const struct {
        const char* stored;
        int32_t loaded;
    } cases[] = {{"250", 250}, {"0", 1}, {"-5", 1}, {"5000000", 1'000'000}, {"lots", 500}};
    for (const auto& c : cases) {
        auto stored = open(classic + "SpeechCacheMB=" + c.stored + "\r\n");
        stored->LoadGeneralProperties();
        EXPECT_EQ(stored->speechCacheMB, c.loaded) << c.stored;
    }
}

TEST_F(AppIni, ThePaceOfTheLettersEntersTheFileOnlyOnceItLeavesItsDefault) {
    const std::string classic = "[GeneralProperty]\r\nLetterAnswer=True\r\n";
    auto ini = open(classic);
    ini->LoadGeneralProperties();
    EXPECT_EQ(ini->msPerLetter, 500);
    ini->SaveGeneralProperties();
    EXPECT_EQ(readText(iniPath()).find("MsPerLetter"), std::string::npos);

    ini->msPerLetter = 200;
    ini->SaveGeneralProperties();
    EXPECT_NE(readText(iniPath()).find("MsPerLetter=200\r\n"), std::string::npos);
    // Back at the default, the key once written keeps the choice.
    ini->msPerLetter = 500;
    ini->SaveGeneralProperties();
    EXPECT_NE(readText(iniPath()).find("MsPerLetter=500\r\n"), std::string::npos);

    // Bounds are 50 to 1000 ms: 0 and -5 give 50, 60000 gives 1000, and slow falls back to the
    // default 500.
    const struct {
        const char* stored;
        int32_t loaded;
    } cases[] = {{"150", 150}, {"0", 50}, {"-5", 50}, {"60000", 1000}, {"slow", 500}};
    for (const auto& c : cases) {
        auto stored = open(classic + "MsPerLetter=" + c.stored + "\r\n");
        stored->LoadGeneralProperties();
        EXPECT_EQ(stored->msPerLetter, c.loaded) << c.stored;
    }
}

// The folder of the last word list taken in or put out is kept from one start to the next; a
// classic file stays as it was until there is one.
TEST_F(AppIni, TheExchangeFolderIsRememberedAcrossStartsOnceThereIsOne) {
    const std::string classic = "[GeneralProperty]\r\nShowTable=False\r\n";
    auto ini = open(classic);
    ini->LoadGeneralProperties();
    EXPECT_EQ(ini->exchangeFolder, "");
    ini->SaveGeneralProperties();
    EXPECT_EQ(readText(iniPath()).find("ExchangeFolder"), std::string::npos);

    // A path with a space and non-ASCII letters must come back unchanged through the file.
    const std::string folder = "/home/learner/Wörter lists";
    ini->exchangeFolder = folder;
    ini->SaveGeneralProperties();
    auto nextStart = std::make_unique<TAppIniFile>(dir, &kOwner);
    nextStart->LoadGeneralProperties();
    EXPECT_EQ(nextStart->exchangeFolder, folder);
}

// Read-only settings are read and used; their changes last for the run, and no write is tried,
// so no refused write is raised at every change. (Root may write any file: the seam stands for a
// read-only file.)
TEST_F(AppIni, ReadOnlySettingsAreUsedAndNeverWritten) {
    const std::string text = exerciseFile("NbrWords=0\r\n") + "[Application]\r\nLanguage=EN\r\n";
    writeText("Lexarium.Ini", text);
    // The refusal is on only while the object is built: writability is settled then, so the saves
    // after it still write nothing.
    DataPlacesTesting::RefuseWrites(true);
    TAppIniFile ini(dir, &kOwner);
    DataPlacesTesting::RefuseWrites(false);
    ASSERT_TRUE(ini.iniFound);
    EXPECT_FALSE(ini.settingsWritable);
    ASSERT_TRUE(ini.LoadExerciseSettings());
    ini.LoadGeneralProperties();
    ini.maxWords = 20;
    ini.delayPresent = 7;
    ini.language = "DE";
    EXPECT_NO_THROW(ini.SaveGeneralProperties());
    EXPECT_NO_THROW(ini.SaveExerciseSettings());
    EXPECT_NO_THROW(ini.SaveLanguage());
    EXPECT_EQ(readText(iniPath()), text);
    // The change lives in the in-memory settings: reading MaxWords through iniFile gives 20 though
    // the disk still holds 300.
    EXPECT_EQ(ini.iniFile->ReadInteger("Exercise", "MaxWords", 0), 20) << "the run goes on with the change";

    // Built without the refusal, the same file counts as writable.
    TAppIniFile writable(dir, &kOwner);
    EXPECT_TRUE(writable.settingsWritable);
}
