// SPDX-License-Identifier: GPL-3.0-or-later
// Saves of a language file and of the settings that the disk refuses: a write that breaks off
// after every possible number of bytes (through the fault seam of the file utilities, and at a
// few places through the system's own file size limit), a folder that is gone, a folder where the
// file should be. Each must report the failure (false, or exactly "Unable to write to <path>"),
// leave the old file byte for byte as it was, and leave no temporary file behind. The breaks run
// twice: once where the file is replaced by a new one, once where the folder takes no new file
// and the file is rewritten in place. A folder that takes no writes at all still lets a writable
// file be saved. The figures are printed for the record.
#include "AppIniFile.h"
#include "ConfigTestFiles.h"
#include "Errors.h"
#include "LangFHandler.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const int kOwner = 0;
const std::string kShippedLangFile = LEX_DATA_DIR "/LangFiles/Eng_Ger/english_german.lang";

// The system refuses to let this process write files beyond the limit (EFBIG), as long as the
// object lives; the signal that would end the process is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        savedSignal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, savedSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    sighandler_t savedSignal = SIG_DFL;
};

// The settings saves, each with the change that gives it something to write.
struct SettingsSave {
    const char* name;
    std::function<void(TAppIniFile&)> change;
    void (TAppIniFile::*save)();
};

const std::vector<SettingsSave>& settingsSaves() {
    static const std::vector<SettingsSave> all = {
        {"SaveGeneralProperties", [](TAppIniFile& i) { i.autoPresent = !i.autoPresent; },
         &TAppIniFile::SaveGeneralProperties},
        {"SaveExerciseSettings",
         [](TAppIniFile& i) {
             i.maxWords = 120;
             i.exerciseWords = {{1, 0, 0, 0}, {2, 3, 4, 0}};
         },
         &TAppIniFile::SaveExerciseSettings},
        {"SaveLanguage", [](TAppIniFile& i) { i.language = "DE"; }, &TAppIniFile::SaveLanguage},
    };
    return all;
}

class SaveFault : public ScratchDirTest {
protected:
    std::vector<std::string> namesIn(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The shipped language file under the name in the folder, and a handler that holds it with a
    // change not yet saved; gives the bytes the save will write.
    std::string changedLangFile(TLangFHandler& h, const std::string& name) {
        const std::string old = readText(kShippedLangFile);
        EXPECT_FALSE(old.empty());
        writeText(name, old);
        EXPECT_TRUE(h.load(path(name)));
        h.getLesson(1)->getPair(0)->word1 = "the home";
        h.getLesson(2)->newPair(-1)->word1 = "the cellar";
        const std::string expected = path("expected.lang");
        EXPECT_TRUE(h.save(expected));
        const std::string image = readText(expected);
        fs::remove(expected);
        return image;
    }

    // Settings loaded from the shipped file in the folder (created when missing).
    std::unique_ptr<TAppIniFile> openSettings(const std::string& folder) {
        fs::create_directories(folder);
        {
            std::ofstream out(folder + "/Lexarium.Ini", std::ios::binary);
            out << readText(LEX_DATA_DIR "/Lexarium.Ini");
        }
        auto ini = std::make_unique<TAppIniFile>(folder, &kOwner);
        EXPECT_TRUE(ini->iniFound);
        EXPECT_TRUE(ini->LoadExerciseSettings());
        ini->LoadGeneralProperties();
        return ini;
    }

    // The save's exception text, or "no exception".
    static std::string refusal(TAppIniFile& ini, void (TAppIniFile::*save)()) {
        try {
            (ini.*save)();
        } catch (const EIniFileException& e) {
            return e.what();
        }
        return "no exception";
    }
};

// How the save reaches the disk: a new file renamed over the old one, or, where the folder takes
// no new file, the old file rewritten in place.
struct SaveWay {
    const char* name;
    bool folderTakesNewFiles;
};
const SaveWay kSaveWays[] = {{"replaced", true}, {"rewritten in place", false}};

TEST_F(SaveFault, LanguageFileSaveBrokenOffAfterEveryByte) {
    for (const SaveWay& way : kSaveWays) {
        const std::string file = path("words.lang");
        TLangFHandler h;
        const std::string image = changedLangFile(h, "words.lang");
        const std::string old = readText(file);
        ASSERT_NE(image, old);

        FileUtilTesting::RefuseNewFiles(!way.folderTakesNewFiles);
        size_t refused = 0;
        for (size_t limit = 0; limit < image.size(); ++limit) {
            FileUtilTesting::FailWritesAfter((long long)limit);
            const bool saved = h.save(file);
            FileUtilTesting::FailWritesAfter(-1);
            EXPECT_FALSE(saved) << way.name << " " << limit;
            ASSERT_EQ(readText(file), old) << way.name << " broken off after " << limit << " bytes";
            ASSERT_EQ(namesIn(dir), std::vector<std::string>{"words.lang"}) << way.name << " " << limit;
            refused += saved ? 0 : 1;
        }
        // Room for the whole file: it is written.
        FileUtilTesting::FailWritesAfter((long long)image.size());
        EXPECT_TRUE(h.save(file)) << way.name;
        FileUtilTesting::FailWritesAfter(-1);
        FileUtilTesting::RefuseNewFiles(false);
        EXPECT_EQ(readText(file), image) << way.name;
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"words.lang"}) << way.name;
        std::cout << "[save faults] language file " << way.name << " (" << old.size() << " bytes replaced by "
                  << image.size() << "): broken off after each of 0.." << image.size() - 1
                  << " bytes: " << refused
                  << " saves refused, the old file intact and no temporary file left every time\n";
    }
}

