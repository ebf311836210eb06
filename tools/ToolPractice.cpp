// SPDX-License-Identifier: GPL-3.0-or-later
// The check-answer verb: judges a typed answer as the practice window does, for scripts and for
// trying the options out.

#include "AnswerCheck.h"
#include "ToolVerbs.h"

#include <iostream>

namespace {

// Help text, printed on stdout for --help and passed to usageError on wrong usage. It spells out
// the JSON keys and op words that runCheckAnswer writes below, so a change to the output must be
// made here as well.
const char kCheckAnswerHelp[] =
    "Usage: lexarium-tool check-answer [--ignore-case] [--ignore-accents] [--ignore-punctuation]\n"
    "                                  EXPECTED TYPED\n"
    "\n"
    "Judges TYPED against the stored word EXPECTED (alternatives separated by \";\") and prints one\n"
    "JSON object: \"verdict\" (correct, almost or wrong), the suggested \"grade\" (1 Again, 2 Hard,\n"
    "3 Good; a quick answer's Easy needs its time, which the tool does not know) and \"diff\", a\n"
    "list of {\"op\", \"expected\", \"typed\"} with op same, missing, extra or wrong, one character\n"
    "(grapheme) each. The expected pieces of all but extra make the expected text, the typed\n"
    "pieces of all but missing the typed text, both as compared: NFC, blanks at the ends dropped\n"
    "and runs of blanks one space, punctuation left out when it is ignored.\n"
    "\n"
    "Exit status: 0 judged, 2 wrong usage.\n";

// Turns a verdict into its JSON word. Wrong breaks out to the shared return after the switch, so
// any value outside the three enumerators also prints "wrong".
const char* verdictName(TVerdict verdict) {
    switch (verdict) {
    case TVerdict::Correct:
        return "correct";
    case TVerdict::Almost:
        return "almost";
    case TVerdict::Wrong:
        break;
    }
    return "wrong";
}

// Turns a diff operation into its JSON word the same way: Wrong and any unlisted value fall
// through to "wrong".
const char* opName(TDiffPiece::Op op) {
    switch (op) {
    case TDiffPiece::Same:
        return "same";
    case TDiffPiece::Missing:
        return "missing";
    case TDiffPiece::Extra:
        return "extra";
    case TDiffPiece::Wrong:
        break;
    }
    return "wrong";
}

} // namespace

int runCheckAnswer(const ToolArgs& args) {
    if (wantsHelp(args)) {
        std::cout << kCheckAnswerHelp;
        return 0;
    }
    std::vector<std::string> operands;
    std::map<std::string, std::string> options;
    // splitArgs gets no options that take a value and three flags. An unknown option, or anything
    // other than exactly two operands (expected, then typed), is a usage error.
    if (!splitArgs(args, {}, {"--ignore-case", "--ignore-accents", "--ignore-punctuation"}, operands, options) ||
        operands.size() != 2)
        return usageError("check-answer", kCheckAnswerHelp, "the expected and the typed text, and the options above");
    // A flag is a key of options only when it was given, so contains() yields each boolean
    // directly.
    const TAnswerOptions answerOptions{.ignoreCase = options.contains("--ignore-case"),
                                       .ignoreAccents = options.contains("--ignore-accents"),
                                       .ignorePunctuation = options.contains("--ignore-punctuation")};
    const TAnswerResult result = AnswerCheck::Check(operands[0], operands[1], answerOptions);
    // The JSON is assembled by hand. The verdict and op names are fixed words that need no
    // escaping, while the expected and typed pieces come from user text and go through
    // appendJsonString.
    std::string out = "{\"verdict\": \"" + std::string(verdictName(result.verdict)) +
                      "\", \"grade\": " + std::to_string(result.grade) + ", \"diff\": [";
    // The separator is empty before the first piece and ", " after it, so no trailing comma is
    // written. An empty diff prints "diff": [].
    const char* separator = "";
    for (const TDiffPiece& piece : result.diff) {
        out += separator + std::string("{\"op\": \"") + opName(piece.op) + "\", \"expected\": ";
        appendJsonString(out, piece.expected);
        out += ", \"typed\": ";
        appendJsonString(out, piece.typed);
        out += '}';
        separator = ", ";
    }
    std::cout << out << "]}\n";
    return 0;
}
