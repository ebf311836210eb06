// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The review log of learning by days: a UTF-8 text file beside the language file
// ("<name>.lexlog"), one line per graded review, appended and flushed at every grade. It is the
// only thing the scheduling stores: every pair's memory state follows from replaying its lines.
//
//   time <TAB> #check <TAB> lesson <TAB> direction <TAB> word 1 <TAB> word 2 <TAB> grade <TAB> seconds [<TAB> mode]
//   time <TAB> #check <TAB> rename <TAB> old word 1 <TAB> old word 2 <TAB> new word 1 <TAB> new word 2 ...
//
// The time ("2026-12-15T14:03:22Z") is UTC, so the lines of a log sort by it as text. The check,
// "#" and eight hex digits, is the CRC-32 of the line without it: a line cut short by a crash or a
// full disk, later closed by another line's end, never reads as a different line. Lines without the
// check, as earlier versions wrote them, still read. Direction 1 means the first language was
// presented, 2 the second. The mode says how the pair was practised: "typed", "chosen" or "heard";
// the classic card writes none, so its lines read as they always did and older programs still read
// them, and a line without it counts as classic. Words are kept with "\" written "\\", a tab "\t", a line break "\n" and
// a carriage return "\r". A rename line carries the histories of pairs whose words were changed in
// one save over to their new words, all at once; a pair named as its own new words keeps its
// history as well (its words are still in use elsewhere). Lines starting with "#" are remarks. A
// last line without its line end and any line that does not read are passed over, and identical
// lines count once.

#include "MemoryModel.h"

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

// A pair whose words changed: its history goes to the new words.
struct TRename {
    std::string word1;
    std::string word2;
    std::string newWord1;
    std::string newWord2;
    bool operator==(const TRename&) const = default;
};
using TRenames = std::vector<TRename>;

// How a review was practised: on the classic card (graded by the learner), by typing the answer,
// by choosing it among four, or by typing what was heard.
enum class TReviewMode { Classic, Typed, Chosen, Heard };
inline constexpr int kReviewModes = 4;

struct TLogLine {
    enum Kind { Review, Rename };
    Kind kind = Review;
    std::string time;  // "YYYY-MM-DDTHH:MM:SSZ"
    int lesson = 0;
    int direction = 1;
    std::string word1;
    std::string word2;
    int grade = 0;
    double seconds = 0;
    // A rename line's changes, all of one save.
    TRenames renames;
    TReviewMode mode = TReviewMode::Classic;
    bool operator==(const TLogLine&) const = default;
};

// A pair in one direction, known by its words.
struct TPairKey {
    std::string word1;
    std::string word2;
    int direction = 1;
    auto operator<=>(const TPairKey&) const = default;
};

// A pair in one direction by its words where they lie, for looking it up without copying them.
struct TPairKeyView {
    std::string_view word1;
    std::string_view word2;
    int direction = 1;
};

// Orders keys, held or seen in place alike, as TPairKey's own order does.
struct TPairKeyOrder {
    using is_transparent = void;
    template <typename A, typename B> bool operator()(const A& a, const B& b) const {
        if (const int c = std::string_view(a.word1).compare(b.word1); c != 0)
            return c < 0;
        if (const int c = std::string_view(a.word2).compare(b.word2); c != 0)
            return c < 0;
        return a.direction < b.direction;
    }
};

struct TPairReview {
    double day = 0;  // local calendar days, see LocalDay
    int grade = 0;
    double seconds = 0;
    int lesson = 0;
    TReviewMode mode = TReviewMode::Classic;
};
// A pair's reviews in time order and the memory state they leave, worked out as the reviews come
// in, so that a day's list of many pairs needs no replay of each.
struct TPairHistory {
    std::vector<TPairReview> reviews;
    std::optional<MemoryModel::State> state;
};
using TPairHistories = std::map<TPairKey, TPairHistory, TPairKeyOrder>;

// The histories found by a hash of their words, for looking up every pair of a file: one fetch
// from memory per pair where the ordered map takes one per level of its tree. The index refers
// to the histories and lives no longer than they stay as they are.
class THistoryIndex {
public:
    explicit THistoryIndex(const TPairHistories& histories);

