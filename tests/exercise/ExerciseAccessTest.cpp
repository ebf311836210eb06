// SPDX-License-Identifier: GPL-3.0-or-later
// The exercise window for a learner who listens instead of looking: the card read through Qt's
// accessibility interface before and after the answer, the changes announced as they happen,
// every control named and reached by Tab, the palette's contrast, and the run without motion.
#include "AccessChecks.h"
#include "ChildNamed.h"
#include "ExerciseWnd.h"
#include "editors/EditorTestSupport.h"

#include "AccessTexts.h"
#include "Announce.h"
#include "FileUtil.h"
#include "GeneralUtil.h"
#include "LangFHandler.h"
#include "VoiceChoice.h"

#include <QAccessible>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using accesscheck::AnnouncementRecorder;

class ExerciseAccessTest : public editortest::EditorEnv {
protected:
    void SetUp() override {
        EditorEnv::SetUp();
        auto lesson = std::make_shared<TLesson>();
        lesson->number = 1;
        for (const auto& [number, words] : std::vector<std::pair<int, std::pair<const char*, const char*>>>{
                 {0, {"house", "Haus"}}, {1, {"tree", "Baum"}}}) {
            TWordPear* pair = lesson->newPair(number);
            pair->word1 = words.first;
            pair->word2 = words.second;
            pair->use = true;
            pair->inExercise = true;
        }
        langFile.putLesson(lesson);
        langFile.setLanguages("English", "German");
        ini->lang1 = "English";
        ini->lang2 = "German";
        // By hand, without voices: the first card comes as the window shows.
        ini->autoPresent = false;
        ini->voicePresent = 0;
        ini->voiceAnswer = false;
        ini->speakWithoutRecording = false;
        ini->exerciseWords = {{1, 0, 0, 0}, {1, 1, 0, 0}};
    }
    void TearDown() override {
        dlg.reset();
        QApplication::setPalette(QPalette());
        EditorEnv::TearDown();
    }

    TExerciseDlg& Show() {
        dlg = std::make_unique<TExerciseDlg>(
            nullptr, &texts, &langFile, ini.get(), [] { return true; }, [] {});
        dlg->show();
        dlg->formActivate();
        return *dlg;
    }
    void DriveGraphics() {
        for (int steps = 0; (dlg->cardFlying || dlg->cardWiping || dlg->letterWriting) && steps < 1000;
             ++steps)
            dlg->timerGraphicTimer();
    }
    QWidget* Card() { return dlg->graphicOutput().groundImage(); }
    QAccessibleInterface* CardInterface() { return QAccessible::queryAccessibleInterface(Card()); }
    QString CardText() {
        QAccessibleTextInterface* text = CardInterface()->textInterface();
        return text == nullptr ? QStringLiteral("(no text)") : text->text(0, text->characterCount());
    }
    QString Text(int number) const { return QString::fromStdString(texts.GetText(number)); }

    TLangFHandler langFile;
    std::unique_ptr<TExerciseDlg> dlg;
};

TEST_F(ExerciseAccessTest, TheCardReadsItsWordBeforeAndItsAnswerAfterTheReveal) {
    AnnouncementRecorder recorder;
    Show();
    DriveGraphics();
    ASSERT_EQ(dlg->exerciseStep, TExerciseDlg::RevealAnswer);
    QAccessibleInterface* card = CardInterface();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->text(QAccessible::Name), "house");
    EXPECT_EQ(CardText(), "house");
    EXPECT_EQ(recorder.texts(Card()), QStringList{"house"});

    // Each side speaks in its language, as the voice of that side would.
    int start = -1;
    int end = -1;
    const QString english = QString::fromStdString(SideVoice(langFile, 1));
    EXPECT_EQ(card->textInterface()->attributes(0, &start, &end),
              english.isEmpty() ? QString() : "language:" + english + ";");
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);

    dlg->btnNextClick();
    DriveGraphics();
    EXPECT_EQ(CardText(), "house\nHaus");
    EXPECT_EQ(card->text(QAccessible::Name), "house");
    const QString german = QString::fromStdString(SideVoice(langFile, 2));
    EXPECT_EQ(card->textInterface()->attributes(7, &start, &end),
              german.isEmpty() ? QString() : "language:" + german + ";");
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 10);
    const QString answer = Text(AccessTexts::kAnswerRevealed).arg("Haus");
    EXPECT_EQ(LastAnnouncement(Card()), answer);
    EXPECT_EQ(card->text(QAccessible::Description), answer);
    EXPECT_EQ(recorder.texts(Card()).join('|').toStdString(), ("house|" + answer).toStdString());

    // The next card holds the next word only; the old answer is gone with the old card.
    dlg->btnNextClick();
    DriveGraphics();
    EXPECT_EQ(CardText(), "tree");
}

TEST_F(ExerciseAccessTest, APriorityChosenByKeyIsAnnouncedAndTheShownOneIsNot) {
    AnnouncementRecorder recorder;
    Show();
    DriveGraphics();
    const QStringList before = recorder.texts(Card());
    dlg->formKeyDown(Qt::Key_2);
    ASSERT_EQ(ini->exerciseWords[0].prio, 2);
    const QString chosen = Text(AccessTexts::kPriorityChosen).arg(NameFromCaption(Text(55)));
    EXPECT_EQ(recorder.texts(Card()), before + QStringList{chosen});
    EXPECT_EQ(LastAnnouncement(Card()), chosen);
    // The same priority again changes nothing and says nothing.
    dlg->formKeyDown(Qt::Key_2);
    EXPECT_EQ(recorder.texts(Card()), before + QStringList{chosen});
}

