// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows-1252, the old byte form of the program's files, and its conversion to and from the
// model's UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Cp1252 {

// The Unicode code point of a Windows-1252 byte (the five unassigned bytes map to themselves).
char32_t toUnicode(unsigned char byte);
// The Windows-1252 byte of a code point, or -1 when the code page lacks it.
int fromUnicode(char32_t cp);

std::string toUtf8(std::string_view bytes);
void appendUtf8(std::string& out, std::string_view bytes);
// The room writeUtf8 needs for bytes of this length: three bytes for each, and a few to spare.
constexpr size_t utf8Room(size_t length) {
    return 3 * length + 8;
}
// Writes the UTF-8 of the bytes from out on, which has utf8Room(bytes.size()) bytes of room, and
// gives the end of what it wrote. For readers of many lines, which keep one buffer for all.
char* writeUtf8(char* out, std::string_view bytes);
// Appends the code page's bytes of UTF-8 text; false, with part of the text appended, when the
// text is not valid UTF-8 or holds a character the code page lacks.
bool appendFromUtf8(std::vector<uint8_t>& out, std::string_view utf8);
// Whether the UTF-8 text is valid and every character of it has a byte in the code page.
bool fits(std::string_view utf8);
// Converts UTF-8 text; false when the text is not valid UTF-8 or holds a character the code
// page lacks, with the byte offset of the offending character in badOffset.
bool fromUtf8(const std::string& utf8, std::string& bytes, size_t* badOffset = nullptr);
// As fromUtf8, putting '?' for every character the code page lacks.
std::string fromUtf8Lossy(const std::string& utf8);

} // namespace Cp1252
