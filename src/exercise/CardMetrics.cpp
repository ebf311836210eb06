// SPDX-License-Identifier: GPL-3.0-or-later
#include "CardMetrics.h"

#include "ArrayUtil.h"
#include "TextBoundaries.h"

#include <algorithm>
#include <numeric>
#include <utility>

int RoundHalfEven(int64_t numerator, int64_t denominator) {
    int64_t q = numerator / denominator;
    int64_t r = numerator % denominator;
    if (r < 0) {
        q -= 1;
        r += denominator;
    }
    if (2 * r > denominator || (2 * r == denominator && q % 2 != 0))
        ++q;
    return int(q);
}

CardMetrics ComputeCardMetrics(int ppi) {
    CardMetrics m;
    m.ppi = ppi;
    if (ppi <= 110)
        return m;
    // The scale is ppi / 100; measures are rounded exactly from the integer ratio so that
    // halves really are halves.
    const auto scaled = [ppi](int base) { return RoundHalfEven(int64_t(ppi) * base, 100); };
    m.stepY = scaled(8);
    m.stepX = scaled(16);
    m.flightMargin = scaled(16);
    m.landY = scaled(55);
    m.flightRun = scaled(17);
    m.textLeft = scaled(25);
    m.line1Y = scaled(57);
    m.line2Y = scaled(102);
    m.bandPad = scaled(4);
    m.rightMargin = scaled(27);
    m.wipeCell = RoundHalfEven((int64_t(ppi) + 10) * 3, 100); // (s + 0.1) x 3
    m.fontHeight = scaled(14);
    m.endShift = 0;
    return m;
}

CardSize CardPictureSize(int ppi) {
    if (ppi <= 110)
        return {290, 140};
    if (ppi <= 130)
        return {362, 175};
    if (ppi <= 150)
        return {435, 210};
    // The larger card font on a fine screen: the largest card, grown as the resolution.
    return {RoundHalfEven(int64_t(435) * ppi, 144), RoundHalfEven(int64_t(210) * ppi, 144)};
}

std::string CardPictureFileName(int ppi) {
    if (ppi <= 110)
        return "card100.bmp";
    if (ppi <= 130)
        return "card125.bmp";
    return "card150.bmp";
}

CardSize GroundPictureSize(int ppi) {
    return {RoundHalfEven(int64_t(440) * ppi, 96), RoundHalfEven(int64_t(190) * ppi, 96)};
}

// ---- The fly-in -------------------------------------------------------------------------

FlightState StartFlight() {
    return FlightState{};
}

namespace {
FlightAction frameAt(const FlightState& s, int dx, int dy) {
    FlightAction a;
    a.kind = FlightAction::Frame;
    a.x = s.cardX;
    a.y = s.cardY;
    a.dx = dx;
    a.dy = dy;
    return a;
}
FlightAction rectAction(FlightAction::Kind kind, int x, int y, int w, int h) {
    FlightAction a;
    a.kind = kind;
    a.x = x;
    a.y = y;
    a.w = w;
    a.h = h;
    return a;
}
} // namespace

FlightAction StepFlight(FlightState& s, const CardMetrics& m, int pictureWidth, int pictureHeight) {
    FlightAction a;
    switch (s.phase) {
    case 0: // the card grows up from a line, its bottom edge at cardY
        if (s.cardH <= 29) {
            a = rectAction(FlightAction::GrowUp, s.cardX, s.cardY - s.cardH, s.cardW, s.cardH);
            s.cardH += 10;
        }
        if (s.cardH >= 29) {
            s.phase = 1;
            s.cardY -= 29;
            a.sizeWorkBitmaps = true;
        }
        break;
    case 1: // rise
        if (s.cardY >= 46) {
            a = frameAt(s, 0, 0);
            s.cardY -= 8;
        }
        if (s.cardY <= 46)
            s.phase = 2;
        break;
    case 2: // up and right
        if (s.cardY >= 20) {
            a = frameAt(s, m.stepX, 0);
            s.cardY -= m.stepY;
            s.cardX += m.stepX;
        }
        if (s.cardY <= 20) {
            s.phase = 3;
            s.flightEndX = s.cardX + m.flightRun;
        }
        break;
    case 3: // level
        if (s.cardX <= s.flightEndX) {
            a = frameAt(s, m.stepX, m.stepY);
            s.cardX += m.stepX;
        }
        if (s.cardX >= s.flightEndX)
            s.phase = 4;
        break;
    case 4: // down and right
        if (s.cardY <= m.landY) {
            a = frameAt(s, m.stepX, m.stepX);
            s.cardY += m.stepY;
            s.cardX += m.stepX;
        }
        if (s.cardY >= m.landY)
            s.phase = 5;
        break;
    case 5: // grow to full size, then land
        if (s.cardH >= pictureHeight && s.cardW >= pictureWidth) {
            s.cardW = pictureWidth;
            s.cardH = pictureHeight;
            s.phase = kFlightLanded;
            return rectAction(FlightAction::Land, s.cardX, s.cardY, s.cardW, s.cardH);
        }
        if (s.cardH + 11 < pictureHeight) {
            s.cardH += 11;
            s.cardY -= 2;
        } else {
            s.cardH = pictureHeight;
            s.cardY -= 3;
        }
        if (s.cardW + 24 < pictureWidth) {
            s.cardW += 24;
            s.cardX -= 7;
        } else {
            s.cardW = pictureWidth;
            s.cardX -= m.endShift;
        }
        a = rectAction(FlightAction::Grow, s.cardX, s.cardY, s.cardW, s.cardH);
        break;
    default:
        break;
    }
    return a;
}

