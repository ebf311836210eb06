#include "CardMetrics.h"

#include "ArrayUtil.h"

#include <algorithm>
#include <numeric>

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
    return {435, 210};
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

int RowTop(const CardMetrics& m, int line) {
    return (line == 1 ? m.line1Y : m.line2Y) - m.fontHeight;
}

int MeasureRowFit(const std::string& text, int left, int limit, const LetterAdvance& advance) {
    int x = left;
    int started = 0;
    for (unsigned char c : text) {
        if (x >= limit)
            break;
        x += advance(c);
        ++started;
    }
    if (started == int(text.size()) && x < limit)
        return started;
    return started - 1;
}

int FindWrapPosition(const std::string& text, int rowFit) {
    const int last = std::min(rowFit + 1, int(text.size()));
    for (int p = last; p >= 2; --p)
        if (text[size_t(p - 1)] == ' ')
            return p + 1;
    return rowFit + 1;
}

WriteResult LayOutLetters(LineWriter& w, const std::string& text, int line, bool wholeWord,
                          const CardMetrics& m, int pictureWidth, const LetterAdvance& advance) {
    if (text != w.word) {
        w.word = text;
        w.letterPos = 1;
    }
    const int length = int(text.size());
    const int limit = TextLimit(m, pictureWidth);
    const int top = RowTop(m, line);
    const bool twoRows = [&] {
        if (w.letterPos == 1) {
            w.rowFit = MeasureRowFit(text, m.textLeft, limit, advance);
            w.wrapPos = FindWrapPosition(text, w.rowFit);
        }
        return length > w.rowFit;
    }();
    // The limit cuts a word only on its last row: the first row of a two-row word ends at its
    // break, even when the space that ends it reaches past the limit.
    const auto onLastRow = [&](int pos) { return !twoRows || pos >= w.wrapPos; };

    WriteResult result;
    const auto placeNext = [&] {
        if (w.letterPos == 1) {
            w.penX = m.textLeft;
            w.penY = twoRows ? top - m.fontHeight : top;
        } else if (twoRows && w.letterPos == w.wrapPos) {
            w.penX = m.textLeft;
            w.penY = top;
        }
        result.letters.push_back({w.letterPos - 1, w.penX, w.penY});
        w.penX += advance(static_cast<unsigned char>(text[size_t(w.letterPos - 1)]));
    };

    if (wholeWord) {
        while (w.letterPos <= length) {
            if (w.letterPos >= 2 && w.penX > limit && onLastRow(w.letterPos - 1))
                break;
            placeNext();
            ++w.letterPos;
        }
        result.complete = true;
    } else if (w.letterPos <= length) {
        placeNext();
        result.complete = w.letterPos == length || (w.penX >= limit && onLastRow(w.letterPos));
    } else {
        result.complete = true;
    }
    w.letterPos = result.complete ? 1 : w.letterPos + 1;
    return result;
}
