// SPDX-License-Identifier: GPL-3.0-or-later
// Draws every picture the program ships: the main window's toolbar and menu icons, the exercise
// window's table, cards and buttons, the editors' buttons, the default language-file picture and
// the pictures of the sample language files. Icons are PNG with alpha at 1x and, named "@2x", at
// twice the size for screens with a device-pixel ratio above 1; the table, the cards and the
// language-file pictures are 24-bit BMP because the program loads them as bitmaps.
//
// Usage: lexarium-make-pictures <data folder>

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <numbers>
#include <random>

namespace {

// One set of colours for all icons; the disabled look is the same drawing in greys, which reads
// better than a washed-out copy of the coloured icon.
struct Palette {
    // Motifs pick colours by role only, so passing disabledPalette instead of enabledPalette
    // redraws the same shapes in greys.
    QColor main, mainDark, mainLight, accent, accentDark, danger, dangerDark, paper, ink, rule, wood;
};

// The initialisers follow the field order of Palette; makeCard and makeDefaultPicture also read
// this palette directly.
const Palette enabledPalette{QColor(0x2B, 0x57, 0x97), QColor(0x1D, 0x3C, 0x69), QColor(0xD6, 0xE2, 0xF3),
                             QColor(0xE8, 0xA3, 0x3D), QColor(0xA8, 0x6A, 0x12), QColor(0xC8, 0x46, 0x3D),
                             QColor(0x8E, 0x2A, 0x23), QColor(0xFF, 0xFF, 0xFF), QColor(0x2E, 0x36, 0x40),
                             QColor(0x8F, 0xA8, 0xCC), QColor(0xF6, 0xDD, 0xB0)};

// Same field order as enabledPalette, each role mapped to a grey.
const Palette disabledPalette{QColor(0xA4, 0xA4, 0xA4), QColor(0x8A, 0x8A, 0x8A), QColor(0xE2, 0xE2, 0xE2),
                              QColor(0xC4, 0xC4, 0xC4), QColor(0x9A, 0x9A, 0x9A), QColor(0xB4, 0xB4, 0xB4),
                              QColor(0x94, 0x94, 0x94), QColor(0xF8, 0xF8, 0xF8), QColor(0x90, 0x90, 0x90),
                              QColor(0xC8, 0xC8, 0xC8), QColor(0xEA, 0xEA, 0xEA)};

// The face of the card, where the words are written, and the table under it.
const QColor cardWhite(0xFF, 0xFF, 0xFF);
// The fill of the card face around the white writing field.
const QColor cardCream(0xFB, 0xF5, 0xE6);
// The base colour of the table picture; makeGround adds the same small offset to all three
// channels of each pixel.
const QColor feltGreen(38, 104, 66);

// A motif draws one icon into a design grid (24 x 24 for most icons); the renderer scales the
// grid to the picture size.
using Motif = void (*)(QPainter&, const Palette&);

// Round caps and joins keep line ends and corners soft at 16 and 24 pixels.
QPen roundPen(const QColor& colour, qreal width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The pen straddles the path, so half of lineWidth lies outside the filled area.
void shape(QPainter& p, const QPainterPath& path, const QColor& fill, const QColor& line, qreal lineWidth) {
    p.setBrush(fill);
    p.setPen(roundPen(line, lineWidth));
    p.drawPath(path);
}

// With no pen the painted edge is exactly the path, with nothing added outside it.
void fillOnly(QPainter& p, const QPainterPath& path, const QColor& fill) {
    p.setBrush(fill);
    p.setPen(Qt::NoPen);
    p.drawPath(path);
}

// The round cap reaches half the width past each end: a 2-wide line from x 2.5 starts painting at
// x 1.5.
void strokeLine(QPainter& p, QPointF from, QPointF to, const QColor& colour, qreal width) {
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(colour, width));
    p.drawLine(from, to);
}

// The radius is in the painter's units, not a percentage, and the same on both axes.
QPainterPath rounded(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// Closing the subpath makes the outline include the edge from the last point back to the first.
QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

QPainterPath circle(QPointF centre, qreal radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// The outline of a thick stroke as a fillable shape, so it can get a fill and a thin edge.
QPainterPath thickStroke(const QPainterPath& path, qreal width) {
    // simplified() merges overlapping parts of the stroke outline, so the two bars of a plus
    // become one shape and the thin edge does not run across their crossing.
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path).simplified();
}

// Letters as outlines fitted into a box, so their size and place do not depend on font metrics.
QPainterPath glyph(const QString& text, const QRectF& box) {
    // The text is laid out at a large pixel size and then scaled down, so the outline keeps its
    // detail whatever the box size.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(200);
    font.setBold(true);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    // The smaller ratio keeps the aspect: bounds 100 x 140 into a 9 x 13 box give k = min(0.09,
    // 0.093) = 0.09, so the width fills the box and the height is centred.
    const qreal k = std::min(box.width() / bounds.width(), box.height() / bounds.height());
    // The transform applies the last call first: the glyph's bounding centre moves to the origin,
    // is scaled by k, then moves to the box centre.
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(k, k);
    t.translate(-bounds.center().x(), -bounds.center().y());
    return t.map(path);
}

// ---- parts shared by several icons --------------------------------------------------------

void drawCard(QPainter& p, const Palette& c, const QRectF& r) {
    // The two ruled lines sit at 38% and 68% of the height, the second 3 units shorter; for a card
    // 13 high at top 4.5 they lie at y 9.44 and 13.34.
    shape(p, rounded(r, 2), c.paper, c.main, 1.5);
    const qreal left = r.left() + 3;
    const qreal right = r.right() - 3;
    strokeLine(p, {left, r.top() + r.height() * 0.38}, {right, r.top() + r.height() * 0.38}, c.rule, 1.2);
    strokeLine(p, {left, r.top() + r.height() * 0.68}, {right - 3, r.top() + r.height() * 0.68}, c.rule, 1.2);
}

void drawPencil(QPainter& p, const Palette& c, QPointF tip, QPointF end, qreal width) {
    // d is the unit direction from tip to end and n its perpendicular, so every corner is an
    // offset of h along n from a point on the axis.
    const qreal length = std::hypot(end.x() - tip.x(), end.y() - tip.y());
    const QPointF d = (end - tip) / length;
    const QPointF n(-d.y(), d.x());
    const qreal h = width / 2;
    // With width 4.4 the wooden cone is 5.72 long and the cap at the end 3.52 long; the body fills
    // what lies between.
    const QPointF coneBase = tip + d * (width * 1.3);
    const QPointF capStart = end - d * (width * 0.8);
    shape(p, polygon({coneBase + n * h, capStart + n * h, capStart - n * h, coneBase - n * h}), c.accent,
          c.accentDark, 1);
    shape(p, polygon({capStart + n * h, end + n * h, end - n * h, capStart - n * h}), c.mainLight,
          c.accentDark, 1);
    // The cone is drawn after the body so its edge lies on top at the joint.
    shape(p, polygon({tip, coneBase + n * h, coneBase - n * h}), c.wood, c.accentDark, 1);
    // A small dark triangle, half a width long, over the very tip.
    fillOnly(p,
             polygon({tip, tip + d * (width * 0.5) + n * (h * 0.4), tip + d * (width * 0.5) - n * (h * 0.4)}),
             c.ink);
}

// A round sign in the lower right corner with a plus or a minus on it.
void drawBadge(QPainter& p, QPointF centre, qreal radius, const QColor& fill, const QColor& line,
               const QColor& mark, bool plus) {
    // The bars scale with the radius: at radius 5.8 each arm reaches 3.0 from the centre with a
    // stroke 2.2 wide; the vertical bar is added only for a plus.
    shape(p, circle(centre, radius), fill, line, 1);
    const qreal arm = radius * 0.52;
    strokeLine(p, centre - QPointF(arm, 0), centre + QPointF(arm, 0), mark, radius * 0.38);
    if (plus)
        strokeLine(p, centre - QPointF(0, arm), centre + QPointF(0, arm), mark, radius * 0.38);
}

void drawDisk(QPainter& p, const Palette& c) {
    // A square body with the top right corner cut off, a shutter at the top and a label at the
    // bottom.
    shape(p, polygon({{3.5, 3.5}, {17.5, 3.5}, {20.5, 6.5}, {20.5, 20.5}, {3.5, 20.5}}), c.main, c.mainDark,
          1);
    shape(p, rounded({7.5, 3.5, 9, 6}, 0.6), c.mainLight, c.mainDark, 1);
    fillOnly(p, rounded({12.8, 4.7, 2, 3.6}, 0.4), c.main);
    shape(p, rounded({6.5, 12.5, 11, 8}, 0.8), c.paper, c.mainDark, 1);
    strokeLine(p, {8.5, 15.5}, {15.5, 15.5}, c.rule, 1);
    strokeLine(p, {8.5, 18}, {13.5, 18}, c.rule, 1);
}

void drawDoorAndArrow(QPainter& p, const Palette& c) {
    shape(p, rounded({3.5, 2.5, 10, 19}, 0.8), c.mainLight, c.main, 1.5);
    // The open door leaf reaches below the frame on the right side, at 22.8 against 21.5, which
    // makes it look turned outward.
    shape(p, polygon({{3.5, 2.5}, {9.5, 4.2}, {9.5, 22.8}, {3.5, 21.5}}), c.main, c.mainDark, 1);
    fillOnly(p, circle({8, 13}, 0.9), c.paper);
    // A seven-point arrow: the shaft from x 11 and a head whose tip is at x 21.8.
    shape(
        p,
        polygon({{11, 10.2}, {15.8, 10.2}, {15.8, 6.8}, {21.8, 12}, {15.8, 17.2}, {15.8, 13.8}, {11, 13.8}}),
        c.accent, c.accentDark, 1);
}

void drawQuestionCircle(QPainter& p, const Palette& c) {
    shape(p, circle({12, 12}, 10), c.main, c.mainDark, 1);
    fillOnly(p, glyph(QStringLiteral("?"), {7.5, 5.5, 9, 13}), c.paper);
}

// ---- icons --------------------------------------------------------------------------------

void motifRun(QPainter& p, const Palette& c) {
    shape(p, rounded({2.5, 4.5, 19, 15}, 2.5), c.paper, c.main, 1.5);
    shape(p, polygon({{8.5, 7}, {8.5, 17}, {17, 12}}), c.accent, c.accentDark, 1);
}

void motifSettings(QPainter& p, const Palette& c) {
    const QPointF centre(12, 12);
    // Eight teeth are placed at 45-degree steps about the centre; each spans 4.6 to 10.6 above it,
    // so it overlaps the 7.2 circle and the union has no seams.
    QPainterPath gear = circle(centre, 7.2);
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth = rounded({-2.1, -10.6, 4.2, 6}, 0.9);
        QTransform t;
        t.translate(centre.x(), centre.y());
        t.rotate(i * 45.0);
        gear = gear.united(t.map(tooth));
    }
    // The hole is cut out and then a disc of the same radius is drawn into it, so the hub gets its
    // own colour and edge.
    gear = gear.subtracted(circle(centre, 3.2));
    shape(p, gear, c.main, c.mainDark, 1);
    shape(p, circle(centre, 3.2), c.accent, c.accentDark, 1);
}

void motifEdit(QPainter& p, const Palette& c) {
    shape(p, rounded({3.5, 2.5, 13, 19}, 1.5), c.main, c.mainDark, 1);
    // The darker strip along the left side is the spine.
    fillOnly(p, rounded({3.5, 2.5, 3, 19}, 1.2), c.mainDark);
    shape(p, rounded({8.5, 5.5, 6, 3.5}, 0.5), c.paper, c.mainDark, 0.8);
    // The pencil runs across the book from its lower left towards the upper right.
    drawPencil(p, c, {10.5, 21}, {21.5, 10}, 4.4);
}

void motifHelp(QPainter& p, const Palette& c) {
    drawQuestionCircle(p, c);
}

void motifExit(QPainter& p, const Palette& c) {
    drawDoorAndArrow(p, c);
}

void motifHelpGeneral(QPainter& p, const Palette& c) {
    shape(p, circle({12, 12}, 10), c.main, c.mainDark, 1);
    fillOnly(p, glyph(QStringLiteral("i"), {9.5, 5.5, 5, 13}), c.paper);
}

void motifHelpContents(QPainter& p, const Palette& c) {
    // Two strokes under the pages form the lower edge of the open book, meeting at the middle x
    // 12.
    strokeLine(p, {2.5, 20}, {12, 21.8}, c.main, 2);
    strokeLine(p, {12, 21.8}, {21.5, 20}, c.main, 2);
    shape(p, polygon({{2.5, 5}, {12, 7}, {12, 20.5}, {2.5, 18.5}}), c.paper, c.main, 1.3);
    shape(p, polygon({{12, 7}, {21.5, 5}, {21.5, 18.5}, {12, 20.5}}), c.paper, c.main, 1.3);
    // Three slanted lines per page, 3.2 apart, each sloping the same way as its page's top edge.
    for (int i = 0; i < 3; ++i) {
        const qreal y = 10 + i * 3.2;
        strokeLine(p, {4.8, y - 0.9}, {9.8, y + 0.1}, c.rule, 1.1);
        strokeLine(p, {14.2, y + 0.1}, {19.2, y - 0.9}, c.rule, 1.1);
    }
    // A bookmark on the right page with a notch cut into its lower end.
    fillOnly(p, polygon({{16, 5.8}, {18.5, 5.3}, {18.5, 11}, {17.25, 9.8}, {16, 11}}), c.accent);
}

// A bar chart on its axes: three bars rising, the last one in the accent colour.
void motifProgress(QPainter& p, const Palette& c) {
    // The bars are drawn before the axes so the axes lie on top of their lower ends.
    shape(p, rounded({4.5, 13.5, 4.5, 7}, 0.6), c.mainLight, c.main, 1);
    shape(p, rounded({10, 9, 4.5, 11.5}, 0.6), c.main, c.mainDark, 1);
    shape(p, rounded({15.5, 4, 4.5, 16.5}, 0.6), c.accent, c.accentDark, 1);
    strokeLine(p, {2.5, 2.5}, {2.5, 21.5}, c.ink, 1.5);
    strokeLine(p, {2.5, 21.5}, {21.5, 21.5}, c.ink, 1.5);
}

void motifUnits(QPainter& p, const Palette& c) {
    // Back cards first, so each nearer card covers part of the one behind it.
    shape(p, rounded({8.5, 2.5, 13, 9}, 1.5), c.mainLight, c.main, 1);
    shape(p, rounded({5.5, 6, 13, 9}, 1.5), c.mainLight, c.main, 1);
    drawCard(p, c, {2.5, 10, 15, 11});
}

void motifLangFile(QPainter& p, const Palette& c) {
    strokeLine(p, {4.5, 2.5}, {4.5, 21.5}, c.ink, 1.8);
    const QRectF flag(5.5, 3.5, 15, 10.5);
    // The flag is split along its diagonal into two filled triangles.
    fillOnly(p, polygon({flag.topLeft(), flag.topRight(), flag.bottomLeft()}), c.main);
    fillOnly(p, polygon({flag.topRight(), flag.bottomRight(), flag.bottomLeft()}), c.accent);
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(c.mainDark, 1));
    // The outline is drawn after both halves so it covers their seam along the edges.
    p.drawRect(flag);
    fillOnly(p, circle({4.5, 2.2}, 1.4), c.accent);
}

