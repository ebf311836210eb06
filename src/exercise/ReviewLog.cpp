#include "ReviewLog.h"

#include "Errors.h"
#include "FileUtil.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <unistd.h>
#include <unordered_map>

namespace ReviewLog {

namespace {

constexpr char kRename[] = "rename";

std::string Escaped(const std::string& word) {
    std::string out;
    out.reserve(word.size());
    for (char c : word) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// The word a field holds, into out (whose room is reused); false for a broken escape.
bool UnescapeInto(std::string_view field, std::string& out) {
    out.clear();
    for (size_t i = 0; i < field.size(); ++i) {
        const size_t plain = field.find('\\', i);
        out.append(field.substr(i, plain - i));
        if (plain == std::string_view::npos)
            return true;
        i = plain + 1;
        if (i == field.size())
            return false;
        switch (field[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default:
            return false;
        }
    }
    return true;
}

// The fields of a line; a line has at most seven, and one with more is counted but not kept.
struct Fields {
    explicit Fields(std::string_view text) {
        size_t start = 0;
        for (size_t tab; (tab = text.find('\t', start)) != std::string_view::npos; start = tab + 1)
            add(text.substr(start, tab - start));
        add(text.substr(start));
    }
    void add(std::string_view field) {
        if (count < at.size())
            at[count] = field;
        ++count;
    }
    std::string_view operator[](size_t i) const { return at[i]; }
    size_t size() const { return count; }

    std::array<std::string_view, 7> at;
    size_t count = 0;
};

template <typename T> std::optional<T> Number(std::string_view field) {
    T value{};
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return value;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

// The complete lines of a content: a last piece without its line end is left out.
template <typename Visit> void ForEachCompleteLine(std::string_view content, Visit visit) {
    size_t start = 0;
    for (size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string_view line(content.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        visit(line);
    }
}

std::string_view TimeField(std::string_view line) {
    return line.substr(0, line.find('\t'));
}

// The seconds since 1970-01-01 of a time as the log writes it ("YYYY-MM-DDTHH:MM:SSZ"); nullopt
// when it does not read.
std::optional<long long> UtcSeconds(std::string_view time) {
    if (time.size() != 20 || time[4] != '-' || time[7] != '-' || time[10] != 'T' || time[13] != ':' ||
        time[16] != ':' || time[19] != 'Z')
        return std::nullopt;
    const auto number = [&](size_t at, size_t length) {
        int value = 0;
        for (size_t i = at; i < at + length; ++i) {
            if (time[i] < '0' || time[i] > '9')
                return -1;
            value = value * 10 + (time[i] - '0');
        }
        return value;
    };
    const int y = number(0, 4), mo = number(5, 2), d = number(8, 2);
    const int h = number(11, 2), mi = number(14, 2), s = number(17, 2);
    if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 60)
        return std::nullopt;
    return DaysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + s;
}

// The local day of a moment: whole days since 1970-01-01 in the local calendar, the time of day
// as the fraction.
std::optional<double> LocalDayOf(long long utc, long long& offsetSlot, long& offset) {
    // The zone's offset changes at most at a quarter hour; a log in time order asks the system
    // once per quarter hour it spans.
    const long long slot = utc / 900;
    if (slot != offsetSlot) {
        const std::time_t t = std::time_t(utc);
        std::tm local{};
        if (::localtime_r(&t, &local) == nullptr)
            return std::nullopt;
        offsetSlot = slot;
        offset = local.tm_gmtoff;
    }
    return double(utc + offset) / 86400;
}

// Reads a line into line, reusing the room of its strings; false when it is no review or rename
// line.
bool ParseInto(std::string_view text, TLogLine& line) {
    const Fields f(text);
    if (!UtcSeconds(f[0]))
        return false;
    line.time.assign(f[0]);
    if (f.size() == 6 && f[1] == kRename) {
        line.kind = TLogLine::Rename;
        line.lesson = 0;
        line.direction = 1;
        line.grade = 0;
        line.seconds = 0;
        std::string* words[] = {&line.word1, &line.word2, &line.newWord1, &line.newWord2};
        for (size_t i = 0; i < 4; ++i)
            if (!UnescapeInto(f[i + 2], *words[i]))
                return false;
        return true;
    }
    if (f.size() != 7)
        return false;
    const auto lesson = Number<int>(f[1]);
    const auto direction = Number<int>(f[2]);
    const auto grade = Number<int>(f[5]);
    const auto seconds = Number<double>(f[6]);
    if (!lesson || !direction || (*direction != 1 && *direction != 2) || !grade ||
        *grade < MemoryModel::Again || *grade > MemoryModel::Easy || !seconds || !(*seconds >= 0) ||
        !UnescapeInto(f[3], line.word1) || !UnescapeInto(f[4], line.word2))
        return false;
    line.kind = TLogLine::Review;
    line.lesson = *lesson;
    line.direction = *direction;
    line.newWord1.clear();
    line.newWord2.clear();
    line.grade = *grade;
    line.seconds = *seconds;
    return true;
}

std::vector<TLogLine> ReadLines(std::string_view content) {
    std::vector<TLogLine> lines;
    ForEachCompleteLine(content, [&](std::string_view text) {
        if (text.empty() || text.front() == '#')
            return;
        TLogLine line;
        if (ParseInto(text, line))
            lines.push_back(std::move(line));
    });
    return lines;
}

struct PairKeyHash {
    size_t operator()(const TPairKey& key) const {
        const std::hash<std::string> text;
        return text(key.word1) * 31 + text(key.word2) * 7 + size_t(key.direction);
    }
};

// Follows the lines of a log in time order into every pair's reviews.
class Replayer {
public:
    void Add(const TLogLine& line) {
        if (line.kind == TLogLine::Review) {
            const std::optional<long long> utc = UtcSeconds(line.time);
            const std::optional<double> day = utc ? LocalDayOf(*utc, offsetSlot, offset) : std::nullopt;
            if (day)
                ReviewsOf(line.word1, line.word2, line.direction)
                    .push_back({*day, line.grade, line.seconds, line.lesson});
            return;
        }
        for (int direction : {1, 2}) {
            const auto old = gathered.find({line.word1, line.word2, direction});
            if (old == gathered.end())
                continue;
            std::vector<TPairReview> carried = std::move(old->second);
            gathered.erase(old);
            std::vector<TPairReview>& target = ReviewsOf(line.newWord1, line.newWord2, direction);
            target.insert(target.begin(), carried.begin(), carried.end());
            std::stable_sort(target.begin(), target.end(),
                             [](const TPairReview& a, const TPairReview& b) { return a.day < b.day; });
        }
    }

    TPairHistories Finish() {
        TPairHistories histories;
        for (auto& [key, reviews] : gathered) {
            std::optional<MemoryModel::State> state = StateAfter(reviews);
            histories.emplace(key, TPairHistory{std::move(reviews), state});
        }
        gathered.clear();
        return histories;
    }

private:
    std::vector<TPairReview>& ReviewsOf(const std::string& word1, const std::string& word2, int direction) {
        // The key is looked up in a reused probe: most lines name a pair seen before.
        probe.word1 = word1;
        probe.word2 = word2;
        probe.direction = direction;
        const auto found = gathered.find(probe);
        return found != gathered.end() ? found->second : gathered[probe];
    }

    // Gathered by hash first: a log names each pair many times, the ordered map once.
    std::unordered_map<TPairKey, std::vector<TPairReview>, PairKeyHash> gathered;
    TPairKey probe;
    long long offsetSlot = -1;
    long offset = 0;
};

} // namespace

std::string PathFor(const std::string& langFilePath) {
    const size_t slash = langFilePath.find_last_of("/\\");
    const size_t dot = langFilePath.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? langFilePath.substr(0, dot) : langFilePath) + ".lexlog";
}

std::string Format(const TLogLine& line) {
    std::string out = line.time + '\t';
    if (line.kind == TLogLine::Rename) {
        out += kRename;
        for (const std::string* word : {&line.word1, &line.word2, &line.newWord1, &line.newWord2})
            out += '\t' + Escaped(*word);
        return out;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", line.seconds);
    out += std::to_string(line.lesson) + '\t' + std::to_string(line.direction) + '\t' + Escaped(line.word1) +
           '\t' + Escaped(line.word2) + '\t' + std::to_string(line.grade) + '\t' + seconds;
    return out;
}

std::optional<TLogLine> Parse(const std::string& text) {
    TLogLine line;
    if (!ParseInto(text, line))
        return std::nullopt;
    return line;
}

std::vector<TLogLine> ReadContent(const std::string& content) {
    return ReadLines(content);
}

std::vector<TLogLine> Read(const std::string& path) {
    const byteArray bytes = ReadFileBytes(path);
    return ReadLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool Append(const std::string& path, const TLogLine& line) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::string text = Format(line) + '\n';
    // A torn last line (the program stopped while writing it) is closed first, so that the new
    // line stands on a line of its own and the torn one stays unreadable.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    char last = '\n';
    if (size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n')
        text.insert(text.begin(), '\n');
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0)
            break;
        written += size_t(n);
    }
    const bool ok = written == text.size() && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

std::string Merge(const std::string& content1, const std::string& content2) {
    std::vector<std::string> lines;
    std::set<std::string_view> seen;
    for (const std::string* content : {&content1, &content2})
        ForEachCompleteLine(*content, [&](std::string_view text) {
            if (!text.empty() && text.front() != '#' && seen.insert(text).second)
                lines.emplace_back(text);
        });
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return TimeField(a) < TimeField(b); });
    std::string merged;
    for (const std::string& line : lines)
        merged += line + '\n';
    return merged;
}

std::optional<double> LocalDay(const std::string& time) {
    const std::optional<long long> utc = UtcSeconds(time);
    if (!utc)
        return std::nullopt;
    long long slot = -1;
    long offset = 0;
    return LocalDayOf(*utc, slot, offset);
}

std::string TimeText(long long secondsSinceEpoch) {
    const std::time_t t = std::time_t(secondsSinceEpoch);
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

TPairHistories Replay(const std::vector<TLogLine>& lines) {
    std::vector<const TLogLine*> ordered;
    ordered.reserve(lines.size());
    for (const TLogLine& line : lines)
        ordered.push_back(&line);
    // A log is written in time order; only merged or hand-made ones need the sort.
    const auto earlier = [](const TLogLine* a, const TLogLine* b) { return a->time < b->time; };
    if (!std::is_sorted(ordered.begin(), ordered.end(), earlier))
        std::stable_sort(ordered.begin(), ordered.end(), earlier);
    Replayer replayer;
    for (const TLogLine* line : ordered)
        replayer.Add(*line);
    return replayer.Finish();
}

TPairHistories ReplayFile(const std::string& path) {
    if (!FileExistsMsg(path))
        return {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        throw EInOutError("Cannot open " + path + ": " + std::strerror(errno));
    // Read a block at a time, so that a long log never stands in memory whole; the piece of a
    // line at a block's end waits for the next block.
    constexpr size_t kBlock = 1 << 20;
    std::string buffer;
    Replayer replayer;
    TLogLine line;
    std::string previousTime;
    bool inOrder = true;
    const auto take = [&](std::string_view text) {
        if (!inOrder || text.empty() || text.front() == '#' || !ParseInto(text, line))
            return;
        if (line.time < previousTime) {
            inOrder = false;
            return;
        }
        previousTime = line.time;
        replayer.Add(line);
    };
    for (;;) {
        const size_t kept = buffer.size();
        buffer.resize(kept + kBlock);
        const size_t got = std::fread(buffer.data() + kept, 1, kBlock, file);
        buffer.resize(kept + got);
        const size_t complete = buffer.rfind('\n');
        if (complete != std::string::npos) {
            ForEachCompleteLine(std::string_view(buffer.data(), complete + 1), take);
            buffer.erase(0, complete + 1);
        }
        if (got == 0)
            break;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        throw EInOutError("Cannot read " + path + ": " + std::strerror(errno));
    // Lines out of time order (a merged or hand-made log) are sorted first, as Replay does.
    return inOrder ? replayer.Finish() : Replay(Read(path));
}

std::optional<MemoryModel::State> StateAfter(const std::vector<TPairReview>& reviews) {
    std::optional<MemoryModel::State> state;
    for (const TPairReview& review : reviews)
        state = MemoryModel::Apply(state, review.day, review.grade).after;
    return state;
}

void Add(TPairHistory& history, const TPairReview& review) {
    history.reviews.push_back(review);
    history.state = MemoryModel::Apply(history.state, review.day, review.grade).after;
}

} // namespace ReviewLog
