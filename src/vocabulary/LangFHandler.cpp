// SPDX-License-Identifier: GPL-3.0-or-later
#include "LangFHandler.h"

#include "CodeDecode.h"
#include "Errors.h"
#include "FileUtil.h"
#include "StrUtil.h"
#include "TextForm.h"
#include "Utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kGeneral = "[General]";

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

// A pair's picture is the block's setting "Picture", the side (1 or 2), then the lesson's and the
// pair's number as the save writes them, each behind a dot: "Picture1.3.0". The pair line itself
// has no room left that a reader following the old rules would pass over.
constexpr std::string_view kPictureKey = "Picture";

// A decimal number as this program writes it (no sign, no leading zero) at the start of text,
// moving text past it; -1 when there is none.
int32_t takeNumber(std::string_view& text) {
    size_t length = 0;
    int32_t number = 0;
    while (length < text.size() && text[length] >= '0' && text[length] <= '9') {
        number = number * 10 + (text[length] - '0');
        if (++length > 1 && text.front() == '0')
            return -1;
        if (number > kMaxSlotNumber)
            return -1;
    }
    if (length == 0)
        return -1;
    text.remove_prefix(length);
    return number;
}

struct PictureKey {
    int32_t lesson = -1;
    int32_t pair = -1;
    int side = 0;
};

// The pair and side whose picture the key holds; none for the key of another setting.
std::optional<PictureKey> pictureOfKey(std::string_view key) {
    if (key.size() < kPictureKey.size() + 5 || !sameAsciiName(key.substr(0, kPictureKey.size()), kPictureKey))
        return std::nullopt;
    std::string_view rest = key.substr(kPictureKey.size());
    PictureKey found;
    found.side = rest[0] == '1' ? 0 : rest[0] == '2' ? 1 : -1;
    if (found.side < 0 || rest[1] != '.')
        return std::nullopt;
    rest.remove_prefix(2);
    found.lesson = takeNumber(rest);
    if (found.lesson < 0 || rest.empty() || rest.front() != '.')
        return std::nullopt;
    rest.remove_prefix(1);
    found.pair = takeNumber(rest);
    if (found.pair < 0 || !rest.empty())
        return std::nullopt;
    return found;
}

std::string pictureKey(int side, int32_t lesson, int32_t pair) {
    return std::string(kPictureKey) + char('1' + side) + '.' + std::to_string(lesson) + '.' + std::to_string(pair);
}

// Takes the pairs' pictures out of a block whose text is UTF-8: they belong to the pairs, not to
// the settings that travel with the file. The block is rebuilt once rather than searched for
// each key, as a lesson with a picture on every pair gives thousands of them.
TPairPictures takePictures(TFileHeader& header) {
    TPairPictures pictures;
    TFileHeader kept;
    bool any = false;
    for (const auto& [key, value] : header.items())
        if (const std::optional<PictureKey> picture = pictureOfKey(key)) {
            pictures[{picture->lesson, picture->pair}][size_t(picture->side)] = unescapedLessonName(value);
            any = true;
        } else {
            kept.appendValue(key, value);
        }
    if (any)
        header = std::move(kept);
    return pictures;
}

// Puts the pictures the block gives the pair just read onto it; a key naming a pair the lesson
// does not hold names nothing.
void attachPictures(TLesson& lesson, int32_t number, const TPairPictures& pictures) {
    TWordPear* pair = number >= 0 ? lesson.getPair(uint32_t(number)) : nullptr;
    const auto at = pictures.find({lesson.number, number});
    if (pair == nullptr || at == pictures.end())
        return;
    pair->picture1 = at->second[0];
    pair->picture2 = at->second[1];
}

// Takes the lessons' names out of a block whose text is UTF-8: they belong to the lessons, not
// to the settings that travel with the file. The block is rebuilt once, as for the pictures: a
// removal of each name by itself would search the block, thousands of picture keys long.
std::map<int32_t, std::string> takeLessonNames(TFileHeader& header) {
    std::map<int32_t, std::string> names;
    TFileHeader kept;
    for (const auto& [key, value] : header.items())
        if (const int32_t lesson = lessonOfNameKey(key); lesson >= 0)
            names[lesson] = unescapedLessonName(value);
        else
            kept.appendValue(key, value);
    if (!names.empty())
        header = std::move(kept);
    return names;
}


