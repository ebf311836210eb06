// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// All settings of the program, read from and written to Lexarium.Ini (beside the program, or in
// the user's configuration folder for an installed program).
// The windows read and write the fields directly; the file is read at start, and the main
// window writes it whenever a setting changes and again when it closes.

#include "DataPlaces.h"
#include "FileUtil.h"
#include "IniFileHandler.h"
#include "Vector.h"
#include "WordData.h"

#include <cstdint>
#include <memory>
#include <string>

struct TExerciseData {
    std::string langFileName; // the language file; "\..." names a file below the program folder
    std::string lang1;
    std::string lang2;
    bool firstLang = true;
    int32_t maxWords = 300;
    intArray availableUnits;     // the lesson numbers selected for exercises, in list order
    ArrayWordData exerciseWords; // the current exercise, in the order of presentation
};

class TAppIniFile : public TExerciseData {
public:
    // Opens the settings file of the places. An installed program's first start copies the
    // shipped settings and samples to the user first. A missing file is reported through
    // FileExistsMsg to the owner, and iniFound is false: the caller must end the program then.
    // A file that cannot be written is read all the same; settingsWritable tells the caller to
    // say so.
    TAppIniFile(const DataPlaces& places, MessageOwner owner);
    // Everything in appDir, as a portable copy keeps it.
    TAppIniFile(const std::string& appDir, MessageOwner owner);

    // The exercise settings; true when they are complete (file name, both languages, lessons).
    bool LoadExerciseSettings();
    void LoadGeneralProperties();
    // The size the words spoken by synthesis may take on disk, in megabytes, as the settings
    // give it.
    static int32_t SpeechCacheMBOf(const tIniFileHandler& settings);
    // Each save writes only what was loaded; a refused write raises EIniFileException. Settings
    // that cannot be written keep their changes for this run only, without a write tried.
    void SaveGeneralProperties();
    void SaveExerciseSettings();
    void SaveLanguage();
    bool IsAvailableUnit(int32_t number) const;

    // The desktop asks for reduced animation, or not: reduceMotion follows it while the settings
    // hold no choice of the learner's, and a save stores no choice then either, so that the
    // setting keeps following the desktop.
    void TakeDesktopMotion(bool reduced);

    // The language file as a path to open (a name that begins with a backslash lies below
    // appDir).
    std::string LangFilePath() const;

    // General properties.
    bool autoPresent = false;
    int32_t delayPresent = 10;
    bool voiceAnswer = true;
    bool letterAnswer = false;
    // How long each letter of an answer written letter by letter takes, in milliseconds.
    int32_t msPerLetter = kDefaultMsPerLetter;
    int32_t delayAnswer = 10;
    int32_t voicePresent = 0;
    bool showTable = true;
    // The card appears without flight and wipe, and the answer without letter-by-letter writing.
    // Until the learner chooses, the desktop's wish decides (see TakeDesktopMotion).
    bool reduceMotion = false;
    // A side without a recording is spoken by speech synthesis.
    bool speakWithoutRecording = true;
    // A pair's picture appears on the card with the answer instead of with the presented word.
    bool pictureWithAnswer = false;
    // Learning by days instead of by priorities: the desired retention in percent (80 to 97)
    // and how many pairs never practised come in a day.
    bool scheduleByDays = false;
    int32_t desiredRetention = 90;
    int32_t newPairsADay = 20;
    // How typed answers are compared, unless the language file says otherwise. Punctuation is
    // rarely what a word is about; case and accents are.
    bool ignoreCase = false;
    bool ignoreAccents = false;
    bool ignorePunctuation = true;
    // The card's words in a larger font.
    bool largeCardFont = false;
    // The way of practising chosen in the main window, as TReviewMode numbers it (0: the classic
    // card).
    int32_t practiceMode = 0;
    // How much the words spoken by synthesis may take on disk, in megabytes of 1,000,000 bytes.
    int32_t speechCacheMB = kDefaultSpeechCacheMB;
    // The folder the dialogs for word lists and charts open in: where the learner last took a
    // list from or put one. Empty until then.
    std::string exchangeFolder;
    ArrayWordData heldWords;

    // Not stored.
    // The folder that references beginning with a backslash name: the program folder of a
    // portable copy, the user's data folder of an installed program.
    std::string appDir;
    // The data the program ships, only read (texts, help, pictures, sounds).
    std::string shippedDir;
    // Where words spoken by synthesis are kept; empty when nothing can be kept.
    std::string speechCacheDir;
    // The caption of messages until the interface texts name the program.
    static constexpr const char* kDefaultTitle = "Lexarium V1.02";
    std::string appTitle = kDefaultTitle;
    std::string language = "EN";
    // False while the settings hold no interface language (a first start): the program then
    // speaks the desktop's language where it can, and `language` is only the fallback.
    bool languageChosen = false;
    bool iniFound = false;
    bool settingsWritable = true;
    std::unique_ptr<tIniFileHandler> iniFile;
    bool exerciseLoaded = false;
    bool generalLoaded = false;

    static constexpr int32_t kDefaultMsPerLetter = 500;
    static constexpr int32_t kLeastMsPerLetter = 50;
    static constexpr int32_t kMostMsPerLetter = 1000;
    static constexpr int32_t kLeastRetention = 80;
    static constexpr int32_t kMostRetention = 97;
    static constexpr int32_t kMostNewPairsADay = 999;
    static constexpr int32_t kDefaultSpeechCacheMB = 500;
    static constexpr int32_t kMostPracticeMode = 3;
    static constexpr int32_t kLeastSpeechCacheMB = 1;
    static constexpr int32_t kMostSpeechCacheMB = 1'000'000;

private:
    // What reduceMotion is without a choice in the file: the desktop's wish once it is known.
    bool desktopReducesMotion = false;
    bool ParseExerciseWord(size_t index, const std::string& text);
    bool HasKey(const std::string& section, const std::string& key) const;
    void StoreFile();
};

// The text form of an exercise entry: lesson "-" pair "-" priority.
std::string ExerciseWordText(const rWordData& entry);