void motifStart(QPainter& p, const Palette& c) {
    shape(p, polygon({{6.5, 4}, {6.5, 20}, {19.5, 12}}), c.accent, c.accentDark, 1.5);
}

void motifStop(QPainter& p, const Palette& c) {
    shape(p, rounded({5, 5, 14, 14}, 2.2), c.danger, c.dangerDark, 1.5);
}

void motifNext(QPainter& p, const Palette& c) {
    shape(p, polygon({{4, 5}, {4, 19}, {15, 12}}), c.main, c.mainDark, 1.5);
    shape(p, rounded({16, 5, 3.5, 14}, 0.8), c.main, c.mainDark, 1.5);
}

// Design grid 20 x 22: a small exercise book with a bookmark.
void motifLesson(QPainter& p, const Palette& c) {
    shape(p, rounded({3, 1.5, 14, 19}, 1.2), c.paper, c.main, 1.2);
    fillOnly(p, rounded({3, 1.5, 14, 4.5}, 1.2), c.main);
    for (const qreal y : {9.5, 12.5, 15.5})
        strokeLine(p, {5.5, y}, {14.5, y}, c.rule, 1);
    // Same bookmark shape as in motifHelpContents, fitted to this 20 x 22 grid.
    fillOnly(p, polygon({{12.5, 1.5}, {15, 1.5}, {15, 9}, {13.75, 7.8}, {12.5, 9}}), c.accent);
}

