// SPDX-License-Identifier: GPL-3.0-or-later
// Deck packages of a flashcard program: both forms, decks into lessons, fields into pairs, media
// beside the language file, reviews into the review log, and the packages that are refused.

#include "AnkiTestPackages.h"
#include "InterchangeTestSupport.h"

#include "AnkiPackage.h"
#include "ApplyImport.h"
#include "FileUtil.h"
#include "LangFHandler.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace interchangetest;
namespace fs = std::filesystem;

namespace {

// Note type ids. The notes below name their type by these ids, and kFour is the type whose two
// fields a caller may choose through read().
constexpr int64_t kBasic = 100;
constexpr int64_t kReversed = 200;
constexpr int64_t kFour = 300;
constexpr int64_t kCloze = 400;
// 2026-03-01T10:00:00Z in milliseconds.
constexpr int64_t kMarch1 = 1772359200000;
// One day in milliseconds. Each kDay added to a review's time moves its log line one calendar day
// on.
constexpr int64_t kDay = 86400000;

// A package of every kind of note and review the reader meets.
ankitest::Package samplePackage(int form) {
    // Form takes the values 1, 2 and 3 from the instantiation below; only the deck name separator
    // depends on it.
    ankitest::Package p;
    p.form = form;
    p.types = {{kBasic, "Basic", {"Front", "Back"}, false},
               {kReversed, "Basic (and reversed card)", {"Front", "Back"}, false},
               {kFour, "Vocabulary", {"Spanish", "English", "Example", "Notes"}, false},
               {kCloze, "Cloze", {"Text", "Extra"}, true}};
    // Form 3 nests decks with a unit separator, and earlier forms use "::". Both must come out as
    // the lesson title "Spanish / Animals".
    const std::string nest = form >= 3 ? "\x1f" : "::";
    p.decks = {{1, "Default"}, {10, "Spanish" + nest + "Animals"}, {11, "Spanish" + nest + "Food"}};
    // Note 1 carries markup, a non-breaking space, a sound tag and an img tag, yet reads as "el
    // gato|the cat". Note 4 is a cloze and counts as skippedCloze. Note 5's front holds only
    // markup, so it counts as skippedEmpty.
    p.notes = {{1, kBasic, {"<b>el gato</b>&nbsp;[sound:gato.mp3]", "the cat <img src=\"cat.jpg\">"}},
               {2, kReversed, {"el perro", "the dog"}},
               {3, kFour, {"la manzana", "the apple", "Como una manzana.", "fruit"}},
               {4, kCloze, {"{{c1::Madrid}} is the capital", ""}},
               {5, kBasic, {"<div><br></div>", "nothing on the front"}}};
    // Each card names a card id, its note and its deck id from p.decks. The last value tells note
    // 2's two cards apart: card 21 logs as direction 1 and card 22 as direction 2.
    p.cards = {{11, 1, 10, 0}, {21, 2, 10, 0}, {22, 2, 10, 1},
               {31, 3, 11, 0}, {41, 4, 11, 0}, {51, 5, 11, 0}};
    // Each media entry is a name and its bytes. The bytes are compared after placeMedia copies
    // them.
    p.media = {{"gato.mp3", "RIFF-gato"}, {"cat.jpg", "\xff\xd8\xff-cat"}};
    // The fifth value is milliseconds, which lineText shows in tenths of a second: 8000 becomes
    // 80. Of card 11's rows, only the one after the reset reaches the log. The row of the cloze
    // card does not reach it either.
    p.reviews = {
        // learning, review and relearning rows of the reversed note's two cards
        {kMarch1, 21, 3, 0, 8000, 0},
        {kMarch1 + 1000, 22, 1, 0, 12500, 0},
        {kMarch1 + kDay, 21, 4, 2500, 4000, 1},
        {kMarch1 + 2 * kDay, 22, 2, 2500, 3000, 2},
        // cramming in a filtered deck, a manual change and a rescheduling: no reviews
        {kMarch1 + 3 * kDay, 21, 3, 0, 2000, 3},
        {kMarch1 + 3 * kDay + 1, 21, 0, 2500, 0, 4},
        {kMarch1 + 3 * kDay + 2, 21, 0, 2500, 0, 5},
        // a filtered deck that reschedules counts
        {kMarch1 + 4 * kDay, 21, 3, 2500, 5000, 3},
        // the basic note's card: one review, then a reset, then one review after it
        {kMarch1 + 5 * kDay, 11, 3, 2500, 6000, 1},
        {kMarch1 + 6 * kDay, 11, 0, 0, 0, 4},
        {kMarch1 + 7 * kDay, 11, 2, 2500, 7000, 0},
        // the cloze note's card brings nothing
        {kMarch1 + 8 * kDay, 41, 3, 2500, 1000, 1},
    };
    return p;
}

// Writes the package into the scratch folder and opens its bytes under the given unpack limit. A
// failure is recorded with the reader's error, but the reader is still returned. The name appears
// in refusal texts such as "deck.apkg, note 3".
AnkiPackage opened(const ankitest::Package& package, const ScratchDir& scratch,
                   const std::string& name = "deck.apkg", uint64_t limit = kAnkiMaxUnpacked) {
    const std::string path = scratch.file(name);
    package.write(path);
    AnkiPackage reader;
    EXPECT_TRUE(reader.open(ReadFileBytes(path), path, limit)) << reader.error();
    return reader;
}

// Expects the open to fail and returns the error, which begins with the file name "refused.apkg".
std::string refusal(const ankitest::Package& package, const ScratchDir& scratch,
                    uint64_t limit = kAnkiMaxUnpacked) {
    const std::string path = scratch.file("refused.apkg");
    package.write(path);
    AnkiPackage reader;
    EXPECT_FALSE(reader.open(ReadFileBytes(path), path, limit));
    return reader.error();
}

// Seconds are shown in truncated tenths, so 12.5 s becomes 125, keeping the comparisons integral.
std::string lineText(const TLogLine& line) {
    return line.time + " " + std::to_string(line.lesson) + " " + std::to_string(line.direction) + " " +
           line.word1 + "|" + line.word2 + " " + std::to_string(line.grade) + " " +
           std::to_string(int(line.seconds * 10));
}

// Parameterised over the package forms listed in the instantiation.
class AnkiForms : public testing::TestWithParam<int> {};

TEST_P(AnkiForms, DecksBecomeLessonsAndNotesPairs) {
    ScratchDir scratch;
    const AnkiPackage package = opened(samplePackage(GetParam()), scratch);
    ASSERT_EQ(package.noteTypes().size(), 4u);
    EXPECT_EQ(package.noteTypes()[2].fields,
              (std::vector<std::string>{"Spanish", "English", "Example", "Notes"}));
    EXPECT_TRUE(package.noteTypes()[3].cloze);
    // With an empty choice map, each type gives its first two fields: for the four-field type, "la
    // manzana" and "the apple". The Default deck holds no card, so no lesson comes from it.
    const AnkiImport imported = package.read({});
    EXPECT_EQ(pairsOf(imported.list), (std::vector<std::string>{"Spanish / Animals: el gato|the cat",
                                                                "Spanish / Animals: el perro|the dog",
                                                                "Spanish / Food: la manzana|the apple"}));
    EXPECT_EQ(imported.list.lessons[0].title, "Spanish / Animals");
    EXPECT_EQ(imported.skippedCloze, 1);
    EXPECT_EQ(imported.list.skippedEmpty, 1);
    EXPECT_TRUE(imported.list.refused.empty());
}

// The sound tag sits in the first field and the img tag in the second. So the sound fills sound1,
// the picture fills picture2, and the origins keep the bare picture name on side 2.
TEST_P(AnkiForms, SoundsAndPicturesAreCopiedBesideTheFile) {
    ScratchDir scratch;
    AnkiPackage package = opened(samplePackage(GetParam()), scratch);
    AnkiImport imported = package.read({});
    const std::string folder = scratch.file("Spanish");
    std::string problem;
    ASSERT_TRUE(package.placeMedia(imported, folder, problem)) << problem;
    // Note 1's card is the first one in deck 10, so it becomes the first pair of the first lesson.
    const ImportedPair& cat = imported.list.lessons[0].pairs[0];
    EXPECT_EQ(cat.sound1, folder + "/gato.mp3");
    EXPECT_EQ(cat.sound2, "");
    EXPECT_EQ(imported.origins[0][0].pictureFiles, (std::array<std::string, 2>{"", "cat.jpg"}));
    // The picture becomes the side's picture, as the sound becomes its recording.
    EXPECT_EQ(cat.picture1, "");
    EXPECT_EQ(cat.picture2, folder + "/cat.jpg");
    EXPECT_EQ(ankitest::readFile(folder + "/gato.mp3"), "RIFF-gato");
    EXPECT_EQ(ankitest::readFile(folder + "/cat.jpg"), "\xff\xd8\xff-cat");
}

INSTANTIATE_TEST_SUITE_P(LegacyAndCurrent, AnkiForms, testing::Values(1, 2, 3));

// Choosing {2, 1} makes Example side 1 and English side 2. Only note 3 has this type, so asking
// for index 7 refuses that one note, and the message counts fields from 1.
TEST(AnkiPackage, TheLearnerChoosesTheTwoFieldsOfATypeWithMore) {
    ScratchDir scratch;
    const AnkiPackage package = opened(samplePackage(3), scratch);
    const AnkiImport imported = package.read({{kFour, {2, 1}}});
    EXPECT_EQ(pairsOf(imported.list)[2], "Spanish / Food: Como una manzana.|the apple");
    // A field the type does not have refuses its notes, naming the note.
    const AnkiImport missing = package.read({{kFour, {0, 7}}});
    ASSERT_EQ(missing.list.refused.size(), 1u);
    EXPECT_EQ(missing.list.refused[0], "deck.apkg, note 3: it has no field 8");
}

TEST(AnkiPackage, ReviewsBecomeLinesOfTheReviewLog) {
    ScratchDir scratch;
    const AnkiPackage package = opened(samplePackage(3), scratch);
    const AnkiImport imported = package.read({});
    ImportSummary summary;
    // Maps lesson titles to lesson numbers; every line below carries 4 because all logged cards
    // sit in the Animals deck.
    summary.lessons = {{"Spanish / Animals", 4}, {"Spanish / Food", 5}};
    std::vector<std::string> lines;
    for (const TLogLine& line : package.reviews(imported, summary, {}))
        lines.push_back(lineText(line));
    // Six lines survive. Four are the learning, review and relearning rows of cards 21 and 22, one
    // is the filtered row with a nonzero fourth value, and one is card 11's review after its
    // reset.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "2026-03-01T10:00:00Z 4 1 el perro|the dog 3 80",
                         "2026-03-01T10:00:01Z 4 2 el perro|the dog 1 125",
                         "2026-03-02T10:00:00Z 4 1 el perro|the dog 4 40",
                         "2026-03-03T10:00:00Z 4 2 el perro|the dog 2 30",
                         "2026-03-05T10:00:00Z 4 1 el perro|the dog 3 50",
                         "2026-03-08T10:00:00Z 4 1 el gato|the cat 2 70",
                     }));
    // Swapped, the first field is language 2: the card showing it shows language 2.
    ApplyOptions swapped;
    swapped.swap = true;
    // Swapping exchanges the words and flips each direction, so card 21's first line turns from
    // direction 1 to direction 2.
    const std::vector<TLogLine> flipped = package.reviews(imported, summary, swapped);
    EXPECT_EQ(lineText(flipped[0]), "2026-03-01T10:00:00Z 4 2 the dog|el perro 3 80");
}

