// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReviewLog.h"

#include "ConflictCopies.h"
#include "Errors.h"
#include "FileUtil.h"
#include "HeapPolicy.h"

#include <algorithm>
#include <array>
#include <bit>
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
#include <utility>

uint64_t THistoryIndex::hashOf(const TPairKeyView& key) {
    const std::hash<std::string_view> text;
    return (uint64_t(text(key.word1)) * 31 + uint64_t(text(key.word2))) * 7 + uint64_t(key.direction);
}

THistoryIndex::THistoryIndex(const TPairHistories& histories) {
    // About two thirds full, so that a lookup seldom looks at more than one place, and small
    // enough for the heap to keep for the next count. The places of a million histories take
    // tens of megabytes, looked at all over: in huge pages where the system has them.
    const size_t count = histories.size() * 3 / 2 + 16;
    places.reserve(count);
    PreferHugePages(places.data(), count * sizeof(Place));
    places.resize(count);
    const auto put = [this](const Entry* entry, uint64_t hash) {
        size_t at = placeOf(hash);
        while (places[at].entry != nullptr)
            at = at + 1 == places.size() ? 0 : at + 1;
        places[at] = {entry, uint32_t(hash)};
    };
    // The entries come in the order of their keys, which is no order of their places: each place
    // is fetched from memory some entries before it is written, so that a large index waits for
    // its places together instead of one after the other.
    constexpr size_t kAhead = 8;
    std::array<std::pair<const Entry*, uint64_t>, kAhead> coming{};
    size_t taken = 0;
    for (const Entry& entry : histories) {
        const uint64_t hash = hashOf({entry.first.word1, entry.first.word2, entry.first.direction});
        prefetch(hash);
        auto& slot = coming[taken++ % kAhead];
        if (slot.first != nullptr)
            put(slot.first, slot.second);
        slot = {&entry, hash};
    }
    const size_t left = std::min(taken, kAhead);
    for (size_t k = 0; k < left; ++k) {
        const auto& [entry, hash] = coming[(taken - left + k) % kAhead];
        put(entry, hash);
    }
}

size_t THistoryIndex::placeOf(uint64_t hash) const {
    // The upper half of the hash scaled to the number of places.
    return size_t(((hash >> 32) * places.size()) >> 32);
}

void THistoryIndex::prefetch(uint64_t hash) const {
    __builtin_prefetch(&places[placeOf(hash)]);
}

void THistoryIndex::prefetchEntry(uint64_t hash) const {
    for (size_t at = placeOf(hash); places[at].entry != nullptr; at = at + 1 == places.size() ? 0 : at + 1)
        if (places[at].hash == uint32_t(hash)) {
            const char* entry = reinterpret_cast<const char*>(places[at].entry);
            for (size_t offset = 0; offset < sizeof(Entry); offset += 64)
                __builtin_prefetch(entry + offset);
            return;
        }
}

const TPairHistory* THistoryIndex::find(const TPairKeyView& key, uint64_t hash) const {
    for (size_t at = placeOf(hash); places[at].entry != nullptr; at = at + 1 == places.size() ? 0 : at + 1) {
        const Entry& entry = *places[at].entry;
        if (places[at].hash == uint32_t(hash) && entry.first.direction == key.direction &&
            entry.first.word1 == key.word1 && entry.first.word2 == key.word2)
            return &entry.second;
    }
    return nullptr;
}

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

