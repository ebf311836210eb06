// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The verbs of lexarium-tool. Each verb receives the arguments after its own name and returns
// the process exit code (0 success, 1 failure, 2 wrong usage). A verb prints its own help when
// its arguments ask for it.
//
// Adding a verb: declare its function here, implement it in its own Tool*.cpp, add one line to
// the table in lexarium_tool.cpp and the source to tools/CMakeLists.txt.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TLangFHandler;

using ToolArgs = std::vector<std::string>;

// Coded files and language files (ToolCodedFiles.cpp).
int runDecode(const ToolArgs& args);
int runEncode(const ToolArgs& args);
int runShow(const ToolArgs& args);
int runResave(const ToolArgs& args);

// The interface text database (ToolTextDb.cpp).
int runTextDb(const ToolArgs& args);

// Speech synthesis (ToolSpeech.cpp).
int runSpeak(const ToolArgs& args);
int runVoices(const ToolArgs& args);

// The memory model of learning by days (ToolSchedule.cpp).
int runSchedule(const ToolArgs& args);
// Word lists of other programs (ToolInterchange.cpp).
int runImport(const ToolArgs& args);
int runExport(const ToolArgs& args);
// The progress figures of a language file (ToolStats.cpp).
int runStats(const ToolArgs& args);
// Judging a typed answer (ToolPractice.cpp).
int runCheckAnswer(const ToolArgs& args);

// Two versions of a language file made into one (ToolSync.cpp).
int runMerge(const ToolArgs& args);

// Helpers shared by the verbs.
bool wantsHelp(const ToolArgs& args);
// Prints "lexarium-tool <verb>: <message>" on stderr and returns the exit code given.
int toolError(const std::string& verb, const std::string& message, int exitCode = 1);
// The same for wrong usage, followed by the verb's help; returns 2.
int usageError(const std::string& verb, const char* help, const std::string& problem);
// The operands and the options of a verb; false on an unknown option or one without its value
// (ToolArgs.cpp, as are the three below).
bool splitArgs(const ToolArgs& args, const std::vector<std::string>& valued, const std::vector<std::string>& flags,
               std::vector<std::string>& operands, std::map<std::string, std::string>& options);
// A lesson number (1 and more), or a comma-separated list of them.
std::optional<int32_t> lessonNumber(const std::string& text);
std::optional<std::vector<int32_t>> lessonList(const std::string& text);
// Appends the UTF-8 text as a JSON string, quoted and escaped.
void appendJsonString(std::string& out, std::string_view utf8);
// The folder of the running tool.
std::string toolFolder();
// Loads the language file; a message when it does not load.
std::optional<std::string> loadLangFile(TLangFHandler& handler, const std::string& path);
// Why a save of the handler wrote nothing, for a message.
std::string saveFailure(const TLangFHandler& handler);
