// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kvtml.h"

#include "FileUtil.h"
#include "LangFHandler.h"
#include "Utf8.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <filesystem>
#include <map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

// One side of a KVTML entry as read from a <translation>. The text keeps its spaces, while sound
// and image references are trimmed.
struct Translation {
    std::string text;
    std::string sound;
    std::string image;
    // Why the text or the sound is not known as the file has it; empty when it is.
    std::string problem;
};

// Translations keyed by their id attribute, which readKvtml matches against the chosen
// identifiers' ids.
struct Entry {
    std::map<int, Translation> translations;
};

// A lesson container; its path of names is made only for a container that gives a lesson.
struct Container {
    // The enclosing container's place in Document::lessons; -1 for one at the top.
    int parent = -1;
    // Empty when the container has no name.
    std::string name;
    // Ids of the <entry> elements listed directly in this container, in file order, with any
    // duplicates kept.
    std::vector<int> entries;
};

// A language of the file: its name (the locale when it has no name) and its locale.
struct Identifier {
    // The identifier's id attribute. Translations refer to this id, while ImportSettings picks
    // identifiers by their position in Document::identifiers.
    int id = 0;
    std::string name;
    std::string locale;
};

// A second <entry> with an id already seen merges its translations into the same Entry, because
// entries are reached through operator[].
struct Document {
    std::vector<Identifier> identifiers;
    std::map<int, Entry> entries;
    // In document order, a parent before its children.
    std::vector<Container> lessons;
};

std::string toStd(const QString& text) {
    return text.toStdString();
}

// Lessons nest a few levels deep in practice; a file nesting far deeper is refused rather than
// read at any cost.
constexpr int kDeepestContainer = 100;
// Past this length a lesson's path of names is cut, and so is the name the lesson takes from it.
constexpr size_t kLongestLessonPath = 1000;

// Reads the document; false with a message naming the file and where it went wrong.
class KvtmlParser {
public:
    // The bytes are copied into the stream reader's own buffer. `path` is kept by reference, so
    // the string passed in must outlive the parser; each use here is a temporary parser inside a
    // single expression.
    KvtmlParser(const std::string& path, const byteArray& bytes)
        : path(path), xml(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))) {}

    // Parses the whole file into `document`. Errors raised inside the reader functions
    // (non-numeric ids, deep nesting, undeclared entities in names) end every readNextStartElement
    // loop, and the hasError check after the main loop turns them into `problem`.
    bool parse(Document& document, std::string& problem) {
        if (!xml.readNextStartElement()) {
            problem = xml.hasError() ? xmlProblem() : fileNameOf(path) + ": no XML element in the file";
            return false;
        }
        if (xml.name() != QLatin1String("kvtml")) {
            problem = fileNameOf(path) + ": not a KVTML file (its root element is <" +
                      toStd(xml.name().toString()) + ">)";
            return false;
        }
        const QString version = xml.attributes().value("version").toString();
        // Only the version's first character is tested. For example, "2.0" is read, "1.0" is
        // refused, and a missing version attribute is reported as version 1.
        if (!version.startsWith('2')) {
            problem = fileNameOf(path) + ": KVTML version " + (version.isEmpty() ? "1" : toStd(version)) +
                      "; only version 2 is read";
            return false;
        }
        // Unknown top-level elements are skipped. A repeated <identifiers>, <entries> or <lessons>
        // adds to what earlier ones gave.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("identifiers"))
                readIdentifiers(document);
            else if (xml.name() == QLatin1String("entries"))
                readEntries(document);
            else if (xml.name() == QLatin1String("lessons"))
                readLessons(document);
            else
                xml.skipCurrentElement();
        }
        if (xml.hasError()) {
            problem = xmlProblem();
            return false;
        }
        // Checked only after the whole file is read, since <identifiers> may come after the other
        // sections.
        if (document.identifiers.size() < 2) {
            problem = fileNameOf(path) + ": the <identifiers> element names fewer than two languages";
            return false;
        }
        return true;
    }

