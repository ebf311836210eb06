// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphicOutput.h"

#include "TextBoundaries.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A ground of stripes, so that any trace of the flight or the wipe shows up as a difference.
QImage testGround() {
    // Nineteen bands of 10 pixels alternate between two greens by (y / 10) % 2, so y = 0 is the
    // lighter band and y = 10 the darker. The size is what the surface shows at 96 ppi: the tests
    // expect 550x238 at 120 ppi and 660x285 at 144, which is 440x190 scaled by ppi / 96 and
    // rounded (190 * 1.25 = 237.5 gives 238).
    QImage ground(440, 190, QImage::Format_RGB32);
    QPainter p(&ground);
    for (int y = 0; y < 190; y += 10)
        p.fillRect(0, y, 440, 10, (y / 10) % 2 ? QColor(30, 110, 60) : QColor(60, 140, 90));
    return ground;
}

// A card like the real ones: a coloured frame around white text bands.
QImage testCard(int ppi) {
    // CardPictureSize decides the picture's size; at 96 ppi the fly-in test expects it to land as
    // 290x140.
    const CardSize size = CardPictureSize(ppi);
    QImage card(size.width, size.height, QImage::Format_RGB32);
    card.fill(Qt::white);
    QPainter p(&card);
    p.setPen(QPen(QColor(200, 120, 40), 3));
    // The rectangle is pulled in by 1 pixel on the top and left and 2 on the bottom and right, so
    // the 3-pixel pen lies wholly inside the image. The frame's orange fails both isBlue and
    // isSilver, so it never counts as ink or wipe.
    p.drawRect(card.rect().adjusted(1, 1, -2, -2));
    return card;
}

// Text is drawn in pure blue (0, 0, 255). These bounds also accept antialiased edge pixels that
// are still mostly blue. They reject the white card, its orange frame and both ground greens,
// whose blue is at most 90.
bool isBlue(QRgb c) {
    return qBlue(c) > 150 && qRed(c) < 110 && qGreen(c) < 110;
}
// An exact match to one grey that neither the ground nor the card contains, so every pixel it
// finds was painted by the wipe.
bool isSilver(QRgb c) {
    return c == qRgb(192, 192, 192);
}

