#pragma once
// The interface texts by number, in English or German, from the text database Text.Db. The
// texts are UTF-8, as all model text, whichever form the database stores them in.

#include "FileUtil.h"
#include "TextForm.h"
#include "Vector.h"

#include <cstdint>
#include <memory>
#include <string>

class TAppLangHandler {
public:
    TAppLangHandler() = default;

    // Reads and checks the database. A missing file is reported through FileExistsMsg with the
    // caption and owner; false for a missing, empty or damaged file.
    bool LoadTextDb(const std::string& path, const std::string& caption, MessageOwner owner);
    // Selects the section of a two-letter code ("EN", "DE"); false, with the previous texts
    // kept, when there is no such section or it holds a line that is not "number=text".
    bool SetLanguage(const std::string& code);
    // The text, or "????" when there is none.
    std::string GetText(int32_t number) const;

private:
    std::unique_ptr<TStrVector> texts;
    byteArray dbBytes;
    TextEncoding encoding = TextEncoding::Windows1252;
};

// Builds the bytes of a text database from its sections' UTF-8 lines (used by lexarium-tool and
// tests): the coded image of the lines in their stored form (Windows-1252 when every text fits
// it, else UTF-8 behind a header block) with one zero byte appended, all scrambled.
byteArray BuildTextDb(const TStrVector& lines);
