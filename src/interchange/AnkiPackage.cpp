// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnkiPackage.h"

#include "FileUtil.h"
#include "FlashcardText.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

// The field separator of a note's fields, and of the parts of a nested deck's name in the
// current form.
constexpr char kUnitSeparator = '\x1f';
// The latest review time a log line can carry: the end of the year 9999, in milliseconds.
constexpr int64_t kLatestMillis = 253402300799999;
// The cap on a placed media file name, extension included: safeMediaFileName shortens only the
// stem to stay within it.
constexpr size_t kMaxSafeNameBytes = 100;

// The review-log kinds of a row: learning, review, relearning, filtered deck, manual, rescheduled.
constexpr int kRevlogFiltered = 3;
// Besides being left out of the history, a manual row whose factor is 0 marks a reset of its card
// (see reviews).
constexpr int kRevlogManual = 4;
constexpr int kRevlogRescheduled = 5;

// The log's time text of a review (seconds since 1970, not before), as ReviewLog::TimeText writes
// it: the date is worked out anew only when the day differs from the last one asked for, the time
// of day by plain arithmetic. The reviews come in time order, and a history of hundreds of
// thousands of them falls on a few thousand days.
class ReviewTimes {
public:
    // Splits the text into a date part, reused while the day stays the same, and "HH:MM:SSZ"
    // computed here. For example, 90061 seconds is day 1 with 3661 seconds into it, so the time of
    // day is "01:01:01Z". The division rounds toward zero, which is why the seconds must not be
    // negative.
    std::string text(int64_t seconds) {
        const int64_t day = seconds / 86400;
        if (!known || day != lastDay) {
            const std::string whole = ReviewLog::TimeText((long long)seconds);
            // Keeps everything but the last nine characters, the "HH:MM:SSZ" that TimeText ends
            // with, so the text built below ends the same way TimeText's does.
            datePart = whole.substr(0, whole.size() - 9);
            lastDay = day;
            known = true;
        }
        const int64_t inDay = seconds - day * 86400;
        const auto two = [](std::string& out, int64_t n) {
            out += char('0' + n / 10);
            out += char('0' + n % 10);
        };
        std::string text = datePart;
        text.reserve(datePart.size() + 9);
        two(text, inDay / 3600);
        text += ':';
        two(text, inDay / 60 % 60);
        text += ':';
        two(text, inDay % 60);
        text += 'Z';
        return text;
    }

private:
    std::string datePart;
    // Meaningful only once known is true; before the first call no day is cached, even day 0.
    int64_t lastDay = 0;
    bool known = false;
};

// The tables' names are declared with this collation; SQLite stops at any use of a collation it
// does not know, so one that compares without regard to case stands in for it.
int compareUnicase(void*, int length1, const void* text1, int length2, const void* text2) {
    // Folds only the ASCII letters A to Z to lower case and compares bytes. Other bytes, UTF-8
    // included, compare by their value as they stand.
    const auto* a = static_cast<const unsigned char*>(text1);
    const auto* b = static_cast<const unsigned char*>(text2);
    const int common = std::min(length1, length2);
    for (int i = 0; i < common; ++i) {
        const int ca = a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i];
        const int cb = b[i] >= 'A' && b[i] <= 'Z' ? b[i] + 32 : b[i];
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter sorts first: "Abc" against "abcd" gives
    // -1.
    return length1 == length2 ? 0 : (length1 < length2 ? -1 : 1);
}

// Owns one connection and closes it on every return path of readDatabase. It closes before the
// private folder holding the file is removed.
struct Database {
    sqlite3* db = nullptr;
    ~Database() { sqlite3_close_v2(db); }
};

