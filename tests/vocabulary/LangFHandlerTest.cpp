// SPDX-License-Identifier: GPL-3.0-or-later
#include "LangFHandler.h"
#include "CodeDecode.h"
#include "Errors.h"
#include "FileUtil.h"
#include "VocabularyTestFiles.h"

#include <cstring>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// The worked example: English and German, lesson 1 with three pairs and lesson 3 with one.
const Lines kExample = {
    "[General]",
    "English@German",
    "[1]",
    "0=house@Haus# @ *",
    "1=tree@Baum#\\LangFiles\\Eng_Ger\\tree.wav@\\LangFiles\\Eng_Ger\\baum.wav\xA7",
    "2=cat@Katze#\\LangFiles\\Eng_Ger\\cat.wav@\\LangFiles\\Eng_Ger\\katze.wav",
    "[3]",
    "0=to go@gehen# @ *",
};

byteArray codedImage(const Lines& lines) {
    TStrVector v;
    for (const std::string& line : lines)
        v.add(line);
    return encodeLines(v);
}

class LangFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lexlang-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        FileUtilTesting::FailWritesAfter(-1);
        fs::remove_all(dir);
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Written with the standard library, so the fixtures do not depend on the code under test.
    std::string writeRaw(const std::string& name, const byteArray& bytes) const {
        const std::string p = path(name);
        vocabularytest::writeRaw(p, bytes);
        return p;
    }
    std::string writeLines(const std::string& name, const Lines& lines) const {
        return writeRaw(name, codedImage(lines));
    }
    static byteArray readRaw(const std::string& p) { return vocabularytest::readRaw(p); }
    static Lines decodedFile(const std::string& p) {
        TStrVector v;
        EXPECT_TRUE(decodeLines(v, readRaw(p))) << p;
        Lines lines;
        for (uint32_t i = 0; i < v.count(); ++i)
            lines.push_back(v.getAt(i));
        return lines;
    }
    size_t filesInDir() const {
        return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }

    // A handler holding something, to see that failed loads leave it alone.
    static void fillWithSomething(TLangFHandler& h) {
        h.setLanguages("Dutch", "French");
        auto lesson = std::make_shared<TLesson>();
        lesson->number = 2;
        lesson->addPairFromLine("0=huis@maison# @ *");
        h.putLesson(lesson);
    }
    static void expectStillSomething(const TLangFHandler& h) {
        EXPECT_EQ(h.getLang1(), "Dutch");
        EXPECT_EQ(h.getLang2(), "French");
        EXPECT_EQ(h.lessonSlotCount(), 3u);
        ASSERT_NE(h.getLesson(2), nullptr);
        EXPECT_EQ(h.getLesson(2)->pairCount(), 1);
    }

    fs::path dir;
};

struct ExpectedPair {
    uint32_t slot;
    std::string word1, word2, wave1, wave2;
    bool use, inExercise;
};

void expectPairs(const TLesson& lesson, const std::vector<ExpectedPair>& pairs) {
    EXPECT_EQ(lesson.pairCount(), int(pairs.size()));
    for (const ExpectedPair& e : pairs) {
        const TWordPear* p = lesson.getPair(e.slot);
        ASSERT_NE(p, nullptr) << "slot " << e.slot;
        EXPECT_EQ(p->number, int32_t(e.slot));
        EXPECT_EQ(p->word1, e.word1);
        EXPECT_EQ(p->word2, e.word2);
        EXPECT_EQ(p->wave1, e.wave1);
        EXPECT_EQ(p->wave2, e.wave2);
        EXPECT_EQ(p->use, e.use) << e.word1;
        EXPECT_EQ(p->inExercise, e.inExercise) << e.word1;
    }
}

} // namespace

TEST(LangFHandlerNew, StartsEmpty) {
    const TLangFHandler h;
    EXPECT_EQ(h.lessonSlotCount(), 0u);
    EXPECT_EQ(h.getLesson(0), nullptr);
    EXPECT_TRUE(h.getLang1().empty());
    EXPECT_TRUE(h.getLang2().empty());
    EXPECT_EQ(h.currentLessonNbr, -1);
}