TEST_F(SaveFault, SettingsSavesBrokenOffAfterEveryByte) {
    for (const SaveWay& way : kSaveWays) {
        for (const SettingsSave& s : settingsSaves()) {
            // The image this save writes, made in a folder of its own.
            auto reference = openSettings(path("expected"));
            s.change(*reference);
            ((*reference).*s.save)();
            const std::string image = readText(path("expected/Lexarium.Ini"));
            fs::remove_all(path("expected"));

            auto ini = openSettings(dir);
            const std::string file = path("Lexarium.Ini");
            const std::string old = readText(file);
            ASSERT_NE(image, old) << s.name;
            s.change(*ini);
            FileUtilTesting::RefuseNewFiles(!way.folderTakesNewFiles);
            size_t refused = 0;
            for (size_t limit = 0; limit < image.size(); ++limit) {
                FileUtilTesting::FailWritesAfter((long long)limit);
                const std::string message = refusal(*ini, s.save);
                FileUtilTesting::FailWritesAfter(-1);
                ASSERT_EQ(message, "Unable to write to " + file)
                    << way.name << " " << s.name << " broken off after " << limit;
                ASSERT_EQ(readText(file), old) << way.name << " " << s.name << " broken off after " << limit;
                ASSERT_EQ(namesIn(dir), std::vector<std::string>{"Lexarium.Ini"})
                    << way.name << " " << s.name << " " << limit;
                ++refused;
            }
            // The change is still pending and reaches the disk once it takes the whole file.
            FileUtilTesting::FailWritesAfter((long long)image.size());
            EXPECT_EQ(refusal(*ini, s.save), "no exception") << way.name << " " << s.name;
            FileUtilTesting::FailWritesAfter(-1);
            FileUtilTesting::RefuseNewFiles(false);
            EXPECT_EQ(readText(file), image) << way.name << " " << s.name;
            std::cout << "[save faults] settings " << way.name << ", " << s.name << " (" << old.size()
                      << " bytes replaced by " << image.size() << "): broken off after each of 0.."
                      << image.size() - 1 << " bytes: " << refused
                      << " times \"Unable to write to <path>\", the old file intact and no temporary file "
                         "left\n";
        }
    }
}

