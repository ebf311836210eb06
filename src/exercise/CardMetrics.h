// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The measures of the exercise card and the pure parts of its animations: the fly-in state
// machine, the wipe cells and the row layout of the written words. Everything here is in device
// pixels and is free of any toolkit, so the figures can be checked without painting.

#include "Vector.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Rounds numerator / denominator (denominator > 0) to the nearest integer, halves to even.
int RoundHalfEven(int64_t numerator, int64_t denominator);

// Every card measure at one screen resolution. Up to 110 dots per inch the scale is 1, above
// it the resolution divided by 100.
struct CardMetrics {
    int ppi = 96;
    int stepY = 8;         // vertical flight step (rise and descent)
    int stepX = 16;        // horizontal flight step; the card's drop inside the descent frame
    int flightMargin = 16; // extra width and height of a flight frame
    int landY = 55;        // where the descent ends
    int flightRun = 17;    // length of the level flight
    int textLeft = 25;     // left edge of the text rows
    int line1Y = 57;       // lower edge of line 1 (the presented word)
    int line2Y = 102;      // lower edge of line 2 (the answer)
    int bandPad = 4;       // extra height of a cleared text band
    int rightMargin = 27;  // the text limit is the picture width minus this
    int wipeCell = 3;      // side of a wipe cell
    int fontHeight = 14;   // character cell height of the card font
    int endShift = 5;      // last leftward shift of the growing card
};

CardMetrics ComputeCardMetrics(int ppi);

struct CardSize {
    int width = 0;
    int height = 0;
};
// The card picture for the resolution: up to 110 dpi 290 x 140, up to 130 dpi 362 x 175,
// up to 150 dpi 435 x 210, above that (a larger card font) 435 x 210 grown by resolution / 144.
CardSize CardPictureSize(int ppi);
// Its file name in the pictures folder: "card100.bmp", "card125.bmp" or "card150.bmp".
std::string CardPictureFileName(int ppi);
// The ground the card moves on measures 440 x 190 at 96 dpi and grows with the resolution.
CardSize GroundPictureSize(int ppi);

// ---- The fly-in -------------------------------------------------------------------------

// Phase 0 grows the card up from a line, 1 lifts it, 2 flies up and right, 3 level, 4 down and
// right, 5 grows it to full size; kFlightLanded once the card lies in its place.
inline constexpr int kFlightLanded = 25;

struct FlightState {
    int phase = 0;
    int cardX = 42; // frame position relative to the ground's top-left corner
    int cardY = 79;
    int cardW = 56; // size the moving card is drawn at
    int cardH = 0;
    int flightEndX = 0;
};

// The start of every fly-in (not scaled with the resolution).
FlightState StartFlight();

// What one step of the fly-in draws. The drawing itself is left to the caller.
struct FlightAction {
    enum Kind {
        None,   // nothing to draw in this step
        GrowUp, // card picture without its bottom pixel row, stretched into rect
        Frame,  // background patch at (x, y) of the work bitmap's size, small card at (x+dx, y+dy)
        Grow,   // whole card picture stretched into rect
        Land,   // the card lies at rect in its own size
    } kind = None;
    int x = 0, y = 0, w = 0, h = 0;
    int dx = 0, dy = 0;
    // The card has just stopped growing up: the work bitmaps get their sizes now, the frame
    // (cardW + flightMargin) x (cardH + flightMargin) and the small card cardW x cardH.
    bool sizeWorkBitmaps = false;
};

// One step of the fly-in: updates the state and tells what to draw.
FlightAction StepFlight(FlightState& state, const CardMetrics& m, int pictureWidth, int pictureHeight);

// ---- The wipe -------------------------------------------------------------------------

inline constexpr int kWipeCellsPerStep = 180;

struct WipeCell {
    int x = 0;
    int y = 0;
};
// The cell list of a picture: (height div cell + 1) x (width div cell + 1) entries, the cells of
// the picture column by column first, the rest at (0, 0).
std::vector<WipeCell> BuildWipeCells(int pictureWidth, int pictureHeight, int cell);
// 0 .. n-1 in the program's random order.
intArray BuildWipeOrder(int n);
// The position after one wipe step from wipePos over n cells.
inline int WipeStepEnd(int wipePos, int n) {
    return wipePos + kWipeCellsPerStep < n ? wipePos + kWipeCellsPerStep : n;
}

// ---- Writing on the card ----------------------------------------------------------------

// Width in pixels of a run of text (UTF-8, whole characters) drawn as one in the card font. A
// run is measured as a whole because shaping scripts join (Arabic) or combine (Devanagari) their
// letters: the width of a run is not the sum of its characters' widths.
using RunWidth = std::function<int(std::string_view run)>;

// A word cut into its user-perceived characters (grapheme clusters), the unit of writing: a
// letter with a combining accent, a conjunct or an emoji sequence is never written in halves.
struct ClusteredText {
    ClusteredText() = default;
    explicit ClusteredText(std::string utf8);

    std::string text;
    std::vector<size_t> bounds{0}; // byte offsets; cluster i spans [bounds[i], bounds[i + 1])

    int count() const { return int(bounds.size()) - 1; }
    // The clusters [from, to), 0-based.
    std::string_view run(int from, int to) const;
};

// Top of the single row of a line; a two-row word starts fontHeight higher.
int RowTop(const CardMetrics& m, int line);
// The text limit for the picture width.
inline int TextLimit(const CardMetrics& m, int pictureWidth) {
    return pictureWidth - m.rightMargin;
}

// How many characters of the word go on the first row: all of them if the word ends left of the
// limit, else one less than the number of characters that start left of it.
int MeasureRowFit(const ClusteredText& word, int left, int limit, const RunWidth& width);
// 1-based position of the first character of the second row: after the rightmost space at a
// position 2 .. rowFit + 1; else, for scripts written without spaces, after the rightmost line
// break opportunity within the first rowFit characters; else after the rowFit-th character.
int FindWrapPosition(const ClusteredText& word, int rowFit);

// A row of a line: the characters [from, to) it shows once its word is complete, the top of its
// cell and the width of its whole text.
struct CardRow {
    int from = 0;
    int to = 0;
    int y = 0;
    int width = 0;
};

// The writing state of one line. Each line keeps its own, so a write on one line never
// disturbs a word still being written on the other.
struct LineWriter {
    ClusteredText word; // the word being written
    std::vector<CardRow> rows;
    int written = 0; // characters written so far
    bool complete = true;
};

// The written part of a row, drawn as one run: the bytes [from, to) of the word, the left edge
// of the run and the top of the row's cell.
struct WrittenRun {
    size_t from = 0;
    size_t to = 0;
    int x = 0;
    int y = 0;
};
struct WriteResult {
    bool complete = false;
    std::vector<WrittenRun> runs; // everything the line shows after the write
};

// Writes the next character, or the rest of the word when wholeWord is set, on the line and
// tells what the line shows then. A word other than the one in progress, or any word after a
// complete one, starts at its first character. A right-to-left word grows from its start: each
// row keeps its right end where the row's whole text will end, and the later characters appear
// to the left of the earlier ones.
WriteResult LayOutLetters(LineWriter& writer, const std::string& text, int line, bool wholeWord,
                          bool rightToLeft, const CardMetrics& m, int pictureWidth, const RunWidth& width);
