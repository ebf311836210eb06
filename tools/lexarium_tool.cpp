// SPDX-License-Identifier: GPL-3.0-or-later
// lexarium-tool: looks inside the program's coded files from the command line.

#include "ToolVerbs.h"

#include <cstdio>
#include <iostream>
#include <string_view>

namespace {

// A row of the dispatch table: main compares name with the first argument exactly, printUsage
// prints summary as one line of the usage text, and run receives the arguments after the verb and
// its result becomes the process exit code.
struct Verb {
    std::string_view name;
    std::string_view summary;
    int (*run)(const ToolArgs& args);
};

// One line per verb; the usage text is made from this table.
constexpr Verb kVerbs[] = {
    {"decode", "decode FILE              print the lines of a coded file as UTF-8", runDecode},
    {"encode", "encode TEXTFILE OUTFILE  write the UTF-8 lines of a text file as a coded file", runEncode},
    {"show", "show FILE.lang           print a language file as JSON", runShow},
    {"resave", "resave IN.lang OUT.lang  load a language file and save it as the program does", runResave},
    {"textdb", "textdb SOURCE OUTFILE    build the interface text database from its UTF-8 source", runTextDb},
    {"speak", "speak --voice CODE TEXT OUT.wav  speak a text into a wave file", runSpeak},
    {"voices", "voices                   list the voices of the speech engine", runVoices},
    {"schedule", "schedule [--retention R] G@DAY...  replay graded reviews through the memory model", runSchedule},
    {"import", "import FILE --into X.lang [--format F] [--lesson N] [--swap]  add a word list's pairs", runImport},
    {"export", "export X.lang OUT [--format F] [--lessons 1,3]  write lessons as CSV or KVTML", runExport},
    {"stats", "stats X.lang [--json] [--lessons 1,3] [--months]  the progress figures of a language file", runStats},
    {"check-answer", "check-answer [--ignore-case] [--ignore-accents] [--ignore-punctuation] EXPECTED TYPED  judge a typed answer", runCheckAnswer},
    {"merge", "merge A.lang B.lang OUT.lang [--prefer a|b]  the union of two versions of a language file", runMerge},
};

void printUsage(std::ostream& out) {
    out << "Usage: lexarium-tool VERB [ARGS...]\n"
           "       lexarium-tool VERB --help\n"
           "       lexarium-tool --version\n\n"
           "Verbs:\n";
    // Each summary already begins with the verb's name and carries its own column spacing, so it
    // is printed unchanged after a two-space indent.
    for (const Verb& verb : kVerbs)
        out << "  " << verb.summary << '\n';
}

} // namespace

// Every argument is scanned, not only the first, so "decode FILE --help" also asks for help; an
// empty list gives false.
bool wantsHelp(const ToolArgs& args) {
    for (const std::string& arg : args)
        if (arg == "--help" || arg == "-h")
            return true;
    return false;
}

int toolError(const std::string& verb, const std::string& message, int exitCode) {
    std::cerr << "lexarium-tool " << verb << ": " << message << '\n';
    return exitCode;
}

// Nothing is added after the help text, so the help string's own final newline ends the output.
int usageError(const std::string& verb, const char* help, const std::string& problem) {
    std::cerr << "lexarium-tool " << verb << ": " << problem << "\n\n" << help;
    return 2;
}

int main(int argc, char** argv) {
    // Without a verb there is nothing to run; the usage goes to stderr with exit code 2, as for
    // any other wrong usage.
    if (argc < 2) {
        printUsage(std::cerr);
        return 2;
    }
    const std::string_view verbName = argv[1];
    if (verbName == "--version") {
        // LEX_VERSION is joined to the surrounding literals by the compiler, so it has to expand
        // to a string literal.
        std::cout << "lexarium-tool " LEX_VERSION "\n";
        return 0;
    }
    // Help that is asked for goes to stdout with exit code 0, unlike the error paths, which use
    // stderr and 2.
    if (verbName == "--help" || verbName == "-h" || verbName == "help") {
        printUsage(std::cout);
        return 0;
    }
    // The program name and the verb are dropped: "lexarium-tool show x.lang --help" gives args
    // {"x.lang", "--help"}.
    const ToolArgs args(argv + 2, argv + argc);
    // A linear search in table order; the first row whose name matches is run.
    for (const Verb& verb : kVerbs)
        if (verb.name == verbName)
            return verb.run(args);
    // An unknown verb is wrong usage: exit code 2 and the usage on stderr.
    std::cerr << "lexarium-tool: unknown verb '" << verbName << "'\n";
    printUsage(std::cerr);
    return 2;
}
