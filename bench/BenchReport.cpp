// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the results of the benchmark programs (Google Benchmark's JSON output, medians of
// repetitions) and prints the table of ratios that bench/README.md shows. bench/run.sh runs it.
//
// Usage: bench_report --date D --cores N --load-before L --load-after L --repetitions R FILE.json...

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The median of one benchmark's repetitions, in seconds.
struct Median {
    // Both times are already converted to seconds.
    double wall = 0;
    double cpu = 0;
    // Any other numeric field of the median run, by its JSON name, e.g. "faults" or
    // "peak_rss_bytes".
    std::map<std::string, double> counters;
};

// The factor from a Google Benchmark time_unit to seconds; "s" and anything unknown give 1.
double secondsPerUnit(const QString& unit) {
    if (unit == QLatin1String("ns"))
        return 1e-9;
    if (unit == QLatin1String("us"))
        return 1e-6;
    if (unit == QLatin1String("ms"))
        return 1e-3;
    return 1;
}

// The medians of every file, by benchmark name ("LangFile_save/0").
bool readMedians(const std::vector<std::string>& files, std::map<std::string, Median>& medians) {
    // Fields that Google Benchmark writes for every run; any other numeric field counts as a user
    // counter.
    static const QStringList kNotCounters = {"name",       "family_index", "per_family_instance_index",
                                             "run_name",   "run_type",     "repetitions",
                                             "threads",    "aggregate_name", "aggregate_unit",
                                             "iterations", "real_time",    "cpu_time",
                                             "time_unit",  "label",        "repetition_index",
                                             "error_occurred", "error_message"};
    // All files feed one map, so a run name that appears in a later file overwrites the earlier
    // median.
    for (const std::string& path : files) {
        QFile file(QString::fromStdString(path));
        // A file that cannot be read stops the whole report, and main then exits with 1.
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "bench_report: cannot read %s\n", path.c_str());
            return false;
        }
        // A counter without a spread (the same every repetition) has a coefficient of variation
        // of NaN, which Google Benchmark writes bare, as JSON has no such value.
        const QByteArray text = QString::fromUtf8(file.readAll())
                                    .replace(QRegularExpression(R"(:\s*-?(NaN|nan|Infinity|inf)\b)"), ": null")
                                    .toUtf8();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        if (error.error != QJsonParseError::NoError) {
            std::fprintf(stderr, "bench_report: %s: %s\n", path.c_str(), error.errorString().toUtf8().constData());
            return false;
        }
        // A document without a "benchmarks" array yields no runs and no error.
        const QJsonArray runs = document.object().value("benchmarks").toArray();
        for (const QJsonValue& value : runs) {
            const QJsonObject run = value.toObject();
            // Only median aggregates count; single repetitions and the mean, stddev and cv rows
            // are skipped.
            if (run.value("aggregate_name").toString() != QLatin1String("median"))
                continue;
            const double unit = secondsPerUnit(run.value("time_unit").toString());
            // run_name has no aggregate suffix, so a key looks like "LangFile_save/0", or
            // "Import_package/real_time" for benchmarks measured in real time.
            Median& median = medians[run.value("run_name").toString().toStdString()];
            // For example real_time 12.5 with unit "ms" gives 0.0125 s.
            median.wall = run.value("real_time").toDouble() * unit;
            median.cpu = run.value("cpu_time").toDouble() * unit;
            for (auto it = run.begin(); it != run.end(); ++it)
                if (!kNotCounters.contains(it.key()) && it.value().isDouble())
                    median.counters[it.key().toStdString()] = it.value().toDouble();
        }
    }
    return true;
}

// Buffer of 64 characters; snprintf cuts longer text short.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Two decimals below 10 and one above: 2.5 gives "2.50×", 12.34 gives "12.3×".
std::string times(double ratio) {
    return format(ratio < 10 ? "%.2f×" : "%.1f×", ratio);
}

// Below 0.1 s one decimal is kept: 0.0456 s gives "45.6 ms", 0.25 s gives "250 ms".
std::string milliseconds(double seconds) {
    return format(seconds < 0.1 ? "%.1f ms" : "%.0f ms", seconds * 1000);
}

// Collects one markdown row per call in call order; print writes them under the header.
class Table {
public:
    // Keeps a reference only, so the map must outlive the table.
    explicit Table(const std::map<std::string, Median>& medians) : medians(medians) {}