TEST_F(LangFile, WorkedExampleLoadsToTheDescribedStructure) {
    TLangFHandler h;
    ASSERT_TRUE(h.load(writeLines("example.lang", kExample)));
    EXPECT_EQ(h.getLang1(), "English");
    EXPECT_EQ(h.getLang2(), "German");
    EXPECT_EQ(h.lessonSlotCount(), 4u);
    EXPECT_EQ(h.getLesson(0), nullptr);
    EXPECT_EQ(h.getLesson(2), nullptr);
    EXPECT_EQ(h.getLesson(4), nullptr);

    const TLesson* one = h.getLesson(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->number, 1);
    EXPECT_EQ(one->slotCount(), 3u);
    EXPECT_EQ(one->useCount(), 2);
    expectPairs(*one, {
                          {0, "house", "Haus", " ", " ", true, false},
                          {1, "tree", "Baum", "\\LangFiles\\Eng_Ger\\tree.wav",
                           "\\LangFiles\\Eng_Ger\\baum.wav", true, true},
                          {2, "cat", "Katze", "\\LangFiles\\Eng_Ger\\cat.wav",
                           "\\LangFiles\\Eng_Ger\\katze.wav", false, false},
                      });

    const TLesson* three = h.getLesson(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->number, 3);
    EXPECT_EQ(three->useCount(), 1);
    expectPairs(*three, {{0, "to go", "gehen", " ", " ", true, false}});
}

TEST_F(LangFile, SavingRightAfterLoadingWritesTheSameLines) {
    const std::string source = writeLines("example.lang", kExample);
    TLangFHandler h;
    ASSERT_TRUE(h.load(source));

    const std::string copy = path("copy.lang");
    ASSERT_TRUE(h.save(copy));
    EXPECT_EQ(decodedFile(copy), kExample);
    EXPECT_EQ(readRaw(copy), readRaw(source));

    // Saving over the file it came from changes nothing either.
    ASSERT_TRUE(h.save(source));
    EXPECT_EQ(decodedFile(source), kExample);
}

TEST_F(LangFile, SaveRenumbersPairsWithoutGapsInFileAndMemory) {
    TLangFHandler h;
    h.setLanguages("English", "German");
    auto lesson = std::make_shared<TLesson>();
    lesson->number = 4;
    lesson->addPairFromLine("0=a@A# @ *");
    lesson->addPairFromLine("2=b@B# @ ");
    lesson->addPairFromLine("5=c@C#c.wav@C.wav\u00A7");
    ASSERT_TRUE(h.putLesson(lesson));

    const std::string file = path("renumbered.lang");
    ASSERT_TRUE(h.save(file));
    EXPECT_EQ(decodedFile(file), (Lines{"[General]", "English@German", "[4]", "0=a@A# @ *", "1=b@B# @ ",
                                        "2=c@C#c.wav@C.wav\xA7"}));
    // The pairs keep their slots until the next load, but carry their new numbers.
    const uint32_t slots[] = {0, 2, 5};
    for (int32_t k = 0; k < 3; ++k) {
        const TWordPear* p = lesson->getPair(slots[k]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->number, k);
    }
    EXPECT_EQ(lesson->getPair(1), nullptr);

    TLangFHandler back;
    ASSERT_TRUE(back.load(file));
    expectPairs(*back.getLesson(4), {
                                        {0, "a", "A", " ", " ", true, false},
                                        {1, "b", "B", " ", " ", false, false},
                                        {2, "c", "C", "c.wav", "C.wav", true, true},
                                    });
}

TEST_F(LangFile, SaveWritesLessonsInAscendingOrderUnderTheirOwnNumbers) {
    TLangFHandler h;
    h.setLanguages("A", "B");
    for (int32_t n : {9, 2}) {
        auto lesson = std::make_shared<TLesson>();
        lesson->number = n;
        lesson->newPair(-1)->word1 = "w" + std::to_string(n);
        h.putLesson(lesson);
    }
    const std::string file = path("order.lang");
    ASSERT_TRUE(h.save(file));
    EXPECT_EQ(decodedFile(file), (Lines{"[General]", "A@B", "[2]", "0=w2@#@", "[9]", "0=w9@#@"}));
}

