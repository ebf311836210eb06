// SPDX-License-Identifier: GPL-3.0-or-later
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

// A lesson's name is the block's setting "Lesson" followed by the lesson's number as this program
// writes it: decimal, without sign or leading zero. Any other spelling is another setting.
constexpr std::string_view kLessonNameKey = "Lesson";

// The lesson whose name the key holds; -1 for the key of another setting.
int32_t lessonOfNameKey(std::string_view key) {
    if (key.size() <= kLessonNameKey.size() ||
        !sameAsciiName(key.substr(0, kLessonNameKey.size()), kLessonNameKey))
        return -1;
    const std::string_view digits = key.substr(kLessonNameKey.size());
    if (digits.size() > 1 && digits.front() == '0')
        return -1;
    int32_t number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
        if (number > kMaxSlotNumber)
            return -1;
    }
    return number;
}

// A name takes those escapes of the pairs' texts that a line of the block needs: "\q" for a
// double quote (the coded form's line reader, which the old rules and the decoding of a file
// use, drops the last character of a line holding one), and "\\" for a backslash that would
// otherwise start an escape or ends the name. Every other backslash stands for itself.
std::string escapedLessonName(std::string_view name) {
    std::string value;
    value.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool escapes =
            i + 1 == name.size() || name[i + 1] == '\\' || name[i + 1] == 'q' || name[i + 1] == '"';
        if (c == '"')
            value += "\\q";
        else if (c == '\\' && escapes)
            value += "\\\\";
        else
            value += c;
    }
    return value;
}

std::string unescapedLessonName(std::string_view value) {
    std::string name;
    name.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && (value[i + 1] == 'q' || value[i + 1] == '\\')) {
            name += value[i + 1] == 'q' ? '"' : '\\';
            ++i;
        } else {
            name += value[i];
        }
    }
    return name;
}

// Takes the lessons' names out of a block whose text is UTF-8: they belong to the lessons, not
// to the settings that travel with the file.
std::map<int32_t, std::string> takeLessonNames(TFileHeader& header) {
    std::map<int32_t, std::string> names;
    const auto items = header.items();
    for (const auto& [key, value] : items)
        if (const int32_t lesson = lessonOfNameKey(key); lesson >= 0) {
            names[lesson] = unescapedLessonName(value);
            header.setValue(key, {});
        }
    return names;
}

} // namespace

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
    if (!loadImage(bytes))
        return false;
    remember(fileName, identity);
    return true;
}

bool TLangFHandler::loadImage(byteArray& bytes) {
    // The image is checked whole before the first line, and so is its text, so a damaged file
    // parses nothing and only the parser's own state has to be put back.
    if (!unscrambleAndCheck(bytes))
        return false;
    const uint8_t* content = bytes.data() + 1;
    const size_t contentSize = bytes.size() - 2;
    TFileHeader header = TFileHeader::read(content, contentSize);
    if (!isReadableText(content, contentSize, header))
        return false;
    // An escape this program does not know would have every pair misread.
    const std::string escape = header.value(TFileHeader::kEscapeKey);
    if (!escape.empty() && escape != TFileHeader::kBackslash)
        return false;
    readingEscapes = !escape.empty();
    // The block's text is in the file's code page like every other line.
    const TextEncoding encoding = encodingOf(header);
    if (encoding == TextEncoding::Windows1252)
        header.convertFromOldForm();
    readingNames = takeLessonNames(header);
    // Each line is parsed as it is decoded; a large file's lines are never all held at once.
    // A coded file without a general section (the interface texts, for one) is no language
    // file: its lines left the parser in state 0, where they change nothing, so it is refused.
    const int32_t previousState = parseState;
    std::shared_ptr<TLesson> previousLesson = std::move(currentLesson);
    parseState = 0;
    TLineDecoder decode(encoding);
    forEachLine(content, contentSize, [&](const std::string& stored) { parseLine(decode(stored)); });
    readingNames.clear();
    if (parseState == 0) {
        parseState = previousState;
        currentLesson = std::move(previousLesson);
        return false;
    }
    storeCurrentLesson();
    // The encoding and the escape follow the text at every save; the rest of the block travels
    // with the file.
    header.setValue(TFileHeader::kEncodingKey, {});
    header.setValue(TFileHeader::kEscapeKey, {});
    fileHeader = std::move(header);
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
        if (const auto named = readingNames.find(number); named != readingNames.end())
            currentLesson->name = named->second;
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
        currentLesson->addPairFromLine(line, readingEscapes);
        break;
    default:
        break;
    }
}