    // A measure over its reference, by wall time (CPU time beside it).
    void ratio(const std::string& what, const std::string& measure, const std::string& reference,
               double limit, double goal) {
        const Median* m = find(measure);
        const Median* r = find(reference);
        if (m == nullptr || r == nullptr)
            return missing(what);
        // Wall time alone decides the verdict; the CPU ratio is only shown. For example 300 ms
        // over 120 ms gives 2.50×, which meets a goal of 3.
        const double wall = m->wall / r->wall;
        const double cpu = m->cpu / r->cpu;
        row(what, times(wall) + " (CPU " + times(cpu) + ")",
            milliseconds(m->wall) + " / " + milliseconds(r->wall), verdict(wall, limit, goal), limit, goal, "×");
    }

    // The cost per item at the largest size over that at the smallest: 1× is linear.
    void growth(const std::string& what, const std::string& family, double small, double large, double limit) {
        // Names are family/size, e.g. "LangFile_loadScaled/10000", because %.0f prints 1e4 as
        // 10000.
        const Median* s = find(family + "/" + format("%.0f", small));
        const Median* l = find(family + "/" + format("%.0f", large));
        if (s == nullptr || l == nullptr)
            return missing(what);
        // For example 10 ms for 10,000 items is 1 µs each, and 1,300 ms for 1,000,000 is 1.3 µs
        // each, a ratio of 1.30 that still meets a limit of 1.3.
        const double perSmall = s->wall / small;
        const double perLarge = l->wall / large;
        row(what, times(perLarge / perSmall),
            format("%.3f µs", perLarge * 1e6) + " against " + format("%.3f µs", perSmall * 1e6),
            verdict(perLarge / perSmall, limit, limit), limit, limit, "×");
    }

    // An absolute wall time in seconds, checked directly against limit and goal.
    void seconds(const std::string& what, const std::string& measure, double limit, double goal) {
        const Median* m = find(measure);
        if (m == nullptr)
            return missing(what);
        row(what, format("%.3f s", m->wall), "CPU " + format("%.3f s", m->cpu), verdict(m->wall, limit, goal),
            limit, goal, " s");
    }

    // A counter of one benchmark over a counter of another.
    void counterRatio(const std::string& what, const std::string& measure, const std::string& counter,
                      const std::string& reference, const std::string& referenceCounter, double limit) {
        const Median* m = find(measure);
        const Median* r = find(reference);
        // Either benchmark or either counter being absent makes the row "not measured".
        if (m == nullptr || r == nullptr || !m->counters.contains(counter) || !r->counters.contains(referenceCounter))
            return missing(what);
        const double a = m->counters.at(counter);
        const double b = r->counters.at(referenceCounter);
        // Both counters are shown divided by 1e6 as MB, e.g. 90e6 over 40e6 gives 2.25× and "90.0
        // MB / 40.0 MB".
        row(what, times(a / b), format("%.1f MB", a / 1e6) + " / " + format("%.1f MB", b / 1e6),
            verdict(a / b, limit, limit), limit, limit, "×");
    }

    // Two benchmarks side by side, with a counter of each.
    void compare(const std::string& what, const std::string& measure, const std::string& reference,
                 const std::string& counter) {
        // No limit applies here, so the row is built directly with dashes in the limit and verdict
        // columns.
        const Median* m = find(measure);
        const Median* r = find(reference);
        if (m == nullptr || r == nullptr)
            return missing(what);
        std::string detail = milliseconds(m->wall) + " / " + milliseconds(r->wall);
        // The counter is added only when both benchmarks report it.
        if (m->counters.contains(counter) && r->counters.contains(counter))
            detail += format("; %.0f", m->counters.at(counter)) + format(" / %.0f ", r->counters.at(counter)) + counter;
        rows.push_back("| " + what + " | " + times(m->wall / r->wall) + " (CPU " + times(m->cpu / r->cpu) + ") | " +
                       detail + " | — | — |");
    }

    void print() const {
        std::puts("| measure | result | figures | limit (goal) | verdict |");
        std::puts("|---|---|---|---|---|");
        for (const std::string& line : rows)
            std::puts(line.c_str());
    }

private:
    // Returns a pointer into the map, or nullptr when the benchmark was not measured.
    const Median* find(const std::string& name) const {
        const auto found = medians.find(name);
        return found == medians.end() ? nullptr : &found->second;
    }

