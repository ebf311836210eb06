// SPDX-License-Identifier: GPL-3.0-or-later
// Language files damaged the ways disks, copies and people damage them: cut off at every length,
// one byte changed at every position, files of another kind under a language file's name, and
// things that are no file at all. The loader must refuse each cleanly: false with the handler as
// it was, or the invalid-integer error of a line it cannot read; never a crash, and never
// anything the file did not hold. The figures are printed for the record.
#include "VocabularyTestFiles.h"

#include "CodeDecode.h"
#include "Errors.h"
#include "LangFHandler.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace vocabularytest;

const std::string kShippedLangFile = LEX_DATA_DIR "/LangFiles/Eng_Ger/english_german.lang";
// Bit masks of the changed byte: the lowest bit, the case bit of a letter, the highest bit and all.
const uint8_t kMasks[] = {0x01, 0x20, 0x80, 0xFF};

enum class Outcome { Refused, ConvertError, Loaded };

struct Attempt {
    Outcome outcome;
    std::string message;
};

// Any other exception than the invalid-integer error escapes and fails the test.
Attempt tryLoad(TLangFHandler& h, const std::string& file) {
    try {
        return {h.load(file) ? Outcome::Loaded : Outcome::Refused, {}};
    } catch (const EConvertError& e) {
        return {Outcome::ConvertError, e.what()};
    }
}

// Whether the bytes are a coded image whose check byte matches, computed here from the format:
// the only way cut or changed bytes can get past the loader's check.
bool consistentImage(const byteArray& bytes) {
    const byteArray plain = scrambleBytes(bytes);
    if (plain.size() < 2 || plain[0] != codedFileMarker)
        return false;
    uint8_t sum = 0;
    for (uint8_t b : plain)
        sum ^= b;
    return sum == 0;
}

// The pair lines of a handler as "lesson/slot: line", to compare what two loads produced.
std::set<std::string> pairLines(const TLangFHandler& h) {
    std::set<std::string> lines;
    for (uint32_t n = 0; n < h.lessonSlotCount(); ++n)
        if (const TLesson* lesson = h.getLesson(n))
            for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot)
                if (const TWordPear* pair = lesson->getPair(slot))
                    lines.insert(std::to_string(n) + "/" + std::to_string(slot) + ": " + pair->toLine());
    return lines;
}

bool isInvalidIntegerMessage(const std::string& message) {
    static const std::regex pattern("'[^']*' is not a valid integer value");
    return std::regex_match(message, pattern);
}

class DamagedLangFile : public ScratchFolder {
protected:
    // A small file made by the program itself: two lessons with a gap in the numbers, pairs in
    // use, taken into the exercise and unused, with and without voices, and a letter outside
    // ASCII.
    byteArray smallSavedFile() {
        TLangFHandler h;
        h.setLanguages("Français", "Deutsch");
        auto first = std::make_shared<TLesson>();
        first->number = 2;
        first->addPairFromLine("0=maison@Haus#\\LangFiles\\maison.wav@\\LangFiles\\haus.wav*");
        first->addPairFromLine("1=arbre@Baum# @ \u00A7");
        first->addPairFromLine("2=chat@Katze# @ ");
        auto second = std::make_shared<TLesson>();
        second->number = 15;
        second->addPairFromLine("0=aller@gehen# @ *");
        h.putLesson(first);
        h.putLesson(second);
        const std::string file = path("small.lang");
        EXPECT_TRUE(h.save(file));
        return readRaw(file);
    }

    struct Tally {
        size_t refused = 0;
        size_t convertErrors = 0;
        size_t loaded = 0;
    };

    // Loads the bytes into a handler that holds something and checks the outcome against the
    // complete file's content. Counts the outcome.
    void expectCleanOutcome(const byteArray& bytes, const TLangFHandler& complete, Tally& tally,
                            const std::string& what) {
        const std::string file = path("damaged.lang");
        writeRaw(file, bytes);
        TLangFHandler h;
        fillWithSomething(h);
        const std::string before = describe(h);
        const Attempt attempt = tryLoad(h, file);
        switch (attempt.outcome) {
        case Outcome::Refused:
            ++tally.refused;
            EXPECT_EQ(describe(h), before) << what;
            break;
        case Outcome::ConvertError:
            ++tally.convertErrors;
            EXPECT_TRUE(consistentImage(bytes)) << what;
            EXPECT_TRUE(isInvalidIntegerMessage(attempt.message)) << what << ": " << attempt.message;
            break;
        case Outcome::Loaded: {
            ++tally.loaded;
            EXPECT_TRUE(consistentImage(bytes)) << what;
            // What a fresh handler gets is the complete file's content up to the cut: only the
            // one line the cut runs through may give a pair or a lesson the file does not hold.
            TLangFHandler fresh;
            ASSERT_EQ(tryLoad(fresh, file).outcome, Outcome::Loaded) << what;
            size_t foreign = 0;
            const std::set<std::string> all = pairLines(complete);
            for (const std::string& line : pairLines(fresh))
                foreign += all.count(line) == 0 ? 1 : 0;
            for (uint32_t n = 0; n < fresh.lessonSlotCount(); ++n)
                foreign += fresh.getLesson(n) != nullptr && complete.getLesson(n) == nullptr ? 1 : 0;
            EXPECT_LE(foreign, 1u) << what;
            break;
        }
        }
    }