TEST(AnkiPackage, AnImportBringsItsHistoryToTheLogOnce) {
    ScratchDir scratch;
    AnkiPackage package = opened(samplePackage(2), scratch);
    AnkiImport imported = package.read({});
    TLangFHandler handler;
    // An import into an empty handler; its summary supplies the lesson numbers the review lines
    // carry.
    const ImportSummary summary = applyImport(handler, imported.list, {});
    const std::vector<TLogLine> lines = package.reviews(imported, summary, {});
    const std::string log = scratch.file("words.lexlog");
    std::string problem;
    size_t added = 0;
    ASSERT_TRUE(addToReviewLog(log, lines, added, problem)) << problem;
    EXPECT_EQ(added, 6u);
    // Imported again, into other lessons: the reviews are the same reviews.
    std::vector<TLogLine> again = lines;
    for (TLogLine& line : again)
        line.lesson += 10;
    ASSERT_TRUE(addToReviewLog(log, again, added, problem)) << problem;
    EXPECT_EQ(added, 0u);
    EXPECT_EQ(ReviewLog::Read(log).size(), 6u);
    // The replay keys histories by both words and direction. The dog's direction 1 has three
    // reviews: the first row, the one a day later and the filtered rescheduling.
    const TPairHistories histories = ReviewLog::Replay(ReviewLog::Read(log));
    const auto dog = histories.find(TPairKey{"el perro", "the dog", 1});
    ASSERT_NE(dog, histories.end());
    EXPECT_EQ(dog->second.reviews.size(), 3u);
    EXPECT_TRUE(dog->second.state.has_value());
}