// The number of a lesson's header line "[n]": the text between its first and its last character.
int32_t lessonNumberOf(std::string_view header) {
    const std::string_view numberText = header.size() >= 2 ? header.substr(1, header.size() - 2) : std::string_view();
    const int32_t number = StrToInt(numberText);
    if (number > kMaxSlotNumber)
        throw EConvertError(std::string(numberText));
    return number;
}

// The loader's two steps over one line, for the load itself and for the read-back of a save: the
// state moves on, and what the line is goes to onLesson (a lesson's header line), onLanguages
// (the line of the language names) or onPair (a pair's line).
template <typename OnLesson, typename OnLanguages, typename OnPair>
void followLine(std::string_view line, int32_t& state, OnLesson onLesson, OnLanguages onLanguages, OnPair onPair) {
    // Step A: section lines.
    if (line == kGeneral) {
        state = 1;
    } else if (!line.empty() && line[0] == '[' && (state == 2 || state == 4)) {
        state = 3;
        onLesson(line);
    }
    // Step B: by the state after step A.
    switch (state) {
    case 1:
        state = 2;
        break;
    case 2:
        onLanguages(line);
        break;
    case 3:
        state = 4;
        break;
    case 4:
        onPair(line);
        break;
    default:
        break;
    }
}

// How the lines of a plain content are to be read, from its header block.
struct ContentForm {
    TFileHeader header;
    TextEncoding encoding = TextEncoding::Windows1252;
    bool escapes = false;
};

// The form of a plain content as the loader takes it; none when the loader refuses the content
// before its first line: a UTF-8 text holding bytes that are no UTF-8, an encoding or an escape
// this program does not know (the escape would have every pair misread).
std::optional<ContentForm> readableForm(const uint8_t* content, size_t size) {
    ContentForm form{TFileHeader::read(content, size)};
    if (!isReadableText(content, size, form.header))
        return std::nullopt;
    const std::string escape = form.header.value(TFileHeader::kEscapeKey);
    if (!escape.empty() && escape != TFileHeader::kBackslash)
        return std::nullopt;
    form.encoding = encodingOf(form.header);
    form.escapes = !escape.empty();
    return form;
}

// The settings of a block that travel with a file: all but those each save works out anew and
// the lessons' names, which the lessons hold (handed to `names` where asked for). The block's
// text is in the file's code page like every other line.
TFileHeader travellingHeader(TFileHeader header, TextEncoding encoding,
                             std::map<int32_t, std::string>* names = nullptr, TPairPictures* pictures = nullptr) {
    if (encoding == TextEncoding::Windows1252)
        header.convertFromOldForm();
    header.setValue(TFileHeader::kEncodingKey, {});
    header.setValue(TFileHeader::kEscapeKey, {});
    std::map<int32_t, std::string> taken = takeLessonNames(header);
    if (names != nullptr)
        *names = std::move(taken);
    TPairPictures pictured = takePictures(header);
    if (pictures != nullptr)
        *pictures = std::move(pictured);
    return header;
}

// The names of the language line, parted at its first "@"; without one, all of it is the second.
void splitLanguages(std::string_view line, std::string& name1, std::string& name2) {
    const size_t at = line.find('@');
    if (at == std::string_view::npos) {
        name1.clear();
        name2.assign(line);
    } else {
        name1.assign(line.substr(0, at));
        name2.assign(line.substr(at + 1));
    }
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
    std::optional<ContentForm> form = readableForm(content, contentSize);
    if (!form)
        return false;
    readingEscapes = form->escapes;
    TFileHeader travelling =
        travellingHeader(std::move(form->header), form->encoding, &readingNames, &readingPictures);
    // Each line is parsed as it is decoded; a large file's lines are never all held at once.
    // A coded file without a general section (the interface texts, for one) is no language
    // file: its lines left the parser in state 0, where they change nothing, so it is refused.
    const int32_t previousState = parseState;
    std::shared_ptr<TLesson> previousLesson = std::move(currentLesson);
    parseState = 0;
    TLineDecoder decode(form->encoding);
    forEachLine(content, contentSize, [&](std::string_view stored) { parseLine(decode(stored)); });
    readingNames.clear();
    readingPictures.clear();
    if (parseState == 0) {
        parseState = previousState;
        currentLesson = std::move(previousLesson);
        return false;
    }
    storeCurrentLesson();
    // The encoding and the escape follow the text at every save; the rest of the block travels
    // with the file.
    fileHeader = std::move(travelling);
    return true;
}

