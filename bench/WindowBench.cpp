// SPDX-License-Identifier: GPL-3.0-or-later
// The time from a program's start to its first window on the screen: the main window over the
// 200,000-pair file and its million-line log, learning by days with every lesson ticked, beside a
// bare Qt window that shows one label. Each run is a fresh process, as a start by the learner is;
// the two kinds take turns so that a busy moment of the machine falls on both alike. For the main
// window it also tells when the due counts stood in the window.
//
//   window_bench [runs]       makes the files, runs each kind `runs` times (default 7) and
//                             prints the medians
//   window_bench --bare       one start of the bare window (run by the above)
//   window_bench --main DIR   one start of the main window from the program folder DIR
//
// A child reports on its standard output: "shown" at the first paint of its window, and for the
// main window "counted" once the due line holds numbers. The times are taken by the parent as the
// lines arrive, from just before the child was started.

#include "DayBenchFiles.h"
#include "DaySchedule.h"
#include "HeapPolicy.h"
#include "MainWnd.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void report(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Reports the first paint of the window it watches.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            report("shown");
        }
        return QObject::eventFilter(watched, event);
    }
    bool seen = false;
};

int runBare(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Lexarium")));
    FirstPaint paint;
    window.installEventFilter(&paint);
    window.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (paint.seen)
            QCoreApplication::quit();
    });
    poll.start(1);
    return QApplication::exec();
}

int runMain(int argc, char** argv, const std::string& appDir) {
    KeepFreedHeapForReuse();
    QApplication app(argc, argv);
    // After the log's last review, so that every line counts.
    DayClock::Set([] { return DayBench::kAfterLog; });
    tMainWindow window(appDir);
    if (!window.iniFound())
        return 1;
    FirstPaint paint;
    window.installEventFilter(&paint);
    window.show();
    auto* dueLine = window.findChild<QLabel*>(QStringLiteral("labelDays"));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (paint.seen && dueLine->isVisible() &&
            dueLine->text().contains(QRegularExpression(QStringLiteral("\\d")))) {
            report("counted");
            poll.stop();
            QCoreApplication::quit();
        }
    });
    poll.start(1);
    return QApplication::exec();
}

// A program folder with the shipped files and settings that practise the big file by days, every
// lesson ticked.
std::string makeProgramFolder() {
    std::string pattern = (fs::temp_directory_path() / "lexwindowbench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    const fs::path dir = pattern;
    const fs::path runtime = LEX_RUNTIME_DIR;
    for (const char* name : {"Text.Db", "Lexarium.Hlp", "Default.Bmp"})
        fs::copy_file(runtime / name, dir / name);
    fs::copy(runtime / "pictures", dir / "pictures", fs::copy_options::recursive);

    std::ofstream ini(dir / "Lexarium.Ini", std::ios::binary);
    ini << "[Exercise]\nLangFileName=" << DayBench::files().langPath()
        << "\nLang1=English\nLang2=German\nFirstLang=True\nMaxWords=300\n\n[AvailableUnits]\n";
    for (int n = 1; n <= DayBench::kLessons; ++n)
        ini << n - 1 << '=' << n << '\n';
    ini << "NbrUnits=" << DayBench::kLessons
        << "\n\n[ExerciseWords]\nNbrWords=0\n\n[GeneralProperty]\nAutoPresent=False\nVoiceAnswer=True\n"
           "LetterAnswer=False\nDelayPresent=4\nDelayAnswer=5\nVoicePresent=2\nShowTable=True\n"
           "ScheduleByDays=True\n\n[Application]\nLanguage=EN\n";
    return dir.string();
}

struct Start {
    double shown = -1;   // ms
    double counted = -1; // ms
};

// Starts this program as a child of the given kind and times its reports.
Start timeChild(const std::string& self, const std::vector<std::string>& args) {
    int out[2];
    if (::pipe(out) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv{const_cast<char*>(self.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    Start start;
    const Clock::time_point begin = Clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        std::abort();
    ::close(out[1]);
    std::string pending;
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::read(out[0], buffer, sizeof buffer)) > 0) {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        pending.append(buffer, size_t(got));
        for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line == "shown")
                start.shown = ms;
            else if (line == "counted")
                start.counted = ms;
        }
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return start;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int runAll(int runs) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string appDir = makeProgramFolder();
    std::vector<double> bare;
    std::vector<double> shown;
    std::vector<double> counted;
    for (int run = 0; run < runs; ++run) {
        const Start b = timeChild(self, {"--bare"});
        const Start m = timeChild(self, {"--main", appDir});
        if (b.shown < 0 || m.shown < 0 || m.counted < 0) {
            std::fprintf(stderr, "run %d: a child did not report (is there a display?)\n", run + 1);
            return 1;
        }
        std::printf("run %d: bare shown %.0f ms; main shown %.0f ms, counted %.0f ms\n", run + 1, b.shown,
                    m.shown, m.counted);
        std::fflush(stdout);
        bare.push_back(b.shown);
        shown.push_back(m.shown);
        counted.push_back(m.counted);
    }
    fs::remove_all(appDir);
    const double bareMedian = median(bare);
    std::printf("\nmedians of %d alternated starts (200,000 pairs, 1,000,000-line log, by days):\n", runs);
    std::printf("  bare Qt window shown          %7.0f ms\n", bareMedian);
    std::printf("  main window shown             %7.0f ms  (%.2fx the bare window)\n", median(shown),
                median(shown) / bareMedian);
    std::printf("  due counts shown in it        %7.0f ms\n", median(counted));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--bare") == 0)
        return runBare(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--main") == 0)
        return runMain(argc, argv, argv[2]);
    return runAll(argc >= 2 ? std::max(1, std::atoi(argv[1])) : 7);
}
