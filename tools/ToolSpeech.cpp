// SPDX-License-Identifier: GPL-3.0-or-later
// The speech verbs: the engine's voices, and one text spoken into a wave file.

#include "AppIniFile.h"
#include "DataPlaces.h"
#include "FileUtil.h"
#include "IniFileHandler.h"
#include "SpeechCache.h"
#include "SpeechSynth.h"
#include "ToolVerbs.h"

#include <iostream>

namespace {

// Help text for speak. usage() sends it to stderr on wrong arguments, and --help prints it on
// stdout.
const char kSpeakHelp[] = "Usage: lexarium-tool speak --voice CODE [--] TEXT OUT.wav\n"
                          "\n"
                          "Speaks the UTF-8 text in the voice (a code of `lexarium-tool voices`)\n"
                          "with the program's speech engine and writes the sound as a wave file,\n"
                          "replacing OUT.wav. A text that begins with '-' follows '--'. Spoken words\n"
                          "are kept where the program beside the tool keeps them (cache/speech\n"
                          "beside a portable copy, the user's cache folder for an install), within\n"
                          "the size its settings allow: the same text in the same voice is spoken\n"
                          "once.\n"
                          "\n"
                          "Exit status: 0 written, 1 not spoken or not written (the reason on\n"
                          "standard error), 2 wrong usage.\n";

const char kVoicesHelp[] = "Usage: lexarium-tool voices\n"
                           "\n"
                           "Lists the voices of the speech engine, one a line: the code, a tab,\n"
                           "the name, a tab and the language tags the voice speaks.\n"
                           "\n"
                           "Exit status: 0 listed, 1 the engine is missing, 2 wrong usage.\n";

// Prints help on stderr and returns 2, the usage exit status; the speech verbs use this instead of
// usageError.
int usage(const char* help) {
    std::cerr << help;
    return 2;
}

} // namespace

int runSpeak(const ToolArgs& args) {
    if (wantsHelp(args)) {
        std::cout << kSpeakHelp;
        return 0;
    }
    std::string voice;
    ToolArgs operands;
    bool optionsDone = false;
    // Any argument that is empty, does not start with '-', or comes after "--" is an operand, so
    // "--" lets a text such as "-hi" be spoken. A --voice with nothing after it falls to the else
    // branch and fails; a repeated --voice keeps the last code.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsDone || arg.empty() || arg[0] != '-') {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsDone = true;
        } else if (arg == "--voice" && i + 1 < args.size()) {
            voice = args[++i];
        } else {
            return usage(kSpeakHelp);
        }
    }
    // Needs a voice and exactly two operands: the text, then the output path.
    if (voice.empty() || operands.size() != 2)
        return usage(kSpeakHelp);
    const std::string& text = operands[0];
    const std::string& outPath = operands[1];

    // The program's own places and settings decide where spoken words are kept and how much of
    // them, as they do for its windows. The settings are only read: the tool sets up nothing.
    const DataPlaces places = PlacesForProgram(toolFolder());
    // Without a settings file the default cache size applies; when the file exists, the size is
    // only read from it.
    const int32_t cacheMB = FileExistsMsg(places.settingsFile)
                                ? TAppIniFile::SpeechCacheMBOf(tIniFileHandler(places.settingsFile))
                                : TAppIniFile::kDefaultSpeechCacheMB;
    // The size is converted to bytes in decimal megabytes, e.g. 200 MB gives 200,000,000 bytes.
    // The cast to uint64_t happens before the multiplication, so the product is not formed in 32
    // bits.
    TSpeechCache cache(SpeechCacheFolder(places), uint64_t(cacheMB) * 1'000'000);
    std::string wave;
    // On success, wave names a file kept by the cache, which is then read and copied to the
    // requested path.
    const SpeechStatus status = cache.waveFile(voice, text, wave);
    // Any status other than Spoken ends with exit 1. For UnknownVoice the message also names the
    // code that was asked for.
    if (status != SpeechStatus::Spoken)
        return toolError("speak", std::string(Speech::StatusText(status)) +
                                      (status == SpeechStatus::UnknownVoice ? " (" + voice + ")" : ""));
    byteArray sound;
    std::string problem;
    // The cached wave file is read whole and written out as OUT.wav; a failure in either step
    // gives exit 1 with its own message.
    if (!ReadWholeFile(wave, sound, problem))
        return toolError("speak", problem);
    if (!WriteFileBytes(outPath, sound, true))
        return toolError("speak", outPath + ": cannot be written");
    return 0;
}

int runVoices(const ToolArgs& args) {
    if (wantsHelp(args)) {
        std::cout << kVoicesHelp;
        return 0;
    }
    // voices takes no operands; any argument other than help is a usage error.
    if (!args.empty())
        return usage(kVoicesHelp);
    const std::vector<TSpeechVoice>& voices = Speech::Voices();
    // An empty voice list is reported as the engine missing, with exit 1.
    if (voices.empty())
        return toolError("voices", Speech::StatusText(SpeechStatus::NoEngine));
    for (const TSpeechVoice& voice : voices) {
        std::cout << voice.code << '\t' << voice.name << '\t';
        // Only the second member of each language pair is printed. The tags are separated by
        // single spaces, with none before the first.
        for (size_t i = 0; i < voice.languages.size(); ++i)
            std::cout << (i > 0 ? " " : "") << voice.languages[i].second;
        std::cout << '\n';
    }
    // A failed write to stdout turns the exit status into a tool error.
    return std::cout.flush() ? 0 : toolError("voices", "cannot write the output");
}
