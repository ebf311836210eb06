// SPDX-License-Identifier: GPL-3.0-or-later
// The deck-package reader, layer by layer. The first byte chooses the layer: the whole package
// (zip, meta, zstd, media list, database, notes into pairs and reviews), the protobuf reader
// alone, or the zstd stream alone. Whatever the bytes, nothing unpacks beyond the limit given,
// and a package that opens gives pairs with both words, each with its origin.
#include "AnkiContainer.h"
#include "AnkiPackage.h"

#include <cstdlib>

namespace {

// Small enough that a bomb is caught within the fuzzer's memory.
constexpr uint64_t kLimit = 64u << 20;

void check(bool condition) {
    if (!condition)
        std::abort();
}

// Walks the message and every length-delimited field as a message of its own, as the media list
// and its entries are read.
void walk(std::string_view message, int depth) {
    ProtoReader reader(message);
    uint32_t field = 0;
    uint32_t wireType = 0;
    while (reader.next(field, wireType)) {
        check(field > 0);
        if (wireType == 2) {
            std::string_view part;
            if (!reader.bytes(part))
                break;
            check(part.data() >= message.data() &&
                  part.data() + part.size() <= message.data() + message.size());
            if (depth < 3)
                walk(part, depth + 1);
        } else if (wireType == 0) {
            uint64_t value = 0;
            if (!reader.varint(value))
                break;
        } else if (!reader.skip(wireType)) {
            break;
        }
    }
}

void readPackage(const uint8_t* data, size_t size) {
    AnkiPackage package;
    if (!package.open(byteArray(data, data + size), "fuzz.apkg", kLimit))
        return;
    AnkiFieldChoice choice;
    for (const AnkiNoteType& type : package.noteTypes())
        choice[type.id] = {int(type.fields.size()) - 1, 0};
    for (const AnkiFieldChoice& fields : {AnkiFieldChoice{}, choice}) {
        const AnkiImport imported = package.read(fields);
        check(imported.origins.size() == imported.list.lessons.size());
        ImportSummary summary;
        for (size_t l = 0; l < imported.list.lessons.size(); ++l) {
            const ImportedLesson& lesson = imported.list.lessons[l];
            check(imported.origins[l].size() == lesson.pairs.size());
            for (const ImportedPair& pair : lesson.pairs)
                check(!pair.word1.empty() && !pair.word2.empty());
            summary.lessons.emplace_back(lesson.name, int32_t(l + 1));
        }
        for (const TLogLine& line : package.reviews(imported, summary, {})) {
            check(line.grade >= 1 && line.grade <= 4);
            check(line.direction == 1 || line.direction == 2);
            check(line.time.size() == 20);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0:
        readPackage(data + 1, size - 1);
        break;
    case 1:
        walk(rest, 0);
        break;
    default: {
        byteArray out;
        std::string problem;
        if (unzstd(rest, out, kLimit, problem))
            check(out.size() <= kLimit);
        break;
    }
    }
    return 0;
}