// A damaged file whose language line keeps a lone line break loads, but written back the break
// would split the line and the file would no longer load: the save is refused and the file that
// loads stays as it was.
TEST_F(LangFile, ATextWithALineBreakIsNeverWrittenBack) {
    byteArray content;
    for (const char* part : {"[General]\r=\n[rac@German\r\n[1]\r\n0=house@Haus# @ *\r\n"})
        content.insert(content.end(), part, part + std::strlen(part));
    TStrVector lines;
    lines.addLines(content.data(), content.size());
    const std::string file = writeRaw("damaged.lang", encodeLines(lines));
    const byteArray before = readRaw(file);
    TLangFHandler h;
    ASSERT_TRUE(h.load(file));
    ASSERT_NE(h.getLang1().find('\n'), std::string::npos) << "the fixture no longer keeps the break";
    EXPECT_FALSE(h.save(file));
    EXPECT_EQ(readRaw(file), before);
    EXPECT_FALSE(h.save(path("copy.lang")));
    EXPECT_FALSE(fs::exists(path("copy.lang")));
}

// A line break anywhere in a text of a pair, in the middle of the file or in its last line,
// would split the pair's line: the save is refused and the file stays as it was.
TEST_F(LangFile, APairWithALineBreakInAnyTextIsNeverWrittenBack) {
    const std::string file = writeLines("example.lang", kExample);
    const byteArray before = readRaw(file);
    for (const auto& [lesson, slot] : {std::pair(1u, 1u), std::pair(3u, 0u)})
        for (const std::string lineBreak : {"\r", "\n", "\r\n", "\n\r"})
            for (size_t field = 0; field < 4; ++field)
                for (const size_t at : {size_t(0), size_t(1), std::string::npos}) {
                    TLangFHandler h;
                    ASSERT_TRUE(h.load(file));
                    TWordPear* pair = h.getLesson(lesson)->getPair(slot);
                    std::string& text = *std::array{&pair->word1, &pair->word2, &pair->wave1, &pair->wave2}[field];
                    text.insert(std::min(at, text.size()), lineBreak);
                    const std::string what = "lesson " + std::to_string(lesson) + ", field " + std::to_string(field) +
                                             ", at " + std::to_string(at);
                    EXPECT_FALSE(h.save(file)) << what;
                    EXPECT_NE(h.saveRefusal().kind, TSaveRefusal::None) << what;
                    EXPECT_EQ(readRaw(file), before) << what;
                }
}