private:
    std::string xmlProblem() const {
        return fileNameOf(path) + ", line " + std::to_string(xml.lineNumber()) + ", column " +
               std::to_string(xml.columnNumber()) + ": " + toStd(xml.errorString());
    }

    // On a missing or non-numeric id this returns 0 but also raises a stream error. The caller may
    // briefly store the 0, but parse then fails as a whole.
    int idAttribute() {
        bool ok = false;
        const int id = xml.attributes().value("id").toInt(&ok);
        if (!ok)
            xml.raiseError(QString("<%1> without a numeric id").arg(xml.name().toString()));
        return id;
    }

    void readIdentifiers(Document& document) {
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("identifier")) {
                xml.skipCurrentElement();
                continue;
            }
            const int id = idAttribute();
            QString name;
            QString locale;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("name"))
                    name = readNameText();
                else if (xml.name() == QLatin1String("locale"))
                    locale = readNameText();
                else
                    xml.skipCurrentElement();
            }
            // The name falls back to the trimmed locale when it is blank, so an identifier with
            // only <locale>fr</locale> is called "fr". An identifier with neither name nor locale
            // is still kept, with empty strings.
            document.identifiers.push_back(
                {id, toStd(name.trimmed().isEmpty() ? locale.trimmed() : name.trimmed()),
                 toStd(locale.trimmed())});
        }
    }

    void readEntries(Document& document) {
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("entry")) {
                xml.skipCurrentElement();
                continue;
            }
            // operator[] creates the entry the first time its id is seen and reuses it after that.
            Entry& entry = document.entries[idAttribute()];
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("translation")) {
                    xml.skipCurrentElement();
                    continue;
                }
                Translation& translation = entry.translations[idAttribute()];
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("text"))
                        translation.text = toStd(readText(translation.problem));
                    else if (xml.name() == QLatin1String("sound"))
                        translation.sound = toStd(readText(translation.problem).trimmed());
                    else if (xml.name() == QLatin1String("image"))
                        translation.image = toStd(readText(translation.problem).trimmed());
                    else
                        xml.skipCurrentElement();
                }
            }
        }
    }

    void readLessons(Document& document) {
        while (xml.readNextStartElement()) {
            // Containers directly under <lessons> have no parent and start at depth 1.
            if (xml.name() == QLatin1String("container"))
                readContainer(document, -1, 1);
            else
                xml.skipCurrentElement();
        }
    }

    // The container's place is taken before its children's, so a parent comes first.
    void readContainer(Document& document, int parent, int depth) {
        // The check comes before the container is added. The raised error stops every enclosing
        // loop, so the recursion unwinds without reading further.
        if (depth > kDeepestContainer) {
            xml.raiseError(QString("lessons nested deeper than %1 containers").arg(kDeepestContainer));
            return;
        }
        // The container is referred to by index rather than by reference, because the recursive
        // call pushes more containers and may reallocate the vector.
        const int index = int(document.lessons.size());
        document.lessons.push_back({parent, {}, {}});
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("name")) {
                document.lessons[size_t(index)].name = toStd(readNameText().trimmed());
            } else if (xml.name() == QLatin1String("entry")) {
                // An entry is identified by its id alone. skipCurrentElement passes over anything
                // inside the <entry> element and over its end tag.
                document.lessons[size_t(index)].entries.push_back(idAttribute());
                xml.skipCurrentElement();
            } else if (xml.name() == QLatin1String("container")) {
                readContainer(document, index, depth + 1);
            } else {
                xml.skipCurrentElement();
            }
        }
    }

    // The text of the element and of the elements in it. The stream reader leaves out an entity
    // reference that the document does not declare; `problem` then names it, for the text is not
    // the file's.
    QString readText(std::string& problem) {
        QString text;
        // depth starts at 1 because the reader is already inside the element. Nested start and end
        // tags adjust it, so text from child elements is joined in, and the loop ends at the
        // element's own end tag.
        for (int depth = 1; depth > 0 && !xml.atEnd();) {
            switch (xml.readNext()) {
            case QXmlStreamReader::Characters:
                text += xml.text();
                break;
            case QXmlStreamReader::EntityReference:
                // Only the first undeclared entity is named; any later ones leave the message
                // unchanged.
                if (problem.empty())
                    problem = "the entity &" + toStd(xml.name().toString()) +
                              "; is not declared, so its text is unknown";
                break;
            case QXmlStreamReader::StartElement:
                ++depth;
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            default:
                break;
            }
        }
        return text;
    }

    // The text of a language's or a lesson's name, where an undeclared entity refuses the file.
    QString readNameText() {
        std::string problem;
        const QString text = readText(problem);
        // Raising the error makes parse fail, so the whole file is refused rather than just one
        // entry.
        if (!problem.empty())
            xml.raiseError(QString::fromStdString(problem));
        return text;
    }

    const std::string& path;
    QXmlStreamReader xml;
};

