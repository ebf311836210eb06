// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Synthesized words kept on disk, so that each word is synthesized once and then plays like a
// recording. An entry is known by the engine, its voice and the text; a wave file holds the
// sound and a key file beside it the full key, so that two keys sharing a file name never give
// each other's sound.
//
// The entries of one engine version live in a folder of their own: another version speaks
// differently and never finds them again, so the first entry stored removes the folders of the
// others. The entries together stay within a size limit; when a new one passes it, the entries
// used least recently go first (a hit renews its entry's modification time).

#include "SpeechSynth.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TSpeechCache {
public:
    static constexpr uint64_t kDefaultLimitBytes = 500'000'000;

    // folder: where the entries live. Without one nothing is kept: each word is synthesized into
    // one temporary file, replaced by the next word and removed with the cache.
    explicit TSpeechCache(std::string folder = {}, uint64_t limitBytes = kDefaultLimitBytes);
    ~TSpeechCache();
    TSpeechCache(const TSpeechCache&) = delete;
    TSpeechCache& operator=(const TSpeechCache&) = delete;

    // The wave file of the text spoken in the voice, synthesized and stored at the first
    // request. The path is set only when the status is Spoken.
    SpeechStatus waveFile(std::string_view voiceCode, std::string_view text, std::string& path);

    // The size the entries may take together; applied when the next entry is stored.
    void setLimit(uint64_t bytes) { limit = bytes; }

    // Empty when there is no cache folder.
    const std::string& folderPath() const { return folder; }
    // How many times this cache asked the engine (a hit does not).
    uint64_t synthesisCount() const { return syntheses; }

private:
    SpeechStatus speakUnkept(std::string_view voiceCode, std::string_view text, std::string& path);
    // Called after an entry was stored: learns the size of the entries at the first call, then
    // keeps within the limit, never removing the entry just stored.
    void account(const std::string& engineFolder, const std::string& storedBase, uint64_t storedBytes);

    std::string folder;
    uint64_t limit;
    uint64_t syntheses = 0;
    // The size of this engine's entries, once learned.
    std::optional<uint64_t> entryBytes;
    std::string scratchFile;
};
