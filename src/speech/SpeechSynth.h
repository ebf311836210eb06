// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Speech synthesis for words that have no recording, by the espeak-ng engine built into the
// program. The engine keeps global state, so every call here takes one lock and runs to its end
// without letting window events in: a synthesis can never be entered twice.
//
// A voice is named by its code, the last part of the engine's voice file name in lower case
// ("en" is British English, "en-us" American English, "ru" Russian). A code coming from outside
// (a language file, the command line) reaches the engine only after it was found in the engine's
// own list, so it can never name a file of its choosing.

#include "Vector.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TSpeechVoice {
    std::string code;
    // The engine's English name of the voice, e.g. "English (Great Britain)".
    std::string name;
    // The languages the voice speaks, as lower-case language tags with the engine's priority
    // (a smaller number is a better fit), e.g. {2, "en-gb"}, {2, "en"}.
    std::vector<std::pair<int, std::string>> languages;
};

enum class SpeechStatus {
    Spoken,
    NoEngine,      // the engine or its data is missing
    UnknownVoice,  // no voice of the engine has this code
    EmptyText,     // nothing to speak
    TextTooLong,   // longer than a word or a phrase of a card
    Failed,        // the engine gave an error or ran out of time
    NotStored,     // the sound could not be written to a file
};

struct TSpeechSound {
    int sampleRate = 0;
    std::vector<int16_t> samples;  // mono
    int64_t durationMs() const { return sampleRate > 0 ? int64_t(samples.size()) * 1000 / sampleRate : 0; }
};

namespace Speech {

// The longest text spoken, in bytes of UTF-8, and the longest sound made of it. A card holds a
// word or a short phrase; a pasted paragraph is refused rather than read out for minutes.
inline constexpr size_t kMaxTextBytes = 600;
inline constexpr int64_t kMaxSoundMs = 20000;

// The engine's voices in its own order; empty when the engine cannot start.
const std::vector<TSpeechVoice>& Voices();
const TSpeechVoice* FindVoice(std::string_view code);
// The engine and its version, e.g. "espeak-ng 1.51"; empty when the engine cannot start.
std::string EngineName();

// Speaks the UTF-8 text in the voice into sound.
SpeechStatus Synthesize(std::string_view voiceCode, std::string_view text, TSpeechSound& sound);
// The sound as a PCM wave file (16 bit, mono).
byteArray WaveImage(const TSpeechSound& sound);
// A short English explanation of a status, for the command line and for logs.
const char* StatusText(SpeechStatus status);

} // namespace Speech
