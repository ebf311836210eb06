#pragma once
// The one conversion between the model's Windows-1252 bytes and Unicode text (UTF-8 or UTF-16).

#include <cstddef>
#include <string>

namespace Cp1252 {

// The Unicode code point of a Windows-1252 byte (the five unassigned bytes map to themselves).
char32_t toUnicode(unsigned char byte);
// The Windows-1252 byte of a code point, or -1 when the code page lacks it.
int fromUnicode(char32_t cp);

std::string toUtf8(const std::string& bytes);
// Converts UTF-8 text; false when the text is not valid UTF-8 or holds a character the code
// page lacks, with the byte offset of the offending character in badOffset.
bool fromUtf8(const std::string& utf8, std::string& bytes, size_t* badOffset = nullptr);
// As fromUtf8, putting '?' for every character the code page lacks.
std::string fromUtf8Lossy(const std::string& utf8);

} // namespace Cp1252