class Statement {
public:
    // A failed prepare leaves prepared() false. The callers check it before stepping.
    Statement(sqlite3* db, const char* sql) {
        ok = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool prepared() const { return ok; }
    // The next row; false at the end or on an error (then failed() is true).
    bool step() {
        const int result = sqlite3_step(statement);
        if (result == SQLITE_ROW)
            return true;
        // Any result other than a row or the end marks the statement failed. Callers tell the end
        // of the rows from an error through failed().
        ok = ok && result == SQLITE_DONE;
        return false;
    }
    bool failed() const { return !ok; }
    int64_t integer(int column) const { return sqlite3_column_int64(statement, column); }
    std::string text(int column) const {
        // Read as a blob so that the bytes come back exactly as stored, embedded zero bytes
        // included. A NULL column gives an empty string.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        return bytes == nullptr ? std::string() : std::string(bytes, size_t(size));
    }

private:
    sqlite3_stmt* statement = nullptr;
    bool ok = false;
};

// A private folder for the database's copy, removed with everything in it (the files the
// database adds beside itself too) when it goes.
class PrivateFolder {
public:
    // mkdtemp replaces the trailing XXXXXX in place and makes the folder with a unique name. On
    // failure the path stays empty, which open() checks.
    PrivateFolder() {
        std::string pattern = (fs::temp_directory_path() / "lexarium-package-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            folder = pattern;
    }
    // Errors of the removal are ignored because a destructor cannot report them.
    ~PrivateFolder() {
        std::error_code ignored;
        if (!folder.empty())
            fs::remove_all(folder, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const fs::path& path() const { return folder; }

private:
    fs::path folder;
};

// The kind in a note type's protobuf settings: field 1, 1 for cloze.
bool clozeConfig(std::string_view config) {
    // Walks the top-level fields of the message. Only varints of field 1 are read, and a later one
    // overwrites an earlier one. Any malformed field stops the walk with the kind read so far, so
    // an empty or broken config counts as not cloze.
    ProtoReader reader(config);
    uint32_t field = 0;
    uint32_t wireType = 0;
    uint64_t kind = 0;
    while (reader.next(field, wireType))
        if (!(field == 1 && wireType == 0 ? reader.varint(kind) : reader.skip(wireType)))
            break;
    return kind == 1;
}

// "A::B" (legacy) or "A" U+001F "B" (current) as a lesson names it: "A / B".
std::string lessonNameOfDeck(const std::string& deck) {
    // Splits at whichever separator comes first, so both forms may mix: "Lang::French" U+001F
    // "Verbs" becomes "Lang / French / Verbs".
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t unit = deck.find(kUnitSeparator, start);
        const size_t colons = deck.find("::", start);
        // When neither separator is left, end is npos and substr takes the rest of the name as the
        // last part.
        const size_t end = std::min(unit, colons);
        parts.emplace_back(trimmedText(std::string_view(deck).substr(start, end - start)));
        if (end == std::string::npos)
            break;
        // Steps over one byte for U+001F and two for "::".
        start = end + (end == unit ? 1 : 2);
    }
    std::string name;
    // Empty or blank parts, as in "A::::B" or a leading "::", are dropped, so that name gives "A /
    // B".
    for (const std::string& part : parts) {
        if (part.empty())
            continue;
        if (!name.empty())
            name += " / ";
        name += part;
    }
    return name;
}

// A field's text as it shows, and the first sound and picture it names.
struct CleanField {
    std::string text;
    std::string sound;
    std::string picture;
};

// The value of the first <img src="..."> of the HTML, entities decoded.
std::string firstPicture(std::string_view html) {
    // Scans the tags in order and returns at the first img tag that has a usable src value. Tags
    // without a closing '>' end the search with no picture.
    size_t at = 0;
    while ((at = html.find('<', at)) != std::string_view::npos) {
        const size_t end = html.find('>', at);
        if (end == std::string_view::npos)
            return {};
        std::string tag(html.substr(at + 1, end - at - 1));
        // The lowercased copy keeps the tag's length, so positions found in it also index the
        // original HTML.
        std::transform(tag.begin(), tag.end(), tag.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        at = end;
        // Skips tags such as "image" or "imgx", whose name only begins with "img".
        if (!tag.starts_with("img") || (tag.size() > 3 && std::isalnum(static_cast<unsigned char>(tag[3]))))
            continue;
        size_t src = tag.find("src", 3);
        // Looks past matches inside a longer word, such as "xsrc", for the attribute itself.
        while (src != std::string::npos && std::isalnum(static_cast<unsigned char>(tag[src - 1])))
            src = tag.find("src", src + 3);
        if (src == std::string::npos)
            continue;
        size_t value = tag.find_first_not_of(" \t\r\n", src + 3);
        if (value == std::string::npos || tag[value] != '=')
            continue;
        value = tag.find_first_not_of(" \t\r\n", value + 1);
        if (value == std::string::npos)
            continue;
        // The value as the tag wrote it, in the original case.
        const std::string_view original = html.substr(at - tag.size(), tag.size());
        size_t valueEnd = 0;
        if (tag[value] == '"' || tag[value] == '\'') {
            valueEnd = tag.find(tag[value], value + 1);
            if (valueEnd == std::string::npos)
                continue;
            ++value;
        } else {
            // An unquoted value runs to the first blank or '/', or to the end of the tag.
            valueEnd = tag.find_first_of(" \t\r\n/", value);
            if (valueEnd == std::string::npos)
                valueEnd = tag.size();
        }
        // Entities in the value are decoded, so "a&amp;b.png" names the file "a&b.png".
        return plainTextOfHtml(original.substr(value, valueEnd - value));
    }
    return {};
}

// For "dog[sound:dog.mp3]" the sound is "dog.mp3" and the text "dog". Only the first sound is
// kept, but every sound marker is removed from the text.
CleanField cleanField(std::string_view html) {
    CleanField field;
    std::string rest;
    size_t at = 0;
    for (;;) {
        const size_t sound = html.find("[sound:", at);
        // A "[sound:" without a closing ']' is not a marker and stays in the text as it is.
        const size_t end = sound == std::string_view::npos ? sound : html.find(']', sound);
        if (end == std::string_view::npos) {
            rest += html.substr(at);
            break;
        }
        if (field.sound.empty())
            field.sound = html.substr(sound + 7, end - sound - 7);
        rest += html.substr(at, sound - at);
        // The space keeps words on either side of a removed marker apart; the trimming below drops
        // it at the ends.
        rest += ' ';
        at = end + 1;
    }
    // The picture is looked for only after the sound markers are gone, so an img inside one is not
    // taken.
    field.picture = firstPicture(rest);
    field.text = std::string(trimmedText(plainTextOfHtml(rest)));
    return field;
}

// Always returns at least one part: an empty text gives one empty field, and "a" U+001F "b" U+001F
// gives "a", "b" and "".
std::vector<std::string_view> splitFields(std::string_view fields) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = fields.find(kUnitSeparator, start);
        parts.push_back(fields.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

bool sameBytes(const std::string& path, const byteArray& bytes) {
    std::error_code error;
    // Comparing sizes first spares reading a file that cannot match. An error while sizing counts
    // as different.
    if (fs::file_size(path, error) != bytes.size() || error)
        return false;
    byteArray present;
    std::string ignored;
    return ReadWholeFile(path, present, ignored) && present == bytes;
}

} // namespace

// Accepts the signature of a local file header (PK 3 4) or of an end-of-central-directory record
// (PK 5 6), the latter being how an empty archive begins.
bool looksLikeZip(const byteArray& bytes) {
    return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' &&
           ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6));
}

// Works on the base name only. For example, "../Pics/Mon chat é.JPG" becomes "Mon_chat_.JPG": the
// space becomes '_', and the two non-ASCII bytes of é add nothing because the name already ends in
// '_'.
std::string safeMediaFileName(const std::string& name) {
    std::string safe;
    const size_t slash = name.find_last_of("/\\");
    const std::string_view base =
        slash == std::string::npos ? std::string_view(name) : std::string_view(name).substr(slash + 1);
    for (const char c : base) {
        // The ASCII test keeps isalnum from admitting bytes of 0x80 and above under a locale that
        // counts them as letters.
        const bool kept =
            std::isalnum(static_cast<unsigned char>(c)) != 0 && static_cast<unsigned char>(c) < 0x80;
        if (kept || c == '.' || c == '-')
            safe += c;
        else if (safe.empty() || safe.back() != '_')
            safe += '_';
    }
    // A leading dot would make a hidden file on many systems, so it becomes '_'.
    if (!safe.empty() && safe.front() == '.')
        safe.front() = '_';
    size_t dot = safe.rfind('.');
    // An "extension" longer than ten bytes with its dot is treated as part of the stem and may be
    // shortened like it.
    if (dot == std::string::npos || safe.size() - dot > 10)
        dot = safe.size();
    std::string stem = safe.substr(0, dot);
    const std::string extension = safe.substr(dot);
    // A stem made only of '_', '-' and '.' (or nothing) carries no name, so "media" takes its
    // place: ".png" and "é.png" both become "media.png".
    if (stem.find_first_not_of("_-.") == std::string::npos)
        stem = "media";
    // The extension is at most ten bytes, so at least ninety bytes of stem can remain.
    stem.resize(std::min(stem.size(), kMaxSafeNameBytes - extension.size()));
    return stem + extension;
}

// Resets every result of an earlier open, placements and written files included, so one object can
// read packages in turn.
bool AnkiPackage::open(byteArray bytes, const std::string& path, uint64_t maxUnpacked) {
    filePath = path;
    problem.clear();
    types.clear();
    decks.clear();
    notes.clear();
    cards.clear();
    revlog.clear();
    refusedNotes.clear();
    placed.clear();
    written.clear();
    // The container unpacks the archive within maxUnpacked bytes. Its error text becomes this
    // package's problem.
    if (!container.open(std::move(bytes), fileNameOf(path), maxUnpacked)) {
        problem = container.error();
        return false;
    }
    // The folder lives until open() returns. By then readDatabase has closed the connection, so
    // the copy and any files SQLite made beside it are removed with it.
    PrivateFolder folder;
    if (folder.path().empty()) {
        problem = fileNameOf(path) + ": no private folder for its collection can be made";
        return false;
    }
    const std::string copy = (folder.path() / "collection").string();
    {
        std::ofstream out(copy, std::ios::binary);
        out.write(reinterpret_cast<const char*>(container.collection().data()),
                  std::streamsize(container.collection().size()));
        if (!out.flush()) {
            problem = fileNameOf(path) + ": its collection cannot be unpacked into " + folder.path().string();
            return false;
        }
    }
    // The database is read from the copy on disk, because SQLite opens files by name.
    return readDatabase(copy);
}

bool AnkiPackage::readDatabase(const std::string& file) {
    const std::string name = fileNameOf(filePath);
    Database database;
    // Writable only so that a database in WAL mode can make the files it keeps beside itself; the
    // connection itself refuses every write.
    if (sqlite3_open_v2(file.c_str(), &database.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) !=
        SQLITE_OK) {
        // Also reached when the path is a symbolic link, which SQLITE_OPEN_NOFOLLOW refuses.
        problem = name + ": its collection cannot be opened";
        return false;
    }
    sqlite3* db = database.db;
    // The schema is the package's: nothing in it may run functions, triggers or views of its own.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // Registered before any query, since a query on a table declared with this collation fails
    // when it is unknown.
    sqlite3_create_collation_v2(db, "unicase", SQLITE_UTF8, nullptr, compareUnicase, nullptr);
    const auto damaged = [&] {
        problem = name + ": its collection cannot be read (" + sqlite3_errmsg(db) + ")";
        return false;
    };
    // From here on every statement that would write fails, although the file was opened
    // read-write.
    if (sqlite3_exec(db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr) != SQLITE_OK)
        return damaged();

    // The presence of a notetypes table marks the current schema. Without it, note types and decks
    // are read from the JSON of the col table.
    bool current = false;
    {
        Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'notetypes'");
        if (!tables.prepared())
            return damaged();
        current = tables.step();
        if (tables.failed())
            return damaged();
    }
    if (!readNoteTypesAndDecks(db, current))
        return false;

    // Maps a note type's id to its position in types, which is what each Note keeps.
    std::unordered_map<int64_t, size_t> typeIndex;
    for (size_t i = 0; i < types.size(); ++i)
        typeIndex.emplace(types[i].id, i);
    std::unordered_map<int64_t, size_t> noteIndex;
    {
        Statement rows(db, "SELECT id, mid, flds FROM notes ORDER BY id");
        if (!rows.prepared())
            return damaged();
        while (rows.step()) {
            const auto type = typeIndex.find(rows.integer(1));
            if (type == typeIndex.end()) {
                // Counts kept and refused notes together, so the number is the note's 1-based
                // place among all rows read.
                refusedNotes.push_back(name + ", note " +
                                       std::to_string(notes.size() + refusedNotes.size() + 1) +
                                       ": its note type is missing");
                continue;
            }
            noteIndex.emplace(rows.integer(0), notes.size());
            ++types[type->second].notes;
            notes.push_back({rows.integer(0), type->second, rows.text(2), -1});
        }
        if (rows.failed())
            return damaged();
    }
    {
        // Ordering by note and then by template puts each note's lowest template first. The deck
        // taken below is therefore that card's deck.
        Statement rows(db, "SELECT id, nid, did, ord FROM cards ORDER BY nid, ord, id");
        if (!rows.prepared())
            return damaged();
        while (rows.step()) {
            const auto note = noteIndex.find(rows.integer(1));
            if (note == noteIndex.end())
                continue;
            const int64_t ord = rows.integer(3);
            // Template numbers outside 0 to 1000 are stored as 1000. They are never 0 or 1, the
            // only ones reviews() uses.
            cards.push_back({rows.integer(0), note->second, ord < 0 || ord > 1000 ? 1000 : int(ord)});
            if (notes[note->second].deck < 0)
                notes[note->second].deck = rows.integer(2);
        }
        if (rows.failed())
            return damaged();
    }
    {
        Statement rows(db, "SELECT id, cid, ease, factor, time, type FROM revlog ORDER BY id");
        if (!rows.prepared())
            return damaged();
        while (rows.step()) {
            const int64_t ease = rows.integer(2);
            const int64_t type = rows.integer(5);
            // An answer outside 0 to 4 is stored as 0 and a kind outside 0 to 9 as 9. The history
            // leaves out answer 0, and none of the kinds it checks is 9.
            revlog.push_back({rows.integer(0), rows.integer(1), ease < 0 || ease > 4 ? 0 : int(ease),
                              rows.integer(3), rows.integer(4), type < 0 || type > 9 ? 9 : int(type)});
        }
        if (rows.failed())
            return damaged();
    }
    return true;
}

bool AnkiPackage::readNoteTypesAndDecks(sqlite3* db, bool current) {
    const std::string name = fileNameOf(filePath);
    const auto damaged = [&] {
        problem = name + ": its collection cannot be read (" + sqlite3_errmsg(db) + ")";
        return false;
    };
    if (current) {
        std::unordered_map<int64_t, size_t> index;
        {
            // The types are read ordered by id, as the legacy branch sorts them, so both schemas
            // give types the same order.
            Statement rows(db, "SELECT id, name, config FROM notetypes ORDER BY id");
            if (!rows.prepared())
                return damaged();
            while (rows.step()) {
                index.emplace(rows.integer(0), types.size());
                types.push_back({rows.integer(0), rows.text(1), {}, clozeConfig(rows.text(2)), 0});
            }
            if (rows.failed())
                return damaged();
        }
        {
            // Ordering by position within each type gives the fields their order. Fields of an
            // unknown type are dropped.
            Statement rows(db, "SELECT ntid, name FROM fields ORDER BY ntid, ord");
            if (!rows.prepared())
                return damaged();
            while (rows.step())
                if (const auto type = index.find(rows.integer(0)); type != index.end())
                    types[type->second].fields.push_back(rows.text(1));
            if (rows.failed())
                return damaged();
        }
        Statement rows(db, "SELECT id, name FROM decks");
        if (!rows.prepared())
            return damaged();
        while (rows.step())
            decks[rows.integer(0)] = rows.text(1);
        // damaged() returns false, so a failed read gives false with problem set.
        return !rows.failed() || damaged();
    }

    // The legacy schema keeps the note types and the decks as JSON objects in the one row of col,
    // keyed by id as text.
    Statement rows(db, "SELECT models, decks FROM col");
    if (!rows.prepared())
        return damaged();
    // An empty col table is not a read error, but with no note types nothing can be imported.
    if (!rows.step()) {
        if (rows.failed())
            return damaged();
        problem = name + ": its collection holds no note types";
        return false;
    }
    // Text that is not a JSON object gives an empty object, and so no note types or decks rather
    // than an error.
    const auto json = [](const std::string& text) {
        return QJsonDocument::fromJson(QByteArray(text.data(), qsizetype(text.size()))).object();
    };
    const QJsonObject models = json(rows.text(0));
    for (auto it = models.begin(); it != models.end(); ++it) {
        const QJsonObject model = it.value().toObject();
        AnkiNoteType type;
        type.id = it.key().toLongLong();
        type.name = model.value("name").toString().toStdString();
        type.cloze = model.value("type").toInt() == 1;
        QJsonArray fields = model.value("flds").toArray();
        std::vector<std::pair<int, std::string>> ordered;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QJsonObject field = fields.at(i).toObject();
            // A field without "ord" takes its position in the array.
            ordered.emplace_back(field.value("ord").toInt(int(i)),
                                 field.value("name").toString().toStdString());
        }
        // The stable sort keeps equal "ord" values in their array order.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [ord, fieldName] : ordered)
            type.fields.push_back(std::move(fieldName));
        types.push_back(std::move(type));
    }
    std::sort(types.begin(), types.end(),
              [](const AnkiNoteType& a, const AnkiNoteType& b) { return a.id < b.id; });
    const QJsonObject deckObjects = json(rows.text(1));
    for (auto it = deckObjects.begin(); it != deckObjects.end(); ++it)
        decks[it.key().toLongLong()] = it.value().toObject().value("name").toString().toStdString();
    return true;
}

// Works only from what open() loaded. Calling it again with another choice of fields gives a new
// import without touching the package.
AnkiImport AnkiPackage::read(const AnkiFieldChoice& choice) const {
    AnkiImport imported;
    ImportedList& list = imported.list;
    list.fileName = fileNameOf(filePath);
    list.itemName = "note";
    list.refused = container.refusedMedia();
    list.refused.insert(list.refused.end(), refusedNotes.begin(), refusedNotes.end());
    // The lessons in the order of their names, as the decks are listed.
    std::map<std::string, std::pair<ImportedLesson, std::vector<AnkiPairOrigin>>> lessons;
    // Every note read becomes at most one pair. Its index i is the note's place in notes, and the
    // origin keeps it for reviews().
    for (size_t i = 0; i < notes.size(); ++i) {
        const Note& note = notes[i];
        const AnkiNoteType& type = types[note.type];
        const std::string where = list.fileName + ", note " + std::to_string(i + 1) + ": ";
        if (type.cloze) {
            ++imported.skippedCloze;
            continue;
        }
        const std::vector<std::string_view> fields = splitFields(note.fields);
        const auto chosen = choice.find(type.id);
        // A type missing from the choice uses its first and second fields.
        const auto [first, second] = chosen == choice.end() ? std::pair{0, 1} : chosen->second;
        // Refuses a choice naming a field the note lacks, a negative position, or the same field
        // twice. The message counts fields from 1.
        if (first < 0 || second < 0 || size_t(std::max(first, second)) >= fields.size() || first == second) {
            list.refused.push_back(where +
                                   (fields.size() < 2
                                        ? std::string("it has fewer than two fields")
                                        : "it has no field " + std::to_string(std::max(first, second) + 1)));
            continue;
        }
        // Checked on all the note's fields, so bad text in a field that is not chosen refuses the
        // note too.
        if (std::string bad = encodingProblem(note.fields); !bad.empty()) {
            list.refused.push_back(where + "its text " + bad);
            continue;
        }
        const CleanField side1 = cleanField(fields[size_t(first)]);
        const CleanField side2 = cleanField(fields[size_t(second)]);
        // The emptiness is judged after sound markers and HTML are removed, so a side that holds
        // only a recording counts as empty.
        if (side1.text.empty() || side2.text.empty()) {
            ++list.skippedEmpty;
            continue;
        }
        const auto deck = decks.find(note.deck);
        std::string lessonName = deck == decks.end() ? std::string() : lessonNameOfDeck(deck->second);
        if (lessonName.empty())
            lessonName = list.fileName;
        // A std::map keeps the lessons ordered by name byte by byte. Notes of one deck go into one
        // lesson in note order.
        auto& [lesson, origins] = lessons[lessonName];
        if (lesson.name.empty())
            lesson.name = lesson.title = lessonName;
        ImportedPair pair;
        pair.word1 = side1.text;
        pair.word2 = side2.text;
        // Capped so that the row number fits an int even for an unlikely number of notes.
        pair.row = int(std::min<size_t>(i + 1, size_t(INT32_MAX)));
        lesson.pairs.push_back(std::move(pair));
        AnkiPairOrigin origin;
        origin.note = i;
        // Each side's first sound and first picture name looks up its position among the package's
        // media. That position is later read by placeMedia.
        origin.sounds = {container.mediaNamed(side1.sound), container.mediaNamed(side2.sound)};
        origin.pictures = {container.mediaNamed(side1.picture), container.mediaNamed(side2.picture)};
        origins.push_back(std::move(origin));
    }
    for (auto& [lessonName, content] : lessons) {
        list.lessons.push_back(std::move(content.first));
        imported.origins.push_back(std::move(content.second));
    }
    return imported;
}

// Places each media file at most once per folder and reuses the result for later pairs that name
// it.
bool AnkiPackage::placeMedia(AnkiImport& imported, const std::string& folder, std::string& why) {
    std::error_code error;
    // A failure to create the folder is not reported here; it shows up as the first write that
    // fails.
    fs::create_directories(folder, error);
    const auto place = [&](size_t media) -> std::optional<std::string> {
        // An earlier placement is reused only while its file still exists in this folder,
        // otherwise the media is placed again.
        if (const auto done = placed.find(media);
            done != placed.end() && fs::exists(fs::path(folder) / done->second))
            return done->second;
        byteArray bytes;
        if (!container.readMedia(media, bytes, why))
            return std::nullopt;
        const std::string safe = safeMediaFileName(container.media()[media].name);
        const size_t dot = safe.rfind('.');
        const std::string stem = dot == std::string::npos ? safe : safe.substr(0, dot);
        const std::string extension = dot == std::string::npos ? "" : safe.substr(dot);
        // Tries the safe name and then numbered names: when "cat.png" holds other content, the
        // next try is "cat-2.png", then "cat-3.png", up to 9999.
        for (int n = 1; n < 10000; ++n) {
            const std::string fileName = n == 1 ? safe : stem + "-" + std::to_string(n) + extension;
            const std::string path = (fs::path(folder) / fileName).string();
            // Symbolic links are checked apart from exists(), which follows them, so that a
            // dangling link also counts as taken.
            if (fs::exists(path, error) || fs::is_symlink(path, error)) {
                // A regular file with the same bytes is reused. It is not added to written, since
                // this call did not make it.
                if (!fs::is_symlink(path, error) && sameBytes(path, bytes))
                    return placed[media] = fileName;
                continue;
            }
            if (!WriteFileBytes(path, bytes, false)) {
                why = path + ": cannot write the file";
                return std::nullopt;
            }
            // Only files written here are listed, so writtenMedia() names just those.
            written.push_back(path);
            return placed[media] = fileName;
        }
        why = folder + ": no free name for " + safe;
        return std::nullopt;
    };
    // origins has the same shape as the lessons' pairs, which is why the same indices address
    // both.
    for (size_t l = 0; l < imported.list.lessons.size(); ++l) {
        std::vector<ImportedPair>& pairs = imported.list.lessons[l].pairs;
        for (size_t p = 0; p < pairs.size(); ++p) {
            AnkiPairOrigin& origin = imported.origins[l][p];
            std::string* sounds[] = {&pairs[p].sound1, &pairs[p].sound2};
            std::string* pictures[] = {&pairs[p].picture1, &pairs[p].picture2};
            for (size_t side = 0; side < 2; ++side) {
                if (origin.sounds[side]) {
                    const std::optional<std::string> file = place(*origin.sounds[side]);
                    if (!file)
                        return false;
                    *sounds[side] = (fs::path(folder) / *file).string();
                }
                if (origin.pictures[side]) {
                    const std::optional<std::string> file = place(*origin.pictures[side]);
                    if (!file)
                        return false;
                    // The bare file name is kept in the origin, while the pair receives the full
                    // path.
                    origin.pictureFiles[side] = *file;
                    *pictures[side] = (fs::path(folder) / *file).string();
                }
            }
        }
    }
    return true;
}

// Turns each review row into a log line for the pair its note became. The rows keep the id order
// they were read in, so the lines come in time order.
std::vector<TLogLine> AnkiPackage::reviews(const AnkiImport& imported, const ImportSummary& summary,
                                           const ApplyOptions& options) const {
    struct Target {
        int lesson = 0;
        const ImportedPair* pair = nullptr;
    };
    // The pair each imported note went into, and the lesson that holds it.
    std::unordered_map<size_t, Target> byNote;
    for (size_t l = 0; l < imported.list.lessons.size() && l < summary.lessons.size(); ++l) {
        // The second member of each summary entry is the lesson the list's lesson went into. 0
        // falls back to options.intoLesson, and a result of 0 or less means its pairs are not
        // imported.
        int lesson = summary.lessons[l].second;
        if (lesson == 0)
            lesson = options.intoLesson;
        if (lesson <= 0)
            continue;
        const std::vector<ImportedPair>& pairs = imported.list.lessons[l].pairs;
        for (size_t p = 0; p < pairs.size(); ++p)
            byNote[imported.origins[l][p].note] = {lesson, &pairs[p]};
    }
    std::unordered_map<int64_t, const Card*> cardById;
    // Only the first two templates map to a direction. The cards of other templates, and of notes
    // that made no pair, bring no history.
    for (const Card& card : cards)
        if (card.ord <= 1 && byNote.contains(card.note))
            cardById.emplace(card.id, &card);

    // A reset forgets what came before it: only the rows after a card's last reset count.
    std::unordered_map<int64_t, int64_t> lastReset;
    // Rows are in id order, so the last reset seen is the latest one of its card.
    for (const Review& row : revlog)
        if (row.type == kRevlogManual && row.factor == 0 && cardById.contains(row.card))
            lastReset[row.card] = row.id;

    std::vector<TLogLine> lines;
    lines.reserve(revlog.size());
    ReviewTimes times;
    for (const Review& row : revlog) {
        const auto card = cardById.find(row.card);
        // Keeps answers 1 to 4 of learning, review and relearning rows, and of filtered-deck rows
        // whose factor is not 0. It also requires an id that ReviewTimes can turn into a time
        // text, from 1970 to the end of 9999.
        if (card == cardById.end() || row.ease < 1 || row.ease > 4 || row.type == kRevlogManual ||
            row.type == kRevlogRescheduled || (row.type == kRevlogFiltered && row.factor == 0) ||
            row.id < 0 || row.id > kLatestMillis)
            continue;
        // Rows before the card's last reset are dropped. The reset row itself is already excluded
        // as manual.
        if (const auto reset = lastReset.find(row.card); reset != lastReset.end() && row.id < reset->second)
            continue;
        const Target& target = byNote.at(card->second->note);
        TLogLine line;
        // Row ids are milliseconds since 1970, so an id of 1700000000123 gives the second
        // 1700000000.
        line.time = times.text(row.id / 1000);
        line.lesson = target.lesson;
        const bool firstShown = card->second->ord == 0;
        // Template 0 asks from field one and gives direction 1, template 1 gives 2, and swapping
        // reverses both the direction and the words.
        line.direction = firstShown != options.swap ? 1 : 2;
        line.word1 = options.swap ? target.pair->word2 : target.pair->word1;
        line.word2 = options.swap ? target.pair->word1 : target.pair->word2;
        line.grade = row.ease;
        // A duration of 12500 ms gives 12.5 seconds. Anything above a day is cut to 86400 seconds,
        // and a negative one to 0.
        line.seconds = double(std::clamp<int64_t>(row.millis, 0, 24 * 3600 * 1000)) / 1000.0;
        lines.push_back(std::move(line));
    }
    return lines;
}

// Builds a set of the reviews already in the log, then adds each new line whose key is not yet
// there. Lines repeated within lines are therefore added once too.
bool addToReviewLog(const std::string& logPath, const std::vector<TLogLine>& lines, size_t& added,
                    std::string& why) {
    added = 0;
    byteArray present;
    std::error_code error;
    // A missing log is read as empty. A log that exists but cannot be read stops here with why set
    // by ReadWholeFile.
    if (fs::exists(logPath, error) && !ReadWholeFile(logPath, present, why))
        return false;
    const std::string held(present.begin(), present.end());
    using Review = std::tuple<std::string_view, int, std::string_view, std::string_view, int>;
    const auto keyOf = [](const TLogLine& line) {
        return Review{line.time, line.direction, line.word1, line.word2, line.grade};
    };
    // Only lines of the review kind take part in the comparison. Other lines of the log are kept
    // by the merge below.
    const std::vector<TLogLine> heldLines = ReviewLog::ReadContent(held);
    std::set<Review> known;
    for (const TLogLine& line : heldLines)
        if (line.kind == TLogLine::Review)
            known.insert(keyOf(line));
    std::string fresh;
    for (const TLogLine& line : lines)
        if (known.insert(keyOf(line)).second) {
            fresh += ReviewLog::Format(line);
            fresh += '\n';
            ++added;
        }
    // With nothing new the file is not written, and a missing log is not created.
    if (added == 0)
        return true;
    // An empty log simply takes the new lines, otherwise they are merged into what it held.
    const std::string merged = held.empty() ? fresh : ReviewLog::Merge(held, fresh);
    if (!WriteFileBytes(logPath, byteArray(merged.begin(), merged.end()), true)) {
        why = logPath + ": cannot write the review log";
        // added goes back to 0 on failure, so the caller never counts lines that did not reach the
        // file.
        added = 0;
        return false;
    }
    return true;
}