void motifSaveFile(QPainter& p, const Palette& c) {
    drawDisk(p, c);
}

void motifSave(QPainter& p, const Palette& c) {
    drawDisk(p, c);
    shape(p, circle({17.5, 17.5}, 5.5), c.accent, c.accentDark, 1);
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(c.paper, 1.8));
    // The tick is an open polyline with no brush, so only the stroke is painted and its inside
    // stays unfilled.
    p.drawPolyline(QPolygonF({{14.8, 17.6}, {16.8, 19.6}, {20.3, 15.6}}));
}

void motifSaveAs(QPainter& p, const Palette& c) {
    drawDisk(p, c);
    drawPencil(p, c, {12.5, 22}, {22.5, 12}, 4.2);
}

void motifOpen(QPainter& p, const Palette& c) {
    // The back of the folder is a darker accent, a sheet of paper sticks out of it, and the
    // slanted front flap covers the lower part.
    shape(p, polygon({{2.5, 5}, {9, 5}, {11, 7.5}, {20.5, 7.5}, {20.5, 19.5}, {2.5, 19.5}}),
          c.accent.darker(118), c.accentDark, 1);
    shape(p, rounded({6, 4.5, 11, 9}, 0.5), c.paper, c.rule, 0.8);
    shape(p, polygon({{5.5, 10.5}, {22.5, 10.5}, {20.5, 19.5}, {2.5, 19.5}}), c.accent, c.accentDark, 1);
}