// CRC-32 (the polynomial of zip and PNG), continued from crc over the bytes. Eight bytes a step
// through eight tables: every line of a long log is checked at every replay.
uint32_t Crc32(uint32_t crc, std::string_view bytes) {
    static const std::array<std::array<uint32_t, 256>, 8> tables = [] {
        std::array<std::array<uint32_t, 256>, 8> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (uint32_t n = 0; n < 256; ++n)
            for (size_t k = 1; k < 8; ++k)
                t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
        return t;
    }();
    const auto byteAt = [&bytes](size_t i) { return uint32_t(static_cast<unsigned char>(bytes[i])); };
    crc = ~crc;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint32_t first = 0;
        std::memcpy(&first, bytes.data() + i, 4);
        if constexpr (std::endian::native == std::endian::big)
            first = byteAt(i) | byteAt(i + 1) << 8 | byteAt(i + 2) << 16 | byteAt(i + 3) << 24;
        const uint32_t low = crc ^ first;
        crc = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^
              tables[4][low >> 24] ^ tables[3][byteAt(i + 4)] ^ tables[2][byteAt(i + 5)] ^
              tables[1][byteAt(i + 6)] ^ tables[0][byteAt(i + 7)];
    }
    for (; i < bytes.size(); ++i)
        crc = tables[0][(crc ^ byteAt(i)) & 0xFF] ^ (crc >> 8);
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
    if (body.substr(0, body.find('\t')) == kRename) {
        FieldReader f(body);
        f.next();
        line.kind = TLogLine::Rename;
        line.lesson = 0;
        line.direction = 1;
        line.word1.clear();
        line.word2.clear();
        line.grade = 0;
        line.seconds = 0;
        line.mode = TReviewMode::Classic;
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
    // A review has six fields and the mode as an optional seventh, cut from the body in place: a
    // log has a million of them.
    std::string_view fields[7];
    size_t count = 0;
    for (size_t from = 0;;) {
        const size_t tab = body.find('\t', from);
        if (count == 7)
            return false;
        fields[count++] = body.substr(from, tab - from);
        if (tab == std::string_view::npos)
            break;
        from = tab + 1;
    }
    if (count < 6)
        return false;
    // A classic review never writes its mode; a line that names it is no line this program wrote.
    const std::optional<TReviewMode> mode = count == 7 ? ModeNamed(fields[6]) : TReviewMode::Classic;
    if (!mode || (count == 7 && *mode == TReviewMode::Classic))
        return false;
    const auto lesson = Number<int>(fields[0]);
    const auto direction = Number<int>(fields[1]);
    const auto grade = Number<int>(fields[4]);
    const auto seconds = Number<double>(fields[5]);
    // from_chars takes "inf" and "nan" too: seconds are finite or the line does not read.
    if (!lesson || !direction || (*direction != 1 && *direction != 2) || !grade ||
        *grade < MemoryModel::Again || *grade > MemoryModel::Easy || !seconds ||
        !(*seconds >= 0 && *seconds <= kMostSeconds) || !UnescapeInto(fields[2], line.word1) ||
        !UnescapeInto(fields[3], line.word2))
        return false;
    line.kind = TLogLine::Review;
    line.lesson = *lesson;
    line.direction = *direction;
    line.grade = *grade;
    line.seconds = *seconds;
    line.mode = *mode;
    line.renames.clear();
    return true;
}

// Reads a line into line, reusing the room of its strings, and its time into utc; false when it
// is no review or rename line or its check fails.
bool ParseInto(std::string_view text, TLogLine& line, long long& utc) {
    const size_t tab = text.find('\t');
    if (tab == std::string_view::npos)
        return false;
    const std::string_view time = text.substr(0, tab);
    const std::optional<long long> seconds = UtcSeconds(time);
    if (!seconds)
        return false;
    utc = *seconds;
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
        long long utc = 0;
        if (ParseInto(text, line, utc))
            lines.push_back(std::move(line));
    });
    return lines;
}

// The pairs a log names, each with its reviews, found by their words where they lie: a log of a
// million lines names a pair at every line. Open addressing in one array of slots, each the
// pair's number and a part of its hash, so that most lines touch one slot and their pair.
class Gathered {
public:
    static uint64_t hashOf(const TPairKeyView& key) { return THistoryIndex::hashOf(key); }

