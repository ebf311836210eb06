// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExerciseHelpFunc.h"

#include "ArrayUtil.h"

#include <cstddef>
#include <utility>

namespace {

const TLesson* lessonOf(const TLangFHandler& langFile, int32_t unitNbr) {
    // A negative number is turned away here, because the unsigned cast would make it a huge lesson
    // number.
    if (unitNbr < 0)
        return nullptr;
    return langFile.getLesson(uint32_t(unitNbr));
}

// Walks the pairs in use of the listed lessons; `pending` restricts it to those not yet drawn.
ArrayWordData collectPairs(const intArray& units, const TLangFHandler& langFile, bool pending,
                           uint8_t filler) {
    ArrayWordData result;
    for (const int32_t unit : units) {
        const TLesson* lesson = lessonOf(langFile, unit);
        if (lesson == nullptr)
            continue;
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot) {
            const TWordPear* pair = lesson->getPair(slot);
            // Empty slots and pairs not in use are skipped, and in pending mode so are pairs
            // already marked inExercise.
            if (pair == nullptr || !pair->use || (pending && pair->inExercise))
                continue;
            // The entry takes the lesson's and the pair's own numbers rather than the unit and
            // slot it was found by, with priority 0 and the given filler.
            result.push_back(rWordData{lesson->number, pair->number, 0, filler});
        }
    }
    return result;
}

} // namespace

TWordPear* FindEntryPair(const TLangFHandler& langFile, const rWordData& entry) {
    const TLesson* lesson = lessonOf(langFile, entry.unitNbr);
    if (lesson == nullptr || entry.wordNbr < 0)
        return nullptr;
    // The entry's wordNbr goes to getPair as it stands.
    return lesson->getPair(uint32_t(entry.wordNbr));
}

ArrayWordData CollectActivePairs(const intArray& units, const TLangFHandler& langFile) {
    return collectPairs(units, langFile, false, 0);
}

// Lessons the file does not hold are skipped. The first one found with any pair in use decides
// PairsNotDue at once, and an empty list gives NoLesson.
NoPairsReason WhyNoPairs(const intArray& units, const TLangFHandler& langFile) {
    bool lessonFound = false;
    for (const int32_t unit : units) {
        const TLesson* lesson = lessonOf(langFile, unit);
        if (lesson == nullptr)
            continue;
        if (lesson->useCount() > 0)
            return NoPairsReason::PairsNotDue;
        lessonFound = true;
    }
    return lessonFound ? NoPairsReason::NoPairInUse : NoPairsReason::NoLesson;
}

ArrayWordData CollectPendingPairs(const intArray& units, const TLangFHandler& langFile, uint8_t filler) {
    return collectPairs(units, langFile, true, filler);
}

void ShuffleExerciseWords(ArrayWordData& words) {
    // The entries are permuted through a shuffled index over a copy. For example, with three
    // entries a, b, c and the index shuffled to 2, 0, 1, the list becomes c, a, b.
    const ArrayWordData copy = words;
    intArray index(words.size());
    for (size_t i = 0; i < index.size(); ++i)
        index[i] = int32_t(i);
    shuffleIntArray(index);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = copy[size_t(index[i])];
}

void MarkPairsInExercise(TLangFHandler& langFile, const ArrayWordData& words, bool value) {
    // Entries whose pair the file does not hold are passed over without effect.
    for (const rWordData& entry : words)
        if (TWordPear* pair = FindEntryPair(langFile, entry))
            pair->inExercise = value;
}

void ResetPriorities(ArrayWordData& words) {
    // Withdrawn entries (9) keep their priority.
    for (rWordData& entry : words)
        if (entry.prio < 9)
            entry.prio = 0;
}

void CountDownPriorities(ArrayWordData& words) {
    // Priorities 0 and 9 stay; a waiting 3 becomes 2.
    for (rWordData& entry : words)
        if (entry.prio > 0 && entry.prio < 9)
            --entry.prio;
}

// The order is kept in both lists. For example, priorities 0, 3, 9, 0 keep both zeros in the list,
// append the 3 to the held list and drop the 9.
void SplitExerciseWords(ArrayWordData& words, ArrayWordData& held) {
    ArrayWordData kept;
    for (const rWordData& entry : words) {
        if (entry.prio >= 9)
            continue;
        if (entry.prio >= 1)
            held.push_back(entry);
        else
            kept.push_back(entry);
    }
    words = std::move(kept);
}

void DropMissingPairs(ArrayWordData& words, const TLangFHandler& langFile) {
    // The remaining entries keep their order.
    std::erase_if(words, [&](const rWordData& entry) { return FindEntryPair(langFile, entry) == nullptr; });
}
