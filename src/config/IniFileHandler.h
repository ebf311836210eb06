// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file reader and writer: sections and keys matched without regard to case,
// unknown sections and keys kept in their order, numbered lists and textual booleans. The file
// is Windows-1252 while its text fits, else UTF-8 behind a byte-order mark; values are UTF-8.
//
// Writes change the file's image in memory; UpdateFile writes the image to disk atomically
// and raises EIniFileException ("Unable to write to <path>") when the disk refuses.

#include "Vector.h"

#include <cstdint>
#include <string>
#include <vector>

class tIniFileHandler {
public:
    // Reads the file if it exists; a missing file starts empty.
    explicit tIniFileHandler(std::string fileName);

    const std::string& FileName() const { return fileName; }

    // Values up to 2047 characters; a missing key gives the default.
    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // Decimal, or hexadecimal with "$" or "0x"; any other text gives the default.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);
    void EraseSection(const std::string& section);
    bool SectionExists(const std::string& section) const;
    // Writes the image to disk if it changed.
    void UpdateFile();

    stringArray ReadStringList(const std::string& section, const std::string& countKey) const;
    intArray ReadIntList(const std::string& section, const std::string& countKey) const;
    bool ReadBoolText(const std::string& section, const std::string& key, bool def) const;
    void WriteStringList(const std::string& section, const stringArray& list);
    void WriteIntList(const std::string& section, const intArray& list);
    void WriteBoolText(const std::string& section, const std::string& key, bool value);
    int32_t CountKeys(const std::string& section) const;

private:
    struct Entry {
        std::string key;   // empty for a line that is not "key=value" (kept as it was)
        std::string value; // the value, or the whole line when key is empty
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    const Section* findSection(const std::string& name) const;
    Section& sectionFor(const std::string& name);
    size_t listLength(const std::string& section, const std::string& countKey) const;

    std::string fileName;
    std::vector<std::string> leadingLines; // lines before the first section
    std::vector<Section> sections;
    bool dirty = false;
};
