// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileUtil.h"
#include "Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One row of the table below: a path and what each path function is expected to return for it.
// lastSeparator is the 1-based position of the last '\\' or '/', so in "C:\\words.lang" the
// backslash at index 2 gives 3; a path with no separator, even the empty one, expects 1. ext is
// everything after the path's first dot, or the whole lowercased path if there is none, and name
// is empty whenever that dot is not inside the file name.
struct PathCase {
    std::string path;
    int lastSeparator;
    std::string drive, dirPart, fileName, ext, name, folder;
};

// With the leading '/', this 300-character folder puts the closing separator at index 301, so the
// row using it expects 302.
const std::string kLongFolder(300, 'd');

const std::vector<PathCase> kPaths = {
    {"C:\\Prog\\Voc\\words.lang", 12, "C:", "Prog\\Voc", "words.lang", "lang", "words", "C:\\Prog\\Voc"},
    {"C:\\Prog\\Voc\\Words.Lang", 12, "C:", "Prog\\Voc", "words.lang", "lang", "words", "C:\\Prog\\Voc"},
    {"C:\\Prog\\Voc\\x.exe", 12, "C:", "Prog\\Voc", "x.exe", "exe", "x", "C:\\Prog\\Voc"},
    {"C:\\words.lang", 3, "C:", "", "words.lang", "lang", "words", "C:\\"},
    {"C:\\b.txt", 3, "C:", "", "b.txt", "txt", "b", "C:\\"},
    {"C:\\a\\b.txt", 5, "C:", "a", "b.txt", "txt", "b", "C:\\a"},
    {"C:\\My.Files\\words.lang", 12, "C:", "My.Files", "words.lang", "files\\words.lang", "", "C:\\My.Files"},
    {"C:\\Lang\\English_German.lang", 8, "C:", "Lang", "english_german.lang", "lang", "english_german",
     "C:\\Lang"},
    {"C:\\Prog\\TEXT.DB", 8, "C:", "Prog", "text.db", "db", "text", "C:\\Prog"},
    {"C:\\x\\my.words.lang", 5, "C:", "x", "my.words.lang", "words.lang", "my", "C:\\x"},
    {"C:\\Prog\\Voc\\README", 12, "C:", "Prog\\Voc", "readme", "c:\\prog\\voc\\readme", "", "C:\\Prog\\Voc"},
    {"\\\\server\\share\\dir\\f", 19, "", "\\server\\share\\dir", "f", "\\\\server\\share\\dir\\f", "",
     "\\\\server\\share\\dir"},
    // Native paths of this platform.
    {"/opt/lex/Lexarium", 9, "", "opt/lex", "lexarium", "/opt/lex/lexarium", "", "/opt/lex"},
    {"/home/ann/Vocab/Words.Lang", 16, "", "home/ann/Vocab", "words.lang", "lang", "words",
     "/home/ann/Vocab"},
    {"/words.lang", 1, "", "", "words.lang", "lang", "words", "/"},
    {"/" + kLongFolder + "/words.lang", 302, "", kLongFolder, "words.lang", "lang", "words",
     "/" + kLongFolder},
    // A bare file name: its name is all of it, and its folder is the current one.
    {"my.words.lang", 1, "", "", "my.words.lang", "words.lang", "my", "."},
    {"Text.Db", 1, "", "", "text.db", "db", "text", "."},
    {"", 1, "", "", "", "", "", "."},
};

// GoogleTest finds this beside PathCase and prints a failing parameter as its quoted path instead
// of a dump of the struct's bytes.
void PrintTo(const PathCase& c, std::ostream* out) {
    *out << '"' << c.path << '"';
}

class PathFunctions : public ::testing::TestWithParam<PathCase> {};

} // namespace

TEST_P(PathFunctions, SplitThePath) {
    const PathCase& c = GetParam();
    EXPECT_EQ(LastBackslashPos(c.path), c.lastSeparator);
    EXPECT_EQ(ExtractDrive(c.path), c.drive);
    EXPECT_EQ(ExtractDirPart(c.path), c.dirPart);
    EXPECT_EQ(ExtractFileNameLower(c.path), c.fileName);
    EXPECT_EQ(ExtractExtLower(c.path), c.ext);
    EXPECT_EQ(ExtractNameLower(c.path), c.name);
    EXPECT_EQ(ExtractFolder(c.path), c.folder);
}

