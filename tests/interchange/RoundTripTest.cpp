// SPDX-License-Identifier: GPL-3.0-or-later
// Export then import gives the same lessons and pairs, in every script and in every format.

#include "ApplyImport.h"
#include "InterchangeTestSupport.h"
#include "Kvtml.h"
#include "LangFHandler.h"

#include <gmock/gmock.h>

#include <fstream>

using namespace interchangetest;

namespace {

// Three lessons whose words mix scripts and emoji with commas, semicolons, quotes, a tab, an @ and
// blanks at the ends, so any lost quoting or trimming in a delimited format shows up as a changed
// pair.
const std::vector<std::vector<std::pair<std::string, std::string>>> kLessons = {
    {{"дом", "house"}, {"κόσμος", "world"}, {"世界", "monde"}, {"🙂 smile", "😀, «grin»; laugh"}},
    {{"Käse", "cheese\tcheddar"}, {"a,b;c", "x@y"}, {"  spaced  ", "trailing "}},
    {{"日本語", "にほんご"}, {"עברית", "العربية"}},
};

// Lesson numbers start at 1 and step by 2, so the lessons are 1, 3 and 5 and slots 0, 2 and 4 stay
// empty; other tests rely on lesson 2 not existing. The second language name holds a comma and
// quotes to test quoting in the header line.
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
            // A single blank is the "no sound" value; the delimited cases below expect both waves
            // to come back as this blank.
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
    // Empty lesson and pair slots are skipped, so lesson numbers are not compared, only the order
    // of lessons and of their pairs.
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

// Creates the parent folders and writes a few bytes, so each sound path points at a file that
// exists.
void touch(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "RIFF";
}

} // namespace

TEST(RoundTrip, ExportThenImportGivesTheSameLessonsAndPairs) {
    // All three text extensions must be guessed as delimited text, and only KVTML carries the
    // sound paths.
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
        // Fresh folders for each case; scratch is also the program folder that the relative wave
        // sits under.
        ScratchDir scratch;
        ScratchDir elsewhere;
        const std::string appDir = scratch.dir.string();
        touch(scratch.dir / "sounds" / "dom.wav");
        touch(elsewhere.dir / "world.wav");
        const TLangFHandler original = makeHandler(elsewhere.dir.string());
        const std::string out = scratch.file(c.file);
        std::string problem;
        // An empty lesson list exports every lesson.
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
        // The same program folder as the export, so the relative wave path is read back the same
        // way.
        options.appDir = appDir;
        const ImportSummary summary = applyImport(imported, list, options);
        EXPECT_TRUE(summary.refused.empty());
        EXPECT_EQ(summary.duplicates, 0);
        std::vector<std::vector<std::string>> expected = contentOf(original);
        // For formats without sounds, each pair keeps word1 and word2, and both waves become a
        // blank. For example, "дом|house|\sounds\dom.wav| " becomes "дом|house| | ". The cut is
        // made at the second '|', which works only while no word holds a '|'.
        if (!c.sounds)
            for (auto& lesson : expected)
                for (std::string& pair : lesson)
                    pair = pair.substr(0, pair.find('|', pair.find('|') + 1)) + "| | ";
        EXPECT_EQ(contentOf(imported), expected);
    }
}

// The lessons are chosen in the order 5, 1, but they come back in lesson order, each named "Lesson
// n" by KVTML. The "/" passed here takes the place of the program folder.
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

    // Lesson 2 does not exist because the lessons are numbered 1, 3 and 5, so the export fails and
    // names that lesson.
    EXPECT_FALSE(exportLessons(original, {2}, out, exportSettingsFor(out), "/", problem));
    EXPECT_EQ(problem, "there is no lesson 2");
}

