// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplyImport.h"

#include "FileUtil.h"
#include "LangFHandler.h"
#include "PairPictures.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

// The longest line the coded form of a language file holds.
constexpr size_t kMaxLineBytes = 65534;
// How many pairs pass between two reports of progress.
constexpr size_t kProgressStep = 4096;

const char* const kNoWave = " ";

std::string storedWave(const std::string& sound, const std::string& appDir) {
    return sound.empty() ? kNoWave : StoredFileReference(appDir, sound);
}

// A pair as it will go in: its words seen in the imported list, which outlives the import, and
// its wave references as they will be stored. The words are copied once, into the lesson.
struct PairView {
    std::string_view word1;
    std::string_view word2;
    std::string wave1;
    std::string wave2;
    std::string_view picture1;
    std::string_view picture2;
};

// The reference a pair takes for an imported picture: a copy beside the language file (never
// written over another file), or, where no copy can be made, the picture where it is, so that
// nothing the list held is lost.
// A copy made is added to `made`.
std::string storedPicture(std::string_view source, const std::string& langFile,
                          std::vector<std::string>& made) {
    // A file that is no picture is neither copied nor referred to, whatever the list calls it.
    if (source.empty() || !PairPictures::IsPictureFile(std::string(source)))
        return {};
    if (!langFile.empty())
        if (const std::optional<std::string> copy = PairPictures::StoreCopy(std::string(source), langFile)) {
            // A picture inside the picture folder already is referred to where it is.
            if (std::string file = PairPictures::ResolvedPath(*copy, langFile, {});
                file != fs::absolute(fs::path(source)).lexically_normal().string())
                made.push_back(std::move(file));
            return *copy;
        }
    return std::string(source);
}

PairView viewOf(const ImportedPair& imported, const ApplyOptions& options) {
    return {options.swap ? imported.word2 : imported.word1, options.swap ? imported.word1 : imported.word2,
            storedWave(options.swap ? imported.sound2 : imported.sound1, options.appDir),
            storedWave(options.swap ? imported.sound1 : imported.sound2, options.appDir),
            options.swap ? imported.picture2 : imported.picture1, options.swap ? imported.picture1 : imported.picture2};
}

// Why no line of a language file can carry the pair exactly; empty when one can. Its reserved
// characters are escaped, which lengthens the line; the file may need the escape for another
// pair, so the line's length is counted as escaped.
std::string lineProblem(const PairView& pair) {
    struct Field {
        std::string_view text;
        const char* name;
    };
    const Field fields[] = {{pair.word1, "the word of language 1"},
                            {pair.word2, "the word of language 2"},
                            {pair.wave1, "the sound file of language 1"},
                            {pair.wave2, "the sound file of language 2"}};
    for (const Field& f : fields) {
        const size_t at = firstUnstorableChar(f.text);
        if (at != std::string_view::npos)
            return std::string(f.name) + " holds " + describeCharacter(f.text, at) +
                   ", which a word pair of a language file cannot hold";
    }
    const size_t length = escapedLength(pair.word1, false) + escapedLength(pair.word2, false) +
                          escapedLength(pair.wave1, false) + escapedLength(pair.wave2, true) + 13;
    if (length > kMaxLineBytes)
        return "the pair is longer than a line of a language file holds (" + std::to_string(kMaxLineBytes) +
               " bytes)";
    return {};
}

std::string rowPrefix(const ImportedList& list, const ImportedPair& pair) {
    return list.fileName + ", " + list.itemName + " " + std::to_string(pair.row) + ": ";
}

struct PairKey {
    std::string_view word1;
    std::string_view word2;
    bool operator==(const PairKey&) const = default;
};

struct PairKeyHash {
    size_t operator()(const PairKey& key) const {
        const std::hash<std::string_view> hash;
        return hash(key.word1) * 31 + hash(key.word2);
    }
};

// The pairs going into one lesson, and the word pairs that lesson will hold, each marked with
// whether a row of the list brings it (rather than the lesson holding it already).
struct StagedLesson {
    int32_t number = 0;
    TLesson* existing = nullptr;
    // The name a lesson the import makes takes.
    std::string name;
    std::vector<PairView> pairs;
    std::pmr::unordered_map<PairKey, bool, PairKeyHash> held;

