// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UTF-8, the form of all text in the model: checking it, and reading bytes that may not be it.

#include <cstddef>
#include <string>
#include <string_view>

namespace Utf8 {

// Reads one character at i and moves i past it; false, with i unchanged, for a malformed
// sequence (a stray or missing continuation byte, an overlong form, a surrogate, a code point
// beyond Unicode, a sequence cut off by the end of the text).
bool decode(std::string_view text, size_t& i, char32_t& cp);
void append(std::string& out, char32_t cp);

// The length of the run of ASCII at the text's start, looked at eight bytes at a time: most of
// any file is ASCII.
size_t asciiPrefix(std::string_view text);
bool isAscii(std::string_view text);
bool isValid(std::string_view text);
// The length of the text without a character cut off at its end (a line cut to its longest
// length, or one that lost its last byte, may end inside a character).
size_t completeLength(std::string_view text);
// The text with every byte that is not part of a well-formed character taken as the Windows-1252
// character of that byte: nothing is lost from a file that is not quite what it says it is.
std::string fromLenient(std::string_view bytes);

} // namespace Utf8
