#include "ExerciseComposer.h"

#include "ExerciseHelpFunc.h"

#include <unordered_set>
#include <utility>

namespace {

uint64_t pairKey(const rWordData& entry) {
    return (uint64_t(uint32_t(entry.unitNbr)) << 32) | uint32_t(entry.wordNbr);
}

// A pair that is already listed must not be drawn a second time. Pairs of fillers (in the
// exercise or held back by a split) are never marked in the file and so would come back as
// candidates; taking them again would put the same pair twice into one exercise, and twice into
// the settings file.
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

} // namespace

TExerciseComposer::TExerciseComposer(TAppIniFile& ini, TLangFHandler& langFile)
    : ini(ini), langFile(langFile) {}

bool TExerciseComposer::PrepareExercise(bool newCompose, bool resetPrio) {
    if ((!ini.exerciseWords.empty() && !newCompose) || recomposedAfterEdit)
        Continue(resetPrio);
    else
        ComposeNew();
    return !ini.exerciseWords.empty();
}

void TExerciseComposer::ComposeNew() {
    if (!ReloadLangFile()) {
        ParkExerciseWords();
        return;
    }
    DropMissingPairs(ini.exerciseWords, langFile);
    ArrayWordData candidates = CollectActivePairs(ini.availableUnits, langFile);
    if (candidates.empty())
        return;
    ShuffleExerciseWords(candidates);
    ini.exerciseWords.clear();
    AppendWords(ini.exerciseWords, ini.maxWords, candidates);
    langFile.clearInExercise();
    MarkPairsInExercise(langFile, ini.exerciseWords, true);
    // A refused save keeps the exercise; the marks are made again by the next composition.
    langFile.save(ini.LangFilePath());
}

void TExerciseComposer::Continue(bool resetPrio) {
    if (!ReloadLangFile()) {
        ParkExerciseWords();
        return;
    }
    // The file may have been edited elsewhere since the list was stored.
    DropMissingPairs(ini.exerciseWords, langFile);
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
    ArrayWordData candidates = CollectPendingPairs(ini.availableUnits, langFile, 0);
    dropListedPairs(candidates, ini.exerciseWords, ini.heldWords);
    if (candidates.empty())
        return;
    ShuffleExerciseWords(candidates);
    AppendWords(ini.exerciseWords, ini.maxWords, candidates);
    // Fillers stay unmarked: they are not stored, so a mark would keep their pairs out of every
    // later draw until the next new composition.
    ArrayWordData regular = ini.exerciseWords;
    std::erase_if(regular, [](const rWordData& entry) { return entry.filler != 0; });
    MarkPairsInExercise(langFile, regular, true);
    langFile.save(ini.LangFilePath());
}

void TExerciseComposer::Fill() {
    ArrayWordData candidates = CollectPendingPairs(ini.availableUnits, langFile, 1);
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
    parked.insert(parked.end(), ini.heldWords.begin(), ini.heldWords.end());
    ini.heldWords = std::move(parked);
    ini.exerciseWords.clear();
}

size_t TExerciseComposer::MaxWordsCount() const {
    return ini.maxWords > 0 ? size_t(ini.maxWords) : 0;
}
