// SPDX-License-Identifier: GPL-3.0-or-later
#include "PracticeRun.h"

#include "ExerciseHelpFunc.h"
#include "MemoryModel.h"

#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace {

// The script of a word's first letter that belongs to one; Common for none.
UScriptCode scriptOf(std::string_view word) {
    // ICU's U8_NEXT moves i past each sequence, and past a malformed one as well, where it makes c
    // negative. Such code points are passed over, and so are Common and Inherited ones such as
    // digits, blanks and combining marks.
    for (int32_t i = 0; i < int32_t(word.size());) {
        UChar32 c = 0;
        U8_NEXT(word.data(), i, int32_t(word.size()), c);
        if (c < 0)
            continue;
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(c, &status);
        if (U_SUCCESS(status) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED)
            return script;
    }
    return USCRIPT_COMMON;
}

// Side 0 is the pair's first word, and any other value the second.
const std::string& sideOf(const TWordPear& pair, int side) {
    return side == 0 ? pair.word1 : pair.word2;
}

} // namespace

std::vector<TPracticeItem> PracticeItems(const TLangFHandler& langFile, const ArrayWordData& words, int direction,
                                         TReviewMode mode) {
    std::vector<TPracticeItem> items;
    items.reserve(words.size());
    for (const rWordData& entry : words) {
        const TWordPear* pair = FindEntryPair(langFile, entry);
        // Entries whose pair is not found in the file are left out, so the run may hold fewer
        // items than the list.
        if (pair == nullptr)
            continue;
        // Direction 1 presents the first word, and any other value presents the second.
        const bool firstPresented = direction == 1;
        TPracticeItem item;
        item.entry = entry;
        item.presented = firstPresented ? pair->word1 : pair->word2;
        const bool heard = mode == TReviewMode::Heard;
        // In the heard mode the answer is the presented word itself, otherwise the other side.
        // With direction 1 in the typed mode, word1 is shown and word2 answered; with direction 1
        // in the heard mode, word1 is the answer.
        item.answer = heard == firstPresented ? pair->word1 : pair->word2;
        item.answerWave = heard == firstPresented ? pair->wave1 : pair->wave2;
        item.word1 = pair->word1;
        item.word2 = pair->word2;
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<std::string> Distractors(const TLangFHandler& langFile, const TPracticeItem& item, int answerSide,
                                     size_t count, std::mt19937& random) {
    // Two words count as the same option when their prepared alternatives, joined with ';', are
    // equal. For example, "casa ; house" and "casa;house" both give "casa;house;".
    const TAnswerOptions caseless{.ignoreCase = true};
    const auto keyOf = [&caseless](const std::string& word) {
        std::string key;
        for (const std::string& part : AnswerCheck::Alternatives(word, caseless))
            key += part + ';';
        return key;
    };
    // The answer's own key is taken first, so no candidate that reads as the answer can be chosen.
    std::set<std::string> taken{keyOf(item.answer)};
    const size_t length = AnswerCheck::Graphemes(item.answer).size();
    const UScriptCode script = scriptOf(item.answer);
    struct Candidate {
        bool otherLesson;
        bool otherScript;
        size_t lengthGap;
        std::string word;
    };
    std::vector<Candidate> candidates;
    for (uint32_t number = 0; number < langFile.lessonSlotCount(); ++number) {
        const TLesson* lesson = langFile.getLesson(number);
        if (lesson == nullptr)
            continue;
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot) {
            const TWordPear* pair = lesson->getPair(slot);
            // A pair whose answer side has no alternatives gives an empty key and is never a
            // candidate.
            if (pair == nullptr || keyOf(sideOf(*pair, answerSide)).empty())
                continue;
            const std::string& word = sideOf(*pair, answerSide);
            const size_t wordLength = AnswerCheck::Graphemes(word).size();
            // otherLesson compares the lesson number with the item's unit number. The gap is the
            // absolute difference of grapheme counts, subtracted in the order that keeps the
            // unsigned value from wrapping.
            candidates.push_back({int32_t(number) != item.entry.unitNbr, scriptOf(word) != script,
                                  wordLength > length ? wordLength - length : length - wordLength, word});
        }
    }
    // Shuffled first, so that equally good candidates take turns from run to run.
    std::shuffle(candidates.begin(), candidates.end(), random);
    // false sorts before true, so the same lesson comes first, then the same script, then the
    // smaller length gap. stable_sort keeps the shuffled order among ties. For example, a
    // same-lesson word in another script still ranks before any word from another lesson.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.otherLesson, a.otherScript, a.lengthGap) < std::tie(b.otherLesson, b.otherScript, b.lengthGap);
    });
    std::vector<std::string> chosen;
    for (const Candidate& candidate : candidates) {
        if (chosen.size() == count)
            break;
        // insert fails for a key already taken, so copies of the answer or of an earlier option
        // are passed over. Fewer than count come back when the file has too few distinct words.
        if (taken.insert(keyOf(candidate.word)).second)
            chosen.push_back(candidate.word);
    }
    return chosen;
}

