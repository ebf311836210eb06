// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnkiContainer.h"

#include "ImportedList.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <zip.h>
#include <zstd.h>

#include <algorithm>
#include <array>

namespace {

// The package form this program reads up to; a later one may store anything differently.
constexpr int kNewestForm = 3;
// Each zip entry is read through a buffer of this size.
constexpr size_t kChunk = 64 * 1024;

std::string megabytes(uint64_t bytes) {
    // Rounds up to whole mebibytes: 1 byte gives "1 MB", kAnkiMaxUnpacked gives "2048 MB".
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Why a media name cannot be a file's name in a folder of ours; empty when it can be made one.
// The names are the notes' own and must match them exactly, so a name that reaches out of its
// folder is refused rather than bent into another.
std::string mediaNameProblem(const std::string& name) {
    if (name.empty())
        return "an empty name";
    if (name == "." || name == "..")
        return "the name \"" + name + "\", which names a folder";
    // Checked before the per-byte loop, so the index handed to describeCharacter lies in text that
    // is itself well encoded.
    if (std::string problem = encodingProblem(name); !problem.empty())
        return "a name that " + problem;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '/' || c == '\\')
            return "the name \"" + name + "\", which leads into another folder";
        if (c < 0x20 || c == 0x7F)
            return "a name holding " + describeCharacter(name, i);
    }
    return {};
}

} // namespace

// Each byte gives seven bits, low group first: 0x96 0x01 is 0x16 | (1 << 7) = 150. At most ten
// bytes are taken. Running out of data, or a tenth byte that still has its high bit set, marks the
// message damaged.
bool ProtoReader::varint(uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (pos >= data.size()) {
            broken = true;
            return false;
        }
        const auto byte = static_cast<unsigned char>(data[pos++]);
        value |= uint64_t(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return true;
    }
    broken = true;
    return false;
}

bool ProtoReader::bytes(std::string_view& value) {
    uint64_t length = 0;
    if (!varint(length))
        return false;
    // The length is compared with what remains rather than added to pos, so a huge length cannot
    // wrap. pos never passes data.size(), so the subtraction cannot underflow.
    if (length > data.size() - pos) {
        broken = true;
        return false;
    }
    value = data.substr(pos, size_t(length));
    pos += size_t(length);
    return true;
}

// Wire type 1 is a fixed 8-byte value and 5 a fixed 4-byte one. Types 3 and 4 (groups) and the
// unused 6 and 7 all mark the message damaged.
bool ProtoReader::skip(uint32_t wireType) {
    uint64_t ignored = 0;
    std::string_view part;
    switch (wireType) {
    case 0:
        return varint(ignored);
    case 2:
        return bytes(part);
    case 1:
    case 5: {
        const size_t width = wireType == 1 ? 8 : 4;
        if (data.size() - pos < width) {
            broken = true;
            return false;
        }
        pos += width;
        return true;
    }
    default:
        // Groups belong to an old protobuf form that no package uses.
        broken = true;
        return false;
    }
}

bool ProtoReader::next(uint32_t& field, uint32_t& wireType) {
    // Reaching the end returns false without marking damage, so callers tell a clean end from a
    // broken one by damaged().
    if (broken || pos >= data.size())
        return false;
    uint64_t key = 0;
    if (!varint(key))
        return false;
    field = uint32_t(key >> 3);
    wireType = uint32_t(key & 7);
    // The key 0x08 gives field 1, wire type 0. Field 0 is not allowed, and a key beyond 32 bits
    // would not fit the field number.
    if (field == 0 || key >> 32 != 0) {
        broken = true;
        return false;
    }
    return true;
}

// out.size() never exceeds room, because a piece that would pass it is refused first. So room -
// out.size() never wraps, and at most room bytes come out.
bool unzstd(std::string_view data, byteArray& out, uint64_t room, std::string& problem) {
    std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context(ZSTD_createDCtx(), ZSTD_freeDCtx);
    if (!context) {
        problem = "no memory to unpack it";
        return false;
    }
    out.clear();
    ZSTD_inBuffer in{data.data(), data.size(), 0};
    std::vector<uint8_t> chunk(ZSTD_DStreamOutSize());
    size_t pending = 0;
    for (;;) {
        ZSTD_outBuffer piece{chunk.data(), chunk.size(), 0};
        pending = ZSTD_decompressStream(context.get(), &piece, &in);
        if (ZSTD_isError(pending)) {
            problem = std::string("its zstd data is damaged (") + ZSTD_getErrorName(pending) + ")";
            return false;
        }
        if (piece.pos > room - out.size()) {
            problem = "it unpacks to more than " + megabytes(room);
            return false;
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + long(piece.pos));
        // With all input in, a piece not filled up means the decoder holds nothing back.
        if (in.pos == in.size && piece.pos < piece.size)
            break;
    }
    // A nonzero hint from the last call means a frame was left unfinished.
    if (pending != 0) {
        problem = "its zstd data ends early";
        return false;
    }
    return true;
}