// The area is first cut to the image, so a rectangle reaching past an edge counts only the pixels
// inside it, and one lying wholly outside gives 0.
int countPixels(const QImage& image, const QRect& area, bool (*test)(QRgb)) {
    int n = 0;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// Leftmost and rightmost column holding a blue pixel within the rows; (-1, -1) if none.
std::pair<int, int> blueColumns(const QImage& image, int top, int bottom) {
    // left starts at -1 and is taken from the first hit. After that it keeps the minimum, while
    // right only ever grows, so a row range without blue leaves both at -1.
    int left = -1, right = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isBlue(image.pixel(x, y))) {
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

class GraphicOutputTest : public ::testing::Test {
protected:
    // Each call builds a new window and output, so a loop over several ppi values starts every
    // case from scratch. groundOnly is taken after ResetCard and before any flight; it is the bare
    // ground every later picture is compared with.
    void init(int ppi) {
        window = std::make_unique<QWidget>();
        output = std::make_unique<TGraphicOutput>(window.get());
        output->InitCardGraphics(testGround(), testCard(ppi), ppi);
        output->ResetCard();
        groundOnly = backing();
    }
    // The surface's backing picture is turned into a QImage so that single pixels can be read and
    // whole images compared.
    QImage backing() const { return output->groundImage()->backing().toImage(); }
    // The result counts every call, the landing one included. At 96 ppi, 24 calls that do not land
    // plus the landing call give the expected 25. The cap of 100 ends the loop even if the flight
    // never reports kFlightLanded.
    int flyIn() {
        output->StartCardFlight();
        int steps = 0;
        while (output->StepCardFlight() != kFlightLanded && steps < 100)
            ++steps;
        return steps + 1;
    }
    // The pixels of the card the wipe has covered so far: its squares cut to the card (the cells
    // beyond the card's grid all lie at its corner).
    int wipedArea() const {
        // The squares are merged into one region so that overlapping squares count once. Each
        // square is first cut to the card, so squares of the last column and row that reach past
        // it add only their part on the card.
        QRegion wiped;
        for (int i = 0; i < output->wipePosition(); ++i)
            wiped += output->wipeSquare(i) & output->cardRect();
        int area = 0;
        // A QRegion iterates as rectangles that do not overlap, so summing their areas gives the
        // exact number of pixels covered.
        for (const QRect& r : wiped)
            area += r.width() * r.height();
        return area;
    }
    int rowTop(int line) const { return RowTop(output->metrics(), line); }
    int fontHeight() const { return output->metrics().fontHeight; }
    const QImage& card() const { return output->cardPicture(); }
    int blueIn(int top, int bottom) const {
        return countPixels(card(), QRect(0, top, card().width(), bottom - top), isBlue);
    }
    int advance(char c) const { return QFontMetrics(output->cardFont()).horizontalAdvance(QChar(c)); }
    // The number of letters c that fit on one row of the card, measured as one run.
    int lettersPerRow(char c) const {
        // The room runs from textLeft to the text limit. n grows while n + 1 letters, measured as
        // one string, still stay strictly below that room, so n is the largest count that fits.
        const int room = TextLimit(output->metrics(), card().width()) - output->metrics().textLeft;
        int n = 0;
        while (QFontMetrics(output->cardFont()).horizontalAdvance(QString(n + 1, QChar(c))) < room)
            ++n;
        return n;
    }

    // Declared before output, so it outlives it: members are destroyed in reverse order, and the
    // output is deleted before its parent window.
    std::unique_ptr<QWidget> window;
    std::unique_ptr<TGraphicOutput> output;
    // The ground as init saw it before any card was drawn; tests compare against it to show that
    // nothing is left behind.
    QImage groundOnly;
};

// ---- The fly-in -------------------------------------------------------------------------

TEST_F(GraphicOutputTest, FlyInLandsInPlaceAndLeavesNothingBehind) {
    // One row per ppi: how many StepCardFlight calls the flight takes, where the card lands, and
    // the sizes of the compose bitmap, the small card bitmap and the ground.
    const struct {
        int ppi, steps;
        QRect landed;
        QSize compose, small, ground;
    } cases[] = {
        {96, 25, QRect(134, 37, 290, 140), QSize(72, 46), QSize(56, 30), QSize(440, 190)},
        {120, 30, QRect(167, 43, 362, 175), QSize(75, 49), QSize(56, 30), QSize(550, 238)},
        {144, 32, QRect(167, 55, 435, 210), QSize(79, 53), QSize(56, 30), QSize(660, 285)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ppi);
        init(c.ppi);
        EXPECT_EQ(output->groundImage()->objectName(), "groundImage");
        EXPECT_EQ(output->groundImage()->size(), c.ground);
        EXPECT_EQ(output->groundImage()->backing().size(), c.ground);
        // The card widget stays hidden until a flight has run.
        EXPECT_FALSE(output->cardImage()->isVisibleTo(window.get()));

        EXPECT_EQ(flyIn(), c.steps);
        EXPECT_EQ(output->composeBitmapSize(), c.compose);
        EXPECT_EQ(output->smallCardBitmapSize(), c.small);
        EXPECT_EQ(output->cardRect(), c.landed);
        EXPECT_TRUE(output->cardVisible());
        EXPECT_TRUE(output->cardImage()->isVisibleTo(window.get()));
        EXPECT_EQ(output->cardImage()->objectName(), "cardImage");
        EXPECT_EQ(output->cardImage()->geometry(), c.landed); // the ratio is 1 here

        // The card lies in its place, and everywhere else the ground is untouched.
        const QImage shown = backing();
        // The card picture is converted to the backing's format first, because QImage equality
        // also compares formats.
        EXPECT_EQ(shown.copy(c.landed), card().convertToFormat(shown.format()));
        // Every pixel outside the landed rectangle must still match the bare ground, so any frame
        // of the flight left on screen would count here.
        int differences = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (!c.landed.contains(x, y) && shown.pixel(x, y) != groundOnly.pixel(x, y))
                    ++differences;
        EXPECT_EQ(differences, 0);
        // A step after the landing changes nothing.
        EXPECT_EQ(output->StepCardFlight(), kFlightLanded);
        EXPECT_EQ(backing(), shown);
    }
}

TEST_F(GraphicOutputTest, SurfacePaintsItsBacking) {
    init(96);
    flyIn();
    // The window is resized before the grab so the surface is given a real size to paint into;
    // both images are converted to RGB32 so only their pixels are compared.
    window->resize(500, 250);
    const QImage painted = output->groundImage()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(painted, backing().convertToFormat(QImage::Format_RGB32));
}

TEST_F(GraphicOutputTest, FlightStepLetsPendingEventsRunFirst) {
    init(96);
    output->StartCardFlight();
    bool ran = false;
    // A zero-delay single shot runs only when the event loop processes events. ran is true after
    // the step only if StepCardFlight processes pending events itself before it returns.
    QTimer::singleShot(0, [&] { ran = true; });
    // The first step of a new flight reports phase 0.
    EXPECT_EQ(output->StepCardFlight(), 0);
    EXPECT_TRUE(ran);
}

TEST_F(GraphicOutputTest, WindowClosedDuringAFlightStepEndsTheFlightSafely) {
    init(96);
    output->StartCardFlight();
    output->StepCardFlight();
    const QImage before = backing();
    // The graphics are freed from inside the step's own event processing. The step still returns
    // 0, draws nothing more onto the backing, and leaves the compose bitmap empty.
    QTimer::singleShot(0, [&] { output->FreeCardGraphics(); });
    EXPECT_EQ(output->StepCardFlight(), 0);
    EXPECT_EQ(backing(), before);
    EXPECT_TRUE(output->composeBitmapSize().isEmpty());
}

// ---- The wipe -------------------------------------------------------------------------

TEST_F(GraphicOutputTest, WipeCovers180CellsPerStepAndEndsOnTheBareGround) {
    init(96);
    flyIn();
    // At 96 ppi the card has 4559 cells and each step covers 180. That makes 25 full steps
    // covering 4500 cells, and a 26th step for the last 59, which is the count checked below.
    ASSERT_EQ(output->wipeCellCount(), 4559);
    EXPECT_FALSE(output->StepWipe(false));
    EXPECT_EQ(output->wipePosition(), 180);
    // After one step the silver on screen equals exactly the area of the cells covered so far, cut
    // to the card.
    EXPECT_EQ(countPixels(backing(), backing().rect(), isSilver), wipedArea());
    int steps = 1;
    while (!output->StepWipe(false) && steps < 100)
        ++steps;
    EXPECT_EQ(steps + 1, 26);
    EXPECT_FALSE(output->cardVisible());
    EXPECT_FALSE(output->cardImage()->isVisibleTo(window.get()));
    // Once the wipe has ended, the card widget is hidden and shrunk to 10x10.
    EXPECT_EQ(output->cardImage()->size(), QSize(10, 10));
    EXPECT_EQ(output->wipePosition(), 0);
    EXPECT_EQ(backing(), groundOnly);
}

// The cells of the last column and row reach past a card whose size is no multiple of the cell
// (at 96 and 120 dpi); the wipe still paints the card and nothing beside it.
TEST_F(GraphicOutputTest, TheWipeStaysOnTheCard) {
    for (int ppi : {96, 120, 144}) {
        SCOPED_TRACE(ppi);
        init(ppi);
        flyIn();
        const QRect card = output->cardRect();
        // The check runs after every step. ASSERT_EQ stops at the first step whose silver differs
        // from the wiped area, instead of repeating the failure for all later steps.
        while (!output->StepWipe(false)) {
            const QImage shown = backing();
            const int silver = countPixels(shown, shown.rect(), isSilver);
            EXPECT_EQ(countPixels(shown, card, isSilver), silver) << "silver beside the card";
            ASSERT_EQ(silver, wipedArea());
        }
        EXPECT_EQ(backing(), groundOnly);
    }
}

// A flight ended at once, from any point of it, leaves what a whole flight leaves: the card in
// its place and nothing of the frames drawn before. No window event runs meanwhile.
TEST_F(GraphicOutputTest, ALandingAtOnceLeavesWhatAWholeFlightLeaves) {
    for (int ppi : {96, 120, 144}) {
        // Every count is below the 25 steps a flight takes at 96 ppi. The card is therefore landed
        // from the very start, from early steps, and from the step just before a landing.
        for (int stepsBefore : {0, 1, 4, 9, 20, 24}) {
            SCOPED_TRACE(std::to_string(ppi) + " dpi after " + std::to_string(stepsBefore) + " steps");
            init(ppi);
            // A whole flight is flown first to record the reference picture and place; then the
            // card is reset and a new flight is started for the case under test.
            flyIn();
            const QImage flown = backing();
            const QRect landed = output->cardRect();
            output->ResetCard();
            output->StartCardFlight();
            for (int i = 0; i < stepsBefore; ++i)
                output->StepCardFlight();
            bool ran = false;
            QTimer::singleShot(0, [&] { ran = true; });
            output->LandCard();
            // LandCard does not process events, so the posted single shot is still waiting.
            EXPECT_FALSE(ran);
            EXPECT_EQ(output->flightPhase(), kFlightLanded);
            EXPECT_EQ(output->cardRect(), landed);
            EXPECT_TRUE(output->cardVisible());
            EXPECT_EQ(output->cardImage()->geometry(), landed);
            EXPECT_EQ(backing(), flown);
            // Landed once, the card stays as it lies.
            output->LandCard();
            EXPECT_EQ(backing(), flown);
            // The pending single shot is run here, while ran still exists: it captures ran by
            // reference, and ran goes out of scope at the end of this iteration.
            QCoreApplication::processEvents();
        }
    }
}

TEST_F(GraphicOutputTest, WipeOfACardThatNeverLandedDrawsNothingButEnds) {
    init(96);
    // steps ends as the number of calls, the last, completing one included. Without a flight the
    // cell count is the same as at 96 ppi above, so there are 26 calls.
    int steps = 1;
    while (!output->StepWipe(false) && steps < 100)
        ++steps;
    EXPECT_EQ(steps, 26);
    EXPECT_EQ(backing(), groundOnly);
}

TEST_F(GraphicOutputTest, ResetHidesTheCardAtOnce) {
    init(144);
    flyIn();
    output->StepWipe(false);
    // StepWipe(true) ends the wipe in a single call, whatever point it had reached, and reports it
    // as finished.
    EXPECT_TRUE(output->StepWipe(true));
    EXPECT_FALSE(output->cardVisible());
    EXPECT_EQ(backing(), groundOnly);
    // The next wipe starts from its first cell again.
    EXPECT_EQ(output->wipePosition(), 0);
}

// ---- Writing --------------------------------------------------------------------------

TEST_F(GraphicOutputTest, WordThatFitsTakesOneRowOneMoreLetterTakesTwo) {
    for (int ppi : {96, 144}) {
        SCOPED_TRACE(ppi);
        init(ppi);
        // n is the longest run of 'm' that fits on one row, so n letters take one row and n + 1
        // letters force a second.
        const int n = lettersPerRow('m');
        const int top = rowTop(1);
        output->ClearCardLine(1);
        EXPECT_TRUE(output->WriteCardText(std::string(size_t(n), 'm'), 1, true));
        // A word that fits is drawn in the row that starts at rowTop(1), and nothing is drawn
        // above that row.
        EXPECT_GT(blueIn(top, top + fontHeight()), 0);
        EXPECT_EQ(blueIn(0, top), 0);

        output->ClearCardLine(1);
        EXPECT_EQ(blueIn(0, card().height()), 0);
        EXPECT_TRUE(output->WriteCardText(std::string(size_t(n + 1), 'm'), 1, true));
        // A two-row word puts its first row above rowTop(1) and its second row at rowTop(1).
        EXPECT_GT(blueIn(top - fontHeight(), top), 0);
        // The second row holds the one letter that did not fit.
        const auto [left, right] = blueColumns(card(), top, top + fontHeight());
        EXPECT_LE(left, output->metrics().textLeft + 2);
        // The slack of a few pixels on each side allows for antialiasing and the italic overhang
        // of the single letter.
        EXPECT_LT(right, output->metrics().textLeft + advance('m') + 3);
    }
}

TEST_F(GraphicOutputTest, TwoRowWordBreaksAfterItsLastSpaceBeforeTheLimit) {
    init(96);
    // With k at two thirds of a row, the two words plus the space need about four thirds of a row.
    // For example, 30 letters per row gives k = 20 and a text of 41 characters, which must break
    // at the space.
    const int k = lettersPerRow('a') * 2 / 3;
    const std::string text = std::string(size_t(k), 'a') + " " + std::string(size_t(k), 'b');
    output->ClearCardLine(2);
    EXPECT_TRUE(output->WriteCardText(text, 2, true));
    const int top = rowTop(2);
    const int textLeft = output->metrics().textLeft;
    const auto upper = blueColumns(card(), top - fontHeight(), top);
    const auto lower = blueColumns(card(), top, top + fontHeight());
    // The upper row holds only the a's, and the b's start again at textLeft on the lower row.
    EXPECT_LT(upper.second, textLeft + k * advance('a') + 3);
    EXPECT_LE(lower.first, textLeft + 2);
    EXPECT_GT(lower.second, textLeft + (k - 1) * advance('b'));
    EXPECT_LT(lower.second, textLeft + k * advance('b') + 3);
}

TEST_F(GraphicOutputTest, WordTooLongForTwoRowsIsCutAndClearedWithoutTrace) {
    // Both modes run: whole writes everything in one call, while letter-by-letter needs one call
    // per letter.
    for (bool whole : {true, false}) {
        SCOPED_TRACE(whole);
        init(96);
        const std::string text(200, 'W');
        output->ClearCardLine(1);
        int calls = 1;
        // calls ends as the number of calls, the completing one included; the cap of 500 stops a
        // word that never completes.
        while (!output->WriteCardText(text, 1, whole) && calls < 500)
            ++calls;
        // Two rows of letters, the second cut where it reaches the limit.
        const int rows = 2 * lettersPerRow('W') + 2;
        EXPECT_LE(calls, whole ? 1 : rows);
        const int top = rowTop(1);
        const auto lower = blueColumns(card(), top, top + fontHeight());
        // The lower row ends within one letter of the text limit and stays clear of the band's
        // right edge at card width minus 20.
        EXPECT_GE(lower.second, TextLimit(output->metrics(), card().width()) - advance('W'));
        EXPECT_LT(lower.second, card().width() - 20);
        output->ClearCardLine(1);
        EXPECT_EQ(blueIn(0, card().height()), 0);
    }
}

TEST_F(GraphicOutputTest, EmptyWordCompletesAtOnce) {
    init(96);
    const QImage before = card();
    // An empty word reports complete at once in both modes and draws nothing, not even the white
    // band.
    EXPECT_TRUE(output->WriteCardText("", 1, true));
    EXPECT_TRUE(output->WriteCardText("", 2, false));
    EXPECT_EQ(card(), before);
}

TEST_F(GraphicOutputTest, LetterByLetterCompletesWithTheLastLetterAndMatchesTheWholeWord) {
    init(96);
    output->ClearCardLine(2);
    // Each call draws one more letter of the four, and only the call that draws the last letter
    // returns true.
    EXPECT_FALSE(output->WriteCardText("Haus", 2, false));
    EXPECT_FALSE(output->WriteCardText("Haus", 2, false));
    EXPECT_FALSE(output->WriteCardText("Haus", 2, false));
    EXPECT_TRUE(output->WriteCardText("Haus", 2, false));
    const QImage slowly = card();

    // A second output on the same window, with the same pictures and ppi, writes the word in one
    // call; its picture must match pixel for pixel.
    TGraphicOutput other(window.get());
    other.InitCardGraphics(testGround(), testCard(96), 96);
    other.ClearCardLine(2);
    other.WriteCardText("Haus", 2, true);
    EXPECT_EQ(slowly, other.cardPicture());
}

TEST_F(GraphicOutputTest, EachLineStartsAtItsOwnFirstLetterAndBothComplete) {
    init(96);
    output->ClearCardLine(1);
    output->ClearCardLine(2);
    const std::string presented = "the house", answer = "das Haus";
    EXPECT_FALSE(output->WriteCardText(presented, 1, false));
    EXPECT_FALSE(output->WriteCardText(presented, 1, false));
    // The answer starts while the presented word is half written; they take turns.
    int calls1 = 2, calls2 = 0;
    bool done1 = false, done2 = false;
    while ((!done1 || !done2) && calls1 + calls2 < 100) {
        if (!done2) {
            done2 = output->WriteCardText(answer, 2, false);
            ++calls2;
        }
        if (!done1) {
            done1 = output->WriteCardText(presented, 1, false);
            ++calls1;
        }
    }
    EXPECT_EQ(calls1, int(presented.size()));
    EXPECT_EQ(calls2, int(answer.size()));

    TGraphicOutput other(window.get());
    other.InitCardGraphics(testGround(), testCard(96), 96);
    other.ClearCardLine(1);
    other.ClearCardLine(2);
    other.WriteCardText(presented, 1, true);
    other.WriteCardText(answer, 2, true);
    EXPECT_EQ(card(), other.cardPicture());
}

TEST_F(GraphicOutputTest, LettersWrittenOnTheLandedCardShowOnTheGround) {
    init(144);
    output->ClearCardLine(1);
    output->ClearCardLine(2);
    // Text written before the flight is carried by the card picture and shows once it lands.
    output->WriteCardText("house", 1, true);
    flyIn();
    const QRect place = output->cardRect();
    const int before = countPixels(backing(), place, isBlue);
    EXPECT_GT(before, 0);
    output->WriteCardText("Haus", 2, false);
    EXPECT_GT(countPixels(backing(), place, isBlue), before);
    // After a letter is written on the landed card, the card's place on the ground is an exact
    // copy of the card picture.
    EXPECT_EQ(backing().copy(place), card().convertToFormat(backing().format()));
    output->ClearCardLine(2);
    EXPECT_EQ(countPixels(backing(), place, isBlue), before);
}

TEST_F(GraphicOutputTest, CardFontIsABoldItalicSerifWithinTheCellHeight) {
    for (int ppi : {96, 120, 144}) {
        SCOPED_TRACE(ppi);
        init(ppi);
        const QFont& font = output->cardFont();
        EXPECT_TRUE(font.bold());
        EXPECT_TRUE(font.italic());
        const QFontMetrics fm(font);
        // The font's ascent plus descent lies between fontHeight - 2 and fontHeight.
        EXPECT_LE(fm.ascent() + fm.descent(), fontHeight());
        EXPECT_GE(fm.ascent() + fm.descent(), fontHeight() - 2);
    }
}

TEST_F(GraphicOutputTest, MissingPicturesGiveAPlainCardOfTheProperSize) {
    window = std::make_unique<QWidget>();
    output = std::make_unique<TGraphicOutput>(window.get());
    // Null images stand in for both pictures. The card still gets the 362x175 size and the ground
    // the 550x238 size that 120 ppi gives with the real pictures, and writing and the 30-step
    // flight still work.
    output->InitCardGraphics(QImage(), QImage(), 120);
    EXPECT_EQ(output->cardPicture().size(), QSize(362, 175));
    EXPECT_EQ(output->groundImage()->backing().size(), QSize(550, 238));
    output->ClearCardLine(1);
    EXPECT_TRUE(output->WriteCardText("Haus", 1, true));
    EXPECT_EQ(flyIn(), 30);
}

// ---- Writing any script ------------------------------------------------------------------

// The words of the scripts a learner is most likely to use.
const struct {
    // name labels the trace; word holds the UTF-8 text written onto the card.
    const char* name;
    std::string word;
} kScripts[] = {
    {"Russian", "\u0414\u043E\u043C"},
    {"Greek", "\u0395\u03BB\u03BB\u03AC\u03B4\u03B1"},
    {"Arabic", "\u0633\u0644\u0627\u0645"},
    {"Hebrew", "\u05E9\u05DC\u05D5\u05DD"},
    {"Hindi", "\u0928\u092E\u0938\u094D\u0924\u0947"},
    {"Japanese", "\u65E5\u672C\u8A9E"},
    {"Chinese", "\u4E2D\u6587"},
    {"Korean", "\uD55C\uAD6D\uC5B4"},
};

// The card drawn by hand: the band of the line white, the text as one run where the card
// writes a word that fits on one row.
QImage drawnByHand(const TGraphicOutput& output, const QImage& card, const std::string& text, int line) {
    // A copy of the card is whitened over the band and the text is drawn into it as one QPainter
    // run, in the same blue, font and clip as a word that fits on one row.
    QImage expected = card;
    const CardMetrics& m = output.metrics();
    QPainter p(&expected);
    // The band covers both rows, from one font height above RowTop to one below it, plus bandPad
    // on each side. Its right edge lies at card.width() - 20, which is 270 on the 290-pixel card
    // at 96 ppi.
    const QRect band(m.textLeft - 5, RowTop(m, line) - m.fontHeight - m.bandPad,
                     card.width() - 20 - (m.textLeft - 5), 2 * m.fontHeight + 2 * m.bandPad);
    p.fillRect(band, Qt::white);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(output.cardFont());
    p.setPen(QColor(0, 0, 255));
    p.setClipRect(band);
    // The baseline sits one ascent below the row's top, with the ascent measured for the card
    // image as paint device.
    p.drawText(QPoint(m.textLeft, RowTop(m, line) + QFontMetrics(output.cardFont(), &card).ascent()),
               QString::fromStdString(text));
    return expected;
}

TEST_F(GraphicOutputTest, LetterByLetterShowsOnlyWholeCharactersDrawnAsTheirPrefix) {
    // characters is the number of user-perceived characters, which is the number of calls
    // letter-by-letter writing should take. The accented case is five code points but four
    // characters.
    const struct {
        const char* name;
        std::string word;
        int characters;
    } cases[] = {
        {"combining accent", "cafe\u0301", 4},
        {"Hindi", "\u0928\u092E\u0938\u094D\u0924\u0947", 3},
        {"Devanagari conjunct", "\u0915\u094D\u0937\u0923", 2},
        {"Korean", "\uD55C\uAD6D\uC5B4", 3},
        {"Korean in conjoining jamo", "\u1112\u1161\u11AB\u1100\u116E\u11A8", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        init(96);
        output->ClearCardLine(1);
        // The byte offsets of the character boundaries. After step s the written text must end at
        // bounds[s]; bounds.at throws, ending the case with an error, if the calls outrun the
        // boundaries.
        const std::vector<size_t> bounds = GraphemeBoundaries(c.word);
        int steps = 0;
        bool complete = false;
        while (!complete && steps < 20) {
            complete = output->WriteCardText(c.word, 1, false);
            ++steps;
            // The text held for each row of the line so far; each of these words fits on a single
            // row.
            const std::vector<std::string>& rows = output->writtenRows(1);
            ASSERT_EQ(rows.size(), 1u);
            // A whole number of characters, one more at each step...
            EXPECT_EQ(rows[0], c.word.substr(0, bounds.at(size_t(steps))));
            // ...drawn just as the prefix would be as a word of its own.
            EXPECT_EQ(card(), drawnByHand(*output, testCard(96), rows[0], 1));
        }
        EXPECT_EQ(steps, c.characters);
        EXPECT_TRUE(complete);
        EXPECT_GT(blueIn(rowTop(1), rowTop(1) + fontHeight()), 0);
    }
}

TEST_F(GraphicOutputTest, ArabicWordReadsRightToLeftAndGrowsFromItsStart) {
    for (int ppi : {96, 144}) {
        SCOPED_TRACE(ppi);
        init(ppi);
        const std::string word = "\u0633\u0644\u0627\u0645";
        const int top = rowTop(2);
        output->ClearCardLine(2);
        EXPECT_FALSE(output->WriteCardText(word, 2, false));
        const auto first = blueColumns(card(), top - fontHeight(), top + fontHeight() + 6);
        int steps = 1;
        while (steps < 10 && !output->WriteCardText(word, 2, false))
            ++steps;
        EXPECT_EQ(steps + 1, 4);
        const auto whole = blueColumns(card(), top - fontHeight(), top + fontHeight() + 6);
        // The first letter (a wide one) sits at the right end of where the whole word ends up.
        EXPECT_NEAR(first.second, whole.second, 2);
        // The first letter's left edge lies more than a third of the way into the word from its
        // left end, so the letters that follow are placed to the left of it.
        EXPECT_GT(first.first, whole.first + (whole.second - whole.first) / 3);
        // The complete word is the word drawn as one run, in its reading order.
        EXPECT_EQ(card(), drawnByHand(*output, testCard(ppi), word, 2));
    }
}

// A presented word runs in the direction of its own script whatever the interface's: the full
// stop of an English word stays at its end under an Arabic interface, and that of an Arabic word
// under an English one.
TEST_F(GraphicOutputTest, AWordRunsInItsOwnDirectionWhateverTheInterfaces) {
    init(96);
    for (const std::string word : {"house.", "\u0633\u0644\u0627\u0645."}) {
        SCOPED_TRACE(word);
        std::vector<QImage> cards;
        for (const Qt::LayoutDirection interface : {Qt::LeftToRight, Qt::RightToLeft}) {
            // The application's layout direction is switched for each write; it is set back to
            // LeftToRight afterwards so later tests run under the usual direction.
            QGuiApplication::setLayoutDirection(interface);
            output->ClearCardLine(1);
            EXPECT_TRUE(output->WriteCardText(word, 1, true));
            cards.push_back(card());
        }
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        EXPECT_EQ(cards[0], cards[1]);
    }
}

TEST_F(GraphicOutputTest, ScriptsTheCardFontLacksComeOutWholeInsideTheBand) {
    for (int ppi : {96, 144}) {
        SCOPED_TRACE(ppi);
        init(ppi);
        const CardMetrics& m = output->metrics();
        for (const auto& s : kScripts) {
            SCOPED_TRACE(s.name);
            // Some font holds every character: no glyph is the missing-glyph box.
            QTextLayout layout(QString::fromStdString(s.word), output->cardFont());
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            for (const QGlyphRun& run : layout.glyphRuns()) {
                const QList<quint32> glyphs = run.glyphIndexes();
                EXPECT_EQ(std::count(glyphs.begin(), glyphs.end(), 0u), 0)
                    << run.rawFont().familyName().toStdString();
            }
            output->ClearCardLine(1);
            EXPECT_TRUE(output->WriteCardText(s.word, 1, true));
            // The ink stays clear of the band's edges: nothing of it is cut off.
            const int bandTop = rowTop(1) - fontHeight() - m.bandPad;
            const int bandBottom = m.line1Y + m.bandPad;
            EXPECT_GT(blueIn(rowTop(1), m.line1Y), 0);
            EXPECT_EQ(blueIn(bandTop, bandTop + 1), 0);
            EXPECT_EQ(blueIn(bandBottom - 1, bandBottom), 0);
        }
    }
}

} // namespace
