// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where UTF-8 text may be cut: between user-perceived characters, and between the pieces a line
// may be broken into. Both follow the Unicode rules as ICU implements them, so they hold for
// every script: an accent typed as a combining mark stays with its letter, a Devanagari conjunct
// or a Hangul syllable made of jamo is one character, an emoji joined by zero-width joiners is one.

#include <cstddef>
#include <string_view>
#include <vector>

// Byte offsets of the grapheme cluster boundaries of the text, ascending: 0 first and
// text.size() last, so that cluster i spans [b[i], b[i + 1]). An empty text gives {0}.
std::vector<size_t> GraphemeBoundaries(std::string_view text);

// Byte offsets at which a line may be broken, ascending, without 0 and with text.size() (the end
// of the text always ends a line). Spaces stay at the end of the line before the break; scripts
// written without spaces, such as Japanese or Chinese, may be broken between most characters.
// An empty text gives none.
std::vector<size_t> LineBreakOpportunities(std::string_view text);
