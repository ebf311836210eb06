// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniFileHandler.h"
#include "ConfigTestFiles.h"
#include "Errors.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// IniFile adds nothing to ScratchDirTest and only gives the tests below their suite name.
class IniFile : public ScratchDirTest {};

// Section and key names are looked up without regard to case, so any spelling of Exercise,
// LangFileName or MaxWords finds the lines written in lower or upper case.
TEST_F(IniFile, SectionsAndKeysMatchWithoutRegardToCase) {
    const std::string p = writeText("a.ini", "[exercise]\nlangfilename=x.lang\nMAXWORDS=20\n");
    tIniFileHandler ini(p);
    EXPECT_EQ(ini.ReadString("Exercise", "LangFileName", "-"), "x.lang");
    EXPECT_EQ(ini.ReadInteger("EXERCISE", "MaxWords", 0), 20);
    EXPECT_TRUE(ini.SectionExists("ExErCiSe"));

    // A write under another spelling changes the existing line, keeping the file's spelling.
    ini.WriteString("Exercise", "LangFileName", "y.lang");
    // The source file used bare LF line ends, but the rewrite ends every line with CRLF, so the
    // expected text differs from the input in its line ends as well as in the one value.
    ini.UpdateFile();
    EXPECT_EQ(readText(p), "[exercise]\r\nlangfilename=y.lang\r\nMAXWORDS=20\r\n");
}

// ReadInteger takes decimal with an optional sign, hex after 0x, 0X or $, and blanks around the
// number; text it cannot read whole falls back to the default 300. $FFFFFFFF reads as -1 because
// its 32 bits are taken as a signed int32_t, while $1FFFFFFFF and 99999999999 need more than 32
// bits and give the default.
TEST_F(IniFile, IntegersInDecimalOrHexadecimal) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {
        {"32", 32},   {"-5", -5},    {"+7", 7},         {"0x20", 32},        {"0X20", 32},
        {"$1F", 31},  {"$ff", 255},  {"$FFFFFFFF", -1}, {"abc", 300},        {"", 300},
        {"$", 300},   {"0x", 300},   {"12abc", 300},    {"$1FFFFFFFF", 300}, {"99999999999", 300},
        {"1.5", 300}, {"0x1G", 300}, {"  42  ", 42},
    };
    for (const Case& c : cases) {
        const std::string p = writeText("int.ini", std::string("[S]\r\nN=") + c.text + "\r\n");
        EXPECT_EQ(tIniFileHandler(p).ReadInteger("S", "N", 300), c.expected) << "N=" << c.text;
    }
    // A file that does not exist reads as empty, so every key gives its default.
    EXPECT_EQ(tIniFileHandler(path("none.ini")).ReadInteger("S", "N", 300), 300);
}

// Only true or false, in any case, are read as booleans; every other text, including 1, yes and
// the empty value, returns the default, so each case runs once with each default to tell a parsed
// value from a fallback.
TEST_F(IniFile, TextualBooleans) {
    struct Case {
        const char* text;
        bool withDefaultTrue;
        bool withDefaultFalse;
    };
    const Case cases[] = {
        {"true", true, true},    {"TRUE", true, true},    {"True", true, true},   {"false", false, false},
        {"FALSE", false, false}, {"False", false, false}, {"1", true, false},     {"0", true, false},
        {"yes", true, false},    {"", true, false},       {"truex", true, false},
    };
    for (const Case& c : cases) {
        const std::string p = writeText("bool.ini", std::string("[S]\r\nB=") + c.text + "\r\n");
        tIniFileHandler ini(p);
        EXPECT_EQ(ini.ReadBoolText("S", "B", true), c.withDefaultTrue) << "B=" << c.text;
        EXPECT_EQ(ini.ReadBoolText("S", "B", false), c.withDefaultFalse) << "B=" << c.text;
    }

    tIniFileHandler ini(path("b.ini"));
    // WriteBoolText writes True and False with a capital first letter, whatever case the reader
    // accepts.
    ini.WriteBoolText("S", "On", true);
    ini.WriteBoolText("S", "Off", false);
    ini.UpdateFile();
    EXPECT_EQ(readText(path("b.ini")), "[S]\r\nOn=True\r\nOff=False\r\n");
}

