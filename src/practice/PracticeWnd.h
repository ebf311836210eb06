// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window of typed, chosen and heard answers. It shows what the practice run holds and
// forwards the learner's keys to it: Enter checks a typed answer and then goes on, A to D choose,
// 1 to 4 change the suggested grade, F5 plays the word again, Alt+1 to Alt+0 type the special
// characters of the answer's language, Esc closes.

#include "AppLangHandl.h"
#include "MMediaManager.h"
#include "PracticeRun.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class TPracticeWnd : public QDialog {
    Q_OBJECT
public:
    struct TSetup {
        std::vector<TPracticeItem> items;
        TReviewMode mode = TReviewMode::Typed;
        int direction = 1;
        TAnswerOptions options;
        std::string logPath;
        std::string appDir;         // where "\…" wave references resolve
        std::string speechCacheDir; // where spoken words are kept
    };
    TPracticeWnd(QWidget* parent, const TAppLangHandler& texts, const TLangFHandler& langFile, TSetup setup);
    ~TPracticeWnd() override;

    // Plays a side of a pair; false when no sound came. Tests replace it.
    std::function<bool(const TMediaManager::Side&)> playSide;

    const TPracticeRun& run() const { return *practiceRun; }
    // The feedback as plain text, for the eye and for screen readers.
    QString feedbackText() const { return lblFeedback.text(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

public slots:
    void done(int result) override;

private:
    QString Text(int number) const;
    void showStep();
    // Makes the window tall enough for its wrapped lines at its present width.
    void fitHeight();
    void checkTyped();
    void choose(size_t index);
    void judged();
    void goOn();
    // Writes the grade of a judged answer to the log and moves on.
    void recordGrade();
    void grade(int value);
    void replay();
    // Skips the pairs of the heard mode that no voice can say, naming each; plays the next.
    void presentHeard();
    TMediaManager::Side answerSide() const;
    double secondsSincePresented() const;
    void insertCharacter(const QString& character);

    const TAppLangHandler& texts;
    const TLangFHandler& langFile;
    TSetup setup;
    std::unique_ptr<TPracticeRun> practiceRun;
    std::unique_ptr<TMediaManager> mediaManager;
    std::string answerVoice;
    std::chrono::steady_clock::time_point presentedAt;
    QString notes;

    QLabel lblProgress;
    QLabel lblPresented;
    QLabel lblAnswer;
    QLineEdit edtAnswer;
    std::vector<QPushButton*> charButtons;
    std::array<QPushButton, TPracticeRun::kChoices> btnChoice;
    QLabel lblDiff;
    QLabel lblFeedback;
    QLabel lblGrade;
    std::array<QPushButton, 4> btnGrade;
    QPushButton btnCheck;
    QPushButton btnNext;
};
