// SPDX-License-Identifier: GPL-3.0-or-later
// The two byte forms of a language file: the old Windows-1252 form while the text fits it, and
// UTF-8 behind a header block when it does not.
#include "CodeDecode.h"
#include "LangFHandler.h"
#include "TextForm.h"
#include "VocabularyTestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

byteArray codedImage(const Lines& lines) {
    TStrVector v;
    for (const std::string& line : lines)
        v.add(line);
    return encodeLines(v);
}

Lines storedLines(const byteArray& image) {
    TStrVector v;
    EXPECT_TRUE(decodeLines(v, image));
    Lines lines;
    for (uint32_t i = 0; i < v.count(); ++i)
        lines.push_back(v.getAt(i));
    return lines;
}

TFileHeader headerOf(const std::string& content, size_t* lineCount = nullptr) {
    return TFileHeader::read(reinterpret_cast<const uint8_t*>(content.data()), content.size(), lineCount);
}

// What a reader following the first versions' rules makes of a file's lines: it knows no header
// block and no UTF-8, parses bytes, and finds a pair's mark in the line's last byte.
struct OldRulesFile {
    std::string lang1, lang2;
    std::map<int, std::map<int, bool>> lessons; // lesson -> pair number -> in use
};

OldRulesFile readByOldRules(const Lines& lines) {
    OldRulesFile file;
    int state = 0;
    int lesson = -1;
    for (const std::string& line : lines) {
        if (line == "[General]") {
            state = 1;
        } else if (!line.empty() && line[0] == '[' && (state == 2 || state == 4)) {
            state = 3;
            lesson = std::stoi(line.substr(1, line.size() - 2));
            file.lessons[lesson];
        }
        if (state == 1) {
            state = 2;
        } else if (state == 2) {
            const size_t at = line.find('@');
            file.lang1 = line.substr(0, at);
            file.lang2 = line.substr(at + 1);
        } else if (state == 3) {
            state = 4;
        } else if (state == 4) {
            const char mark = line.back();
            file.lessons[lesson][std::stoi(line.substr(0, line.find('=')))] = mark == '*' || mark == '\xA7';
        }
    }
    return file;
}

// One pair in each of many scripts, with emoji, combining accents, the in-exercise mark and a
// wave file named in Korean.
const Lines kWords = {
    "0=the house@дом# @ *",
    "1=the sea@θάλασσα# @ *",
    "2=the book@كتاب# @ *",
    "3=peace@שָׁלוֹם# @ *",
    "4=the water@पानी# @ *",
    "5=the cat@ねこ# @ *",
    "6=the learner@学生# @ *",
    "7=thank you@감사합니다#\\LangFiles\\Eng_Kor\\감사.wav@ *",
    "8=the family@👩‍👩‍👧#x.wav@y.wav\u00A7",
    "9=cafe\u0301@Straße# @ ",
};

class TextForm : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lexform-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    static TLangFHandler handlerWith(const std::string& lang1, const std::string& lang2, const Lines& pairs) {
        TLangFHandler h;
        h.setLanguages(lang1, lang2);
        auto lesson = std::make_shared<TLesson>();
        lesson->number = 1;
        for (const std::string& line : pairs)
            lesson->addPairFromLine(line);
        h.putLesson(lesson);
        return h;
    }

    fs::path dir;
};