    // Asks for the slot of a key with the hash to be fetched from memory, ahead of its lookup.
    void prefetch(uint64_t hash) const { __builtin_prefetch(&slots[hash & mask()]); }

    // The pair's number, given to a pair not named before.
    uint32_t numberOf(const TPairKeyView& key) { return numberOf(key, hashOf(key)); }
    uint32_t numberOf(const TPairKeyView& key, uint64_t hash) {
        size_t at = hash & mask();
        for (; slots[at] != 0; at = (at + 1) & mask())
            if (slots[at] >> 32 == hash >> 32) {
                const uint32_t number = uint32_t(slots[at]) - 1;
                const TPairKey& found = entries[number].key;
                if (found.direction == key.direction && found.word1 == key.word1 && found.word2 == key.word2)
                    return number;
            }
        const auto number = uint32_t(entries.size());
        entries.push_back({{std::string(key.word1), std::string(key.word2), key.direction}, {}, hash});
        slots[at] = (hash & ~uint64_t(0xFFFFFFFF)) | (number + 1);
        if (2 * entries.size() > slots.size())
            grow();
        return number;
    }

    std::vector<TPairReview>& reviews(uint32_t number) { return entries[number].reviews; }
    size_t size() const { return entries.size(); }

    // Every pair with reviews, in the order of their keys.
    TPairHistories finish() {
        std::vector<uint32_t> order;
        order.reserve(entries.size());
        for (uint32_t n = 0; n < entries.size(); ++n)
            if (!entries[n].reviews.empty())
                order.push_back(n);
        std::sort(order.begin(), order.end(),
                  [this](uint32_t a, uint32_t b) { return entries[a].key < entries[b].key; });
        // In key order each pair goes in at the map's end, where the hint puts it at once.
        TPairHistories histories;
        for (const uint32_t n : order) {
            std::optional<MemoryModel::State> state = StateAfter(entries[n].reviews);
            histories.emplace_hint(histories.end(), std::move(entries[n].key),
                                   TPairHistory{std::move(entries[n].reviews), state});
        }
        entries.clear();
        return histories;
    }

private:
    struct Entry {
        TPairKey key;
        std::vector<TPairReview> reviews;
        uint64_t hash;
    };

    size_t mask() const { return slots.size() - 1; }

    void grow() {
        std::vector<uint64_t> larger(slots.size() * 2, 0);
        slots.swap(larger);
        for (uint32_t n = 0; n < entries.size(); ++n) {
            size_t at = entries[n].hash & mask();
            while (slots[at] != 0)
                at = (at + 1) & mask();
            slots[at] = (entries[n].hash & ~uint64_t(0xFFFFFFFF)) | (n + 1);
        }
    }

    std::vector<Entry> entries;
    std::vector<uint64_t> slots = std::vector<uint64_t>(1024, 0);
};

// Follows the lines of a log in time order into every pair's reviews.
class Replayer {
public:
    // The room the next line is read into, its strings' room reused: a line is added from there
    // without a copy.
    TLogLine& Room() {
        if (sameSecond.count == sameSecond.lines.size())
            sameSecond.lines.emplace_back();
        return sameSecond.lines[sameSecond.count];
    }

    // The time of the last line added.
    const std::string& LastTime() const { return sameSecond.time; }

    void Add(const TLogLine& line) {
        Room() = line;
        AddRoom(UtcSeconds(line.time));
    }

