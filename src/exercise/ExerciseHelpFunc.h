// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The steps from which exercise lists are built: collecting the pairs of the selected lessons,
// shuffling, marking the chosen pairs in the language file, and the priorities that hold an
// entry back for a number of exercises.

#include "LangFHandler.h"
#include "Vector.h"
#include "WordData.h"

#include <cstdint>

// The pair an entry names in the loaded language file; none when the file holds no such lesson
// or no such pair.
TWordPear* FindEntryPair(const TLangFHandler& langFile, const rWordData& entry);

// An entry (priority 0, filler 0) for every pair in use in the listed lessons, lesson by lesson
// in list order and pair by pair in slot order. Lessons the file does not hold add nothing.
ArrayWordData CollectActivePairs(const intArray& units, const TLangFHandler& langFile);
// Why the listed lessons gave an exercise no pair: none of them is a lesson of the file, or none
// of their pairs is in use; otherwise pairs are in use but none is due now (held back by their
// priorities, or, learning by days, not due today with no new pair allowed).
enum class NoPairsReason { NoLesson, NoPairInUse, PairsNotDue };
NoPairsReason WhyNoPairs(const intArray& units, const TLangFHandler& langFile);
// As CollectActivePairs, but only pairs not yet taken into the exercise, each with the filler.
ArrayWordData CollectPendingPairs(const intArray& units, const TLangFHandler& langFile, uint8_t filler);
// Puts the entries into the program's random order.
void ShuffleExerciseWords(ArrayWordData& words);
// Sets the inExercise flag of every listed pair the file holds.
void MarkPairsInExercise(TLangFHandler& langFile, const ArrayWordData& words, bool value);
// Every entry not withdrawn (priority below 9) takes part again at once.
void ResetPriorities(ArrayWordData& words);
// Every waiting entry (priority 1 to 8) comes one exercise closer.
void CountDownPriorities(ArrayWordData& words);
// Keeps the entries of priority 0 in the list, appends the waiting ones (1 to 8) to the held
// list and drops the withdrawn ones (9). Appending keeps what earlier splits of the run held.
void SplitExerciseWords(ArrayWordData& words, ArrayWordData& held);
// Removes the entries whose pair the loaded language file does not hold (the file was edited
// elsewhere since the list was stored).
void DropMissingPairs(ArrayWordData& words, const TLangFHandler& langFile);
