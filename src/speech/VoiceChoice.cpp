// SPDX-License-Identifier: GPL-3.0-or-later
#include "VoiceChoice.h"

#include "StrUtil.h"

#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>

namespace {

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

// A language tag's language ("ru" of "ru-lv") and its names: in English, in German and in the
// language itself.
struct LanguageNames {
    std::string language;
    std::vector<std::string> names;
};

LanguageNames LookUpNames(const std::string& tag) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale language(icu::Locale::forLanguageTag(tag, status).getLanguage());
    LanguageNames result{language.getLanguage(), {}};
    for (const icu::Locale& in : {icu::Locale::getEnglish(), icu::Locale::getGerman(), language}) {
        icu::UnicodeString name;
        language.getDisplayLanguage(in, name);
        result.names.push_back(caseFolded(Utf8(name)));
    }
    return result;
}

// The names are looked up once per tag: the editor asks again at every key typed into a name.
const LanguageNames& NamesOf(const std::string& tag) {
    static std::mutex lock;
    static std::map<std::string, LanguageNames> known;
    const std::lock_guard guard(lock);
    auto found = known.find(tag);
    if (found == known.end())
        found = known.emplace(tag, LookUpNames(tag)).first;
    return found->second;
}

// The last part of what the engine's name of a voice says in parentheses: "Received
// Pronunciation" of "English (Received Pronunciation)", "New York City" of "English (America, New
// York City)"; empty without one.
std::string EngineQualifier(const std::string& engineName) {
    const size_t open = engineName.rfind('(');
    const size_t close = engineName.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return {};
    const std::string inside = engineName.substr(open + 1, close - open - 1);
    const size_t comma = inside.rfind(',');
    return Trimmed(comma == std::string::npos ? inside : inside.substr(comma + 1));
}

// "Jyutping" of the variant "JYUTPING", for a variant ICU has no name for.
std::string VariantAsWord(const std::string& variant) {
    std::string word = variant;
    for (size_t i = 1; i < word.size(); ++i)
        if (word[i] >= 'A' && word[i] <= 'Z')
            word[i] = char(word[i] - 'A' + 'a');
    return word;
}

// The name of a language tag in the interface locale's words, with the engine's qualifier for
// what ICU cannot name; empty when ICU does not know the language.
std::string TagDisplayName(const std::string& tag, const std::string& engineName, const icu::Locale& in) {
    // A private-use part ("-x-rp") is the engine's own; ICU would only spell it out.
    const size_t privateUse = tag.find("-x-");
    const std::string named = tag.substr(0, privateUse);
    char id[ULOC_FULLNAME_CAPACITY] = {};
    int32_t parsed = 0;
    UErrorCode status = U_ZERO_ERROR;
    uloc_forLanguageTag(named.c_str(), id, sizeof id, &parsed, &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING)
        return {};
    const icu::Locale locale(id);
    icu::UnicodeString language;
    locale.getDisplayLanguage(in, language);
    if (locale.getLanguage()[0] == '\0' || Utf8(language) == locale.getLanguage())
        return {};

    std::vector<std::string> parts;
    icu::UnicodeString part;
    if (locale.getScript()[0] != '\0' && Utf8(locale.getDisplayScript(in, part)) != locale.getScript())
        parts.push_back(Utf8(part));
    if (locale.getCountry()[0] != '\0' && Utf8(locale.getDisplayCountry(in, part)) != locale.getCountry())
        parts.push_back(Utf8(part));
    if (locale.getVariant()[0] != '\0') {
        const std::string variant = Utf8(locale.getDisplayVariant(in, part));
        parts.push_back(variant != locale.getVariant() ? variant : VariantAsWord(locale.getVariant()));
    }
    const bool unnamedRest = privateUse != std::string::npos || size_t(parsed) < named.size();
    if (const std::string qualifier = EngineQualifier(engineName); unnamedRest && !qualifier.empty())
        parts.push_back(qualifier);

    std::string name = Utf8(language);
    for (size_t i = 0; i < parts.size(); ++i)
        name += (i == 0 ? " (" : ", ") + parts[i];
    return parts.empty() ? name : name + ")";
}

} // namespace

std::string VoiceDisplayName(const TSpeechVoice& voice, const std::string& interfaceLocale) {
    const icu::Locale in(interfaceLocale.c_str());
    // The engine lists the voice's most telling tag first ("en-gb" before "en"); a tag ICU does
    // not know ("hyw") gives way to the next one ("hy-arevmda"). A voice whose code tells more
    // than its languages ("yue-latn-jyutping" speaking "yue") is named by its code.
    std::vector<std::string> tags;
    if (!voice.languages.empty() && voice.code.rfind(voice.languages.front().second + "-", 0) == 0)
        tags.push_back(voice.code);
    for (const auto& [priority, tag] : voice.languages)
        tags.push_back(tag);
    for (const std::string& tag : tags)
        if (const std::string name = TagDisplayName(tag, voice.name, in); !name.empty())
            return name;
    return voice.name;
}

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
        for (const auto& [priority, tag] : voice.languages) {
            const LanguageNames& language = NamesOf(tag);
            if (std::find(language.names.begin(), language.names.end(), wanted) == language.names.end())
                continue;
            // The voice named after the language itself is its plain form ("ru" before Russian
            // as spoken in Latvia); without one, the engine's priority says which voice fits best
            // (Mandarin before Cantonese for Chinese).
            if (voice.code == language.language)
                return voice.code;
            if (priority < bestPriority) {
                best = voice.code;
                bestPriority = priority;
            }
        }
    }
    return best;
}

std::string SideVoice(const TLangFHandler& file, int side) {
    const std::string stored = file.fileHeader.value(VoiceKey(side));
    if (stored == kNoVoice)
        return {};
    if (!stored.empty())
        return stored;
    return PreselectedVoice(side == 1 ? file.getLang1() : file.getLang2());
}
