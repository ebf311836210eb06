/*
 * Chooses the voice for each side of a language file. A voice stored in the file's header wins,
 * and the no-voice marker gives none. Otherwise one is preselected: first a voice whose own name
 * matches the side's language name. Failing that, the voice that speaks a language named so in
 * English, in German or in that language itself, at the lowest priority number.
 */
#include "VoiceChoice.h"

#include "StrUtil.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <climits>

namespace {

// Strips only spaces and tabs; a text made of them alone gives an empty string.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The names of a language tag's language: in English, in German and in the language itself.
std::vector<std::string> LanguageNames(const std::string& tag) {
    UErrorCode status = U_ZERO_ERROR;
    // Keeps only the language subtag, so "en-GB" and "en-US" both yield the names of English.
    const icu::Locale language(icu::Locale::forLanguageTag(tag, status).getLanguage());
    std::vector<std::string> names;
    for (const icu::Locale& in : {icu::Locale::getEnglish(), icu::Locale::getGerman(), language}) {
        icu::UnicodeString name;
        language.getDisplayLanguage(in, name);
        names.push_back(caseFolded(Utf8(name)));
    }
    return names;
}

} // namespace

std::string_view VoiceKey(int side) {
    return side == 1 ? kVoiceKey1 : kVoiceKey2;
}

std::string PreselectedVoice(const std::string& languageName) {
    return PreselectedVoice(languageName, Speech::Voices());
}

std::string PreselectedVoice(const std::string& languageName, const std::vector<TSpeechVoice>& voices) {
    const std::string wanted = caseFolded(Trimmed(languageName));
    if (wanted.empty())
        return {};
    std::string best;
    int bestPriority = INT_MAX;
    for (const TSpeechVoice& voice : voices) {
        if (caseFolded(voice.name) == wanted)
            return voice.code;
        // Among the voices that speak the language, the engine's priority says which one fits it
        // best (British English before the other Englishes, Mandarin before Cantonese).
        for (const auto& [priority, tag] : voice.languages) {
            // Only a strictly lower number replaces the best, so on a tie the voice met first
            // keeps it.
            if (priority >= bestPriority)
                continue;
            for (const std::string& name : LanguageNames(tag)) {
                if (name == wanted) {
                    best = voice.code;
                    bestPriority = priority;
                    break;
                }
            }
        }
    }
    return best;
}

std::string SideVoice(const TLangFHandler& file, int side) {
    const std::string stored = file.fileHeader.value(VoiceKey(side));
    // The no-voice marker is tested before the empty test, so a side switched off is never
    // preselected.
    if (stored == kNoVoice)
        return {};
    if (!stored.empty())
        return stored;
    return PreselectedVoice(side == 1 ? file.getLang1() : file.getLang2());
}
