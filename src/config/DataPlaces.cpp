// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataPlaces.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const kSettingsName = "Lexarium.Ini";
const char* const kProgramName = "Lexarium";

bool gRefuseWrites = false;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The XDG rules ignore a relative path: it would depend on the folder the program runs in.
std::string UserFolder(const char* variable, const char* belowHome) {
    std::string base = Environment(variable);
    if (base.empty() || base.front() != '/') {
        const std::string home = Environment("HOME");
        if (home.empty() || home.front() != '/')
            return {};
        base = home + "/" + belowHome;
    }
    return base + "/" + kProgramName;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// A copy belongs to the user, who must be able to change it even where the install's file is
// read-only.
bool CopyIfMissing(const fs::path& from, const fs::path& to) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(to, error)))
        return true;
    fs::create_directories(to.parent_path(), error);
    if (error)
        return false;
    if (!fs::copy_file(from, to, fs::copy_options::skip_existing, error) || error)
        return false;
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
    return !error;
}

bool CopyTreeIfMissing(const fs::path& from, const fs::path& to) {
    std::error_code error;
    if (!fs::is_directory(from, error))
        return true;
    bool copied = true;
    for (auto entry = fs::recursive_directory_iterator(from, error); !error && entry != fs::end(entry);
         entry.increment(error)) {
        if (entry->is_regular_file(error))
            copied = CopyIfMissing(entry->path(), to / fs::relative(entry->path(), from, error)) && copied;
    }
    return copied && !error;
}

} // namespace

DataPlaces PortablePlaces(const std::string& programFolder) {
    DataPlaces places;
    places.programFolder = programFolder;
    places.settingsFile = JoinPath(programFolder, kSettingsName);
    places.userFolder = programFolder;
    places.shippedFolder = programFolder;
    places.cacheFolder = JoinPath(programFolder, "cache");
    places.portable = true;
    return places;
}

std::string SpeechCacheFolder(const DataPlaces& places) {
    return places.cacheFolder.empty() ? std::string() : JoinPath(places.cacheFolder, "speech");
}

DataPlaces PlacesForProgram(const std::string& programFolder) {
    DataPlaces places = PortablePlaces(programFolder);
    std::error_code error;
    if (fs::is_regular_file(places.settingsFile, error))
        return places;

    places.portable = false;
    const fs::path share = (fs::path(programFolder) / ".." / "share" / "lexarium").lexically_normal();
    if (fs::is_directory(share, error))
        places.shippedFolder = share.string();
    const std::string config = ConfigFolder();
    places.userFolder = DataFolder();
    places.cacheFolder = CacheFolder();
    // Without both places the settings are missing, and the program says so and ends: a
    // reference must never resolve below the root folder instead.
    places.settingsFile =
        config.empty() || places.userFolder.empty() ? std::string() : JoinPath(config, kSettingsName);
    return places;
}

bool ProvideUserFiles(const DataPlaces& places) {
    if (places.portable || places.settingsFile.empty() || places.userFolder.empty())
        return true;
    std::error_code error;
    if (fs::exists(fs::symlink_status(places.settingsFile, error)))
        return true;
    const fs::path shipped(places.shippedFolder);
    if (!fs::is_regular_file(shipped / kSettingsName, error))
        return false;
    // The settings come last: should a sample fail to copy, the next start tries again.
    return CopyTreeIfMissing(shipped / "LangFiles", fs::path(places.userFolder) / "LangFiles") &&
           CopyIfMissing(shipped / kSettingsName, places.settingsFile);
}

// A file the folder will not take a new copy of is still rewritten in place, so the file's own
// permission is what decides.
bool CanWrite(const std::string& path) {
    return !gRefuseWrites && ::access(path.c_str(), W_OK) == 0;
}

std::string ConfigFolder() {
    return UserFolder("XDG_CONFIG_HOME", ".config");
}

std::string DataFolder() {
    return UserFolder("XDG_DATA_HOME", ".local/share");
}

std::string CacheFolder() {
    return UserFolder("XDG_CACHE_HOME", ".cache");
}

namespace DataPlacesTesting {
void RefuseWrites(bool refuse) {
    gRefuseWrites = refuse;
}
} // namespace DataPlacesTesting
