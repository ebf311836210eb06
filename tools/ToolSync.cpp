// SPDX-License-Identifier: GPL-3.0-or-later
// The merge verb: two versions of a language file (two machines' copies) made into one, their
// review logs with them.

#include "ToolVerbs.h"

#include "LangFHandler.h"
#include "LangMerge.h"
#include "LogFold.h"

#include <iostream>

namespace {

// Help text for merge; the exit-status rules it states match the early returns in runMerge.
const char kMergeHelp[] = "Usage: lexarium-tool merge A.lang B.lang OUT.lang [--prefer a|b]\n"
                          "\n"
                          "Writes the union of two versions of a language file to OUT.lang: every pair\n"
                          "of either version, known by its words, once. Where both versions hold a pair\n"
                          "whose use mark or recordings differ, the pair is listed; --prefer a or b\n"
                          "takes that version's. The language names and the file's settings are A's;\n"
                          "A's pairs keep their numbers. The review logs beside A and B (A.lexlog,\n"
                          "B.lexlog and their sync tools' conflict copies) are merged into OUT.lexlog.\n"
                          "\n"
                          "Exit status: 0 written, 1 a file does not load, cannot be written, or pairs\n"
                          "differ and --prefer is not given (then nothing is written), 2 wrong usage.\n";

// Builds a one-line summary for the conflict listing. A recording name that is empty or a single
// space is shown as "-".
std::string Describe(const rWordPear& pair) {
    const auto wave = [](const std::string& w) { return w == " " || w.empty() ? std::string("-") : w; };
    return std::string(pair.use ? "in use" : "not in use") + ", recordings " + wave(pair.wave1) + " / " +
           wave(pair.wave2);
}

} // namespace

int runMerge(const ToolArgs& args) {
    if (wantsHelp(args)) {
        std::cout << kMergeHelp;
        return 0;
    }
    std::vector<std::string> operands;
    std::map<std::string, std::string> options;
    // --prefer is the only option and takes a value; exactly three operands (A, B, OUT) are
    // required.
    if (!splitArgs(args, {"--prefer"}, {}, operands, options) || operands.size() != 3)
        return usageError("merge", kMergeHelp, "two language files, the output file and the options above");
    std::optional<TMergeTake> prefer;
    if (options.contains("--prefer")) {
        const std::string& which = options["--prefer"];
        if (which != "a" && which != "b")
            return usageError("merge", kMergeHelp, "--prefer takes a or b, not '" + which + "'");
        // "a" maps to Here and "b" to There; without the option prefer stays empty.
        prefer = which == "a" ? TMergeTake::Here : TMergeTake::There;
    }
    TLangFHandler a;
    TLangFHandler b;
    // Loads A, then B; the first file that fails to load ends with exit 1 before anything is
    // compared.
    for (auto [handler, path] : {std::pair{&a, &operands[0]}, std::pair{&b, &operands[1]}})
        if (const std::optional<std::string> problem = loadLangFile(*handler, *path))
            return toolError("merge", *problem);

    // takes is built with one entry per difference, in the same order. Differences other than
    // Changed always get Both.
    const std::vector<TPairDifference> differences = LangMerge::Differences(a, b);
    std::vector<TMergeTake> takes;
    size_t undecided = 0;
    for (const TPairDifference& d : differences) {
        if (d.kind != TPairDifference::Changed) {
            takes.push_back(TMergeTake::Both);
            continue;
        }
        // A Changed pair gets the preferred side, or Both as a placeholder when undecided. Every
        // changed pair is listed on stdout, even when --prefer decides it.
        takes.push_back(prefer.value_or(TMergeTake::Both));
        std::cout << "lesson " << d.lesson << ": " << d.here.word1 << " = " << d.here.word2
                  << "\n  a: " << Describe(d.here) << "\n  b: " << Describe(d.there) << '\n';
        undecided += prefer ? 0 : 1;
    }
    // Any undecided pair stops the merge before the save, so OUT.lang is not written.
    if (undecided != 0)
        return toolError("merge",
                         std::to_string(undecided) +
                             " pair(s) differ in both versions; nothing written (--prefer a or b decides)");
    // The merge is applied to A in place, which is how A's language names, settings and pair
    // numbers carry over to OUT.
    LangMerge::Apply(a, differences, takes);
    if (!a.save(operands[2]))
        return toolError("merge", operands[2] + ": not saved (" + saveFailure(a) + ")");
    // By this point OUT.lang is already saved, so both failure messages say so while still exiting
    // with 1.
    try {
        if (!LogFold::MergeBeside(operands[0], operands[1], operands[2]))
            return toolError("merge", operands[2] + ": saved, but its review log could not be written");
    } catch (const std::exception& e) {
        return toolError("merge", operands[2] + ": saved, but the review logs: " + e.what());
    }
    return 0;
}