TEST(FileHeader, IsReadOnlyAsTheFirstLinesOfAContent) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::pair<std::string, std::string>> items;
        size_t lines;
    };
    const Case cases[] = {
        {"no block", "[General]\r\nA@B\r\n", {}, 0},
        {"encoding", "[Lexarium]\r\nEncoding=UTF-8\r\n[General]\r\n", {{"Encoding", "UTF-8"}}, 2},
        {"keys in order, values to the line end",
         "[Lexarium]\r\nVoice1=ru\r\nencoding=UTF-8\r\nNote=a=b\r\n[General]\r\n",
         {{"Voice1", "ru"}, {"encoding", "UTF-8"}, {"Note", "a=b"}},
         4},
        {"lines without a key are passed over", "[Lexarium]\r\n\r\nfree text\r\nX=1\r\n[EN]\r\n", {{"X", "1"}}, 4},
        {"a block anywhere but first is none", "[General]\r\n[Lexarium]\r\nEncoding=UTF-8\r\n", {}, 0},
        {"a block ending the content", "[Lexarium]\r\nEncoding=UTF-8", {{"Encoding", "UTF-8"}}, 2},
        {"a key given again takes the first one's place, spelled as first",
         "[Lexarium]\r\nVoice1=ru\r\nX=1\r\nVOICE1=de\r\n",
         {{"Voice1", "de"}, {"X", "1"}},
         4},
        {"an empty value removes its key, and a key given after that comes last",
         "[Lexarium]\r\nA=1\r\nB=2\r\nC=3\r\na=\r\nD=\r\nC=4\r\nA=5\r\n",
         {{"B", "2"}, {"C", "4"}, {"A", "5"}},
         8},
    };
    for (const Case& c : cases) {
        size_t lines = 99;
        const TFileHeader header = headerOf(c.content, &lines);
        EXPECT_EQ(header.items(), c.items) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
    EXPECT_EQ(headerOf("[Lexarium]\r\nENCODING=utf-8\r\n").value("Encoding"), "utf-8");
    EXPECT_EQ(encodingOf(headerOf("[Lexarium]\r\nENCODING=utf-8\r\n")), TextEncoding::Utf8);
    EXPECT_EQ(encodingOf(headerOf("[Lexarium]\r\nX=1\r\n")), TextEncoding::Windows1252);
    EXPECT_EQ(encodingOf(headerOf("[Lexarium]\r\nEncoding=UTF-16\r\n")), TextEncoding::Unknown);
}

// Words in every script come back from the file as they were written, and the file says it is
// UTF-8 in lines that a reader following the old rules passes over: that reader still finds every
// lesson and pair, with their use marks.
TEST_F(TextForm, AnyScriptSurvivesSaveAndLoadAndTheOldRulesStillReadTheStructure) {
    TLangFHandler h = handlerWith("English", "Русский", kWords);
    const std::string file = path("words.lang");
    ASSERT_TRUE(h.save(file));

    const Lines stored = storedLines(vocabularytest::readRaw(file));
    ASSERT_GE(stored.size(), 4u);
    EXPECT_EQ(Lines(stored.begin(), stored.begin() + 4),
              (Lines{"[Lexarium]", "Encoding=UTF-8", "[General]", "English@Русский"}));
    EXPECT_EQ(Lines(stored.begin() + 5, stored.end()), kWords);

    TLangFHandler back;
    ASSERT_TRUE(back.load(file));
    const auto lessonsOf = [](const TLangFHandler& handler) {
        const std::string text = vocabularytest::describe(handler);
        return text.substr(text.find("[1]"));
    };
    EXPECT_EQ(lessonsOf(back), lessonsOf(h));
    EXPECT_EQ(back.getLang2(), "Русский");
    EXPECT_EQ(back.getLesson(1)->getPair(8)->word2, "👩‍👩‍👧");
    EXPECT_TRUE(back.getLesson(1)->getPair(8)->inExercise);
    EXPECT_EQ(back.getLesson(1)->getPair(9)->word1, "cafe\u0301");

    const OldRulesFile old = readByOldRules(stored);
    EXPECT_EQ(old.lang1, "English");
    EXPECT_EQ(old.lang2, "Русский"); // the bytes; shown as odd characters by such a reader
    ASSERT_EQ(old.lessons.size(), 1u);
    ASSERT_EQ(old.lessons.at(1).size(), kWords.size());
    for (int n = 0; n < int(kWords.size()); ++n)
        EXPECT_EQ(old.lessons.at(1).at(n), back.getLesson(1)->getPair(uint32_t(n))->use) << n;
}

