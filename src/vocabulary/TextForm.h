// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two byte forms of the text in the coded files (language files and the interface texts).
//
// A file whose every character exists in Windows-1252 is stored in that code page, exactly as
// the first versions of the program wrote it. A file holding any other character is stored as
// UTF-8 and says so in a header block, the file's first lines, before its own content:
//
//   [Lexarium]
//   Encoding=UTF-8
//
// Readers that know nothing of the block pass over these lines (they come before the first
// section those readers look for). The block takes further settings of a file as more
// "Key=Value" lines; keys are matched without regard to ASCII case and kept in their order.

#include "Vector.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TFileHeader {
public:
    static constexpr std::string_view kSectionLine = "[Lexarium]";
    static constexpr std::string_view kEncodingKey = "Encoding";
    static constexpr std::string_view kUtf8 = "UTF-8";
    // A language file whose pairs need it declares the escape of their reserved characters
    // (see Word_Pear.h) with this key and the escape character as its value.
    static constexpr std::string_view kEscapeKey = "Escape";
    static constexpr std::string_view kBackslash = "\\";

    // The value of a key, empty when the block lacks it.
    std::string value(std::string_view key) const;
    // Sets a key's value; an empty value removes the key.
    void setValue(std::string_view key, std::string value);
    // Adds a key the block does not hold yet, without looking for it: for a writer that makes
    // many keys of its own at once (a lesson's pictures).
    void appendValue(std::string key, std::string value) { entries.emplace_back(std::move(key), std::move(value)); }
    bool empty() const { return entries.empty(); }
    const std::vector<std::pair<std::string, std::string>>& items() const { return entries; }

    // Reads the block at the start of a file's plain content into a new header: the section line
    // as the very first line, then its "Key=Value" lines up to the next line starting with "[".
    // A content without the block gives an empty header. The number of the block's lines goes to
    // lineCount when asked.
    static TFileHeader read(const uint8_t* content, size_t size, size_t* lineCount = nullptr);
    // The block's lines, none for an empty header.
    TStrVector lines() const;
    // The keys and values of a Windows-1252 file's block in UTF-8, as its other lines are read.
    void convertFromOldForm();

private:
    std::vector<std::pair<std::string, std::string>> entries;
};

enum class TextEncoding { Windows1252, Utf8, Unknown };

// The form a header says its file's text is in; Unknown for an encoding this program cannot read.
TextEncoding encodingOf(const TFileHeader& header);

// Reads stored lines into UTF-8. A UTF-8 line may end inside a character where the reader of
// the coded form cut it (at its longest length, or before a double quote's lost last byte);
// that broken end is left out, as the rest of the lost character is.
class TLineDecoder {
public:
    explicit TLineDecoder(TextEncoding encoding) : utf8(encoding == TextEncoding::Utf8) {}
    // The line's text, valid until the next call and as long as the stored line is.
    std::string_view operator()(std::string_view stored);

private:
    bool utf8;
    std::string buffer;
};

// Whether a file's plain content is readable text in the form its header gives: false for an
// unknown encoding and for a UTF-8 file holding bytes that are no UTF-8 (a damaged file).
bool isReadableText(const uint8_t* content, size_t size, const TFileHeader& header);

// The plain image of a file (its marker byte and content, to be sealed), written line by line
// in one of the two forms: Windows-1252, the old form, or UTF-8.
class TStoredImage {
public:
    // Starts the image afresh with its marker, keeping the room it has.
    TStoredImage(byteArray& image, bool oldForm);
    // Writes the header block, with the encoding set to say UTF-8 in that form and left out in
    // the old one; a block without settings writes nothing. Comes before the first line. False
    // when the old form lacks a character of it.
    bool header(TFileHeader header);
    // Writes a UTF-8 line up to its first zero byte, as the coded form has always read it,
    // followed by CR LF. A line that is not valid UTF-8 (model text always is) is stored with its
    // stray bytes read as Windows-1252, so that a saved file always reads back. In the old form
    // false, with the line unfinished, at the first character the code page lacks.
    bool line(std::string_view utf8);
    // The bytes of the last line as stored, without its CR LF.
    std::string_view lastLine() const;
    // Whether the last line went into the UTF-8 form as it came, after a check that it is UTF-8:
    // its stored bytes are the very bytes checked.
    bool lastLineCheckedUtf8() const { return lastChecked; }

private:
    byteArray& image;
    bool oldForm;
    size_t lastStart = 0;
    bool lastChecked = false;
};

// The coded image of UTF-8 lines in the form they are stored in: Windows-1252 when every line
// and the header's every key and value fit it (and the caller allows the old form), else UTF-8
// with the header's encoding set to say so. The header block comes first when it holds any
// setting, converted as the other lines are.
byteArray encodeStoredLines(const TStrVector& lines, TFileHeader header, bool oldFormAllowed = true);
// Whether every line fits Windows-1252, so that encodeStoredLines writes the old form.
bool fitsOldForm(const TStrVector& lines);
