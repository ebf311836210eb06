// SPDX-License-Identifier: GPL-3.0-or-later
#include "CodeDecode.h"
#include "LangFHandler.h"
#include "PairPictures.h"
#include "VocabularyTestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

Lines storedLines(const std::string& file) {
    TStrVector v;
    EXPECT_TRUE(decodeLines(v, vocabularytest::readRaw(file)));
    Lines lines;
    for (uint32_t i = 0; i < v.count(); ++i)
        lines.push_back(v.getAt(i));
    return lines;
}

// Lesson 2 with pairs in slots 0, 3 and 7 (a gap the save closes), lesson 5 with one pair.
TLangFHandler picturedFile() {
    TLangFHandler h;
    h.setLanguages("English", "German");
    auto two = std::make_shared<TLesson>();
    two->number = 2;
    two->addPairFromLine("0=house@Haus# @ *");
    two->addPairFromLine("3=tree@Baum# @ *");
    two->addPairFromLine("7=cat@Katze# @ *");
    two->getPair(3)->picture1 = "Eng_Ger.pictures/tree.png";
    two->getPair(3)->picture2 = "Eng_Ger.pictures/tree.png";
    two->getPair(7)->picture2 = "/srv/bilder/katze.jpg";
    h.putLesson(two);
    auto five = std::make_shared<TLesson>();
    five->number = 5;
    five->addPairFromLine("0=to go@gehen# @ *");
    five->getPair(0)->picture1 = "Eng_Ger.pictures/go.svg";
    h.putLesson(five);
    return h;
}

std::string picturesOf(const TLangFHandler& h) {
    std::string text;
    for (uint32_t n = 0; n < h.lessonSlotCount(); ++n)
        if (const TLesson* lesson = h.getLesson(n))
            for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot)
                if (const TWordPear* pair = lesson->getPair(slot))
                    text += std::to_string(lesson->number) + " " + pair->word1 + " [" + pair->picture1 + "] [" +
                            pair->picture2 + "]\n";
    return text;
}

class PictureFiles : public vocabularytest::ScratchFolder {};

} // namespace

// The references are settings of the header block under the numbers the save gives the pairs;
// a reader following the old rules passes over the block and still reads every lesson and pair.
TEST_F(PictureFiles, ReferencesAreKeptInTheBlockUnderThePairsNewNumbers) {
    TLangFHandler h = picturedFile();
    const std::string file = path("pictured.lang");
    ASSERT_TRUE(h.save(file)) << h.saveRefusal().describe();
    EXPECT_EQ(storedLines(file),
              (Lines{"[Lexarium]", "Picture1.2.1=Eng_Ger.pictures/tree.png", "Picture2.2.1=Eng_Ger.pictures/tree.png",
                     "Picture2.2.2=/srv/bilder/katze.jpg", "Picture1.5.0=Eng_Ger.pictures/go.svg", "[General]",
                     "English@German", "[2]", "0=house@Haus# @ *", "1=tree@Baum# @ *", "2=cat@Katze# @ *", "[5]",
                     "0=to go@gehen# @ *"}));
    TLangFHandler back;
    ASSERT_TRUE(back.load(file));
    EXPECT_EQ(picturesOf(back), picturesOf(h));
    EXPECT_TRUE(back.fileHeader.empty());
    // Saved again, the same bytes.
    const byteArray first = vocabularytest::readRaw(file);
    ASSERT_TRUE(back.save(file));
    EXPECT_EQ(vocabularytest::readRaw(file), first);

    // Without pictures the block is gone: the file is the old form again.
    for (uint32_t n = 0; n < back.lessonSlotCount(); ++n)
        if (TLesson* lesson = back.getLesson(n))
            for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot)
                if (TWordPear* pair = lesson->getPair(slot))
                    pair->picture1.clear(), pair->picture2.clear();
    ASSERT_TRUE(back.save(file));
    EXPECT_EQ(storedLines(file).front(), "[General]");
}

// A pair keeps its pictures when it is moved to another lesson, when its words are changed, and
// when other pairs are deleted before it.
TEST_F(PictureFiles, PicturesFollowThePairThroughMovesRenamesAndDeletions) {
    TLangFHandler h = picturedFile();
    TLesson* two = h.getLesson(2);
    TLesson* five = h.getLesson(5);
    two->pairs.setAt(0, nullptr);
    auto cat = std::make_unique<TWordPear>(*two->getPair(7));
    two->pairs.setAt(7, nullptr);
    cat->word1 = "kitten";
    cat->word2 = "Kätzchen";
    five->pairs.setAt(4, std::move(cat));
    const std::string file = path("moved.lang");
    ASSERT_TRUE(h.save(file)) << h.saveRefusal().describe();
    TLangFHandler back;
    ASSERT_TRUE(back.load(file));
    EXPECT_EQ(picturesOf(back), "2 tree [Eng_Ger.pictures/tree.png] [Eng_Ger.pictures/tree.png]\n"
                                "5 to go [Eng_Ger.pictures/go.svg] []\n"
                                "5 kitten [] [/srv/bilder/katze.jpg]\n");
}