// Text that fits Windows-1252 is stored a byte per character without a header block, exactly as
// the first versions wrote it; the same text with one more character becomes UTF-8.
TEST_F(TextForm, TextThatFitsTheCodePageKeepsTheOldForm) {
    TLangFHandler latin = handlerWith("Français", "Deutsch", {"0=café@Käse# @ \u00A7", "1=€ „x“@ß# @ *"});
    ASSERT_TRUE(latin.save(path("latin.lang")));
    EXPECT_EQ(vocabularytest::readRaw(path("latin.lang")),
              codedImage({"[General]", "Fran\xE7"
                                       "ais@Deutsch",
                          "[1]", "0=caf\xE9@K\xE4se# @ \xA7", "1=\x80 \x84x\x93@\xDF# @ *"}));

    latin.getLesson(1)->getPair(1)->word2 = "ß → ss";
    ASSERT_TRUE(latin.save(path("latin.lang")));
    EXPECT_EQ(storedLines(vocabularytest::readRaw(path("latin.lang")))[0], "[Lexarium]");
    // And back: once the text fits again, the header's encoding goes with it.
    latin.getLesson(1)->getPair(1)->word2 = "ß";
    ASSERT_TRUE(latin.save(path("latin.lang")));
    EXPECT_EQ(storedLines(vocabularytest::readRaw(path("latin.lang")))[0], "[General]");
}

// A file marked UTF-8 whose bytes are no UTF-8 is damaged, and a file in an encoding this
// program does not know cannot be read: both are refused, the handler and the file untouched.
TEST_F(TextForm, AFileItCannotReadAsTextIsRefusedAndLeftAlone) {
    const Lines cases[] = {
        {"[Lexarium]", "Encoding=UTF-8", "[General]", "A@B", "[1]",
         "0=Stra\xDF"
         "e@street# @ *"},
        {"[Lexarium]", "Encoding=UTF-8", "[General]", "A@B", "[1]", "0=a@b# @ \xC0\x80"},
        {"[Lexarium]", "Encoding=UTF-16", "[General]", "A@B", "[1]", "0=a@b# @ *"},
        // An escape other than the backslash would have every pair misread.
        {"[Lexarium]", "Encoding=UTF-8", "Escape=%", "[General]", "A@B", "[1]", "0=a%@b@c# @ *"},
    };
    for (const Lines& lines : cases) {
        const std::string file = path("refused.lang");
        const byteArray image = codedImage(lines);
        vocabularytest::writeRaw(file, image);
        TLangFHandler h;
        vocabularytest::fillWithSomething(h);
        const std::string before = vocabularytest::describe(h);
        EXPECT_FALSE(h.load(file)) << lines.back();
        EXPECT_EQ(vocabularytest::describe(h), before) << lines.back();
        EXPECT_EQ(vocabularytest::readRaw(file), image);
    }
}

// Settings of the block this version does not know travel with the file; the encoding is worked
// out anew at each save, never repeated.
TEST_F(TextForm, UnknownSettingsOfTheHeaderBlockAreKept) {
    const std::string file = path("voices.lang");
    vocabularytest::writeRaw(file, codedImage({"[Lexarium]", "Voice2=ru", "Encoding=UTF-8", "[General]",
                                               "English@Русский", "[1]", "0=the house@дом# @ *"}));
    TLangFHandler h;
    ASSERT_TRUE(h.load(file));
    ASSERT_TRUE(h.save(file));
    EXPECT_EQ(storedLines(vocabularytest::readRaw(file)),
              (Lines{"[Lexarium]", "Voice2=ru", "Encoding=UTF-8", "[General]", "English@Русский", "[1]",
                     "0=the house@дом# @ *"}));

    h.setLanguages("English", "Russian");
    h.getLesson(1)->getPair(0)->word2 = "dom";
    ASSERT_TRUE(h.save(file));
    EXPECT_EQ(storedLines(vocabularytest::readRaw(file)),
              (Lines{"[Lexarium]", "Voice2=ru", "[General]", "English@Russian", "[1]", "0=the house@dom# @ *"}));
}

// The reader of the coded form cuts a line at its longest length, which may fall inside a
// character; the cut character is left out whole, never half of it kept.
TEST_F(TextForm, ALineCutInsideACharacterLosesTheWholeCharacter) {
    std::string wave(65536 - 11, 'a');
    wave += "дом.wav";
    const std::string file = path("long.lang");
    vocabularytest::writeRaw(file, codedImage({"[Lexarium]", "Encoding=UTF-8", "[General]", "A@B", "[1]",
                                               "0=x@y# @" + wave + "*"}));
    TLangFHandler h;
    ASSERT_TRUE(h.load(file));
    // "0=x@y# @" and the a's take 65533 bytes, "д" two more; the line ends inside "о".
    EXPECT_EQ(h.getLesson(1)->getPair(0)->wave2, std::string(65536 - 11, 'a') + "д");
}

