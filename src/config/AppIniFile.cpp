// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppIniFile.h"

#include "StrUtil.h"

#include <algorithm>

namespace {

// An entry's numbers are written without sign; a negative one is damage, not an entry.
bool toEntryNumber(const std::string& text, int32_t& value) {
    // Used for the lesson, the pair and the priority alike. Since ParseExerciseWord splits at the
    // first dash and rejects a dash at the start, a minus sign could only reach this check inside
    // the pair text, as in "4--5-2".
    return TryStrToInt(text, value) && value >= 0;
}

} // namespace

// Keeps the settings, the user files and the speech cache all under appDir, by way of the same
// places a portable copy uses.
TAppIniFile::TAppIniFile(const std::string& appDir, MessageOwner owner)
    : TAppIniFile(PortablePlaces(appDir), owner) {}

TAppIniFile::TAppIniFile(const DataPlaces& places, MessageOwner owner)
    : appDir(places.userFolder), shippedDir(places.shippedFolder),
      speechCacheDir(SpeechCacheFolder(places)) {
    // Runs before the settings file is looked for, so that whatever it provides is in place for
    // the check.
    ProvideUserFiles(places);
    const std::string& path = places.settingsFile;
    iniFound = FileExistsMsg(path, appTitle, owner);
    // With no settings file, iniFile stays null. Every loader and saver below tests for that and
    // does nothing, and iniFound tells the owner to end.
    if (!iniFound)
        return;
    iniFile = std::make_unique<tIniFileHandler>(path);
    settingsWritable = CanWrite(path);
    // Stored upper-cased, so "fr" and "FR" name the same section. An empty value leaves language
    // at its initial value and marks it as not chosen.
    const std::string stored = upperCaseAscii(iniFile->ReadString("Application", "Language", {}));
    languageChosen = !stored.empty();
    if (languageChosen)
        language = stored;
}

bool TAppIniFile::LoadExerciseSettings() {
    if (!iniFile)
        return false;
    // Set before any of the early returns, so SaveExerciseSettings writes even after a load that
    // returned false.
    exerciseLoaded = true;
    firstLang = iniFile->ReadBoolText("exercise", "FirstLang", true);
    maxWords = iniFile->ReadInteger("exercise", "MaxWords", 300);

    // The list ends before the first entry that does not parse: every entry kept names a
    // lesson and a pair, which is what the exercise expects of all of them.
    const stringArray entries = iniFile->ReadStringList("exerciseWords", "NbrWords");
    // The entries are parsed in place, then cut at the first failure. For example, "1-4-2", "x",
    // "2-5-1" keeps only the first entry; the third is dropped as well.
    exerciseWords.assign(entries.size(), rWordData{});
    size_t parsed = 0;
    while (parsed < entries.size() && ParseExerciseWord(parsed, entries[parsed]))
        ++parsed;
    exerciseWords.resize(parsed);
    // A negative MaxWords counts as zero and empties the list. With MaxWords 300 and 350 good
    // entries, the first 300 are kept.
    if (exerciseWords.size() > size_t(std::max(maxWords, 0)))
        exerciseWords.resize(size_t(std::max(maxWords, 0)));

    langFileName = iniFile->ReadString("exercise", "LangFileName", {});
    // Any of these early returns leaves the exercise unusable: no language file, a missing
    // language name, or no available lessons.
    if (langFileName.empty())
        return false;
    lang1 = iniFile->ReadString("exercise", "Lang1", {});
    lang2 = iniFile->ReadString("exercise", "Lang2", {});
    if (lang1.empty() || lang2.empty())
        return false;
    availableUnits = iniFile->ReadIntList("AvailableUnits", "NbrUnits");
    return !availableUnits.empty();
}

// The cache size is always kept within its least and most, whatever the file holds.
int32_t TAppIniFile::SpeechCacheMBOf(const tIniFileHandler& settings) {
    return std::clamp(settings.ReadInteger("GeneralProperty", "SpeechCacheMB", kDefaultSpeechCacheMB),
                      kLeastSpeechCacheMB, kMostSpeechCacheMB);
}