// The container's name behind those of the containers it is in, joined by " / "; a container
// without a name is called by its place among all. Cut at kLongestLessonPath.
std::string lessonPath(const std::vector<Container>& lessons, size_t index) {
    std::vector<size_t> chain;
    // The chain is gathered from the container up to the top and then walked in reverse, so the
    // outermost name comes first.
    for (int at = int(index); at >= 0; at = lessons[size_t(at)].parent)
        chain.push_back(size_t(at));
    std::string path;
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        if (!path.empty())
            path += " / ";
        const std::string& name = lessons[*at].name;
        // An unnamed container takes its place among all containers in document order, counted
        // from 1. For example, a top container "French" at index 0 with an unnamed child at index
        // 2 gives "French / Lesson 3".
        path += name.empty() ? "Lesson " + std::to_string(*at + 1) : name;
        // Once the path passes kLongestLessonPath bytes, it is cut to the length
        // Utf8::completeLength gives for its first 1000 bytes, "…" is added, and no further
        // containers are appended.
        if (path.size() > kLongestLessonPath) {
            path.resize(Utf8::completeLength(std::string_view(path).substr(0, kLongestLessonPath)));
            path += "…";
            break;
        }
    }
    return path;
}

// Whether the container or one it is in has a name: a path made of places only names nothing.
bool namedByFile(const std::vector<Container>& lessons, size_t index) {
    for (int at = int(index); at >= 0; at = lessons[size_t(at)].parent)
        if (!lessons[size_t(at)].name.empty())
            return true;
    return false;
}

// A "file:" URL is turned into a local path by QUrl first. Other references go to
// existingSoundFile as written. Picture references go through here as well, so they too are kept
// only when the file exists.
std::string soundPath(const std::string& folder, const std::string& reference) {
    if (reference.rfind("file:", 0) == 0)
        return existingSoundFile(folder, toStd(QUrl(QString::fromStdString(reference)).toLocalFile()));
    return existingSoundFile(folder, reference);
}

} // namespace

bool looksLikeXml(std::string_view text) {
    // An empty or all-blank text has no first character and is not XML.
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '<';
}

bool kvtmlLanguages(const std::string& path, const byteArray& bytes, std::vector<std::string>& names,
                    std::string& problem) {
    Document document;
    // On failure `names` is left as it was; it is replaced only after a successful parse.
    if (!KvtmlParser(path, bytes).parse(document, problem))
        return false;
    names.clear();
    for (const Identifier& identifier : document.identifiers)
        names.push_back(identifier.name);
    return true;
}

