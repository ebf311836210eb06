// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataPlaces.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The first two cases show that an unset variable and an empty one give the same defaults below
// HOME. The last case shows that a relative HOME such as "home/ann" counts as no home. Without a
// home, only an absolute XDG variable yields a folder; each of the others comes back as an empty
// string.
TEST(DataPlaces, UserFoldersFollowTheXdgRules) {
    struct Case {
        std::optional<std::string> home, config, data, cache;
        std::string expectedConfig, expectedData, expectedCache;
    };
    const std::vector<Case> cases = {
        // The defaults below the home folder.
        {"/home/ann", std::nullopt, std::nullopt, std::nullopt, "/home/ann/.config/Lexarium",
         "/home/ann/.local/share/Lexarium", "/home/ann/.cache/Lexarium"},
        {"/home/ann", "", "", "", "/home/ann/.config/Lexarium", "/home/ann/.local/share/Lexarium",
         "/home/ann/.cache/Lexarium"},
        // Absolute paths are taken as they are.
        {"/home/ann", "/cfg", "/srv/data", "/tmp/c", "/cfg/Lexarium", "/srv/data/Lexarium",
         "/tmp/c/Lexarium"},
        // A relative path would depend on the folder the program runs in: it is ignored.
        {"/home/ann", "cfg", "./data", "cache", "/home/ann/.config/Lexarium",
         "/home/ann/.local/share/Lexarium", "/home/ann/.cache/Lexarium"},
        // Without a usable home only absolute variables name a place.
        {std::nullopt, "/cfg", std::nullopt, "", "/cfg/Lexarium", "", ""},
        {"home/ann", std::nullopt, "/d", std::nullopt, "", "/d/Lexarium", ""},
    };
    // The four EnvironmentVariable objects are made inside the loop body, so each case has its own
    // set and no case inherits the previous case's settings.
    for (const Case& c : cases) {
        EnvironmentVariable home("HOME", c.home), config("XDG_CONFIG_HOME", c.config),
            data("XDG_DATA_HOME", c.data), cache("XDG_CACHE_HOME", c.cache);
        // Unset values print as "(no home)" or "-" so a failing expectation names its case; an
        // empty value prints as nothing between two spaces.
        const std::string label = c.home.value_or("(no home)") + " " + c.config.value_or("-") + " " +
                                  c.data.value_or("-") + " " + c.cache.value_or("-");
        EXPECT_EQ(ConfigFolder(), c.expectedConfig) << label;
        EXPECT_EQ(DataFolder(), c.expectedData) << label;
        EXPECT_EQ(CacheFolder(), c.expectedCache) << label;
    }
}

// Every test gets a fresh temporary root, with the XDG config, data and cache variables pointing
// below root/home. Whether root/home exists after a call therefore tells whether anything was
// written to the user's folders.
class Places : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer that
        // std::string::data() gives. A null result means no folder was made, and the test stops
        // there.
        std::string pattern = (fs::temp_directory_path() / "lexplaces-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        config.emplace("XDG_CONFIG_HOME", root + "/home/config");
        data.emplace("XDG_DATA_HOME", root + "/home/data");
        cache.emplace("XDG_CACHE_HOME", root + "/home/cache");
    }
    // The variables are ended before the tree goes. remove_all also removes files a test made
    // read-only, since on POSIX deleting a file depends on its folder's permissions.
    void TearDown() override {
        config.reset();
        data.reset();
        cache.reset();
        fs::remove_all(root);
    }

    // Missing parent folders are made first. Binary mode keeps "\r\n" exactly as given, so
    // settings copied later compare byte for byte.
    void write(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Returns the whole file as bytes; a missing file yields an empty string because the stream
    // fails at once.
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // An install below root/usr: the program in bin, its data in share/lexarium.
    DataPlaces install() {
        write(root + "/usr/share/lexarium/Lexarium.Ini", "[Application]\r\nLanguage=EN\r\n");
        write(root + "/usr/share/lexarium/LangFiles/Eng_Ger/english_german.lang", "shipped lang");
        write(root + "/usr/share/lexarium/LangFiles/Eng_Ger/de_haus.wav", "shipped wave");
        fs::create_directories(root + "/usr/bin");
        // PlacesForProgram gets the bin folder, and the tests expect it to find the shipped files
        // in root/usr/share/lexarium.
        return PlacesForProgram(root + "/usr/bin");
    }

    std::string root;
    // Held in optionals so SetUp can construct them once root is known, and TearDown can end them
    // before root is removed.
    std::optional<EnvironmentVariable> config, data, cache;
};

