// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures through import and export: KVTML <image> in and out, a flashcard export's <img>, and
// the copies made beside the language file the pairs go into, which never overwrite a file.
#include "ApplyImport.h"
#include "InterchangeTestSupport.h"
#include "LangFHandler.h"
#include "PairPictures.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using interchangetest::ScratchDir;

namespace {

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// A KVTML list's pictures go beside the language file; one of a name already there gets a new
// name, and the file there stays as it was. The export writes them back relative to itself.
TEST(ImportedPictures, KvtmlPicturesAreCopiedBesideTheLanguageFileAndExportedAgain) {
    ScratchDir scratch;
    writeText(scratch.dir / "list" / "img" / "house.png", "GIF89a house");
    writeText(scratch.dir / "list" / "img" / "tree.png", "GIF89a tree");
    writeText(scratch.dir / "list" / "words.kvtml",
              "<?xml version=\"1.0\"?><kvtml version=\"2.0\"><identifiers>"
              "<identifier id=\"0\"><name>English</name></identifier>"
              "<identifier id=\"1\"><name>German</name></identifier></identifiers><entries>"
              "<entry id=\"0\"><translation id=\"0\"><text>house</text><image>img/house.png</image></translation>"
              "<translation id=\"1\"><text>Haus</text><image>img/house.png</image></translation></entry>"
              "<entry id=\"1\"><translation id=\"0\"><text>tree</text></translation>"
              "<translation id=\"1\"><text>Baum</text><image>img/tree.png</image></translation></entry>"
              "<entry id=\"2\"><translation id=\"0\"><text>cat</text><image>img/missing.png</image></translation>"
              "<translation id=\"1\"><text>Katze</text></translation></entry>"
              "</entries></kvtml>");
    const std::string langFile = (scratch.dir / "lang" / "Eng_Ger.lang").string();
    writeText(scratch.dir / "lang" / "Eng_Ger.pictures" / "house.png", "GIF89a the learner's own");

    const ImportedList list = interchangetest::readGuessed((scratch.dir / "list" / "words.kvtml").string());
    ASSERT_TRUE(list.ok()) << list.error;
    TLangFHandler handler;
    handler.setLanguages("English", "German");
    ApplyOptions options;
    options.langFile = langFile;
    applyImport(handler, list, options);
    const TLesson* lesson = handler.getLesson(1);
    ASSERT_NE(lesson, nullptr);
    // Both sides of one picture share one copy.
    EXPECT_EQ(lesson->getPair(0)->picture1, "Eng_Ger.pictures/house_2.png");
    EXPECT_EQ(lesson->getPair(0)->picture2, "Eng_Ger.pictures/house_2.png");
    EXPECT_FALSE(fs::exists(scratch.dir / "lang" / "Eng_Ger.pictures" / "house_3.png"));
    EXPECT_EQ(lesson->getPair(1)->picture1, "");
    EXPECT_EQ(lesson->getPair(1)->picture2, "Eng_Ger.pictures/tree.png");
    EXPECT_EQ(lesson->getPair(2)->picture1, ""); // a picture that is not there is no picture
    EXPECT_EQ(contentOf(scratch.dir / "lang" / "Eng_Ger.pictures" / "house.png"), "GIF89a the learner's own");
    EXPECT_EQ(contentOf(scratch.dir / "lang" / "Eng_Ger.pictures" / "house_2.png"), "GIF89a house");
    ASSERT_TRUE(handler.save(langFile)) << handler.saveRefusal().describe();

    const std::string out = (scratch.dir / "lang" / "out.kvtml").string();
    std::string problem;
    ASSERT_TRUE(exportLessons(handler, {}, out, exportSettingsFor(out), scratch.dir.string(), problem)) << problem;
    const std::string written = contentOf(out);
    EXPECT_NE(written.find("<image>Eng_Ger.pictures/house_2.png</image>"), std::string::npos) << written;
    EXPECT_NE(written.find("<image>Eng_Ger.pictures/tree.png</image>"), std::string::npos);

    // Imported back, the pictures are found relative to the exported file.
    const ImportedList back = interchangetest::readGuessed(out);
    ASSERT_EQ(back.lessons.size(), 1u);
    EXPECT_EQ(back.lessons[0].pairs[1].picture2,
              (scratch.dir / "lang" / "Eng_Ger.pictures" / "tree.png").lexically_normal().string());
}

// Without a language file to copy beside (one never saved), the pairs refer to the pictures
// where they are: nothing of the list is lost.
TEST(ImportedPictures, FlashcardImagesAreReadAndKeptWhereTheyAreWithoutAFile) {
    ScratchDir scratch;
    writeText(scratch.dir / "media" / "cat.jpg", "GIF89a cat");
    writeText(scratch.dir / "deck.txt", "#separator:tab\n#html:true\n"
                                        "<img src=\"media/cat.jpg\"> cat\tKatze <IMG SRC='media/cat.jpg'>\n"
                                        "dog<img src=\"media/none.jpg\">\tHund\n");
    const ImportedList list = interchangetest::readGuessed((scratch.dir / "deck.txt").string());
    ASSERT_TRUE(list.ok()) << list.error;
    EXPECT_EQ(interchangetest::pairsOf(list), (std::vector<std::string>{"deck.txt: cat|Katze", "deck.txt: dog|Hund"}));
    const std::string cat = (scratch.dir / "media" / "cat.jpg").lexically_normal().string();
    EXPECT_EQ(list.lessons[0].pairs[0].picture1, cat);
    EXPECT_EQ(list.lessons[0].pairs[0].picture2, cat);
    EXPECT_EQ(list.lessons[0].pairs[1].picture1, "");

    TLangFHandler handler;
    applyImport(handler, list, {});
    EXPECT_EQ(handler.getLesson(1)->getPair(0)->picture1, cat);
}

// Delimited text names pictures in columns of their own, relative to the file. They are copied
// beside the language file (one of a name taken there gets a new name, the file there stays); a
// picture that is not there is noted and its pair read without it. Exported, the pictures are
// named relative to the export, and read back to the same files.
TEST(ImportedPictures, DelimitedPictureColumnsGoBothWays) {
    ScratchDir scratch;
    writeText(scratch.dir / "list" / "img" / "house.png", "GIF89a house");
    writeText(scratch.dir / "list" / "img" / "tree.png", "GIF89a tree");
    writeText(scratch.dir / "list" / "words.csv", "English;German;Picture 2;Lesson;Picture 1\r\n"
                                                  "house;Haus;img/house.png;1;img/house.png\r\n"
                                                  "tree;Baum;img/tree.png;1;\r\n"
                                                  "cat;Katze;;1;img/missing.png\r\n");
    const std::string langFile = (scratch.dir / "lang" / "Eng_Ger.lang").string();
    writeText(scratch.dir / "lang" / "Eng_Ger.pictures" / "house.png", "GIF89a the learner's own");

    const ImportedList list = interchangetest::readGuessed((scratch.dir / "list" / "words.csv").string());
    ASSERT_TRUE(list.ok()) << list.error;
    EXPECT_TRUE(list.refused.empty());
    EXPECT_EQ(list.notes, (std::vector<std::string>{"words.csv, row 4: the picture \"img/missing.png\" of "
                                                    "language 1 is not there or is no picture; the pair is read without it"}));
    TLangFHandler handler;
    handler.setLanguages("English", "German");
    ApplyOptions options;
    options.langFile = langFile;
    const ImportSummary summary = applyImport(handler, list, options);
    EXPECT_EQ(summary.added, 3);
    EXPECT_EQ(summary.notes, list.notes);
    const TLesson* lesson = handler.getLesson(1);
    ASSERT_NE(lesson, nullptr);
    EXPECT_EQ(lesson->getPair(0)->picture1, "Eng_Ger.pictures/house_2.png");
    EXPECT_EQ(lesson->getPair(0)->picture2, "Eng_Ger.pictures/house_2.png");
    EXPECT_EQ(lesson->getPair(1)->picture1, "");
    EXPECT_EQ(lesson->getPair(1)->picture2, "Eng_Ger.pictures/tree.png");
    EXPECT_EQ(lesson->getPair(2)->picture1, "");
    EXPECT_EQ(contentOf(scratch.dir / "lang" / "Eng_Ger.pictures" / "house.png"), "GIF89a the learner's own");
    EXPECT_EQ(contentOf(scratch.dir / "lang" / "Eng_Ger.pictures" / "house_2.png"), "GIF89a house");
    EXPECT_EQ(summary.madeFiles.size(), 2u);
    ASSERT_TRUE(handler.save(langFile)) << handler.saveRefusal().describe();

    const struct {
        fs::path out;
        std::string treeRow;
    } exports[] = {
        {scratch.dir / "lang" / "out.csv", "tree,Baum,1,,Eng_Ger.pictures/tree.png\r\n"},
        {scratch.dir / "elsewhere" / "out.csv",
         "tree,Baum,1,," + (scratch.dir / "lang" / "Eng_Ger.pictures" / "tree.png").string() + "\r\n"},
    };
    for (const auto& e : exports) {
        fs::create_directories(e.out.parent_path());
        std::string problem;
        ASSERT_TRUE(exportLessons(handler, {}, e.out.string(), exportSettingsFor(e.out.string()),
                                  scratch.dir.string(), problem))
            << problem;
        const std::string written = contentOf(e.out);
        EXPECT_NE(written.find("English,German,Lesson,Picture 1,Picture 2\r\n"), std::string::npos) << written;
        EXPECT_NE(written.find(e.treeRow), std::string::npos) << written;
        EXPECT_NE(written.find("cat,Katze,1,,\r\n"), std::string::npos) << written;

        const ImportedList back = interchangetest::readGuessed(e.out.string());
        ASSERT_EQ(back.lessons.size(), 1u) << e.out;
        EXPECT_TRUE(back.notes.empty()) << e.out;
        EXPECT_EQ(back.lessons[0].pairs[1].picture2,
                  (scratch.dir / "lang" / "Eng_Ger.pictures" / "tree.png").lexically_normal().string());
        EXPECT_EQ(back.lessons[0].pairs[2].picture1, "");
    }
}

// A list may name any file of the learner's as a picture; only a picture is copied beside the
// language file, where a sync tool or an export may carry it further.
TEST(ImportedPictures, AFileThatIsNoPictureIsNeitherCopiedNorReferredTo) {
    ScratchDir scratch;
    writeText(scratch.dir / "secret" / "key.png", "-----BEGIN PRIVATE KEY-----");
    writeText(scratch.dir / "list" / "words.csv",
              "English;German;Picture 1\r\nkey;Schlüssel;" + (scratch.dir / "secret" / "key.png").string() + "\r\n");
    const ImportedList list = interchangetest::readGuessed((scratch.dir / "list" / "words.csv").string());
    ASSERT_TRUE(list.ok()) << list.error;
    ASSERT_EQ(list.notes.size(), 1u);
    EXPECT_NE(list.notes[0].find("is not there or is no picture"), std::string::npos) << list.notes[0];
    TLangFHandler handler;
    handler.setLanguages("English", "German");
    ApplyOptions options;
    options.langFile = (scratch.dir / "lang" / "Eng_Ger.lang").string();
    EXPECT_EQ(applyImport(handler, list, options).added, 1);
    EXPECT_EQ(handler.getLesson(1)->getPair(0)->picture1, "");
    EXPECT_FALSE(fs::exists(scratch.dir / "lang" / "Eng_Ger.pictures"));
}

// A list without pictures is written as before: no picture columns.
TEST(ImportedPictures, DelimitedExportWithoutPicturesHasNoPictureColumns) {
    ScratchDir scratch;
    TLangFHandler handler;
    handler.setLanguages("English", "German");
    auto lesson = std::make_shared<TLesson>();
    lesson->number = 1;
    TWordPear* pair = lesson->newPair(0);
    pair->word1 = "house";
    pair->word2 = "Haus";
    handler.putLesson(lesson);
    const std::string out = scratch.file("out.csv");
    std::string problem;
    ASSERT_TRUE(exportLessons(handler, {}, out, exportSettingsFor(out), scratch.dir.string(), problem)) << problem;
    EXPECT_EQ(contentOf(out), "\xEF\xBB\xBF"
                              "English,German,Lesson\r\nhouse,Haus,1\r\n");
}

// An <img> source is HTML: every entity is decoded, named or numeric; a source that names no file
// as written is a URL whose percent-encoding is decoded. A name as written wins.
TEST(ImportedPictures, FlashcardImageSourcesAreDecodedToTheFilesTheyName) {
    ScratchDir scratch;
    const struct {
        const char* source;
        const char* file;
    } cases[] = {
        {"a&amp;b.png", "a&b.png"},
        {"caf&eacute;&#32;&#x31;.png", "caf\xC3\xA9 1.png"},
        {"my%20cat.png", "my cat.png"},
        {"Stra%C3%9Fe.png", "Stra\xC3\x9F"
                            "e.png"},
        {"100%.png", "100%.png"},
        {"50%25.png", "50%25.png"},
    };
    std::string deck = "#separator:tab\n#html:true\n";
    for (const auto& c : cases) {
        writeText(scratch.dir / c.file, c.file);
        deck += std::string("w <img src=\"") + c.source + "\">\t" + c.file + "\n";
    }
    writeText(scratch.dir / "50%.png", "not this one");
    deck += "w <img src=\"none%00.png\">\tx\n";
    writeText(scratch.dir / "deck.txt", deck);
    const ImportedList list = interchangetest::readGuessed((scratch.dir / "deck.txt").string());
    ASSERT_TRUE(list.ok()) << list.error;
    ASSERT_EQ(list.lessons.size(), 1u);
    ASSERT_EQ(list.lessons[0].pairs.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(list.lessons[0].pairs[i].picture1, (scratch.dir / cases[i].file).lexically_normal().string())
            << cases[i].source;
    EXPECT_EQ(list.lessons[0].pairs.back().picture1, "");
}