    // With limit 4 and goal 3: 2.8 meets the goal, 3.5 is within the limit, 4.2 is over it.
    static std::string verdict(double value, double limit, double goal) {
        if (value <= goal)
            return "meets the goal";
        return value <= limit ? "within the limit" : "**over the limit**";
    }

    void row(const std::string& what, const std::string& result, const std::string& detail,
             const std::string& verdictText, double limit, double goal, const std::string& unit) {
        // %g drops needless zeros, so limit 4 prints as "4×"; the goal is shown in parentheses
        // only when it differs, as in "4× (3×)".
        std::string bound = format("%g", limit) + unit;
        if (goal != limit)
            bound += " (" + format("%g", goal) + unit + ")";
        rows.push_back("| " + what + " | " + result + " | " + detail + " | " + bound + " | " + verdictText + " |");
    }

    // A missing measure still gets its row, so the table keeps the same rows every run.
    void missing(const std::string& what) { rows.push_back("| " + what + " | not measured | | | |"); }

    const std::map<std::string, Median>& medians;
    std::vector<std::string> rows;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::map<std::string, std::string> options;
    std::vector<std::string> files;
    // Each "--name value" becomes an option; a "--name" in last place, with no value after it, is
    // taken as a file.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) == 0 && i + 1 < argc)
            options[arg.substr(2)] = argv[++i];
        else
            files.push_back(arg);
    }
    std::map<std::string, Median> medians;
    // Without files, or when any file fails, the program exits with 1 and prints no table.
    if (files.empty() || !readMedians(files, medians))
        return 1;

    // Options that were not given print as empty text, because operator[] inserts empty strings.
    std::printf("Release build, %s, %s cores, medians of %s repetitions run interleaved; load average %s "
                "before the run, %s after it.\n\n",
                options["date"].c_str(), options["cores"].c_str(), options["repetitions"].c_str(),
                options["load-before"].c_str(), options["load-after"].c_str());
    Table table(medians);
    // Arguments after the names are the limit, then the goal.
    table.ratio("save / its floor, Windows-1252 (200,000 pairs)", "LangFile_save/0", "LangFile_saveFloor/0", 4, 3);
    table.ratio("save / its floor, UTF-8 (200,000 pairs)", "LangFile_save/1", "LangFile_saveFloor/1", 4, 3);
    table.ratio("load / its floor, Windows-1252 (200,000 pairs)", "LangFile_load/0", "LangFile_loadFloor/0", 4, 3);
    table.ratio("load / its floor, UTF-8 (200,000 pairs)", "LangFile_load/1", "LangFile_loadFloor/1", 4, 3);
    // Arguments are the family, the small and large sizes, and the limit on the per-pair cost
    // ratio.
    table.growth("load per pair, 1,000,000 / 10,000 pairs", "LangFile_loadScaled", 1e4, 1e6, 1.3);
    table.growth("save per pair, 1,000,000 / 10,000 pairs", "LangFile_saveScaled", 1e4, 1e6, 1.3);
    table.seconds("replay of a 1,000,000-line log", "BM_ReplayLog", 0.3, 0.3);
    table.growth("replay per line, 1,000,000 / 10,000 lines", "BM_ReplayScaled", 1e4, 1e6, 1.3);
    table.growth("progress figures per pair, 1,000,000 / 10,000 pairs", "BM_ProgressComputeScaled", 1e4, 1e6, 1.3);
    table.compare("ComposeNew / load + save (200,000 pairs)", "BM_ComposeNew", "BM_LoadSave", "faults");
    // Measure and reference are the same benchmark here; the ratio is taken between two of its
    // counters.
    table.counterRatio("`lexarium-tool show`: peak memory / file size", "Tool_show", "peak_rss_bytes", "Tool_show",
                       "file_bytes", 3);
    // These names carry "/real_time" because those benchmarks are measured in real time.
    table.ratio("deck package import / delimited import + log (20,000 notes, 200,000 reviews)", "Import_package/real_time",
                "Import_delimited_with_log/real_time", 3, 3);
    table.ratio("lesson editor opened, 2,000 pairs with / without pictures", "EditLesson_open/pictures:1",
                "EditLesson_open/pictures:0", 1.2, 1.2);
    table.print();
    return 0;
}
