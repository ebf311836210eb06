// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outer layers of a flashcard program's deck package (".apkg", ".colpkg"): a zip archive
// holding the collection's SQLite database, a list of media files and the media files
// themselves. Two forms exist:
//   legacy:  "collection.anki21" or "collection.anki2" (plain SQLite), "media" a JSON object
//            {"0": "gato.mp3", ...}, the media files as entries "0", "1", ...;
//   current: "meta" (a protobuf whose field 1 is the form, 3), "collection.anki21b" (SQLite
//            compressed with zstd), "media" a zstd-compressed protobuf list of names whose
//            position is the entry's name, each media entry compressed with zstd.
// A package is outside input: everything it unpacks counts against one limit (a zip bomb or a
// zstd bomb is refused), media names that would lead out of a folder are refused, and nothing
// is opened but the archive's own entries.

#include "Vector.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The most a package may unpack to, all its entries together.
inline constexpr uint64_t kAnkiMaxUnpacked = uint64_t(2) << 30;

// Reads the fields of a protobuf message: varints and length-delimited fields, the fixed-size
// ones passed over. Enough for the package's few small messages.
class ProtoReader {
public:
    explicit ProtoReader(std::string_view message) : data(message) {}
    // The next field's number and wire type; false at the end or when the message is damaged
    // (then damaged() is true).
    bool next(uint32_t& field, uint32_t& wireType);
    bool varint(uint64_t& value);
    bool bytes(std::string_view& value);
    // Passes over the value of a field of this wire type.
    bool skip(uint32_t wireType);
    bool damaged() const { return broken; }

private:
    std::string_view data;
    size_t pos = 0;
    bool broken = false;
};

// The data decompressed as a stream of zstd frames (the package's frames carry no content size);
// false with `problem` set when it is no zstd data, ends early, or would grow beyond `room`.
bool unzstd(std::string_view data, byteArray& out, uint64_t room, std::string& problem);

struct AnkiMediaFile {
    // The name the notes use ("gato.mp3").
    std::string name;
    // The archive entry holding it ("0").
    std::string entry;
};

class AnkiContainer {
public:
    AnkiContainer();
    ~AnkiContainer();
    AnkiContainer(AnkiContainer&&) noexcept;
    AnkiContainer& operator=(AnkiContainer&&) noexcept;

    // Opens the package's bytes, named `fileName` in messages: the form found, the collection
    // unpacked, the media list read. False with error() set when the bytes are no zip archive, the
    // archive holds no collection, the package is of a newer form, or a part is damaged or unpacks
    // to more than `maxUnpacked` bytes.
    bool open(byteArray bytes, const std::string& fileName, uint64_t maxUnpacked = kAnkiMaxUnpacked);
    const std::string& error() const { return problem; }

    // 3 for the current form, 1 or 2 for the legacy ones.
    int form() const { return packageForm; }
    // The collection's SQLite file as it is on a disk.
    const byteArray& collection() const { return database; }
    const std::vector<AnkiMediaFile>& media() const { return mediaFiles; }
    // The media file the notes call by this name; nothing when the package holds none.
    std::optional<size_t> mediaNamed(const std::string& name) const;
    // Media entries not taken, each with its reason.
    const std::vector<std::string>& refusedMedia() const { return refused; }
    // The content of a media file; false with `problem` set when it is damaged, missing, or the
    // package's limit is reached.
    bool readMedia(size_t index, byteArray& out, std::string& problem);

private:
    struct Archive;
    bool readEntry(const std::string& name, byteArray& out, std::string& why);
    bool readMediaList(std::string& why);
    bool fail(const std::string& why);

    std::unique_ptr<Archive> archive;
    std::string name;
    std::string problem;
    int packageForm = 0;
    uint64_t room = 0;
    byteArray database;
    std::vector<AnkiMediaFile> mediaFiles;
    std::unordered_map<std::string, size_t> mediaIndex;
    std::vector<std::string> refused;
};
