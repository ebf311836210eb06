// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpeechCache.h"

#include "FileUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kHashDigits = 16;

// FNV-1a: a file name for a key, the same on every run and every machine.
uint64_t KeyHash(std::string_view key) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : key) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

byteArray Bytes(std::string_view text) {
    return byteArray(text.begin(), text.end());
}

bool Exists(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The folder of an engine version's entries: its name with everything but letters, digits, dots
// and dashes made an underscore ("espeak-ng 1.51" gives "espeak-ng_1.51").
std::string EngineFolderName(const std::string& engine) {
    std::string name = engine;
    for (char& c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '-'))
            c = '_';
    return name;
}

// Only files of the cache's own naming are ever removed: the hash in hexadecimal, then .wav or
// .key.
bool IsEntryFile(const fs::path& path) {
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    return (extension == ".wav" || extension == ".key") && stem.size() == kHashDigits &&
           std::all_of(stem.begin(), stem.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void RemoveEntryFiles(const fs::path& folder) {
    std::error_code error;
    for (auto entry = fs::directory_iterator(folder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        std::error_code ignored;
        if (IsEntryFile(entry->path()) && entry->is_regular_file(ignored))
            fs::remove(entry->path(), ignored);
    }
}

// Removes the entries of every other engine version, and those of the time before the versions
// had folders of their own. Files of any other name stay, and so does a folder holding them.
void DropOtherEngines(const std::string& folder, const std::string& engineFolderName) {
    std::error_code error;
    for (auto entry = fs::directory_iterator(folder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        std::error_code ignored;
        if (entry->is_directory(ignored) && !entry->is_symlink(ignored) &&
            entry->path().filename() != engineFolderName) {
            RemoveEntryFiles(entry->path());
            fs::remove(entry->path(), ignored);
        }
    }
    RemoveEntryFiles(folder);
}

struct Entry {
    std::string base; // the path without .wav or .key
    uint64_t bytes = 0;
    fs::file_time_type used;
};

uint64_t FileSize(const std::string& path) {
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    return error ? 0 : uint64_t(size);
}

// The entries of one engine folder; a key file whose sound is gone is removed on the way.
std::vector<Entry> ListEntries(const std::string& engineFolder) {
    std::vector<Entry> entries;
    std::error_code error;
    for (auto item = fs::directory_iterator(engineFolder, error); !error && item != fs::directory_iterator();
         item.increment(error)) {
        const fs::path& path = item->path();
        std::error_code ignored;
        if (!IsEntryFile(path) || !item->is_regular_file(ignored))
            continue;
        const std::string base = (path.parent_path() / path.stem()).string();
        if (path.extension() == ".key") {
            if (!Exists(base + ".wav"))
                fs::remove(path, ignored);
            continue;
        }
        Entry entry;
        entry.base = base;
        entry.bytes = FileSize(base + ".wav") + FileSize(base + ".key");
        entry.used = fs::last_write_time(path, ignored);
        entries.push_back(std::move(entry));
    }
    return entries;
}

uint64_t TotalBytes(const std::vector<Entry>& entries) {
    uint64_t total = 0;
    for (const Entry& entry : entries)
        total += entry.bytes;
    return total;
}

// Removes the entries used least recently until the rest fit into target bytes, keeping the one
// named keep; returns the size of what is left.
uint64_t Evict(const std::string& engineFolder, const std::string& keep, uint64_t target) {
    std::vector<Entry> entries = ListEntries(engineFolder);
    uint64_t total = TotalBytes(entries);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    for (const Entry& entry : entries) {
        if (total <= target)
            break;
        if (entry.base == keep)
            continue;
        std::error_code error;
        // The key first: a sound without its key is never handed out.
        fs::remove(entry.base + ".key", error);
        if (fs::remove(entry.base + ".wav", error) && !error)
            total -= entry.bytes;
    }
    return total;
}

} // namespace

TSpeechCache::TSpeechCache(std::string folder, uint64_t limitBytes)
    : folder(std::move(folder)), limit(limitBytes) {}

TSpeechCache::~TSpeechCache() {
    if (!scratchFile.empty())
        ::unlink(scratchFile.c_str());
}

SpeechStatus TSpeechCache::waveFile(std::string_view voiceCode, std::string_view text, std::string& path) {
    const std::string engine = Speech::EngineName();
    if (engine.empty())
        return SpeechStatus::NoEngine;
    if (folder.empty())
        return speakUnkept(voiceCode, text, path);
    std::string key = engine;
    key.append("\n").append(voiceCode).append("\n").append(text);
    char name[kHashDigits + 1];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(KeyHash(key)));
    const std::string engineFolder = folder + "/" + EngineFolderName(engine);
    const std::string base = engineFolder + "/" + name;
    const std::string wave = base + ".wav";
    const std::string keyFile = base + ".key";
    try {
        if (Exists(wave) && ReadFileBytes(keyFile) == Bytes(key)) {
            // The time of the last use decides which entries go first when the cache is full.
            std::error_code error;
            fs::last_write_time(wave, fs::file_time_type::clock::now(), error);
            path = wave;
            return SpeechStatus::Spoken;
        }
    } catch (const std::exception&) {
        // An entry that cannot be read is made again.
    }

    TSpeechSound sound;
    ++syntheses;
    const SpeechStatus status = Speech::Synthesize(voiceCode, text, sound);
    if (status != SpeechStatus::Spoken)
        return status;
    std::error_code error;
    fs::create_directories(engineFolder, error);
    const byteArray image = Speech::WaveImage(sound);
    // The sound first: a key file only ever stands beside the sound it names.
    if (!WriteFileBytes(wave, image, true) || !WriteFileBytes(keyFile, Bytes(key), true))
        return SpeechStatus::NotStored;
    account(engineFolder, base, image.size() + key.size());
    path = wave;
    return SpeechStatus::Spoken;
}

SpeechStatus TSpeechCache::speakUnkept(std::string_view voiceCode, std::string_view text, std::string& path) {
    TSpeechSound sound;
    ++syntheses;
    const SpeechStatus status = Speech::Synthesize(voiceCode, text, sound);
    if (status != SpeechStatus::Spoken)
        return status;
    if (scratchFile.empty()) {
        std::error_code error;
        const fs::path temporary = fs::temp_directory_path(error);
        if (error)
            return SpeechStatus::NotStored;
        std::string name = (temporary / "lexarium-speech-XXXXXX.wav").string();
        const int fd = ::mkstemps(name.data(), 4);
        if (fd < 0)
            return SpeechStatus::NotStored;
        ::close(fd);
        scratchFile = name;
    }
    // Replaced, not rewritten: a player still reading the last word keeps its sound.
    if (!WriteFileBytes(scratchFile, Speech::WaveImage(sound), true))
        return SpeechStatus::NotStored;
    path = scratchFile;
    return SpeechStatus::Spoken;
}

void TSpeechCache::account(const std::string& engineFolder, const std::string& storedBase,
                           uint64_t storedBytes) {
    if (!entryBytes) {
        DropOtherEngines(folder, fs::path(engineFolder).filename().string());
        entryBytes = TotalBytes(ListEntries(engineFolder));
    } else {
        *entryBytes += storedBytes;
    }
    // Down to nine tenths, so that a full cache is not searched again at every new word.
    if (*entryBytes > limit)
        entryBytes = Evict(engineFolder, storedBase, limit / 10 * 9);
}