// The ".zip" name does not decide the format: the content is recognized as a deck package, and its
// three pairs are read.
TEST(AnkiPackage, ImportSourceTakesAPackageByItsContent) {
    ScratchDir scratch;
    const std::string path = scratch.file("deck.zip");
    samplePackage(3).write(path);
    ImportSource source;
    ASSERT_TRUE(source.open(path)) << source.error();
    EXPECT_EQ(source.guessed().format, ImportFormat::AnkiPackage);
    ASSERT_NE(source.ankiPackage(), nullptr);
    EXPECT_EQ(source.read(source.guessed()).pairCount(), 3u);
    EXPECT_EQ(importFormatNamed("apkg"), ImportFormat::AnkiPackage);
}

TEST(AnkiPackage, TheDummyCollectionBesideTheCurrentOneIsPassedOver) {
    ScratchDir scratch;
    const AnkiImport imported = opened(samplePackage(3), scratch).read({});
    // Form 3 sits beside the current collection, and no pair may carry the text of the collection
    // it passes over.
    for (const std::string& pair : pairsOf(imported.list))
        EXPECT_EQ(pair.find("Please update"), std::string::npos);
}

// Plain text with an ".apkg" name is refused at open, and the message names only the file, not its
// folder.
TEST(AnkiPackage, RefusesWhatIsNoPackageItReads) {
    ScratchDir scratch;
    const std::string text = scratch.file("words.apkg");
    std::ofstream(text) << "el gato,the cat\n";
    ImportSource source;
    EXPECT_FALSE(source.open(text));
    EXPECT_EQ(source.error(), "words.apkg: this is no deck package (no zip archive)");

    ankitest::Package noCollection = samplePackage(2);
    noCollection.withCollection = false;
    EXPECT_EQ(refusal(noCollection, scratch), "refused.apkg: it holds no collection");

    ankitest::Package newer = samplePackage(3);
    // A meta form of 4 is one above the highest form the reader takes, 3.
    newer.metaForm = 4;
    EXPECT_EQ(refusal(newer, scratch),
              "refused.apkg: it was made in a newer form (4) than this program reads (up "
              "to 3); export it for older versions and import that");
}