TLangFHandler::FileIdentity TLangFHandler::identityOf(const byteArray& bytes) {
    // Four lanes of eight bytes each, every word mixed into its lane by a step that no other
    // word can undo, so that any change of the bytes changes the hash. The lanes do not wait for
    // one another: the hash of a large file costs a small part of reading it.
    constexpr uint64_t kOdd = 0x9E3779B97F4A7C15u;
    uint64_t lanes[4] = {1, 2, 3, 4};
    const auto mix = [](uint64_t lane, uint64_t word) { return (lane ^ word) * kOdd; };
    size_t i = 0;
    for (; i + 32 <= bytes.size(); i += 32)
        for (size_t k = 0; k < 4; ++k) {
            uint64_t word = 0;
            std::memcpy(&word, bytes.data() + i + 8 * k, 8);
            lanes[k] = mix(lanes[k], word);
        }
    for (size_t k = 0; i < bytes.size(); i += 8, ++k) {
        uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, std::min<size_t>(8, bytes.size() - i));
        lanes[k] = mix(lanes[k], word);
    }
    uint64_t hash = bytes.size();
    for (const uint64_t lane : lanes)
        hash = mix(hash, lane ^ (lane >> 32));
    return {bytes.size(), size_t(hash)};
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

void TLangFHandler::parseLine(std::string_view line) {
    followLine(
        line, parseState,
        [this](std::string_view header) {
            storeCurrentLesson();
            currentLesson = std::make_shared<TLesson>();
            const int32_t number = lessonNumberOf(header);
            currentLesson->number = number;
            if (const auto named = readingNames.find(number); named != readingNames.end())
                currentLesson->name = named->second;
            currentLessonNbr = number;
        },
        [this](std::string_view names) { splitLanguages(names, lang1, lang2); },
        [this](std::string_view pair) {
            currentLesson->addPairFromLine(pair, readingEscapes);
            if (!readingPictures.empty())
                attachPictures(*currentLesson, TPairLineParts::of(pair, readingEscapes).number, readingPictures);
        });
}

namespace {

// A line break can come back from a damaged file at the start of a line (the reader ends a line
// before a CR or before the byte ahead of an LF, so a lone LF can open the next one). Such a
// line happens to read back here, but the file's lines would split anywhere else (a text
// editor showing the decoded file), so a language name holding one counts as not reading back.
bool holdsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Whether the bytes hold any of the characters, looked at eight bytes at a time: a save looks at
// every line it writes. A byte equal to a character is a zero byte once the character is XORed
// out; the test of a word may mark the byte above a zero byte as well, which never changes
// whether the word holds one. The last word overlaps the one before it, where a tail of single
// bytes would cost more than it saves.
template <char... Chars> bool holdsAnyByte(std::string_view bytes) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighBits = 0x8080808080808080u;
    const auto zeroBytes = [](uint64_t word) { return (word - kOnes) & ~word & kHighBits; };
    const auto found = [&](uint64_t word) {
        return (zeroBytes(word ^ (kOnes * static_cast<unsigned char>(Chars))) | ...);
    };
    if (bytes.size() < 8)
        return ((bytes.find(Chars) != std::string_view::npos) || ...);
    uint64_t any = 0;
    uint64_t word = 0;
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        std::memcpy(&word, bytes.data() + i, 8);
        any |= found(word);
    }
    std::memcpy(&word, bytes.data() + bytes.size() - 8, 8);
    return (any | found(word)) != 0;
}

// A pair's texts are read from the middle of a line, which never holds a CR, nor an LF but at
// its very start: a text holding a line break never equals the text read back, so the
// comparison refuses it without a search of its own.
bool samePair(const TWordPear& a, const TWordPear& b) {
    return a.number == b.number && a.word1 == b.word1 && a.word2 == b.word2 && a.wave1 == b.wave1 &&
           a.wave2 == b.wave2 && a.use == b.use && (a.use && a.inExercise) == (b.use && b.inExercise);
}

