// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the pictures of a language file's pairs lie and how a pair refers to them.
//
// A language file "Eng_Ger.lang" keeps its pictures in the folder "Eng_Ger.pictures" beside it,
// as its recordings lie beside it. A pair refers to a picture below the language file's folder
// by the path relative to that folder, with "/" between the folders, so the file and its
// pictures move together; a picture elsewhere by its full path. A picture once stored there is
// never written over: a new picture of a name already taken gets a number ("haus_2.png").

#include <optional>
#include <string>
#include <string_view>

namespace PairPictures {

// The picture folder of a language file.
std::string FolderOf(const std::string& langFile);

// A file name stem made safe for any file system: its letters in ASCII (other scripts
// transliterated), digits and '-', each run of other characters as one '_' (none at either end),
// at most 40 characters; `fallback` when nothing is left.
std::string SafeStem(std::string_view text, std::string_view fallback);

// A path in the folder, of the stem and extension (".png"), that names no file yet.
std::string FreePath(const std::string& folder, const std::string& stem, std::string_view extension);

// The reference a pair of the language file stores for the picture at the full path.
std::string ReferenceTo(const std::string& picturePath, const std::string& langFile);

// The full path of a pair's picture reference; empty for an empty one. A reference beginning
// with "\" lies below the program folder, as wave references do; "\" and "/" both part folders.
std::string ResolvedPath(std::string_view reference, const std::string& langFile, const std::string& appDir);

// Whether the bytes begin as a picture of a kind the card shows (PNG, JPEG, GIF, WebP, BMP, TIFF,
// SVG). A list from elsewhere names the pictures the import copies; it must not be able to have
// any other file of the learner's copied beside a language file that may be shared.
bool IsPictureData(std::string_view bytes);
// The same for the beginning of a file; false when it cannot be read.
bool IsPictureFile(const std::string& path);

// Copies a picture file into the language file's picture folder (made when missing) under a
// safe form of its own name that names no file yet, and returns the reference to the copy.
// A picture already inside that folder is referred to where it is. None when the source cannot
// be read, is no picture (IsPictureData) or the copy cannot be written; nothing is overwritten
// either way.
std::optional<std::string> StoreCopy(const std::string& sourcePath, const std::string& langFile);

// Writes the bytes as a new file of the stem and extension into the language file's picture
// folder and returns the reference to it; none when it cannot be written.
std::optional<std::string> StoreBytes(std::string_view bytes, std::string_view stem, std::string_view extension,
                                      const std::string& langFile);

} // namespace PairPictures
