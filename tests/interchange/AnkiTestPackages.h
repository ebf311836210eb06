// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small deck packages of a flashcard program, made by the tests themselves in the legacy form
// (plain SQLite, JSON note types and media list) and the current one (zstd, protobuf, note-type
// tables whose names use the "unicase" collation, the database in WAL mode).

#include "Vector.h"

#include <sqlite3.h>
#include <zip.h>
#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ankitest {

// A note type as both forms write it: `id` keys it in the legacy JSON or the notetypes table,
// `fields` are stored in order with their index as ord, and `cloze` picks the type value 1 in
// legacy JSON or a non-empty config blob in the current form.
struct NoteType {
    int64_t id = 0;
    std::string name;
    std::vector<std::string> fields;
    bool cloze = false;
};

// `type` is written unchanged into the notes table's mid column, so it has to match a NoteType's
// id for the note to have a type.
struct Note {
    int64_t id = 0;
    int64_t type = 0;
    // The fields; joined with U+001F as the database holds them.
    std::vector<std::string> fields;
};

// A card row: `note`, `deck` and `ord` become the nid, did and ord columns, and every scheduling
// column is written as 0.
struct Card {
    int64_t id = 0;
    int64_t note = 0;
    int64_t deck = 0;
    int ord = 0;
};

// A review-log row: `millis` fills the time column, `ease`, `factor` and `type` go to the columns
// of those names, and the rest are written as 0.
struct Review {
    int64_t id = 0;
    int64_t card = 0;
    int ease = 0;
    int64_t factor = 0;
    int64_t millis = 0;
    int type = 0;
};

// One archive member: `name` is its path inside the zip and `bytes` its content; writeZip stores
// it uncompressed unless `deflate` is set.
struct Entry {
    std::string name;
    std::string bytes;
    // Deflated in the archive, as a zip bomb is.
    bool deflate = false;
};