    // Adds the line in Room(), of the moment utc (none for a time that does not read).
    void AddRoom(std::optional<long long> utc) {
        // Identical lines (two copies of a log joined) have the same time: a line is compared
        // with the others of its second only, which stay in the room before it.
        std::vector<TLogLine>& lines = sameSecond.lines;
        if (lines[sameSecond.count].time != sameSecond.time) {
            sameSecond.time = lines[sameSecond.count].time;
            if (sameSecond.count != 0)
                std::swap(lines[0], lines[sameSecond.count]);
            sameSecond.count = 0;
        } else if (std::find(lines.begin(), lines.begin() + std::ptrdiff_t(sameSecond.count),
                             lines[sameSecond.count]) != lines.begin() + std::ptrdiff_t(sameSecond.count)) {
            return;
        }
        const TLogLine& line = lines[sameSecond.count++];
        if (line.kind == TLogLine::Review) {
            const std::optional<double> day = utc ? LocalDayOf(*utc, offsetSlot, offset) : std::nullopt;
            if (day)
                Await(line, {*day, line.grade, line.seconds, line.lesson, line.mode});
            return;
        }
        TakePending();
        for (int direction : {1, 2})
            Rename(line.renames, direction);
    }

    TPairHistories Finish() {
        TakePending();
        return gathered.finish();
    }

private:
    // A review whose pair is yet to be found. The pairs of a long log lie all over memory: each
    // line asks for its pair's slot to be fetched and is looked up some lines later, when the
    // slot has arrived, instead of waiting for it at once.
    struct Awaiting {
        std::string word1;
        std::string word2;
        int direction = 1;
        uint64_t hash = 0;
        TPairReview review;
    };
    static constexpr size_t kAhead = 32;

    void Await(const TLogLine& line, const TPairReview& review) {
        if (awaitingCount == awaiting.size())
            Arrive();
        Awaiting& a = awaiting[awaitingCount++];
        a.word1 = line.word1;
        a.word2 = line.word2;
        a.direction = line.direction;
        a.hash = Gathered::hashOf({a.word1, a.word2, a.direction});
        a.review = review;
        gathered.prefetch(a.hash);
    }

    void Arrive() {
        for (size_t i = 0; i < awaitingCount; ++i) {
            const Awaiting& a = awaiting[i];
            Keep(gathered.numberOf({a.word1, a.word2, a.direction}, a.hash), a.review);
        }
        awaitingCount = 0;
    }

    // The reviews waiting to join their pairs' lists, in pieces that the heap keeps for the next
    // replay. They join their lists all at once, before a rename and at the end: each list then
    // takes its room in one piece, instead of growing one review at a time.
    using Pending = std::vector<std::pair<uint32_t, TPairReview>>;
    static constexpr size_t kPendingPiece = 1 << 16;

    void Keep(uint32_t number, const TPairReview& review) {
        if (pending.empty() || pending.back().size() == kPendingPiece) {
            pending.emplace_back();
            pending.back().reserve(kPendingPiece);
        }
        pending.back().push_back({number, review});
    }

    void TakePending() {
        Arrive();
        if (pending.empty())
            return;
        counts.resize(gathered.size(), 0);
        for (const Pending& piece : pending)
            for (const auto& [number, review] : piece)
                ++counts[number];
        // Room in one piece; a list that takes reviews again after a rename grows by at least half.
        for (const Pending& piece : pending)
            for (const auto& [number, review] : piece)
                if (const uint32_t count = std::exchange(counts[number], 0); count != 0) {
                    std::vector<TPairReview>& reviews = gathered.reviews(number);
                    if (reviews.size() + count > reviews.capacity())
                        reviews.reserve(std::max(reviews.size() + count, reviews.capacity() + reviews.capacity() / 2));
                }
        for (const Pending& piece : pending)
            for (const auto& [number, review] : piece)
                gathered.reviews(number).push_back(review);
        pending.clear();
    }

    // All renames of one save at once: every old history is taken out before any is given to its
    // new words, so that two pairs swapping their words swap their histories.
    void Rename(const TRenames& renames, int direction) {
        std::map<TPairKey, std::vector<TPairReview>> taken;
        for (const TRename& rename : renames) {
            const auto [slot, added] = taken.try_emplace({rename.word1, rename.word2, direction});
            if (added)
                slot->second.swap(gathered.reviews(gathered.numberOf({rename.word1, rename.word2, direction})));
        }
        for (const TRename& rename : renames) {
            const std::vector<TPairReview>& carried = taken.at({rename.word1, rename.word2, direction});
            if (carried.empty())
                continue;
            std::vector<TPairReview>& target =
                gathered.reviews(gathered.numberOf({rename.newWord1, rename.newWord2, direction}));
            target.insert(target.begin(), carried.begin(), carried.end());
            std::stable_sort(target.begin(), target.end(),
                             [](const TPairReview& a, const TPairReview& b) { return a.day < b.day; });
        }
    }

