// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison a language file asks for itself: read over the general settings key by key,
// stored and taken away again, kept by a save and a load, and absent from a file that never
// chose one, which saves as it always did.
#include "FileAnswerOptions.h"

#include "FileUtil.h"
#include "PracticeFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Builds a header from key/value pairs, in the order given.
TFileHeader HeaderOf(std::initializer_list<std::pair<const char*, const char*>> values) {
    TFileHeader header;
    for (const auto& [key, value] : values)
        header.setValue(key, value);
    return header;
}

struct AppliedCase {
    const char* name;
    TFileHeader header;
    TAnswerOptions expected;
    bool own;
};

TEST(FileAnswerOptions, TheFileSetsWhatItHoldsAndTheGeneralSettingsTheRest) {
    // The three flags are in the order ignoreCase, ignoreAccents, ignorePunctuation, as the cases
    // below show. The general settings turn all three on.
    const TAnswerOptions general{true, true, true};
    // Keys are matched in any letter case, and "False" in any case counts. An unknown value is
    // ignored and does not make the options the file's own. A key that repeats the general value
    // still does.
    const AppliedCase cases[] = {
        {"no keys", HeaderOf({{"Voice1", "es"}}), general, false},
        {"accents count", HeaderOf({{"IgnoreAccents", "False"}}), {true, false, true}, true},
        {"any case of the words",
         HeaderOf({{"ignorecase", "FALSE"}, {"IgnorePunctuation", "false"}}),
         {false, true, false},
         true},
        {"true stays true", HeaderOf({{"IgnoreCase", "True"}}), general, true},
        {"an unknown value leaves the general one", HeaderOf({{"IgnoreAccents", "no"}}), general, false},
    };
    for (const AppliedCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileAnswerOptions::Applied(c.header, general), c.expected);
        EXPECT_EQ(FileAnswerOptions::Own(c.header, general).has_value(), c.own);
    }
}

TEST(FileAnswerOptions, StoringSetsAllThreeAndNoneTakesThemAway) {
    TFileHeader header = HeaderOf({{"Voice2", "ru"}});
    // Store writes all three keys as "True" or "False".
    FileAnswerOptions::Store(header, TAnswerOptions{false, false, true});
    EXPECT_EQ(header.value("IgnoreCase"), "False");
    EXPECT_EQ(header.value("IgnoreAccents"), "False");
    EXPECT_EQ(header.value("IgnorePunctuation"), "True");
    // Own returns the file's values no matter what the general settings are.
    EXPECT_EQ(FileAnswerOptions::Own(header, TAnswerOptions{true, true, false}),
              (TAnswerOptions{false, false, true}));
    FileAnswerOptions::Store(header, std::nullopt);
    // Storing nothing removes the three keys and leaves every other key as it was.
    EXPECT_EQ(header.items(), HeaderOf({{"Voice2", "ru"}}).items());
}

TEST(FileAnswerOptions, AFileKeepsItsOwnComparisonAndOneWithoutItSavesAsBefore) {
    const std::string path = (std::filesystem::path(testing::TempDir()) / "practice-options.lang").string();
    TLangFHandler file = FileOf({{1, {{"café", "Kaffee"}}}});
    file.setLanguages("Français", "Deutsch");
    ASSERT_TRUE(file.save(path));
    // Saving, loading and saving again must give the same bytes while the file has chosen no
    // options.
    const byteArray before = ReadFileBytes(path);
    TLangFHandler plain;
    ASSERT_TRUE(plain.load(path));
    EXPECT_FALSE(FileAnswerOptions::Own(plain.fileHeader, {}).has_value());
    ASSERT_TRUE(plain.save(path));
    EXPECT_EQ(ReadFileBytes(path), before);

    FileAnswerOptions::Store(plain.fileHeader, TAnswerOptions{true, false, true});
    // Once options are stored, they survive a save and a load, and the words come through
    // unchanged.
    ASSERT_TRUE(plain.save(path));
    TLangFHandler back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(FileAnswerOptions::Own(back.fileHeader, {}), (TAnswerOptions{true, false, true}));
    EXPECT_EQ(back.getLesson(1)->getPair(0)->word1, "café");
}

} // namespace