// Whatever a text holds, a save writes only bytes that read back as the handler: otherwise it
// writes nothing, the file on disk stays as it was, and the handler says what would not come back.
TEST_F(LangFile, ASaveThatWouldNotReadBackWritesNothingAndSaysWhere) {
    struct Case {
        const char* what;
        std::function<void(TLangFHandler&)> change;
        TSaveRefusal::Kind kind;
    };
    const std::vector<Case> cases = {
        {"a language name holding @", [](TLangFHandler& h) { h.setLanguages("Eng@US", "German"); },
         TSaveRefusal::Languages},
        {"a language name opening a section", [](TLangFHandler& h) { h.setLanguages("[English]", "German"); },
         TSaveRefusal::Unreadable},
        {"a language name holding a double quote",
         [](TLangFHandler& h) { h.setLanguages("English", "\"German\""); }, TSaveRefusal::Languages},
        {"a setting holding a line break",
         [](TLangFHandler& h) { h.fileHeader.setValue("Voice1", "en\r\nVoice2=de"); }, TSaveRefusal::Header},
        {"a setting without a key", [](TLangFHandler& h) { h.fileHeader.setValue("", "x"); },
         TSaveRefusal::Header},
        {"a word longer than a line",
         [](TLangFHandler& h) { h.getLesson(1)->getPair(2)->word2 = std::string(70000, 'x'); },
         TSaveRefusal::Pair},
        {"a word holding a line break",
         [](TLangFHandler& h) { h.getLesson(1)->getPair(2)->word1 = "two\nlines"; },
         TSaveRefusal::Unreadable},
    };
    const std::string file = writeLines("example.lang", kExample);
    const byteArray before = readRaw(file);
    for (const Case& c : cases) {
        TLangFHandler h;
        ASSERT_TRUE(h.load(file));
        c.change(h);
        EXPECT_FALSE(h.save(file)) << c.what;
        EXPECT_EQ(readRaw(file), before) << c.what;
        EXPECT_EQ(h.saveRefusal().kind, c.kind) << c.what;
        EXPECT_FALSE(h.saveRefusal().describe().empty()) << c.what;
        if (c.kind == TSaveRefusal::Pair) {
            EXPECT_EQ(h.saveRefusal().lesson, 1) << c.what;
            EXPECT_EQ(h.saveRefusal().pair, 2) << c.what;
            EXPECT_EQ(h.saveRefusal().word2.substr(0, 5), h.getLesson(1)->getPair(2)->word2.substr(0, 5))
                << c.what;
        }
        EXPECT_FALSE(h.save(path("copy.lang"))) << c.what;
        EXPECT_FALSE(fs::exists(path("copy.lang"))) << c.what;
    }
    TLangFHandler h;
    ASSERT_TRUE(h.load(file));
    ASSERT_TRUE(h.save(file));
    EXPECT_EQ(h.saveRefusal().kind, TSaveRefusal::None);
    EXPECT_EQ(readRaw(file), before);
}

TEST(LanguageName, UnusableCharactersAreFound) {
    constexpr size_t kFits = std::string_view::npos;
    const std::vector<std::pair<std::string, size_t>> cases = {
        {"English", kFits}, {"Русский", kFits}, {"C# [dialect]", kFits}, {"Eng@US", 3},
        {"[English]", 0},   {"say \"x\"", 4},   {"two\nlines", 3},       {std::string("a\0b", 3), 1},
    };
    for (const auto& [name, at] : cases)
        EXPECT_EQ(firstUnusableInLanguageName(name), at) << name;
}

TEST_F(LangFile, SaveWithFewerThanFourLinesWritesNothing) {
    struct Case {
        const char* what;
        int lessonsWithoutPairs;
    };
    for (const Case& c : {Case{"no lesson", 0}, Case{"one lesson without pairs", 1}}) {
        TLangFHandler h;
        h.setLanguages("English", "German");
        for (int i = 0; i < c.lessonsWithoutPairs; ++i) {
            auto lesson = std::make_shared<TLesson>();
            lesson->number = i + 1;
            h.putLesson(lesson);
        }
        const std::string existing = writeLines("existing.lang", kExample);
        const byteArray before = readRaw(existing);
        EXPECT_FALSE(h.save(existing)) << c.what;
        EXPECT_EQ(readRaw(existing), before) << c.what;

        const std::string missing = path("missing.lang");
        EXPECT_FALSE(h.save(missing)) << c.what;
        EXPECT_FALSE(fs::exists(missing)) << c.what;
    }
}

TEST_F(LangFile, TwoLessonsWithoutPairsMakeAFourLineFile) {
    TLangFHandler h;
    h.setLanguages("English", "German");
    for (int32_t n : {1, 2}) {
        auto lesson = std::make_shared<TLesson>();
        lesson->number = n;
        h.putLesson(lesson);
    }
    const std::string file = path("four.lang");
    ASSERT_TRUE(h.save(file));
    EXPECT_EQ(decodedFile(file), (Lines{"[General]", "English@German", "[1]", "[2]"}));
}

