// SPDX-License-Identifier: GPL-3.0-or-later
// The readers on small files written for each rule: quoting, encodings, ragged rows, files that
// are refused whole, KVTML identifiers and containers, and flashcard header lines.

#include "FlashcardText.h"
#include "InterchangeTestSupport.h"
#include "Kvtml.h"

#include <gmock/gmock.h>

#include <fstream>

using namespace interchangetest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

struct DelimitedCase {
    const char* file;
    char separator;
    bool headerRow;
    std::vector<std::string> pairs;
    int skippedEmpty;
    std::vector<std::string> refused;
};

const DelimitedCase kDelimitedCases[] = {
    {"quoted.csv",
     ',',
     true,
     {"1: to go, went|gehen, ging", "1: say \"hi\"|sag \"hallo\"", "2: two\r\nlines|zwei", "2: house|Haus"},
     0,
     {}},
    {"semicolon_bom.csv",
     ';',
     false,
     {"semicolon_bom.csv: Haus|house", "semicolon_bom.csv: Straße|street",
      "semicolon_bom.csv: Ärger|trouble"},
     0,
     {}},
    {"utf16le.txt", '\t', false, {"utf16le.txt: мир|peace", "utf16le.txt: κόσμος|world"}, 0, {}},
    {"utf16be.txt", '\t', false, {"utf16be.txt: 世界|world", "utf16be.txt: 🙂|smile"}, 0, {}},
    {"cp1252.csv",
     ';',
     false,
     {"cp1252.csv: Käse|cheese", "cp1252.csv: Grüße|greetings", "cp1252.csv: €uro|euro"},
     0,
     {}},
    {"ragged.csv",
     ',',
     false,
     {"ragged.csv: one|eins", "ragged.csv: three|drei", "ragged.csv: four|vier"},
     1,
     {"ragged.csv, row 2: only one column; the separator \",\" does not occur in it"}},
};

} // namespace

TEST(DelimitedReader, ReadsEachFileWithTheGuessedSettings) {
    for (const DelimitedCase& c : kDelimitedCases) {
        SCOPED_TRACE(c.file);
        ImportSettings settings;
        const ImportedList list = readGuessed(fixture(c.file), &settings);
        EXPECT_EQ(settings.format, ImportFormat::Delimited);
        EXPECT_EQ(settings.delimited.separator, c.separator);
        EXPECT_EQ(settings.delimited.headerRow, c.headerRow);
        EXPECT_TRUE(list.ok()) << list.error;
        EXPECT_EQ(pairsOf(list), c.pairs);
        EXPECT_EQ(list.skippedEmpty, c.skippedEmpty);
        EXPECT_EQ(list.refused, c.refused);
    }
}

TEST(DelimitedReader, HeaderRowNamesTheLanguagesAndRowsCountLinesInsideQuotes) {
    const ImportedList list = readGuessed(fixture("quoted.csv"));
    EXPECT_EQ(list.lang1, "English");
    EXPECT_EQ(list.lang2, "German");
    ASSERT_EQ(list.lessons.size(), 2u);
    EXPECT_EQ(list.lessons[1].pairs[0].row, 4);
    EXPECT_EQ(list.lessons[1].pairs[1].row, 6);
}

TEST(DelimitedReader, SeparatorAndHeaderRowCanBeChanged) {
    ImportSource source;
    ASSERT_TRUE(source.open(fixture("quoted.csv")));
    ImportSettings settings = source.guessed();
    settings.delimited.headerRow = false;
    const ImportedList withHeaderAsWords = source.read(settings);
    EXPECT_EQ(pairsOf(withHeaderAsWords).front(), "quoted.csv: English|German");
    EXPECT_TRUE(withHeaderAsWords.lang1.empty());

    settings.delimited.separator = ';';
    const ImportedList oneColumn = source.read(settings);
    EXPECT_TRUE(oneColumn.lessons.empty());
    EXPECT_EQ(oneColumn.refused.size(), 5u);
}

TEST(DelimitedReader, QuoteLeftOpenRefusesItsRow) {
    const ImportedList list = readDelimited("open.csv", "a,b\n\"c,d\n", {',', false});
    EXPECT_THAT(pairsOf(list), ElementsAre("open.csv: a|b"));
    EXPECT_THAT(list.refused,
                ElementsAre("open.csv, row 2: a quoted field is not closed before the end of the file"));
}

