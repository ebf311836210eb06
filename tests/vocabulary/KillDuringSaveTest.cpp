// SPDX-License-Identifier: GPL-3.0-or-later
// A process killed in the middle of saving a language file must leave the file it replaces or
// the new one, complete, never a mixture or a cut: the save writes a temporary file beside it and
// renames it over the old one. lex_save_loop saves the file in a loop, switching one pair between
// two contents; it is killed with SIGKILL at random moments and the file is checked every time.
#include "VocabularyTestFiles.h"

#include "LangFHandler.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <thread>

extern char** environ;

namespace {

using namespace vocabularytest;

constexpr int kTrials = 20;
constexpr int kShortestRunMs = 5;
constexpr int kLongestRunMs = 200;
// Starting the loop and its first save take far less; the bound only keeps a broken helper from
// hanging the test.
constexpr int kStartTimeoutMs = 30000;

class KillDuringSave : public ScratchFolder {
protected:
    // Starts the save loop on the file with its standard output on a pipe; the process id, or -1.
    pid_t startSaveLoop(const std::string& file, int& readEnd) {
        int fds[2];
        if (::pipe(fds) != 0)
            return -1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::string program = LEX_SAVE_LOOP;
        std::string argument = file;
        char* argv[] = {program.data(), argument.data(), nullptr};
        pid_t pid = -1;
        const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            return -1;
        }
        readEnd = fds[0];
        return pid;
    }

    // The temporary files that killed saves left beside the file.
    size_t leftoverCount(const std::string& name) const {
        const std::vector<std::string> names = namesInDir();
        return size_t(std::count_if(names.begin(), names.end(), [&name](const std::string& n) {
            return n.rfind(name + ".tmp-", 0) == 0;
        }));
    }
};

TEST_F(KillDuringSave, FileIsAlwaysTheOldOrTheNewCompleteFile) {
    // The two contents the loop alternates between, as the program writes them.
    const std::string name = "words.lang";
    const std::string file = path(name);
    TLangFHandler h;
    ASSERT_TRUE(h.load(LEX_DATA_DIR "/LangFiles/Eng_Ger/english_german.lang"));
    ASSERT_TRUE(h.save(file));
    const byteArray oldImage = readRaw(file);
    TWordPear* pair = h.getLesson(1)->getPair(0);
    ASSERT_NE(pair, nullptr);
    pair->use = !pair->use;
    ASSERT_TRUE(h.save(path("new.lang")));
    const byteArray newImage = readRaw(path("new.lang"));
    std::filesystem::remove(path("new.lang"));
    ASSERT_NE(oldImage, newImage);

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> runMs(kShortestRunMs, kLongestRunMs);
    int foundOld = 0;
    int foundNew = 0;
    int shortest = kLongestRunMs;
    int longest = kShortestRunMs;
    for (int trial = 0; trial < kTrials; ++trial) {
        const size_t leftoversBefore = leftoverCount(name);
        int readEnd = -1;
        const pid_t pid = startSaveLoop(file, readEnd);
        ASSERT_GT(pid, 0) << "cannot start " << LEX_SAVE_LOOP;
        pollfd ready{readEnd, POLLIN, 0};
        char byte = 0;
        const bool running = ::poll(&ready, 1, kStartTimeoutMs) == 1 && ::read(readEnd, &byte, 1) == 1;
        const int ms = runMs(random);
        if (running)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(readEnd);
        ASSERT_TRUE(running) << "trial " << trial << ": the save loop did not start";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "trial " << trial << ": the save loop ended by itself, status " << status;
        shortest = std::min(shortest, ms);
        longest = std::max(longest, ms);

        const byteArray found = readRaw(file);
        const bool isOld = found == oldImage;
        const bool isNew = found == newImage;
        EXPECT_TRUE(isOld || isNew) << "trial " << trial << " after " << ms << " ms: " << found.size()
                                    << " bytes, neither complete file";
        foundOld += isOld ? 1 : 0;
        foundNew += isNew ? 1 : 0;
        TLangFHandler check;
        EXPECT_TRUE(check.load(file)) << "trial " << trial;
        EXPECT_EQ(check.getLesson(1)->getPair(0)->use, isNew ? pair->use : !pair->use) << "trial " << trial;
        // A killed save can leave its own temporary file and nothing more.
        EXPECT_LE(leftoverCount(name), leftoversBefore + 1) << "trial " << trial;
    }

    // What killed saves left behind neither disturbs loading nor the next save.
    const size_t leftovers = leftoverCount(name);
    TLangFHandler after;
    ASSERT_TRUE(after.load(file));
    ASSERT_TRUE(after.save(file));
    EXPECT_TRUE(readRaw(file) == oldImage || readRaw(file) == newImage);
    EXPECT_EQ(leftoverCount(name), leftovers);

    std::cout << "[kill during save] " << kTrials << " trials (seed " << seed << "), killed after "
              << shortest << ".." << longest << " ms of saving: " << foundOld << " times the old file, "
              << foundNew << " times the new file, never anything else; " << leftovers
              << " temporary files left by killed saves (" << oldImage.size() << "/" << newImage.size()
              << " bytes per file)\n";
}

} // namespace