TEST_F(LangFile, FailedWriteKeepsTheOldFile) {
    TLangFHandler h;
    ASSERT_TRUE(h.load(writeLines("example.lang", kExample)));
    h.getLesson(1)->getPair(0)->word1 = "changed";
    const std::string file = path("example.lang");
    const byteArray before = readRaw(file);

    FileUtilTesting::FailWritesAfter(20);
    EXPECT_FALSE(h.save(file));
    FileUtilTesting::FailWritesAfter(-1);
    EXPECT_EQ(readRaw(file), before);
    EXPECT_EQ(filesInDir(), 1u);

    EXPECT_FALSE(h.save(path("no-such-folder/example.lang")));
    EXPECT_TRUE(h.save(file));
    EXPECT_EQ(decodedFile(file)[3], "0=changed@Haus# @ *");
}

TEST_F(LangFile, UnreadableInputIsRefusedAndTheHandlerStaysAsItWas) {
    const byteArray good = codedImage(kExample);
    byteArray wrongMarker = scrambleBytes(good);
    wrongMarker[0] = 205;
    checkByte(wrongMarker, true);
    wrongMarker = scrambleBytes(wrongMarker);
    byteArray wrongCheck = good;
    wrongCheck.back() ^= 0x10;

    struct Case {
        const char* what;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"missing file", path("missing.lang")},
        {"empty file", writeRaw("empty.lang", {})},
        {"wrong marker", writeRaw("marker.lang", wrongMarker)},
        {"wrong check byte", writeRaw("check.lang", wrongCheck)},
        {"truncated",
         writeRaw("truncated.lang", byteArray(good.begin(), good.begin() + long(good.size() / 2)))},
        {"one byte", writeRaw("one.lang", byteArray(good.begin(), good.begin() + 1))},
        {"plain text",
         writeRaw("plain.lang", byteArray{'[', 'G', 'e', 'n', 'e', 'r', 'a', 'l', ']', 13, 10})},
        {"a folder", (dir / "folder.lang").string()},
    };
    fs::create_directory(dir / "folder.lang");
    for (const Case& c : cases) {
        TLangFHandler h;
        fillWithSomething(h);
        h.parseState = 4; // as a finished load leaves it
        EXPECT_FALSE(h.load(c.file)) << c.what;
        expectStillSomething(h);
        EXPECT_EQ(h.currentLessonNbr, -1) << c.what;
        EXPECT_EQ(h.parseState, 4) << c.what;
    }
}