// A reference holds what a path may hold; the block's escapes bring quotes and backslashes
// back, a character beyond Windows-1252 makes the file UTF-8, and a line break refuses the save.
TEST_F(PictureFiles, EveryReferenceComesBackOrTheSaveIsRefused) {
    for (const std::string& reference :
         std::vector<std::string>{"a \"quoted\" name.png", "C:\\Bilder\\", "\\LangFiles\\haus.png", "Дом.png", "x=y@z#1.webp", " spaced .gif"}) {
        TLangFHandler h = picturedFile();
        h.getLesson(2)->getPair(0)->picture2 = reference;
        const std::string file = path("escaped.lang");
        ASSERT_TRUE(h.save(file)) << reference << ": " << h.saveRefusal().describe();
        TLangFHandler back;
        ASSERT_TRUE(back.load(file));
        EXPECT_EQ(back.getLesson(2)->getPair(0)->picture2, reference);
        for (const std::string& line : storedLines(file))
            EXPECT_EQ(line.find('"'), std::string::npos) << line;
    }
    for (const std::string& reference : std::vector<std::string>{"two\nlines.png", std::string("nul\0.png", 8), "cr\r.png"}) {
        TLangFHandler h = picturedFile();
        const std::string file = path("refused.lang");
        ASSERT_TRUE(h.save(file));
        const byteArray before = vocabularytest::readRaw(file);
        h.getLesson(5)->getPair(0)->picture1 = reference;
        EXPECT_FALSE(h.save(file));
        EXPECT_EQ(h.saveRefusal().kind, TSaveRefusal::Pair);
        EXPECT_EQ(h.saveRefusal().lesson, 5);
        EXPECT_EQ(vocabularytest::readRaw(file), before);
    }
}

// Keys the program does not write (another side, a pair the lesson lacks, a number with a
// leading zero) are no pictures of existing pairs: those naming no pair are dropped, the others
// kept as settings.
TEST_F(PictureFiles, KeysThatNameNoPairAreNotPictures) {
    TStrVector lines;
    for (const char* line : {"[Lexarium]", "Picture1.1.0=a.png", "picture2.1.0=b.png", "Picture1.1.9=lost.png",
                             "Picture3.1.0=side3.png", "Picture1.01.0=zero.png", "Picture1.1=short.png", "[General]",
                             "English@German", "[1]", "0=house@Haus# @ *"})
        lines.add(line);
    const std::string file = path("keys.lang");
    vocabularytest::writeRaw(file, encodeLines(lines));
    TLangFHandler h;
    ASSERT_TRUE(h.load(file));
    EXPECT_EQ(h.getLesson(1)->getPair(0)->picture1, "a.png");
    EXPECT_EQ(h.getLesson(1)->getPair(0)->picture2, "b.png");
    EXPECT_EQ(h.fileHeader.items(), (std::vector<std::pair<std::string, std::string>>{
                                        {"Picture3.1.0", "side3.png"},
                                        {"Picture1.01.0", "zero.png"},
                                        {"Picture1.1", "short.png"},
                                    }));
    h.getLesson(1)->addPairFromLine("1=tree@Baum# @ *");
    ASSERT_TRUE(h.save(file));
    EXPECT_EQ(storedLines(file), (Lines{"[Lexarium]", "Picture3.1.0=side3.png", "Picture1.01.0=zero.png",
                                        "Picture1.1=short.png", "Picture1.1.0=a.png", "Picture2.1.0=b.png",
                                        "[General]", "English@German", "[1]", "0=house@Haus# @ *",
                                        "1=tree@Baum# @ *"}));
}

// The parts a reader of a whole file gets carry the pictures of each pair.
TEST_F(PictureFiles, ThePartsOfAFileCarryThePictures) {
    TLangFHandler h = picturedFile();
    const std::string file = path("parts.lang");
    ASSERT_TRUE(h.save(file));
    byteArray bytes = vocabularytest::readRaw(file);
    ASSERT_TRUE(unscrambleAndCheck(bytes));
    std::string seen;
    int32_t lesson = -1;
    TLangFileParts parts;
    parts.languages = [](std::string_view, std::string_view) {};
    parts.lesson = [&](int32_t number, std::string_view) { lesson = number; };
    parts.pair = [&](const TWordPear& pair) {
        seen += std::to_string(lesson) + " " + pair.word1 + " [" + pair.picture1 + "] [" + pair.picture2 + "]\n";
    };
    ASSERT_TRUE(ReadLangFileParts(bytes.data() + 1, bytes.size() - 2, parts));
    TLangFHandler back;
    ASSERT_TRUE(back.load(file));
    EXPECT_EQ(seen, picturesOf(back));
}