TEST(ImportSource, RefusesWholeFilesNamingTheFileAndWhere) {
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"empty.csv", "empty.csv: the file is empty"},
        {"binary.bin", "binary.bin: a binary file, not text"},
        {"not_kvtml.xml", "not_kvtml.xml: not a KVTML file (its root element is <note>)"},
        {"broken.kvtml", "broken.kvtml, line 5"},
        {"no_such_file.csv", "no_such_file.csv: no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ImportSource source;
        EXPECT_FALSE(source.open(fixture(c.file)));
        EXPECT_THAT(source.error(), HasSubstr(c.message));
    }
}

TEST(KvtmlReader, NamesEveryIdentifierAndReadsTheFirstTwoByDefault) {
    ImportSource source;
    ASSERT_TRUE(source.open(fixture("three_ids.kvtml"))) << source.error();
    EXPECT_EQ(source.guessed().format, ImportFormat::Kvtml);
    EXPECT_THAT(source.languages(), ElementsAre("English", "German", "fr"));

    const ImportedList list = source.read(source.guessed());
    EXPECT_EQ(list.lang1, "English");
    EXPECT_EQ(list.lang2, "German");
    // The nested containers are flattened by their paths; the entry in no container goes into a
    // lesson of its own; the entry without German is skipped and counted.
    EXPECT_THAT(pairsOf(list), ElementsAre("Home: house|Haus", "Home / Garden / Pets: cat|Katze",
                                           "three_ids.kvtml: dog|Hund"));
    EXPECT_EQ(list.skippedEmpty, 1);
    EXPECT_EQ(list.lessons[0].pairs[0].sound1,
              std::filesystem::path(fixture("sounds/house.wav")).lexically_normal().string());
    EXPECT_TRUE(list.lessons[0].pairs[0].sound2.empty());
}

TEST(KvtmlReader, ReadsTheTwoLanguagesChosen) {
    ImportSource source;
    ASSERT_TRUE(source.open(fixture("three_ids.kvtml")));
    ImportSettings settings = source.guessed();
    settings.language1 = 2;
    settings.language2 = 0;
    const ImportedList list = source.read(settings);
    EXPECT_EQ(list.lang1, "fr");
    EXPECT_EQ(list.lang2, "English");
    EXPECT_THAT(pairsOf(list), ElementsAre("Home: maison|house", "Home / Garden: arbre|tree",
                                           "Home / Garden / Pets: chat|cat", "three_ids.kvtml: chien|dog"));
    // maison's sound file is missing: no sound rather than a reference to nothing.
    EXPECT_TRUE(list.lessons[0].pairs[0].sound1.empty());
    EXPECT_FALSE(list.lessons[0].pairs[0].sound2.empty());

    settings.language2 = 2;
    EXPECT_THAT(source.read(settings).error, HasSubstr("choose two different languages"));
}