    Gathered gathered;
    std::array<Awaiting, kAhead> awaiting;
    size_t awaitingCount = 0;
    std::vector<Pending> pending;
    // Per pair, how many of the waiting reviews are its; all zero between two takings.
    std::vector<uint32_t> counts;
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
    size_t number = 0;
    const auto take = [&](std::string_view text) {
        ++number;
        if (text.empty() || text.front() == '#')
            return;
        TLogLine& line = replayer.Room();
        long long utc = 0;
        if (!ParseInto(text, line, utc))
            return;
        if (line.time > latest) {
            if (pass.replayed.laterLines++ == 0)
                pass.replayed.firstLaterLine = number;
            return;
        }
        if (!pass.inOrder)
            return;
        if (line.time < replayer.LastTime()) {
            pass.inOrder = false;
            return;
        }
        replayer.AddRoom(utc);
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

namespace {

constexpr std::string_view kModeNames[kReviewModes] = {"classic", "typed", "chosen", "heard"};

} // namespace

std::string_view ModeName(TReviewMode mode) {
    return kModeNames[size_t(mode)];
}

std::optional<TReviewMode> ModeNamed(std::string_view name) {
    for (size_t k = 0; k < std::size(kModeNames); ++k)
        if (kModeNames[k] == name)
            return TReviewMode(k);
    return std::nullopt;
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
        if (line.mode != TReviewMode::Classic)
            body += '\t' + std::string(ModeName(line.mode));
    }
    const std::string time = line.time + '\t';
    return time + CheckField(Crc32(Crc32(0, time), body)) + '\t' + body;
}

std::optional<TLogLine> Parse(const std::string& text) {
    TLogLine line;
    long long utc = 0;
    if (!ParseInto(text, line, utc))
        return std::nullopt;
    return line;
}

std::vector<TLogLine> ReadContent(const std::string& content) {
    return ReadLines(content);
}

std::vector<TLogLine> Read(const std::string& path) {
    if (const std::vector<std::string> copies = ConflictCopies::Of(path); !copies.empty())
        return ReadLines(ReadWithCopies(path, copies));
    const byteArray bytes = ReadFileBytes(path);
    return ReadLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string ReadWithCopies(const std::string& path) {
    return ReadWithCopies(path, ConflictCopies::Of(path));
}

std::string ReadWithCopies(const std::string& path, const std::vector<std::string>& copies) {
    const auto textOf = [](const std::string& file) {
        const byteArray bytes = ReadFileBytes(file);
        return std::string(bytes.begin(), bytes.end());
    };
    std::string merged = textOf(path);
    for (const std::string& copy : copies)
        merged = Merge(merged, textOf(copy));
    return merged;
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

TReplayed ReplayFile(const std::string& path, double now, const std::stop_token& stop) {
    // Copies a sync tool left beside the log hold reviews of another machine: read with it.
    if (const std::vector<std::string> copies = ConflictCopies::Of(path); !copies.empty())
        return stop.stop_requested() ? TReplayed()
                                     : ReplayContent(ReadWithCopies(path, copies), now, kReplayBlock);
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
        [&file, &stop](char* room, size_t size) {
            return stop.stop_requested() ? size_t(0) : std::fread(room, 1, size, file.get());
        },
        block, latest);
    if (std::ferror(file.get()) != 0)
        throw EInOutError("Cannot read " + path + ": " + std::strerror(errno));
    if (!pass.inOrder && !stop.stop_requested())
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
