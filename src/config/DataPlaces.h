// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program finds and keeps its files. Every such place is decided here and nowhere
// else, following the XDG base directory rules of Linux desktops.
//
// A program folder that holds a Lexarium.Ini is a portable copy: everything lives beside the
// program, as in the build folder. Whether that file can be written does not decide it: the
// language files and logs beside a read-only Lexarium.Ini are the user's own, and copying them
// elsewhere would split them into two diverging copies. An install never puts settings beside the
// executable. Any other program is installed: the settings live in the user's configuration
// folder, the language files (the "\LangFiles\..." references) in the user's data folder, and
// the data the program ships is read from the install's share/lexarium.

#include <string>

struct DataPlaces {
    // The folder of the running program.
    std::string programFolder;
    // Lexarium.Ini, read, and written where it can be.
    std::string settingsFile;
    // The folder a reference beginning with a backslash names ("\LangFiles\Eng_Ger\haus.wav"),
    // which holds the user's language files below LangFiles/.
    std::string userFolder;
    // The data the program ships, only read: Text.Db, the help, the pictures, the sounds, and the
    // settings and sample language files that a new user starts with.
    std::string shippedFolder;
    // Files that can be made again at any time (synthesized speech): the program folder's cache/
    // for a portable copy, the user's cache folder for an install; empty when there is none.
    std::string cacheFolder;
    bool portable = true;
};

// The folder of the words spoken by synthesis, below the cache folder; empty when there is none.
std::string SpeechCacheFolder(const DataPlaces& places);

// Everything in one folder: a portable copy, or a test's folder.
DataPlaces PortablePlaces(const std::string& programFolder);
// The places of the program whose executable lies in programFolder: portable when that folder
// holds a Lexarium.Ini, writable or not; else installed, with the shipped data in
// share/lexarium beside the program's bin folder (or in the program folder itself when there
// is no such folder).
DataPlaces PlacesForProgram(const std::string& programFolder);

// At an installed program's first start (no settings of the user yet), copies the shipped
// sample language files and then the shipped settings into the user's folders. Only a shipped
// folder that holds the shipped settings is copied from, so that a program folder that merely
// lost its settings never has the language files in it copied. Only what is missing is copied:
// a file already there is never touched. False when a copy failed or there is nothing shipped
// to copy; a portable program has nothing to copy.
bool ProvideUserFiles(const DataPlaces& places);

// True when the file exists and this program may change it.
bool CanWrite(const std::string& path);

// The user's folders for the program ($XDG_CONFIG_HOME, $XDG_DATA_HOME and $XDG_CACHE_HOME when
// they are absolute paths, else ~/.config, ~/.local/share and ~/.cache), each with the program's
// own folder below it. Empty when neither names a place. The folders are not created here.
std::string ConfigFolder();
std::string DataFolder();
// The folder for files that can be made again at any time (synthesized speech).
std::string CacheFolder();

namespace DataPlacesTesting {
// While on, CanWrite holds no file writable, as for a file without write permission (which does not
// stop root) or on a medium that is write-protected.
void RefuseWrites(bool refuse);
} // namespace DataPlacesTesting
