// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExerciseComposer.h"

#include "ArrayUtil.h"
#include "ExerciseHelpFunc.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <numeric>
#include <unordered_set>
#include <utility>

namespace {

uint64_t pairKey(const rWordData& entry) {
    return (uint64_t(uint32_t(entry.unitNbr)) << 32) | uint32_t(entry.wordNbr);
}

// Keeps the first entry of every pair over the lists, in the order given, and drops the later
// ones. A pair listed twice would be practised twice in one exercise and stored twice, and both
// entries would come back at every later start.
void dropRepeatedPairs(std::initializer_list<ArrayWordData*> lists) {
    std::unordered_set<uint64_t> listed;
    for (ArrayWordData* list : lists)
        std::erase_if(*list, [&](const rWordData& entry) { return !listed.insert(pairKey(entry)).second; });
}

// A pair that is already listed must not be drawn a second time. Pairs of fillers (in the
// exercise or held back by a split) are never marked in the file and so come back as candidates.
void dropListedPairs(ArrayWordData& candidates, const ArrayWordData& words, const ArrayWordData& held) {
    if (words.empty() && held.empty())
        return;
    std::unordered_set<uint64_t> listed;
    listed.reserve(words.size() + held.size());
    for (const rWordData& entry : words)
        listed.insert(pairKey(entry));
    for (const rWordData& entry : held)
        listed.insert(pairKey(entry));
    std::erase_if(candidates, [&](const rWordData& entry) { return listed.contains(pairKey(entry)); });
}

// The selected lessons, each once: a lesson selected twice would give each of its pairs twice.
intArray distinctUnits(const intArray& units) {
    intArray result;
    for (const int32_t unit : units)
        if (std::find(result.begin(), result.end(), unit) == result.end())
            result.push_back(unit);
    return result;
}

// The first `count` entries of the order ShuffleExerciseWords would give the candidates, without
// the copy of the whole list that shuffling it takes: a composition uses a few hundred of them.
ArrayWordData drawShuffled(const ArrayWordData& candidates, size_t count) {
    intArray index(candidates.size());
    std::iota(index.begin(), index.end(), 0);
    shuffleIntArray(index);
    index.resize(std::min(count, index.size()));
    ArrayWordData drawn;
    drawn.reserve(index.size());
    for (const int32_t i : index)
        drawn.push_back(candidates[size_t(i)]);
    return drawn;
}

} // namespace

TExerciseComposer::TExerciseComposer(TAppIniFile& ini, TLangFHandler& langFile)
    : ini(ini), langFile(langFile) {}

bool TExerciseComposer::PrepareExercise(bool newCompose, bool resetPrio) {
    // A list parked by an earlier start is still the user's list: whether to continue it is
    // decided as if its file had never failed to load.
    RestoreParkedWords();
    if ((!ini.exerciseWords.empty() && !newCompose) || recomposedAfterEdit)
        Continue(resetPrio);
    else
        ComposeNew();
    return !ini.exerciseWords.empty();
}

void TExerciseComposer::ComposeNew() {
    RestoreParkedWords();
    if (!ReloadLangFile()) {
        ParkExerciseWords();
        return;
    }
    DropMissingPairs(ini.exerciseWords, langFile);
    ArrayWordData chosen;
    {
        // One candidate per pair of the selected lessons: as large as the file. They go before
        // the save; alive across it, they made the allocator give the heap back after every
        // composition, so that the save and the next load paid for fresh memory page by page.
        ArrayWordData candidates = CollectActivePairs(distinctUnits(ini.availableUnits), langFile);
        if (candidates.empty()) {
            dropRepeatedPairs({&ini.exerciseWords, &ini.heldWords});
            return;
        }
        chosen = drawShuffled(candidates, MaxWordsCount());
    }
    ini.exerciseWords = std::move(chosen);
    // A pair held back by an earlier split is in the new exercise now, afresh like every other.
    dropRepeatedPairs({&ini.exerciseWords, &ini.heldWords});
    langFile.clearInExercise();
    MarkPairsInExercise(langFile, ini.exerciseWords, true);
    // A refused save keeps the exercise; the marks are made again by the next composition.
    langFile.save(ini.LangFilePath());
}