// A settings file beside the program makes it portable. Settings, user files and shipped files all
// come from the program folder, the cache goes to its cache subfolder, and ProvideUserFiles
// succeeds without creating root/home.
TEST_F(Places, ProgramFolderWithItsSettingsIsPortable) {
    write(root + "/prog/Lexarium.Ini", "[Application]\r\n");
    // A share folder beside it changes nothing: the settings beside the program decide.
    fs::create_directories(root + "/share/lexarium");
    const DataPlaces places = PlacesForProgram(root + "/prog");
    EXPECT_TRUE(places.portable);
    EXPECT_EQ(places.programFolder, root + "/prog");
    EXPECT_EQ(places.settingsFile, root + "/prog/Lexarium.Ini");
    EXPECT_EQ(places.userFolder, root + "/prog");
    EXPECT_EQ(places.shippedFolder, root + "/prog");
    EXPECT_EQ(places.cacheFolder, root + "/prog/cache") << "a portable copy keeps its spoken words too";
    EXPECT_TRUE(ProvideUserFiles(places));
    EXPECT_FALSE(fs::exists(root + "/home")) << "a portable copy writes nothing to the user's folders";
}

// Without settings beside the program, the user's places are the XDG folders with a Lexarium
// subfolder. The shipped files are read from share/lexarium beside the bin folder.
TEST_F(Places, InstalledProgramKeepsTheUsersFilesInTheXdgFoldersAndReadsTheInstall) {
    const DataPlaces places = install();
    EXPECT_FALSE(places.portable);
    EXPECT_EQ(places.programFolder, root + "/usr/bin");
    EXPECT_EQ(places.settingsFile, root + "/home/config/Lexarium/Lexarium.Ini");
    EXPECT_EQ(places.userFolder, root + "/home/data/Lexarium");
    EXPECT_EQ(places.shippedFolder, root + "/usr/share/lexarium");
    EXPECT_EQ(places.cacheFolder, root + "/home/cache/Lexarium");
}

// Data files without settings make the program folder the shipped folder, but the program is not
// portable: its settings still go to the XDG config folder.
TEST_F(Places, ProgramFolderWithItsDataButNoSettingsReadsItsOwnData) {
    write(root + "/prog/Text.Db", "texts");
    const DataPlaces places = PlacesForProgram(root + "/prog");
    EXPECT_FALSE(places.portable);
    EXPECT_EQ(places.shippedFolder, root + "/prog");
    EXPECT_EQ(places.settingsFile, root + "/home/config/Lexarium/Lexarium.Ini");
}

// With HOME and XDG_DATA_HOME both unset there is no user data folder. settingsFile is empty even
// though the fixture set XDG_CONFIG_HOME, and ProvideUserFiles reports success while creating
// nothing.
TEST_F(Places, WithoutAUserDataFolderTheSettingsAreMissing) {
    EnvironmentVariable home("HOME", std::nullopt), noData("XDG_DATA_HOME", std::nullopt);
    const DataPlaces places = install();
    EXPECT_FALSE(places.portable);
    EXPECT_EQ(places.settingsFile, "");
    EXPECT_TRUE(ProvideUserFiles(places));
    EXPECT_FALSE(fs::exists(root + "/home"));
}

