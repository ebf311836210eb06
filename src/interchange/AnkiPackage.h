// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A flashcard program's deck package read into word pairs and their history.
//
// Decks become lessons (a nested deck "A::B" the lesson "A / B"), each note one pair of two of its
// fields (by default the first two), cleaned as the flashcard-text import cleans them; a
// "[sound:x]" in a field becomes the side's recording and an <img src="x"> the side's picture,
// both copied out of the package beside the language file under safe names. Notes of the cloze
// kind hold no pair and are counted; so are pairs with an empty side. The reviews of the notes'
// cards become lines of the review log: direction from the card's template (the first shows
// field one, the second field two), grade from the answer; cramming in a filtered deck and manual
// changes are no reviews, and a reset starts the card's history afresh.
//
// The database is opened from a private temporary copy (it may ask for files beside it) and only
// read; the copy is deleted before open() returns.

#include "AnkiContainer.h"
#include "ApplyImport.h"
#include "ImportedList.h"
#include "ReviewLog.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

struct AnkiNoteType {
    int64_t id = 0;
    std::string name;
    // The fields' names in their order.
    std::vector<std::string> fields;
    bool cloze = false;
    // How many notes of the package are of this type.
    size_t notes = 0;
};

// The two fields (positions among the type's fields) each note type's pairs are made of; a type
// not named takes its first two.
using AnkiFieldChoice = std::map<int64_t, std::pair<int, int>>;

// Where a pair of the import came from, and the media its sides name.
struct AnkiPairOrigin {
    // The note's position among the package's notes.
    size_t note = 0;
    // The media files (positions in the package's media) of the sides' sounds and pictures.
    std::array<std::optional<size_t>, 2> sounds;
    std::array<std::optional<size_t>, 2> pictures;
    // The file names the pictures were copied to beside the language file, once placed.
    std::array<std::string, 2> pictureFiles;
};

struct AnkiImport {
    // The pairs; their sounds are filled in by placeAnkiMedia.
    ImportedList list;
    // The origin of each pair of each lesson of the list, in the same order.
    std::vector<std::vector<AnkiPairOrigin>> origins;
    // Notes of a cloze type, which hold no pair.
    int skippedCloze = 0;
};

class AnkiPackage {
public:
    // Reads the package from its bytes, named `path` in messages; false with error() set when it
    // is refused.
    bool open(byteArray bytes, const std::string& path, uint64_t maxUnpacked = kAnkiMaxUnpacked);
    const std::string& error() const { return problem; }

    const std::vector<AnkiNoteType>& noteTypes() const { return types; }
    // The pairs the notes make with these fields; reads nothing from the package.
    AnkiImport read(const AnkiFieldChoice& choice) const;

    // Copies the media the import's pairs name into `folder`, under names safe there (a file of
    // another content there already is left alone, the copy named beside it), and points the
    // pairs' sounds at them. False with `problem` set when a file cannot be read or written; the
    // files copied until then stay, no pair points at a missing one.
    bool placeMedia(AnkiImport& imported, const std::string& folder, std::string& problem);
    // The full paths of the files placeMedia has written since the package was opened (not
    // those it found there with the same content).
    const std::vector<std::string>& writtenMedia() const { return written; }

    // The review-log lines of the imported pairs' reviews, after the import `summary` of that
    // list with `options` (the lessons the pairs went to, the swap). In time order.
    std::vector<TLogLine> reviews(const AnkiImport& imported, const ImportSummary& summary,
                                  const ApplyOptions& options) const;

private:
    struct Note {
        int64_t id = 0;
        size_t type = 0;
        std::string fields;
        // The deck of its first card; -1 when it has none.
        int64_t deck = -1;
    };
    struct Card {
        int64_t id = 0;
        size_t note = 0;
        int ord = 0;
    };
    struct Review {
        int64_t id = 0;
        int64_t card = 0;
        int ease = 0;
        int64_t factor = 0;
        int64_t millis = 0;
        int type = 0;
    };
    bool readDatabase(const std::string& file);
    bool readNoteTypesAndDecks(sqlite3* db, bool current);

    AnkiContainer container;
    std::string filePath;
    std::string problem;
    std::vector<AnkiNoteType> types;
    std::map<int64_t, std::string> decks;
    std::vector<Note> notes;
    std::vector<Card> cards;
    std::vector<Review> revlog;
    std::vector<std::string> refusedNotes;
    // The file names media were copied to, by their position in the package's media.
    std::map<size_t, std::string> placed;
    std::vector<std::string> written;
};

// A media name as a file name safe in any folder: only letters, digits, ".", "-" and "_", no
// leading dot, at most 100 bytes, its extension kept.
std::string safeMediaFileName(const std::string& name);

// Adds the lines to the review log at `logPath` (made when missing), leaving out every review the
// log holds already (the same time, pair, direction and grade, in whichever lesson): a package
// imported twice brings its reviews once. `added` tells how many were added. False with
// `problem` set when the log cannot be read or written; it is then as it was.
bool addToReviewLog(const std::string& logPath, const std::vector<TLogLine>& lines, size_t& added,
                    std::string& problem);

// Whether the bytes begin as a zip archive does.
bool looksLikeZip(const byteArray& bytes);