// The pictures the block read back gives the pair of that lesson and number.
bool samePictures(const TWordPear& pair, const TPairPictures& pictures, int32_t lesson, int32_t number) {
    const auto at = pictures.find({lesson, number});
    if (at == pictures.end())
        return pair.picture1.empty() && pair.picture2.empty();
    return pair.picture1 == at->second[0] && pair.picture2 == at->second[1];
}

// The item of the first filled slot from `slot` on, moving `slot` past it; none at the end.
template <typename Get> auto nextFilled(uint32_t& slot, uint32_t count, Get get) -> decltype(get(slot)) {
    for (; slot < count; ++slot)
        if (auto* item = get(slot)) {
            ++slot;
            return item;
        }
    return nullptr;
}

// Reads the plain image of a save as the loader reads it, beside the lessons it was written from:
// each pair read is compared as it comes, without a second handler. The loader puts lessons and
// pairs into the slots of their numbers; the lines are compared in file order, which is the same
// as long as every lesson's number is greater than the one before it. A lesson that breaks that
// order would not read back where it stood, and counts as a difference in the lessons.
//
// The lines are followed as they are written, each while it is at hand; begin() reads what was
// written before the first of them (the header block). A line holding a CR or an LF would have
// the reader split the lines elsewhere: the whole image is then read again.
class ReadBack {
public:
    explicit ReadBack(const TLangFHandler& mine) : mine(mine) {}

    TSaveRefusal ofImage(const byteArray& plain) {
        begin(plain);
        return outcome();
    }

    void begin(const byteArray& plainSoFar) {
        const uint8_t* content = plainSoFar.data() + 1;
        const size_t size = plainSoFar.size() - 1;
        form = readableForm(content, size);
        if (!form) {
            unreadable = true;
            return;
        }
        travellingHeader(form->header, form->encoding, &names, &pictures);
        decode = TLineDecoder(form->encoding);
        forEachLine(content, size, [this](std::string_view text) { line(text); });
    }