    static uint64_t hashOf(const TPairKeyView& key);
    // Asks for the place of the key with the hash to be fetched from memory ahead of its lookup.
    void prefetch(uint64_t hash) const;
    // Asks for the history that the place of the hash, fetched before, names to be fetched too:
    // the words and the state a lookup reads, which lie wherever the map put them.
    void prefetchEntry(uint64_t hash) const;
    // The key's history, none when it has none.
    const TPairHistory* find(const TPairKeyView& key, uint64_t hash) const;
    const TPairHistory* find(const TPairKeyView& key) const { return find(key, hashOf(key)); }

private:
    using Entry = TPairHistories::value_type;
    // Per place, the entry and the lower half of its hash; no entry in an empty place.
    struct Place {
        const Entry* entry = nullptr;
        uint32_t hash = 0;
    };
    size_t placeOf(uint64_t hash) const;
    std::vector<Place> places;
};

namespace ReviewLog {

// The log that belongs to a language file: its name with the extension ".lexlog".
std::string PathFor(const std::string& langFilePath);

// The mode's name in a log line ("classic", "typed", "chosen", "heard"), and back; nullopt for a
// name that is none of them.
std::string_view ModeName(TReviewMode mode);
std::optional<TReviewMode> ModeNamed(std::string_view name);

// One line without its line end, with its check.
std::string Format(const TLogLine& line);
// One line without its line end; nullopt when it is no review or rename line, or its check fails.
std::optional<TLogLine> Parse(const std::string& text);

// The complete lines of a log file's content, in file order, remarks and unreadable lines left
// out; the torn last line too.
std::vector<TLogLine> ReadContent(const std::string& content);
// The same for a file read with its conflict copies (see ConflictCopies.h) as one log; a missing
// file is an empty log. A file that exists but cannot be read raises EInOutError.
std::vector<TLogLine> Read(const std::string& path);
// The content of a log file and of its conflict copies as one log, merged as Merge does; the
// file's content alone, as it is, when it has no copies. Raises EInOutError as Read does.
std::string ReadWithCopies(const std::string& path);
// The same with the copies already listed (ConflictCopies::Of), so that the folder is looked at once.
std::string ReadWithCopies(const std::string& path, const std::vector<std::string>& copies);
// Appends one line and flushes it to the disk; false when it could not be written, and then the
// file is as it was. A torn last line is first closed so that it cannot read.
bool Append(const std::string& path, const TLogLine& line);

// Two logs' complete lines as one: every line once, in time order (lines of the same second in
// the order they came).
std::string Merge(const std::string& content1, const std::string& content2);

// The local calendar day of a UTC time as days since 1970-01-01, with the time of day as the
// fraction; nullopt for a time that does not read.
std::optional<double> LocalDay(const std::string& time);
// A UTC time as the log writes it, from seconds since 1970-01-01.
std::string TimeText(long long secondsSinceEpoch);

// Every pair's reviews in time order, renames followed, identical lines taken once.
TPairHistories Replay(const std::vector<TLogLine>& lines);

// A log replayed for a schedule: lines dated later than a day after now (a wrong clock) are left
// out, or they would hold their pairs back for as long as the clock was ahead.
struct TReplayed {
    TPairHistories histories;
    size_t laterLines = 0;     // the lines left out
    size_t firstLaterLine = 0; // the number of the first of them in the file, from 1
};
// Replay(Read(path)) with the later lines left out, without keeping the lines: a long log
// replays in one pass. Its conflict copies are read with it, as Read does. now is in seconds
// since 1970-01-01. A stop asked for through the token ends the reading before its next block,
// so that a count nobody waits for any more does not hold up the end of the program; what is
// returned then is incomplete, for a caller that drops it.
TReplayed ReplayFile(const std::string& path, double now, const std::stop_token& stop = {});
// The same for a log's content, read in blocks of the given size as a file is (a small block puts
// line ends at block ends).
TReplayed ReplayContent(std::string_view content, double now, size_t block);
// Rename lines of one change of words each, in order, as one mapping: where a pair changed its
// words twice, the first words go to the last. A pair renamed into words that another line
// changes further follows that change too.
TRenames Compose(const TRenames& earlier, const TRenames& later);
// The memory state after a pair's reviews; nullopt for a pair without any.
std::optional<MemoryModel::State> StateAfter(const std::vector<TPairReview>& reviews);
// Adds a review, later than the history's others, and its effect on the state.
void Add(TPairHistory& history, const TPairReview& review);

} // namespace ReviewLog
