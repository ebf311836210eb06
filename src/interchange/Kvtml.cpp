#include "Kvtml.h"

#include "FileUtil.h"
#include "LangFHandler.h"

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

struct Translation {
    std::string text;
    std::string sound;
};

struct Entry {
    std::map<int, Translation> translations;
};

struct Container {
    std::string path;
    std::vector<int> entries;
};

struct Document {
    std::vector<std::pair<int, std::string>> identifiers;
    std::map<int, Entry> entries;
    // In document order, a parent before its children.
    std::vector<Container> lessons;
};

std::string toStd(const QString& text) {
    return text.toStdString();
}

// Reads the document; false with a message naming the file and where it went wrong.
class KvtmlParser {
public:
    KvtmlParser(const std::string& path, const byteArray& bytes)
        : path(path), xml(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))) {}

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
        if (!version.startsWith('2')) {
            problem = fileNameOf(path) + ": KVTML version " + (version.isEmpty() ? "1" : toStd(version)) +
                      "; only version 2 is read";
            return false;
        }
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
                    name = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else if (xml.name() == QLatin1String("locale"))
                    locale = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else
                    xml.skipCurrentElement();
            }
            document.identifiers.emplace_back(
                id, toStd(name.trimmed().isEmpty() ? locale.trimmed() : name.trimmed()));
        }
    }

    void readEntries(Document& document) {
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("entry")) {
                xml.skipCurrentElement();
                continue;
            }
            Entry& entry = document.entries[idAttribute()];
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("translation")) {
                    xml.skipCurrentElement();
                    continue;
                }
                Translation& translation = entry.translations[idAttribute()];
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("text"))
                        translation.text = toStd(xml.readElementText(QXmlStreamReader::IncludeChildElements));
                    else if (xml.name() == QLatin1String("sound"))
                        translation.sound =
                            toStd(xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
                    else
                        xml.skipCurrentElement();
                }
            }
        }
    }

    void readLessons(Document& document) {
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("container"))
                readContainer(document, {});
            else
                xml.skipCurrentElement();
        }
    }

    // The container's place is taken before its children's, so a parent comes first. A
    // container without a name is called by its position.
    void readContainer(Document& document, const std::string& parentPath) {
        const size_t index = document.lessons.size();
        const auto pathOf = [&](const std::string& name) {
            return parentPath.empty() ? name : parentPath + " / " + name;
        };
        document.lessons.push_back({pathOf("Lesson " + std::to_string(index + 1)), {}});
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("name")) {
                const std::string name =
                    toStd(xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
                if (!name.empty())
                    document.lessons[index].path = pathOf(name);
            } else if (xml.name() == QLatin1String("entry")) {
                document.lessons[index].entries.push_back(idAttribute());
                xml.skipCurrentElement();
            } else if (xml.name() == QLatin1String("container")) {
                const std::string path = document.lessons[index].path;
                readContainer(document, path);
            } else {
                xml.skipCurrentElement();
            }
        }
    }

    const std::string& path;
    QXmlStreamReader xml;
};

std::string soundPath(const std::string& folder, const std::string& reference) {
    if (reference.rfind("file:", 0) == 0)
        return existingSoundFile(folder, toStd(QUrl(QString::fromStdString(reference)).toLocalFile()));
    return existingSoundFile(folder, reference);
}

} // namespace

bool looksLikeXml(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '<';
}

bool kvtmlLanguages(const std::string& path, const byteArray& bytes, std::vector<std::string>& names,
                    std::string& problem) {
    Document document;
    if (!KvtmlParser(path, bytes).parse(document, problem))
        return false;
    names.clear();
    for (const auto& [id, name] : document.identifiers)
        names.push_back(name);
    return true;
}

