#include "CardMetrics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct MetricsCase {
    int ppi;
    CardMetrics expected;
};

// ppi, stepY, stepX, flightMargin, landY, flightRun, textLeft, line1Y, line2Y, bandPad,
// rightMargin, wipeCell, fontHeight, endShift
const MetricsCase kMetricsCases[] = {
    {96, {96, 8, 16, 16, 55, 17, 25, 57, 102, 4, 27, 3, 14, 5}},
    {110, {110, 8, 16, 16, 55, 17, 25, 57, 102, 4, 27, 3, 14, 5}},
    {120, {120, 10, 19, 19, 66, 20, 30, 68, 122, 5, 32, 4, 17, 0}},
    {144, {144, 12, 23, 23, 79, 24, 36, 82, 147, 6, 39, 5, 20, 0}},
    // 150 dpi puts several measures on a half: 37.5, 40.5, 85.5, 82.5 and 25.5 go to the even one.
    {150, {150, 12, 24, 24, 82, 26, 38, 86, 153, 6, 40, 5, 21, 0}},
};

TEST(CardMetrics, MeasuresFollowTheResolutionWithHalvesToEven) {
    for (const MetricsCase& c : kMetricsCases) {
        SCOPED_TRACE(c.ppi);
        const CardMetrics m = ComputeCardMetrics(c.ppi);
        const CardMetrics& e = c.expected;
        EXPECT_EQ(m.stepY, e.stepY);
        EXPECT_EQ(m.stepX, e.stepX);
        EXPECT_EQ(m.flightMargin, e.flightMargin);
        EXPECT_EQ(m.landY, e.landY);
        EXPECT_EQ(m.flightRun, e.flightRun);
        EXPECT_EQ(m.textLeft, e.textLeft);
        EXPECT_EQ(m.line1Y, e.line1Y);
        EXPECT_EQ(m.line2Y, e.line2Y);
        EXPECT_EQ(m.bandPad, e.bandPad);
        EXPECT_EQ(m.rightMargin, e.rightMargin);
        EXPECT_EQ(m.wipeCell, e.wipeCell);
        EXPECT_EQ(m.fontHeight, e.fontHeight);
        EXPECT_EQ(m.endShift, e.endShift);
    }
}

TEST(CardMetrics, RoundHalfEven) {
    const struct {
        int64_t num, den;
        int expected;
    } cases[] = {{25, 10, 2}, {35, 10, 4}, {26, 10, 3}, {24, 10, 2}, {-25, 10, -2}, {-35, 10, -4}, {0, 7, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.num, c.den), c.expected) << c.num << "/" << c.den;
}

