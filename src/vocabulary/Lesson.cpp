// SPDX-License-Identifier: GPL-3.0-or-later
#include "Lesson.h"

#include "Errors.h"
#include "StrUtil.h"

void TLesson::addPairFromLine(std::string_view line, bool escaped) {
    auto pair = std::make_unique<TWordPear>(line, escaped);
    if (!keepsPairNumber(pair->number))
        return;
    const uint32_t slot = uint32_t(pair->number);
    pairs.setAt(slot, std::move(pair));
}

bool TLesson::keepsPairNumber(int32_t number) {
    // This program numbers pairs from 0 without gaps. A negative number is dropped, like a
    // lesson with a negative number; an absurdly large one would make the list allocate
    // gigabytes for the gap, so the file is refused as holding no valid number.
    if (number < 0)
        return false;
    if (number > kMaxSlotNumber)
        throw EConvertError(std::to_string(number));
    return true;
}

TWordPear* TLesson::newPair(int32_t slot) {
    if (slot == -1)
        slot = firstFreeSlot();
    auto pair = std::make_unique<TWordPear>();
    pair->number = slot;
    TWordPear* result = pair.get();
    if (!pairs.setAt(uint32_t(slot), std::move(pair)))
        return nullptr;
    return result;
}

int TLesson::pairCount() const {
    int n = 0;
    for (uint32_t i = 0; i < slotCount(); ++i)
        if (getPair(i) != nullptr)
            ++n;
    return n;
}

int TLesson::useCount() const {
    int n = 0;
    for (uint32_t i = 0; i < slotCount(); ++i)
        if (const TWordPear* p = getPair(i); p != nullptr && p->use)
            ++n;
    return n;
}

// Equal ignoring case as strMatchIgnoreCase tests it, with the searched word folded only once.
int TLesson::findWord(const std::string& word, int side) const {
    const std::string folded = caseFolded(word);
    if (folded.empty())
        return -1;
    for (uint32_t i = 0; i < slotCount(); ++i) {
        const TWordPear* p = getPair(i);
        if (p != nullptr && caseFolded(side == 0 ? p->word1 : p->word2) == folded)
            return number;
    }
    return -1;
}

void TLesson::clearInExercise() {
    for (uint32_t i = 0; i < slotCount(); ++i)
        if (TWordPear* p = getPair(i))
            p->clearInExercise();
}

int TLesson::firstFreeSlot() const {
    for (uint32_t i = 0; i < slotCount(); ++i)
        if (getPair(i) == nullptr)
            return int(i);
    return int(slotCount());
}

std::string numberWithName(int32_t number, const std::string& name) {
    std::string shown = std::to_string(number);
    if (!name.empty())
        shown += " \u2013 " + name;
    return shown;
}