// The file is parsed afresh from the bytes on every call, so each change of languages in the
// dialog reads the whole document again.
ImportedList readKvtml(const std::string& path, const byteArray& bytes, int language1, int language2) {
    ImportedList list;
    list.itemName = "entry";
    Document document;
    if (!KvtmlParser(path, bytes).parse(document, list.error))
        return list;
    const int count = int(document.identifiers.size());
    // The choices are positions in the identifiers list. For example, with 3 identifiers, 0 and 3
    // are refused, and so are 1 and 1.
    if (language1 < 0 || language1 >= count || language2 < 0 || language2 >= count ||
        language1 == language2) {
        list.error = fileNameOf(path) + ": choose two different languages of the " + std::to_string(count) +
                     " it names";
        return list;
    }
    const Identifier& identifier1 = document.identifiers[size_t(language1)];
    const Identifier& identifier2 = document.identifiers[size_t(language2)];
    const int id1 = identifier1.id;
    const int id2 = identifier2.id;
    list.lang1 = identifier1.name;
    list.lang2 = identifier2.name;
    list.locale1 = identifier1.locale;
    list.locale2 = identifier2.locale;
    const std::string folder = folderOf(path);

    const auto addEntry = [&](ImportedLesson& lesson, int entryId) {
        const auto found = document.entries.find(entryId);
        if (found == document.entries.end()) {
            list.refused.push_back(fileNameOf(path) + ", lesson \"" + lesson.name + "\": entry " +
                                   std::to_string(entryId) + " does not exist");
            return;
        }
        const auto side = [&](int id) {
            const auto t = found->second.translations.find(id);
            // A side the entry has no translation for becomes an empty Translation, which the
            // emptiness test below then counts as skipped.
            return t == found->second.translations.end() ? Translation{} : t->second;
        };
        const Translation t1 = side(id1);
        const Translation t2 = side(id2);
        // A problem on either side refuses the whole entry; when both sides have one, the first
        // side's problem is reported.
        if (const std::string& problem = t1.problem.empty() ? t2.problem : t1.problem; !problem.empty()) {
            list.refused.push_back(fileNameOf(path) + ", entry " + std::to_string(entryId) + ": " + problem);
            return;
        }
        // A side holding only spaces, tabs or line breaks counts as empty.
        if (trimmedText(t1.text).empty() || trimmedText(t2.text).empty()) {
            ++list.skippedEmpty;
            return;
        }
        // The fields follow ImportedPair's order: words, sounds, the entry id as the row, then
        // pictures.
        lesson.pairs.push_back({t1.text, t2.text, soundPath(folder, t1.sound), soundPath(folder, t2.sound), entryId,
                                soundPath(folder, t1.image), soundPath(folder, t2.image)});
    };

    // Records every id listed by any container, including entries refused or skipped there, so
    // none of them reappears in the lesson for unlisted entries. An entry listed by two containers
    // is added to both.
    std::unordered_set<int> inLesson;
    for (size_t index = 0; index < document.lessons.size(); ++index) {
        const Container& container = document.lessons[index];
        // A container that only holds other containers gives no lesson of its own, but its name
        // still appears in its children's paths.
        if (container.entries.empty())
            continue;
        std::string name = lessonPath(document.lessons, index);
        // The title is empty when every container on the path is unnamed, so a "Lesson 3" the file
        // never named is not stored as a lesson name.
        std::string title = namedByFile(document.lessons, index) ? name : std::string();
        ImportedLesson lesson{std::move(name), {}, std::move(title)};
        for (const int id : container.entries) {
            inLesson.insert(id);
            addEntry(lesson, id);
        }
        // A lesson whose entries were all refused or empty is dropped.
        if (!lesson.pairs.empty())
            list.lessons.push_back(std::move(lesson));
    }
    // Entries listed by no container go into one lesson named and titled after the file, in
    // ascending id order because entries is a std::map.
    ImportedLesson rest{fileNameOf(path), {}, fileNameOf(path)};
    for (const auto& [id, entry] : document.entries)
        if (!inLesson.contains(id))
            addEntry(rest, id);
    if (!rest.pairs.empty())
        list.lessons.push_back(std::move(rest));
    return list;
}