void TAppIniFile::LoadGeneralProperties() {
    if (!iniFile)
        return;
    autoPresent = iniFile->ReadBoolText("GeneralProperty", "AutoPresent", false);
    delayPresent = iniFile->ReadInteger("GeneralProperty", "DelayPresent", 10);
    voiceAnswer = iniFile->ReadBoolText("GeneralProperty", "VoiceAnswer", true);
    letterAnswer = iniFile->ReadBoolText("GeneralProperty", "LetterAnswer", false);
    msPerLetter = std::clamp(iniFile->ReadInteger("GeneralProperty", "MsPerLetter", kDefaultMsPerLetter),
                             kLeastMsPerLetter, kMostMsPerLetter);
    delayAnswer = iniFile->ReadInteger("GeneralProperty", "DelayAnswer", 10);
    voicePresent = iniFile->ReadInteger("GeneralProperty", "VoicePresent", 0);
    showTable = iniFile->ReadBoolText("GeneralProperty", "ShowTable", true);
    // The default is the desktop's setting as known at load time; TakeDesktopMotion may change it
    // afterwards.
    reduceMotion = iniFile->ReadBoolText("GeneralProperty", "ReduceMotion", desktopReducesMotion);
    speakWithoutRecording = iniFile->ReadBoolText("GeneralProperty", "SpeakWithoutRecording", true);
    pictureWithAnswer = iniFile->ReadBoolText("GeneralProperty", "PictureWithAnswer", false);
    scheduleByDays = iniFile->ReadBoolText("GeneralProperty", "ScheduleByDays", false);
    desiredRetention = std::clamp(iniFile->ReadInteger("GeneralProperty", "DesiredRetention", 90),
                                  kLeastRetention, kMostRetention);
    newPairsADay =
        std::clamp(iniFile->ReadInteger("GeneralProperty", "NewPairsADay", 20), 0, kMostNewPairsADay);
    speechCacheMB = SpeechCacheMBOf(*iniFile);
    ignoreCase = iniFile->ReadBoolText("GeneralProperty", "IgnoreCase", false);
    ignoreAccents = iniFile->ReadBoolText("GeneralProperty", "IgnoreAccents", false);
    ignorePunctuation = iniFile->ReadBoolText("GeneralProperty", "IgnorePunctuation", true);
    largeCardFont = iniFile->ReadBoolText("GeneralProperty", "LargeCardFont", false);
    // A mode this program does not know is the classic card.
    practiceMode = iniFile->ReadInteger("GeneralProperty", "PracticeMode", 0);
    if (practiceMode < 0 || practiceMode > kMostPracticeMode)
        practiceMode = 0;
    exchangeFolder = iniFile->ReadString("GeneralProperty", "ExchangeFolder", {});
    // Set last, so a save made before any load leaves the file as it is.
    generalLoaded = true;
}