    // A line's stored bytes; checkedUtf8 when they were checked as UTF-8 as they were stored.
    void storedLine(std::string_view bytes, bool checkedUtf8) {
        lastPairCameBack = false;
        if (unreadable || splitElsewhere)
            return;
        // What would split the lines elsewhere, and what cuts a line's text (a zero byte, a
        // double quote): a line without either, as nearly all are, is its own text.
        const bool cuts = holdsAnyByte<'\0', '"'>(bytes);
        if (holdsAnyByte<'\r', '\n'>(bytes)) {
            splitElsewhere = true;
            return;
        }
        // The reader checks a UTF-8 file whole before its first line; line by line, the same. A
        // line checked as it was stored needs no second look: the same bytes give the same answer.
        if (form->encoding == TextEncoding::Utf8 && !checkedUtf8 && !Utf8::isValid(bytes)) {
            unreadable = true;
            return;
        }
        line(!cuts && bytes.size() <= kMaxLineTextBytes
                 ? bytes
                 : lineTextOf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }

    // Whether the last line followed was a pair's and read back as the pair it was written from.
    bool lastPairReadBack() const { return lastPairCameBack; }

    // Where the lines followed differ from the handler's; kind None when they do not.
    TSaveRefusal ofLines(const byteArray& plain) {
        if (splitElsewhere)
            return ReadBack(mine).ofImage(plain);
        return outcome();
    }

private:
    void line(std::string_view text) {
        if (unreadable)
            return;
        try {
            followLine(
                decode(text), state, [this](std::string_view header) { lesson(header); },
                [this](std::string_view names) { splitLanguages(names, lang1, lang2); },
                [this](std::string_view pairLine) { pair(pairLine); });
        } catch (const EConvertError&) {
            // The loader stops at the line and refuses the file.
            unreadable = true;
        }
    }

    // In the order a handler loaded from the bytes would be compared: the names, the header
    // block, the number of lessons, then lesson by lesson.
    TSaveRefusal outcome() {
        TSaveRefusal found;
        if (unreadable || state == 0) {
            found.kind = TSaveRefusal::Unreadable;
            return found;
        }
        endLesson();
        // The handler's block is in UTF-8 already, as all of the model's text is.
        if (lang1 != mine.lang1 || lang2 != mine.lang2 || holdsLineBreak(mine.lang1) || holdsLineBreak(mine.lang2))
            found.kind = TSaveRefusal::Languages;
        else if (travellingHeader(form->header, form->encoding).items() !=
                 travellingHeader(mine.fileHeader, TextEncoding::Utf8).items())
            found.kind = TSaveRefusal::Header;
        else if (lessonsRead != lessonCount())
            found.kind = TSaveRefusal::Lessons;
        else if (firstDifference)
            found = *firstDifference;
        return found;
    }

    void lesson(std::string_view header) {
        endLesson();
        const int32_t number = lessonNumberOf(header);
        // Only a lesson with a number of its own stays: a negative one is dropped, a repeated
        // one replaces the one before.
        if (number < 0 || (lessonsRead > 0 && number <= lastNumber)) {
            differ(TSaveRefusal::Lessons);
            return;
        }
        ++lessonsRead;
        lastNumber = number;
        readingLesson = nextFilled(nextLessonSlot, mine.lessonSlotCount(),
                                   [this](uint32_t slot) { return mine.getLesson(slot); });
        nextPairSlot = 0;
        if (readingLesson != nullptr && readingLesson->number != number)
            differ(TSaveRefusal::Lessons);
        else if (readingLesson != nullptr && readingLesson->name != nameOf(number))
            differ(TSaveRefusal::LessonName);
    }

    std::string_view nameOf(int32_t number) const {
        const auto named = names.find(number);
        return named == names.end() ? std::string_view() : std::string_view(named->second);
    }

    void pair(std::string_view line) {
        // The parts are compared where they lie in the line; only a line with escapes, or one
        // that differs, is read into a pair.
        const TPairLineParts parts = TPairLineParts::of(line, form->escapes);
        if (!TLesson::keepsPairNumber(parts.number) || readingLesson == nullptr)
            return;
        const TWordPear* written = nextFilled(nextPairSlot, readingLesson->slotCount(),
                                              [this](uint32_t slot) { return readingLesson->getPair(slot); });
        const bool picturesBack =
            written == nullptr || samePictures(*written, pictures, lastNumber, parts.number);
        if (written != nullptr && picturesBack && parts.readAs(*written)) {
            lastPairCameBack = true;
            return;
        }
        read.readLine(line, form->escapes);
        lastPairCameBack = written != nullptr && picturesBack && samePair(*written, read);
        if (written == nullptr)
            differ(TSaveRefusal::Pair, &read);
        else if (!lastPairCameBack)
            differ(TSaveRefusal::Pair, written);
    }

    // The pairs of the handler's lesson that the file did not give back.
    void endLesson() {
        if (readingLesson == nullptr)
            return;
        if (const TWordPear* left = nextFilled(nextPairSlot, readingLesson->slotCount(),
                                               [this](uint32_t slot) { return readingLesson->getPair(slot); }))
            differ(TSaveRefusal::Pair, left);
        readingLesson = nullptr;
    }

    void differ(TSaveRefusal::Kind kind, const TWordPear* pair = nullptr) {
        if (firstDifference)
            return;
        firstDifference.emplace();
        firstDifference->kind = kind;
        if (kind == TSaveRefusal::LessonName)
            firstDifference->lesson = readingLesson->number;
        if (pair != nullptr) {
            firstDifference->lesson = readingLesson->number;
            firstDifference->pair = pair->number;
            firstDifference->word1 = pair->word1;
            firstDifference->word2 = pair->word2;
        }
    }

    uint32_t lessonCount() const {
        uint32_t count = 0;
        for (uint32_t n = 0; n < mine.lessonSlotCount(); ++n)
            count += mine.getLesson(n) != nullptr ? 1 : 0;
        return count;
    }

    const TLangFHandler& mine;
    std::optional<ContentForm> form;
    // The lessons' names and the pairs' pictures the block read back holds.
    std::map<int32_t, std::string> names;
    TPairPictures pictures;
    TLineDecoder decode{TextEncoding::Windows1252};
    int32_t state = 0;
    bool unreadable = false;
    bool splitElsewhere = false;
    bool lastPairCameBack = false;
    std::string lang1;
    std::string lang2;
    uint32_t lessonsRead = 0;
    int32_t lastNumber = -1;
    // The handler's lesson that the lines being read were written from, and its next pair slot.
    const TLesson* readingLesson = nullptr;
    uint32_t nextLessonSlot = 0;
    uint32_t nextPairSlot = 0;
    // The last pair read whole, its room reused from line to line.
    TWordPear read;
    std::optional<TSaveRefusal> firstDifference;
};

// How many pairs ahead a pass over a lesson's pairs asks for a pair to be fetched from memory:
// the pairs of a large file lie all over the heap, and each pass meets them cold.
constexpr uint32_t kPairsAhead = 8;

// How far one writing of a save's image came.
enum class Written { Whole, NotInCodePage, NeedsEscape };

} // namespace