std::vector<std::string> SpecialCharacters(const TLangFHandler& langFile, int side, size_t most) {
    // Each grapheme maps to its number of uses and to the order in which it was first met; that
    // order breaks ties.
    std::map<std::string, std::pair<size_t, size_t>> seen; // uses, first seen
    size_t order = 0;
    for (uint32_t number = 0; number < langFile.lessonSlotCount(); ++number) {
        const TLesson* lesson = langFile.getLesson(number);
        if (lesson == nullptr)
            continue;
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot)
            if (const TWordPear* pair = lesson->getPair(slot))
                for (const std::string& grapheme :
                     AnswerCheck::Graphemes(AnswerCheck::Prepared(sideOf(*pair, side), {}))) {
                    // Graphemes come from the word prepared with default options, so NFC forms are
                    // single pieces. A grapheme made only of bytes below 0x80 is ASCII and
                    // skipped, while a base letter with a combining mark counts.
                    const bool ascii = std::all_of(grapheme.begin(), grapheme.end(),
                                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
                    if (ascii)
                        continue;
                    // try_emplace inserts only at the first sight, so the first-seen order is
                    // fixed then while the count grows on every use.
                    auto [at, added] = seen.try_emplace(grapheme, 0, order++);
                    ++at->second.first;
                }
    }
    std::vector<std::pair<std::string, std::pair<size_t, size_t>>> ranked(seen.begin(), seen.end());
    // Most uses first, and equal counts in the order first met. For example, é with 5 uses, ñ with
    // 5 uses met earlier and ß with 2 rank as ñ, é, ß.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.second.first != b.second.first ? a.second.first > b.second.first : a.second.second < b.second.second;
    });
    std::vector<std::string> result;
    for (size_t k = 0; k < ranked.size() && k < most; ++k)
        result.push_back(ranked[k].first);
    return result;
}

TPracticeRun::TPracticeRun(std::vector<TPracticeItem> items, TReviewMode mode, int direction, TAnswerOptions options,
                           std::string logPath, ChoiceMaker chooseFrom, unsigned seed)
    : items_(std::move(items)), mode_(mode), direction_(direction), options_(options), logPath_(std::move(logPath)),
      chooseFrom_(std::move(chooseFrom)), random_(seed) {
    // The first item is presented at once, so a run built from an empty list starts as Done.
    present();
}

void TPracticeRun::present() {
    choices_.clear();
    // Each presentation drops the last result and grade. Past the end the run is Done and stays
    // so.
    result_ = {};
    grade_ = 0;
    if (position_ >= items_.size()) {
        step_ = Step::Done;
        return;
    }
    step_ = Step::Present;
    if (mode_ != TReviewMode::Chosen)
        return;
    choices_ = chooseFrom_ ? chooseFrom_(current()) : std::vector<std::string>{};
    // At most kChoices - 1 wrong options are kept, so with the answer there are at most kChoices.
    // There are fewer when chooseFrom gives fewer or is empty.
    if (choices_.size() >= kChoices)
        choices_.resize(kChoices - 1);
    // The answer's place is drawn uniformly from 0 to the number of wrong options, both ends
    // included, so it can be first or last. With no wrong options it is the only choice.
    const size_t at = std::uniform_int_distribution<size_t>(0, choices_.size())(random_);
    choices_.insert(choices_.begin() + std::ptrdiff_t(at), current().answer);
}

const TAnswerResult& TPracticeRun::answer(std::string_view typed, double seconds) {
    if (step_ != Step::Present)
        throw std::logic_error("an answer outside the question");
    // A negative time is stored as 0, and that value goes both to Check and to the log line.
    seconds_ = std::max(0.0, seconds);
    result_ = AnswerCheck::Check(current().answer, typed, options_, seconds_);
    grade_ = result_.grade;
    step_ = Step::Feedback;
    return result_;
}

const TAnswerResult& TPracticeRun::choose(size_t index, double seconds) {
    if (index >= choices_.size())
        throw std::out_of_range("no such option");
    // An option is the whole stored word: it is judged as typed out in full.
    const std::string chosen = choices_[index];
    const std::vector<std::string> parts = AnswerCheck::Alternatives(chosen, {});
    // Choosing the answer judges its first prepared alternative rather than the whole stored text.
    // For example, choosing "casa;house" counts as typing "casa". A wrong option is judged as
    // written.
    return answer(chosen == current().answer && !parts.empty() ? parts.front() : chosen, seconds);
}

void TPracticeRun::setGrade(int grade) {
    // A grade outside Again to Easy, or given outside the feedback step, is ignored.
    if (step_ == Step::Feedback && grade >= MemoryModel::Again && grade <= MemoryModel::Easy)
        grade_ = grade;
}

bool TPracticeRun::next(const std::string& time) {
    if (step_ != Step::Feedback)
        return true;
    // A copy, because the insertion below may reallocate items_ and would leave a reference
    // dangling.
    const TPracticeItem item = current();
    TLogLine line;
    line.time = time;
    line.lesson = item.entry.unitNbr;
    line.direction = direction_;
    line.word1 = item.word1;
    line.word2 = item.word2;
    line.grade = grade_;
    line.seconds = seconds_;
    line.mode = mode_;
    // With no log path the grade counts as logged. A failed write still moves the run on.
    const bool logged = logPath_.empty() || ReviewLog::Append(logPath_, line);
    ++reviewed_;
    if (grade_ == MemoryModel::Again) {
        // A pair graded Again goes back kAgainGap items after the next position, or at the end
        // when fewer remain. For example, at position 2 of 10 it is inserted at 6, after items 3,
        // 4 and 5.
        const size_t at = std::min(items_.size(), position_ + 1 + kAgainGap);
        items_.insert(items_.begin() + std::ptrdiff_t(at), item);
    }
    ++position_;
    present();
    return logged;
}

void TPracticeRun::skip() {
    // Skipping works in the Present and Feedback steps alike. In Feedback the judged answer is
    // dropped without a log line and without counting as reviewed.
    if (step_ == Step::Done)
        return;
    ++skipped_;
    ++position_;
    present();
}
