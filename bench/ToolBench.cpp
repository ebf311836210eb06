// SPDX-License-Identifier: GPL-3.0-or-later
// lexarium-tool as scripts run it: `show` of the 200,000-pair file (12 MB), its time and the
// most memory the process held (its peak resident size), beside a run of the tool that only
// prints a help text, which is what the process costs before it reads a file. The peak counts
// the memory of this process while it starts the tool (a few megabytes).

#include "BenchWords.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The file is made by a child process: a child started later begins with the memory of the
// process that starts it, and this one should hold little, so that the tool's own peak is what
// is measured.
struct ShowFile {
    ShowFile() : dir(benchwords::makeScratchFolder()), path((dir / "big.lang").string()) {
        const pid_t maker = ::fork();
        if (maker == 0)
            ::_exit(benchwords::saveNumberedFile(path) ? 0 : 1);
        int status = 0;
        if (maker < 0 || ::waitpid(maker, &status, 0) != maker || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::abort();
    }
    ~ShowFile() { fs::remove_all(dir); }
    fs::path dir;
    std::string path;
};

const ShowFile& showFile() {
    static const ShowFile file;
    return file;
}

// Runs the tool with its output thrown away; the peak resident size of the run in bytes, or -1
// when it did not run or did not succeed.
long long runTool(std::vector<std::string> args) {
    args.insert(args.begin(), LEX_TOOL_PATH);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return (long long)usage.ru_maxrss * 1024;
}

void measure(benchmark::State& state, const std::vector<std::string>& args) {
    long long peak = 0;
    for (auto _ : state) {
        const long long bytes = runTool(args);
        if (bytes < 0) {
            state.SkipWithError("the tool failed");
            return;
        }
        peak = std::max(peak, bytes);
    }
    state.counters["peak_rss_bytes"] = double(peak);
    state.counters["file_bytes"] = double(fs::file_size(showFile().path));
}

void Tool_show(benchmark::State& state) {
    measure(state, {"show", showFile().path});
}

void Tool_helpOnly(benchmark::State& state) {
    measure(state, {"show", "--help"});
}

} // namespace

BENCHMARK(Tool_show)->Unit(benchmark::kMillisecond);
BENCHMARK(Tool_helpOnly)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