TEST(LineDecoder, GivesUtf8FromEitherForm) {
    TLineDecoder fromOld(TextEncoding::Windows1252);
    EXPECT_EQ(fromOld("caf\xE9 \x80 \xA7"), "café € §");
    EXPECT_EQ(fromOld("plain"), "plain");
    TLineDecoder fromUtf8(TextEncoding::Utf8);
    EXPECT_EQ(fromUtf8("дом"), "дом");
    EXPECT_EQ(fromUtf8("до\xD0"), "до");
}

TEST(StoredForm, ALineThatIsNoUtf8IsStoredReadably) {
    TStrVector lines;
    lines.add("дом");
    lines.add("K\xE4se");
    EXPECT_FALSE(fitsOldForm(lines));
    EXPECT_EQ(storedLines(encodeStoredLines(lines, {})), (Lines{"[Lexarium]", "Encoding=UTF-8", "дом", "Käse"}));
}

// Words holding the characters the pair line reserves (and recordings in a folder whose path
// holds one) are kept exactly: the file takes the UTF-8 form and declares the escape, which a
// reader following the old rules passes over with the rest of the block. Once no pair needs it,
// the file is in the old form again.
TEST_F(TextForm, ReservedCharactersAreEscapedInAFileThatDeclaresIt) {
    TLangFHandler h = handlerWith("English", "German", {"0=house@Haus# @ *"});
    TLesson* lesson = h.getLesson(1);
    const std::vector<rWordPear> words = {
        {"He said \"yes\"", "Er sagte \"ja\"", " ", " ", 1, true, false},
        {"C#", "C#", " ", " ", 2, true, true},
        {"user@example.org", "a # b", "/home/ann@corp/LangFiles/mail.wav", "/home/ann@corp/x#.wav", 3, false,
         false},
        {"back\\", "slash\\", "\\LangFiles\\Eng_Ger\\haus.wav", "star*", 4, false, false},
    };
    for (const rWordPear& w : words)
        static_cast<rWordPear&>(*lesson->newPair(-1)) = w;
    const std::string file = path("escaped.lang");
    ASSERT_TRUE(h.save(file));
    const Lines stored = storedLines(vocabularytest::readRaw(file));
    EXPECT_EQ(Lines(stored.begin(), stored.begin() + 5),
              (Lines{"[Lexarium]", "Encoding=UTF-8", "Escape=\\", "[General]", "English@German"}));
    EXPECT_EQ(stored[7], "1=He said \\qyes\\q@Er sagte \\qja\\q# @ *");
    EXPECT_EQ(stored[10], "4=back\\\\@slash\\\\#\\LangFiles\\Eng_Ger\\haus.wav@star\\*");
    TLangFHandler back;
    ASSERT_TRUE(back.load(file));
    const auto lessonsOf = [](const TLangFHandler& handler) {
        const std::string text = vocabularytest::describe(handler);
        return text.substr(text.find("[1]"));
    };
    EXPECT_EQ(lessonsOf(back), lessonsOf(h));
    EXPECT_TRUE(back.fileHeader.empty());

    const OldRulesFile old = readByOldRules(stored);
    EXPECT_EQ(old.lang1, "English");
    ASSERT_EQ(old.lessons.at(1).size(), 5u);

    lesson->pairs.clear();
    lesson->addPairFromLine("0=house@Haus# @ *");
    ASSERT_TRUE(h.save(file));
    EXPECT_EQ(vocabularytest::readRaw(file),
              codedImage({"[General]", "English@German", "[1]", "0=house@Haus# @ *"}));
}

