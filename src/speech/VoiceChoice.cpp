#include "VoiceChoice.h"

#include "StrUtil.h"

#include <unicode/locid.h>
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