    void runEveryCutAndEveryChangedByte(const std::string& name, const byteArray& good) {
        ASSERT_GT(good.size(), 2u);
        TLangFHandler complete;
        const std::string file = path("complete.lang");
        writeRaw(file, good);
        ASSERT_TRUE(complete.load(file));

        Tally cuts;
        for (size_t length = 0; length < good.size(); ++length)
            expectCleanOutcome(byteArray(good.begin(), good.begin() + long(length)), complete, cuts,
                               name + " cut to " + std::to_string(length) + " bytes");

        Tally flips;
        for (size_t at = 0; at < good.size(); ++at)
            for (uint8_t mask : kMasks) {
                byteArray bytes = good;
                bytes[at] ^= mask;
                expectCleanOutcome(bytes, complete, flips,
                                   name + " byte " + std::to_string(at) + " ^ " + std::to_string(mask));
            }
        // One changed byte always breaks the check byte.
        EXPECT_EQ(flips.refused, good.size() * std::size(kMasks)) << name;

        std::cout << "[damaged language file] " << name << " (" << good.size() << " bytes): " << good.size()
                  << " cuts (lengths 0.." << good.size() - 1 << "): " << cuts.refused << " refused, "
                  << cuts.convertErrors << " invalid-integer errors, " << cuts.loaded
                  << " loaded as the lines before the cut (the one-byte check matched by chance); "
                  << good.size() * std::size(kMasks) << " changed bytes (" << good.size() << " positions x "
                  << std::size(kMasks) << " masks): " << flips.refused << " refused\n";
    }
};

TEST_F(DamagedLangFile, ShippedFileCutOrChangedAnywhere) {
    runEveryCutAndEveryChangedByte("english_german.lang", readRaw(kShippedLangFile));
}

TEST_F(DamagedLangFile, SmallSavedFileCutOrChangedAnywhere) {
    runEveryCutAndEveryChangedByte("small.lang saved by the handler", smallSavedFile());
}

TEST_F(DamagedLangFile, FilesOfAnotherKindAreRefused) {
    const std::pair<const char*, std::string> cases[] = {
        {"a picture (Default.Bmp)", LEX_DATA_DIR "/Default.Bmp"},
        {"the language file's own picture", LEX_DATA_DIR "/LangFiles/Eng_Ger/english_german.Bmp"},
        {"a voice (wave file)", LEX_DATA_DIR "/LangFiles/Eng_Ger/en_house.wav"},
        {"the sound test file", LEX_DATA_DIR "/sounds/test.wav"},
        {"the settings file", LEX_DATA_DIR "/Lexarium.Ini"},
        {"the help file", LEX_DATA_DIR "/Lexarium.Hlp"},
        {"the readable source of the language file", LEX_DATA_DIR "/LangFiles/Eng_Ger/english_german.txt"},
        // Coded like a language file and checked by the same byte, but with no general section.
        {"the interface texts (Text.Db)", LEX_RUNTIME_DIR "/Text.Db"},
    };
    size_t refused = 0;
    for (const auto& [what, file] : cases) {
        ASSERT_FALSE(readRaw(file).empty()) << what << ": " << file;
        TLangFHandler h;
        fillWithSomething(h);
        const std::string before = describe(h);
        const Outcome outcome = tryLoad(h, file).outcome;
        EXPECT_EQ(outcome, Outcome::Refused) << what;
        EXPECT_EQ(describe(h), before) << what;
        refused += outcome == Outcome::Refused ? 1 : 0;
    }
    std::cout << "[damaged language file] " << std::size(cases) << " files of another kind: " << refused
              << " refused\n";
}

TEST_F(DamagedLangFile, ThingsThatAreNoFileAreRefusedWithoutWaiting) {
    // The empty file and a folder under the file's name are in LangFile.UnreadableInput....
    const std::string good = path("good.lang");
    writeRaw(good, readRaw(kShippedLangFile));
    std::filesystem::create_directory(path("folder"));
    ASSERT_EQ(::mkfifo(path("pipe.lang").c_str(), 0600), 0);
    std::filesystem::create_symlink(path("nowhere.lang"), path("dangling.lang"));
    std::filesystem::create_symlink(path("folder"), path("linked-folder.lang"));
    std::filesystem::create_symlink(good, path("linked.lang"));

    const std::pair<const char*, std::string> refused[] = {
        // A reader that opened it would wait for a writer for ever.
        {"a named pipe", path("pipe.lang")},
        {"a link to nothing", path("dangling.lang")},
        {"a link to a folder", path("linked-folder.lang")},
        {"a file where a folder should be", good + "/words.lang"},
    };
    size_t refusedCount = 0;
    for (const auto& [what, file] : refused) {
        TLangFHandler h;
        fillWithSomething(h);
        const std::string before = describe(h);
        const Outcome outcome = tryLoad(h, file).outcome;
        EXPECT_EQ(outcome, Outcome::Refused) << what;
        EXPECT_EQ(describe(h), before) << what;
        refusedCount += outcome == Outcome::Refused ? 1 : 0;
    }
    // A link to a language file is that file.
    TLangFHandler linked;
    EXPECT_TRUE(linked.load(path("linked.lang")));
    EXPECT_EQ(linked.getLang2(), "German");
    std::cout << "[damaged language file] " << std::size(refused)
              << " things that are no file: " << refusedCount << " refused\n";
}

} // namespace
