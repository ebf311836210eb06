// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A numbered lesson: its word pairs by pair number and the name the learner gave it. Gaps in the
// numbering are ordinary; every walk over the pairs skips empty slots. The lesson owns its pairs.

#include "Vector.h"
#include "Word_Pear.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The highest pair or lesson number a language file may use; far above what anyone writes.
inline constexpr int32_t kMaxSlotNumber = 999999;

class TLesson {
public:
    TLesson() = default;

    // Parses a pair line (with escapes when its file declares them) and puts the pair into the
    // slot of its number (EConvertError when the number is no integer; the pair is then not
    // stored).
    void addPairFromLine(std::string_view line, bool escaped = false);
    // Whether a pair read with this number is stored: a negative number is dropped; one beyond
    // kMaxSlotNumber raises EConvertError.
    static bool keepsPairNumber(int32_t number);
    TWordPear* getPair(uint32_t slot) const { return pairs.getAt(slot); }
    // An empty pair numbered and placed at the slot (-1: the first free slot).
    TWordPear* newPair(int32_t slot);
    uint32_t slotCount() const { return pairs.count(); }
    int pairCount() const;
    int useCount() const;
    void clearPairs() { pairs.clear(); }
    // The lesson's number when a pair's word on that side (0: language 1, else language 2)
    // equals the word ignoring case; otherwise -1.
    int findWord(const std::string& word, int side) const;
    void clearInExercise();
    int firstFreeSlot() const;

    int32_t number = 0;
    // Empty for a lesson known by its number alone. The name stays with the lesson when its
    // number changes.
    std::string name;
    TVector<std::unique_ptr<TWordPear>> pairs;
};

// A lesson as lists show it: its number, and its name behind a dash when it has one ("3 – Animals").
std::string numberWithName(int32_t number, const std::string& name);