bool TLangFHandler::save(const std::string& fileName) {
    refusal = {};
    // A file of fewer than four lines (the general section, the names, and at least two lesson
    // or pair lines) is not written.
    uint32_t linesAfterNames = 0;
    for (uint32_t n = 0; n < lessonSlotCount() && linesAfterNames < 2; ++n)
        if (const TLesson* lesson = getLesson(n))
            linesAfterNames += 1 + uint32_t(lesson->pairCount());
    if (linesAfterNames < 2)
        return false;
    // A line break in a name breaks the lines around it, so that the file may not load at all;
    // the refusal names the lesson all the same.
    for (uint32_t n = 0; n < lessonSlotCount(); ++n)
        if (const TLesson* lesson = getLesson(n);
            lesson != nullptr && firstUnusableInLessonName(lesson->name) != std::string::npos) {
            refusal.kind = TSaveRefusal::LessonName;
            refusal.lesson = lesson->number;
            return false;
        }
    // Each picture goes into the block under the number its pair is given below, so that it
    // follows the pair through every renumbering and move. They are gathered in one pass, before
    // any writing of the image (which may start afresh): the pairs of a large file do not stay
    // in the caches from one pass over them to the next. A line break in a picture's reference
    // would end the block's line inside it.
    struct Picture {
        int32_t lesson = 0;
        int32_t pair = 0;
        int side = 0;
        const std::string* path = nullptr;
    };
    std::vector<Picture> pictures;
    for (uint32_t n = 0; n < lessonSlotCount(); ++n) {
        const TLesson* lesson = getLesson(n);
        if (lesson == nullptr)
            continue;
        int32_t k = 0;
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot) {
            if (const TWordPear* ahead = lesson->getPair(slot + kPairsAhead))
                __builtin_prefetch(&ahead->picture1);
            const TWordPear* pair = lesson->getPair(slot);
            if (pair == nullptr)
                continue;
            const std::string* sides[2] = {&pair->picture1, &pair->picture2};
            for (int side = 0; side < 2; ++side) {
                if (sides[side]->empty())
                    continue;
                if (firstUnstorableChar(*sides[side]) != std::string::npos) {
                    refusal.kind = TSaveRefusal::Pair;
                    refusal.lesson = lesson->number;
                    refusal.pair = pair->number;
                    refusal.word1 = pair->word1;
                    refusal.word2 = pair->word2;
                    return false;
                }
                pictures.push_back({lesson->number, k, side, sides[side]});
            }
            ++k;
        }
    }
    // The image is made in one piece of about the size of the file last read or written.
    byteArray image = RoomForFileBytes(knownFile.size + knownFile.size / 8 + 4096);
    // The old form without escapes while the text allows it: a character the code page lacks
    // starts the image afresh in UTF-8, a pair needing the escape in UTF-8 with the escape (read
    // only by this program's readers, which all know the UTF-8 form). Each line is made in one
    // reused buffer, goes into the image and is read back from it at once. The pairs are
    // numbered as they will be read back.
    bool oldForm = true;
    bool escaped = false;
    std::optional<ReadBack> back;
    std::string text;
    const auto write = [&]() {
        back.emplace(*this);
        TStoredImage out(image, oldForm);
        // The escape follows the encoding in the block, as it always has.
        TFileHeader header = fileHeader;
        // The names and pictures are written from the lessons that hold them now, never from the
        // settings.
        takeLessonNames(header);
        takePictures(header);
        header.setValue(TFileHeader::kEncodingKey, escaped ? std::string(TFileHeader::kUtf8) : std::string());
        header.setValue(TFileHeader::kEscapeKey, escaped ? std::string(TFileHeader::kBackslash) : std::string());
        for (uint32_t n = 0; n < lessonSlotCount(); ++n)
            if (const TLesson* lesson = getLesson(n); lesson != nullptr && !lesson->name.empty())
                header.setValue(std::string(kLessonNameKey) + std::to_string(lesson->number),
                                escapedLessonName(lesson->name));
        for (const Picture& picture : pictures)
            header.appendValue(pictureKey(picture.side, picture.lesson, picture.pair),
                               escapedLessonName(*picture.path));
        if (!out.header(std::move(header)))
            return Written::NotInCodePage;
        back->begin(image);
        const auto put = [&](std::string_view line) {
            if (!out.line(line))
                return false;
            back->storedLine(out.lastLine(), out.lastLineCheckedUtf8());
            return true;
        };
        text = lang1;
        text += '@';
        text += lang2;
        if (!put(kGeneral) || !put(text))
            return Written::NotInCodePage;
        for (uint32_t n = 0; n < lessonSlotCount(); ++n) {
            const TLesson* lesson = getLesson(n);
            if (lesson == nullptr)
                continue;
            text = '[';
            text += std::to_string(lesson->number);
            text += ']';
            if (!put(text))
                return Written::NotInCodePage;
            int32_t k = 0;
            for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot) {
                if (const TWordPear* ahead = lesson->getPair(slot + kPairsAhead))
                    __builtin_prefetch(ahead);
                TWordPear* pair = lesson->getPair(slot);
                if (pair == nullptr)
                    continue;
                pair->number = k++;
                text.clear();
                pair->appendLine(text, escaped);
                if (!put(text))
                    return Written::NotInCodePage;
                // Every character that makes a pair need the escape has its line read back as
                // another pair, but for a double quote, which may cost the line only a last
                // character that nothing misses: the pair is asked only then.
                if (!escaped && (!back->lastPairReadBack() || text.find('"') != std::string::npos) &&
                    pair->needsEscape())
                    return Written::NeedsEscape;
            }
        }
        return Written::Whole;
    };
    for (Written written; (written = write()) != Written::Whole;) {
        escaped = escaped || written == Written::NeedsEscape;
        oldForm = false;
    }
    // One rule for every text of the file: the bytes must read back as what is saved, or the
    // save does not happen and the file that is there stays. They are read before the image is
    // scrambled, which every reader undoes exactly.
    refusal = back->ofLines(image);
    if (refusal.kind != TSaveRefusal::None)
        return false;
    image = sealImage(std::move(image));
    if (!WriteFileBytes(fileName, image, true))
        return false;
    remember(fileName, identityOf(image));
    return true;
}