bool TLangFHandler::save(const std::string& fileName) {
    refusal = {};
    // The pairs are numbered as they will be read back; one of them needing the escape makes
    // the whole file declare it.
    bool escaped = false;
    for (uint32_t n = 0; n < lessonSlotCount(); ++n) {
        TLesson* lesson = getLesson(n);
        if (lesson == nullptr)
            continue;
        int32_t k = 0;
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot)
            if (TWordPear* pair = lesson->getPair(slot)) {
                pair->number = k++;
                escaped = escaped || pair->needsEscape();
            }
    }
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
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot)
            if (const TWordPear* pair = lesson->getPair(slot))
                lines.add(pair->toLine(escaped));
    }
    if (lines.count() < 4)
        return false;
    // The escape is read only by this program's readers, which all know the UTF-8 form.
    TFileHeader header = fileHeader;
    // The names are written from the lessons that hold them now, never from the settings.
    takeLessonNames(header);
    header.setValue(TFileHeader::kEncodingKey, escaped ? std::string(TFileHeader::kUtf8) : std::string());
    header.setValue(TFileHeader::kEscapeKey, escaped ? std::string(TFileHeader::kBackslash) : std::string());
    for (uint32_t n = 0; n < lessonSlotCount(); ++n)
        if (const TLesson* lesson = getLesson(n); lesson != nullptr && !lesson->name.empty())
            header.setValue(std::string(kLessonNameKey) + std::to_string(lesson->number),
                            escapedLessonName(lesson->name));
    const byteArray bytes = encodeStoredLines(lines, std::move(header), !escaped);
    // One rule for every text of the file: the bytes must read back as what is saved, or the
    // save does not happen and the file that is there stays.
    refusal = readBackDifference(bytes);
    if (refusal.kind != TSaveRefusal::None)
        return false;
    if (!WriteFileBytes(fileName, bytes, true))
        return false;
    remember(fileName, identityOf(bytes));
    return true;
}

namespace {

// The settings of a block that travel with a file: all but those each save works out anew and
// the names, which the lessons hold.
std::vector<std::pair<std::string, std::string>> travellingSettings(TFileHeader header) {
    header.setValue(TFileHeader::kEncodingKey, {});
    header.setValue(TFileHeader::kEscapeKey, {});
    takeLessonNames(header);
    return header.items();
}

// A line break can come back from a damaged file at the start of a line (the reader ends a line
// before a CR or before the byte ahead of an LF, so a lone LF can open the next one). Such a
// line happens to read back here, but the file's lines would split anywhere else (a text
// editor showing the decoded file), so a text holding one counts as not reading back.
bool holdsLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

bool samePair(const TWordPear& a, const TWordPear& b) {
    for (const std::string* text : {&a.word1, &a.word2, &a.wave1, &a.wave2})
        if (holdsLineBreak(*text))
            return false;
    return a.number == b.number && a.word1 == b.word1 && a.word2 == b.word2 && a.wave1 == b.wave1 &&
           a.wave2 == b.wave2 && a.use == b.use && (a.use && a.inExercise) == (b.use && b.inExercise);
}

// The lessons or pairs of a list in slot order, the empty slots left out.
template <typename Item, typename Get> std::vector<Item*> filledSlots(uint32_t count, Get get) {
    std::vector<Item*> items;
    for (uint32_t i = 0; i < count; ++i)
        if (Item* item = get(i))
            items.push_back(item);
    return items;
}

} // namespace

