#pragma once
// Where the program finds and keeps its files. Every such place is decided here and nowhere
// else, following the XDG base directory rules of Linux desktops.
//
// A program folder that holds a writable Lexarium.Ini is a portable copy: everything lives beside
// the program, as in the build folder. Any other program is installed: the settings live in the
// user's configuration folder, the language files (the "\LangFiles\..." references) in the user's
// data folder, and the data the program ships is read from the install's share/lexarium.

#include <string>

struct DataPlaces {
    // The folder of the running program.
    std::string programFolder;
    // Lexarium.Ini, read and written.
    std::string settingsFile;
    // The folder a reference beginning with a backslash names ("\LangFiles\Eng_Ger\haus.wav"),
    // which holds the user's language files below LangFiles/.
    std::string userFolder;
    // The data the program ships, only read: Text.Db, the help, the pictures, the sounds, and the
    // settings and sample language files that a new user starts with.
    std::string shippedFolder;
    bool portable = true;
};

// Everything in one folder: a portable copy, or a test's folder.
DataPlaces PortablePlaces(const std::string& programFolder);
// The places of the program whose executable lies in programFolder: portable when that folder
// holds a Lexarium.Ini that can be written; else installed, with the shipped data in
// share/lexarium beside the program's bin folder (or in the program folder itself when there
// is no such folder, as for a portable copy whose settings are read-only).
DataPlaces PlacesForProgram(const std::string& programFolder);

// At an installed program's first start (no settings of the user yet), copies the shipped
// sample language files and then the shipped settings into the user's folders. Only what is
// missing is copied: a file already there is never touched. False when a copy failed; a
// portable program has nothing to copy.
bool ProvideUserFiles(const DataPlaces& places);

// The user's folders for the program ($XDG_CONFIG_HOME, $XDG_DATA_HOME and $XDG_CACHE_HOME when
// they are absolute paths, else ~/.config, ~/.local/share and ~/.cache), each with the program's
// own folder below it. Empty when neither names a place. The folders are not created here.
std::string ConfigFolder();
std::string DataFolder();
// The folder for files that can be made again at any time (synthesized speech).
std::string CacheFolder();