// ReadString hands back at most 2047 characters, but the write and the rewrite keep all 3000, so a
// long value is cut only on reading.
TEST_F(IniFile, LongValuesReadCutButKeptWhole) {
    const std::string value(3000, 'v');
    tIniFileHandler ini(path("long.ini"));
    ini.WriteString("S", "K", value);
    ini.UpdateFile();
    EXPECT_EQ(tIniFileHandler(path("long.ini")).ReadString("S", "K", {}), value.substr(0, 2047));
    EXPECT_EQ(readText(path("long.ini")), "[S]\r\nK=" + value + "\r\n");
}

// The leading comment and the line without an equals sign survive in place. A key already in the
// file keeps its position, a new key goes after the last key of its section and ahead of the blank
// line that ends it, and a new section is appended at the end of the file.
TEST_F(IniFile, UnknownContentKeptInOrderAndNewKeysAtTheEndOfTheirSection) {
    const std::string p = writeText("keep.ini", "; written by hand\n"
                                                "[Exercise]\n"
                                                "Lang1=English\n"
                                                "Comment line without equals\n"
                                                "Custom = kept value\n"
                                                "\n"
                                                "[Unknown]\n"
                                                "Foo=1\n"
                                                "\n"
                                                "[Application]\n"
                                                "Language=EN\n");
    tIniFileHandler ini(p);
    EXPECT_EQ(ini.ReadString("exercise", "custom", {}), "kept value");
    ini.WriteString("Exercise", "Lang1", "French");
    ini.WriteString("Exercise", "Lang2", "German");
    ini.WriteString("Application", "Language", "DE");
    ini.WriteInteger("GeneralProperty", "DelayPresent", 4);
    ini.UpdateFile();
    // The untouched Custom line loses the blanks around its equals sign, because a rewritten key
    // line is written back as key=value.
    EXPECT_EQ(readText(p), "; written by hand\r\n"
                           "[Exercise]\r\n"
                           "Lang1=French\r\n"
                           "Comment line without equals\r\n"
                           "Custom=kept value\r\n"
                           "Lang2=German\r\n"
                           "\r\n"
                           "[Unknown]\r\n"
                           "Foo=1\r\n"
                           "\r\n"
                           "[Application]\r\n"
                           "Language=DE\r\n"
                           "[GeneralProperty]\r\n"
                           "DelayPresent=4\r\n");
}

