// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Two versions of one language file made into one: the file here and a version from elsewhere (a
// sync tool's conflict copy, or a second file on the command line). A pair is known by its words,
// as the review log knows it, and a lesson by its number. What differs is listed pair by pair:
// a pair only one version holds, and a pair both hold whose use mark or recordings differ. Each
// difference takes one version, the other, or both; the union (both) loses nothing and is what
// stands where nobody chose. In the union a pair stays one pair: in use where either version uses
// it, with each recording either version has; only where the versions give a word two different
// recordings does it stand twice, once with each.

#include "LangFHandler.h"

#include <cstdint>
#include <string>
#include <vector>

struct TPairDifference {
    enum Kind { OnlyHere, OnlyThere, Changed };
    Kind kind = OnlyHere;
    int32_t lesson = 0;
    // The lesson's name in the version that names it, the one here first.
    std::string lessonName;
    // The pair as each version holds it; the version without it gives an empty pair.
    rWordPear here;
    rWordPear there;
};

// What to keep of one difference.
enum class TMergeTake {
    Here,  // the version here: a pair only there is left out, a changed pair keeps its marks here
    There, // the other version: a pair only here is left out, a changed pair takes the marks there
    Both   // the union: a pair of one version is kept, a changed pair unites both (see above)
};

namespace LangMerge {

// Every difference of the two versions, by lesson number and then by pair number (here first).
std::vector<TPairDifference> Differences(const TLangFHandler& here, const TLangFHandler& there);

// Makes here the merge of the two versions whose differences are given, each difference decided by the take
// of the same place in takes (Both where takes is shorter). Pairs here keep their numbers, so that exercise
// lists that name them still find them; a pair taken in from there keeps its number where that
// is free in its lesson and takes the first free one otherwise. A lesson only there comes with its
// number and name. The language names and the file's settings stay those here.
void Apply(TLangFHandler& here, const std::vector<TPairDifference>& differences,
           const std::vector<TMergeTake>& takes);

// Applies the takes to here, saves it atomically under its path and moves the copy whose
// differences they decide into "merged" beside it. False when the save failed: the file and the
// copy then stay as they were (here holds the merge). A copy that could not be moved stays where
// it was and is offered again; its pairs are then all in the file.
bool SaveMerged(TLangFHandler& here, const std::string& path, const std::string& copyPath,
                const std::vector<TPairDifference>& differences, const std::vector<TMergeTake>& takes);

} // namespace LangMerge
