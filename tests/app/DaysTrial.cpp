// A trial of learning by days as a learner would do it, for a look under a real display: the
// program on a given day (the day clock set that many days after a fixed start), the day's
// exercise opened and its first answer shown with the grade buttons for a while, then every card
// of the day graded (every fifth Again, the others mostly Good) and the day's counts printed.
//
//   days_trial APPDIR DAY [HOLD_MS]
#include "DaySchedule.h"
#include "ExerciseWnd.h"
#include "GeneralUtil.h"
#include "MainWnd.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// 2027-01-15 16:00 UTC.
constexpr double kFirstDay = 1800028800;

void DriveCard(TExerciseDlg& exercise) {
    for (int i = 0; i < 1000 && (exercise.cardFlying || exercise.cardWiping || exercise.letterWriting); ++i)
        exercise.timerGraphicTimer();
}

// To the answer of the card on the ground, waiting for its grade.
bool RevealAnswer(TExerciseDlg& exercise) {
    DriveCard(exercise);
    if (exercise.exerciseStep == TExerciseDlg::RevealAnswer)
        exercise.btnNextClick();
    DriveCard(exercise);
    return exercise.exerciseStep == TExerciseDlg::AwaitGrade;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: days_trial APPDIR DAY [HOLD_MS]\n");
        return 2;
    }
    const std::string appDir = argv[1];
    const int day = std::atoi(argv[2]);
    const int holdMs = argc > 3 ? std::atoi(argv[3]) : 3000;
    DayClock::Set([day] { return kFirstDay + day * 86400.0; });
    // The end of the day's exercise says so; the trial reads it and goes on.
    SetMessageBoxHandler([](const MessageBoxRequest& request) {
        std::printf("message: %s\n", request.text.c_str());
        return int(IDOK);
    });

    tMainWindow window(appDir);
    if (!window.iniFound())
        return 1;
    window.show();
    QTimer::singleShot(500, &window, [&] {
        std::printf("day %d: %s\n", day, qPrintable(window.findChild<QLabel*>("labelDays")->text()));
        window.btnExerciseRunClick();
        TExerciseDlg* exercise = window.ExerciseWindow();
        if (exercise == nullptr || !exercise->isVisible() || !RevealAnswer(*exercise)) {
            QTimer::singleShot(holdMs, &app, &QApplication::quit);
            return;
        }
        std::printf("ready: %s / %s\n", exercise->currentPair.word1.c_str(),
                    exercise->currentPair.word2.c_str());
        std::fflush(stdout);
        QTimer::singleShot(holdMs, exercise, [&, exercise] {
            int graded = 0;
            while (exercise->isVisible() && RevealAnswer(*exercise)) {
                const int grade = graded % 5 == 4 ? 1 : graded % 7 == 3 ? 4 : 3;
                exercise->btnGradeClick(grade);
                ++graded;
            }
            exercise->close();
            std::printf("graded %d; then %s\n", graded,
                        qPrintable(window.findChild<QLabel*>("labelDays")->text()));
            QTimer::singleShot(holdMs / 3, &app, &QApplication::quit);
        });
    });
    return QApplication::exec();
}