// Runs SplitThePath once for each row of kPaths, under the prefix Paths.
INSTANTIATE_TEST_SUITE_P(Paths, PathFunctions, ::testing::ValuesIn(kPaths));

TEST(PathFunctions, FolderJoinedFromDriveAndDirPart) {
    // The way the program builds a file's folder from the pieces.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\Prog\\Voc\\words.lang", "C:\\Prog\\Voc"},
        {"C:\\words.lang", "C:\\"},
        {"\\\\server\\share\\dir\\f", "\\\\server\\share\\dir"},
    };
    // Joining drive, '\\' and dirPart restores the folder: for "C:\\words.lang" the empty dirPart
    // gives "C:\\", and for the share path the empty drive plus '\\' puts back the leading
    // backslash that ExtractDirPart leaves off.
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(ExtractDrive(path) + "\\" + ExtractDirPart(path), folder) << path;
}

// The picture's name keeps the folder as written, lowercases the file's name and appends ".Bmp"
// unchanged: "C:" + "\\" + "Lang" + "\\" + "english_german" + ".Bmp".
TEST(PathFunctions, PictureOfALanguageFileIsLookedForBesideIt) {
    const std::string lang = "C:\\Lang\\English_German.lang";
    EXPECT_EQ(ExtractDrive(lang) + "\\" + ExtractDirPart(lang) + "\\" + ExtractNameLower(lang) + ".Bmp",
              "C:\\Lang\\english_german.Bmp");
}

// Only ASCII letters change: the multibyte Ä stays as it is, while "PFEL" and "Lang" become "pfel"
// and "lang".
TEST(PathFunctions, LowerCaseTouchesOnlyAToZ) {
    EXPECT_EQ(ExtractFileNameLower("C:\\X\\ÄPFEL.Lang"), "Äpfel.lang");
}

