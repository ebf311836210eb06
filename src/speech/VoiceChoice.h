// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which voice speaks each side of a language file. A choice the user made is stored in the
// file's header block ("Voice1=ru", "Voice2=none"); without one, the voice is found from the
// language's name each time the file is used, so a file whose voices nobody chose is never
// changed by them.

#include "LangFHandler.h"
#include "SpeechSynth.h"

#include <string>
#include <string_view>

// The header keys of the two sides' voices, and the stored choice of no voice at all.
inline constexpr std::string_view kVoiceKey1 = "Voice1";
inline constexpr std::string_view kVoiceKey2 = "Voice2";
inline constexpr std::string_view kNoVoice = "none";

std::string_view VoiceKey(int side);

// The voice for a language named in English, in German or in the language itself ("Russian",
// "Russisch", "Русский" give "ru"); empty when no voice of the engine speaks it. The name may
// also be the engine's own name of a voice ("English (America)").
std::string PreselectedVoice(const std::string& languageName);
std::string PreselectedVoice(const std::string& languageName, const std::vector<TSpeechVoice>& voices);

// The name of a voice in the words of the interface language (an ICU locale name: "de", "en"):
// its language and, in parentheses, its script, country and variant as ICU names them
// ("Englisch (Vereinigtes Königreich)"). What ICU cannot name, such as an accent of the engine's
// own ("en-gb-x-rp"), is named as the engine names it ("Englisch (Vereinigtes Königreich,
// Received Pronunciation)"); a language ICU does not know keeps the engine's name whole.
std::string VoiceDisplayName(const TSpeechVoice& voice, const std::string& interfaceLocale);

// The voice side 1 or 2 of the file speaks with: the stored choice, else the preselection.
// Empty for no voice.
std::string SideVoice(const TLangFHandler& file, int side);
