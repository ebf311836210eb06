// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpeechSynth.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

namespace {

// A learner hears a new word more clearly a little slower than the engine's everyday pace.
constexpr int kWordsPerMinute = 150;
// However the engine behaves, a synthesis gives up after this long.
constexpr auto kLongestSynthesis = std::chrono::seconds(5);

struct Engine {
    std::mutex lock;
    bool tried = false;
    bool running = false;
    int sampleRate = 0;
    std::string name;
    std::vector<TSpeechVoice> voices;
    std::vector<std::string> identifiers;  // the engine's own name of each voice
};

Engine& TheEngine() {
    static Engine engine;
    return engine;
}

// What one synthesis collects; the engine hands it back with every piece of sound.
struct Collector {
    TSpeechSound* sound = nullptr;
    size_t sampleLimit = 0;
    std::chrono::steady_clock::time_point deadline;
    bool tooLong = false;
    bool timedOut = false;
};

int CollectSound(short* samples, int count, espeak_EVENT* events) {
    auto* collector = events != nullptr ? static_cast<Collector*>(events->user_data) : nullptr;
    if (collector == nullptr)
        return 1;
    if (samples != nullptr && count > 0)
        collector->sound->samples.insert(collector->sound->samples.end(), samples, samples + count);
    if (collector->sound->samples.size() > collector->sampleLimit)
        collector->tooLong = true;
    else if (std::chrono::steady_clock::now() > collector->deadline)
        collector->timedOut = true;
    // A non-zero answer stops the engine.
    return collector->tooLong || collector->timedOut ? 1 : 0;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

void ListVoices(Engine& engine) {
    for (const espeak_VOICE* const* v = espeak_ListVoices(nullptr); v != nullptr && *v != nullptr; ++v) {
        const espeak_VOICE& voice = **v;
        if (voice.identifier == nullptr || voice.name == nullptr || voice.languages == nullptr)
            continue;
        const std::string identifier = voice.identifier;
        // Voices of the separate diphone engine need data of their own that is rarely there.
        if (identifier.rfind("mb/", 0) == 0)
            continue;
        TSpeechVoice entry;
        entry.code = Lower(identifier.substr(identifier.rfind('/') + 1));
        entry.name = voice.name;
        // The languages: a priority byte, then the tag and its terminating zero, repeated up to
        // an empty tag.
        for (const char* p = voice.languages; *p != 0 && p[1] != 0; p += std::strlen(p + 1) + 2)
            entry.languages.emplace_back(int(static_cast<unsigned char>(*p)), Lower(p + 1));
        engine.voices.push_back(std::move(entry));
        engine.identifiers.push_back(identifier);
    }
}

// Starts the engine at the first use. The caller holds the lock.
bool Started(Engine& engine) {
    if (engine.tried)
        return engine.running;
    engine.tried = true;
    // Synchronous: the sound comes back through the callback before espeak_Synth returns. The
    // engine must never end the program when its data is missing.
    engine.sampleRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (engine.sampleRate <= 0)
        return false;
    espeak_SetSynthCallback(CollectSound);
    ListVoices(engine);
    const char* version = espeak_Info(nullptr);
    engine.name = std::string("espeak-ng ") + (version != nullptr ? version : "");
    engine.running = !engine.voices.empty();
    return engine.running;
}

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c <= ' '; });
}

void PutLittleEndian(uint8_t* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[i] = uint8_t(value >> (8 * i));
}

} // namespace

namespace Speech {

const std::vector<TSpeechVoice>& Voices() {
    Engine& engine = TheEngine();
    std::lock_guard guard(engine.lock);
    Started(engine);
    return engine.voices;
}

const TSpeechVoice* FindVoice(std::string_view code) {
    for (const TSpeechVoice& voice : Voices())
        if (voice.code == code)
            return &voice;
    return nullptr;
}

std::string EngineName() {
    Engine& engine = TheEngine();
    std::lock_guard guard(engine.lock);
    return Started(engine) ? engine.name : std::string();
}

SpeechStatus Synthesize(std::string_view voiceCode, std::string_view text, TSpeechSound& sound) {
    sound = TSpeechSound();
    Engine& engine = TheEngine();
    std::lock_guard guard(engine.lock);
    if (!Started(engine))
        return SpeechStatus::NoEngine;
    const auto found = std::find_if(engine.voices.begin(), engine.voices.end(),
                                    [&](const TSpeechVoice& v) { return v.code == voiceCode; });
    if (found == engine.voices.end())
        return SpeechStatus::UnknownVoice;
    if (IsBlank(text))
        return SpeechStatus::EmptyText;
    if (text.size() > kMaxTextBytes)
        return SpeechStatus::TextTooLong;
    const std::string& identifier = engine.identifiers[size_t(found - engine.voices.begin())];
    if (espeak_SetVoiceByName(identifier.c_str()) != EE_OK)
        return SpeechStatus::Failed;
    espeak_SetParameter(espeakRATE, kWordsPerMinute, 0);

    sound.sampleRate = engine.sampleRate;
    Collector collector;
    collector.sound = &sound;
    collector.sampleLimit = size_t(kMaxSoundMs * engine.sampleRate / 1000);
    collector.deadline = std::chrono::steady_clock::now() + kLongestSynthesis;
    // Plain text only: no markup and no phoneme codes, so the words are spoken and nothing in
    // them is taken as an instruction to the engine.
    const std::string terminated(text);
    const espeak_ERROR result = espeak_Synth(terminated.c_str(), terminated.size() + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, &collector);
    if (collector.tooLong || collector.timedOut) {
        // The engine keeps the rest of a stopped text queued; it must not come out next time.
        espeak_Cancel();
        sound.samples.clear();
        return collector.tooLong ? SpeechStatus::TextTooLong : SpeechStatus::Failed;
    }
    if (result != EE_OK || sound.samples.empty()) {
        sound.samples.clear();
        return SpeechStatus::Failed;
    }
    return SpeechStatus::Spoken;
}

byteArray WaveImage(const TSpeechSound& sound) {
    const uint32_t dataBytes = uint32_t(sound.samples.size() * 2);
    byteArray out(44 + size_t(dataBytes));
    size_t at = 0;
    const auto tag = [&](const char* four) {
        std::memcpy(out.data() + at, four, 4);
        at += 4;
    };
    const auto number = [&](uint32_t value, int bytes) {
        PutLittleEndian(out.data() + at, value, bytes);
        at += size_t(bytes);
    };
    tag("RIFF");
    number(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    number(16, 4);
    number(1, 2);  // PCM
    number(1, 2);  // mono
    number(uint32_t(sound.sampleRate), 4);
    number(uint32_t(sound.sampleRate) * 2, 4);
    number(2, 2);
    number(16, 2);
    tag("data");
    number(dataBytes, 4);
    for (int16_t sample : sound.samples)
        number(uint16_t(sample), 2);
    return out;
}

const char* StatusText(SpeechStatus status) {
    switch (status) {
    case SpeechStatus::Spoken:
        return "spoken";
    case SpeechStatus::NoEngine:
        return "the speech engine espeak-ng or its data is not installed";
    case SpeechStatus::UnknownVoice:
        return "the speech engine has no voice of this name";
    case SpeechStatus::EmptyText:
        return "there is no text to speak";
    case SpeechStatus::TextTooLong:
        return "the text is too long to be spoken";
    case SpeechStatus::Failed:
        return "the speech engine failed";
    case SpeechStatus::NotStored:
        return "the spoken sound could not be written to a file";
    }
    return "";
}

} // namespace Speech