// Each reason for the escape alone, in a pair among plain ones, has the file declare it; so does
// a double quote whose line would lose only a last "@" that an empty last text leaves unmissed.
TEST_F(TextForm, EachPairNeedingTheEscapeAloneHasTheFileDeclareIt) {
    const std::vector<rWordPear> needing = {
        {"a\"b", "x", "", "", 1, false, false}, {"user@example.org", "x", " ", " ", 1, true, false},
        {"C#", "x", " ", " ", 1, true, false},    {"x", "a # b", " ", " ", 1, true, false},
        {"x", "y", "ann@corp.wav", " ", 1, true, false}, {"x", "y", " ", "star*", 1, false, false},
        {"x", "y", " ", "say \"hi\"", 1, true, true},
    };
    for (const rWordPear& pair : needing) {
        TLangFHandler h = handlerWith("English", "German", {"0=house@Haus# @ *"});
        static_cast<rWordPear&>(*h.getLesson(1)->newPair(-1)) = pair;
        h.getLesson(1)->addPairFromLine("2=tree@Baum# @ *");
        const std::string file = path("one.lang");
        ASSERT_TRUE(h.save(file)) << pair.word1 << " / " << pair.wave2;
        const Lines stored = storedLines(vocabularytest::readRaw(file));
        EXPECT_EQ(Lines(stored.begin(), stored.begin() + 3), (Lines{"[Lexarium]", "Encoding=UTF-8", "Escape=\\"}))
            << pair.word1 << " / " << pair.wave2;
        TLangFHandler back;
        ASSERT_TRUE(back.load(file));
        EXPECT_EQ(vocabularytest::describe(back).substr(vocabularytest::describe(back).find("[1]")),
                  vocabularytest::describe(h).substr(vocabularytest::describe(h).find("[1]")));
    }
}

// A block in a Windows-1252 file holds its values in that code page, like every other line: read
// as such, kept byte for byte while the file stays in the old form, and written as UTF-8 when the
// file turns into UTF-8, so that it loads again.
TEST_F(TextForm, TheHeaderOfAnOldFormFileIsConvertedLikeItsOtherLines) {
    const byteArray image = codedImage({"[Lexarium]",
                                        "Voice1=fran\xE7"
                                        "ais",
                                        "[General]",
                                        "Fran\xE7"
                                        "ais@Deutsch",
                                        "[1]", "0=caf\xE9@Kaffee# @ *"});
    const std::string file = path("voice.lang");
    vocabularytest::writeRaw(file, image);
    TLangFHandler h;
    ASSERT_TRUE(h.load(file));
    EXPECT_EQ(h.fileHeader.value("Voice1"), "français");
    ASSERT_TRUE(h.save(file));
    EXPECT_EQ(vocabularytest::readRaw(file), image);

    h.getLesson(1)->getPair(0)->word2 = "кофе";
    ASSERT_TRUE(h.save(file));
    EXPECT_EQ(storedLines(vocabularytest::readRaw(file))[1], "Voice1=français");
    TLangFHandler back;
    ASSERT_TRUE(back.load(file));
    EXPECT_EQ(back.fileHeader.value("Voice1"), "français");
    EXPECT_EQ(back.getLesson(1)->getPair(0)->word2, "кофе");
}

} // namespace

namespace {

// A handler of lessons 1, 2 and 3 with one pair each, named as given (empty: no name).
TLangFHandler namedLessons(const std::vector<std::string>& names) {
    TLangFHandler h;
    h.setLanguages("English", "German");
    for (size_t i = 0; i < names.size(); ++i) {
        auto lesson = std::make_shared<TLesson>();
        lesson->number = int32_t(i + 1);
        lesson->name = names[i];
        lesson->addPairFromLine("0=word " + std::to_string(i + 1) + "@Wort# @ *");
        h.putLesson(lesson);
    }
    return h;
}

} // namespace