TEST(AnkiPackage, RefusesAPackageThatUnpacksBeyondItsLimit) {
    ScratchDir scratch;
    // The limit is 1 MiB, and the refusal rounds it to "1 MB".
    constexpr uint64_t kLimit = 1 << 20;
    // A small archive entry of four megabytes of zeros.
    ankitest::Package zipBomb = samplePackage(2);
    // The entry's unpacked size, 4 MiB, is four times the limit, so the archive itself is refused
    // before any collection is read.
    zipBomb.extra = {{"9", std::string(4 << 20, '\0'), true}};
    EXPECT_EQ(refusal(zipBomb, scratch, kLimit),
              "refused.apkg: it unpacks to more than 1 MB, more than a package may hold");
    // A collection whose zstd data grows beyond the limit.
    ankitest::Package zstdBomb = samplePackage(3);
    zstdBomb.withCollection = false;
    // Here the archive entry stays small, and the limit is crossed only while the zstd collection
    // is unpacked; that error text is checked only in part.
    zstdBomb.extra = {{"collection.anki21b", ankitest::zstdPacked(std::string(4 << 20, 'x'))}};
    EXPECT_NE(
        refusal(zstdBomb, scratch, kLimit).find("its collection cannot be unpacked: it unpacks to more than"),
        std::string::npos);
}