    explicit StagedLesson(std::pmr::memory_resource* keys) : held(keys) {}
};

} // namespace

std::pair<std::string, std::string> usableLanguages(const ImportedList& list, bool swap,
                                                    std::vector<std::string>& refused) {
    std::pair<std::string, std::string> names{swap ? list.lang2 : list.lang1, swap ? list.lang1 : list.lang2};
    for (std::string* name : {&names.first, &names.second}) {
        const size_t at = firstUnusableInLanguageName(*name);
        if (at == std::string::npos)
            continue;
        refused.push_back(list.fileName + ": the language name \"" + *name + "\" " +
                          (at == 0 && name->front() == '[' ? "begins with " : "holds ") +
                          describeCharacter(*name, at) + ", which a language file cannot hold in a name");
        name->clear();
    }
    return names;
}

namespace {

// The first rows of an import as they will go in, for its preview.
class RowRecorder {
public:
    RowRecorder(std::vector<ImportRow>* rows, size_t maxRows) : rows(rows), maxRows(maxRows) {}

    void record(const std::string& lesson, const PairView& pair, RowFate fate, std::string problem = {}) {
        if (rows == nullptr || rows->size() >= maxRows)
            return;
        rows->push_back({lesson, std::string(pair.word1), std::string(pair.word2), pair.wave1, pair.wave2,
                         fate, std::move(problem)});
    }

private:
    std::vector<ImportRow>* rows;
    size_t maxRows;
};

// Works out where every pair goes; the handler is only read. With `commitTo` set (the same
// handler), the staged pairs are put into it when the whole list has been gone through.
ImportSummary runImport(const TLangFHandler& handler, const ImportedList& list, const ApplyOptions& options,
                        const ImportProgress& progress, TLangFHandler* commitTo,
                        RowRecorder recorder = {nullptr, 0}) {
    ImportSummary summary;
    summary.skippedEmpty = list.skippedEmpty;
    summary.refused = list.refused;
    summary.notes = list.notes;
    const size_t total = list.pairCount();
    size_t done = 0;

    const auto cancelledSummary = [] {
        ImportSummary nothing;
        nothing.cancelled = true;
        return nothing;
    };

    int32_t highest = 0;
    for (uint32_t n = 0; n < handler.lessonSlotCount(); ++n)
        if (const TLesson* lesson = handler.getLesson(n))
            highest = std::max(highest, lesson->number);
    int32_t nextNumber = highest + 1;

    // The keys of a large import are many small nodes, all let go of together at the end.
    std::pmr::monotonic_buffer_resource keyMemory;
    std::vector<std::unique_ptr<StagedLesson>> staged;
    const auto stage = [&](int32_t number, size_t expected) {
        auto lesson = std::make_unique<StagedLesson>(&keyMemory);
        lesson->number = number;
        lesson->existing = handler.getLesson(uint32_t(number));
        lesson->pairs.reserve(expected);
        lesson->held.reserve(expected + (lesson->existing != nullptr ? lesson->existing->slotCount() : 0));
        if (lesson->existing != nullptr)
            for (uint32_t slot = 0; slot < lesson->existing->slotCount(); ++slot)
                if (const TWordPear* held = lesson->existing->getPair(slot))
                    lesson->held.emplace(PairKey{held->word1, held->word2}, false);
        staged.push_back(std::move(lesson));
        return staged.back().get();
    };
    StagedLesson* single = options.intoLesson > 0 ? stage(options.intoLesson, total) : nullptr;

    for (const ImportedLesson& imported : list.lessons) {
        StagedLesson* target = single;
        if (target == nullptr) {
            if (nextNumber > kMaxSlotNumber) {
                const std::string problem =
                    "no lesson number is left (the highest is " + std::to_string(kMaxSlotNumber) + ")";
                summary.refused.push_back(list.fileName + ", lesson \"" + imported.name + "\": " + problem);
                for (const ImportedPair& importedPair : imported.pairs)
                    recorder.record(imported.name, viewOf(importedPair, options), RowFate::Refused, problem);
                summary.lessons.emplace_back(imported.name, 0);
                done += imported.pairs.size();
                continue;
            }
            target = stage(nextNumber, imported.pairs.size());
            target->name = imported.title;
        }
        const size_t addedBefore = target->pairs.size();
        for (const ImportedPair& importedPair : imported.pairs) {
            if (progress && ++done % kProgressStep == 0 && !progress(done, total)) {
                return cancelledSummary();
            }
            PairView pair = viewOf(importedPair, options);
            if (std::string problem = lineProblem(pair); !problem.empty()) {
                summary.refused.push_back(rowPrefix(list, importedPair) + problem);
                recorder.record(imported.name, pair, RowFate::Refused, std::move(problem));
                continue;
            }
            if (const auto held = target->held.find({pair.word1, pair.word2}); held != target->held.end()) {
                ++summary.duplicates;
                recorder.record(imported.name, pair,
                                held->second ? RowFate::RepeatsEarlierRow : RowFate::AlreadyInLesson);
                continue;
            }
            const uint32_t firstSlot = target->existing != nullptr ? target->existing->slotCount() : 0;
            if (firstSlot + target->pairs.size() > uint32_t(kMaxSlotNumber)) {
                std::string problem = "lesson " + std::to_string(target->number) + " is full";
                summary.refused.push_back(rowPrefix(list, importedPair) + problem);
                recorder.record(imported.name, pair, RowFate::Refused, std::move(problem));
                continue;
            }
            target->held.emplace(PairKey{pair.word1, pair.word2}, true);
            recorder.record(imported.name, pair, RowFate::Added);
            target->pairs.push_back(std::move(pair));
        }
        const bool received = target->pairs.size() > addedBefore;
        if (const size_t at = firstUnusableInLessonName(target->name); received && at != std::string::npos) {
            summary.refused.push_back(list.fileName + ": the name of lesson " +
                                      std::to_string(target->number) + " holds " +
                                      describeCharacter(target->name, at) +
                                      ", which a language file cannot hold in a name; the lesson has none");
            target->name.clear();
        }
        summary.added += int(target->pairs.size() - addedBefore);
        summary.lessons.emplace_back(imported.name, received ? target->number : 0);
        if (single == nullptr && received)
            ++nextNumber;
    }
    if (progress && !progress(total, total)) {
        return cancelledSummary();
    }

    if (commitTo == nullptr)
        return summary;

    // Nothing can fail from here on: the staged pairs go into the handler.
    for (const std::unique_ptr<StagedLesson>& lesson : staged) {
        if (lesson->pairs.empty())
            continue;
        TLesson* target = lesson->existing;
        if (target == nullptr) {
            auto fresh = std::make_shared<TLesson>();
            fresh->number = lesson->number;
            fresh->name = std::move(lesson->name);
            target = fresh.get();
            commitTo->putLesson(std::move(fresh));
        }
        uint32_t slot = target->slotCount();
        for (PairView& pair : lesson->pairs) {
            TWordPear* stored = target->newPair(int32_t(slot++));
            stored->word1 = pair.word1;
            stored->word2 = pair.word2;
            stored->wave1 = std::move(pair.wave1);
            stored->wave2 = std::move(pair.wave2);
            stored->picture1 = storedPicture(pair.picture1, options.langFile, summary.madeFiles);
            // Most lists give both sides one picture: both then name one copy of it.
            stored->picture2 = pair.picture2 == pair.picture1
                                   ? stored->picture1
                                   : storedPicture(pair.picture2, options.langFile, summary.madeFiles);
            stored->use = true;
        }
    }
    return summary;
}

} // namespace

ImportSummary applyImport(TLangFHandler& handler, const ImportedList& list, const ApplyOptions& options,
                          const ImportProgress& progress) {
    return runImport(handler, list, options, progress, &handler);
}

ImportPreview previewImport(const TLangFHandler& handler, const ImportedList& list,
                            const ApplyOptions& options, size_t maxRows) {
    ImportPreview preview;
    preview.summary = runImport(handler, list, options, {}, nullptr, RowRecorder(&preview.rows, maxRows));
    return preview;
}