TSaveRefusal TLangFHandler::readBackDifference(byteArray bytes) const {
    TSaveRefusal found;
    // A line break in a name breaks the lines around it, so that the file may not load at all;
    // the refusal names the lesson all the same.
    for (uint32_t n = 0; n < lessonSlotCount(); ++n)
        if (const TLesson* lesson = getLesson(n);
            lesson != nullptr && firstUnusableInLessonName(lesson->name) != std::string::npos) {
            found.kind = TSaveRefusal::LessonName;
            found.lesson = lesson->number;
            return found;
        }
    TLangFHandler back;
    try {
        if (!back.loadImage(bytes)) {
            found.kind = TSaveRefusal::Unreadable;
            return found;
        }
    } catch (const EConvertError&) {
        found.kind = TSaveRefusal::Unreadable;
        return found;
    }
    if (back.lang1 != lang1 || back.lang2 != lang2 || holdsLineBreak(lang1) || holdsLineBreak(lang2)) {
        found.kind = TSaveRefusal::Languages;
        return found;
    }
    if (back.fileHeader.items() != travellingSettings(fileHeader)) {
        found.kind = TSaveRefusal::Header;
        return found;
    }
    const auto mine = filledSlots<TLesson>(lessonSlotCount(), [this](uint32_t i) { return getLesson(i); });
    const auto read =
        filledSlots<TLesson>(back.lessonSlotCount(), [&back](uint32_t i) { return back.getLesson(i); });
    if (mine.size() != read.size()) {
        found.kind = TSaveRefusal::Lessons;
        return found;
    }
    for (size_t l = 0; l < mine.size(); ++l) {
        if (mine[l]->number != read[l]->number) {
            found.kind = TSaveRefusal::Lessons;
            return found;
        }
        const TLesson& lesson = *mine[l];
        const TLesson& readLesson = *read[l];
        if (lesson.name != readLesson.name) {
            found.kind = TSaveRefusal::LessonName;
            found.lesson = lesson.number;
            return found;
        }
        const auto pairs =
            filledSlots<TWordPear>(lesson.slotCount(), [&](uint32_t i) { return lesson.getPair(i); });
        const auto readPairs =
            filledSlots<TWordPear>(readLesson.slotCount(), [&](uint32_t i) { return readLesson.getPair(i); });
        for (size_t p = 0; p < pairs.size() || p < readPairs.size(); ++p) {
            if (p < pairs.size() && p < readPairs.size() && samePair(*pairs[p], *readPairs[p]))
                continue;
            const TWordPear* differing = p < pairs.size() ? pairs[p] : readPairs[p];
            found.kind = TSaveRefusal::Pair;
            found.lesson = lesson.number;
            found.pair = differing->number;
            found.word1 = differing->word1;
            found.word2 = differing->word2;
            return found;
        }
    }
    return found;
}

std::string TSaveRefusal::describe() const {
    switch (kind) {
    case None:
        break;
    case Unreadable:
        return "the file it would write would not load again";
    case Languages:
        return "the language names would not read back as they are";
    case Header:
        return "the settings of the file's header block would not read back as they are";
    case Lessons:
        return "the lessons would not read back as they are";
    case LessonName:
        return "the name of lesson " + std::to_string(lesson) + " would not read back as it is";
    case Pair:
        return "lesson " + std::to_string(lesson) + ", pair " + std::to_string(pair) + " (\"" + word1 +
               "\" - \"" + word2 + "\") would not read back as it is";
    }
    return {};
}

size_t firstUnusableInLanguageName(std::string_view name) {
    using namespace std::string_view_literals;
    if (name.starts_with('['))
        return 0;
    return name.find_first_of("@\"\r\n\0"sv);
}

size_t firstUnusableInLessonName(std::string_view name) {
    return firstUnstorableChar(name);
}

std::map<int32_t, std::string> lessonNamesIn(const std::string& fileName) {
    byteArray bytes;
    try {
        bytes = ReadFileBytes(fileName);
    } catch (const EInOutError&) {
        return {};
    }
    if (bytes.empty() || !unscrambleAndCheck(bytes))
        return {};
    const uint8_t* content = bytes.data() + 1;
    const size_t contentSize = bytes.size() - 2;
    TFileHeader header = TFileHeader::read(content, contentSize);
    if (!isReadableText(content, contentSize, header))
        return {};
    if (encodingOf(header) == TextEncoding::Windows1252)
        header.convertFromOldForm();
    return takeLessonNames(header);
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