// A lesson's name is a setting of the header block, so a reader following the old rules passes
// over it. Every character a name can be typed with comes back: a double quote and a backslash
// that would start an escape are escaped, nothing else, and no stored line holds a double quote
// (the coded form's line reader would cut its last character).
TEST_F(TextForm, LessonNamesComeBackWithEveryCharacter) {
    const std::vector<std::string> names = {
        "Animals",
        "Er sagte \"ja\"",
        "C:\\Lektionen\\",
        "\\q and \\\\ and \\\"",
        "user@example.org # 3 * §",
        "[1]",
        "Lesson2=x",
        "  spaced  ",
        "tab\there",
        "Дом и семья",
        "👩‍👩‍👧 cafe\u0301",
    };
    for (const std::string& name : names) {
        TLangFHandler h = namedLessons({name, "", "Zahlen"});
        const std::string file = path("named.lang");
        ASSERT_TRUE(h.save(file)) << name << ": " << h.saveRefusal().describe();
        const Lines stored = storedLines(vocabularytest::readRaw(file));
        for (const std::string& line : stored)
            EXPECT_EQ(line.find('"'), std::string::npos) << line;
        TLangFHandler back;
        ASSERT_TRUE(back.load(file)) << name;
        EXPECT_EQ(back.getLesson(1)->name, name);
        EXPECT_EQ(back.getLesson(2)->name, "");
        EXPECT_EQ(back.getLesson(3)->name, "Zahlen");
        EXPECT_TRUE(back.fileHeader.empty()) << name;
        EXPECT_EQ(lessonNamesIn(file), (std::map<int32_t, std::string>{{1, name}, {3, "Zahlen"}}));

        const OldRulesFile old = readByOldRules(stored);
        EXPECT_EQ(old.lang1, "English");
        EXPECT_EQ(old.lessons.size(), 3u);
    }
    TLangFHandler quoted = namedLessons({"Er sagte \"ja\" \\q\\"});
    ASSERT_TRUE(quoted.save(path("quoted.lang")));
    EXPECT_EQ(storedLines(vocabularytest::readRaw(path("quoted.lang")))[1],
              "Lesson1=Er sagte \\qja\\q \\\\q\\\\");
}

// Names that fit Windows-1252 leave the file in the old form: the block holds them in that code
// page, as it holds every setting of such a file. Without names the block is gone and the file is
// what the first versions wrote, byte for byte.
TEST_F(TextForm, LessonNamesOfTheOldFormAreStoredInItsCodePage) {
    TLangFHandler h = namedLessons({"Übung – Getränke €", "", "Café"});
    const std::string file = path("latin.lang");
    ASSERT_TRUE(h.save(file));
    const byteArray named =
        codedImage({"[Lexarium]",
                    "Lesson1=\xDC"
                    "bung \x96 Getr\xE4nke \x80",
                    "Lesson3=Caf\xE9", "[General]", "English@German", "[1]", "0=word 1@Wort# @ *", "[2]",
                    "0=word 2@Wort# @ *", "[3]", "0=word 3@Wort# @ *"});
    EXPECT_EQ(vocabularytest::readRaw(file), named);
    TLangFHandler back;
    ASSERT_TRUE(back.load(file));
    EXPECT_EQ(back.getLesson(1)->name, "Übung – Getränke €");
    EXPECT_EQ(back.getLesson(3)->name, "Café");
    ASSERT_TRUE(back.save(file));
    EXPECT_EQ(vocabularytest::readRaw(file), named);

    // A name beyond the code page turns the file into UTF-8, the other names with it.
    back.getLesson(2)->name = "Числа";
    ASSERT_TRUE(back.save(file));
    EXPECT_EQ(storedLines(vocabularytest::readRaw(file)),
              (Lines{"[Lexarium]", "Lesson1=Übung – Getränke €", "Lesson2=Числа", "Lesson3=Café",
                     "Encoding=UTF-8", "[General]", "English@German", "[1]", "0=word 1@Wort# @ *", "[2]",
                     "0=word 2@Wort# @ *", "[3]", "0=word 3@Wort# @ *"}));
    TLangFHandler utf8;
    ASSERT_TRUE(utf8.load(file));
    EXPECT_EQ(utf8.getLesson(2)->name, "Числа");
    EXPECT_EQ(utf8.getLesson(1)->name, "Übung – Getränke €");

    for (uint32_t n = 1; n <= 3; ++n)
        utf8.getLesson(n)->name.clear();
    ASSERT_TRUE(utf8.save(file));
    EXPECT_EQ(vocabularytest::readRaw(file),
              codedImage({"[General]", "English@German", "[1]", "0=word 1@Wort# @ *", "[2]",
                          "0=word 2@Wort# @ *", "[3]", "0=word 3@Wort# @ *"}));
}