// The zip source reads the bytes in place, so they live beside the handle. Keeping both on the
// heap keeps their address fixed when the container is moved. zip_discard closes the archive
// without writing anything back.
struct AnkiContainer::Archive {
    byteArray bytes;
    zip_t* zip = nullptr;
    ~Archive() {
        if (zip != nullptr)
            zip_discard(zip);
    }
};

AnkiContainer::AnkiContainer() = default;
AnkiContainer::~AnkiContainer() = default;
AnkiContainer::AnkiContainer(AnkiContainer&&) noexcept = default;
AnkiContainer& AnkiContainer::operator=(AnkiContainer&&) noexcept = default;

// Messages carry the package's name. Dropping the archive makes a later readMedia answer "no such
// media file"; refused and packageForm are left as they are.
bool AnkiContainer::fail(const std::string& why) {
    problem = name + ": " + why;
    archive.reset();
    database.clear();
    mediaFiles.clear();
    mediaIndex.clear();
    return false;
}

// Names are matched as raw bytes. Every entry read here draws on the one shared room, so all reads
// of a package count against a single limit.
bool AnkiContainer::readEntry(const std::string& entry, byteArray& out, std::string& why) {
    out.clear();
    const zip_int64_t index = zip_name_locate(archive->zip, entry.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) {
        why = "it holds no entry \"" + entry + "\"";
        return false;
    }
    zip_file_t* file = zip_fopen_index(archive->zip, zip_uint64_t(index), 0);
    if (file == nullptr) {
        why = "its entry \"" + entry + "\" cannot be read (" + zip_strerror(archive->zip) + ")";
        return false;
    }
    std::array<uint8_t, kChunk> chunk{};
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk.data(), chunk.size());
        if (n < 0) {
            why = "its entry \"" + entry + "\" is damaged (" + zip_file_strerror(file) + ")";
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (uint64_t(n) > room) {
            why = "it unpacks to more than a package may hold";
            ok = false;
            break;
        }
        room -= uint64_t(n);
        out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    }
    // Reached on every path out of the loop, so the entry is closed on errors too.
    zip_fclose(file);
    return ok;
}

