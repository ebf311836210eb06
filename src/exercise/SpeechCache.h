#pragma once
// Synthesized words kept on disk, so that each word is synthesized once and then plays like a
// recording. An entry is known by the engine, its voice and the text; a wave file holds the
// sound and a key file beside it the full key, so that two keys sharing a file name never give
// each other's sound.

#include "SpeechSynth.h"

#include <cstdint>
#include <string>
#include <string_view>

class TSpeechCache {
public:
    // folder: where the entries live; the program's cache folder when empty.
    explicit TSpeechCache(std::string folder = {});

    // The wave file of the text spoken in the voice, synthesized and stored at the first
    // request. The path is set only when the status is Spoken.
    SpeechStatus waveFile(std::string_view voiceCode, std::string_view text, std::string& path);

    const std::string& folderPath() const { return folder; }
    // How many times this cache asked the engine (a hit does not).
    uint64_t synthesisCount() const { return syntheses; }

private:
    std::string folder;
    uint64_t syntheses = 0;
};