TEST_F(Places, FirstStartCopiesWhatIsMissingAndNeverOverTheUsersFiles) {
    const DataPlaces places = install();
    const std::string langFiles = places.userFolder + "/LangFiles/Eng_Ger/";
    write(langFiles + "english_german.lang", "the user's own words");
    // The shipped sample is made read-only for its owner so the copy can be checked for write
    // permission of its own.
    fs::permissions(root + "/usr/share/lexarium/LangFiles/Eng_Ger/de_haus.wav", fs::perms::owner_read,
                    fs::perm_options::replace);

    ASSERT_TRUE(ProvideUserFiles(places));
    EXPECT_EQ(read(places.settingsFile), "[Application]\r\nLanguage=EN\r\n");
    EXPECT_EQ(read(langFiles + "english_german.lang"), "the user's own words");
    EXPECT_EQ(read(langFiles + "de_haus.wav"), "shipped wave");
    EXPECT_NE(fs::status(langFiles + "de_haus.wav").permissions() & fs::perms::owner_write, fs::perms::none)
        << "the user's copy can be changed";

    // Once the settings are there, a sample the user deleted stays deleted and the settings
    // stay as the user left them.
    fs::remove(langFiles + "de_haus.wav");
    // Changing the settings after the first start shows that the second ProvideUserFiles call
    // copies nothing over them and does not restore the deleted sample.
    write(places.settingsFile, "[Application]\r\nLanguage=DE\r\n");
    ASSERT_TRUE(ProvideUserFiles(places));
    EXPECT_FALSE(fs::exists(langFiles + "de_haus.wav"));
    EXPECT_EQ(read(places.settingsFile), "[Application]\r\nLanguage=DE\r\n");
}

// Read-only settings are a portable copy on a write-protected medium or with lost permissions:
// its language files and logs are the user's own and stay where they are, never copied away.
TEST_F(Places, ReadOnlySettingsKeepTheProgramPortableAndCopyNothing) {
    write(root + "/prog/Lexarium.Ini", "[Application]\r\n");
    write(root + "/prog/LangFiles/Mine/my_words.lang", "the user's own words");
    fs::create_directories(root + "/share/lexarium");
    fs::permissions(root + "/prog/Lexarium.Ini", fs::perms::owner_read, fs::perm_options::replace);
    // Root may write any file; the seam makes the file read-only for root as well.
    DataPlacesTesting::RefuseWrites(true);
    const DataPlaces places = PlacesForProgram(root + "/prog");
    const bool writable = CanWrite(places.settingsFile);
    DataPlacesTesting::RefuseWrites(false);

    EXPECT_FALSE(writable);
    EXPECT_TRUE(places.portable);
    EXPECT_EQ(places.settingsFile, root + "/prog/Lexarium.Ini");
    EXPECT_EQ(places.userFolder, root + "/prog");
    EXPECT_EQ(places.shippedFolder, root + "/prog");
    EXPECT_TRUE(ProvideUserFiles(places));
    EXPECT_FALSE(fs::exists(root + "/home")) << "the user's files were copied away";
}

// User language files with no settings beside them leave the program not portable, with its own
// folder as the shipped folder. Having no shipped settings, ProvideUserFiles fails before copying
// anything.
TEST_F(Places, AProgramFolderThatLostItsSettingsHasNothingCopied) {
    write(root + "/prog/LangFiles/Mine/my_words.lang", "the user's own words");
    const DataPlaces places = PlacesForProgram(root + "/prog");
    ASSERT_FALSE(places.portable);
    ASSERT_EQ(places.shippedFolder, root + "/prog");
    EXPECT_FALSE(ProvideUserFiles(places)) << "there are no shipped settings to start with";
    EXPECT_FALSE(fs::exists(root + "/home")) << "the user's files were taken for samples";
}

// CanWrite is true only for a file that exists and may be written; a missing file and any file
// while RefuseWrites(true) is on give false.
TEST_F(Places, CanWriteAnExistingWritableFileOnly) {
    write(root + "/file", "x");
    EXPECT_TRUE(CanWrite(root + "/file"));
    EXPECT_FALSE(CanWrite(root + "/missing"));
    DataPlacesTesting::RefuseWrites(true);
    EXPECT_FALSE(CanWrite(root + "/file"));
    DataPlacesTesting::RefuseWrites(false);
}

// The file at the user folder's path blocks every language-file copy. ProvideUserFiles then
// returns false and writes no settings, and since existing settings stop later copies, their
// absence makes the next start try again.
TEST_F(Places, FailedCopyLeavesTheSettingsOutSoTheNextStartTriesAgain) {
    const DataPlaces places = install();
    // A file where the user's data folder should be: no language file can be copied.
    write(places.userFolder, "in the way");
    EXPECT_FALSE(ProvideUserFiles(places));
    EXPECT_FALSE(fs::exists(places.settingsFile));
}

} // namespace
