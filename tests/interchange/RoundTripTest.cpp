// Export then import gives the same lessons and pairs, in every script and in every format.

#include "ApplyImport.h"
#include "InterchangeTestSupport.h"
#include "Kvtml.h"
#include "LangFHandler.h"

#include <fstream>

using namespace interchangetest;

namespace {

const std::vector<std::vector<std::pair<std::string, std::string>>> kLessons = {
    {{"дом", "house"}, {"κόσμος", "world"}, {"世界", "monde"}, {"🙂 smile", "😀, «grin»; laugh"}},
    {{"Käse", "cheese\tcheddar"}, {"a,b;c", "x@y"}, {"  spaced  ", "trailing "}},
    {{"日本語", "にほんご"}, {"עברית", "العربية"}},
};

TLangFHandler makeHandler(const std::string& elsewhere) {
    TLangFHandler handler;
    handler.setLanguages("Русский", "English, \"UK\"");
    int32_t number = 1;
    for (const auto& words : kLessons) {
        auto lesson = std::make_shared<TLesson>();
        lesson->number = number;
        number += 2;
        for (const auto& [w1, w2] : words) {
            TWordPear* pair = lesson->newPair(-1);
            pair->word1 = w1;
            pair->word2 = w2;
            pair->wave1 = " ";
            pair->wave2 = " ";
            pair->use = true;
        }
        handler.putLesson(std::move(lesson));
    }
    // One wave below the program folder, one elsewhere.
    handler.getLesson(1)->getPair(0)->wave1 = "\\sounds\\dom.wav";
    handler.getLesson(1)->getPair(1)->wave2 = elsewhere + "/world.wav";
    return handler;
}

// Each lesson's pairs in order: word1, word2, wave1, wave2.
std::vector<std::vector<std::string>> contentOf(const TLangFHandler& handler) {
    std::vector<std::vector<std::string>> lessons;
    for (uint32_t n = 0; n < handler.lessonSlotCount(); ++n)
        if (const TLesson* lesson = handler.getLesson(n)) {
            lessons.emplace_back();
            for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot)
                if (const TWordPear* p = lesson->getPair(slot))
                    lessons.back().push_back(p->word1 + "|" + p->word2 + "|" + p->wave1 + "|" + p->wave2);
        }
    return lessons;
}

void touch(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "RIFF";
}

} // namespace

TEST(RoundTrip, ExportThenImportGivesTheSameLessonsAndPairs) {
    const struct {
        const char* file;
        ImportFormat format;
        bool sounds;
    } cases[] = {
        {"words.csv", ImportFormat::Delimited, false},
        {"words.tsv", ImportFormat::Delimited, false},
        {"words.txt", ImportFormat::Delimited, false},
        {"words.kvtml", ImportFormat::Kvtml, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ScratchDir scratch;
        ScratchDir elsewhere;
        const std::string appDir = scratch.dir.string();
        touch(scratch.dir / "sounds" / "dom.wav");
        touch(elsewhere.dir / "world.wav");
        const TLangFHandler original = makeHandler(elsewhere.dir.string());
        const std::string out = scratch.file(c.file);
        std::string problem;
        ASSERT_TRUE(exportLessons(original, {}, out, exportSettingsFor(out), appDir, problem)) << problem;

        ImportSource source;
        ASSERT_TRUE(source.open(out)) << source.error();
        EXPECT_EQ(source.guessed().format, c.format);
        const ImportedList list = source.read(source.guessed());
        ASSERT_TRUE(list.ok()) << list.error;
        EXPECT_TRUE(list.refused.empty());
        EXPECT_EQ(list.lang1, original.getLang1());
        EXPECT_EQ(list.lang2, original.getLang2());

        TLangFHandler imported;
        ApplyOptions options;
        options.appDir = appDir;
        const ImportSummary summary = applyImport(imported, list, options);
        EXPECT_TRUE(summary.refused.empty());
        EXPECT_EQ(summary.duplicates, 0);
        std::vector<std::vector<std::string>> expected = contentOf(original);
        if (!c.sounds)
            for (auto& lesson : expected)
                for (std::string& pair : lesson)
                    pair = pair.substr(0, pair.find('|', pair.find('|') + 1)) + "| | ";
        EXPECT_EQ(contentOf(imported), expected);
    }
}

TEST(RoundTrip, ExportOfChosenLessons) {
    ScratchDir scratch;
    const TLangFHandler original = makeHandler(scratch.dir.string());
    const std::string out = scratch.file("two.kvtml");
    std::string problem;
    ASSERT_TRUE(exportLessons(original, {5, 1}, out, exportSettingsFor(out), "/", problem));
    const ImportedList list = readGuessed(out);
    ASSERT_EQ(list.lessons.size(), 2u);
    EXPECT_EQ(list.lessons[0].name, "Lesson 1");
    EXPECT_EQ(list.lessons[1].name, "Lesson 5");

    EXPECT_FALSE(exportLessons(original, {2}, out, exportSettingsFor(out), "/", problem));
    EXPECT_EQ(problem, "there is no lesson 2");
}
