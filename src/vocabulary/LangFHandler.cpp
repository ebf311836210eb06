#include "LangFHandler.h"

#include "CodeDecode.h"
#include "Errors.h"
#include "FileUtil.h"
#include "StrUtil.h"
#include "TextForm.h"

#include <cstdio>
#include <functional>
#include <string_view>

namespace {
const std::string kGeneral = "[General]";
}

void TLangFHandler::clear() {
    lessons.clear();
    currentLessonNbr = -1;
    currentLesson.reset();
}

bool TLangFHandler::load(const std::string& fileName) {
    byteArray bytes = ReadFileBytes(fileName);
    if (bytes.empty())
        return false;
    const FileIdentity identity = identityOf(bytes);
    // The image is checked whole before the first line, and so is its text, so a damaged file
    // parses nothing and only the parser's own state has to be put back.
    if (!unscrambleAndCheck(bytes))
        return false;
    const uint8_t* content = bytes.data() + 1;
    const size_t contentSize = bytes.size() - 2;
    TFileHeader header = TFileHeader::read(content, contentSize);
    if (!isReadableText(content, contentSize, header))
        return false;
    // Each line is parsed as it is decoded; a large file's lines are never all held at once.
    // A coded file without a general section (the interface texts, for one) is no language
    // file: its lines left the parser in state 0, where they change nothing, so it is refused.
    const int32_t previousState = parseState;
    std::shared_ptr<TLesson> previousLesson = std::move(currentLesson);
    parseState = 0;
    TLineDecoder decode(encodingOf(header));
    forEachLine(content, contentSize, [&](const std::string& stored) { parseLine(decode(stored)); });
    if (parseState == 0) {
        parseState = previousState;
        currentLesson = std::move(previousLesson);
        return false;
    }
    storeCurrentLesson();
    // The encoding follows the text at every save; the rest of the block travels with the file.
    header.setValue(TFileHeader::kEncodingKey, {});
    fileHeader = std::move(header);
    remember(fileName, identity);
    return true;
}

TLangFHandler::FileIdentity TLangFHandler::identityOf(const byteArray& bytes) {
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return {bytes.size(), std::hash<std::string_view>{}(view)};
}

void TLangFHandler::remember(const std::string& fileName, const FileIdentity& identity) {
    knownFileName = fileName;
    knownFile = identity;
}

bool TLangFHandler::changedOnDisk(const std::string& fileName) const {
    if (knownFileName.empty() || fileName != knownFileName)
        return false;
    byteArray bytes;
    try {
        bytes = ReadFileBytes(fileName);
    } catch (const EInOutError&) {
        return true;
    }
    return !bytes.empty() && identityOf(bytes) != knownFile;
}

void TLangFHandler::storeCurrentLesson() {
    if (currentLessonNbr >= 0 && currentLesson)
        lessons.setAt(uint32_t(currentLessonNbr), currentLesson);
}

// A text read from a damaged file may keep a line break at the start of a line (the reader
// ends a line before a CR or before the byte ahead of an LF, so a lone LF can open the next
// one). Written back, it would split its line and make the file unreadable: such a save does
// not happen, and the file that loaded stays as it is.
bool TLangFHandler::holdsLineBreak(const TStrVector& lines) {
    for (uint32_t i = 0; i < lines.count(); ++i)
        if (lines.getAt(i).find_first_of("\r\n") != std::string::npos)
            return true;
    return false;
}

void TLangFHandler::parseLine(const std::string& line) {
    // Step A: section lines.
    if (line == kGeneral) {
        parseState = 1;
    } else if (!line.empty() && line[0] == '[' && (parseState == 2 || parseState == 4)) {
        parseState = 3;
        storeCurrentLesson();
        currentLesson = std::make_shared<TLesson>();
        const std::string numberText = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
        const int32_t number = StrToInt(numberText);
        if (number > kMaxSlotNumber)
            throw EConvertError(numberText);
        currentLesson->number = number;
        currentLessonNbr = number;
    }
    // Step B: by the state after step A.
    switch (parseState) {
    case 1:
        parseState = 2;
        break;
    case 2: {
        const size_t at = line.find('@');
        if (at == std::string::npos) {
            lang1.clear();
            lang2 = line;
        } else {
            lang1 = line.substr(0, at);
            lang2 = line.substr(at + 1);
        }
        break;
    }
    case 3:
        parseState = 4;
        break;
    case 4:
        currentLesson->addPairFromLine(line);
        break;
    default:
        break;
    }
}

bool TLangFHandler::save(const std::string& fileName) {
    TStrVector lines;
    lines.add(kGeneral);
    lines.add(lang1 + "@" + lang2);
    for (uint32_t n = 0; n < lessonSlotCount(); ++n) {
        TLesson* lesson = getLesson(n);
        if (lesson == nullptr)
            continue;
        std::string header = "[";
        header += std::to_string(lesson->number);
        header += ']';
        lines.add(std::move(header));
        int32_t k = 0;
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot) {
            TWordPear* pair = lesson->getPair(slot);
            if (pair == nullptr)
                continue;
            pair->number = k++;
            lines.add(pair->toLine());
        }
    }
    if (lines.count() < 4 || holdsLineBreak(lines))
        return false;
    const byteArray bytes = encodeStoredLines(lines, fileHeader);
    if (!WriteFileBytes(fileName, bytes, true))
        return false;
    remember(fileName, identityOf(bytes));
    return true;
}

bool TLangFHandler::putLesson(std::shared_ptr<TLesson> lesson) {
    if (!lesson || lesson->number < 0)
        return false;
    const uint32_t number = uint32_t(lesson->number);
    return lessons.setAt(number, std::move(lesson));
}

void TLangFHandler::setLanguages(const std::string& name1, const std::string& name2) {
    lang1 = name1;
    lang2 = name2;
}

void TLangFHandler::clearInExercise() {
    for (uint32_t n = 0; n < lessonSlotCount(); ++n)
        if (TLesson* lesson = getLesson(n))
            lesson->clearInExercise();
}

bool TLangFHandler::deleteFile(const std::string& fileName) {
    if (std::remove(fileName.c_str()) != 0)
        return false;
    if (fileName == knownFileName)
        knownFileName.clear();
    return true;
}
