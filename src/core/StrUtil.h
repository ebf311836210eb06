// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// String tests of the whole program. Strings hold UTF-8; comparing and ordering follow the
// Unicode rules (ICU), so that every script is matched and sorted as its readers expect.

#include "Vector.h"

#include <cstdint>
#include <string>
#include <string_view>

// Counts the equal bytes of s1 and s2 from pos on. -1 means "equal" (both the same length and
// no difference from pos on) or, with count > 0, "the first count bytes are equal".
int32_t strMatch(const std::string& s1, const std::string& s2, int32_t pos, int32_t count);
// strMatch on the case-folded strings (caseFolded); pos and count count their bytes.
int32_t strMatchIgnoreCase(const std::string& s1, const std::string& s2, int32_t pos, int32_t count);
// The canonical caseless form of a text: full case folding of its canonical decomposition, so
// "ДОМ" and "дом", "STRASSE" and "Straße", a precomposed "é" and e with a combining accent give
// the same bytes. A text that is not valid UTF-8 has only its ASCII letters folded, so no two
// different byte sequences become equal through replacement marks.
std::string caseFolded(const std::string& s);

// The collation order of the two texts: -1 (s1 first), 0 or 1. Each text ends at its first
// zero byte. The order is the Unicode root collation, which orders every script: letters sort
// by their base letter before accents before case (lower case first), punctuation before digits
// before letters, ß with ss.
int compareStr(const std::string& s1, const std::string& s2, bool ignoreCase);
// The bytes whose plain comparison (std::string::compare) gives the order of compareStr: the
// way to sort many texts without collating each pair anew.
std::string collationKey(const std::string& s, bool ignoreCase);

// Only the letters A to Z lowered, as the path functions do.
std::string lowerCaseAscii(const std::string& s);
// Only the letters a to z raised: for names and codes the program itself writes in ASCII.
std::string upperCaseAscii(const std::string& s);
// Whether two names are the same but for the case of the letters A to Z: the section and key
// names of the program's own files.
bool sameAsciiName(std::string_view a, std::string_view b);

// The bytes of a string up to its first zero byte, and back.
byteArray strToBytes(const std::string& s);
std::string bytesToStr(const uint8_t* bytes, size_t length);

// Decimal conversion: an optional sign and digits that fit 32 bits; anything else raises
// EConvertError with the text.
int32_t StrToInt(std::string_view text);
// As StrToInt, giving false instead of raising.
bool TryStrToInt(std::string_view text, int32_t& value);
