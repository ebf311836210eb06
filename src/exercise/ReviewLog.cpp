#include "ReviewLog.h"

#include "FileUtil.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <unistd.h>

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

std::optional<std::string> Unescaped(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        if (++i == field.size())
            return std::nullopt;
        switch (field[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

std::vector<std::string_view> Fields(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t tab; (tab = text.find('\t', start)) != std::string_view::npos; start = tab + 1)
        fields.push_back(text.substr(start, tab - start));
    fields.push_back(text.substr(start));
    return fields;
}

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
template <typename Visit> void ForEachCompleteLine(const std::string& content, Visit visit) {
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
    const std::vector<std::string_view> f = Fields(text);
    TLogLine line;
    line.time = std::string(f[0]);
    if (!LocalDay(line.time))
        return std::nullopt;
    if (f.size() == 6 && f[1] == kRename) {
        line.kind = TLogLine::Rename;
        std::string* words[] = {&line.word1, &line.word2, &line.newWord1, &line.newWord2};
        for (size_t i = 0; i < 4; ++i) {
            const std::optional<std::string> word = Unescaped(f[i + 2]);
            if (!word)
                return std::nullopt;
            *words[i] = *word;
        }
        return line;
    }
    if (f.size() != 7)
        return std::nullopt;
    const auto lesson = Number<int>(f[1]);
    const auto direction = Number<int>(f[2]);
    const auto word1 = Unescaped(f[3]);
    const auto word2 = Unescaped(f[4]);
    const auto grade = Number<int>(f[5]);
    const auto seconds = Number<double>(f[6]);
    if (!lesson || !direction || (*direction != 1 && *direction != 2) || !word1 || !word2 || !grade ||
        *grade < MemoryModel::Again || *grade > MemoryModel::Easy || !seconds || !(*seconds >= 0))
        return std::nullopt;
    line.lesson = *lesson;
    line.direction = *direction;
    line.word1 = *word1;
    line.word2 = *word2;
    line.grade = *grade;
    line.seconds = *seconds;
    return line;
}

std::vector<TLogLine> ReadContent(const std::string& content) {
    std::vector<TLogLine> lines;
    ForEachCompleteLine(content, [&](std::string_view text) {
        if (text.empty() || text.front() == '#')
            return;
        if (std::optional<TLogLine> line = Parse(std::string(text)))
            lines.push_back(std::move(*line));
    });
    return lines;
}

std::vector<TLogLine> Read(const std::string& path) {
    const byteArray bytes = ReadFileBytes(path);
    return ReadContent(std::string(bytes.begin(), bytes.end()));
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
    int y, mo, d, h, mi, s;
    char tail = 0;
    if (time.size() != 20 ||
        std::sscanf(time.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 7 || tail != 'Z' ||
        mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || y < 1970)
        return std::nullopt;
    const std::time_t utc = std::time_t(DaysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + s);
    std::tm local{};
    if (::localtime_r(&utc, &local) == nullptr)
        return std::nullopt;
    const long long day = DaysFromCivil(local.tm_year + 1900LL, unsigned(local.tm_mon + 1), unsigned(local.tm_mday));
    return double(day) + (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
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
    std::stable_sort(ordered.begin(), ordered.end(), [](const TLogLine* a, const TLogLine* b) { return a->time < b->time; });

    TPairHistories histories;
    for (const TLogLine* line : ordered) {
        if (line->kind == TLogLine::Review) {
            histories[{line->word1, line->word2, line->direction}].push_back(
                {*LocalDay(line->time), line->grade, line->seconds, line->lesson});
            continue;
        }
        for (int direction : {1, 2}) {
            const auto old = histories.find({line->word1, line->word2, direction});
            if (old == histories.end())
                continue;
            std::vector<TPairReview> carried = std::move(old->second);
            histories.erase(old);
            std::vector<TPairReview>& target = histories[{line->newWord1, line->newWord2, direction}];
            target.insert(target.begin(), carried.begin(), carried.end());
            std::stable_sort(target.begin(), target.end(),
                             [](const TPairReview& a, const TPairReview& b) { return a.day < b.day; });
        }
    }
    return histories;
}

std::optional<MemoryModel::State> StateAfter(const std::vector<TPairReview>& reviews) {
    std::optional<MemoryModel::State> state;
    for (const TPairReview& review : reviews)
        state = MemoryModel::Apply(state, review.day, review.grade).after;
    return state;
}

} // namespace ReviewLog