// A name belongs to its lesson, not to a number: it follows the lesson to a new number, leaves
// with a deleted lesson, and no setting of a number that no lesson holds any more is written.
TEST_F(TextForm, LessonNamesFollowTheirLessonsThroughRenumberingAndDeleting) {
    TLangFHandler h = namedLessons({"Tiere", "Farben", "Zahlen"});
    const std::string file = path("moved.lang");
    ASSERT_TRUE(h.save(file));
    std::shared_ptr<TLesson> numbers = h.shareLesson(3);
    h.clear();
    numbers->number = 7;
    h.putLesson(numbers);
    std::shared_ptr<TLesson> renamed = std::make_shared<TLesson>();
    renamed->number = 3;
    renamed->addPairFromLine("0=red@rot# @ *");
    h.putLesson(renamed);
    ASSERT_TRUE(h.save(file));
    const Lines stored = storedLines(vocabularytest::readRaw(file));
    EXPECT_EQ(Lines(stored.begin(), stored.begin() + 3),
              (Lines{"[Lexarium]", "Lesson7=Zahlen", "[General]"}));
    TLangFHandler back;
    ASSERT_TRUE(back.load(file));
    EXPECT_EQ(back.getLesson(3)->name, "");
    EXPECT_EQ(back.getLesson(7)->name, "Zahlen");
}

// Only "Lesson" and a number as this program writes it names a lesson, in any letter case; other
// spellings are settings of a newer version and travel with the file. A name for a lesson the
// file does not hold names nothing and is not kept.
TEST_F(TextForm, OnlyTheLessonsOwnKeysAreTakenAsNames) {
    const std::string file = path("keys.lang");
    vocabularytest::writeRaw(file, codedImage({"[Lexarium]", "Lesson01=a", "LessonX=b", "lesson2=Farben",
                                               "Lesson-1=c", "Lesson9=gone", "Lesson=d", "[General]", "E@G",
                                               "[1]", "0=a@b# @ *", "[2]", "0=c@d# @ *"}));
    TLangFHandler h;
    ASSERT_TRUE(h.load(file));
    EXPECT_EQ(h.getLesson(1)->name, "");
    EXPECT_EQ(h.getLesson(2)->name, "Farben");
    EXPECT_EQ(h.fileHeader.items(),
              (std::vector<std::pair<std::string, std::string>>{
                  {"Lesson01", "a"}, {"LessonX", "b"}, {"Lesson-1", "c"}, {"Lesson", "d"}}));
    ASSERT_TRUE(h.save(file));
    EXPECT_EQ(storedLines(vocabularytest::readRaw(file)),
              (Lines{"[Lexarium]", "Lesson01=a", "LessonX=b", "Lesson-1=c", "Lesson=d", "Lesson2=Farben",
                     "[General]", "E@G", "[1]", "0=a@b# @ *", "[2]", "0=c@d# @ *"}));
}

// A name that no header line can hold is never written: the save is refused, says which lesson,
// and the file on disk stays as it was.
TEST_F(TextForm, ALessonNameThatWouldNotReadBackIsNotSaved) {
    for (const std::string& name :
         {std::string("two\nlines"), std::string("CR\r"), std::string("zero\0byte", 9)}) {
        EXPECT_NE(firstUnusableInLessonName(name), std::string::npos);
        const std::string file = path("kept.lang");
        TLangFHandler plain = namedLessons({"", ""});
        ASSERT_TRUE(plain.save(file));
        const byteArray before = vocabularytest::readRaw(file);
        TLangFHandler h = namedLessons({"", name});
        EXPECT_FALSE(h.save(file));
        EXPECT_EQ(h.saveRefusal().kind, TSaveRefusal::LessonName);
        EXPECT_EQ(h.saveRefusal().lesson, 2);
        EXPECT_EQ(h.saveRefusal().describe(), "the name of lesson 2 would not read back as it is");
        EXPECT_EQ(vocabularytest::readRaw(file), before);
    }
    EXPECT_EQ(firstUnusableInLessonName("Er sagte \"ja\" \\ @ # [x]"), std::string::npos);
}