void motifNew(QPainter& p, const Palette& c) {
    shape(p, polygon({{5.5, 2.5}, {14.5, 2.5}, {19.5, 7.5}, {19.5, 21.5}, {5.5, 21.5}}), c.paper, c.main,
          1.5);
    shape(p, polygon({{14.5, 2.5}, {14.5, 7.5}, {19.5, 7.5}}), c.mainLight, c.main, 1);
    // A four-pointed star: the tips lie 4 from the centre, the inner corners 1 along each
    // diagonal.
    const QPointF star(16, 17.5);
    fillOnly(
        p,
        polygon({star + QPointF(0, -4), star + QPointF(1, -1), star + QPointF(4, 0), star + QPointF(1, 1),
                 star + QPointF(0, 4), star + QPointF(-1, 1), star + QPointF(-4, 0), star + QPointF(-1, -1)}),
        c.accent);
}

void motifEditLesson(QPainter& p, const Palette& c) {
    drawCard(p, c, {1.5, 4.5, 17, 13});
    drawPencil(p, c, {10, 21}, {22, 9}, 4.4);
}

void motifNewLesson(QPainter& p, const Palette& c) {
    drawCard(p, c, {1.5, 3.5, 17, 13});
    // The badge overlaps the card's lower right corner and is drawn after it.
    drawBadge(p, {17, 17}, 5.8, c.accent, c.accentDark, c.paper, true);
}