TEST_F(SaveFault, SystemFileSizeLimitStopsTheWriteHalfway) {
    const auto halfway = [](size_t size) { return std::vector<size_t>{0, 1, size / 2, size - 1}; };

    const std::string langFile = path("words.lang");
    TLangFHandler h;
    const std::string langImage = changedLangFile(h, "words.lang");
    const std::string oldLang = readText(langFile);
    for (size_t limit : halfway(langImage.size())) {
        bool saved = true;
        {
            const FileSizeLimit fileSizeLimit(limit);
            saved = h.save(langFile);
        }
        EXPECT_FALSE(saved) << limit;
        EXPECT_EQ(readText(langFile), oldLang) << limit;
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"words.lang"}) << limit;
    }
    EXPECT_TRUE(h.save(langFile));
    EXPECT_EQ(readText(langFile), langImage);

    auto reference = openSettings(path("expected"));
    reference->maxWords = 42;
    reference->SaveExerciseSettings();
    const size_t iniSize = readText(path("expected/Lexarium.Ini")).size();
    auto ini = openSettings(path("program"));
    const std::string iniFile = path("program/Lexarium.Ini");
    const std::string oldIni = readText(iniFile);
    ini->maxWords = 42;
    for (size_t limit : halfway(iniSize)) {
        std::string message;
        {
            const FileSizeLimit fileSizeLimit(limit);
            message = refusal(*ini, &TAppIniFile::SaveExerciseSettings);
        }
        EXPECT_EQ(message, "Unable to write to " + iniFile) << limit;
        EXPECT_EQ(readText(iniFile), oldIni) << limit;
        EXPECT_EQ(namesIn(path("program")), std::vector<std::string>{"Lexarium.Ini"}) << limit;
    }
    EXPECT_EQ(refusal(*ini, &TAppIniFile::SaveExerciseSettings), "no exception");
    EXPECT_EQ(readText(iniFile).size(), iniSize);

    const std::vector<size_t> langLimits = halfway(langImage.size());
    const std::vector<size_t> iniLimits = halfway(iniSize);
    std::cout << "[save faults] system file size limit (EFBIG): language file of " << langImage.size()
              << " bytes stopped after " << langLimits[0] << ", " << langLimits[1] << ", " << langLimits[2]
              << ", " << langLimits[3] << " bytes, settings of " << iniSize << " bytes after " << iniLimits[0]
              << ", " << iniLimits[1] << ", " << iniLimits[2] << ", " << iniLimits[3]
              << " bytes: every save refused, the old files intact\n";
}

TEST_F(SaveFault, FolderThatIsGoneOrAFolderInTheFilesPlace) {
    // The language file's folder is gone: nothing is created anywhere.
    TLangFHandler h;
    changedLangFile(h, "words.lang");
    EXPECT_FALSE(h.save(path("gone/words.lang")));
    EXPECT_FALSE(fs::exists(path("gone")));

    // A folder stands where the language file should be: it stays as it was.
    fs::create_directory(path("folder.lang"));
    writeText("folder.lang/inside.txt", "kept");
    EXPECT_FALSE(h.save(path("folder.lang")));
    EXPECT_EQ(readText(path("folder.lang/inside.txt")), "kept");
    EXPECT_EQ(namesIn(path("folder.lang")), std::vector<std::string>{"inside.txt"});

    // The program folder is moved away while the program runs: every settings save is refused
    // with the path it was opened with, and the folder is not made again.
    auto ini = openSettings(path("program"));
    const std::string old = readText(path("program/Lexarium.Ini"));
    fs::rename(path("program"), path("moved"));
    for (const SettingsSave& s : settingsSaves()) {
        s.change(*ini);
        EXPECT_EQ(refusal(*ini, s.save), "Unable to write to " + path("program/Lexarium.Ini")) << s.name;
    }
    EXPECT_FALSE(fs::exists(path("program")));
    EXPECT_EQ(readText(path("moved/Lexarium.Ini")), old);
    EXPECT_EQ(namesIn(path("moved")), std::vector<std::string>{"Lexarium.Ini"});
}

TEST_F(SaveFault, FolderThatTakesNoWritesStillSavesAWritableFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root; the seam that refuses new files covers the folder";
    TLangFHandler h;
    const std::string langImage = changedLangFile(h, "words.lang");
    auto ini = openSettings(path("program"));

    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(path("program"), fs::perms::owner_read | fs::perms::owner_exec);
    const bool saved = h.save(path("words.lang"));
    std::vector<std::string> messages;
    for (const SettingsSave& s : settingsSaves()) {
        s.change(*ini);
        messages.push_back(refusal(*ini, s.save));
    }
    fs::permissions(path("program"), fs::perms::owner_all);
    fs::permissions(dir, fs::perms::owner_all);

    EXPECT_TRUE(saved);
    EXPECT_EQ(readText(path("words.lang")), langImage);
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"program", "words.lang"}));
    for (const std::string& message : messages)
        EXPECT_EQ(message, "no exception");
    const std::string settings = readText(path("program/Lexarium.Ini"));
    EXPECT_NE(settings.find("MaxWords=120\r\n"), std::string::npos);
    EXPECT_NE(settings.find("Language=DE\r\n"), std::string::npos);
    EXPECT_EQ(namesIn(path("program")), std::vector<std::string>{"Lexarium.Ini"});
}

} // namespace