TEST_F(LangFile, NumberThatIsNoIntegerStopsTheLoadKeepingWhatWasStored) {
    struct Case {
        const char* what;
        Lines lines;
        std::string message;
        std::vector<uint32_t> storedLessons; // besides lesson 2 of fillWithSomething
        int32_t currentLessonNbr;
    };
    const std::vector<Case> cases = {
        {"lesson header [x]",
         {"[General]", "English@German", "[1]", "0=a@b# @ *", "[5]", "0=c@d# @ *", "[x]", "0=e@f# @ *"},
         "'x' is not a valid integer value",
         {1, 5},
         5},
        {"first lesson header [x]",
         {"[General]", "English@German", "[x]"},
         "'x' is not a valid integer value",
         {},
         -1},
        {"header with the wrong case of General",
         {"[General]", "English@German", "[1]", "0=a@b# @ *", "[general]"},
         "'general' is not a valid integer value",
         {1},
         1},
        {"empty header", {"[General]", "E@G", "[]"}, "'' is not a valid integer value", {}, -1},
        {"lone bracket", {"[General]", "E@G", "["}, "'' is not a valid integer value", {}, -1},
        {"bad pair number",
         {"[General]", "English@German", "[1]", "0=a@b# @ *", "[5]", "0=c@d# @ *", "y=e@f# @ *"},
         "'y' is not a valid integer value",
         {1},
         5},
        {"pair line without =",
         {"[General]", "E@G", "[6]", "just words"},
         "'' is not a valid integer value",
         {},
         6},
        {"lesson number far beyond any slot",
         {"[General]", "E@G", "[3000000000]"},
         "'3000000000' is not a valid integer value",
         {},
         -1},
    };
    for (const Case& c : cases) {
        TLangFHandler h;
        fillWithSomething(h);
        const std::string file = writeLines("bad.lang", c.lines);
        try {
            h.load(file);
            ADD_FAILURE() << "no error: " << c.what;
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
        std::vector<uint32_t> stored;
        for (uint32_t n = 0; n < h.lessonSlotCount(); ++n)
            if (h.getLesson(n) != nullptr && n != 2)
                stored.push_back(n);
        EXPECT_EQ(stored, c.storedLessons) << c.what;
        EXPECT_NE(h.getLesson(2), nullptr) << c.what;
        EXPECT_EQ(h.currentLessonNbr, c.currentLessonNbr) << c.what;

        // After clearing, the handler loads a good file as if nothing had happened.
        h.clear();
        EXPECT_EQ(h.currentLessonNbr, -1);
        ASSERT_TRUE(h.load(writeLines("good.lang", kExample))) << c.what;
        EXPECT_EQ(h.lessonSlotCount(), 4u) << c.what;
        EXPECT_EQ(h.getLesson(1)->pairCount(), 3) << c.what;
    }
}

TEST_F(LangFile, LoadAfterAFailedLoadWithoutClearStoresNothingStale) {
    TLangFHandler h;
    EXPECT_THROW(h.load(writeLines("bad.lang", {"[General]", "E@G", "[4]", "0=a@b# @ *", "z=c@d"})),
                 EConvertError);
    EXPECT_EQ(h.getLesson(4), nullptr);
    ASSERT_TRUE(h.load(writeLines("names.lang", {"[General]", "English@German"})));
    EXPECT_EQ(h.getLesson(4), nullptr);
    EXPECT_EQ(h.getLang1(), "English");
}

TEST_F(LangFile, ParserRules) {
    struct Case {
        const char* what;
        Lines lines;
        std::string lang1, lang2;
        uint32_t slotCount;
        // lesson number -> word1 of each pair in slot order
        std::vector<std::pair<uint32_t, std::vector<std::string>>> lessons;
    };
    const std::vector<Case> cases = {
        {"lines before [General] are ignored, lesson headers included",
         {"[2]", "0=x@y# @ *", "Ignored@Too", "[General]", "English@German", "[7]", "0=a@b# @ *"},
         "English",
         "German",
         8,
         {{7, {"a"}}}},
        {"the later of two lesson sections with the same number wins",
         {"[General]", "E@G", "[1]", "0=old@alt# @ *", "1=x@y# @ ", "[1]", "0=new@neu# @ *"},
         "E",
         "G",
         2,
         {{1, {"new"}}}},
        {"a second languages line replaces the first",
         {"[General]", "English@German", "Dutch@French", "[1]", "0=a@b# @ "},
         "Dutch",
         "French",
         2,
         {{1, {"a"}}}},
        {"languages line without @",
         {"[General]", "Esperanto", "[1]", "0=a@b# @ "},
         "",
         "Esperanto",
         2,
         {{1, {"a"}}}},
        {"[General] inside a lesson starts the general section again",
         {"[General]", "E@G", "[1]", "0=a@b# @ ", "[General]", "Dutch@French", "[2]", "0=c@d# @ "},
         "Dutch",
         "French",
         3,
         {{1, {"a"}}, {2, {"c"}}}},
        {"the lesson read before a late [General] is stored at the end",
         {"[General]", "E@G", "[3]", "0=a@b# @ ", "[General]", "Dutch@French"},
         "Dutch",
         "French",
         4,
         {{3, {"a"}}}},
        {"a lesson with a negative number is read but never stored",
         {"[General]", "E@G", "[-1]", "0=a@b# @ ", "[1]", "0=c@d# @ "},
         "E",
         "G",
         2,
         {{1, {"c"}}}},
        {"pair lines keep their slots, gaps included",
         {"[General]", "E@G", "[1]", "3=d@D# @ ", "0=a@A# @ "},
         "E",
         "G",
         2,
         {{1, {"a", "", "", "d"}}}},
        {"an empty line inside a lesson is a pair numbered 0",
         {"[General]", "E@G", "[1]", "0=a@A# @ *", ""},
         "E",
         "G",
         2,
         {{1, {""}}}},
    };
    for (const Case& c : cases) {
        TLangFHandler h;
        ASSERT_TRUE(h.load(writeLines("rules.lang", c.lines))) << c.what;
        EXPECT_EQ(h.getLang1(), c.lang1) << c.what;
        EXPECT_EQ(h.getLang2(), c.lang2) << c.what;
        EXPECT_EQ(h.lessonSlotCount(), c.slotCount) << c.what;
        uint32_t present = 0;
        for (uint32_t n = 0; n < h.lessonSlotCount(); ++n)
            present += h.getLesson(n) != nullptr;
        EXPECT_EQ(present, c.lessons.size()) << c.what;
        for (const auto& [number, words] : c.lessons) {
            const TLesson* lesson = h.getLesson(number);
            ASSERT_NE(lesson, nullptr) << c.what << ": lesson " << number;
            EXPECT_EQ(lesson->number, int32_t(number)) << c.what;
            ASSERT_EQ(lesson->slotCount(), words.size()) << c.what;
            for (uint32_t slot = 0; slot < words.size(); ++slot) {
                const TWordPear* p = lesson->getPair(slot);
                if (words[slot].empty() && p == nullptr)
                    continue;
                ASSERT_NE(p, nullptr) << c.what << ": slot " << slot;
                EXPECT_EQ(p->word1, words[slot]) << c.what;
            }
        }
    }
}

TEST_F(LangFile, LoadAddsToWhatTheHandlerHolds) {
    TLangFHandler h;
    fillWithSomething(h);
    ASSERT_TRUE(h.load(writeLines("example.lang", kExample)));
    EXPECT_EQ(h.getLang1(), "English");
    EXPECT_EQ(h.lessonSlotCount(), 4u);
    ASSERT_NE(h.getLesson(2), nullptr); // kept: the file has no lesson 2
    EXPECT_EQ(h.getLesson(2)->getPair(0)->word1, "huis");

    ASSERT_TRUE(h.load(writeLines("other.lang", {"[General]", "[1]", "0=only@einzig# @ "})));
    EXPECT_EQ(h.getLang1(), "English"); // no languages line: the names stay
    EXPECT_EQ(h.getLesson(1)->pairCount(), 1);
    EXPECT_EQ(h.getLesson(1)->getPair(0)->word1, "only");
    EXPECT_NE(h.getLesson(3), nullptr);
}

TEST_F(LangFile, ClearKeepsTheNamesAndLessonsHeldElsewhere) {
    TLangFHandler h;
    ASSERT_TRUE(h.load(writeLines("example.lang", kExample)));
    const std::shared_ptr<TLesson> held = h.shareLesson(1);
    h.clear();
    EXPECT_EQ(h.lessonSlotCount(), 0u);
    EXPECT_EQ(h.getLesson(1), nullptr);
    EXPECT_EQ(h.getLang1(), "English");
    EXPECT_EQ(h.getLang2(), "German");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->pairCount(), 3);
    EXPECT_EQ(held->getPair(1)->word2, "Baum");

    // The editor's way of saving: clear, put the listed lessons back, save.
    EXPECT_TRUE(h.putLesson(held));
    ASSERT_TRUE(h.save(path("edited.lang")));
    EXPECT_EQ(decodedFile(path("edited.lang")), Lines(kExample.begin(), kExample.begin() + 6));
}

