// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A practice run without widgets: the pairs of the classic composition or of the day's list, one
// way of answering, the presented language. It steps present → answer → judge → feedback → grade
// → next; a pair graded Again comes back a few pairs later in the same run, and every grade goes
// to the review log with the mode. The window shows what the run holds and forwards the learner's
// keys; it decides nothing.

#include "AnswerCheck.h"
#include "LangFHandler.h"
#include "ReviewLog.h"
#include "WordData.h"

#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <vector>

struct TPracticeItem {
    rWordData entry;        // the lesson and pair number
    std::string presented;  // the word shown (nothing is shown when it is heard)
    std::string answer;     // the word to give
    std::string answerWave; // the recording of the answer's word, a single space for none
    std::string word1;      // the pair's words, which the log knows it by
    std::string word2;
};

// The pairs of the list in the loaded file, the language `direction` presented (1: the first).
// In the heard mode the learner writes the word heard, so the answer is the presented word.
std::vector<TPracticeItem> PracticeItems(const TLangFHandler& langFile, const ArrayWordData& words, int direction,
                                         TReviewMode mode);

// The wrong options of a choice: words of the answer's language from the same lesson first, then
// from the rest of the file; never one that reads as the answer or as another option (case and
// blanks aside); among them those of the answer's script and of a length close to it first.
std::vector<std::string> Distractors(const TLangFHandler& langFile, const TPracticeItem& item, int answerSide,
                                     size_t count, std::mt19937& random);

// The characters beyond ASCII in the words of one side of the file (0: the first language),
// most used first, at most `most`: the row of buttons under the answer field.
std::vector<std::string> SpecialCharacters(const TLangFHandler& langFile, int side, size_t most);

class TPracticeRun {
public:
    enum class Step { Present, Feedback, Done };
    // Four options in the chosen mode: the answer and three others.
    static constexpr size_t kChoices = 4;
    // How many pairs come between a pair graded Again and its coming back.
    static constexpr size_t kAgainGap = 3;

    using ChoiceMaker = std::function<std::vector<std::string>(const TPracticeItem&)>;
    // chooseFrom gives the wrong options of an item (the chosen mode only); logPath is the review
    // log, none to keep no log.
    TPracticeRun(std::vector<TPracticeItem> items, TReviewMode mode, int direction, TAnswerOptions options,
                 std::string logPath, ChoiceMaker chooseFrom = {}, unsigned seed = std::random_device{}());

    Step step() const { return step_; }
    TReviewMode mode() const { return mode_; }
    const TPracticeItem& current() const { return items_[position_]; }
    // The pair's place in the run and the pairs still to come, it included.
    size_t position() const { return position_; }
    size_t count() const { return items_.size(); }
    // The options of the chosen mode, the answer among them at a random place.
    const std::vector<std::string>& choices() const { return choices_; }

    // Judges a typed answer given after `seconds`; the run then shows the feedback.
    const TAnswerResult& answer(std::string_view typed, double seconds);
    // Judges the option at index (a click or a key A–D).
    const TAnswerResult& choose(size_t index, double seconds);
    const TAnswerResult& result() const { return result_; }
    // The learner's grade instead of the suggested one, MemoryModel::Again to Easy.
    void setGrade(int grade);
    int grade() const { return grade_; }
    // Records the grade in the log at `time` (UTC, as the log writes it) and presents the next
    // pair; false when the log could not be written (the run goes on).
    bool next(const std::string& time);
    // Passes over the current pair without a grade (no voice can say it in the heard mode).
    void skip();
    size_t skipped() const { return skipped_; }
    size_t reviewed() const { return reviewed_; }

private:
    void present();

    std::vector<TPracticeItem> items_;
    TReviewMode mode_;
    int direction_;
    TAnswerOptions options_;
    std::string logPath_;
    ChoiceMaker chooseFrom_;
    std::mt19937 random_;
    Step step_ = Step::Present;
    size_t position_ = 0;
    std::vector<std::string> choices_;
    TAnswerResult result_;
    double seconds_ = 0;
    int grade_ = 0;
    size_t skipped_ = 0;
    size_t reviewed_ = 0;
};
