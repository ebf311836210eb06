// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The coded form of the program's data files: a marker byte, the content, a check byte (the XOR
// of everything before it), the whole image XORed with a rolling key so it is not plain text.

#include "Vector.h"

#include <cstdint>
#include <string>

inline constexpr uint8_t codedFileMarker = 204;
// The key stream runs scrambleStart, scrambleStart + 1, ..., scrambleEnd - 1 and repeats.
inline constexpr uint8_t scrambleStart = 0x2B;
inline constexpr uint8_t scrambleEnd = 0xE7;

// The coded image of all lines, each followed by CR LF.
byteArray encodeLines(const TStrVector& lines);
// Completes a plain image of the marker byte and the content: appends the check byte and
// scrambles the whole.
byteArray sealImage(byteArray plain);
// Unscrambles a coded image in place and checks it; true when it is a plain image whose
// content lies between its marker byte and its check byte.
bool unscrambleAndCheck(byteArray& image);
// Checks and decodes a coded image, adding its lines to the vector. False for a wrong marker,
// a wrong check byte or an image shorter than two bytes; nothing is added then.
bool decodeLines(TStrVector& lines, const byteArray& image);
// The bytes XORed with the key stream; applying it twice gives the input back.
byteArray scrambleBytes(const byteArray& bytes);
// Checks a plain image (unscrambling it first when asked) and cuts it down to its content.
bool verifyAndStrip(byteArray& bytes, bool unscrambleFirst);
// Computes the check byte of an image of at least two bytes, stores it when asked, and tells
// whether the image's last byte equals it.
bool checkByte(byteArray& bytes, bool set);
void appendBytes(TByteVector& target, const byteArray& bytes);
