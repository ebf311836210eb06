// SPDX-License-Identifier: GPL-3.0-or-later
// The conflict copies of file-sync tools: every shape of name they make is found beside its file,
// names that only look alike are not, and a copy moved away is never lost.
#include "ConflictCopies.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A file name, and whether it counts as a conflict copy of Words.lang.
struct NameCase {
    const char* name;
    bool isCopy;
};

class ConflictNames : public testing::TestWithParam<NameCase> {};

// Each case runs as a test of its own, with the name in the failure message.
TEST_P(ConflictNames, OfWordsLang) {
    EXPECT_EQ(ConflictCopies::IsCopyOf(GetParam().name, "Words.lang"), GetParam().isCopy) << GetParam().name;
}

// Copies keep the file's stem and end with its extension. Between them sits a .sync-conflict- mark
// with two digit groups and a suffix, a parenthesised conflicted copy note with an optional owner
// and a (n) counter, a .conflict or .conflict- mark, or (conflict) with an optional number. The
// stem must match exactly, case included, with a space before the parenthesis. A longer stem,
// another case, another or a trailing extension, digits split by extra dashes, and a missing
// suffix all fail.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ConflictNames,
    testing::Values(NameCase{"Words.sync-conflict-20261216-053012-ABCDEF1.lang", true},
                    NameCase{"Words (conflicted copy 2026-12-16 053012).lang", true},
                    NameCase{"Words (conflicted copy 2026-12-16 053012) (2).lang", true},
                    NameCase{"Words (Anna's conflicted copy 2026-12-16).lang", true},
                    NameCase{"Words (Anna\xE2\x80\x99s conflicted copy 2026-12-16).lang", true},
                    NameCase{"Words (Anna's conflicted copy 2026-12-16) (1).lang", true},
                    NameCase{"Words.conflict.lang", true}, NameCase{"Words.conflict-laptop.lang", true},
                    NameCase{"Words (conflict).lang", true}, NameCase{"Words (conflict 2).lang", true},
                    // Near misses: another file, another extension, a mark without its parts.
                    NameCase{"Words.lang", false},
                    NameCase{"Wordsmith.sync-conflict-20261216-053012-ABCDEF1.lang", false},
                    NameCase{"Other.sync-conflict-20261216-053012-ABCDEF1.lang", false},
                    NameCase{"Words.sync-conflict-20261216-053012-ABCDEF1.lexlog", false},
                    NameCase{"Words.sync-conflict-20261216-053012-ABCDEF1.lang.tmp", false},
                    NameCase{"Words.sync-conflict-2026-12-16-053012-ABCDEF1.lang", false},
                    NameCase{"Words.sync-conflict-20261216-053012.lang", false},
                    NameCase{"Words (conflicted copy 2026-12-16 053012).lang.part", false},
                    NameCase{"Words(conflict).lang", false}, NameCase{"Words (conflict.lang", false},
                    NameCase{"Words (copy).lang", false}, NameCase{"Words (2).lang", false},
                    NameCase{"Words conflict.lang", false}, NameCase{"Wordsconflict.lang", false},
                    NameCase{"Words.lang.conflict", false}, NameCase{"words.conflict.lang", false}));

// The extension of the given file decides: a .lexlog copy belongs to the .lexlog file and not to
// the .lang file of the same stem, and stems with spaces work too.
TEST(ConflictNamesTest, TheLogsCopiesAreItsOwn) {
    EXPECT_TRUE(
        ConflictCopies::IsCopyOf("Words.sync-conflict-20261216-053012-ABCDEF1.lexlog", "Words.lexlog"));
    EXPECT_TRUE(
        ConflictCopies::IsCopyOf("Eng Ger (conflicted copy 2026-12-16 053012).lexlog", "Eng Ger.lexlog"));
    EXPECT_FALSE(
        ConflictCopies::IsCopyOf("Words.sync-conflict-20261216-053012-ABCDEF1.lang", "Words.lexlog"));
}

// Each test gets a fresh folder from mkdtemp under the system temp directory, removed afterwards
// with all it holds.
class ConflictFolder : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lexconflict-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writes the content in binary mode and returns the full path, the form the ConflictCopies
    // calls take and return.
    std::string make(const std::string& name, const std::string& content) {
        std::ofstream(dir / name, std::ios::binary) << content;
        return (dir / name).string();
    }
    static std::string contentOf(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
};

// Of lists only the regular files beside the file that are its copies, leaving out another stem,
// another extension and a folder with a copy's name. The expected order is the byte order of the
// full paths, where the space after Words sorts before the dot. A folder that does not exist gives
// an empty list.
TEST_F(ConflictFolder, FindsTheCopiesBesideTheFileOnly) {
    const std::string file = make("Words.lang", "here");
    const std::string syncthing = make("Words.sync-conflict-20261216-053012-ABCDEF1.lang", "a");
    const std::string nextcloud = make("Words (conflicted copy 2026-12-16 053012).lang", "b");
    make("Other.conflict.lang", "c");
    make("Words.sync-conflict-20261216-053012-ABCDEF1.lexlog", "d");
    fs::create_directory(dir / "Words.conflict.lang");
    EXPECT_EQ(ConflictCopies::Of(file), (std::vector<std::string>{nextcloud, syncthing}));
    EXPECT_TRUE(ConflictCopies::Of((dir / "missing" / "Words.lang").string()).empty());
}

// MoveToMerged moves a copy into a merged folder beside it; a second copy of the same name gets
// (2) before its extension rather than replacing the first.
TEST_F(ConflictFolder, AMovedCopyKeepsItsContentAndNeverReplacesAnother) {
    const std::string name = "Words.sync-conflict-20261216-053012-ABCDEF1.lang";
    ASSERT_TRUE(ConflictCopies::MoveToMerged(make(name, "first")));
    ASSERT_TRUE(ConflictCopies::MoveToMerged(make(name, "second")));
    EXPECT_FALSE(fs::exists(dir / name));
    EXPECT_EQ(contentOf(dir / "merged" / name), "first");
    EXPECT_EQ(contentOf(dir / "merged" / "Words.sync-conflict-20261216-053012-ABCDEF1 (2).lang"), "second");
}

// A plain file named merged stands where the folder would go, so the move fails and the copy stays
// with its content.
TEST_F(ConflictFolder, ACopyThatCannotMoveStays) {
    const std::string copy = make("Words.conflict.lang", "kept");
    make("merged", "a file where the folder would go");
    EXPECT_FALSE(ConflictCopies::MoveToMerged(copy));
    EXPECT_EQ(contentOf(copy), "kept");
}

} // namespace