TEST_F(PictureFiles, AStoredPictureNeverOverwritesOne) {
    const std::string langFile = path("Eng_Ger.lang");
    const std::string source = path("Haus Foto.PNG");
    std::ofstream(source, std::ios::binary) << "GIF89a first";
    const std::optional<std::string> first = PairPictures::StoreCopy(source, langFile);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, "Eng_Ger.pictures/Haus_Foto.png");
    std::ofstream(source, std::ios::binary | std::ios::trunc) << "GIF89a second";
    const std::optional<std::string> second = PairPictures::StoreCopy(source, langFile);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, "Eng_Ger.pictures/Haus_Foto_2.png");
    const auto contentOf = [&](const std::string& reference) {
        const byteArray bytes = vocabularytest::readRaw(PairPictures::ResolvedPath(reference, langFile, "/app"));
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(contentOf(*first), "GIF89a first");
    EXPECT_EQ(contentOf(*second), "GIF89a second");

    // A name taken by a link (even one to nowhere) is passed over as well.
    fs::create_symlink(path("nowhere"), path("Eng_Ger.pictures/Дом.png"));
    const std::optional<std::string> pasted = PairPictures::StoreBytes("png", "Дом", ".png", langFile);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(*pasted, "Eng_Ger.pictures/Dom.png");
    EXPECT_EQ(PairPictures::StoreBytes("png", "Дом", ".png", langFile), "Eng_Ger.pictures/Dom_2.png");
    EXPECT_FALSE(fs::exists(path("nowhere")));

    // A picture in the folder already is referred to where it is.
    EXPECT_EQ(PairPictures::StoreCopy(PairPictures::ResolvedPath(*first, langFile, "/app"), langFile), *first);
    EXPECT_FALSE(PairPictures::StoreCopy(path("missing.png"), langFile));

    // A file that is no picture is not copied, whatever its name says.
    std::ofstream(path("id_key.png"), std::ios::binary) << "-----BEGIN PRIVATE KEY-----";
    EXPECT_FALSE(PairPictures::StoreCopy(path("id_key.png"), langFile));
    EXPECT_FALSE(fs::exists(path("Eng_Ger.pictures/id_key.png")));
}

// The kinds of picture the card shows are told by their first bytes, never by the file's name.
TEST(PairPictureData, PicturesAreToldByTheirFirstBytes) {
    const struct {
        std::string bytes;
        bool picture;
    } cases[] = {
        {"\x89PNG\r\n\x1a\n....", true},
        {"\xff\xd8\xff\xe0", true},
        {"GIF87a", true},
        {"GIF89a...", true},
        {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), true},
        {std::string("BM6\0\0\0", 6), true},
        {std::string("II*\0", 4), true},
        {std::string("MM\0*", 4), true},
        {"\xef\xbb\xbf <?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>", true},
        {"<svg width=\"10\"/>", true},
        {"", false},
        {"\x89PN", false},
        {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), false},
        {"<?xml version=\"1.0\"?><kvtml/>", false},
        {"Some text mentioning <svg> later", false},
        {"-----BEGIN PRIVATE KEY-----", false},
        {"root:x:0:0:root:/root:/bin/bash", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PairPictures::IsPictureData(c.bytes), c.picture) << c.bytes;
}

TEST(PairPictureReferences, ResolveAgainstTheLanguageFileOrTheProgramFolder) {
    struct Case {
        const char* reference;
        const char* resolved;
    };
    for (const Case c : {Case{"Eng_Ger.pictures/a.png", "/data/Lang/Eng_Ger.pictures/a.png"},
                         Case{"sub\\b.png", "/data/Lang/sub/b.png"},
                         Case{"\\LangFiles\\c.png", "/app/LangFiles/c.png"}, Case{"/srv/d.png", "/srv/d.png"},
                         Case{"", ""}})
        EXPECT_EQ(PairPictures::ResolvedPath(c.reference, "/data/Lang/Eng_Ger.lang", "/app"), c.resolved)
            << c.reference;
    EXPECT_EQ(PairPictures::ReferenceTo("/data/Lang/x/y.png", "/data/Lang/Eng_Ger.lang"), "x/y.png");
    EXPECT_EQ(PairPictures::ReferenceTo("/data/Other/y.png", "/data/Lang/Eng_Ger.lang"), "/data/Other/y.png");
    EXPECT_EQ(PairPictures::SafeStem("  ¿Qué tal?  ", "picture"), "Que_tal");
    EXPECT_EQ(PairPictures::SafeStem("../..", "picture"), "picture");
}