TEST(CardMetrics, CardPictureByResolution) {
    const struct {
        int ppi, width, height;
        const char* file;
    } cases[] = {{96, 290, 140, "card100.bmp"},  {110, 290, 140, "card100.bmp"},
                 {111, 362, 175, "card125.bmp"}, {120, 362, 175, "card125.bmp"},
                 {130, 362, 175, "card125.bmp"}, {131, 435, 210, "card150.bmp"},
                 {144, 435, 210, "card150.bmp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ppi);
        EXPECT_EQ(CardPictureSize(c.ppi).width, c.width);
        EXPECT_EQ(CardPictureSize(c.ppi).height, c.height);
        EXPECT_EQ(CardPictureFileName(c.ppi), c.file);
    }
    EXPECT_EQ(GroundPictureSize(96).width, 440);
    EXPECT_EQ(GroundPictureSize(96).height, 190);
    EXPECT_EQ(GroundPictureSize(144).width, 660);
    EXPECT_EQ(GroundPictureSize(144).height, 285);
}

// ---- The fly-in -------------------------------------------------------------------------

struct FlightRun {
    std::map<int, int> stepsInPhase; // phase before the step -> number of steps
    std::vector<FlightAction> actions;
    FlightState end;
    int steps = 0;
    int composeW = 0, composeH = 0, smallW = 0, smallH = 0;
};

FlightRun flyIn(int ppi) {
    const CardMetrics m = ComputeCardMetrics(ppi);
    const CardSize picture = CardPictureSize(ppi);
    FlightRun run;
    FlightState s = StartFlight();
    while (s.phase != kFlightLanded && run.steps < 1000) {
        const int phase = s.phase;
        const FlightAction a = StepFlight(s, m, picture.width, picture.height);
        if (a.sizeWorkBitmaps) {
            run.composeW = s.cardW + m.flightMargin;
            run.composeH = s.cardH + m.flightMargin;
            run.smallW = s.cardW;
            run.smallH = s.cardH;
        }
        ++run.stepsInPhase[phase];
        run.actions.push_back(a);
        ++run.steps;
    }
    run.end = s;
    return run;
}

TEST(CardFlight, FlyInAt96DpiTakes25StepsAndLandsAt134_37) {
    const FlightRun run = flyIn(96);
    EXPECT_EQ(run.steps, 25);
    const std::map<int, int> expectedSteps{{0, 3}, {1, 1}, {2, 3}, {3, 2}, {4, 5}, {5, 11}};
    EXPECT_EQ(run.stepsInPhase, expectedSteps);
    EXPECT_EQ(run.end.phase, kFlightLanded);
    EXPECT_EQ(run.end.cardX, 134);
    EXPECT_EQ(run.end.cardY, 37);
    EXPECT_EQ(run.end.cardW, 290);
    EXPECT_EQ(run.end.cardH, 140);
    EXPECT_EQ(run.composeW, 72);
    EXPECT_EQ(run.composeH, 46);
    EXPECT_EQ(run.smallW, 56);
    EXPECT_EQ(run.smallH, 30);
    const FlightAction& last = run.actions.back();
    EXPECT_EQ(last.kind, FlightAction::Land);
    EXPECT_EQ(last.x, 134);
    EXPECT_EQ(last.y, 37);
}

struct Rect {
    int x, y, w, h;
    bool contains(const Rect& r) const {
        return r.w <= 0 || r.h <= 0 || (r.x >= x && r.y >= y && r.x + r.w <= x + w && r.y + r.h <= y + h);
    }
};

// While the card flies at its small size, each frame's background patch must cover the card of
// the frame before it, or the flight leaves a trail; and the whole flight stays on the ground.
TEST(CardFlight, FlightFramesCoverThePreviousCardAndStayOnTheGround) {
    for (int ppi : {96, 120, 144}) {
        SCOPED_TRACE(ppi);
        const CardMetrics m = ComputeCardMetrics(ppi);
        const CardSize ground = GroundPictureSize(ppi);
        const FlightRun run = flyIn(ppi);
        ASSERT_EQ(run.end.phase, kFlightLanded);
        EXPECT_EQ(run.composeW, 56 + m.flightMargin);
        EXPECT_EQ(run.composeH, 30 + m.flightMargin);
        const Rect groundRect{0, 0, ground.width, ground.height};
        Rect previousCard{0, 0, 0, 0};
        for (const FlightAction& a : run.actions) {
            Rect covered{}, card{};
            switch (a.kind) {
            case FlightAction::GrowUp:
            case FlightAction::Grow:
            case FlightAction::Land:
                covered = card = {a.x, a.y, a.w, a.h};
                break;
            case FlightAction::Frame:
                covered = {a.x, a.y, run.composeW, run.composeH};
                card = {a.x + a.dx, a.y + a.dy, run.smallW, run.smallH};
                EXPECT_TRUE(covered.contains(card));
                EXPECT_TRUE(covered.contains(previousCard)) << "trail at " << a.x << "," << a.y;
                break;
            case FlightAction::None:
                continue;
            }
            EXPECT_TRUE(groundRect.contains(covered)) << "off the ground at " << a.x << "," << a.y;
            previousCard = card;
        }
        EXPECT_EQ(run.end.cardW, CardPictureSize(ppi).width);
        EXPECT_EQ(run.end.cardH, CardPictureSize(ppi).height);
    }
}

TEST(CardFlight, StepsAfterTheLandingDoNothing) {
    const CardMetrics m = ComputeCardMetrics(96);
    FlightState s = StartFlight();
    while (s.phase != kFlightLanded)
        StepFlight(s, m, 290, 140);
    const FlightState landed = s;
    EXPECT_EQ(StepFlight(s, m, 290, 140).kind, FlightAction::None);
    EXPECT_EQ(s.cardX, landed.cardX);
    EXPECT_EQ(s.cardY, landed.cardY);
}

// ---- The wipe -------------------------------------------------------------------------

TEST(CardWipe, At96DpiThe290x140CardHas4559CellsWipedIn26Steps) {
    const std::vector<WipeCell> cells = BuildWipeCells(290, 140, 3);
    ASSERT_EQ(cells.size(), 4559u);
    // Column by column: the first column runs down the picture, then the next begins.
    EXPECT_EQ(cells[0].x, 0);
    EXPECT_EQ(cells[0].y, 0);
    EXPECT_EQ(cells[1].x, 0);
    EXPECT_EQ(cells[1].y, 3);
    EXPECT_EQ(cells[46].y, 138);
    EXPECT_EQ(cells[47].x, 3);
    EXPECT_EQ(cells[47].y, 0);
    EXPECT_EQ(cells.back().x, 288);
    EXPECT_EQ(cells.back().y, 138);

    int steps = 0, pos = 0, lastStep = 0;
    while (pos < 4559) {
        const int end = WipeStepEnd(pos, 4559);
        lastStep = end - pos;
        pos = end;
        ++steps;
    }
    EXPECT_EQ(steps, 26);
    EXPECT_EQ(lastStep, 59);
}

TEST(CardWipe, CellsCoverEveryPixelAndTheOrderIsAPermutation) {
    for (int ppi : {96, 120, 144}) {
        SCOPED_TRACE(ppi);
        const CardSize picture = CardPictureSize(ppi);
        const int side = ComputeCardMetrics(ppi).wipeCell;
        const std::vector<WipeCell> cells = BuildWipeCells(picture.width, picture.height, side);
        std::vector<bool> covered(size_t(picture.width * picture.height));
        for (const WipeCell& c : cells)
            for (int y = c.y; y < std::min(c.y + side, picture.height); ++y)
                for (int x = c.x; x < std::min(c.x + side, picture.width); ++x)
                    covered[size_t(y * picture.width + x)] = true;
        EXPECT_EQ(std::count(covered.begin(), covered.end(), false), 0);

        const intArray order = BuildWipeOrder(int(cells.size()));
        std::set<int> seen(order.begin(), order.end());
        EXPECT_EQ(seen.size(), cells.size());
        EXPECT_EQ(*seen.begin(), 0);
        EXPECT_EQ(*seen.rbegin(), int(cells.size()) - 1);
    }
}

// ---- Writing --------------------------------------------------------------------------

// Every letter 10 px wide: at 96 dpi letters start at 25, 35, ... and the limit is 263, so 23
// letters fit on a row (the 23rd ends at 255), the 24th starts left of the limit but ends right.
class CardWriting : public ::testing::Test {
protected:
    const CardMetrics m = ComputeCardMetrics(96);
    const LetterAdvance advance = [](unsigned char) { return 10; };
    std::array<LineWriter, 2> writers;

    WriteResult write(const std::string& text, int line, bool whole) {
        return LayOutLetters(writers[size_t(line - 1)], text, line, whole, m, 290, advance);
    }
    // Writes letter by letter until complete; gives the calls it took and every placed letter.
    std::pair<int, std::vector<PlacedLetter>> writeSlowly(const std::string& text, int line) {
        std::vector<PlacedLetter> all;
        for (int calls = 1; calls < 1000; ++calls) {
            const WriteResult r = write(text, line, false);
            all.insert(all.end(), r.letters.begin(), r.letters.end());
            if (r.complete)
                return {calls, all};
        }
        return {-1, all};
    }
    static std::vector<int> rowsOf(const std::vector<PlacedLetter>& letters) {
        std::vector<int> tops;
        for (const PlacedLetter& l : letters)
            if (tops.empty() || tops.back() != l.y)
                tops.push_back(l.y);
        return tops;
    }
};

TEST_F(CardWriting, RowFitAndWrapPosition) {
    EXPECT_EQ(MeasureRowFit(std::string(23, 'a'), 25, 263, advance), 23);
    EXPECT_EQ(MeasureRowFit(std::string(24, 'a'), 25, 263, advance), 23);
    EXPECT_EQ(MeasureRowFit(std::string(40, 'a'), 25, 263, advance), 23);
    EXPECT_EQ(MeasureRowFit("", 25, 263, advance), 0);
    EXPECT_EQ(FindWrapPosition("abc def ghi", 6), 5); // the space at 4
    EXPECT_EQ(FindWrapPosition("abc def ghi", 7), 9); // the rightmost space, at 8 = rowFit + 1
    EXPECT_EQ(FindWrapPosition(" abcdefgh", 5), 6);   // a leading space is no break
    EXPECT_EQ(FindWrapPosition("abcdefghijk", 5), 6); // no space: after the rowFit-th letter
}

TEST_F(CardWriting, WordThatFitsTakesOneRowAndOneMoreLetterTakesTwo) {
    const int rowTop = 57 - 14;
    const WriteResult one = write(std::string(23, 'a'), 1, true);
    EXPECT_TRUE(one.complete);
    ASSERT_EQ(one.letters.size(), 23u);
    EXPECT_EQ(rowsOf(one.letters), std::vector<int>{rowTop});
    EXPECT_EQ(one.letters.front().x, 25);

    const WriteResult two = write(std::string(24, 'b'), 1, true);
    ASSERT_EQ(two.letters.size(), 24u);
    EXPECT_EQ(rowsOf(two.letters), (std::vector<int>{rowTop - 14, rowTop}));
    EXPECT_EQ(two.letters[22].y, rowTop - 14); // broken after the 23rd letter
    EXPECT_EQ(two.letters[23].x, 25);
    EXPECT_EQ(two.letters[23].y, rowTop);
    EXPECT_EQ(RowTop(m, 2), 102 - 14);
}

TEST_F(CardWriting, TwoRowWordBreaksAfterTheRightmostSpaceBeforeTheLimit) {
    const std::string text = "aaaaaaaa bbbbbbbbbb cccccccccc"; // spaces at 9 and 20
    const WriteResult r = write(text, 2, true);
    ASSERT_EQ(r.letters.size(), text.size());
    EXPECT_EQ(r.letters[19].y, RowTop(m, 2) - 14); // the space ends the first row
    EXPECT_EQ(r.letters[20].x, 25);                // the second row begins after it
    EXPECT_EQ(r.letters[20].y, RowTop(m, 2));
}

TEST_F(CardWriting, WordTooLongForTwoRowsIsCutAtTheLimit) {
    // Row 1 takes 23 letters; row 2 ends with the letter that crosses 263 (25 + 24 x 10 = 265).
    const std::string text(60, 'x');
    const WriteResult whole = write(text, 1, true);
    EXPECT_TRUE(whole.complete);
    EXPECT_EQ(whole.letters.size(), 47u);
    const auto [calls, letters] = writeSlowly(text, 1);
    EXPECT_EQ(calls, 47);
    ASSERT_EQ(letters.size(), whole.letters.size());
    for (size_t i = 0; i < letters.size(); ++i) {
        EXPECT_EQ(letters[i].x, whole.letters[i].x);
        EXPECT_EQ(letters[i].y, whole.letters[i].y);
    }
    // The next word on the line starts at its first letter as usual.
    const WriteResult next = write("ok", 1, true);
    ASSERT_EQ(next.letters.size(), 2u);
    EXPECT_EQ(next.letters[0].x, 25);
    EXPECT_EQ(next.letters[0].y, RowTop(m, 1));
}

TEST_F(CardWriting, BreakOnASpaceThatEndsPastTheLimitStillWritesTheSecondRow) {
    // The space is the 24th letter: it starts left of the limit and ends right of it.
    const std::string text = std::string(23, 'a') + " bcd";
    const WriteResult whole = write(text, 1, true);
    ASSERT_EQ(whole.letters.size(), text.size());
    EXPECT_EQ(whole.letters.back().y, RowTop(m, 1));
    const auto [calls, letters] = writeSlowly(text, 1);
    EXPECT_EQ(calls, int(text.size()));
}

TEST_F(CardWriting, EmptyWordCompletesAtOnce) {
    EXPECT_TRUE(write("", 1, true).complete);
    const WriteResult r = write("", 2, false);
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(r.letters.empty());
}

TEST_F(CardWriting, LetterByLetterCompletesAfterOneCallPerLetter) {
    const auto [calls, letters] = writeSlowly("Haus", 2);
    EXPECT_EQ(calls, 4);
    ASSERT_EQ(letters.size(), 4u);
    EXPECT_EQ(letters[3].x, 55);
    // Complete: the same word starts again at its first letter.
    EXPECT_EQ(write("Haus", 2, false).letters.at(0).x, 25);
}

TEST_F(CardWriting, EachLineKeepsItsOwnLetterPosition) {
    write("house", 1, false);
    write("house", 1, false);
    // Line 2 begins at its own first letter while line 1 is half written...
    const WriteResult answer = write("Haus", 2, false);
    ASSERT_EQ(answer.letters.size(), 1u);
    EXPECT_EQ(answer.letters[0].index, 0);
    EXPECT_EQ(answer.letters[0].y, RowTop(m, 2));
    // ...and line 1 goes on where it stopped and completes.
    const auto [calls1, rest1] = writeSlowly("house", 1);
    EXPECT_EQ(calls1, 3);
    EXPECT_EQ(rest1.front().index, 2);
    const auto [calls2, rest2] = writeSlowly("Haus", 2);
    EXPECT_EQ(calls2, 3);
}

TEST_F(CardWriting, AnotherWordOnTheLineStartsAtItsFirstLetter) {
    write("house", 2, false);
    write("house", 2, false);
    const WriteResult r = write("tree", 2, false);
    ASSERT_EQ(r.letters.size(), 1u);
    EXPECT_EQ(r.letters[0].index, 0);
    EXPECT_EQ(r.letters[0].x, 25);
}

} // namespace