void motifDeleteLesson(QPainter& p, const Palette& c) {
    drawCard(p, c, {1.5, 3.5, 17, 13});
    drawBadge(p, {17, 17}, 5.8, c.danger, c.dangerDark, c.paper, false);
}

void motifAddEntry(QPainter& p, const Palette& c) {
    QPainterPath plus;
    plus.moveTo(12, 4.5);
    plus.lineTo(12, 19.5);
    plus.moveTo(4.5, 12);
    plus.lineTo(19.5, 12);
    // The plus is turned into a 4.6-wide outline so it can take a fill and a 1-wide edge like the
    // other shapes.
    shape(p, thickStroke(plus, 4.6), c.main, c.mainDark, 1);
}

void motifDeleteEntry(QPainter& p, const Palette& c) {
    QPainterPath minus;
    minus.moveTo(4.5, 12);
    minus.lineTo(19.5, 12);
    shape(p, thickStroke(minus, 4.6), c.danger, c.dangerDark, 1);
}

// ---- big pictures -------------------------------------------------------------------------

// Green baize: an even colour with fine grain and faint fibres, darker towards the edges so the
// card in the middle stands out. The random numbers come from a fixed seed so that running the
// generator again gives the same picture.
QImage makeGround() {
    // The random sequence is consumed in a fixed order, first one number per pixel row by row,
    // then five per fibre; changing the size, the loops or the fibre count changes the whole
    // picture.
    QImage image(440, 190, QImage::Format_RGB32);
    std::mt19937 random(1977);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // An offset from -5 to 5, the same on all three channels, so only the brightness
            // varies and the hue stays.
            const int grain = int(random() % 11) - 5;
            image.setPixelColor(
                x, y, QColor(feltGreen.red() + grain, feltGreen.green() + grain, feltGreen.blue() + grain));
        }
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Each fibre starts at a position in tenths of a pixel, has a whole-degree angle and a length
    // from 2 to 6.9; about half are faint white, half faint black.
    for (int i = 0; i < 2600; ++i) {
        const qreal x = random() % 4400 / 10.0;
        const qreal y = random() % 1900 / 10.0;
        const qreal angle = random() % 360 * std::numbers::pi / 180.0;
        const qreal length = 2 + random() % 50 / 10.0;
        const bool light = random() % 2 == 0;
        p.setPen(QPen(light ? QColor(255, 255, 255, 16) : QColor(0, 0, 0, 20), 0.8));
        p.drawLine(QPointF(x, y), QPointF(x + std::cos(angle) * length, y + std::sin(angle) * length));
    }
    // Centred on the middle of the 440 x 190 image: slightly lighter at the centre, untouched at
    // 45% of the radius, darkening towards alpha 95 at 290; a corner lies about 240 away, at 0.83
    // of the radius, which gives about alpha 65.
    QRadialGradient shade(QPointF(220, 95), 290);
    shade.setColorAt(0.0, QColor(255, 255, 255, 14));
    shade.setColorAt(0.45, QColor(0, 0, 0, 0));
    shade.setColorAt(1.0, QColor(0, 0, 0, 95));
    p.fillRect(image.rect(), shade);
    return image;
}

// Where the card lands on the table at 96 dpi; the corners and the shadow of the card picture
// show that part of the table so the card sits on it without a visible box.
const QRect cardLanding(134, 37, 290, 140);