bool ReadLangFileParts(const uint8_t* content, size_t size, const TLangFileParts& parts) {
    const std::optional<ContentForm> form = readableForm(content, size);
    if (!form)
        return false;
    int32_t state = 0;
    TWordPear pair;
    std::string name1;
    std::string name2;
    std::map<int32_t, std::string> names;
    TPairPictures pictures;
    travellingHeader(form->header, form->encoding, &names, &pictures);
    TLineDecoder decode(form->encoding);
    int32_t lesson = -1;
    forEachLine(content, size, [&](std::string_view stored) {
        followLine(
            decode(stored), state, [&](std::string_view header) {
                const int32_t number = lessonNumberOf(header);
                lesson = number;
                const auto named = names.find(number);
                parts.lesson(number, named == names.end() ? std::string_view() : std::string_view(named->second));
            },
            [&](std::string_view names) {
                splitLanguages(names, name1, name2);
                parts.languages(name1, name2);
            },
            [&](std::string_view line) {
                pair.readLine(line, form->escapes);
                if (!TLesson::keepsPairNumber(pair.number))
                    return;
                const auto pictured = pictures.find({lesson, pair.number});
                pair.picture1 = pictured == pictures.end() ? std::string() : pictured->second[0];
                pair.picture2 = pictured == pictures.end() ? std::string() : pictured->second[1];
                parts.pair(pair);
            });
    });
    return state != 0;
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
