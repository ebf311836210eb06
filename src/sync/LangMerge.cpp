// SPDX-License-Identifier: GPL-3.0-or-later
#include "LangMerge.h"

#include "ConflictCopies.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace LangMerge {

namespace {

using Words = std::pair<std::string, std::string>;

// The pairs of a lesson in slot order; none for a missing lesson.
std::vector<const TWordPear*> PairsOf(const TLesson* lesson) {
    std::vector<const TWordPear*> pairs;
    if (lesson != nullptr)
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot)
            if (const TWordPear* pair = lesson->getPair(slot))
                pairs.push_back(pair);
    return pairs;
}

// Whether two pairs of the same words differ in what the learner set: the use mark and the
// recordings. The in-exercise mark only tells where a running exercise stands.
bool MarksDiffer(const rWordPear& a, const rWordPear& b) {
    return a.use != b.use || a.wave1 != b.wave1 || a.wave2 != b.wave2;
}

const std::string& NameOf(const TLesson* here, const TLesson* there) {
    static const std::string none;
    if (here != nullptr && !here->name.empty())
        return here->name;
    return there != nullptr ? there->name : none;
}

// The lesson of the number in here, made with the name there when here has none.
TLesson& LessonIn(TLangFHandler& here, int32_t number, const std::string& name) {
    if (TLesson* lesson = here.getLesson(uint32_t(number))) {
        if (lesson->name.empty())
            lesson->name = name;
        return *lesson;
    }
    auto lesson = std::make_shared<TLesson>();
    lesson->number = number;
    lesson->name = name;
    here.putLesson(lesson);
    return *lesson;
}

bool HasRecording(const std::string& wave) {
    return !wave.empty() && wave != " ";
}

// Whether both versions give one of the words a recording, each another.
bool RecordingsClash(const rWordPear& a, const rWordPear& b) {
    return (HasRecording(a.wave1) && HasRecording(b.wave1) && a.wave1 != b.wave1) ||
           (HasRecording(a.wave2) && HasRecording(b.wave2) && a.wave2 != b.wave2);
}

void AddPair(TLesson& lesson, const rWordPear& pair) {
    const bool numberFree = pair.number >= 0 && lesson.getPair(uint32_t(pair.number)) == nullptr;
    if (TWordPear* added = lesson.newPair(numberFree ? pair.number : -1)) {
        const int32_t number = added->number;
        static_cast<rWordPear&>(*added) = pair;
        added->number = number;
    }
}

} // namespace

std::vector<TPairDifference> Differences(const TLangFHandler& here, const TLangFHandler& there) {
    std::vector<TPairDifference> differences;
    const uint32_t lessonSlots = std::max(here.lessonSlotCount(), there.lessonSlotCount());
    for (uint32_t number = 0; number < lessonSlots; ++number) {
        const TLesson* lessonHere = here.getLesson(number);
        const TLesson* lessonThere = there.getLesson(number);
        if (lessonHere == nullptr && lessonThere == nullptr)
            continue;
        const std::string& name = NameOf(lessonHere, lessonThere);
        // A pair of the same words may stand more than once in a lesson: the first here goes with
        // the first there, and so on.
        std::map<Words, std::vector<const TWordPear*>> unmatchedThere;
        for (const TWordPear* pair : PairsOf(lessonThere))
            unmatchedThere[{pair->word1, pair->word2}].push_back(pair);
        for (auto& [words, pairs] : unmatchedThere)
            std::reverse(pairs.begin(), pairs.end());
        const auto add = [&](TPairDifference::Kind kind, const rWordPear& a, const rWordPear& b) {
            differences.push_back({kind, int32_t(number), name, a, b});
        };
        for (const TWordPear* pair : PairsOf(lessonHere)) {
            std::vector<const TWordPear*>& same = unmatchedThere[{pair->word1, pair->word2}];
            if (same.empty()) {
                add(TPairDifference::OnlyHere, *pair, {});
                continue;
            }
            if (MarksDiffer(*pair, *same.back()))
                add(TPairDifference::Changed, *pair, *same.back());
            same.pop_back();
        }
        for (const TWordPear* pair : PairsOf(lessonThere)) {
            std::vector<const TWordPear*>& same = unmatchedThere[{pair->word1, pair->word2}];
            // What is left of each list are the last pairs of its words, in slot order reversed.
            if (!same.empty() && std::find(same.begin(), same.end(), pair) != same.end())
                add(TPairDifference::OnlyThere, {}, *pair);
        }
    }
    return differences;
}

void Apply(TLangFHandler& here, const std::vector<TPairDifference>& differences,
           const std::vector<TMergeTake>& takes) {
    const auto takeOf = [&](size_t i) { return i < takes.size() ? takes[i] : TMergeTake::Both; };
    // Pairs left out first, so that their numbers are free for the pairs taken in.
    for (size_t i = 0; i < differences.size(); ++i) {
        const TPairDifference& d = differences[i];
        if (d.kind == TPairDifference::OnlyHere && takeOf(i) == TMergeTake::There)
            if (TLesson* lesson = here.getLesson(uint32_t(d.lesson)))
                lesson->pairs.setAt(uint32_t(d.here.number), nullptr);
    }
    for (size_t i = 0; i < differences.size(); ++i) {
        const TPairDifference& d = differences[i];
        const TMergeTake take = takeOf(i);
        if (take == TMergeTake::Here || d.kind == TPairDifference::OnlyHere)
            continue;
        TLesson& lesson = LessonIn(here, d.lesson, d.lessonName);
        TWordPear* pair =
            d.kind == TPairDifference::Changed ? lesson.getPair(uint32_t(d.here.number)) : nullptr;
        if (pair != nullptr && take == TMergeTake::There) {
            pair->use = d.there.use;
            pair->inExercise = d.there.inExercise;
            pair->wave1 = d.there.wave1;
            pair->wave2 = d.there.wave2;
        } else if (pair != nullptr && !RecordingsClash(d.here, d.there)) {
            // The union of one pair: in use where either uses it, each recording where either
            // has one.
            pair->use = d.here.use || d.there.use;
            pair->inExercise = pair->use && (d.here.inExercise || d.there.inExercise);
            pair->wave1 = HasRecording(d.here.wave1) ? d.here.wave1 : d.there.wave1;
            pair->wave2 = HasRecording(d.here.wave2) ? d.here.wave2 : d.there.wave2;
        } else {
            // Two recordings of one word: only two pairs keep both.
            AddPair(lesson, d.there);
        }
    }
}

bool SaveMerged(TLangFHandler& here, const std::string& path, const std::string& copyPath,
                const std::vector<TPairDifference>& differences, const std::vector<TMergeTake>& takes) {
    Apply(here, differences, takes);
    if (!here.save(path))
        return false;
    ConflictCopies::MoveToMerged(copyPath);
    return true;
}

} // namespace LangMerge
