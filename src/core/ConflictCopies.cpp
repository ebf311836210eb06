// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConflictCopies.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <system_error>

namespace fs = std::filesystem;

namespace ConflictCopies {

namespace {

// What the tools put between a file's stem and its extension.
const std::regex& CopyMarks() {
    static const std::regex marks(
        // Syncthing: date, time and the first characters of the device's identity.
        R"(\.sync-conflict-\d{8}-\d{6}-[A-Za-z0-9]+)"
        // Nextcloud and ownCloud: date and time.
        R"(| \(conflicted copy \d{4}-\d{2}-\d{2} \d{6}\)(?: \(\d+\))?)"
        // Dropbox: whose machine made it and the date; a second one of a day is numbered.
        R"(| \(.+(?:'|\xE2\x80\x99)s conflicted copy \d{4}-\d{2}-\d{2}\)(?: \(\d+\))?)"
        // Other tools mark the copy with "conflict" and whatever follows.
        R"(|\.conflict[^/]*| \(conflict[^/)]*\))",
        std::regex::ECMAScript | std::regex::optimize);
    return marks;
}

// The name's stem and its extension with the dot; no extension for a name without a dot after
// its first character.
std::pair<std::string, std::string> SplitExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {name, ""};
    return {name.substr(0, dot), name.substr(dot)};
}

} // namespace

bool IsCopyOf(const std::string& name, const std::string& original) {
    const auto [stem, extension] = SplitExtension(original);
    if (stem.empty() || name.size() <= original.size() || !name.starts_with(stem) ||
        !name.ends_with(extension))
        return false;
    const std::string middle = name.substr(stem.size(), name.size() - stem.size() - extension.size());
    return std::regex_match(middle, CopyMarks());
}

std::vector<std::string> Of(const std::string& path) {
    const fs::path file(path);
    const std::string original = file.filename().string();
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::vector<std::string> copies;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (IsCopyOf(name, original) && it->is_regular_file(typeError))
            copies.push_back((file.has_parent_path() ? folder / name : fs::path(name)).string());
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

bool MoveToMerged(const std::string& copyPath) {
    const fs::path copy(copyPath);
    const fs::path folder = (copy.has_parent_path() ? copy.parent_path() : fs::path(".")) / "merged";
    std::error_code error;
    fs::create_directory(folder, error);
    if (error)
        return false;
    const auto [stem, extension] = SplitExtension(copy.filename().string());
    for (int n = 1; n < 1000; ++n) {
        const fs::path target =
            folder / (n == 1 ? copy.filename().string() : stem + " (" + std::to_string(n) + ")" + extension);
        if (fs::exists(fs::symlink_status(target, error)))
            continue;
        // A hard link then the removal of the old name: unlike a rename it never replaces a
        // copy that appeared under the target's name meanwhile.
        fs::create_hard_link(copy, target, error);
        if (!error) {
            fs::remove(copy, error);
            return !error;
        }
        if (error == std::errc::file_exists)
            continue;
        // A file system without hard links: the rename, after the look above.
        error.clear();
        fs::rename(copy, target, error);
        return !error;
    }
    return false;
}

} // namespace ConflictCopies
