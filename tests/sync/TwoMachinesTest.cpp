// SPDX-License-Identifier: GPL-3.0-or-later
// Two machines, one set of files: reviews and edits on both before a sync tool could carry them,
// the tool leaves a conflict copy of the language file and of its log, and the next start takes
// both in. Every review and every pair is there once.
#include "LangMerge.h"
#include "LogFold.h"
#include "SyncTestFolder.h"

#include "ConflictCopies.h"
#include "ReviewLog.h"

#include <gtest/gtest.h>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr double kNow = 1831593600; // 2028-01-16

TLogLine Review(const std::string& time, const std::string& w1, const std::string& w2, int grade) {
    TLogLine line;
    line.time = time;
    line.lesson = 1;
    line.word1 = w1;
    line.word2 = w2;
    line.grade = grade;
    line.seconds = 3;
    return line;
}

class TwoMachines : public SyncFolder {
protected:
    void SetUp() override {
        SyncFolder::SetUp();
        desktop = dir / "desktop";
        laptop = dir / "laptop";
        fs::create_directories(desktop);
        fs::create_directories(laptop);
    }
    // What a sync tool does when both machines changed a file: the desktop's stays, the laptop's
    // comes beside it under a name of the tool's making.
    void syncWithConflict(const std::string& name, const std::string& copyName) {
        fs::copy_file(laptop / name, desktop / copyName);
    }
    // What the program does at its start.
    void start(const std::string& lang) {
        ASSERT_TRUE(LogFold::FoldCopies(lang).written);
        for (const std::string& copy : ConflictCopies::Of(lang)) {
            TLangFHandler here;
            TLangFHandler there;
            ASSERT_TRUE(here.load(lang));
            ASSERT_TRUE(there.load(copy));
            ASSERT_TRUE(LangMerge::SaveMerged(here, lang, copy, LangMerge::Differences(here, there), {}));
        }
    }
    fs::path desktop;
    fs::path laptop;
};

TEST_F(TwoMachines, EveryReviewAndEveryPairOnce) {
    // In step at first: the same file and log on both.
    const std::string home = (desktop / "Words.lang").string();
    const std::string away = (laptop / "Words.lang").string();
    TLangFHandler first = LangFileOf({{1, 0, "house", "Haus"}, {1, 1, "tree", "Baum"}, {2, 0, "red", "rot"}});
    ASSERT_TRUE(first.save(home));
    ASSERT_TRUE(
        ReviewLog::Append(ReviewLog::PathFor(home), Review("2026-12-10T08:00:00Z", "house", "Haus", 3)));
    fs::copy_file(home, away);
    fs::copy_file(ReviewLog::PathFor(home), ReviewLog::PathFor(away));

    // At home: two reviews, a new pair, tree retired.
    ASSERT_TRUE(
        ReviewLog::Append(ReviewLog::PathFor(home), Review("2026-12-11T18:00:00Z", "tree", "Baum", 1)));
    ASSERT_TRUE(ReviewLog::Append(ReviewLog::PathFor(home), Review("2026-12-11T18:00:05Z", "red", "rot", 3)));
    TLangFHandler atHome;
    ASSERT_TRUE(atHome.load(home));
    atHome.getLesson(1)->getPair(1)->use = false;
    TWordPear* dog = atHome.getLesson(1)->newPair(-1);
    dog->word1 = "dog";
    dog->word2 = "Hund";
    dog->use = true;
    ASSERT_TRUE(atHome.save(home));

    // On the train: two reviews, one of a pair the desktop reviewed too, and two new pairs.
    ASSERT_TRUE(ReviewLog::Append(ReviewLog::PathFor(away), Review("2026-12-11T07:30:00Z", "red", "rot", 4)));
    ASSERT_TRUE(
        ReviewLog::Append(ReviewLog::PathFor(away), Review("2026-12-11T07:31:00Z", "house", "Haus", 2)));
    TLangFHandler onTrain;
    ASSERT_TRUE(onTrain.load(away));
    for (const auto& [w1, w2] : {std::pair{"cat", "Katze"}, std::pair{"bird", "Vogel"}}) {
        TWordPear* pair = onTrain.getLesson(2)->newPair(-1);
        pair->word1 = w1;
        pair->word2 = w2;
        pair->use = true;
    }
    ASSERT_TRUE(onTrain.save(away));

    syncWithConflict("Words.lang", "Words.sync-conflict-20261211-190000-LAPTOP1.lang");
    syncWithConflict("Words.lexlog", "Words.sync-conflict-20261211-190000-LAPTOP1.lexlog");
    start(home);

    std::multiset<std::string> reviews;
    for (const TLogLine& line : ReviewLog::Read(ReviewLog::PathFor(home)))
        reviews.insert(line.time + " " + line.word1);
    EXPECT_EQ(reviews, (std::multiset<std::string>{"2026-12-10T08:00:00Z house", "2026-12-11T07:30:00Z red",
                                                   "2026-12-11T07:31:00Z house", "2026-12-11T18:00:00Z tree",
                                                   "2026-12-11T18:00:05Z red"}));
    EXPECT_EQ(ReviewLog::ReplayFile(ReviewLog::PathFor(home), kNow)
                  .histories.at({"house", "Haus", 1})
                  .reviews.size(),
              2u);

    TLangFHandler merged;
    ASSERT_TRUE(merged.load(home));
    std::multiset<std::string> pairs;
    for (uint32_t l = 0; l < merged.lessonSlotCount(); ++l)
        if (const TLesson* lesson = merged.getLesson(l))
            for (uint32_t s = 0; s < lesson->slotCount(); ++s)
                if (const TWordPear* pair = lesson->getPair(s))
                    pairs.insert(std::to_string(l) + " " + pair->word1 + (pair->use ? "" : " retired"));
    // Retired at home, in use on the train: without a choice the union keeps it in use.
    EXPECT_EQ(pairs, (std::multiset<std::string>{"1 house", "1 tree", "1 dog", "2 red", "2 cat", "2 bird"}));

    EXPECT_TRUE(ConflictCopies::Of(home).empty());
    EXPECT_TRUE(ConflictCopies::Of(ReviewLog::PathFor(home)).empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(desktop / "merged"), fs::directory_iterator()), 2);
}

} // namespace