// Every field is reset first, so a container can be opened again with another package.
bool AnkiContainer::open(byteArray bytes, const std::string& fileName, uint64_t maxUnpacked) {
    name = fileName;
    problem.clear();
    refused.clear();
    packageForm = 0;
    room = maxUnpacked;
    archive = std::make_unique<Archive>();
    archive->bytes = std::move(bytes);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive->bytes.data(), archive->bytes.size(), 0, &error);
    if (source != nullptr) {
        archive->zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        // On failure libzip leaves the source with the caller, so it is freed here; on success the
        // archive owns it.
        if (archive->zip == nullptr)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    if (archive->zip == nullptr)
        return fail("this is no deck package (no zip archive)");

    // The sizes the archive declares already tell of most bombs; the reads count what really
    // comes out, as a declared size may lie.
    uint64_t declared = 0;
    const zip_int64_t entries = zip_get_num_entries(archive->zip, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        // Entries whose size is unknown are passed over. Capping each one at maxUnpacked + 1 keeps
        // a single absurd declared size from wrapping the sum, and that entry alone still exceeds
        // the limit.
        if (zip_stat_index(archive->zip, zip_uint64_t(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0)
            declared += std::min<uint64_t>(stat.size, maxUnpacked + 1);
    }
    if (declared > maxUnpacked)
        return fail("it unpacks to more than " + megabytes(maxUnpacked) + ", more than a package may hold");

    const auto has = [this](const char* entry) {
        return zip_name_locate(archive->zip, entry, ZIP_FL_ENC_RAW) >= 0;
    };
    std::string why;
    byteArray meta;
    if (has("meta")) {
        if (!readEntry("meta", meta, why))
            return fail(why);
        ProtoReader reader(std::string_view(reinterpret_cast<const char*>(meta.data()), meta.size()));
        uint32_t field = 0;
        uint32_t wireType = 0;
        uint64_t version = 0;
        // Only field 1 as a varint is taken as the form; a later field 1 overwrites an earlier
        // one, and any other field is skipped.
        while (reader.next(field, wireType))
            if (!(field == 1 && wireType == 0 ? reader.varint(version) : reader.skip(wireType)))
                break;
        if (reader.damaged())
            return fail("its entry \"meta\" is damaged");
        if (version > kNewestForm)
            return fail("it was made in a newer form (" + std::to_string(version) +
                        ") than this program reads (up to " + std::to_string(kNewestForm) +
                        "); export it for older versions and import that");
        packageForm = int(version);
    }
    // A missing meta entry or a form of 0 is judged by the entries. A compressed collection means
    // the current form; otherwise form 2 is assumed. A meta giving 1 or 2 takes the legacy path
    // below.
    if (packageForm == 0)
        packageForm = has("collection.anki21b") ? kNewestForm : 2;

    if (packageForm == kNewestForm) {
        byteArray packed;
        if (!readEntry("collection.anki21b", packed, why))
            return fail(why == "it holds no entry \"collection.anki21b\"" ? "it holds no collection" : why);
        if (!unzstd(std::string_view(reinterpret_cast<const char*>(packed.data()), packed.size()), database,
                    room, why))
            return fail("its collection cannot be unpacked: " + why);
        // unzstd checks against room but does not lower it. readEntry has already charged the
        // packed size, so both packed and unpacked bytes count.
        room -= database.size();
    } else {
        // The newer legacy name is preferred when both are present.
        const char* entry = has("collection.anki21") ? "collection.anki21" : "collection.anki2";
        if (!has(entry))
            return fail("it holds no collection");
        if (!readEntry(entry, database, why))
            return fail(why);
    }
    if (!readMediaList(why))
        return fail(why);
    return true;
}

bool AnkiContainer::readMediaList(std::string& why) {
    mediaFiles.clear();
    mediaIndex.clear();
    // A package with no media list simply has no media.
    if (zip_name_locate(archive->zip, "media", ZIP_FL_ENC_RAW) < 0)
        return true;
    byteArray stored;
    if (!readEntry("media", stored, why))
        return false;
    // A refused name is recorded and left out. For a duplicate name the first entry is kept, so
    // mediaIndex always points at the first file of that name.
    const auto take = [this](std::string mediaName, std::string entry) {
        if (const std::string reason = mediaNameProblem(mediaName); !reason.empty()) {
            refused.push_back(name + ", media entry " + entry + ": " + reason + "; the file is not taken");
            return;
        }
        if (mediaIndex.try_emplace(mediaName, mediaFiles.size()).second)
            mediaFiles.push_back({std::move(mediaName), std::move(entry)});
    };
    if (packageForm == kNewestForm) {
        byteArray list;
        if (!unzstd(std::string_view(reinterpret_cast<const char*>(stored.data()), stored.size()), list, room,
                    why)) {
            why = "its media list cannot be unpacked: " + why;
            return false;
        }
        room -= list.size();
        ProtoReader entries(std::string_view(reinterpret_cast<const char*>(list.data()), list.size()));
        uint32_t field = 0;
        uint32_t wireType = 0;
        // An entry's name is its position among the field-1 messages. It advances for refused
        // names too, so later entries keep their right numbers.
        size_t position = 0;
        while (entries.next(field, wireType)) {
            std::string_view message;
            if (field != 1 || wireType != 2) {
                if (!entries.skip(wireType))
                    break;
                continue;
            }
            if (!entries.bytes(message))
                break;
            ProtoReader entry(message);
            std::string_view mediaName;
            // An entry without field 1 leaves the name empty, which mediaNameProblem refuses. A
            // repeated field 1 keeps the last value.
            while (entry.next(field, wireType))
                if (!(field == 1 && wireType == 2 ? entry.bytes(mediaName) : entry.skip(wireType)))
                    break;
            if (entry.damaged())
                break;
            take(std::string(mediaName), std::to_string(position++));
        }
        if (entries.damaged()) {
            why = "its media list is damaged";
            return false;
        }
        return true;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(reinterpret_cast<const char*>(stored.data()), qsizetype(stored.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        why = "its media list is damaged";
        return false;
    }
    const QJsonObject map = document.object();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const std::string entry = it.key().toStdString();
        // The entries are numbered; any other key could name something that is no media file.
        if (!allDigits(entry) || !it.value().isString()) {
            refused.push_back(name + ", media entry \"" + entry +
                              "\": no numbered entry; the file is not taken");
            continue;
        }
        take(it.value().toString().toStdString(), entry);
    }
    return true;
}

// The match is exact, bytes and case alike, as the notes spell the name.
std::optional<size_t> AnkiContainer::mediaNamed(const std::string& mediaName) const {
    const auto it = mediaIndex.find(mediaName);
    if (it == mediaIndex.end())
        return std::nullopt;
    return it->second;
}

bool AnkiContainer::readMedia(size_t index, byteArray& out, std::string& why) {
    if (archive == nullptr || index >= mediaFiles.size()) {
        why = name + ": no such media file";
        return false;
    }
    const AnkiMediaFile& file = mediaFiles[index];
    byteArray stored;
    if (!readEntry(file.entry, stored, why)) {
        why = name + ", media file \"" + file.name + "\": " + why;
        return false;
    }
    // Legacy media entries are stored plain, so their bytes are the file.
    if (packageForm != kNewestForm) {
        out = std::move(stored);
        return true;
    }
    if (!unzstd(std::string_view(reinterpret_cast<const char*>(stored.data()), stored.size()), out, room,
                why)) {
        why = name + ", media file \"" + file.name + "\": " + why;
        return false;
    }
    // Each read charges room again, so reading the same file twice counts twice against the
    // package's limit.
    room -= out.size();
    return true;
}