ImportedList readKvtml(const std::string& path, const byteArray& bytes, int language1, int language2) {
    ImportedList list;
    list.itemName = "entry";
    Document document;
    if (!KvtmlParser(path, bytes).parse(document, list.error))
        return list;
    const int count = int(document.identifiers.size());
    if (language1 < 0 || language1 >= count || language2 < 0 || language2 >= count ||
        language1 == language2) {
        list.error = fileNameOf(path) + ": choose two different languages of the " + std::to_string(count) +
                     " it names";
        return list;
    }
    const int id1 = document.identifiers[size_t(language1)].first;
    const int id2 = document.identifiers[size_t(language2)].first;
    list.lang1 = document.identifiers[size_t(language1)].second;
    list.lang2 = document.identifiers[size_t(language2)].second;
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
            return t == found->second.translations.end() ? Translation{} : t->second;
        };
        const Translation t1 = side(id1);
        const Translation t2 = side(id2);
        if (trimmedText(t1.text).empty() || trimmedText(t2.text).empty()) {
            ++list.skippedEmpty;
            return;
        }
        lesson.pairs.push_back(
            {t1.text, t2.text, soundPath(folder, t1.sound), soundPath(folder, t2.sound), entryId});
    };

    std::unordered_set<int> inLesson;
    for (const Container& container : document.lessons) {
        ImportedLesson lesson{container.path, {}};
        for (const int id : container.entries) {
            inLesson.insert(id);
            addEntry(lesson, id);
        }
        if (!lesson.pairs.empty())
            list.lessons.push_back(std::move(lesson));
    }
    ImportedLesson rest{fileNameOf(path), {}};
    for (const auto& [id, entry] : document.entries)
        if (!inLesson.contains(id))
            addEntry(rest, id);
    if (!rest.pairs.empty())
        list.lessons.push_back(std::move(rest));
    return list;
}

namespace {

// The reference written for a stored wave: relative to the document's folder when below it.
QString soundReference(const std::string& wave, const fs::path& folder, const std::string& appDir) {
    const fs::path file = fs::path(ResolveBelowAppDir(appDir, wave)).lexically_normal();
    const fs::path relative = file.lexically_relative(folder);
    const bool below = !relative.empty() && *relative.begin() != "..";
    return QString::fromStdString(below && file.is_absolute() ? relative.generic_string() : file.string());
}

bool hasWave(const std::string& wave) {
    return !trimmedText(wave).empty();
}

} // namespace

std::string writeKvtml(const TLangFHandler& handler, const std::vector<int32_t>& lessonNumbers,
                       const std::string& outPath, const std::string& appDir) {
    std::error_code error;
    const fs::path folder = fs::absolute(fs::path(outPath), error).parent_path().lexically_normal();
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
    const std::string names[2] = {handler.getLang1(), handler.getLang2()};
    for (int id = 0; id < 2; ++id) {
        xml.writeStartElement("identifier");
        xml.writeAttribute("id", QString::number(id));
        xml.writeTextElement("name", QString::fromStdString(names[id]));
        xml.writeEndElement();
    }
    xml.writeEndElement();

    const std::vector<const TLesson*> lessons = exportedLessons(handler, lessonNumbers);
    xml.writeStartElement("entries");
    int entryId = 0;
    for (const TLesson* lesson : lessons)
        for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot) {
            const TWordPear* pair = lesson->getPair(slot);
            if (pair == nullptr)
                continue;
            xml.writeStartElement("entry");
            xml.writeAttribute("id", QString::number(entryId++));
            const std::pair<const std::string*, const std::string*> sides[2] = {{&pair->word1, &pair->wave1},
                                                                                {&pair->word2, &pair->wave2}};
            for (int id = 0; id < 2; ++id) {
                xml.writeStartElement("translation");
                xml.writeAttribute("id", QString::number(id));
                xml.writeTextElement("text", QString::fromStdString(*sides[id].first));
                if (hasWave(*sides[id].second))
                    xml.writeTextElement("sound", soundReference(*sides[id].second, folder, appDir));
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
    xml.writeEndElement();

    xml.writeStartElement("lessons");
    entryId = 0;
    for (const TLesson* lesson : lessons) {
        xml.writeStartElement("container");
        xml.writeTextElement("name", QString("Lesson %1").arg(lesson->number));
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
    return bytes.toStdString();
}