TEST_F(ExerciseAccessTest, WithoutMotionTheCardLandsAtOnceAndTheAnswerStandsWhole) {
    ini->reduceMotion = true;
    ini->letterAnswer = true;
    Show();
    ASSERT_TRUE(dlg->cardFlying);
    // One tick of the timer: the card lies in its place, with no frame of a flight between.
    dlg->timerGraphicTimer();
    EXPECT_FALSE(dlg->cardFlying);
    EXPECT_TRUE(dlg->graphicOutput().cardVisible());
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::RevealAnswer);
    dlg->btnNextClick();
    EXPECT_FALSE(dlg->letterWriting);
    EXPECT_EQ(dlg->exerciseStep, TExerciseDlg::NextPair);
    ASSERT_FALSE(dlg->graphicOutput().writtenRows(2).empty());
    EXPECT_EQ(dlg->graphicOutput().writtenRows(2).front(), "Haus");
    // The old card goes without a wipe: the next card is on its way at once.
    dlg->btnNextClick();
    EXPECT_FALSE(dlg->cardWiping);
    EXPECT_TRUE(dlg->cardFlying);
}

TEST_F(ExerciseAccessTest, EveryControlHasANameAndTabReachesItInBothLanguages) {
    for (const char* language : {"EN", "DE"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(texts.SetLanguage(language));
        Show();
        DriveGraphics();
        EXPECT_EQ(accesscheck::UnnamedControls(dlg.get()).join(", ").toStdString(), "");
        EXPECT_EQ(accesscheck::UnreachedByTab(dlg.get()).join(", ").toStdString(), "");
        dlg->close();
    }
}

TEST_F(ExerciseAccessTest, TextsStandOutInLightDarkAndHighContrastPalettes) {
    for (const accesscheck::NamedPalette& desktop : accesscheck::DesktopPalettes()) {
        SCOPED_TRACE(desktop.name);
        QApplication::setPalette(desktop.palette);
        Show();
        DriveGraphics();
        EXPECT_EQ(accesscheck::PoorContrasts(dlg.get()).join(", ").toStdString(), "");
        dlg.reset();
    }
}

// In a high-contrast palette the card is plain, in the palette's colours, its letters at 4.5:1
// or more; on the other palettes the shipped pictures stay.
TEST_F(ExerciseAccessTest, AHighContrastPaletteGetsAPlainCardInItsOwnColours) {
    for (const accesscheck::NamedPalette& desktop : accesscheck::DesktopPalettes()) {
        SCOPED_TRACE(desktop.name);
        QApplication::setPalette(desktop.palette);
        Show();
        DriveGraphics();
        const TGraphicOutput& graphic = dlg->graphicOutput();
        const bool high = std::string(desktop.name) == "high contrast";
        const QColor window = desktop.palette.color(QPalette::Window);
        const QColor groundPixel = Card()->grab().toImage().pixelColor(6, 6);
        if (high) {
            const QColor base = desktop.palette.color(QPalette::Base);
            const QImage& card = graphic.cardPicture();
            // Near the card's lower edge, away from its frame and its text.
            EXPECT_EQ(card.pixelColor(card.width() / 2, card.height() - 3), base);
            EXPECT_EQ(groundPixel, window);
            EXPECT_GE(accesscheck::ContrastRatio(graphic.cardColours().letters, base), 4.5);
        } else {
            EXPECT_EQ(graphic.cardColours().letters, TCardColours{}.letters);
            EXPECT_NE(groundPixel, window) << "the ground picture shows";
        }
        dlg.reset();
    }
}

// The larger card font, chosen while the window is open, comes with the next card: the card is
// drawn for half as much resolution again, its words in a larger font, the ground grown with it.
TEST_F(ExerciseAccessTest, TheLargerCardFontComesWithTheNextCard) {
    Show();
    DriveGraphics();
    const int screenPpi = dlg->cardResolutionInUse();
    const int smallFont = dlg->graphicOutput().cardFont().pixelSize();
    ini->largeCardFont = true;
    dlg->TakeUpSettings();
    EXPECT_EQ(dlg->cardResolutionInUse(), screenPpi) << "the card on show keeps its size";
    dlg->btnNextClick();
    DriveGraphics();
    dlg->btnNextClick();
    DriveGraphics();
    EXPECT_EQ(CardText(), "tree");
    const int largePpi = screenPpi * 3 / 2;
    EXPECT_EQ(dlg->cardResolutionInUse(), largePpi);
    EXPECT_GT(dlg->graphicOutput().cardFont().pixelSize(), smallFont * 4 / 3);
    EXPECT_EQ(dlg->graphicOutput().cardPicture().width(), CardPictureSize(largePpi).width);
    EXPECT_EQ(Card()->size(), TGraphicOutput::GroundLogicalSize(largePpi, dlg->devicePixelRatioF()));
    ASSERT_FALSE(dlg->graphicOutput().writtenRows(1).empty());
    EXPECT_EQ(dlg->graphicOutput().writtenRows(1).front(), "tree");
}

} // namespace