// The card: a cream card with a soft shadow, a thin blue frame with orange corner marks, and a
// pure white writing field. The program clears the text rows to white and writes on them, so the
// whole field from 20 pixels inside each edge must stay pure white.
QImage makeCard(const QImage& ground, QSize size) {
    // The card's scale against the 290-wide card: 1.0 for card100, about 1.25 for card125, 1.5 for
    // card150.
    const qreal s = size.width() / 290.0;
    // The card starts as the piece of table under it, stretched to the card size, so its corners
    // and shadow blend into the table.
    QImage card = ground.copy(cardLanding)
                      .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_RGB32);
    QPainter p(&card);
    p.setRenderHint(QPainter::Antialiasing);
    // The card's edge is a 1-pixel line on pixel centres; the right and bottom margins hold the shadow.
    const QRectF face(
        QPointF(std::round(1.5 * s) + 0.5, std::round(1.5 * s) + 0.5),
        QPointF(std::round(size.width() - 3.5 * s) - 0.5, std::round(size.height() - 3.5 * s) - 0.5));
    const qreal radius = 10 * s;
    // Five layers of alpha 14, largest first, each offset down and right and spread by 0.7 s more
    // than the next; where they all overlap they add up to the darkest part of the shadow.
    for (int i = 5; i >= 1; --i) {
        const qreal spread = i * 0.7 * s;
        fillOnly(
            p, rounded(face.translated(1.8 * s, 2.2 * s).adjusted(-spread, -spread, spread, spread), radius),
            QColor(0, 0, 0, 14));
    }
    shape(p, rounded(face, radius), cardCream, QColor(196, 184, 156), 1);

    // A line of odd width is crisp on pixel centres, one of even width on pixel edges.
    const qreal lineWidth = std::max(1.0, std::round(1.2 * s));
    const qreal snap = int(lineWidth) % 2 == 1 ? 0.5 : 0.0;
    const QRectF frame(
        QPointF(std::round(face.left() + 6 * s) + snap, std::round(face.top() + 6 * s) + snap),
        QPointF(std::round(face.right() - 6 * s) - snap, std::round(face.bottom() - 6 * s) - snap));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(enabledPalette.main, lineWidth));
    p.drawRoundedRect(frame, 6 * s, 6 * s);
    const qreal mark = 3.6 * s;
    for (const QPointF corner :
         {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()}) {
        // Each corner mark is moved 1.8 s towards the card centre, so it sits just inside the
        // frame's corner.
        const QPointF c = corner + QPointF(corner.x() < face.center().x() ? 1.8 * s : -1.8 * s,
                                           corner.y() < face.center().y() ? 1.8 * s : -1.8 * s);
        shape(p,
              polygon(
                  {c + QPointF(0, -mark), c + QPointF(mark, 0), c + QPointF(0, mark), c + QPointF(-mark, 0)}),
              enabledPalette.accent, enabledPalette.accentDark, 0.8 * s);
    }

    // The inset is 14 at s = 1 and 17 at s = 1.5, not 21, so the white field always starts before
    // the 20-pixel line that writingFieldIsWhite checks.
    const qreal inset = std::min(14 * s, 17.0);
    fillOnly(p, rounded(QRectF(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset), 2.5 * s),
             cardWhite);
    return card;
}

// Every pixel from 20 to size - 20 inclusive on both axes must equal cardWhite exactly; a single
// blended edge pixel inside that range fails the check.
bool writingFieldIsWhite(const QImage& card) {
    for (int y = 20; y <= card.height() - 20; ++y) {
        for (int x = 20; x <= card.width() - 20; ++x) {
            if (card.pixel(x, y) != cardWhite.rgb())
                return false;
        }
    }
    return true;
}

// Default picture of a language file: two speech bubbles, one per language.
QImage makeDefaultPicture() {
    const Palette& c = enabledPalette;
    // This colour is also the pen of the stroke drawn around the right bubble.
    const QColor background(236, 242, 250);
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The tail triangle is united with the body so the outline runs around both as one shape.
    const QPainterPath left = rounded({4.5, 6.5, 36, 27}, 8).united(polygon({{11, 31}, {8.5, 42}, {21, 31}}));
    shape(p, left, c.main, c.mainDark, 1.5);
    fillOnly(p, glyph(QStringLiteral("A"), {14.5, 11.5, 16, 17}), c.paper);

    const QPainterPath right =
        rounded({23.5, 24.5, 36, 27}, 8).united(polygon({{43, 49}, {55.5, 60}, {53, 49}}));
    // A 5-wide stroke in the background colour is drawn first, cutting a gap into the left bubble
    // where the right one overlaps it so the two read as separate.
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(background, 5));
    p.drawPath(right);
    shape(p, right, c.accent, c.accentDark, 1.5);
    fillOnly(p, glyph(QStringLiteral("\u0416"), {31.5, 29.5, 20, 17}), c.mainDark);
    return image;
}