TEST(LangFHandlerLessons, PutLessonUsesTheLessonNumberAsSlot) {
    TLangFHandler h;
    auto twelve = std::make_shared<TLesson>();
    twelve->number = 12;
    EXPECT_TRUE(h.putLesson(twelve));
    EXPECT_EQ(h.lessonSlotCount(), 13u);
    EXPECT_EQ(h.getLesson(12), twelve.get());

    auto replacement = std::make_shared<TLesson>();
    replacement->number = 12;
    EXPECT_TRUE(h.putLesson(replacement));
    EXPECT_EQ(h.getLesson(12), replacement.get());
    EXPECT_EQ(twelve.use_count(), 1); // the handler let go of the old one

    auto negative = std::make_shared<TLesson>();
    negative->number = -3;
    EXPECT_FALSE(h.putLesson(negative));
    EXPECT_FALSE(h.putLesson(nullptr));
    EXPECT_EQ(h.lessonSlotCount(), 13u);
}

TEST(LangFHandlerLessons, ClearInExerciseReachesEveryLesson) {
    TLangFHandler h;
    for (int32_t n : {1, 4}) {
        auto lesson = std::make_shared<TLesson>();
        lesson->number = n;
        lesson->addPairFromLine("0=a@b# @ \u00A7");
        h.putLesson(lesson);
    }
    h.clearInExercise();
    for (uint32_t n : {1u, 4u}) {
        EXPECT_TRUE(h.getLesson(n)->getPair(0)->use);
        EXPECT_FALSE(h.getLesson(n)->getPair(0)->inExercise);
    }
}

