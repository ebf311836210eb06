#pragma once
// String tests of the whole program. Strings hold Windows-1252 bytes.

#include "Vector.h"

#include <cstdint>
#include <string>

// Counts the equal bytes of s1 and s2 from pos on. -1 means "equal" (both the same length and
// no difference from pos on) or, with count > 0, "the first count bytes are equal".
int32_t strMatch(const std::string& s1, const std::string& s2, int32_t pos, int32_t count);
// strMatch on the upper-cased strings.
int32_t strMatchIgnoreCase(const std::string& s1, const std::string& s2, int32_t pos, int32_t count);
// The collation order of the two texts: -1 (s1 first), 0 or 1. Each text ends at its first
// zero byte. Letters sort by their base letter before accents and case.
int compareStr(const std::string& s1, const std::string& s2, bool ignoreCase);

// Windows-1252 upper and lower case, ASCII and the Latin-1 letters.
std::string upperCase1252(const std::string& s);
std::string lowerCase1252(const std::string& s);
// Only the letters A to Z lowered, as the path functions do.
std::string lowerCaseAscii(const std::string& s);

// The bytes of a string up to its first zero byte, and back.
byteArray strToBytes(const std::string& s);
std::string bytesToStr(const uint8_t* bytes, size_t length);

// Decimal conversion: an optional sign and digits that fit 32 bits; anything else raises
// EConvertError with the text.
int32_t StrToInt(const std::string& text);
// As StrToInt, giving false instead of raising.
bool TryStrToInt(const std::string& text, int32_t& value);
