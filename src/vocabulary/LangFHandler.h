// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A language file in memory: the two language names and the lessons by lesson number.
//
// File lines (inside the coded form): "[General]", lang1 "@" lang2, then for each lesson in
// ascending number a header "[n]" followed by its pair lines in slot order. A file whose text
// needs more than Windows-1252 is stored as UTF-8 behind a header block (see TextForm.h). The
// lessons' names are settings of that block, "Lesson<n>=<name>", which readers following the
// old rules pass over with the rest of the block, and so are the pairs' pictures,
// "Picture<side>.<lesson>.<pair>=<path>", keyed by the numbers the save gives the pairs.

#include "Lesson.h"
#include "TextForm.h"
#include "Vector.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

// The pictures a header block gives pairs, by lesson and pair number: side 1, side 2.
using TPairPictures = std::map<std::pair<int32_t, int32_t>, std::array<std::string, 2>>;

// What a save found would not read back from the bytes it was about to write.
struct TSaveRefusal {
    enum Kind { None, Unreadable, Languages, Header, Lessons, LessonName, Pair };
    Kind kind = None;
    // For LessonName and Pair: the lesson. For Pair also the pair's number and its words as the
    // handler holds them.
    int32_t lesson = -1;
    int32_t pair = -1;
    std::string word1;
    std::string word2;

    // The reason in English, for the command line and the logs.
    std::string describe() const;
};

// What a language file holds, each part as the loader reads it, for a reader that uses every
// part once instead of keeping the lessons (lexarium-tool's show of a large file).
struct TLangFileParts {
    // Each line of the language names, parted as the loader parts them.
    std::function<void(std::string_view name1, std::string_view name2)> languages;
    // Each lesson's header line, by its number, with the lesson's name (empty without one).
    std::function<void(int32_t number, std::string_view name)> lesson;
    // Each pair the loader stores into the lesson of the header before it; the pair lives only
    // during the call.
    std::function<void(const TWordPear& pair)> pair;
};
// Reads the plain content of a language file (between the marker and the check byte of a
// checked image) line by line as TLangFHandler::load reads it, handing each part on. False for a
// content that load refuses: one in an unknown encoding or escape, one that is not UTF-8 where
// it says so, one without a general section. Raises EConvertError where load does.
bool ReadLangFileParts(const uint8_t* content, size_t size, const TLangFileParts& parts);

// The position of the first character a language name cannot hold, npos when it can be stored:
// an "@" (the names share their line, parted at its first "@"), a double quote (a line holding
// one loses its last character), a line break or zero byte, and a "[" at its start (a line
// beginning so opens a lesson). Either name may become the first, as an import can swap them.
size_t firstUnusableInLanguageName(std::string_view name);

// The position of the first character a lesson's name cannot hold, npos when it can be stored: a
// line break or a zero byte, which would end the header line that holds the name. Every other
// character is kept, escaped where the line needs it.
size_t firstUnusableInLessonName(std::string_view name);

// The names the header block of a language file gives its lessons, by lesson number, read
// without loading the lessons. None for a file without names and for one that cannot be read
// (its load says why).
std::map<int32_t, std::string> lessonNamesIn(const std::string& fileName);

class TLangFHandler {
public:
    TLangFHandler() = default;

    // Forgets all lessons (others holding them keep them); the language names stay.
    void clear();
    // Reads a language file into the handler, adding to what it holds. False, with the handler
    // unchanged, for a missing, empty or damaged file (a UTF-8 one holding bytes that are no
    // UTF-8 among them), one in an encoding this program does not know, and for a coded file
    // without "[General]".
    // A lesson or pair number that is no integer raises EConvertError; a file that exists but
    // cannot be read raises EInOutError.
    bool load(const std::string& fileName);
    // Writes the handler as a language file (atomically). False when there is nothing to write
    // (no lesson, or one lesson without pairs), when the bytes it would write do not read back
    // as what the handler holds (saveRefusal() says where), or the write failed; the old file
    // stays then.
    bool save(const std::string& fileName);
    // Why the last save wrote nothing because its bytes would not have read back; kind None
    // after a save that was written or failed for another reason.
    const TSaveRefusal& saveRefusal() const { return refusal; }

    uint32_t lessonSlotCount() const { return lessons.count(); }
    TLesson* getLesson(uint32_t number) const { return lessons.getAt(number); }
    // The lesson's own pointer, for holding it beside the handler.
    std::shared_ptr<TLesson> shareLesson(uint32_t number) const { return lessons.slot(number); }
    // Puts the lesson into the slot of its number; false when the number cannot be a slot.
    bool putLesson(std::shared_ptr<TLesson> lesson);
    void setLanguages(const std::string& name1, const std::string& name2);
    const std::string& getLang1() const { return lang1; }
    const std::string& getLang2() const { return lang2; }
    void clearInExercise();
    bool deleteFile(const std::string& fileName);
    // True when the file this handler last loaded or saved under that name now holds other
    // bytes than it did then: another program (or another window) wrote it meanwhile. False for
    // a file the handler has not read or written, and for one that is gone, as saving over
    // either loses nothing. A file that can no longer be read counts as changed.
    bool changedOnDisk(const std::string& fileName) const;
    // The file last loaded or saved; empty before either. Its pairs' picture references are
    // relative to its folder.
    const std::string& fileName() const { return knownFileName; }

    TVector<std::shared_ptr<TLesson>> lessons;
    // The settings of the file's header block other than its encoding and escape, which every
    // save works out from the text anew, and the lessons' names, which the lessons hold. Kept
    // from the last load, so a save carries them on.
    TFileHeader fileHeader;
    std::string lang1;
    std::string lang2;
    int32_t parseState = 0;
    int32_t currentLessonNbr = -1;

private:
    TSaveRefusal refusal;
    // Whether the file last loaded declared the escape of its pairs' reserved characters.
    // While a file is read: whether its block declares the escape of the pairs' texts.
    bool readingEscapes = false;
    // While a file is read: the names its block gives its lessons, by lesson number, and the
    // pictures it gives its pairs.
    std::map<int32_t, std::string> readingNames;
    TPairPictures readingPictures;
    // What a file held, told apart by its size and a hash of its bytes; enough to notice another
    // writer, not meant to resist a deliberate collision.
    struct FileIdentity {
        size_t size = 0;
        size_t hash = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    static FileIdentity identityOf(const byteArray& bytes);
    void remember(const std::string& fileName, const FileIdentity& identity);

    // Parses a coded image into the handler as load does; false for an image that is no
    // readable language file.
    bool loadImage(byteArray& bytes);
    void parseLine(std::string_view line);
    void storeCurrentLesson();

    std::shared_ptr<TLesson> currentLesson;
    // The file last loaded or saved and what it held then. clear() keeps it: the editor clears
    // the handler before it puts its lessons back and saves to the same file.
    std::string knownFileName;
    FileIdentity knownFile;
};
