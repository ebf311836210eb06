// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One entry of an exercise list: a pair by lesson and pair number, with its priority.

#include <cstdint>
#include <vector>

struct rWordData {
    int32_t unitNbr = 0; // lesson number
    int32_t wordNbr = 0; // pair number within the lesson
    int32_t prio = 0;    // 0 use always, 1..8 hold back that many times, 9 not more use
    uint8_t filler = 0;  // 1: taken in only to fill this exercise up
};

using ArrayWordData = std::vector<rWordData>;