TEST_F(LangFile, DeleteFileTellsWhetherTheEraseSucceeded) {
    TLangFHandler h;
    const std::string file = writeLines("gone.lang", kExample);
    EXPECT_TRUE(h.deleteFile(file));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(h.deleteFile(file));
}

// Another program may write the file between this handler's load or save and its next save.
TEST_F(LangFile, ChangedOnDiskTellsAnotherWritersVersionApart) {
    Lines mouse = kExample;
    mouse[3] = "0=mouse@Haus# @ *"; // as long as the line it replaces
    Lines longer = kExample;
    longer.insert(longer.end(), {"[4]", "0=dog@Hund# @ *"});
    struct Case {
        const char* name;
        // Acts on the handler and the file it loaded; returns the name to ask about.
        std::function<std::string(TLangFHandler&, const std::string&)> act;
        bool changed;
    };
    const Case cases[] = {
        {"untouched", [](TLangFHandler&, const std::string& f) { return f; }, false},
        {"the same bytes written again",
         [this](TLangFHandler&, const std::string& f) {
             writeRaw("words.lang", readRaw(f));
             return f;
         },
         false},
        {"one word changed, the size kept",
         [&](TLangFHandler&, const std::string& f) {
             writeLines("words.lang", mouse);
             return f;
         },
         true},
        {"a lesson added",
         [&](TLangFHandler&, const std::string& f) {
             writeLines("words.lang", longer);
             return f;
         },
         true},
        {"removed, so nothing to overwrite",
         [](TLangFHandler&, const std::string& f) {
             fs::remove(f);
             return f;
         },
         false},
        {"saved by the handler itself",
         [](TLangFHandler& h, const std::string& f) {
             h.getLesson(1)->getPair(0)->word1 = "home";
             EXPECT_TRUE(h.save(f));
             return f;
         },
         false},
        {"saved by the handler, then written by another",
         [&](TLangFHandler& h, const std::string& f) {
             EXPECT_TRUE(h.save(f));
             writeLines("words.lang", longer);
             return f;
         },
         true},
        {"a file the handler never read",
         [&](TLangFHandler&, const std::string&) { return writeLines("other.lang", longer); }, false},
        {"a failed load of another file keeps what is known",
         [&](TLangFHandler& h, const std::string& f) {
             EXPECT_FALSE(h.load(writeRaw("bad.lang", byteArray{1, 2, 3})));
             writeLines("words.lang", mouse);
             return f;
         },
         true},
        {"erased by the handler, then written by another",
         [&](TLangFHandler& h, const std::string& f) {
             EXPECT_TRUE(h.deleteFile(f));
             writeLines("words.lang", mouse);
             return f;
         },
         false},
    };
    for (const Case& c : cases) {
        const std::string file = writeLines("words.lang", kExample);
        TLangFHandler h;
        ASSERT_TRUE(h.load(file)) << c.name;
        const std::string asked = c.act(h, file);
        EXPECT_EQ(h.changedOnDisk(asked), c.changed) << c.name;
    }
}
