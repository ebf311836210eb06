// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileAnswerOptions.h"

#include "StrUtil.h"

#include <array>
#include <string>
#include <utility>

namespace FileAnswerOptions {

namespace {

// Written as Lexarium.Ini writes its switches, read without regard to case.
constexpr std::string_view kTrue = "True";
constexpr std::string_view kFalse = "False";

// Reads one switch by upper-casing the header's value in ASCII, so "true", "True" and "TRUE" all
// give true. Any other value gives no setting and leaves the general option in place.
std::optional<bool> switchIn(const TFileHeader& header, std::string_view key) {
    const std::string value = upperCaseAscii(header.value(key));
    if (value == "TRUE")
        return true;
    if (value == "FALSE")
        return false;
    return std::nullopt;
}

// Pairs each header key with the member of TAnswerOptions it sets. Applied, Own and Store all walk
// the three options in this one order.
std::array<std::pair<std::string_view, bool TAnswerOptions::*>, 3> keyedOptions() {
    return {{{kIgnoreCaseKey, &TAnswerOptions::ignoreCase},
             {kIgnoreAccentsKey, &TAnswerOptions::ignoreAccents},
             {kIgnorePunctuationKey, &TAnswerOptions::ignorePunctuation}}};
}

} // namespace

TAnswerOptions Applied(const TFileHeader& header, const TAnswerOptions& general) {
    TAnswerOptions options = general;
    for (const auto& [key, option] : keyedOptions())
        if (const std::optional<bool> set = switchIn(header, key))
            options.*option = *set;
    return options;
}

// Only a valid switch counts here, so a header whose values are all neither "True" nor "False"
// follows the general settings and gives none.
std::optional<TAnswerOptions> Own(const TFileHeader& header, const TAnswerOptions& general) {
    for (const auto& [key, option] : keyedOptions())
        if (switchIn(header, key))
            return Applied(header, general);
    return std::nullopt;
}

void Store(TFileHeader& header, const std::optional<TAnswerOptions>& own) {
    // With options, all three keys are written, even those equal to the general settings. With
    // none, each key gets an empty value, which switchIn reads as no setting.
    for (const auto& [key, option] : keyedOptions())
        header.setValue(key, own ? std::string((*own).*option ? kTrue : kFalse) : std::string());
}

} // namespace FileAnswerOptions
