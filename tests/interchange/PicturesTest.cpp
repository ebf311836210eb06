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
    writeText(scratch.dir / "list" / "img" / "house.png", "house picture");
    writeText(scratch.dir / "list" / "img" / "tree.png", "tree picture");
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
    writeText(scratch.dir / "lang" / "Eng_Ger.pictures" / "house.png", "a picture of the learner's own");

    const ImportedList list = interchangetest::readGuessed((scratch.dir / "list" / "words.kvtml").string());
    ASSERT_TRUE(list.ok()) << list.error;
    TLangFHandler handler;
    handler.setLanguages("English", "German");
    ApplyOptions options;
    options.langFile = langFile;
    applyImport(handler, list, options);
    const TLesson* lesson = handler.getLesson(1);
    ASSERT_NE(lesson, nullptr);
    EXPECT_EQ(lesson->getPair(0)->picture1, "Eng_Ger.pictures/house_2.png");
    EXPECT_EQ(lesson->getPair(0)->picture2, "Eng_Ger.pictures/house_3.png");
    EXPECT_EQ(lesson->getPair(1)->picture1, "");
    EXPECT_EQ(lesson->getPair(1)->picture2, "Eng_Ger.pictures/tree.png");
    EXPECT_EQ(lesson->getPair(2)->picture1, ""); // a picture that is not there is no picture
    EXPECT_EQ(contentOf(scratch.dir / "lang" / "Eng_Ger.pictures" / "house.png"), "a picture of the learner's own");
    EXPECT_EQ(contentOf(scratch.dir / "lang" / "Eng_Ger.pictures" / "house_2.png"), "house picture");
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
    writeText(scratch.dir / "media" / "cat.jpg", "cat");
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
