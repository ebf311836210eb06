// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Prepares the exercise list of the main window: a new composition from the active pairs, the
// continuation of the kept list, the top-up after a change of the largest size, the fillers of
// a single exercise, and the split when the exercise window closes. The two check boxes of the
// main window ("New Compose", "Reset priority of Phrases") come in as plain booleans. After each
// of them no pair stands twice in the exercise list and the held list taken together.

#include "AppIniFile.h"
#include "LangFHandler.h"
#include "WordData.h"

#include <cstddef>
#include <cstdint>

// What the exercise editor changed; the main window acts on it after the editor closed.
enum ExerciseChangeKind {
    Unchanged = 4,
    MaxWordsChanged = 5,
    SelectionChanged = 6,
    LangFileChanged = 7,
    NothingSelected = 8
};

class TExerciseComposer {
public:
    // Works on the settings' lists and on the language file handler of the main window, which
    // it loads from ini.LangFilePath(). Both must outlive the composer.
    TExerciseComposer(TAppIniFile& ini, TLangFHandler& langFile);

    // At the start of an exercise: continues the kept list when there is one and no new
    // composition is asked for, and always once the editor forced a recomposition; otherwise
    // composes anew. True when there is something to practise. A language file that fails to
    // parse raises EConvertError, one that cannot be read EInOutError.
    bool PrepareExercise(bool newCompose, bool resetPrio);
    // A new exercise of up to maxWords active pairs in random order, all marked in the file.
    void ComposeNew();
    // Carries on with the kept list: tops it up, counts the priorities down and holds back the
    // entries still waiting (or resets them all), fills it up and shuffles it.
    void Continue(bool resetPrio);
    // Regular entries for pairs not yet in the exercise, marked and saved.
    void TopUp();
    // Pairs not yet in the exercise, for this exercise only: not marked, not saved, not stored.
    void Fill();
    // Appends the candidates in order while the list has fewer than maxWords entries.
    static void AppendWords(ArrayWordData& list, int32_t maxWords, const ArrayWordData& candidates);
    // Acts on the change kind the exercise editor reported.
    void AfterEditor(int changeKind);
    // Holds back the entries with a waiting priority and drops the withdrawn ones; called when
    // the exercise window closes after a withdrawal.
    void SplitExerciseWords();

    // Set once the editor forced a recomposition; from then on every start continues.
    bool recomposedAfterEdit = false;

private:
    // Clears the handler and loads the language file; false when it does not load.
    bool ReloadLangFile();
    // Keeps the list for the settings file but out of the exercise, when its language file
    // cannot be loaded and none of its pairs can be shown: it goes to the front of heldWords.
    void ParkExerciseWords();
    // Puts a parked list back into the exercise, before the next attempt to load its file.
    void RestoreParkedWords();
    size_t MaxWordsCount() const;

    TAppIniFile& ini;
    TLangFHandler& langFile;
    // How many entries at the front of heldWords are a parked exercise list. Nothing else puts
    // entries there while they wait: a split appends to heldWords.
    size_t parkedCount = 0;
};