// Encodes `value` as a base-128 varint, seven low bits per byte with the high bit set while more
// bytes follow. For example, 300 gives 0xAC then 0x02, and any value below 128 gives a single
// byte.
inline std::string varint(uint64_t value) {
    std::string out;
    while (value >= 0x80) {
        out += char((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += char(value);
    return out;
}

// Encodes a length-delimited protobuf field: the key is the field number shifted left by three
// with wire type 2, then the length as a varint, then the bytes. Field 1 with "ab" gives 0x0A 0x02
// 'a' 'b'.
inline std::string protoBytes(uint32_t field, const std::string& bytes) {
    return varint(uint64_t(field) << 3 | 2) + varint(bytes.size()) + bytes;
}

// zstd frames without their content size, as the program that makes packages writes them.
inline std::string zstdPacked(const std::string& data) {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    // Leaves the decompressed size out of the frame header, so a reader cannot take the size from
    // the header.
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 0);
    // The buffer starts at zstd's worst-case compressed size so one ZSTD_compress2 call fits, and
    // is then cut to the real size; on a zstd error the result is an empty string.
    std::string out(ZSTD_compressBound(data.size()), '\0');
    const size_t size = ZSTD_compress2(context, out.data(), out.size(), data.data(), data.size());
    ZSTD_freeCCtx(context);
    out.resize(ZSTD_isError(size) ? 0 : size);
    return out;
}

// Collation callback for "unicase": it compares ASCII letters without regard to case over the
// shorter length, then orders the shorter string first. "abc" against "ABCD" ties on three bytes
// and returns 3 - 4 = -1.
inline int compareUnicase(void*, int n1, const void* a, int n2, const void* b) {
    const int order =
        sqlite3_strnicmp(static_cast<const char*>(a), static_cast<const char*>(b), std::min(n1, n2));
    return order != 0 ? order : n1 - n2;
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Joins fields with U+001F between them: {"a", "b"} gives "a", 0x1F, "b"; one field gives itself,
// and no fields give an empty string.
inline std::string joined(const std::vector<std::string>& fields) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i)
        out += (i > 0 ? "\x1f" : "") + fields[i];
    return out;
}

inline std::string jsonText(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\x1f') {
            out += "\\u001f";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Describes one package in memory. write() turns it into a zip whose entries follow `form`,
// building each SQLite collection through database() and the archive through writeZip().
class Package {
public:
    // 3: the current form; 2 or 1: legacy ("collection.anki21" or "collection.anki2").
    int form = 2;
    std::vector<NoteType> types;
    // Deck names by id; the map iterates in id order, so deck rows and JSON keys come out sorted
    // by id.
    std::map<int64_t, std::string> decks;
    std::vector<Note> notes;
    std::vector<Card> cards;
    std::vector<Review> reviews;
    // Media files by their names, in order: the entry of each is its position.
    std::vector<std::pair<std::string, std::string>> media;
    // Entries added as they are, after the package's own.
    std::vector<Entry> extra;
    // The "meta" entry's form when it differs from `form` (a newer one).
    std::optional<int> metaForm;
    // When false, write() adds no collection entry of either form, leaving only the meta, media
    // and extra entries.
    bool withCollection = true;

    // The collection's SQLite file.
    std::string database(const std::filesystem::path& scratch, bool current) const {
        // The two forms use different file names, so write() can build the current collection and
        // the legacy dummy in the same scratch folder. Any file left from an earlier call is
        // removed, so each database starts empty.
        const std::filesystem::path file =
            scratch / (current ? "collection-current.db" : "collection-legacy.db");
        std::filesystem::remove(file);
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        // Registered before the schema script runs, since the current form's name columns and its
        // unique deck-name index are declared with this collation.
        sqlite3_create_collation(db, "unicase", SQLITE_UTF8, nullptr, compareUnicase);
        std::string sql =
            "CREATE TABLE col (id integer primary key, crt integer, mod integer, scm integer, ver integer, "
            "dty integer, usn integer, ls integer, conf text, models text, decks text, dconf text, tags "
            "text);"
            "CREATE TABLE notes (id integer primary key, guid text, mid integer, mod integer, usn integer, "
            "tags text, flds text, sfld integer, csum integer, flags integer, data text);"
            "CREATE TABLE cards (id integer primary key, nid integer, did integer, ord integer, mod integer, "
            "usn integer, type integer, queue integer, due integer, ivl integer, factor integer, reps "
            "integer, "
            "lapses integer, left integer, odue integer, odid integer, flags integer, data text);"
            "CREATE TABLE revlog (id integer primary key, cid integer, usn integer, ease integer, ivl "
            "integer, "
            "lastIvl integer, factor integer, time integer, type integer);";
        // The journal mode is switched in this script, before the BEGIN below, because SQLite does
        // not change into WAL inside a transaction. The mode then stays recorded in the file.
        if (current)
            sql += "PRAGMA journal_mode = WAL;"
                   "CREATE TABLE notetypes (id integer primary key, name text not null collate unicase, "
                   "mtime_secs integer, usn integer, config blob not null);"
                   "CREATE TABLE fields (ntid integer not null, ord integer not null, name text not null "
                   "collate unicase, config blob not null, primary key (ntid, ord)) without rowid;"
                   "CREATE TABLE templates (ntid integer not null, ord integer not null, name text not null "
                   "collate unicase, mtime_secs integer, usn integer, config blob not null, "
                   "primary key (ntid, ord)) without rowid;"
                   "CREATE TABLE decks (id integer primary key, name text not null collate unicase, "
                   "mtime_secs integer, usn integer, common blob, kind blob);"
                   "CREATE UNIQUE INDEX idx_decks_name ON decks (name);";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        // Prepares and runs one statement, binding each string in turn to its ? placeholder as a
        // blob. SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries passed in need not
        // outlive the call. The values are stored with blob type whatever the column's declared
        // type.
        const auto run = [db](const std::string& statement, const std::vector<std::string>& texts) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, statement.c_str(), -1, &s, nullptr);
            for (size_t i = 0; i < texts.size(); ++i)
                sqlite3_bind_blob(s, int(i + 1), texts[i].data(), int(texts[i].size()), SQLITE_TRANSIENT);
            sqlite3_step(s);
            sqlite3_finalize(s);
        };
        // Every insert runs inside this single transaction.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        if (current) {
            // The current form's col row holds only fixed values, because note types and decks
            // live in their own tables.
            run("INSERT INTO col VALUES (1, 0, 0, 0, 18, 0, 0, 0, '', '', '', '', '')", {});
            for (const NoteType& type : types) {
                // Cloze types get a config holding protobuf field 1 as a varint equal to 1, the
                // bytes 0x08 0x01; other types get an empty blob.
                const std::string config = type.cloze ? varint(1 << 3) + varint(1) : std::string();
                run("INSERT INTO notetypes VALUES (" + std::to_string(type.id) + ", ?, 0, 0, ?)",
                    {type.name, config});
                // Each field becomes a row keyed by the type id and its position, and the position
                // serves as its ord.
                for (size_t i = 0; i < type.fields.size(); ++i)
                    run("INSERT INTO fields VALUES (" + std::to_string(type.id) + ", " + std::to_string(i) +
                            ", ?, '')",
                        {type.fields[i]});
            }
            for (const auto& [id, name] : decks)
                run("INSERT INTO decks VALUES (" + std::to_string(id) + ", ?, 0, 0, '', '')", {name});
        } else {
            // The legacy collection keeps note types and decks as JSON objects in the col row,
            // keyed by the id as a string. A comma goes before each object once the text is longer
            // than the opening brace. A type {5, "Basic", {"Front"}, false} gives {"5": {"id": 5,
            // "name": "Basic", "type": 0, "tmpls": [], "flds": [{"name": "Front", "ord": 0}]}}.
            std::string models = "{";
            for (const NoteType& type : types) {
                if (models.size() > 1)
                    models += ",";
                models += "\"" + std::to_string(type.id) + "\": {\"id\": " + std::to_string(type.id) +
                          ", \"name\": " + jsonText(type.name) + ", \"type\": " + (type.cloze ? "1" : "0") +
                          ", \"tmpls\": [], \"flds\": [";
                for (size_t i = 0; i < type.fields.size(); ++i)
                    models += std::string(i > 0 ? ", " : "") + "{\"name\": " + jsonText(type.fields[i]) +
                              ", \"ord\": " + std::to_string(i) + "}";
                models += "]}";
            }
            models += "}";
            // Decks follow the same keyed layout, each object holding only its id and name.
            std::string deckJson = "{";
            for (const auto& [id, name] : decks) {
                if (deckJson.size() > 1)
                    deckJson += ",";
                deckJson += "\"" + std::to_string(id) + "\": {\"id\": " + std::to_string(id) +
                            ", \"name\": " + jsonText(name) + "}";
            }
            deckJson += "}";
            run("INSERT INTO col VALUES (1, 0, 0, 0, 11, 0, 0, 0, '{}', ?, ?, '{}', '{}')",
                {models, deckJson});
        }
        // Notes, cards and reviews are written the same way in both forms; every note gets the
        // guid 'g' and its fields joined by U+001F.
        for (const Note& note : notes)
            run("INSERT INTO notes VALUES (" + std::to_string(note.id) + ", 'g', " +
                    std::to_string(note.type) + ", 0, 0, '', ?, 0, 0, 0, '')",
                {joined(note.fields)});
        for (const Card& card : cards)
            run("INSERT INTO cards VALUES (" + std::to_string(card.id) + ", " + std::to_string(card.note) +
                    ", " + std::to_string(card.deck) + ", " + std::to_string(card.ord) +
                    ", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '')",
                {});
        for (const Review& r : reviews)
            run("INSERT INTO revlog VALUES (" + std::to_string(r.id) + ", " + std::to_string(r.card) +
                    ", 0, " + std::to_string(r.ease) + ", 0, 0, " + std::to_string(r.factor) + ", " +
                    std::to_string(r.millis) + ", " + std::to_string(r.type) + ")",
                {});
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        // In WAL mode, closing the only connection checkpoints the log into the main file, so the
        // bytes read here hold every row.
        return readFile(file);
    }

    // Writes the package to `path`; its scratch files go beside it.
    void write(const std::string& path) const {
        // When `path` has no folder the parent path is empty, and the scratch databases land in
        // the working directory.
        const std::filesystem::path scratch = std::filesystem::path(path).parent_path();
        std::vector<Entry> entries;
        // The meta entry is protobuf field 1 as a varint holding metaForm, or else form; form 3
        // gives 0x08 0x03. Legacy packages get one only when metaForm is set.
        if (form >= 3 || metaForm)
            entries.push_back({"meta", varint(1 << 3) + varint(uint64_t(metaForm.value_or(form)))});
        if (withCollection) {
            if (form >= 3) {
                // The current collection goes in zstd-compressed, and beside it a legacy
                // collection built from a separate one-note package.
                entries.push_back({"collection.anki21b", zstdPacked(database(scratch, true))});
                // The dummy that older programs show: a note of its own, to be passed over.
                Package dummy;
                dummy.types = {{1, "Basic", {"Front", "Back"}, false}};
                dummy.decks = {{1, "Default"}};
                dummy.notes = {{1, 1, {"Please update to the latest version", "-"}}};
                dummy.cards = {{1, 1, 1, 0}};
                // The dummy goes in uncompressed as collection.anki2. It is built in the legacy
                // scratch file, while the current collection used the other file name.
                entries.push_back({"collection.anki2", dummy.database(scratch, false)});
            } else {
                // Form 2 names the legacy file collection.anki21, and any other legacy form names
                // it collection.anki2.
                entries.push_back(
                    {form == 2 ? "collection.anki21" : "collection.anki2", database(scratch, false)});
            }
        }
        if (form >= 3) {
            std::string list;
            // Each media file becomes a nested message: outer field 1 wraps field 1 with the name
            // and field 2 with the byte count as a varint. The list and every file are
            // zstd-compressed, and file i is stored under the entry name "i".
            for (const auto& [name, bytes] : media)
                list += protoBytes(1, protoBytes(1, name) + varint(2 << 3) + varint(bytes.size()));
            entries.push_back({"media", zstdPacked(list)});
            for (size_t i = 0; i < media.size(); ++i)
                entries.push_back({std::to_string(i), zstdPacked(media[i].second)});
        } else {
            // The legacy list is JSON mapping each index to a name, e.g. {"0": "a.wav", "1":
            // "b.png"}, and the files go in under those indices with no zstd compression.
            std::string list = "{";
            for (size_t i = 0; i < media.size(); ++i)
                list += std::string(i > 0 ? ", " : "") + "\"" + std::to_string(i) +
                        "\": " + jsonText(media[i].first);
            entries.push_back({"media", list + "}"});
            for (size_t i = 0; i < media.size(); ++i)
                entries.push_back({std::to_string(i), media[i].second});
        }
        // Extra entries come last; with ZIP_FL_OVERWRITE, one whose name matches an earlier entry
        // replaces it.
        entries.insert(entries.end(), extra.begin(), extra.end());
        writeZip(path, entries);
    }

    // Writes every entry to a new archive at `path`, replacing any file already there.
    static void writeZip(const std::string& path, const std::vector<Entry>& entries) {
        std::filesystem::remove(path);
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        // Each entry's bytes are copied into a deque, whose elements keep their addresses as more
        // are pushed. libzip reads these buffers only at zip_close and, with freep 0, does not
        // free them, so they must live until then.
        std::deque<std::string> held;
        for (const Entry& entry : entries) {
            held.push_back(entry.bytes);
            zip_source_t* source = zip_source_buffer(archive, held.back().data(), held.back().size(), 0);
            const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_OVERWRITE);
            // Level 9 matters only for deflated entries; stored entries are written without
            // compression.
            zip_set_file_compression(archive, zip_uint64_t(index),
                                     entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9);
        }
        zip_close(archive);
    }
};

} // namespace ankitest