void TExerciseComposer::Continue(bool resetPrio) {
    RestoreParkedWords();
    if (!ReloadLangFile()) {
        ParkExerciseWords();
        return;
    }
    // The file may have been edited elsewhere since the list was stored.
    DropMissingPairs(ini.exerciseWords, langFile);
    dropRepeatedPairs({&ini.exerciseWords, &ini.heldWords});
    if (ini.exerciseWords.size() < MaxWordsCount())
        TopUp();
    if (ini.exerciseWords.empty())
        return;
    if (resetPrio) {
        ResetPriorities(ini.exerciseWords);
    } else {
        CountDownPriorities(ini.exerciseWords);
        SplitExerciseWords();
    }
    if (ini.exerciseWords.size() < MaxWordsCount())
        Fill();
    ShuffleExerciseWords(ini.exerciseWords);
}

void TExerciseComposer::TopUp() {
    if (langFile.lessonSlotCount() == 0)
        langFile.load(ini.LangFilePath());
    ArrayWordData drawn;
    {
        // The candidates go before the save, as in ComposeNew.
        ArrayWordData candidates = CollectPendingPairs(distinctUnits(ini.availableUnits), langFile, 0);
        dropRepeatedPairs({&ini.exerciseWords, &ini.heldWords});
        dropListedPairs(candidates, ini.exerciseWords, ini.heldWords);
        if (candidates.empty())
            return;
        const size_t room = MaxWordsCount() - std::min(MaxWordsCount(), ini.exerciseWords.size());
        drawn = drawShuffled(candidates, room);
    }
    AppendWords(ini.exerciseWords, ini.maxWords, drawn);
    // Fillers stay unmarked: they are not stored, so a mark would keep their pairs out of every
    // later draw until the next new composition.
    ArrayWordData regular = ini.exerciseWords;
    std::erase_if(regular, [](const rWordData& entry) { return entry.filler != 0; });
    MarkPairsInExercise(langFile, regular, true);
    langFile.save(ini.LangFilePath());
}

void TExerciseComposer::Fill() {
    ArrayWordData candidates = CollectPendingPairs(distinctUnits(ini.availableUnits), langFile, 1);
    dropRepeatedPairs({&ini.exerciseWords, &ini.heldWords});
    dropListedPairs(candidates, ini.exerciseWords, ini.heldWords);
    AppendWords(ini.exerciseWords, ini.maxWords, candidates);
}

void TExerciseComposer::AppendWords(ArrayWordData& list, int32_t maxWords, const ArrayWordData& candidates) {
    for (const rWordData& candidate : candidates) {
        if (maxWords <= 0 || list.size() >= size_t(maxWords))
            break;
        list.push_back(candidate);
    }
}

void TExerciseComposer::AfterEditor(int changeKind) {
    switch (changeKind) {
    case MaxWordsChanged:
        RestoreParkedWords();
        if (ini.exerciseWords.size() > MaxWordsCount()) {
            ini.exerciseWords.resize(MaxWordsCount());
        } else {
            // The editor may have rewritten the file; topping up a copy loaded before would
            // save that old copy over its changes. An empty handler makes TopUp load afresh.
            langFile.clear();
            TopUp();
        }
        break;
    case SelectionChanged:
    case LangFileChanged:
        ComposeNew();
        recomposedAfterEdit = true;
        break;
    default:
        break;
    }
}

void TExerciseComposer::SplitExerciseWords() {
    ::SplitExerciseWords(ini.exerciseWords, ini.heldWords);
}

bool TExerciseComposer::ReloadLangFile() {
    langFile.clear();
    return langFile.load(ini.LangFilePath());
}

void TExerciseComposer::ParkExerciseWords() {
    // The entries the settings file would have stored, ahead of those already held, so that the
    // stored list stays as it was.
    ArrayWordData parked;
    for (const rWordData& entry : ini.exerciseWords)
        if (entry.prio < 9 && entry.filler == 0)
            parked.push_back(entry);
    parkedCount += parked.size();
    parked.insert(parked.end(), ini.heldWords.begin(), ini.heldWords.end());
    ini.heldWords = std::move(parked);
    ini.exerciseWords.clear();
}

void TExerciseComposer::RestoreParkedWords() {
    if (parkedCount == 0)
        return;
    const auto parkedEnd = ini.heldWords.begin() + ptrdiff_t(std::min(parkedCount, ini.heldWords.size()));
    ini.exerciseWords.insert(ini.exerciseWords.begin(), ini.heldWords.begin(), parkedEnd);
    ini.heldWords.erase(ini.heldWords.begin(), parkedEnd);
    parkedCount = 0;
}

size_t TExerciseComposer::MaxWordsCount() const {
    return ini.maxWords > 0 ? size_t(ini.maxWords) : 0;
}
