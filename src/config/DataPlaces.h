#pragma once
// Where the program keeps the files it makes for itself. Every such place is decided here and
// nowhere else, following the XDG base directory rules of Linux desktops.

#include <string>

// The folder for files that can be made again at any time (synthesized speech): the user's
// cache folder ($XDG_CACHE_HOME when it is an absolute path, else ~/.cache) with the program's
// own folder below it. Empty when neither names a place. The folder is not created here.
std::string CacheFolder();