void TAppIniFile::SaveGeneralProperties() {
    if (!generalLoaded || !iniFile)
        return;
    // These keys are always written. Those below are written only when they differ from their
    // defaults or are already in the file. For example, a learner who had NewPairsADay at 25 and
    // goes back to 20 still has 20 written, because the key exists; without that, 25 would be read
    // back at the next start.
    iniFile->WriteBoolText("GeneralProperty", "AutoPresent", autoPresent);
    iniFile->WriteBoolText("GeneralProperty", "VoiceAnswer", voiceAnswer);
    iniFile->WriteBoolText("GeneralProperty", "LetterAnswer", letterAnswer);
    iniFile->WriteInteger("GeneralProperty", "DelayPresent", delayPresent);
    iniFile->WriteInteger("GeneralProperty", "DelayAnswer", delayAnswer);
    iniFile->WriteInteger("GeneralProperty", "VoicePresent", voicePresent);
    iniFile->WriteBoolText("GeneralProperty", "ShowTable", showTable);
    iniFile->WriteBoolText("GeneralProperty", "SpeakWithoutRecording", speakWithoutRecording);
    // The pace of the letters and the settings of learning by days enter the file once they leave
    // their defaults, so that the file of a classic learner stays as it was.
    if (pictureWithAnswer || HasKey("GeneralProperty", "PictureWithAnswer"))
        iniFile->WriteBoolText("GeneralProperty", "PictureWithAnswer", pictureWithAnswer);
    if (msPerLetter != kDefaultMsPerLetter || HasKey("GeneralProperty", "MsPerLetter"))
        iniFile->WriteInteger("GeneralProperty", "MsPerLetter", msPerLetter);
    // The comparison is against the desktop's setting, not a constant. The value enters the file
    // only when the learner's choice differs from the desktop's, or was stored before.
    if (reduceMotion != desktopReducesMotion || HasKey("GeneralProperty", "ReduceMotion"))
        iniFile->WriteBoolText("GeneralProperty", "ReduceMotion", reduceMotion);
    if (scheduleByDays || HasKey("GeneralProperty", "ScheduleByDays"))
        iniFile->WriteBoolText("GeneralProperty", "ScheduleByDays", scheduleByDays);
    if (desiredRetention != 90 || HasKey("GeneralProperty", "DesiredRetention"))
        iniFile->WriteInteger("GeneralProperty", "DesiredRetention", desiredRetention);
    if (newPairsADay != 20 || HasKey("GeneralProperty", "NewPairsADay"))
        iniFile->WriteInteger("GeneralProperty", "NewPairsADay", newPairsADay);
    if (speechCacheMB != kDefaultSpeechCacheMB || HasKey("GeneralProperty", "SpeechCacheMB"))
        iniFile->WriteInteger("GeneralProperty", "SpeechCacheMB", speechCacheMB);
    if (!exchangeFolder.empty() || HasKey("GeneralProperty", "ExchangeFolder"))
        iniFile->WriteString("GeneralProperty", "ExchangeFolder", exchangeFolder);
    if (ignoreCase || HasKey("GeneralProperty", "IgnoreCase"))
        iniFile->WriteBoolText("GeneralProperty", "IgnoreCase", ignoreCase);
    if (ignoreAccents || HasKey("GeneralProperty", "IgnoreAccents"))
        iniFile->WriteBoolText("GeneralProperty", "IgnoreAccents", ignoreAccents);
    if (!ignorePunctuation || HasKey("GeneralProperty", "IgnorePunctuation"))
        iniFile->WriteBoolText("GeneralProperty", "IgnorePunctuation", ignorePunctuation);
    if (largeCardFont || HasKey("GeneralProperty", "LargeCardFont"))
        iniFile->WriteBoolText("GeneralProperty", "LargeCardFont", largeCardFont);
    if (practiceMode != 0 || HasKey("GeneralProperty", "PracticeMode"))
        iniFile->WriteInteger("GeneralProperty", "PracticeMode", practiceMode);
    StoreFile();
}

void TAppIniFile::SaveExerciseSettings() {
    if (!exerciseLoaded || !iniFile)
        return;
    iniFile->WriteString("Exercise", "LangFileName", langFileName);
    iniFile->WriteString("Exercise", "Lang1", lang1);
    iniFile->WriteString("Exercise", "Lang2", lang2);
    iniFile->WriteBoolText("Exercise", "FirstLang", firstLang);
    iniFile->WriteInteger("Exercise", "MaxWords", maxWords);

    // Pairs no longer in use (priority 9) and pairs taken in only to fill this exercise are not
    // kept; the entries held back by their priority come after the exercise's own.
    stringArray entries;
    // Pairs of priority 9 and filler pairs are dropped. The held-back pairs are appended
    // unfiltered, after the exercise's own.
    for (const rWordData& entry : exerciseWords)
        if (entry.prio < 9 && entry.filler == 0)
            entries.push_back(ExerciseWordText(entry));
    for (const rWordData& entry : heldWords)
        entries.push_back(ExerciseWordText(entry));

    // Both sections are erased before being rewritten, so that entries of an earlier, longer list
    // do not survive.
    iniFile->EraseSection("ExerciseWords");
    iniFile->EraseSection("AvailableUnits");
    iniFile->WriteIntList("AvailableUnits", availableUnits);
    iniFile->WriteInteger("AvailableUnits", "NbrUnits", int32_t(availableUnits.size()));
    iniFile->WriteStringList("ExerciseWords", entries);
    // NbrWords is counted when the freshly erased section holds only the list, before the count
    // itself is written.
    iniFile->WriteInteger("ExerciseWords", "NbrWords", iniFile->CountKeys("ExerciseWords"));
    StoreFile();
}

