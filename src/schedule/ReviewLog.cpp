// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReviewLog.h"

#include "Errors.h"
#include "FileUtil.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace ReviewLog {

namespace {

constexpr std::string_view kRename = "rename";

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

// The fields of a line one after the other.
class FieldReader {
public:
    explicit FieldReader(std::string_view text) : rest(text) {}
    // The next field; none after the last.
    std::optional<std::string_view> next() {
        if (done)
            return std::nullopt;
        const size_t tab = rest.find('\t');
        const std::string_view field = rest.substr(0, tab);
        done = tab == std::string_view::npos;
        rest = done ? std::string_view() : rest.substr(tab + 1);
        return field;
    }
    bool atEnd() const { return done; }

private:
    std::string_view rest;
    bool done = false;
};

// CRC-32 (the polynomial of zip and PNG), continued from crc over the bytes.
uint32_t Crc32(uint32_t crc, std::string_view bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (const char b : bytes)
        crc = table[(crc ^ uint8_t(b)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

constexpr size_t kCheckSize = 9; // "#" and eight hex digits

std::string CheckField(uint32_t crc) {
    char text[kCheckSize + 1];
    std::snprintf(text, sizeof text, "#%08x", unsigned(crc));
    return text;
}

std::optional<uint32_t> CheckOf(std::string_view field) {
    if (field.size() != kCheckSize || field[0] != '#')
        return std::nullopt;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(field.data() + 1, field.data() + field.size(), value, 16);
    if (error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return value;
}

// No answer takes this long; a bound keeps every sum of a log's seconds finite.
constexpr double kMostSeconds = 1e9;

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

// Reads the fields after the time (and check) into line, reusing the room of its strings; false
// when they are no review or rename.
bool ParseBody(std::string_view body, TLogLine& line) {
    FieldReader f(body);
    const std::optional<std::string_view> first = f.next();
    if (first == kRename) {
        line.kind = TLogLine::Rename;
        line.lesson = 0;
        line.direction = 1;
        line.word1.clear();
        line.word2.clear();
        line.grade = 0;
        line.seconds = 0;
        size_t count = 0;
        while (!f.atEnd()) {
            if (line.renames.size() <= count)
                line.renames.emplace_back();
            TRename& rename = line.renames[count++];
            for (std::string* word : {&rename.word1, &rename.word2, &rename.newWord1, &rename.newWord2}) {
                const std::optional<std::string_view> field = f.next();
                if (!field || !UnescapeInto(*field, *word))
                    return false;
            }
        }
        line.renames.resize(count);
        return count > 0;
    }
    std::optional<std::string_view> fields[6] = {first};
    for (size_t i = 1; i < 6; ++i)
        fields[i] = f.next();
    if (!fields[5] || !f.atEnd())
        return false;
    const auto lesson = Number<int>(*fields[0]);
    const auto direction = Number<int>(*fields[1]);
    const auto grade = Number<int>(*fields[4]);
    const auto seconds = Number<double>(*fields[5]);
    // from_chars takes "inf" and "nan" too: seconds are finite or the line does not read.
    if (!lesson || !direction || (*direction != 1 && *direction != 2) || !grade ||
        *grade < MemoryModel::Again || *grade > MemoryModel::Easy || !seconds ||
        !(*seconds >= 0 && *seconds <= kMostSeconds) || !UnescapeInto(*fields[2], line.word1) ||
        !UnescapeInto(*fields[3], line.word2))
        return false;
    line.kind = TLogLine::Review;
    line.lesson = *lesson;
    line.direction = *direction;
    line.grade = *grade;
    line.seconds = *seconds;
    line.renames.clear();
    return true;
}

// Reads a line into line, reusing the room of its strings; false when it is no review or rename
// line or its check fails.
bool ParseInto(std::string_view text, TLogLine& line) {
    const size_t tab = text.find('\t');
    if (tab == std::string_view::npos)
        return false;
    const std::string_view time = text.substr(0, tab);
    if (!UtcSeconds(time))
        return false;
    std::string_view body = text.substr(tab + 1);
    if (const std::optional<uint32_t> check = CheckOf(body.substr(0, body.find('\t')))) {
        if (body.size() <= kCheckSize)
            return false;
        body.remove_prefix(kCheckSize + 1);
        if (Crc32(Crc32(0, text.substr(0, tab + 1)), body) != *check)
            return false;
    }
    if (!ParseBody(body, line))
        return false;
    line.time.assign(time);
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
        // Identical lines (two copies of a log joined) have the same time: a line is compared
        // with the others of its second only.
        if (line.time != sameSecond.time) {
            sameSecond.time = line.time;
            sameSecond.count = 0;
        } else if (std::find(sameSecond.lines.begin(),
                             sameSecond.lines.begin() + std::ptrdiff_t(sameSecond.count),
                             line) != sameSecond.lines.begin() + std::ptrdiff_t(sameSecond.count)) {
            return;
        }
        // The room of the lines of earlier seconds is reused: a long log comes here at every line.
        if (sameSecond.count == sameSecond.lines.size())
            sameSecond.lines.push_back(line);
        else
            sameSecond.lines[sameSecond.count] = line;
        ++sameSecond.count;
        if (line.kind == TLogLine::Review) {
            const std::optional<long long> utc = UtcSeconds(line.time);
            const std::optional<double> day = utc ? LocalDayOf(*utc, offsetSlot, offset) : std::nullopt;
            if (day)
                ReviewsOf(line.word1, line.word2, line.direction)
                    .push_back({*day, line.grade, line.seconds, line.lesson});
            return;
        }
        for (int direction : {1, 2})
            Rename(line.renames, direction);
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
    // All renames of one save at once: every old history is taken out before any is given to its
    // new words, so that two pairs swapping their words swap their histories.
    void Rename(const TRenames& renames, int direction) {
        std::map<TPairKey, std::vector<TPairReview>> taken;
        for (const TRename& rename : renames) {
            const TPairKey old{rename.word1, rename.word2, direction};
            const auto [slot, added] = taken.try_emplace(old);
            if (!added)
                continue;
            if (const auto found = gathered.find(old); found != gathered.end()) {
                slot->second = std::move(found->second);
                gathered.erase(found);
            }
        }
        for (const TRename& rename : renames) {
            const std::vector<TPairReview>& carried = taken.at({rename.word1, rename.word2, direction});
            if (carried.empty())
                continue;
            std::vector<TPairReview>& target = ReviewsOf(rename.newWord1, rename.newWord2, direction);
            target.insert(target.begin(), carried.begin(), carried.end());
            std::stable_sort(target.begin(), target.end(),
                             [](const TPairReview& a, const TPairReview& b) { return a.day < b.day; });
        }
    }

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
    // The lines of the second last seen, the first count of lines.
    struct {
        std::string time;
        std::vector<TLogLine> lines;
        size_t count = 0;
    } sameSecond;
    long long offsetSlot = -1;
    long offset = 0;
};

constexpr size_t kReplayBlock = size_t(1) << 20;

// Lines later than this time are left out of a replay: a day after now, so that no time zone or
// clock a little ahead holds back a review just made.
std::string LatestTime(double now) {
    return TimeText((long long)std::floor(now) + 86400);
}

struct OnePass {
    TReplayed replayed;
    // False when a line came before the one it follows: the histories are then not worked out.
    bool inOrder = true;
};

// Replays a log in time order in one pass, read by read(room, size) (the bytes it put there, 0
// at the end) a block at a time, so that a long log never stands in memory whole; the piece of a
// line at a block's end waits for the next block. Lines later than latest are left out and
// counted.
template <typename ReadBlock> OnePass ReplayInOrder(ReadBlock read, size_t block, const std::string& latest) {
    OnePass pass;
    std::string buffer;
    Replayer replayer;
    TLogLine line;
    std::string previousTime;
    size_t number = 0;
    const auto take = [&](std::string_view text) {
        ++number;
        if (text.empty() || text.front() == '#' || !ParseInto(text, line))
            return;
        if (line.time > latest) {
            if (pass.replayed.laterLines++ == 0)
                pass.replayed.firstLaterLine = number;
            return;
        }
        if (!pass.inOrder)
            return;
        if (line.time < previousTime) {
            pass.inOrder = false;
            return;
        }
        previousTime = line.time;
        replayer.Add(line);
    };
    for (;;) {
        const size_t kept = buffer.size();
        buffer.resize(kept + block);
        const size_t got = read(buffer.data() + kept, block);
        buffer.resize(kept + got);
        const size_t complete = buffer.rfind('\n');
        if (complete != std::string::npos) {
            ForEachCompleteLine(std::string_view(buffer.data(), complete + 1), take);
            buffer.erase(0, complete + 1);
        }
        if (got == 0)
            break;
    }
    if (pass.inOrder)
        pass.replayed.histories = replayer.Finish();
    return pass;
}

// The replay of lines out of time order (a merged or hand-made log): sorted first, as Replay does.
TPairHistories ReplayUntil(std::vector<TLogLine> lines, const std::string& latest) {
    std::erase_if(lines, [&](const TLogLine& l) { return l.time > latest; });
    return Replay(lines);
}

} // namespace

std::string PathFor(const std::string& langFilePath) {
    const size_t slash = langFilePath.find_last_of("/\\");
    const size_t dot = langFilePath.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? langFilePath.substr(0, dot) : langFilePath) + ".lexlog";
}

std::string Format(const TLogLine& line) {
    std::string body;
    if (line.kind == TLogLine::Rename) {
        body = kRename;
        for (const TRename& rename : line.renames)
            for (const std::string* word : {&rename.word1, &rename.word2, &rename.newWord1, &rename.newWord2})
                body += '\t' + Escaped(*word);
    } else {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", line.seconds);
        body = std::to_string(line.lesson) + '\t' + std::to_string(line.direction) + '\t' +
               Escaped(line.word1) + '\t' + Escaped(line.word2) + '\t' + std::to_string(line.grade) + '\t' +
               seconds;
    }
    const std::string time = line.time + '\t';
    return time + CheckField(Crc32(Crc32(0, time), body)) + '\t' + body;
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
    // line stands on a line of its own. It is closed with a backslash, an escape that ends no
    // field of any line: a line of an earlier version, which has no check, must not read with a
    // word cut short.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    char last = '\n';
    if (size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n')
        text.insert(0, "\\\n");
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0)
            break;
        written += size_t(n);
    }
    bool ok = written == text.size() && ::fsync(fd) == 0;
    // A short write (a full disk) is taken back, so that the next line does not complete it.
    if (!ok && size >= 0 && ::ftruncate(fd, size) == 0)
        ::fsync(fd);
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

TReplayed ReplayFile(const std::string& path, double now) {
    if (!FileExistsMsg(path))
        return {};
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (file == nullptr)
        throw EInOutError("Cannot open " + path + ": " + std::strerror(errno));
    // The blocks are read whole: a buffer of the stream's own would only copy them once more. A
    // short log takes a block of its size: the room of a whole block, made and cleared at every
    // replay, would cost more than the reading.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    struct stat info {};
    const size_t block = ::fstat(::fileno(file.get()), &info) == 0 && info.st_size >= 0
                             ? std::min(kReplayBlock, size_t(info.st_size) + 1)
                             : kReplayBlock;
    const std::string latest = LatestTime(now);
    OnePass pass = ReplayInOrder(
        [&file](char* room, size_t size) { return std::fread(room, 1, size, file.get()); }, block, latest);
    if (std::ferror(file.get()) != 0)
        throw EInOutError("Cannot read " + path + ": " + std::strerror(errno));
    if (!pass.inOrder)
        pass.replayed.histories = ReplayUntil(Read(path), latest);
    return std::move(pass.replayed);
}

TReplayed ReplayContent(std::string_view content, double now, size_t block) {
    const std::string latest = LatestTime(now);
    size_t at = 0;
    OnePass pass = ReplayInOrder(
        [&](char* room, size_t size) {
            const size_t got = std::min(size, content.size() - at);
            std::memcpy(room, content.data() + at, got);
            at += got;
            return got;
        },
        std::max(block, size_t(1)), latest);
    if (!pass.inOrder)
        pass.replayed.histories = ReplayUntil(ReadLines(content), latest);
    return std::move(pass.replayed);
}

TRenames Compose(const TRenames& earlier, const TRenames& later) {
    using Words = std::pair<std::string, std::string>;
    const auto targetsOf = [](const TRenames& renames, const Words& words) {
        std::vector<Words> targets;
        for (const TRename& r : renames)
            if (Words(r.word1, r.word2) == words)
                targets.emplace_back(r.newWord1, r.newWord2);
        return targets;
    };
    // Words no rename names keep their history.
    const auto laterTargetsOf = [&](const Words& words) {
        std::vector<Words> targets = targetsOf(later, words);
        if (targets.empty())
            targets.push_back(words);
        return targets;
    };
    std::vector<std::pair<Words, Words>> composed;
    const auto add = [&](const Words& from, const Words& to) {
        if (std::find(composed.begin(), composed.end(), std::pair(from, to)) == composed.end())
            composed.emplace_back(from, to);
    };
    std::set<Words> sources;
    for (const TRename& r : earlier)
        sources.emplace(r.word1, r.word2);
    for (const TRename& r : earlier)
        for (const Words& to : laterTargetsOf({r.newWord1, r.newWord2}))
            add({r.word1, r.word2}, to);
    for (const TRename& r : later)
        if (!sources.contains({r.word1, r.word2}))
            add({r.word1, r.word2}, {r.newWord1, r.newWord2});
    TRenames renames;
    for (const std::pair<Words, Words>& change : composed) {
        // Words that only keep their own history need no rename.
        const Words& from = change.first;
        const bool keepsOnly =
            from == change.second && std::count_if(composed.begin(), composed.end(),
                                                   [&](const auto& c) { return c.first == from; }) == 1;
        if (!keepsOnly)
            renames.push_back({from.first, from.second, change.second.first, change.second.second});
    }
    return renames;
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
