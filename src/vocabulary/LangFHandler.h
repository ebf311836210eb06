#pragma once
// A language file in memory: the two language names and the lessons by lesson number.
//
// File lines (inside the coded form): "[General]", lang1 "@" lang2, then for each lesson in
// ascending number a header "[n]" followed by its pair lines in slot order. A file whose text
// needs more than Windows-1252 is stored as UTF-8 behind a header block (see TextForm.h).

#include "Lesson.h"
#include "TextForm.h"
#include "Vector.h"

#include <cstdint>
#include <memory>
#include <string>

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
    // (no lesson, or one lesson without pairs), when a text holds a line break (only a damaged
    // file gives one), or the write failed; the old file stays then.
    bool save(const std::string& fileName);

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

    TVector<std::shared_ptr<TLesson>> lessons;
    // The settings of the file's header block other than its encoding, which every save works
    // out from the text anew. Kept from the last load, so a save carries them on.
    TFileHeader fileHeader;
    std::string lang1;
    std::string lang2;
    int32_t parseState = 0;
    int32_t currentLessonNbr = -1;

private:
    // What a file held, told apart by its size and a hash of its bytes; enough to notice another
    // writer, not meant to resist a deliberate collision.
    struct FileIdentity {
        size_t size = 0;
        size_t hash = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    static FileIdentity identityOf(const byteArray& bytes);
    void remember(const std::string& fileName, const FileIdentity& identity);

    void parseLine(const std::string& line);
    void storeCurrentLesson();
    static bool holdsLineBreak(const TStrVector& lines);

    std::shared_ptr<TLesson> currentLesson;
    // The file last loaded or saved and what it held then. clear() keeps it: the editor clears
    // the handler before it puts its lessons back and saves to the same file.
    std::string knownFileName;
    FileIdentity knownFile;
};