// Both [units] and [UNITS] go, with their keys, since section names match without regard to case;
// erasing a section that is not there changes nothing.
TEST_F(IniFile, EraseSectionRemovesEverySpellingOfIt) {
    const std::string p =
        writeText("erase.ini", "[A]\r\nx=1\r\n[units]\r\n0=5\r\n[B]\r\ny=2\r\n[UNITS]\r\n1=6\r\n");
    tIniFileHandler ini(p);
    ini.EraseSection("Units");
    EXPECT_FALSE(ini.SectionExists("units"));
    ini.EraseSection("Missing");
    ini.UpdateFile();
    EXPECT_EQ(readText(p), "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
}

// Writing the value the file already holds, under another case of the names, leaves the image
// unchanged, so UpdateFile does not touch the disk; the LF line ends and the blanks around the
// equals sign, which a rewrite would turn into CRLF and K=v, stay as they were.
TEST_F(IniFile, UnchangedImageIsNotRewritten) {
    const std::string text = "[S]\nK = v\n";
    const std::string p = writeText("same.ini", text);
    tIniFileHandler ini(p);
    ini.WriteString("s", "k", "v");
    ini.UpdateFile();
    EXPECT_EQ(readText(p), text);
}

// The file stays in Windows-1252 while its values fit, byte for byte as before; a value the code
// page lacks turns it into UTF-8 behind a byte-order mark, and back once no value needs it.
TEST_F(IniFile, WindowsCodePageWhileTheValuesFitElseMarkedUtf8) {
    const std::string old = "[Files]\r\nLastFile=\\LangFiles\\Fran\xE7" "ais\\caf\xE9.lang\r\n"
                            "[Languages]\r\nName=K\xE4se \x80\r\n";
    const std::string p = writeText("settings.ini", old);
    {
        tIniFileHandler ini(p);
        EXPECT_EQ(ini.ReadString("Files", "LastFile", {}), "\\LangFiles\\Français\\café.lang");
        EXPECT_EQ(ini.ReadString("Languages", "Name", {}), "Käse €");
        // Writing another value and then the original one leaves the image as it was loaded, so
        // the file is not rewritten and stays byte for byte the same.
        ini.WriteString("Languages", "Name", "Brot");
        ini.WriteString("Languages", "Name", "Käse €");
        ini.UpdateFile();
    }
    EXPECT_EQ(readText(p), old);

    {
        tIniFileHandler ini(p);
        // A value outside the code page re-encodes the whole file as UTF-8 behind the byte-order
        // mark, the untouched LastFile value included.
        ini.WriteString("Languages", "Name", "Русский");
        ini.UpdateFile();
    }
    EXPECT_EQ(readText(p), "\xEF\xBB\xBF[Files]\r\nLastFile=\\LangFiles\\Français\\café.lang\r\n"
                           "[Languages]\r\nName=Русский\r\n");
    {
        tIniFileHandler ini(p);
        EXPECT_EQ(ini.ReadString("Languages", "Name", {}), "Русский");
        EXPECT_EQ(ini.ReadString("Files", "LastFile", {}), "\\LangFiles\\Français\\café.lang");
        // Once no value needs UTF-8, the mark goes and the file returns to its single-byte form,
        // equal to the original bytes.
        ini.WriteString("Languages", "Name", "Käse €");
        ini.UpdateFile();
    }
    EXPECT_EQ(readText(p), old);
}

// A file that says it is UTF-8 but holds stray bytes loses none of them: each reads as its
// Windows-1252 character.
TEST_F(IniFile, StrayBytesInAUtf8FileAreKept) {
    const std::string p = writeText("stray.ini", "\xEF\xBB\xBF[S]\r\nA=дом\r\nB=K\xE4se\r\n");
    tIniFileHandler ini(p);
    EXPECT_EQ(ini.ReadString("S", "A", {}), "дом");
    EXPECT_EQ(ini.ReadString("S", "B", {}), "Käse");
}

// A value holding a line break is cut at the break, so its tail cannot add a section or key of its
// own.
TEST_F(IniFile, AValueStaysOnItsLine) {
    tIniFileHandler ini(path("break.ini"));
    ini.WriteString("S", "Name", "first\r\n[Evil]\r\nK=v");
    ini.UpdateFile();
    EXPECT_EQ(readText(path("break.ini")), "[S]\r\nName=first\r\n");
}

TEST_F(IniFile, NumberedLists) {
    tIniFileHandler ini(path("lists.ini"));
    // WriteStringList and WriteIntList store the items under keys 0, 1 and so on; CountKeys runs
    // before NbrWords exists, so it counts only the two list keys.
    ini.WriteStringList("Words", {"1-2-0", "3-4-5"});
    ini.WriteInteger("Words", "NbrWords", ini.CountKeys("Words"));
    ini.WriteIntList("Units", {7, 3});
    ini.WriteInteger("Units", "NbrUnits", 2);
    ini.UpdateFile();
    EXPECT_EQ(readText(path("lists.ini")), "[Words]\r\n0=1-2-0\r\n1=3-4-5\r\nNbrWords=2\r\n"
                                           "[Units]\r\n0=7\r\n1=3\r\nNbrUnits=2\r\n");

    tIniFileHandler again(path("lists.ini"));
    // The readers take the name of the count key and find both the section and the count without
    // regard to case; a missing section gives an empty list.
    EXPECT_EQ(again.ReadStringList("words", "nbrwords"), (stringArray{"1-2-0", "3-4-5"}));
    EXPECT_EQ(again.ReadIntList("units", "nbrunits"), (intArray{7, 3}));
    EXPECT_TRUE(again.ReadStringList("Missing", "N").empty());
}

TEST_F(IniFile, ListsWithMissingKeysOrDamagedCounts) {
    // The count key sets the list's length. An item whose key is missing, or whose text is not a
    // number, reads as -1 in an int list and as an empty string in a string list: in U, key 1 is
    // missing and key 2 holds x.
    const std::string p = writeText("gaps.ini", "[U]\r\nN=3\r\n0=4\r\n2=x\r\n"
                                                "[W]\r\nNbrWords=3\r\n0=a\r\n1=b\r\n"
                                                "[Huge]\r\nN=2000000000\r\n0=9\r\n"
                                                "[Neg]\r\nN=-4\r\n0=1\r\n"
                                                "[Count]\r\n0=a\r\n1=\r\n2=c\r\n");
    tIniFileHandler ini(p);
    EXPECT_EQ(ini.ReadIntList("U", "N"), (intArray{4, -1, -1}));
    EXPECT_EQ(ini.ReadStringList("W", "NbrWords"), (stringArray{"a", "b", ""}));
    // A count far beyond the section's lines is damage: the list stops at the section's size.
    EXPECT_EQ(ini.ReadIntList("Huge", "N"), (intArray{9, -1}));
    // A negative count gives no items.
    EXPECT_TRUE(ini.ReadIntList("Neg", "N").empty());
    // Counting stops at the first key that is missing or empty.
    EXPECT_EQ(ini.CountKeys("Count"), 1);
    // A missing section counts zero keys.
    EXPECT_EQ(ini.CountKeys("Missing"), 0);
}

// A missing file starts as an empty image; updating it with nothing written creates no file, and
// the first write makes one.
TEST_F(IniFile, MissingFileStartsEmptyAndIsCreatedOnUpdate) {
    tIniFileHandler ini(path("new.ini"));
    EXPECT_FALSE(ini.SectionExists("S"));
    EXPECT_EQ(ini.ReadString("S", "K", "def"), "def");
    ini.UpdateFile();
    EXPECT_FALSE(FileExistsMsg(path("new.ini")));
    ini.WriteString("S", "K", "v");
    ini.UpdateFile();
    EXPECT_EQ(readText(path("new.ini")), "[S]\r\nK=v\r\n");
}

TEST_F(IniFile, RefusedWriteRaisesAndLeavesTheOldFileIntact) {
    const std::string original = "[S]\nK=old\n";
    const std::string p = writeText("refused.ini", original);
    tIniFileHandler ini(p);
    ini.WriteString("S", "K", "new");
    // FailWritesAfter(0) makes the file utilities refuse every byte, so UpdateFile must throw with
    // the path in its text and leave the old file as it was.
    FileUtilTesting::FailWritesAfter(0);
    try {
        ini.UpdateFile();
        FAIL() << "no exception";
    } catch (const EIniFileException& e) {
        EXPECT_STREQ(e.what(), ("Unable to write to " + p).c_str());
    }
    EXPECT_EQ(readText(p), original);

    // The change is still pending and reaches the disk once it takes writes again.
    FileUtilTesting::FailWritesAfter(-1);
    ini.UpdateFile();
    EXPECT_EQ(readText(p), "[S]\r\nK=new\r\n");
}

// A folder where the file should be still lets the handler open as an empty image, but UpdateFile
// cannot write it and throws.
TEST_F(IniFile, PathThatIsAFolderCannotBeWritten) {
    const std::string p = path("folder.ini");
    ASSERT_EQ(::mkdir(p.c_str(), 0700), 0);
    tIniFileHandler ini(p);
    ini.WriteString("S", "K", "v");
    EXPECT_THROW(ini.UpdateFile(), EIniFileException);
}

} // namespace