// XML 1.0 cannot hold most control characters, and the stream writer would leave them out: the
// KVTML export names each by its lesson, pair and code and writes nothing; CSV keeps them.
TEST(RoundTrip, KvtmlExportNamesWhatXmlCannotHoldAndWritesNothing) {
    // Each bad character is named by its U+ code, except the last, which is quoted by its own
    // bytes.
    const struct {
        std::string word;
        std::string named;
    } cases[] = {
        {"a\x01"
         "b",
         "lesson 3, pair 2: the word of language 2 holds U+0001"},
        {"line\rend", "lesson 3, pair 2: the word of language 2 holds U+000D"},
        {"bell\x07", "lesson 3, pair 2: the word of language 2 holds U+0007"},
        {"no\xEF\xBF\xBE", "lesson 3, pair 2: the word of language 2 holds \"\xEF\xBF\xBE\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        ScratchDir scratch;
        TLangFHandler handler = makeHandler(scratch.dir.string());
        // Pair slot 1 of lesson 3 is reported as "pair 2": the message counts pairs from one.
        handler.getLesson(3)->getPair(1)->word2 = c.word;
        const std::string out = scratch.file("words.kvtml");
        std::string problem;
        EXPECT_FALSE(exportLessons(handler, {}, out, exportSettingsFor(out), "/", problem));
        EXPECT_EQ(problem,
                  out +
                      ": not written; KVTML is XML, which cannot hold this character (comma-separated "
                      "text can):\n" +
                      c.named);
        // A refused export leaves no file behind, not even a partial one.
        EXPECT_FALSE(std::filesystem::exists(out));

        const std::string csv = scratch.file("words.csv");
        // The same words export to CSV without a problem.
        ASSERT_TRUE(exportLessons(handler, {}, csv, exportSettingsFor(csv), "/", problem)) << problem;
    }
}

// An export never replaces the language file it comes from, that file's review log or any other
// language file or log, however the path is spelled.
TEST(RoundTrip, ExportRefusesTheSourceItsLogAndOtherStoredFiles) {
    ScratchDir scratch;
    namespace fs = std::filesystem;
    const std::string source = scratch.file("Words.lang");
    const std::string log = scratch.file("Words.lexlog");
    // Only the source file is created. The log and Other.lang never exist, so logLink.csv and
    // other.csv are dangling links.
    std::ofstream(source) << "[General]";
    fs::create_directory(scratch.dir / "sub");
    fs::create_symlink(source, scratch.dir / "link.csv");
    fs::create_hard_link(source, scratch.dir / "hard.csv");
    fs::create_symlink(log, scratch.dir / "logLink.csv");
    fs::create_symlink(scratch.dir / "Other.lang", scratch.dir / "other.csv");
    const struct {
        std::string out;
        ExportClash clash;
    } cases[] = {
        {source, ExportClash::Source},
        {scratch.file("sub/../Words.lang"), ExportClash::Source},
        {scratch.file("link.csv"), ExportClash::Source},
        {scratch.file("hard.csv"), ExportClash::Source},
        // The log is refused before it exists, and through a link.
        {log, ExportClash::SourceLog},
        {scratch.file("logLink.csv"), ExportClash::SourceLog},
        {scratch.file("Other.lang"), ExportClash::StoredFile},
        {scratch.file("OTHER.LANG"), ExportClash::StoredFile},
        {scratch.file("Other.lexlog"), ExportClash::StoredFile},
        {scratch.file("other.csv"), ExportClash::StoredFile},
        {scratch.file("Words.csv"), ExportClash::None},
        {scratch.file("Words.lang.csv"), ExportClash::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        // Each spelling must resolve to the same file: through "..", a symbolic or hard link, or a
        // different letter case for other language files. A name that only begins with the
        // source's name, such as Words.lang.csv, is no clash.
        EXPECT_EQ(exportClash(c.out, source, log), c.clash);
    }
    // A file never saved has neither.
    EXPECT_EQ(exportClash(scratch.file("Words.csv"), "", ""), ExportClash::None);
}

// A lesson's name goes out with it and comes back: as the KVTML container's name, and in a CSV
// column of its own, which is there only when a lesson has a name, so a list without names is
// written as it always was. KVTML has a name for every lesson: one without comes back as
// "Lesson n".
TEST(RoundTrip, LessonNamesGoOutAndComeBack) {
    ScratchDir scratch;
    TLangFHandler original = makeHandler(scratch.dir.string());
    // The first line is read in binary, so the carriage return before the newline stays and
    // appears as the final \r. The second language name is quoted, with its quotes doubled, in
    // both CSV and TSV.
    for (const char* file : {"plain.csv", "plain.tsv"}) {
        std::string problem;
        ASSERT_TRUE(exportLessons(original, {}, scratch.file(file), exportSettingsFor(file), "/", problem));
        std::ifstream in(scratch.file(file), std::ios::binary);
        std::string firstLine;
        std::getline(in, firstLine);
        EXPECT_EQ(firstLine, std::string(file) == "plain.csv"
                                 ? "\xEF\xBB\xBFРусский,\"English, \"\"UK\"\"\",Lesson\r"
                                 : "\xEF\xBB\xBFРусский\t\"English, \"\"UK\"\"\"\tLesson\r");
    }

    // These names hold characters that are special in CSV (comma, quote), in TSV (tab) and in XML
    // (&, <).
    original.getLesson(1)->name = "Tiere, \"wild\" & <zahm>";
    original.getLesson(5)->name = "Числа\tund Zahlen";
    // Lesson 3 has no name: delimited text brings it back empty, while KVTML brings it back as
    // "Lesson 3".
    const struct {
        const char* file;
        std::vector<std::string> names;
    } cases[] = {
        {"named.csv", {"Tiere, \"wild\" & <zahm>", "", "Числа\tund Zahlen"}},
        {"named.tsv", {"Tiere, \"wild\" & <zahm>", "", "Числа\tund Zahlen"}},
        {"named.kvtml", {"Tiere, \"wild\" & <zahm>", "Lesson 3", "Числа\tund Zahlen"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string out = scratch.file(c.file);
        std::string problem;
        ASSERT_TRUE(exportLessons(original, {}, out, exportSettingsFor(out), "/", problem)) << problem;
        TLangFHandler imported;
        // Default options; no program folder is needed because no pair has a sound here.
        const ImportSummary summary = applyImport(imported, readGuessed(out), {});
        EXPECT_TRUE(summary.refused.empty());
        std::vector<std::string> names;
        for (uint32_t n = 0; n < imported.lessonSlotCount(); ++n)
            if (const TLesson* lesson = imported.getLesson(n))
                names.push_back(lesson->name);
        EXPECT_EQ(names, c.names);
    }

    // XML cannot hold a control character in a name either.
    original.getLesson(3)->name = "bell\x07";
    std::string problem;
    // Export settings given directly rather than derived from the file name.
    EXPECT_FALSE(
        exportLessons(original, {}, scratch.file("bell.kvtml"), {ExportFormat::Kvtml, ','}, "/", problem));
    EXPECT_THAT(problem, ::testing::HasSubstr("lesson 3: its name holds U+0007"));
}
