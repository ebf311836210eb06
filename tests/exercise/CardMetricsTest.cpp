// SPDX-License-Identifier: GPL-3.0-or-later
#include "CardMetrics.h"
#include "TextBoundaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// This pairs one resolution with the full set of measures expected for it. The first field of the
// expected measures repeats the resolution.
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

// Every measure except the resolution itself is compared for each case, and SCOPED_TRACE names the
// resolution of the case that fails.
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

// Resolutions up to 110 use card100.bmp at 290×140, 111 through 130 use card125.bmp at 362×175,
// and 131 and above use card150.bmp. At 144 and 150 that picture is 435×210, while at 216 the file
// stays card150.bmp but the size grows to 652×315.
TEST(CardMetrics, CardPictureByResolution) {
    const struct {
        int ppi, width, height;
        const char* file;
    } cases[] = {
        {96, 290, 140, "card100.bmp"},  {110, 290, 140, "card100.bmp"}, {111, 362, 175, "card125.bmp"},
        {120, 362, 175, "card125.bmp"}, {130, 362, 175, "card125.bmp"}, {131, 435, 210, "card150.bmp"},
        {144, 435, 210, "card150.bmp"}, {150, 435, 210, "card150.bmp"}, {216, 652, 315, "card150.bmp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ppi);
        EXPECT_EQ(CardPictureSize(c.ppi).width, c.width);
        EXPECT_EQ(CardPictureSize(c.ppi).height, c.height);
        EXPECT_EQ(CardPictureFileName(c.ppi), c.file);
    }
    // The ground grows with the resolution too: 440×190 at 96 dpi becomes 660×285 at 144 dpi, one
    // and a half times as large.
    EXPECT_EQ(GroundPictureSize(96).width, 440);
    EXPECT_EQ(GroundPictureSize(96).height, 190);
    EXPECT_EQ(GroundPictureSize(144).width, 660);
    EXPECT_EQ(GroundPictureSize(144).height, 285);
}

// ---- The fly-in -------------------------------------------------------------------------

struct FlightRun {
    // The key is the phase the state was in before each step, so a step that moves to the next
    // phase is counted in the phase it left.
    std::map<int, int> stepsInPhase; // phase before the step -> number of steps
    std::vector<FlightAction> actions;
    FlightState end;
    int steps = 0;
    // These sizes are filled in only when an action asks for the work bitmaps. The compose area is
    // the card plus flightMargin, and the small size is the card itself.
    int composeW = 0, composeH = 0, smallW = 0, smallH = 0;
};

// This steps the flight from its start until it lands and records every action and the step count
// per phase. The 1000-step cap ends a flight that never lands instead of hanging the test.
FlightRun flyIn(int ppi) {
    const CardMetrics m = ComputeCardMetrics(ppi);
    const CardSize picture = CardPictureSize(ppi);
    FlightRun run;
    FlightState s = StartFlight();
    while (s.phase != kFlightLanded && run.steps < 1000) {
        // The phase is read before StepFlight, which advances s.phase.
        const int phase = s.phase;
        const FlightAction a = StepFlight(s, m, picture.width, picture.height);
        if (a.sizeWorkBitmaps) {
            // At 96 dpi the small card is 56×30, and with a margin of 16 the compose area becomes
            // 72×46.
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
    // The 25 steps are 3 + 1 + 3 + 2 + 5 + 11 across phases 0 to 5.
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
    // The last recorded action is the landing itself, and it sits at the card's final position.
    const FlightAction& last = run.actions.back();
    EXPECT_EQ(last.kind, FlightAction::Land);
    EXPECT_EQ(last.x, 134);
    EXPECT_EQ(last.y, 37);
}

struct Rect {
    int x, y, w, h;
    bool contains(const Rect& r) const {
        // An empty rectangle, with w or h at zero or less, counts as contained. This lets the
        // zero-sized first previousCard pass the trail check.
        return r.w <= 0 || r.h <= 0 || (r.x >= x && r.y >= y && r.x + r.w <= x + w && r.y + r.h <= y + h);
    }
};

// While the card flies at its small size, each frame's background patch must cover the card of
// the frame before it, or the flight leaves a trail; and the whole flight stays on the ground.
TEST(CardFlight, FlightFramesCoverThePreviousCardAndStayOnTheGround) {
    // At all three resolutions the small card stays 56×30 and only the margin grows. With margins
    // of 16, 19 and 23, the compose areas are 72×46, 75×49 and 79×53.
    for (int ppi : {96, 120, 144}) {
        SCOPED_TRACE(ppi);
        const CardMetrics m = ComputeCardMetrics(ppi);
        const CardSize ground = GroundPictureSize(ppi);
        const FlightRun run = flyIn(ppi);
        ASSERT_EQ(run.end.phase, kFlightLanded);
        EXPECT_EQ(run.composeW, 56 + m.flightMargin);
        EXPECT_EQ(run.composeH, 30 + m.flightMargin);
        const Rect groundRect{0, 0, ground.width, ground.height};
        // The previous card starts empty, so the first frame has nothing to cover.
        Rect previousCard{0, 0, 0, 0};
        for (const FlightAction& a : run.actions) {
            Rect covered{}, card{};
            // Grow and landing actions draw the card itself at a.x, a.y with size a.w by a.h. A
            // frame action draws a compose-sized patch at a.x, a.y, with the small card offset
            // inside it by a.dx, a.dy.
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
                // If the patch did not cover the card of the previous frame, the parts it missed
                // would stay on the ground as a trail.
                EXPECT_TRUE(covered.contains(previousCard)) << "trail at " << a.x << "," << a.y;
                break;
            // An action that draws nothing is skipped without updating previousCard, so the next
            // frame is still checked against the last card that was drawn.
            case FlightAction::None:
                continue;
            }
            // Every patch or card drawn must lie within the ground picture.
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
    // This loop has no cap; it relies on the flight landing at 96 dpi, which the test above shows.
    while (s.phase != kFlightLanded)
        StepFlight(s, m, 290, 140);
    const FlightState landed = s;
    // After landing, a further step returns None and leaves the card where it is.
    EXPECT_EQ(StepFlight(s, m, 290, 140).kind, FlightAction::None);
    EXPECT_EQ(s.cardX, landed.cardX);
    EXPECT_EQ(s.cardY, landed.cardY);
}

// ---- The wipe -------------------------------------------------------------------------

TEST(CardWipe, At96DpiThe290x140CardHas4559CellsWipedIn26Steps) {
    // Cells of side 3 on 290×140 make 97 columns (288 is the last start below 290) and 47 rows
    // (138 is the last start below 140). That gives 97 × 47 = 4559 cells.
    const std::vector<WipeCell> cells = BuildWipeCells(290, 140, 3);
    ASSERT_EQ(cells.size(), 4559u);
    // Column by column: the first column runs down the picture, then the next begins.
    EXPECT_EQ(cells[0].x, 0);
    EXPECT_EQ(cells[0].y, 0);
    EXPECT_EQ(cells[1].x, 0);
    EXPECT_EQ(cells[1].y, 3);
    // Index 46 is the last cell of the first column, at y = 46 × 3 = 138, so index 47 starts the
    // second column at x = 3.
    EXPECT_EQ(cells[46].y, 138);
    EXPECT_EQ(cells[47].x, 3);
    EXPECT_EQ(cells[47].y, 0);
    // The last cell starts at 288 and so reaches one pixel past the 290-pixel width. The next test
    // clips cells to the picture.
    EXPECT_EQ(cells.back().x, 288);
    EXPECT_EQ(cells.back().y, 138);

    // WipeStepEnd is called from each position to find where the next step ends, until all 4559
    // cells are done.
    int steps = 0, pos = 0, lastStep = 0;
    while (pos < 4559) {
        const int end = WipeStepEnd(pos, 4559);
        lastStep = end - pos;
        pos = end;
        ++steps;
    }
    EXPECT_EQ(steps, 26);
    // The 26th step takes the remaining 59 cells, so the first 25 steps take 4500 together.
    EXPECT_EQ(lastStep, 59);
}

// Cells clipped to the picture must cover every pixel. The wipe order must hold exactly the
// indices 0 to n−1.
TEST(CardWipe, CellsCoverEveryPixelAndTheOrderIsAPermutation) {
    for (int ppi : {96, 120, 144}) {
        SCOPED_TRACE(ppi);
        const CardSize picture = CardPictureSize(ppi);
        const int side = ComputeCardMetrics(ppi).wipeCell;
        const std::vector<WipeCell> cells = BuildWipeCells(picture.width, picture.height, side);
        // One flag per pixel, stored row by row at y × width + x.
        std::vector<bool> covered(size_t(picture.width * picture.height));
        for (const WipeCell& c : cells)
            for (int y = c.y; y < std::min(c.y + side, picture.height); ++y)
                for (int x = c.x; x < std::min(c.x + side, picture.width); ++x)
                    covered[size_t(y * picture.width + x)] = true;
        EXPECT_EQ(std::count(covered.begin(), covered.end(), false), 0);

        const intArray order = BuildWipeOrder(int(cells.size()));
        std::set<int> seen(order.begin(), order.end());
        // n distinct values whose smallest is 0 and largest is n−1 can only be the whole set
        // 0..n−1.
        EXPECT_EQ(seen.size(), cells.size());
        EXPECT_EQ(*seen.begin(), 0);
        EXPECT_EQ(*seen.rbegin(), int(cells.size()) - 1);
    }
}

// ---- Writing --------------------------------------------------------------------------

// Every character 10 px wide: at 96 dpi characters start at 25, 35, ... and the limit is 263, so
// 23 characters fit on a row (the 23rd ends at 255), the 24th starts left of the limit but ends
// right of it.
int tenPerCharacter(std::string_view run) {
    // One boundary more than there are characters, so boundaries minus one counts the characters.
    // "abc" gives 30.
    return 10 * (int(GraphemeBoundaries(run).size()) - 1);
}

// Measures at 96 dpi with every character 10 px wide. There is one LineWriter per card line, and
// each keeps its line's progress between calls.
class CardWriting : public ::testing::Test {
protected:
    const CardMetrics m = ComputeCardMetrics(96);
    const RunWidth width = tenPerCharacter;
    std::array<LineWriter, 2> writers;

    WriteResult write(const std::string& text, int line, bool whole, bool rightToLeft = false) {
        return LayOutLetters(writers[size_t(line - 1)], text, line, whole, rightToLeft, m, 290, width);
    }
    // Writes character by character until complete; gives the result of every call.
    std::vector<WriteResult> writeSlowly(const std::string& text, int line, bool rightToLeft = false) {
        std::vector<WriteResult> steps;
        while (steps.size() < 1000) {
            steps.push_back(write(text, line, false, rightToLeft));
            if (steps.back().complete)
                break;
        }
        return steps;
    }
    // The text of each written run.
    static std::vector<std::string> texts(const std::string& text, const WriteResult& r) {
        std::vector<std::string> rows;
        for (const WrittenRun& run : r.runs)
            rows.push_back(text.substr(run.from, run.to - run.from));
        return rows;
    }
    static std::string written(const std::string& text, const WriteResult& r) {
        std::string all;
        for (const std::string& row : texts(text, r))
            all += row;
        return all;
    }
    static std::vector<int> rowsOf(const WriteResult& r) {
        std::vector<int> tops;
        for (const WrittenRun& run : r.runs)
            tops.push_back(run.y);
        return tops;
    }
    static void expectSameRuns(const WriteResult& a, const WriteResult& b) {
        ASSERT_EQ(a.runs.size(), b.runs.size());
        for (size_t i = 0; i < a.runs.size(); ++i) {
            EXPECT_EQ(a.runs[i].from, b.runs[i].from);
            EXPECT_EQ(a.runs[i].to, b.runs[i].to);
            EXPECT_EQ(a.runs[i].x, b.runs[i].x);
            EXPECT_EQ(a.runs[i].y, b.runs[i].y);
        }
    }
};

// 23 characters fit between 25 and 263, the same count for any longer text, and none for an empty
// one. FindWrapPosition returns the one-based position of the character that begins the next row:
// in "abc def ghi", the space at 4 gives 5.
TEST_F(CardWriting, RowFitAndWrapPosition) {
    EXPECT_EQ(MeasureRowFit(ClusteredText(std::string(23, 'a')), 25, 263, width), 23);
    EXPECT_EQ(MeasureRowFit(ClusteredText(std::string(24, 'a')), 25, 263, width), 23);
    EXPECT_EQ(MeasureRowFit(ClusteredText(std::string(40, 'a')), 25, 263, width), 23);
    EXPECT_EQ(MeasureRowFit(ClusteredText(""), 25, 263, width), 0);
    EXPECT_EQ(FindWrapPosition(ClusteredText("abc def ghi"), 6), 5); // the space at 4
    EXPECT_EQ(FindWrapPosition(ClusteredText("abc def ghi"), 7), 9); // the rightmost space, at 8 = rowFit + 1
    EXPECT_EQ(FindWrapPosition(ClusteredText(" abcdefgh"), 5), 6);   // a leading space is no break
    EXPECT_EQ(FindWrapPosition(ClusteredText("abcdefghijk"), 5), 6); // no space: after the rowFit-th letter
    EXPECT_EQ(FindWrapPosition(ClusteredText("abc-defghijk"), 6), 5); // no space: after the hyphen
}

TEST_F(CardWriting, WordThatFitsTakesOneRowAndOneMoreLetterTakesTwo) {
    const int rowTop = 57 - 14;
    const std::string fits(23, 'a');
    const WriteResult one = write(fits, 1, true);
    EXPECT_TRUE(one.complete);
    EXPECT_EQ(texts(fits, one), std::vector<std::string>{fits});
    EXPECT_EQ(rowsOf(one), std::vector<int>{rowTop});
    EXPECT_EQ(one.runs.front().x, 25);

    const std::string longer(24, 'b');
    const WriteResult two = write(longer, 1, true);
    // Broken after the 23rd letter.
    EXPECT_EQ(texts(longer, two), (std::vector<std::string>{std::string(23, 'b'), "b"}));
    EXPECT_EQ(rowsOf(two), (std::vector<int>{rowTop - 14, rowTop}));
    EXPECT_EQ(two.runs[1].x, 25);
    EXPECT_EQ(RowTop(m, 2), 102 - 14);
}

// The first 23 characters reach through the second space, so the first row has 20 characters,
// space included. The second row holds the 10 c's, with row tops of 74 and 88.
TEST_F(CardWriting, TwoRowWordBreaksAfterTheRightmostSpaceBeforeTheLimit) {
    const std::string text = "aaaaaaaa bbbbbbbbbb cccccccccc"; // spaces at 9 and 20
    const WriteResult r = write(text, 2, true);
    // The space ends the first row, the second row begins after it.
    EXPECT_EQ(texts(text, r), (std::vector<std::string>{"aaaaaaaa bbbbbbbbbb ", "cccccccccc"}));
    EXPECT_EQ(rowsOf(r), (std::vector<int>{RowTop(m, 2) - 14, RowTop(m, 2)}));
    EXPECT_EQ(r.runs[1].x, 25);
}

TEST_F(CardWriting, WordTooLongForTwoRowsIsCutAtTheLimit) {
    // Row 1 takes 23 letters; row 2 ends with the letter that crosses 263 (25 + 24 x 10 = 265).
    const std::string text(60, 'x');
    // The cut word writes 23 + 24 = 47 characters. Writing it one character per call takes 47
    // calls and ends with the same runs.
    const WriteResult whole = write(text, 1, true);
    EXPECT_TRUE(whole.complete);
    EXPECT_EQ(written(text, whole).size(), 47u);
    const std::vector<WriteResult> steps = writeSlowly(text, 1);
    EXPECT_EQ(steps.size(), 47u);
    expectSameRuns(steps.back(), whole);
    // The next word on the line starts at its first letter as usual.
    const WriteResult next = write("ok", 1, true);
    EXPECT_EQ(texts("ok", next), std::vector<std::string>{"ok"});
    EXPECT_EQ(next.runs[0].x, 25);
    EXPECT_EQ(next.runs[0].y, RowTop(m, 1));
}

TEST_F(CardWriting, BreakOnASpaceThatEndsPastTheLimitStillWritesTheSecondRow) {
    // The space is the 24th letter: it starts left of the limit and ends right of it.
    const std::string text = std::string(23, 'a') + " bcd";
    const WriteResult whole = write(text, 1, true);
    EXPECT_EQ(texts(text, whole), (std::vector<std::string>{std::string(23, 'a') + " ", "bcd"}));
    EXPECT_EQ(whole.runs.back().y, RowTop(m, 1));
    // Each of the 27 characters here is one byte, so a character-by-character write takes
    // text.size() calls.
    EXPECT_EQ(writeSlowly(text, 1).size(), text.size());
}

// An empty word completes on the first call with no runs, whether it is written whole or one step
// at a time.
TEST_F(CardWriting, EmptyWordCompletesAtOnce) {
    EXPECT_TRUE(write("", 1, true).complete);
    const WriteResult r = write("", 2, false);
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(r.runs.empty());
}

TEST_F(CardWriting, LetterByLetterCompletesAfterOneCallPerLetter) {
    const std::vector<WriteResult> steps = writeSlowly("Haus", 2);
    ASSERT_EQ(steps.size(), 4u);
    // Each call adds one character, so the second call shows "Ha" and the fourth completes the
    // word.
    EXPECT_EQ(texts("Haus", steps[1]), std::vector<std::string>{"Ha"});
    EXPECT_EQ(texts("Haus", steps[3]), std::vector<std::string>{"Haus"});
    EXPECT_EQ(steps[3].runs[0].x, 25);
    // Complete: the same word starts again at its first letter.
    EXPECT_EQ(texts("Haus", write("Haus", 2, false)), std::vector<std::string>{"H"});
}

TEST_F(CardWriting, EachLineKeepsItsOwnLetterPosition) {
    write("house", 1, false);
    write("house", 1, false);
    // Line 2 begins at its own first letter while line 1 is half written...
    const WriteResult answer = write("Haus", 2, false);
    EXPECT_EQ(texts("Haus", answer), std::vector<std::string>{"H"});
    EXPECT_EQ(answer.runs[0].y, RowTop(m, 2));
    // ...and line 1 goes on where it stopped and completes.
    const std::vector<WriteResult> rest1 = writeSlowly("house", 1);
    EXPECT_EQ(rest1.size(), 3u);
    EXPECT_EQ(texts("house", rest1.front()), std::vector<std::string>{"hou"});
    EXPECT_EQ(writeSlowly("Haus", 2).size(), 3u);
}

// A different word on a line restarts at its first letter, even though "house" was only half
// written.
TEST_F(CardWriting, AnotherWordOnTheLineStartsAtItsFirstLetter) {
    write("house", 2, false);
    write("house", 2, false);
    const WriteResult r = write("tree", 2, false);
    EXPECT_EQ(texts("tree", r), std::vector<std::string>{"t"});
    EXPECT_EQ(r.runs[0].x, 25);
}

// Each step must add one whole user-perceived character, however many code points it holds.
// Writing slowly must end with the same runs as writing the whole word at once.
TEST_F(CardWriting, EachStepWritesOneWholeCharacter) {
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> prefixes; // what the line shows after each step
    } cases[] = {
        {"combining accent", "e\u0301te", {"e\u0301", "e\u0301t", "e\u0301te"}},
        {"Hindi",
         "\u0928\u092E\u0938\u094D\u0924\u0947",
         {"\u0928", "\u0928\u092E", "\u0928\u092E\u0938\u094D\u0924\u0947"}},
        {"Devanagari conjunct",
         "\u0915\u094D\u0937\u0923",
         {"\u0915\u094D\u0937", "\u0915\u094D\u0937\u0923"}},
        {"Korean", "\uD55C\uAD6D\uC5B4", {"\uD55C", "\uD55C\uAD6D", "\uD55C\uAD6D\uC5B4"}},
        {"Korean in conjoining jamo",
         "\u1112\u1161\u11AB\u1100\u116E\u11A8",
         {"\u1112\u1161\u11AB", "\u1112\u1161\u11AB\u1100\u116E\u11A8"}},
        {"emoji with joiners",
         "\U0001F469\u200D\U0001F469\u200D\U0001F467 ok",
         {"\U0001F469\u200D\U0001F469\u200D\U0001F467", "\U0001F469\u200D\U0001F469\u200D\U0001F467 ",
          "\U0001F469\u200D\U0001F469\u200D\U0001F467 o", "\U0001F469\u200D\U0001F469\u200D\U0001F467 ok"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<WriteResult> steps = writeSlowly(c.text, 1);
        std::vector<std::string> shown;
        for (const WriteResult& step : steps)
            shown.push_back(written(c.text, step));
        EXPECT_EQ(shown, c.prefixes);
        expectSameRuns(steps.back(), write(c.text, 1, true));
    }
}

TEST_F(CardWriting, LongWordOfAScriptWithoutSpacesBreaksAtALineBreakOpportunity) {
    // 21 characters, then "\u306E\u3067" (22nd, 23rd) and the comma as the 24th: the 23 that fit
    // end before a comma, which may not begin a row, so the row ends after the 22nd.
    const std::string first = "\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u306F\u5358\u8A9E\u306E\u9593\u306B"
                              "\u7A7A\u767D\u3092\u5165\u308C\u305A\u306B\u66F8\u304F\u306E";
    const std::string second =
        "\u3067\u3001\u6539\u884C\u306E\u4F4D\u7F6E\u304C\u5927\u5207\u3067\u3059\u3002";
    const std::string text = first + second;
    // Position 23 means the next row begins at the 23rd character, so the first row holds 22.
    EXPECT_EQ(FindWrapPosition(ClusteredText(text), 23), 23);
    const WriteResult r = write(text, 2, true);
    EXPECT_EQ(texts(text, r), (std::vector<std::string>{first, second}));
    EXPECT_EQ(rowsOf(r), (std::vector<int>{RowTop(m, 2) - 14, RowTop(m, 2)}));
    // Without any opportunity the row still breaks after the characters that fit.
    const std::string noBreak = "\u0645" + std::string(30, 'a');
    // The first row holds 23 characters: a two-byte character followed by 22 a's, which is 24
    // bytes.
    EXPECT_EQ(texts(noBreak, write(noBreak, 1, true)).front().size(), 2u + 22u);
}

TEST_F(CardWriting, RightToLeftWordGrowsFromItsRightEnd) {
    // Four characters of 10 px: the whole word ends at 65, so the first one is drawn at 55.
    const std::string word = "\u0633\u0644\u0627\u0645";
    const std::vector<WriteResult> steps = writeSlowly(word, 1, true);
    ASSERT_EQ(steps.size(), 4u);
    std::vector<int> lefts;
    for (const WriteResult& step : steps)
        lefts.push_back(step.runs.at(0).x);
    // Each step adds 10 px on the left, so the left edge moves from 55 to 25.
    EXPECT_EQ(lefts, (std::vector<int>{55, 45, 35, 25}));
    expectSameRuns(steps.back(), write(word, 1, true, true));
    // Each row of a two-row word grows from the right end of its own text.
    const std::string longWord = "\u0633\u0644\u0627\u0645 " + std::string(20, 'a');
    const WriteResult first = write(longWord, 1, false, true);
    // The first row holds the four letters and the space, 50 px ending at 75. Its first character
    // is therefore drawn at 65.
    EXPECT_EQ(first.runs.at(0).x, 25 + 40);
}

} // namespace
