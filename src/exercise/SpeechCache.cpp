#include "SpeechCache.h"

#include "DataPlaces.h"
#include "FileUtil.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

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
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

TSpeechCache::TSpeechCache(std::string folder)
    : folder(folder.empty() ? CacheFolder() + "/speech" : std::move(folder)) {}

SpeechStatus TSpeechCache::waveFile(std::string_view voiceCode, std::string_view text, std::string& path) {
    const std::string engine = Speech::EngineName();
    if (engine.empty())
        return SpeechStatus::NoEngine;
    std::string key = engine;
    key.append("\n").append(voiceCode).append("\n").append(text);
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(KeyHash(key)));
    const std::string base = folder + "/" + name;
    const std::string wave = base + ".wav";
    const std::string keyFile = base + ".key";
    try {
        if (Exists(wave) && ReadFileBytes(keyFile) == Bytes(key)) {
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
    std::filesystem::create_directories(folder, error);
    // The sound first: a key file only ever stands beside the sound it names.
    if (!WriteFileBytes(wave, Speech::WaveImage(sound), true) || !WriteFileBytes(keyFile, Bytes(key), true))
        return SpeechStatus::NotStored;
    path = wave;
    return SpeechStatus::Spoken;
}