// Pictures of the sample language files: the flags of the two languages split along the
// diagonal, the first language's flag above it, the second's below, a white line between them.
void drawUnionFlag(QPainter& p, const QRectF& area) {
    // The crosses are placed in the coordinates of the 64 x 64 picture that makeSamplePicture
    // passes; only the blue ground uses area.
    p.fillRect(area, QColor(0x01, 0x21, 0x69));
    const QColor red(0xC8, 0x10, 0x2E);
    // The diagonals start and end 4 outside the picture so their round caps fall off it; a 13-wide
    // white band lies under a 4-wide red one.
    strokeLine(p, {-4, -4}, {68, 68}, Qt::white, 13);
    strokeLine(p, {68, -4}, {-4, 68}, Qt::white, 13);
    strokeLine(p, {-4, -4}, {68, 68}, red, 4);
    strokeLine(p, {68, -4}, {-4, 68}, red, 4);
    // The upright cross comes last so it lies over the diagonals: 16 wide in white with a 10-wide
    // red centre.
    p.fillRect(QRectF(24, 0, 16, 64), Qt::white);
    p.fillRect(QRectF(0, 24, 64, 16), Qt::white);
    p.fillRect(QRectF(27, 0, 10, 64), red);
    p.fillRect(QRectF(0, 27, 64, 10), red);
}

void drawTricolour(QPainter& p, const QRectF& area, const QColor& top, const QColor& middle,
                   const QColor& bottom) {
    // Three equal bands; for a height of 64 each is 21.33 high.
    const qreal band = area.height() / 3;
    p.fillRect(QRectF(area.left(), area.top(), area.width(), band), top);
    p.fillRect(QRectF(area.left(), area.top() + band, area.width(), band), middle);
    p.fillRect(QRectF(area.left(), area.top() + 2 * band, area.width(), band), bottom);
}

void drawGermanFlag(QPainter& p, const QRectF& area) {
    drawTricolour(p, area, QColor(0, 0, 0), QColor(0xDD, 0x00, 0x00), QColor(0xFF, 0xCE, 0x00));
}

void drawRussianFlag(QPainter& p, const QRectF& area) {
    drawTricolour(p, area, QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x39, 0xA6), QColor(0xD5, 0x2B, 0x1E));
}

using Flag = void (*)(QPainter&, const QRectF&);