// ---- The wipe -------------------------------------------------------------------------

std::vector<WipeCell> BuildWipeCells(int pictureWidth, int pictureHeight, int cell) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || cell <= 0)
        return {};
    std::vector<WipeCell> cells(size_t(pictureHeight / cell + 1) * size_t(pictureWidth / cell + 1));
    size_t i = 0;
    for (int x = 0; x < pictureWidth; x += cell)
        for (int y = 0; y < pictureHeight; y += cell)
            cells[i++] = {x, y};
    return cells;
}

intArray BuildWipeOrder(int n) {
    intArray order(size_t(n > 0 ? n : 0));
    std::iota(order.begin(), order.end(), 0);
    shuffleIntArray(order);
    return order;
}

// ---- Writing on the card ----------------------------------------------------------------

ClusteredText::ClusteredText(std::string utf8) : text(std::move(utf8)), bounds(GraphemeBoundaries(text)) {}

std::string_view ClusteredText::run(int from, int to) const {
    return std::string_view(text).substr(bounds[size_t(from)], bounds[size_t(to)] - bounds[size_t(from)]);
}

int RowTop(const CardMetrics& m, int line) {
    return (line == 1 ? m.line1Y : m.line2Y) - m.fontHeight;
}

namespace {
// Width of the characters [from, to) of the word, measured as one run.
int runWidth(const ClusteredText& word, int from, int to, const RunWidth& width) {
    return to > from ? width(word.run(from, to)) : 0;
}
} // namespace

int MeasureRowFit(const ClusteredText& word, int left, int limit, const RunWidth& width) {
    const int n = word.count();
    if (left + runWidth(word, 0, n, width) < limit)
        return n;
    int started = 0;
    while (started < n && left + runWidth(word, 0, started, width) < limit)
        ++started;
    return started - 1;
}

int FindWrapPosition(const ClusteredText& word, int rowFit) {
    const int last = std::min(rowFit + 1, word.count());
    for (int p = last; p >= 2; --p)
        if (word.run(p - 1, p) == " ")
            return p + 1;
    // The opportunities lie on character boundaries; the rightmost one that leaves at least one
    // character on the first row and no more than fit. Those after a space were the spaces' to
    // take: a leading space is no break.
    const std::vector<size_t> breaks = LineBreakOpportunities(word.text);
    for (auto b = breaks.rbegin(); b != breaks.rend(); ++b) {
        const auto bound = std::lower_bound(word.bounds.begin(), word.bounds.end(), *b);
        if (bound == word.bounds.end() || *bound != *b)
            continue;
        const int before = int(bound - word.bounds.begin());
        if (before >= 1 && before <= rowFit && word.run(before - 1, before) != " ")
            return before + 1;
    }
    return std::max(rowFit, 1) + 1;
}

namespace {
// The rows of a word laid out from its first character. The limit cuts a word only on its last
// row: the first row of a two-row word ends at its break, even when the space that ends it
// reaches past the limit; the second row ends with the first character that reaches the limit.
std::vector<CardRow> layOutRows(const ClusteredText& word, int top, int left, int limit, int rowHeight,
                                const RunWidth& width) {
    const int n = word.count();
    if (n == 0)
        return {};
    const int rowFit = MeasureRowFit(word, left, limit, width);
    if (n <= rowFit)
        return {CardRow{0, n, top, runWidth(word, 0, n, width)}};
    const int start = FindWrapPosition(word, rowFit) - 1;
    int end = n;
    if (left + runWidth(word, start, n, width) >= limit) {
        end = start + 1;
        while (end < n && left + runWidth(word, start, end, width) < limit)
            ++end;
    }
    return {CardRow{0, start, top - rowHeight, runWidth(word, 0, start, width)},
            CardRow{start, end, top, runWidth(word, start, end, width)}};
}
} // namespace

WriteResult LayOutLetters(LineWriter& w, const std::string& text, int line, bool wholeWord, bool rightToLeft,
                          const CardMetrics& m, int pictureWidth, const RunWidth& width) {
    if (w.complete || text != w.word.text) {
        w.word = ClusteredText(text);
        w.rows =
            layOutRows(w.word, RowTop(m, line), m.textLeft, TextLimit(m, pictureWidth), m.fontHeight, width);
        w.written = 0;
    }
    const int total = w.rows.empty() ? 0 : w.rows.back().to;
    w.written = wholeWord ? total : std::min(w.written + 1, total);
    w.complete = w.written == total;

    WriteResult result;
    result.complete = w.complete;
    for (const CardRow& row : w.rows) {
        const int end = std::min(w.written, row.to);
        if (end <= row.from)
            break;
        WrittenRun run{w.word.bounds[size_t(row.from)], w.word.bounds[size_t(end)], m.textLeft, row.y};
        if (rightToLeft && end < row.to)
            run.x += row.width - runWidth(w.word, row.from, end, width);
        result.runs.push_back(run);
    }
    return result;
}
