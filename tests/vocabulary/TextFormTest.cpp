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