QImage makeSamplePicture(Flag first, Flag second) {
    QImage image(64, 64, QImage::Format_RGB32);
    const QRectF area(0, 0, 64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    p.save();
    // The first flag is clipped to the triangle above the diagonal from the top right to the
    // bottom left corner; restore() removes the clip before the second flag is drawn.
    p.setClipPath(polygon({{0, 0}, {64, 0}, {0, 64}}));
    first(p, area);
    p.restore();

    p.save();
    p.setClipPath(polygon({{64, 0}, {64, 64}, {0, 64}}));
    second(p, area);
    p.restore();

    // The white line follows the same diagonal and runs 2 past each corner so its round caps lie
    // outside the picture.
    strokeLine(p, {66, -2}, {-2, 66}, Qt::white, 4);
    return image;
}

// ---- writing ------------------------------------------------------------------------------

class PictureWriter {
public:
    explicit PictureWriter(const QString& dataDir) : dataDir_(dataDir) {}

    void bitmap(const QString& relativePath, const QImage& image) {
        // Converting to RGB32 removes any alpha before the picture is written as BMP.
        save(relativePath, image.convertToFormat(QImage::Format_RGB32), "BMP");
    }

    // Writes name.png and name@2x.png, and the grey name_disabled pair when asked.
    void icon(const QString& name, Motif motif, QSize size, bool withDisabled, QSizeF grid = QSizeF(24, 24)) {
        for (const int scale : {1, 2}) {
            const QString suffix = scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png");
            save(QStringLiteral("pictures/") + name + suffix,
                 render(motif, enabledPalette, grid, size, scale), "PNG");
            if (withDisabled)
                save(QStringLiteral("pictures/") + name + QStringLiteral("_disabled") + suffix,
                     render(motif, disabledPalette, grid, size, scale), "PNG");
        }
    }

    bool failed() const { return failed_; }

private:
    static QImage render(Motif motif, const Palette& palette, QSizeF grid, QSize size, int scale) {
        // The picture starts fully transparent, so only what the motif paints is visible.
        QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The grid is stretched to the pixel size: a 24 grid drawn at 16 with scale 2 gets a
        // factor of 32 / 24, about 1.33.
        p.scale(size.width() * scale / grid.width(), size.height() * scale / grid.height());
        motif(p, palette);
        return image;
    }

    void save(const QString& relativePath, const QImage& image, const char* format) {
        const QString path = dataDir_.filePath(relativePath);
        // mkpath creates the missing folders, such as LangFiles/Eng_Ger; a failure is reported and
        // remembered, and writing goes on with the remaining pictures.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !image.save(path, format)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            failed_ = true;
        }
    }

    QDir dataDir_;
    // Once set it stays set; main turns it into exit code 1.
    bool failed_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    // The offscreen platform is used unless one is already set, so the generator runs without a
    // display; it must be set before the application object is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Text outlines made from QFont in glyph need a QGuiApplication to exist.
    QGuiApplication app(argc, argv);
    // QGuiApplication removes the Qt options it recognises from argc and argv, so the count is
    // checked after it is built and covers only the tool's own arguments.
    if (argc != 2) {
        std::fprintf(stderr, "usage: lexarium-make-pictures <data folder>\n");
        return 2;
    }
    PictureWriter out(QString::fromLocal8Bit(argv[1]));

    const QSize toolbar(32, 32);
    out.icon(QStringLiteral("run"), motifRun, toolbar, true);
    out.icon(QStringLiteral("settings"), motifSettings, toolbar, false);
    out.icon(QStringLiteral("edit"), motifEdit, toolbar, true);
    out.icon(QStringLiteral("progress"), motifProgress, toolbar, true);
    out.icon(QStringLiteral("help"), motifHelp, toolbar, false);

    const QSize menu(16, 16);
    out.icon(QStringLiteral("menu_run"), motifRun, menu, false);
    out.icon(QStringLiteral("menu_settings"), motifSettings, menu, false);
    out.icon(QStringLiteral("menu_edit"), motifEdit, menu, false);
    out.icon(QStringLiteral("menu_progress"), motifProgress, menu, false);
    out.icon(QStringLiteral("menu_exit"), motifExit, menu, false);
    out.icon(QStringLiteral("menu_help_general"), motifHelpGeneral, menu, false);
    out.icon(QStringLiteral("menu_help_contents"), motifHelpContents, menu, false);

    const QSize small(24, 24);
    out.icon(QStringLiteral("units"), motifUnits, small, false);
    out.icon(QStringLiteral("langfile"), motifLangFile, small, false);

    out.icon(QStringLiteral("start"), motifStart, small, true);
    out.icon(QStringLiteral("stop"), motifStop, small, true);
    out.icon(QStringLiteral("next"), motifNext, small, true);

    // The lesson icon is drawn on its own 20 x 22 grid at the same pixel size, so one grid unit is
    // one pixel at 1x.
    out.icon(QStringLiteral("lesson"), motifLesson, QSize(20, 22), false, QSizeF(20, 22));
    out.icon(QStringLiteral("editor_close"), motifExit, small, true);
    out.icon(QStringLiteral("editor_save"), motifSave, small, true);
    out.icon(QStringLiteral("editor_open"), motifOpen, small, true);
    out.icon(QStringLiteral("editor_new"), motifNew, small, true);
    out.icon(QStringLiteral("editor_savefile"), motifSaveFile, small, true);
    out.icon(QStringLiteral("editor_saveas"), motifSaveAs, small, true);
    out.icon(QStringLiteral("editor_editlesson"), motifEditLesson, small, true);
    out.icon(QStringLiteral("editor_newlesson"), motifNewLesson, small, true);
    out.icon(QStringLiteral("editor_deletelesson"), motifDeleteLesson, small, true);
    out.icon(QStringLiteral("editor_addentry"), motifAddEntry, small, true);
    out.icon(QStringLiteral("editor_deleteentry"), motifDeleteEntry, small, true);
    out.icon(QStringLiteral("editor_help"), motifHelp, small, true);

    // The table is made once and every card is cut from it, so each card's corners show the same
    // grain as the table.
    const QImage ground = makeGround();
    out.bitmap(QStringLiteral("pictures/ground.bmp"), ground);
    const struct {
        const char* name;
        QSize size;
    } cards[] = {{"card100", {290, 140}}, {"card125", {362, 175}}, {"card150", {435, 210}}};
    bool fieldsWhite = true;
    // A card that fails the check is still written; the failure only changes the exit code.
    for (const auto& c : cards) {
        const QImage card = makeCard(ground, c.size);
        if (!writingFieldIsWhite(card)) {
            std::fprintf(stderr, "%s: the writing field is not pure white\n", c.name);
            fieldsWhite = false;
        }
        out.bitmap(QStringLiteral("pictures/%1.bmp").arg(QLatin1String(c.name)), card);
    }

    out.bitmap(QStringLiteral("Default.Bmp"), makeDefaultPicture());
    out.bitmap(QStringLiteral("LangFiles/Eng_Ger/english_german.Bmp"),
               makeSamplePicture(drawUnionFlag, drawGermanFlag));
    out.bitmap(QStringLiteral("LangFiles/Eng_Rus/english_russian.Bmp"),
               makeSamplePicture(drawUnionFlag, drawRussianFlag));
    // Exit code 1 when any picture could not be written or any card's writing field is not pure
    // white.
    return out.failed() || !fieldsWhite ? 1 : 0;
}