namespace {

// The reference written for a stored wave: relative to the document's folder when below it.
std::string soundReference(const std::string& wave, const fs::path& folder, const std::string& appDir) {
    // The reference is relative only when the resolved file is absolute and its path relative to
    // the folder does not begin with "..". For example, folder /h/out and file /h/out/snd/a.wav
    // give "snd/a.wav", while /h/x.wav gives "../x.wav" and so is written in full.
    const fs::path file = fs::path(ResolveBelowAppDir(appDir, wave)).lexically_normal();
    const fs::path relative = file.lexically_relative(folder);
    const bool below = !relative.empty() && *relative.begin() != "..";
    return below && file.is_absolute() ? relative.generic_string() : file.string();
}

bool hasWave(const std::string& wave) {
    // A blank wave counts as no sound, so no <sound> element is written for it.
    return !trimmedText(wave).empty();
}

// How many of the texts XML cannot hold the message names one by one.
constexpr size_t kUnwritableListed = 10;

// The place of the first character of the text that an XML 1.0 document cannot hold (a control
// character other than tab and line feed, U+FFFE, U+FFFF, a byte that is no UTF-8); npos when
// there is none. A carriage return counts among them: written as it is, it reads back as a line
// feed.
size_t firstCharXmlCannotHold(std::string_view text) {
    // The text is decoded one code point at a time. The returned position is the byte where the
    // failing character starts, so "a\x01b" gives 1.
    size_t i = 0;
    while (i < text.size()) {
        const size_t at = i;
        char32_t cp = 0;
        if (!Utf8::decode(text, i, cp))
            return at;
        // This leaves out the other C0 controls (carriage return among them), the surrogate range
        // D800–DFFF, and FFFE–FFFF.
        const bool held = cp == 0x9 || cp == 0xA || (cp >= 0x20 && cp <= 0xD7FF) ||
                          (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
        if (!held)
            return at;
    }
    return std::string_view::npos;
}

} // namespace

bool writeKvtml(const TLangFHandler& handler, const std::vector<int32_t>& lessonNumbers,
                const std::string& outPath, const std::string& appDir, std::string& document,
                std::string& problem) {
    std::error_code error;
    // Sound and picture references are made relative to the folder the file is written into, taken
    // as an absolute, normalised path.
    const fs::path folder = fs::absolute(fs::path(outPath), error).parent_path().lexically_normal();
    // The stream writer leaves out what XML cannot hold; every text goes through here, so that
    // nothing is written rather than a document without it.
    std::vector<std::string> unwritable;
    // Every unwritable text is collected rather than stopping at the first, so the message can
    // list several at once. `where` is a function and is called only when there is something to
    // report.
    const auto checked = [&](const std::string& text, const auto& where) {
        if (const size_t at = firstCharXmlCannotHold(text); at != std::string_view::npos)
            unwritable.push_back(where() + " holds " + describeCharacter(text, at));
        return QString::fromStdString(text);
    };

    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeDTD("<!DOCTYPE kvtml PUBLIC \"kvtml2.dtd\" \"http://edu.kde.org/kvtml/kvtml2.dtd\">");
    xml.writeStartElement("kvtml");
    xml.writeAttribute("version", "2.0");
    xml.writeStartElement("information");
    xml.writeTextElement("generator", "Lexarium");
    xml.writeTextElement("title", QString::fromStdString(fileNameOf(outPath)));
    xml.writeEndElement();

    xml.writeStartElement("identifiers");
    // Exactly two identifiers are written, with ids 0 and 1; the translation ids below use the
    // same numbers.
    const std::string names[2] = {handler.getLang1(), handler.getLang2()};
    for (int id = 0; id < 2; ++id) {
        xml.writeStartElement("identifier");
        xml.writeAttribute("id", QString::number(id));
        xml.writeTextElement("name",
                             checked(names[id], [&] { return "language " + std::to_string(id + 1); }));
        xml.writeEndElement();
    }
    xml.writeEndElement();

    const std::vector<const TLesson*> lessons = exportedLessons(handler, lessonNumbers);
    xml.writeStartElement("entries");
    // Entry ids run from 0 across all exported lessons, one for each filled slot. The <lessons>
    // loop below resets the count and walks the slots in the same order, so both sections must
    // skip the same empty slots for ids to match.
    int entryId = 0;
    for (const TLesson* lesson : lessons) {
        // Counts filled slots only, so "pair 3" in a message is the third word pair in the lesson,
        // not slot 3.
        int pairNumber = 0;
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot) {
            const TWordPear* pair = lesson->getPair(slot);
            if (pair == nullptr)
                continue;
            ++pairNumber;
            xml.writeStartElement("entry");
            xml.writeAttribute("id", QString::number(entryId++));
            const std::pair<const std::string*, const std::string*> sides[2] = {{&pair->word1, &pair->wave1},
                                                                                {&pair->word2, &pair->wave2}};
            for (int id = 0; id < 2; ++id) {
                // Builds the message function for one text of this side. `what` is captured by
                // value; the rest by reference, which holds because `checked` calls it before the
                // loop moves on.
                const auto where = [&](const char* what) {
                    return [&, what] {
                        return "lesson " + std::to_string(lesson->number) + ", pair " +
                               std::to_string(pairNumber) + ": " + what + " of language " +
                               std::to_string(id + 1);
                    };
                };
                xml.writeStartElement("translation");
                xml.writeAttribute("id", QString::number(id));
                xml.writeTextElement("text", checked(*sides[id].first, where("the word")));
                if (hasWave(*sides[id].second))
                    xml.writeTextElement("sound", checked(soundReference(*sides[id].second, folder, appDir),
                                                          where("the sound file")));
                // The <image> element is written only when the side has a picture, much as <sound>
                // is written only for a non-blank wave.
                if (const std::string& picture = id == 0 ? pair->picture1 : pair->picture2; !picture.empty())
                    xml.writeTextElement(
                        "image", checked(exportedPictureReference(picture, handler.fileName(), folder.string(), appDir),
                                         where("the picture")));
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
    }
    xml.writeEndElement();

    xml.writeStartElement("lessons");
    entryId = 0;
    for (const TLesson* lesson : lessons) {
        xml.writeStartElement("container");
        // A lesson without a name gets "Lesson N" after its number. That text is plain ASCII and
        // needs no check.
        xml.writeTextElement(
            "name",
            lesson->name.empty() ? QString("Lesson %1").arg(lesson->number) : checked(lesson->name, [&] {
                return "lesson " + std::to_string(lesson->number) + ": its name";
            }));
        xml.writeTextElement("inpractice", "true");
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot)
            if (lesson->getPair(slot) != nullptr) {
                xml.writeEmptyElement("entry");
                xml.writeAttribute("id", QString::number(entryId++));
            }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();

    // The document has been built in full by now, but it is discarded. For example, 12 unwritable
    // texts give the first 10 on their own lines, then "and 2 more".
    if (!unwritable.empty()) {
        problem = outPath + ": not written; KVTML is XML, which cannot hold " +
                  (unwritable.size() == 1 ? "this character" : "these characters") +
                  " (comma-separated text can):";
        for (size_t i = 0; i < unwritable.size() && i < kUnwritableListed; ++i)
            problem += "\n" + unwritable[i];
        if (unwritable.size() > kUnwritableListed)
            problem += "\nand " + std::to_string(unwritable.size() - kUnwritableListed) + " more";
        return false;
    }
    // `document` is filled only on success, so the caller never writes a KVTML file that lacks a
    // text.
    document = bytes.toStdString();
    return true;
}