TEST(AnkiPackage, AMediaNameThatLeadsOutOfItsFolderIsRefused) {
    ScratchDir scratch;
    ankitest::Package package = samplePackage(2);
    package.media = {{"../evil.mp3", "EVIL"}, {"cat.jpg", "\xff\xd8\xff-cat"}};
    package.notes[0].fields[0] = "el gato [sound:../evil.mp3]";
    AnkiPackage reader = opened(package, scratch);
    AnkiImport imported = reader.read({});
    ASSERT_EQ(imported.list.refused.size(), 1u);
    EXPECT_EQ(imported.list.refused[0],
              "deck.apkg, media entry 0: the name \"../evil.mp3\", which leads into "
              "another folder; the file is not taken");
    const std::string folder = scratch.file("inside/media");
    std::string problem;
    ASSERT_TRUE(reader.placeMedia(imported, folder, problem)) << problem;
    // The refused file leaves sound1 empty and is written neither beside nor above the target
    // folder.
    EXPECT_EQ(imported.list.lessons[0].pairs[0].sound1, "");
    EXPECT_FALSE(fs::exists(scratch.file("inside/evil.mp3")));
    EXPECT_FALSE(fs::exists(scratch.file("evil.mp3")));
}

TEST(AnkiPackage, MediaNamesAreMadeSafeAndNeverReplaceAnotherFile) {
    // Spaces and a leading dot become underscores. A two-byte character in the stem becomes one
    // underscore, and a stem of a single three-byte character gives "media". A 150-character stem
    // is cut to 96 and keeps its extension.
    const std::pair<std::string, std::string> cases[] = {
        {"gato.mp3", "gato.mp3"},          {"el gato negro.mp3", "el_gato_negro.mp3"},
        {".hidden.jpg", "_hidden.jpg"},    {"gato\xc3\xa9.ogg", "gato_.ogg"},
        {"\xe7\x8c\xab.png", "media.png"}, {std::string(150, 'a') + ".mp3", std::string(96, 'a') + ".mp3"},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(safeMediaFileName(name), safe) << name;

    ScratchDir scratch;
    AnkiPackage package = opened(samplePackage(3), scratch);
    AnkiImport imported = package.read({});
    const std::string folder = scratch.file("media");
    fs::create_directories(folder);
    // A file of the same name already sits in the folder; placeMedia must keep it and write the
    // imported sound as "gato-2.mp3".
    std::ofstream(folder + "/gato.mp3") << "another cat";
    std::string problem;
    ASSERT_TRUE(package.placeMedia(imported, folder, problem)) << problem;
    EXPECT_EQ(ankitest::readFile(folder + "/gato.mp3"), "another cat");
    EXPECT_EQ(imported.list.lessons[0].pairs[0].sound1, folder + "/gato-2.mp3");
    EXPECT_EQ(ankitest::readFile(folder + "/gato-2.mp3"), "RIFF-gato");
}

} // namespace
