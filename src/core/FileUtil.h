// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Paths, file existence and whole-file reading and writing.
//
// Paths may use backslashes (as the program's files store them) or slashes (native paths);
// the path functions treat both as separators. Positions are counted from 1.

#include "Vector.h"

#include <cstddef>
#include <functional>
#include <string>

// The window that owns a message, handed through the model layers untouched; null for none.
using MessageOwner = const void*;

// Shows the warning about a missing file. The window layer installs the real one at start; the
// model layers only call it through FileExistsMsg.
using MissingFileReporter =
    std::function<void(const std::string& caption, const std::string& text, MessageOwner owner)>;
void SetMissingFileReporter(MissingFileReporter reporter);

// The 1-based position of the last separator, or 1 when there is none.
int LastBackslashPos(const std::string& path);
std::string ExtractDrive(const std::string& path);
std::string ExtractDirPart(const std::string& path);
std::string ExtractFileNameLower(const std::string& path);
std::string ExtractExtLower(const std::string& path);
std::string ExtractNameLower(const std::string& path);

// The folder of a file: the drive, the path's own separator and the folders (C:\Prog\Voc for
// C:\Prog\Voc\x.exe, /opt/lex for /opt/lex/Lexarium).
std::string ExtractFolder(const std::string& path);
// A file reference as the program's files store it, turned into a path to open: a reference
// that begins with a backslash names a file below appDir; backslashes become the native
// separator. Anything else is returned with its backslashes turned native as well.
std::string ResolveBelowAppDir(const std::string& appDir, const std::string& reference);
// A chosen file as the program's files store a reference to it: a file below appDir as the rest
// of its path, beginning with and separated by backslashes, so the reference stays valid when
// the program folder moves; any other file by its path as given. The folder is compared
// exactly; a longer folder name that merely begins like it is outside. Without a program folder
// the path is kept as it is.
std::string StoredFileReference(const std::string& appDir, const std::string& path);

// The text of the missing-file warning: the lower-case file name when the path holds a colon,
// else the path as given, followed by " - Dosn't exists  ".
std::string MissingFileText(const std::string& path);
// True when the path names an existing regular file. When it does not, and a caption and an
// owner are given, the missing-file reporter shows the warning.
bool FileExistsMsg(const std::string& path, const std::string& caption = {}, MessageOwner owner = nullptr);

// An empty array with room for a file of the size, for reading or making one. A large file's
// room is asked for in huge pages where the system has them: handed over one small page at a
// time, tens of megabytes cost more than reading them (and far more on a virtual machine, where
// each page is a trip to the host).
byteArray RoomForFileBytes(size_t size);
// The whole file; empty when it does not exist. A file that exists but cannot be read raises
// EInOutError.
byteArray ReadFileBytes(const std::string& path);
// The whole file into bytes; false with a message naming the file when it is missing, a folder,
// or cannot be read. For the command line and imports, which report instead of raising.
bool ReadWholeFile(const std::string& path, byteArray& bytes, std::string& problem);
// Writes the whole file atomically: a temporary file beside it, flushed and renamed over the
// old one. A symbolic link is written through: the file at the end of its chain is replaced and
// the link stays. Any failure gives false and leaves an existing file exactly as it was.
// Where the folder takes no new file but the file itself is writable, the file is rewritten in
// place, flushed, and its old content written back should the new one fail.
bool WriteFileBytes(const std::string& path, const byteArray& bytes, bool overwrite);

namespace FileUtilTesting {
// The next writes fail once this many bytes have been written (a full disk or a pulled stick
// halfway through). A negative limit switches the fault off.
void FailWritesAfter(long long byteLimit);
// While on, no folder takes a new file, as a folder without write permission (which does not
// stop root).
void RefuseNewFiles(bool refuse);
} // namespace FileUtilTesting