// A reference that starts with a backslash is placed below appDir with its backslashes turned into
// '/'; an absolute native path is kept, a relative one only has its separators turned, and an
// empty reference stays empty.
TEST(PathFunctions, ResolveBelowAppDir) {
    struct Case {
        std::string appDir, reference, expected;
    };
    const std::vector<Case> cases = {
        {"/opt/lex", "\\LangFiles\\Eng_Ger\\tree.wav", "/opt/lex/LangFiles/Eng_Ger/tree.wav"},
        {"/opt/lex", "\\Text.Db", "/opt/lex/Text.Db"},
        {"/opt/lex", "/home/ann/tree.wav", "/home/ann/tree.wav"},
        {"/opt/lex", "Sounds\\a.wav", "Sounds/a.wav"},
        {"/opt/lex", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveBelowAppDir(c.appDir, c.reference), c.expected) << c.reference;
}

namespace {

// Each test gets its own fresh temporary folder and collects every missing-file report in reports
// instead of showing it; TearDown switches the reporter and both testing seams back, so a test
// that stops early leaves nothing armed for the next one.
class Files : public ::testing::Test {
protected:
    struct Report {
        std::string caption, text;
        MessageOwner owner;
    };

    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, which is why the string's writable buffer is
        // passed; afterwards pattern holds the created folder's name.
        std::string pattern = (fs::temp_directory_path() / "lexfiles-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // The reporter captures this, so TearDown clears it before the fixture goes away.
        SetMissingFileReporter(
            [this](const std::string& caption, const std::string& text, MessageOwner owner) {
                reports.push_back({caption, text, owner});
            });
    }
    void TearDown() override {
        SetMissingFileReporter(nullptr);
        FileUtilTesting::FailWritesAfter(-1);
        FileUtilTesting::RefuseNewFiles(false);
        // A test may leave the folder without write permission; giving the owner full rights first
        // lets remove_all delete what is inside.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Writes the bytes unchanged, replacing any earlier file; the stream is closed when the
    // function returns, so the data is flushed before the caller uses the path.
    std::string writeRaw(const std::string& name, const byteArray& bytes) const {
        const std::string p = path(name);
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }
    static byteArray readRaw(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return byteArray(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Top-level entries only, sorted so the comparison does not depend on directory order; the
    // tests use it to show that no temporary file was left beside the target.
    std::vector<std::string> namesInDir() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Every file and link below the folder, by its path relative to it.
    std::vector<std::string> filesBelowDir() const {
        std::vector<std::string> names;
        // Real folders are left out, but a link counts even when it points at a folder, and the
        // iterator does not descend through links.
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (!entry.is_directory() || entry.is_symlink())
                names.push_back(entry.path().lexically_relative(dir).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Deterministic content that differs by seed: with seed 7, byte 0 is 7 and byte 1 is 138. The
    // low byte of i * 131 + seed repeats every 256 positions, and xoring in i >> 11 changes it
    // from one 2048-byte stretch to the next, so a piece written at the wrong offset rarely
    // matches.
    static byteArray pattern(size_t size, uint8_t seed) {
        byteArray bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t((i * 131 + seed) ^ (i >> 11));
        return bytes;
    }

    fs::path dir;
    std::vector<Report> reports;
    // Only its address is used: someWindow is a non-null owner value that the report checks
    // compare against.
    const int owner = 0;
    const MessageOwner someWindow = &owner;
};

} // namespace

// An existing file, empty or not, is found and nothing is reported, whether or not caption and
// owner are given.
TEST_F(Files, ExistingFileIsFoundWithoutMessage) {
    const std::string file = writeRaw("words.lang", {1, 2, 3});
    EXPECT_TRUE(FileExistsMsg(file));
    EXPECT_TRUE(FileExistsMsg(file, "Lexarium", someWindow));
    EXPECT_TRUE(FileExistsMsg(writeRaw("empty.lang", {})));
    EXPECT_TRUE(reports.empty());
}

TEST_F(Files, MissingFileIsReportedOnlyWithCaptionAndOwner) {
    struct Case {
        std::string path, caption;
        bool withOwner;
        std::string text; // empty: no report
    };
    // A report is made only when the caption is not empty and an owner is given. In the expected
    // text the backslash path shows just its lowercased file name, while the bare name and the
    // native path appear exactly as passed.
    const std::vector<Case> cases = {
        {"C:\\Prog\\TEXT.DB", "Lexarium", true, "text.db - Dosn't exists  "},
        {"Text.Db", "Lexarium", true, "Text.Db - Dosn't exists  "},
        {path("Gone.Lang"), "Lexarium", true, path("Gone.Lang") + " - Dosn't exists  "},
        {"C:\\Prog\\TEXT.DB", "", true, ""},
        {"C:\\Prog\\TEXT.DB", "Lexarium", false, ""},
        {"Text.Db", "", false, ""},
    };
    for (const Case& c : cases) {
        reports.clear();
        EXPECT_FALSE(FileExistsMsg(c.path, c.caption, c.withOwner ? someWindow : nullptr)) << c.path;
        if (c.text.empty()) {
            EXPECT_TRUE(reports.empty()) << c.path;
            continue;
        }
        ASSERT_EQ(reports.size(), 1u) << c.path;
        EXPECT_EQ(reports[0].caption, c.caption);
        EXPECT_EQ(reports[0].text, c.text);
        EXPECT_EQ(reports[0].owner, someWindow);
        // MissingFileText builds the same text on its own, without reporting anything.
        EXPECT_EQ(MissingFileText(c.path), c.text);
    }
}

// A folder counts as missing even with a file's extension, is reported like a missing file, and
// reading it gives no bytes instead of an error.
TEST_F(Files, FolderIsNoFile) {
    fs::create_directory(dir / "Sub.lang");
    const std::string folder = path("Sub.lang");
    EXPECT_FALSE(FileExistsMsg(folder));
    EXPECT_FALSE(FileExistsMsg(folder, "Lexarium", someWindow));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, folder + " - Dosn't exists  ");
    EXPECT_TRUE(ReadFileBytes(folder).empty());
}

// With the reporter cleared, a missing file with caption and owner still gives false and nothing
// is called.
TEST_F(Files, MissingFileWithoutReporterIsQuiet) {
    SetMissingFileReporter(nullptr);
    EXPECT_FALSE(FileExistsMsg(path("gone"), "Lexarium", someWindow));
}

TEST_F(Files, ReadFileBytesReturnsTheWholeFile) {
    struct Case {
        const char* what;
        size_t size;
    };
    // 327676 bytes is labelled one block; 700000 = 2 × 327676 + 44648, so the last case needs two
    // full blocks and part of a third.
    for (const Case& c : {Case{"empty", 0}, Case{"small", 5}, Case{"exactly one block", 327676},
                          Case{"three blocks", 700000}}) {
        const byteArray bytes = pattern(c.size, 7);
        EXPECT_EQ(ReadFileBytes(writeRaw("data.bin", bytes)), bytes) << c.what;
    }
    // A missing file reads as empty without raising and, unlike FileExistsMsg with caption and
    // owner, sends no report.
    EXPECT_TRUE(ReadFileBytes(path("missing.bin")).empty());
    EXPECT_TRUE(reports.empty());
}

TEST_F(Files, ReadErrorRaisesTheInOutError) {
    // A regular file whose reading fails: the process's own memory image at address 0.
    try {
        // The result does not matter; the call must raise EInOutError, whose text names the file.
        // Any other exception escapes the try and fails the test.
        ReadFileBytes("/proc/self/mem");
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("/proc/self/mem"), std::string::npos) << e.what();
    }
}

// Without overwrite an existing file is refused and kept; with it, shorter content leaves none of
// the old 1000 bytes behind, and empty content gives a zero-length file rather than removing it.
TEST_F(Files, WriteFileBytesCreatesAndOnlyOverwritesWhenAsked) {
    const std::string file = path("out.bin");
    const byteArray first = pattern(1000, 1);
    EXPECT_TRUE(WriteFileBytes(file, first, false));
    EXPECT_EQ(readRaw(file), first);

    EXPECT_FALSE(WriteFileBytes(file, pattern(10, 2), false));
    EXPECT_EQ(readRaw(file), first);

    const byteArray shorter = pattern(10, 3);
    EXPECT_TRUE(WriteFileBytes(file, shorter, true));
    EXPECT_EQ(readRaw(file), shorter);

    const byteArray large = pattern(700000, 4);
    EXPECT_TRUE(WriteFileBytes(file, large, true));
    EXPECT_EQ(readRaw(file), large);

    EXPECT_TRUE(WriteFileBytes(file, {}, true));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0u);
    // The only entry is out.bin, so none of the five saves left a temporary file.
    EXPECT_EQ(namesInDir(), std::vector<std::string>{"out.bin"});
}

TEST_F(Files, OverwriteKeepsTheFilePermissions) {
    const std::string file = writeRaw("private.lang", {1});
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(WriteFileBytes(file, {2, 3}, true));
    // Masking with perms::all compares only the read, write and execute bits: the replaced file
    // must keep owner read and write only, not the defaults a newly created file would get.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Files, WriteThatFailsHalfwayLeavesTheOldFileAndNoLeftovers) {
    const byteArray old = pattern(500000, 5);
    const byteArray replacement = pattern(700000, 6);
    // FailWritesAfter(n) lets n bytes through and fails the write after them, as the three-byte
    // test below shows; -1 switches the fault off. The limits fail at the first byte, after one
    // byte, exactly at and one past 327676, and one byte short of the end; each time the old file
    // keeps its content, a new file does not appear and no temporary file remains.
    for (long long limit : {0LL, 1LL, 327676LL, 327677LL, 699999LL}) {
        const std::string file = writeRaw("words.lang", old);
        FileUtilTesting::FailWritesAfter(limit);
        EXPECT_FALSE(WriteFileBytes(file, replacement, true)) << limit;
        // Switched off at once, so only this one save meets the fault.
        FileUtilTesting::FailWritesAfter(-1);
        EXPECT_EQ(readRaw(file), old) << limit;
        EXPECT_EQ(namesInDir(), std::vector<std::string>{"words.lang"}) << limit;

        const std::string fresh = path("fresh.lang");
        FileUtilTesting::FailWritesAfter(limit);
        EXPECT_FALSE(WriteFileBytes(fresh, replacement, false)) << limit;
        FileUtilTesting::FailWritesAfter(-1);
        EXPECT_FALSE(fs::exists(fresh)) << limit;
        EXPECT_EQ(namesInDir(), std::vector<std::string>{"words.lang"}) << limit;
    }
    // The fault is gone: the same write now succeeds.
    EXPECT_TRUE(WriteFileBytes(path("words.lang"), replacement, true));
    EXPECT_EQ(readRaw(path("words.lang")), replacement);
}

// With a limit of 3, a three-byte save fits exactly, while a four-byte one fails and leaves no
// file.
TEST_F(Files, WriteFitsExactlyUnderTheFaultLimit) {
    FileUtilTesting::FailWritesAfter(3);
    EXPECT_TRUE(WriteFileBytes(path("three.bin"), {1, 2, 3}, true));
    EXPECT_FALSE(WriteFileBytes(path("four.bin"), {1, 2, 3, 4}, true));
    FileUtilTesting::FailWritesAfter(-1);
    EXPECT_EQ(namesInDir(), std::vector<std::string>{"three.bin"});
}

// None of these saves can begin, in either overwrite mode, and none may change what is there: the
// folder stays an empty folder, x.lang keeps its one byte, and nothing new appears.
TEST_F(Files, WriteThatCannotStartIsRefused) {
    const byteArray bytes = pattern(100, 8);
    fs::create_directory(dir / "folder.lang");
    fs::create_directory(dir / "full");
    writeRaw("full/x.lang", {9});

    struct Case {
        const char* what;
        std::string target;
    };
    const std::vector<Case> cases = {
        {"folder that does not exist", path("nowhere/words.lang")},
        {"target is a folder", path("folder.lang")},
        {"a file stands where the folder should be", path("full/x.lang/words.lang")},
        {"empty path", ""},
    };
    for (const Case& c : cases)
        for (bool overwrite : {false, true}) {
            EXPECT_FALSE(WriteFileBytes(c.target, bytes, overwrite)) << c.what;
        }
    EXPECT_TRUE(fs::is_directory(dir / "folder.lang"));
    EXPECT_TRUE(fs::is_empty(dir / "folder.lang"));
    EXPECT_EQ(readRaw(path("full/x.lang")), byteArray{9});
    EXPECT_EQ(namesInDir(), (std::vector<std::string>{"folder.lang", "full"}));
}

TEST_F(Files, SaveThroughALinkReplacesTheFileAtTheEndOfTheChain) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // link name, its target as stored
        std::string file;                                       // the file the chain ends in
    };
    const std::vector<Case> cases = {
        {"relative target in the same folder", {{"words.lang", "real.lang"}}, "real.lang"},
        {"relative target in another folder", {{"words.lang", "synced/real.lang"}}, "synced/real.lang"},
        {"absolute target", {{"words.lang", path("synced/real.lang")}}, "synced/real.lang"},
        {"chain of links, each relative to its own folder",
         {{"words.lang", "synced/middle.lang"}, {"synced/middle.lang", "../far/real.lang"}},
         "far/real.lang"},
        {"link to a file not yet made", {{"words.lang", "synced/new.lang"}}, "synced/new.lang"},
    };
    const byteArray old = pattern(5000, 1);
    const byteArray replacement = pattern(7000, 2);
    for (const Case& c : cases) {
        fs::create_directory(dir / "synced");
        fs::create_directory(dir / "far");
        // In the last case nothing is written, so the link points to a missing file.
        if (c.file != "synced/new.lang")
            writeRaw(c.file, old);
        for (const auto& [link, target] : c.links)
            fs::create_symlink(target, dir / link);

        EXPECT_TRUE(WriteFileBytes(path("words.lang"), replacement, true)) << c.what;
        for (const auto& link : c.links)
            EXPECT_TRUE(fs::is_symlink(dir / link.first)) << c.what << ": " << link.first;
        EXPECT_EQ(readRaw(path(c.file)), replacement) << c.what;
        // No temporary file stays behind, beside the links or beside the file.
        std::vector<std::string> expected{c.file};
        for (const auto& link : c.links)
            expected.push_back(link.first);
        std::sort(expected.begin(), expected.end());
        // filesBelowDir also looks inside synced and far, so a temporary file left beside the
        // final file would show up here.
        EXPECT_EQ(filesBelowDir(), expected) << c.what;
        // The folder is emptied between cases because the same names are used again and
        // create_symlink fails on an existing name.
        for (const auto& entry : fs::directory_iterator(dir))
            fs::remove_all(entry.path());
    }
}

// Two links pointing at each other lead to no file; the save is refused and both links stay as
// they were.
TEST_F(Files, LinksInACircleAreRefused) {
    fs::create_symlink("b.lang", dir / "a.lang");
    fs::create_symlink("a.lang", dir / "b.lang");
    EXPECT_FALSE(WriteFileBytes(path("a.lang"), {1, 2}, true));
    EXPECT_TRUE(fs::is_symlink(dir / "a.lang"));
    EXPECT_TRUE(fs::is_symlink(dir / "b.lang"));
    EXPECT_EQ(namesInDir(), (std::vector<std::string>{"a.lang", "b.lang"}));
}

// With RefuseNewFiles(true) no new file may be made in the folder. An overwrite then rewrites the
// existing file itself, keeping its inode, and a save that breaks off puts the old content back; a
// file that does not exist yet cannot be made.
TEST_F(Files, FolderThatTakesNoNewFilesGetsTheFileRewrittenInPlace) {
    struct Case {
        const char* what;
        size_t oldSize, newSize;
        bool throughLink;
    };
    const std::vector<Case> cases = {
        {"longer content", 500000, 700000, false},
        {"shorter content", 700000, 10, false},
        {"through a link", 10, 400000, true},
    };
    for (const Case& c : cases) {
        const byteArray old = pattern(c.oldSize, 5);
        const byteArray replacement = pattern(c.newSize, 6);
        const std::string file = writeRaw("words.lang", old);
        const std::string target = c.throughLink ? path("link.lang") : file;
        if (c.throughLink)
            fs::create_symlink("words.lang", target);
        // The inode before the saves; comparing it afterwards shows the file was rewritten in
        // place, not replaced.
        struct stat before {};
        ::stat(file.c_str(), &before);
        FileUtilTesting::RefuseNewFiles(true);

        // A write that breaks off puts the old content back.
        for (long long limit : {0LL, 1LL, 327676LL, (long long)c.newSize - 1}) {
            // A limit not below the new size would let the save succeed: for "shorter content",
            // with 10 bytes, 327676 is skipped and 10 - 1 = 9 is tried.
            if (limit >= (long long)c.newSize)
                continue;
            FileUtilTesting::FailWritesAfter(limit);
            EXPECT_FALSE(WriteFileBytes(target, replacement, true)) << c.what << " " << limit;
            FileUtilTesting::FailWritesAfter(-1);
            EXPECT_EQ(readRaw(file), old) << c.what << " broken off after " << limit;
        }
        EXPECT_TRUE(WriteFileBytes(target, replacement, true)) << c.what;
        // A file that is not there yet cannot be made.
        EXPECT_FALSE(WriteFileBytes(path("fresh.lang"), replacement, true)) << c.what;
        FileUtilTesting::RefuseNewFiles(false);

        EXPECT_EQ(readRaw(file), replacement) << c.what;
        struct stat after {};
        ::stat(file.c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what << ": the same file, not a new one";
        EXPECT_EQ(namesInDir().size(), c.throughLink ? 2u : 1u) << c.what;
        EXPECT_TRUE(!c.throughLink || fs::is_symlink(target)) << c.what;
        // Without a link, target names the same file, and fs::remove just returns false the second
        // time.
        fs::remove(file);
        fs::remove(target);
    }
}

TEST_F(Files, ReadOnlyFolderTakesTheSaveInPlaceUnlessTheFileIsReadOnlyToo) {
    // A folder with only read and execute rights takes no new files, so the first save must happen
    // in place, and once the file is read-only too the second save is refused. Root is not held
    // back by permission bits, hence the skip.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root; the seam that refuses new files covers the folder";
    const std::string file = writeRaw("words.lang", {1, 2, 3});
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const bool written = WriteFileBytes(file, {4, 5}, true);
    fs::permissions(file, fs::perms::owner_read);
    const bool refused = !WriteFileBytes(file, {6}, true);
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_TRUE(written);
    EXPECT_TRUE(refused);
    EXPECT_EQ(readRaw(file), (byteArray{4, 5}));
    EXPECT_EQ(namesInDir(), std::vector<std::string>{"words.lang"});
}