void TAppIniFile::SaveLanguage() {
    if (!iniFile)
        return;
    iniFile->WriteString("Application", "Language", language);
    StoreFile();
}

void TAppIniFile::StoreFile() {
    // When the settings file cannot be written, the changes stay in the handler's memory only and
    // are lost at exit.
    if (settingsWritable)
        iniFile->UpdateFile();
}

void TAppIniFile::TakeDesktopMotion(bool reduced) {
    // The reduce-motion setting follows the desktop only while the learner has not chosen it. That
    // means there is no key in the file and the value still equals the previous desktop value. For
    // example, with the desktop at false, the setting false and no key, a desktop that turns true
    // makes the setting true.
    const bool chosen = iniFile && HasKey("GeneralProperty", "ReduceMotion");
    if (!chosen && reduceMotion == desktopReducesMotion)
        reduceMotion = reduced;
    desktopReducesMotion = reduced;
}

bool TAppIniFile::IsAvailableUnit(int32_t number) const {
    // A linear search over the available lessons; duplicates make no difference.
    return std::find(availableUnits.begin(), availableUnits.end(), number) != availableUnits.end();
}

std::string TAppIniFile::LangFilePath() const {
    // A name that starts with a backslash is taken as relative to the user folder. Any other name
    // is returned as stored.
    if (!langFileName.empty() && langFileName[0] == '\\')
        return ResolveBelowAppDir(appDir, langFileName);
    return langFileName;
}

bool TAppIniFile::HasKey(const std::string& section, const std::string& key) const {
    // No value is written with a line break, so this one stands for a missing key.
    const std::string missing = "\n";
    // Callers test iniFile before calling this, since it is dereferenced here.
    return iniFile->ReadString(section, key, missing) != missing;
}

bool TAppIniFile::ParseExerciseWord(size_t index, const std::string& text) {
    rWordData& entry = exerciseWords[index];
    // The entry is marked with -1 before parsing, so a failure leaves no half-read numbers.
    // LoadExerciseSettings then drops it anyway.
    entry = rWordData{-1, -1, -1, 0};
    // lesson "-" pair "-" priority, the priority being the last character alone.
    const size_t dash = text.find('-');
    if (dash == std::string::npos || dash == 0)
        return false;
    // The pair runs from after the first dash up to the second-to-last character, which is taken
    // as the separator and is not checked. For example, "4-12-3" gives lesson 4, pair "12" and
    // priority "3".
    const size_t pairEnd = text.size() >= 2 ? text.size() - 2 : 0;
    const std::string pairText =
        pairEnd > dash + 1 ? text.substr(dash + 1, pairEnd - dash - 1) : std::string();
    int32_t unit = 0;
    int32_t pair = 0;
    int32_t prio = 0;
    if (!toEntryNumber(text.substr(0, dash), unit) || !toEntryNumber(pairText, pair) ||
        !toEntryNumber(text.substr(text.size() - 1), prio))
        return false;
    entry = rWordData{unit, pair, prio, 0};
    return true;
}

std::string ExerciseWordText(const rWordData& entry) {
    // This is the inverse of ParseExerciseWord. Because that function reads the priority from the
    // last character alone, the round trip holds for priorities 0 to 9: "3-17-2" reads back as
    // lesson 3, pair 17, priority 2.
    return std::to_string(entry.unitNbr) + "-" + std::to_string(entry.wordNbr) + "-" +
           std::to_string(entry.prio);
}