TEST(KvtmlReader, RefusesOtherVersionsAndMissingIdentifiers) {
    const struct {
        const char* xml;
        const char* message;
    } cases[] = {
        {"<kvtml><lesson/></kvtml>", "x.kvtml: KVTML version 1; only version 2 is read"},
        {"<kvtml version=\"2.0\"><identifiers><identifier "
         "id=\"0\"><name>A</name></identifier></identifiers></kvtml>",
         "x.kvtml: the <identifiers> element names fewer than two languages"},
        {"<kvtml version=\"2.0\">\n<entries><entry id=\"x\"/></entries></kvtml>", "x.kvtml, line 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        const std::string xml = c.xml;
        EXPECT_THAT(readKvtml("dir/x.kvtml", byteArray(xml.begin(), xml.end())).error, HasSubstr(c.message));
    }
}

TEST(KvtmlReader, EntryNamedByALessonButMissingIsRefused) {
    const std::string xml =
        "<kvtml version=\"2\"><identifiers><identifier id=\"0\"><name>A</name></identifier>"
        "<identifier id=\"1\"><name>B</name></identifier></identifiers><entries/>"
        "<lessons><container><name>L</name><entry id=\"7\"/></container></lessons></kvtml>";
    const ImportedList list = readKvtml("x.kvtml", byteArray(xml.begin(), xml.end()));
    EXPECT_TRUE(list.ok());
    EXPECT_THAT(list.refused, ElementsAre("x.kvtml, lesson \"L\": entry 7 does not exist"));
}

TEST(FlashcardReader, HonoursHeaderLinesHtmlAndSounds) {
    ImportSettings settings;
    const ImportedList list = readGuessed(fixture("flashcard.txt"), &settings);
    EXPECT_EQ(settings.format, ImportFormat::Flashcard);
    // The guid, note type, deck and tags columns hold no words; the deck column names the lesson.
    EXPECT_THAT(pairsOf(list),
                ElementsAre("German::Food: bread|das Brot (n.)", "German::Food: fish & chips|Fisch <m>",
                            "German::Verbs: to \"go\"|gehen"));
    const ImportedPair& bread = list.lessons[0].pairs[0];
    EXPECT_EQ(bread.sound1, std::filesystem::path(fixture("bread.wav")).lexically_normal().string());
    EXPECT_TRUE(bread.sound2.empty());
    // A sound reference to a file that is not there is taken out of the text all the same.
    EXPECT_TRUE(list.lessons[0].pairs[1].sound2.empty());
    EXPECT_EQ(bread.row, 7);
}

TEST(FlashcardReader, WithoutHtmlTheTextStaysAsWrittenAndTheDeckNamesTheLesson) {
    const ImportedList list = readGuessed(fixture("flashcard_plain.txt"));
    EXPECT_THAT(pairsOf(list), ElementsAre("Colours: red|rot", "Colours: <b>blue</b>|blau"));
}

TEST(FlashcardReader, HtmlToPlainText) {
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"<div>a</div><div>b</div>", "a b"},
        {"x&amp;y &lt;z&gt; &quot;q&quot;", "x&y <z> \"q\""},
        {"&#252;ber &#x263A; &unknown; 5 &lt 6", "über ☺ &unknown; 5 &lt 6"},
        {"  many   spaces\n", "many spaces"},
        {"a<b", "a<b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plainTextOfHtml(c.html), c.text) << c.html;
}

TEST(FlashcardReader, UnknownSeparatorRefusesTheFile) {
    const ImportedList list = readFlashcardText("deck.txt", "#separator:dollar\na$b\n");
    EXPECT_EQ(list.error, "deck.txt, line 1: unknown separator \"dollar\"");
}

namespace {

// A UTF-16 file of these code units behind its mark.
std::string utf16(bool bigEndian, std::initializer_list<char16_t> units) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : units) {
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

ImportedList readBytes(const std::string& name, const std::string& bytes) {
    ScratchDir scratch;
    std::ofstream(scratch.file(name), std::ios::binary) << bytes;
    return readGuessed(scratch.file(name));
}

} // namespace

// Bytes that are no text refuse their row alone: a mark means UTF-8, a file mostly of UTF-8 is
// UTF-8, and half a UTF-16 surrogate pair stands for no character.
TEST(ImportEncoding, RowsThatAreNoTextAreRefusedAndTheOthersReadUnchanged) {
    std::string manyUtf8;
    for (int i = 0; i < 20; ++i)
        manyUtf8 += "Wörter" + std::to_string(i) + ",Straße\n";
    const struct {
        const char* name;
        std::string bytes;
        size_t pairs;
        std::vector<std::string> firstPairs;
        std::vector<std::string> refused;
    } cases[] = {
        {"stray.csv",
         "Käse,cheese\nGr\xFC\xDF"
         "e,greetings\n" +
             manyUtf8,
         21,
         {"stray.csv: Käse|cheese", "stray.csv: Wörter0|Straße"},
         {"stray.csv, row 2: column 1 holds the byte 0xFC, which is no UTF-8"}},
        {"marked.csv",
         "\xEF\xBB\xBF"
         "a,b\nc,\xE4rger\n",
         1,
         {"marked.csv: a|b"},
         {"marked.csv, row 2: column 2 holds the byte 0xE4, which is no UTF-8"}},
        {"lesson.csv",
         "A,B,Lesson\nx,y,\xC3\xA4 one \xC3\xB6\nz,w,Gr\xFC"
         "n\n",
         1,
         {"ä one ö: x|y"},
         {"lesson.csv, row 3: column 3 holds the byte 0xFC, which is no UTF-8"}},
        {"header.csv",
         "Fran\xE7"
         "ais,English,Lesson\nmaison,house\n\xC3\xA9t\xC3\xA9,summer\n",
         2,
         {"header.csv: maison|house", "header.csv: été|summer"},
         {"header.csv, row 1: the header row column 1 holds the byte 0xE7, which is no UTF-8; the languages "
          "are left unnamed"}},
        {"high.txt",
         utf16(false, {u'a', u'\t', 0xD83D, u'\n', u'c', u'\t', u'd', u'\n'}),
         1,
         {"high.txt: c|d"},
         {"high.txt, row 1: column 2 holds U+D83D, half of a UTF-16 surrogate pair without the other half"}},
        {"low.txt",
         utf16(true, {0xDE00, u'x', u'\t', u'b', u'\n', 0xD83D, 0xDE00, u'\t', u'e', u'\n'}),
         1,
         {"low.txt: 😀|e"},
         {"low.txt, row 1: column 1 holds U+DE00, half of a UTF-16 surrogate pair without the other half"}},
        {"deck.txt",
         "#separator:tab\n#deck column:3\nfront\tback\tGr\xFC"
         "n\nx\xC3\xA4\ty\xC3\xB6\tDeck\n",
         1,
         {"Deck: xä|yö"},
         {"deck.txt, row 3: column 3 holds the byte 0xFC, which is no UTF-8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportedList list = readBytes(c.name, c.bytes);
        EXPECT_TRUE(list.ok()) << list.error;
        EXPECT_EQ(list.pairCount(), c.pairs);
        const std::vector<std::string> pairs = pairsOf(list);
        for (size_t i = 0; i < c.firstPairs.size(); ++i)
            EXPECT_EQ(pairs.at(i), c.firstPairs[i]);
        EXPECT_EQ(list.refused, c.refused);
    }
}

// A file of the older code page stays one: its bytes beyond ASCII are no UTF-8 sequences.
TEST(ImportEncoding, AFileOfTheCodePageIsReadAsTheCodePage) {
    const ImportedList list = readBytes("old.csv", "K\xE4se;cheese\nGr\xFC\xDF"
                                                   "e;greetings\n\xC3\xA4;x\n");
    EXPECT_THAT(pairsOf(list),
                ElementsAre("old.csv: Käse|cheese", "old.csv: Grüße|greetings", "old.csv: Ã¤|x"));
    EXPECT_TRUE(list.refused.empty());
}

namespace {

std::string kvtmlWith(const std::string& doctype, const std::string& identifier2, const std::string& entries,
                      const std::string& lessons) {
    return "<?xml version=\"1.0\"?>" + doctype +
           "<kvtml version=\"2.0\"><identifiers><identifier id=\"0\"><name>A</name></identifier>"
           "<identifier id=\"1\"><name>" +
           identifier2 + "</name></identifier></identifiers><entries>" + entries + "</entries><lessons>" +
           lessons + "</lessons></kvtml>";
}

std::string entry(int id, const std::string& text1, const std::string& text2) {
    return "<entry id=\"" + std::to_string(id) + "\"><translation id=\"0\"><text>" + text1 +
           "</text></translation><translation id=\"1\"><text>" + text2 + "</text></translation></entry>";
}

std::string nested(int depth) {
    std::string lessons;
    for (int i = 0; i < depth; ++i)
        lessons += "<container><name>n</name>";
    lessons += "<entry id=\"0\"/>";
    for (int i = 0; i < depth; ++i)
        lessons += "</container>";
    return lessons;
}

ImportedList readXml(const std::string& xml) {
    return readKvtml("dir/x.kvtml", byteArray(xml.begin(), xml.end()));
}

const std::string kExternalDtd =
    "<!DOCTYPE kvtml PUBLIC \"kvtml2.dtd\" \"http://edu.kde.org/kvtml/kvtml2.dtd\">";

} // namespace

// Lessons nested without end refuse the file, quickly and without holding a path per level; a
// sane depth reads.
TEST(KvtmlReader, NestingDeeperThanTheLimitRefusesTheFile) {
    const struct {
        int depth;
        const char* error;
    } cases[] = {{100, ""}, {101, "lessons nested deeper than 100 containers"}, {20000, "nested deeper"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        const ImportedList list = readXml(kvtmlWith("", "B", entry(0, "a", "b"), nested(c.depth)));
        if (*c.error == '\0') {
            ASSERT_TRUE(list.ok()) << list.error;
            ASSERT_EQ(list.lessons.size(), 1u);
            std::string path = "n";
            for (int i = 1; i < c.depth; ++i)
                path += " / n";
            EXPECT_EQ(list.lessons[0].name, path);
        } else {
            EXPECT_THAT(list.error, HasSubstr(c.error));
            EXPECT_THAT(list.error, HasSubstr("x.kvtml, line 1"));
        }
    }
}

TEST(KvtmlReader, APathOfLongNamesIsCutAtItsLimit) {
    const std::string longName(600, 'x');
    const std::string lessons = "<container><name>" + longName + "</name><container><name>" + longName +
                                "</name><entry id=\"0\"/></container></container>";
    const ImportedList list = readXml(kvtmlWith("", "B", entry(0, "a", "b"), lessons));
    ASSERT_EQ(list.lessons.size(), 1u);
    EXPECT_EQ(list.lessons[0].name, longName + " / " + std::string(1000 - 603, 'x') + "…");
}

// An entity the document does not declare is never left out of a word unsaid: its entry is
// refused, and in a language's or a lesson's name it refuses the file.
TEST(KvtmlReader, AnUndeclaredEntityIsNamed) {
    const std::string entries = entry(0, "a&ouml;b", "c") + entry(1, "d", "e") + entry(2, "&amp;", "&#252;");
    const ImportedList inText = readXml(kvtmlWith(kExternalDtd, "B", entries, ""));
    ASSERT_TRUE(inText.ok()) << inText.error;
    EXPECT_THAT(pairsOf(inText), ElementsAre("x.kvtml: d|e", "x.kvtml: &|ü"));
    EXPECT_THAT(inText.refused,
                ElementsAre("x.kvtml, entry 0: the entity &ouml; is not declared, so its text is unknown"));

    const ImportedList inName = readXml(kvtmlWith(kExternalDtd, "Fran&ccedil;ais", entries, ""));
    EXPECT_THAT(inName.error, HasSubstr("the entity &ccedil; is not declared"));
    EXPECT_THAT(inName.error, HasSubstr("x.kvtml, line 1"));
}

namespace {

// "what the file calls the lesson=the name it takes" per lesson of the list.
std::vector<std::string> titlesOf(const ImportedList& list) {
    std::vector<std::string> titles;
    for (const ImportedLesson& lesson : list.lessons)
        titles.push_back(lesson.name + "=" + lesson.title);
    return titles;
}

} // namespace

// What names a lesson of another program's list: a KVTML container's name (a path of nameless
// containers names nothing), a flashcard deck, a lesson column's text that is no number, the column
// of lesson names, and the file's name for the pairs the file puts into no lesson.
TEST(ImportedLessonNames, EachFormatNamesItsLessons) {
    const DelimitedOptions header{',', true};
    const std::string kvtmlLessons =
        "<container><name>Tiere</name><entry id=\"0\"/><container><entry id=\"1\"/>"
        "</container></container><container><entry id=\"2\"/></container>";
    const struct {
        const char* what;
        ImportedList list;
        std::vector<std::string> titles;
    } cases[] = {
        {"numbered lessons",
         readDelimited("dir/list.csv", "E,G,Lesson\r\na,b,1\r\nc,d, 2 \r\n", header),
         {"1=", " 2 ="}},
        {"named lessons",
         readDelimited("dir/list.csv", "E,G,Lesson\r\na,b,Tiere\r\nc,d,3\r\ne,f,Tiere\r\n", header),
         {"Tiere=Tiere", "3="}},
        {"a column of names",
         readDelimited("dir/list.csv",
                       "E,G,Lesson,Lesson name\r\na,b,1,Tiere\r\nc,d,1,Other\r\ne,f,2,\r\ng,h,,Farben\r\n",
                       header),
         {"1=Tiere", "2=", "Farben=Farben"}},
        {"no lesson column", readDelimited("dir/list.csv", "a,b\r\n", {',', false}), {"list.csv=list.csv"}},
        {"a deck",
         readFlashcardText("dir/deck.txt", "#separator:tab\n#deck:Spanish::Verbs\nir\tgo\n"),
         {"Spanish::Verbs=Spanish::Verbs"}},
        {"a deck column",
         readFlashcardText("dir/deck.txt", "#separator:tab\n#deck column:3\nuno\tone\tNumbers\ndos\ttwo\t\n"),
         {"Numbers=Numbers", "deck.txt=deck.txt"}},
        {"containers",
         readXml(kvtmlWith("", "B",
                           entry(0, "a", "b") + entry(1, "c", "d") + entry(2, "e", "f") + entry(3, "g", "h"),
                           kvtmlLessons)),
         {"Tiere=Tiere", "Tiere / Lesson 2=Tiere / Lesson 2", "Lesson 3=", "x.kvtml=x.kvtml"}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.list.ok()) << c.what << ": " << c.list.error;
        EXPECT_EQ(titlesOf(c.list), c.titles) << c.what;
    }
}
