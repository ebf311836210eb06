// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and files a sync tool keeps in step: conflict copies of the language file and
// its log taken in as the window opens the file, and a change made on disk by another program
// counted anew.
#include "MainWnd.h"

#include "BackgroundJob.h"
#include "ChildNamed.h"
#include "CodeDecode.h"
#include "GeneralUtil.h"
#include "LangFHandler.h"
#include "MergeWnd.h"
#include "QtText.h"
#include "ReviewLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Settings that name the language file as a backslash path under the program folder, select one
// lesson and start with an empty exercise list; SetUp creates the LangFiles/Eng_Ger folder that
// this path points into.
const std::string kIni =
    "[Exercise]\nLangFileName=\\LangFiles\\Eng_Ger\\words.lang\nLang1=English\nLang2=German\n"
    "FirstLang=True\nMaxWords=300\n\n[AvailableUnits]\n0=1\nNbrUnits=1\n\n[ExerciseWords]\n"
    "NbrWords=0\n\n[Application]\nLanguage=EN\n";

// Answers the merge window whenever it opens: the window opens it once it stands, at a moment no
// single-shot answer can be timed for.
class MergeAnswer {
public:
    // Checks every 10 ms whether the active modal widget is a visible merge window and answers
    // each such window only once. The timer starts in the constructor, so the object must exist
    // before open() shows the window. The timer is a member, so it stops when the object goes and
    // the captured this cannot outlive it.
    explicit MergeAnswer(std::function<void(TMergeWnd&)> answer) {
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [this, answer] {
            if (auto* window = qobject_cast<TMergeWnd*>(QApplication::activeModalWidget())) {
                // An answered window can stay the active modal widget until it has closed; without
                // the set, the answer would run again on every tick and seen would climb past 1.
                if (window->isVisible() && !answered.contains(window)) {
                    answered.insert(window);
                    ++seen;
                    answer(*window);
                }
            }
        });
        poll.start();
    }
    // The number of different merge windows answered; the tests expect 1 to show that the merge
    // was offered once.
    int seen = 0;

private:
    QTimer poll;
    QSet<TMergeWnd*> answered;
};

class MainWndSyncTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary program folder: the text database, help and default picture
    // copied from LEX_RUNTIME_DIR, a settings file from kIni, and an empty language folder for the
    // test to fill.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"Text.Db", "Lexarium.Hlp", "Default.Bmp"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(LEX_RUNTIME_DIR "/") + name, dir.filePath(name)));
        QDir(dir.path()).mkpath("LangFiles/Eng_Ger");
        QFile ini(dir.filePath("Lexarium.Ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(kIni.data(), qint64(kIni.size()));
        // Every message box is answered IDOK, so none blocks, and its text is kept for comparison.
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            messages.push_back(r.text);
            return int(IDOK);
        });
        // The expected messages are built from the same runtime Text.Db in English, so they follow
        // its wording rather than copies of it.
        texts.LoadTextDb(LEX_RUNTIME_DIR "/Text.Db", "Lexarium", nullptr);
        texts.SetLanguage("EN");
    }
    void TearDown() override {
        // Held background jobs are released before the window is destroyed, and the message
        // handler is removed last, so a box shown while the window is being destroyed still
        // reaches the recorder.
        BackgroundJobTesting::Release();
        window.reset();
        SetMessageBoxHandler({});
    }
    std::string file(const std::string& name) const {
        // The path is encoded with the local file-name encoding as a std::string, the form in
        // which the window and the file classes take paths.
        return QFile::encodeName(dir.filePath(QString::fromStdString("LangFiles/Eng_Ger/" + name)))
            .toStdString();
    }
    void writeText(const std::string& name, const std::string& text) const {
        QFile f(QString::fromStdString(file(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
    }
    static void saveLangFile(const std::string& path,
                             const std::vector<std::pair<const char*, const char*>>& pairs,
                             const std::string& lessonName = {}) {
        // Writes a file with a single lesson numbered 1 and the languages English and German.
        // Every pair is marked in use. Passing a lesson name changes the file's content without
        // changing its pairs, which is how the third test makes a change on disk.
        TLangFHandler handler;
        handler.setLanguages("English", "German");
        auto lesson = std::make_shared<TLesson>();
        lesson->number = 1;
        lesson->name = lessonName;
        for (const auto& [w1, w2] : pairs) {
            TWordPear* pair = lesson->newPair(-1);
            pair->word1 = w1;
            pair->word2 = w2;
            pair->use = true;
        }
        handler.putLesson(lesson);
        ASSERT_TRUE(handler.save(path));
    }
    void open() {
        // Opening waits until counting ends, so captions and messages read afterwards are final.
        window = std::make_unique<tMainWindow>(QFile::encodeName(dir.path()).toStdString());
        window->show();
        settle();
    }
    void settle() const {
        // EXPECT rather than ASSERT, so a count still running after 10 s is reported but the test
        // goes on to its own checks.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->Counting(); }, 10000));
    }
    // Reads the lesson caption, e.g. "Lesson : 1", or with a named lesson "Lesson : 1 – Animals".
    QString caption() const { return ChildNamed<QLabel>(window.get(), "labelSelUnits")->text(); }

    QTemporaryDir dir;
    TAppLangHandler texts;
    std::unique_ptr<tMainWindow> window;
    std::vector<std::string> messages;
};

TEST_F(MainWndSyncTest, ConflictCopiesOfTheFileAndItsLogAreTakenInAsTheFileOpens) {
    // The conflict copy holds one pair more (dog) than the file. Its log copy holds one line more,
    // so each copy adds exactly one thing when taken in.
    saveLangFile(file("words.lang"), {{"house", "Haus"}});
    saveLangFile(file("words.sync-conflict-20261216-053012-ABCDEF1.lang"),
                 {{"house", "Haus"}, {"dog", "Hund"}});
    const std::string here = "2026-12-10T08:00:00Z\t1\t1\thouse\tHaus\t3\t4.0\n";
    const std::string there = "2026-12-11T08:00:00Z\t1\t1\tdog\tHund\t3\t4.0\n";
    writeText("words.lexlog", here);
    // The log copy starts with the file's own line, so folding it in adds only the second line and
    // the log ends with 2 lines.
    writeText("words.sync-conflict-20261216-053012-ABCDEF1.lexlog", here + there);

    // The learner looks at the one difference and merges with Enter.
    int rows = 0;
    // Built before open() because the merge window appears while the file is being opened. It
    // records how many differences the window lists and confirms with Enter.
    MergeAnswer merge([&rows](TMergeWnd& w) {
        auto* tree = ChildNamed<QTreeWidget>(&w, "tvDifferences");
        rows = tree->topLevelItemCount();
        QTest::keyClick(tree, Qt::Key_Return);
    });
    open();
    // Two messages are expected: the log copies folded (count 1) and the copy merged. Both name
    // the folder that the copies were moved into.
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() == 2; }, 10000));
    EXPECT_EQ(merge.seen, 1);
    EXPECT_EQ(rows, 1);
    // The folder as the messages show it: the absolute, native-separator path of "merged" beside
    // the language file, put into each text through arg().
    const QString folder = QDir::toNativeSeparators(QFileInfo(toQ(file("merged"))).absoluteFilePath());
    EXPECT_EQ(messages[0], fromQ(toQ(texts.GetCountText(SyncTexts::kLogCopiesFolded, 1)).arg(folder)));
    EXPECT_EQ(messages[1], fromQ(toQ(texts.GetText(SyncTexts::kCopyMerged)).arg(folder)));

    TLangFHandler merged;
    ASSERT_TRUE(merged.load(file("words.lang")));
    EXPECT_EQ(merged.getLesson(1)->pairCount(), 2);
    EXPECT_EQ(ReviewLog::Read(ReviewLog::PathFor(file("words.lang"))).size(), 2u);
    // After the merge the file has both pairs and the log has both lines, and the "merged" folder
    // holds two files, one for each copy taken in.
    EXPECT_EQ(QDir(toQ(file("merged"))).entryList(QDir::Files).size(), 2);

    // Said once: the next opening finds nothing to take in.
    window->ShowExerciseSettings();
    // ShowExerciseSettings runs the opening again; 50 ms later there is still no new message,
    // because the copies are no longer beside the file.
    QTest::qWait(50);
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(MainWndSyncTest, ACopyPutOffStaysAndNothingChanges) {
    // Escape in the merge window puts the merge off: there are no messages, the file keeps every
    // byte, and the copy stays where it was.
    saveLangFile(file("words.lang"), {{"house", "Haus"}});
    // A copy named in the other conflict form, with the note in parentheses, is recognised as
    // well.
    const std::string copy = file("words (conflicted copy 2026-12-16 053012).lang");
    saveLangFile(copy, {{"dog", "Hund"}});
    const QByteArray before = [&] {
        QFile f(toQ(file("words.lang")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    MergeAnswer later([](TMergeWnd& w) { QTest::keyClick(&w, Qt::Key_Escape); });
    open();
    // Waits for the answer rather than for a message, since none is expected; the 50 ms that
    // follow give a late message time to arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.seen == 1; }, 10000));
    QTest::qWait(50);
    EXPECT_TRUE(messages.empty());
    QFile f(toQ(file("words.lang")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_TRUE(QFile::exists(toQ(copy)));
}

TEST_F(MainWndSyncTest, AChangeOnDiskIsCountedAnew) {
    saveLangFile(file("words.lang"), {{"house", "Haus"}});
    open();
    EXPECT_EQ(caption(), QStringLiteral("Lesson : 1"));
    // Right after opening the settle timer is idle, so any later activity comes from the rewrite
    // below.
    EXPECT_FALSE(window->fileWatch.settleTimer.isActive());

    // Another program names the lesson; the window notices and waits for the writes to pause.
    saveLangFile(file("words.lang"), {{"house", "Haus"}}, "Animals");
    // Rewriting the file on disk must start the settle timer with the interval kSettleMs, so the
    // recount waits for the writes to pause.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->fileWatch.settleTimer.isActive(); }, 10000));
    EXPECT_EQ(window->fileWatch.settleTimer.interval(), TLangFileWatch::kSettleMs);
    // Stopping the timer and calling its handler directly runs the recount now instead of after
    // kSettleMs; settle() then waits for it, and the caption shows the new lesson name.
    window->fileWatch.settleTimer.stop();
    window->fileWatch.settleTimerTimer();
    settle();
    EXPECT_EQ(caption(), QStringLiteral("Lesson : 1 \u2013 Animals"));
    EXPECT_TRUE(messages.empty());
}

} // namespace
