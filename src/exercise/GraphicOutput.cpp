// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphicOutput.h"

#include "CardAccessible.h"

#include "QtText.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QRegion>

#include <algorithm>

namespace {

const QColor kWipeColour(192, 192, 192);

// A painter on the backing in device pixels. The backing carries the window's pixel ratio for
// showing it; while it is drawn on, the ratio is taken off so that every measure is a device
// pixel and no drawing is scaled.
class DevicePainter : public QPainter {
public:
    explicit DevicePainter(QPixmap& target) : pixmap(target), ratio(target.devicePixelRatio()) {
        pixmap.setDevicePixelRatio(1.0);
        begin(&pixmap);
    }
    ~DevicePainter() {
        end();
        pixmap.setDevicePixelRatio(ratio);
    }
    DevicePainter(const DevicePainter&) = delete;
    DevicePainter& operator=(const DevicePainter&) = delete;

private:
    QPixmap& pixmap;
    qreal ratio;
};

// The largest pixel size at which the font's cell (ascent + descent) fits into cellHeight.
QFont cardFontFor(int cellHeight, const QImage& target) {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Serif"), QStringLiteral("Times New Roman")});
    font.setStyleHint(QFont::Serif);
    font.setBold(true);
    font.setItalic(true);
    for (int px = cellHeight; px > 1; --px) {
        font.setPixelSize(px);
        const QFontMetrics fm(font, &target);
        if (fm.ascent() + fm.descent() <= cellHeight)
            break;
    }
    return font;
}

QImage plainCard(int ppi, const TCardColours& colours) {
    const CardSize size = CardPictureSize(ppi);
    QImage card(size.width, size.height, QImage::Format_RGB32);
    card.fill(colours.card);
    QPainter p(&card);
    p.setPen(colours.edge);
    p.drawRect(card.rect().adjusted(0, 0, -1, -1));
    return card;
}

} // namespace

// ---- TCardSurface ---------------------------------------------------------------------------

TCardSurface::TCardSurface(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("groundImage"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    cardImage = new QWidget(this);
    cardImage->setObjectName(QStringLiteral("cardImage"));
    // The card's pixels are part of the backing; the control only marks the card's place.
    cardImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    cardImage->setGeometry(0, 0, 10, 10);
    cardImage->hide();
    setFixedSize(TGraphicOutput::GroundLogicalSize(96, 1.0));
    // The card takes the focus by Tab, so that a screen reader can be sent to read it again.
    setFocusPolicy(Qt::TabFocus);
    InstallCardAccessibility();
}

void TCardSurface::setSpokenLine(int line, const TSpokenLine& spokenLine) {
    TSpokenLine& held = spoken[size_t(line - 1)];
    if (held.text == spokenLine.text && held.language == spokenLine.language)
        return;
    const QString before = spokenText();
    held = spokenLine;
    QAccessibleTextUpdateEvent textEvent(this, 0, before, spokenText());
    QAccessible::updateAccessibility(&textEvent);
    if (line == 1) {
        QAccessibleEvent nameEvent(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameEvent);
    }
}

QString TCardSurface::spokenText() const {
    const QString& answer = spoken[1].text;
    return answer.isEmpty() ? spoken[0].text : spoken[0].text + u'\n' + answer;
}

void TCardSurface::resetBacking(const QSize& logicalSize, const QSize& deviceSize, qreal dpr) {
    setFixedSize(logicalSize);
    if (backingStore.size() != deviceSize)
        backingStore = QPixmap(deviceSize);
    backingStore.setDevicePixelRatio(dpr);
}

void TCardSurface::repaintDeviceRect(const QRect& deviceRect) {
    const qreal dpr = backingStore.devicePixelRatio();
    const QRectF logical(deviceRect.x() / dpr, deviceRect.y() / dpr, deviceRect.width() / dpr,
                         deviceRect.height() / dpr);
    update(logical.toAlignedRect());
}

void TCardSurface::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (backingStore.isNull()) {
        p.fillRect(event->rect(), TCardColours{}.ground);
        return;
    }
    p.drawPixmap(QPoint(0, 0), backingStore);
    // The style's dotted focus frame vanishes on the ground picture: a frame in the palette's
    // highlight shows where the focus is.
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 3));
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

// ---- TGraphicOutput -------------------------------------------------------------------------

TGraphicOutput::TGraphicOutput(QWidget* window) : surface(new TCardSurface(window)) {}

TCardColours TCardColours::Plain(const QPalette& palette) {
    return {palette.color(QPalette::Window), palette.color(QPalette::Base), palette.color(QPalette::Text),
            palette.color(QPalette::Text)};
}

QSize TGraphicOutput::GroundLogicalSize(int ppi, qreal dpr) {
    const CardSize device = GroundPictureSize(ppi);
    return QSize(qRound(device.width / dpr), qRound(device.height / dpr));
}

void TGraphicOutput::InitCardGraphics(const QImage& groundPicture, const QImage& cardPicture, int ppi) {
    m = ComputeCardMetrics(ppi);
    const qreal dpr = surface->devicePixelRatioF();
    const CardSize groundDevice = GroundPictureSize(ppi);
    surface->resetBacking(GroundLogicalSize(ppi, dpr), QSize(groundDevice.width, groundDevice.height), dpr);

    const QSize groundSize = surface->backingStore.size();
    if (groundPicture.isNull()) {
        ground = QImage(groundSize, QImage::Format_RGB32);
        ground.fill(colours.ground);
    } else {
        ground = groundPicture.convertToFormat(QImage::Format_RGB32);
        if (ground.size() != groundSize)
            ground = ground.scaled(groundSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    card = cardPicture.isNull() ? plainCard(ppi, colours) : cardPicture.convertToFormat(QImage::Format_RGB32);
    // Beyond the largest card shipped (the larger card font on a fine screen) the picture grows.
    const CardSize cardSize = CardPictureSize(ppi);
    if (card.size() != QSize(cardSize.width, cardSize.height) && card.width() < cardSize.width)
        card = card.scaled(cardSize.width, cardSize.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A private picture: the words are written into it, never into the caller's image.
    card.detach();
    // The card as it came, to give back what a picture column covered.
    blankCard = card;

    font = cardFontFor(m.fontHeight, card);
    fontAscent = QFontMetrics(font, &card).ascent();

    composeBitmap = QImage();
    smallCardBitmap = QImage();
    flight = StartFlight();
    flying = false;
    writers = {};
    rowsShown = {};

    if (!graphicsReady || wipeCellSide != m.wipeCell || wipePictureSize != card.size()) {
        wipeCells = BuildWipeCells(card.width(), card.height(), m.wipeCell);
        wipeOrder = BuildWipeOrder(int(wipeCells.size()));
        wipeCellSide = m.wipeCell;
        wipePictureSize = card.size();
    }
    wipePos = 0;
    graphicsReady = true;
    ResetCard();
}

void TGraphicOutput::FreeCardGraphics() {
    if (!graphicsReady)
        return;
    composeBitmap = QImage();
    smallCardBitmap = QImage();
    flying = false;
}

QRect TGraphicOutput::bandRect(int line) const {
    // The pad below the cell keeps the descenders of fallback fonts (Arabic reaches lower than
    // the card font) from being cut; the bands of the two lines still lie well apart.
    const int top = RowTop(m, line) - m.fontHeight - m.bandPad;
    const int bottom = (line == 1 ? m.line1Y : m.line2Y) + m.bandPad;
    const int left = m.textLeft - 5;
    const int right = textAreaWidth() - 20;
    return QRect(left, top, right - left, bottom - top);
}

void TGraphicOutput::ClearCardLine(int line) {
    if (line != 1 && line != 2)
        return;
    surface->setSpokenLine(line, {});
    if (!graphicsReady)
        return;
    const QRect band = bandRect(line);
    QPainter(&card).fillRect(band, colours.card);
    writers[size_t(line - 1)] = LineWriter{};
    rowsShown[size_t(line - 1)].clear();
    showCardArea(band);
}

bool TGraphicOutput::WriteCardText(const std::string& text, int line, bool wholeWord) {
    if (!graphicsReady || (line != 1 && line != 2))
        return true;
    const QFontMetrics fm(font, &card);
    const RunWidth width = [&fm](std::string_view run) {
        return fm.horizontalAdvance(QString::fromUtf8(run.data(), qsizetype(run.size())));
    };
    // The word's direction follows its first strong character.
    const bool rightToLeft = toQ(text).isRightToLeft();
    const WriteResult result =
        LayOutLetters(writers[size_t(line - 1)], text, line, wholeWord, rightToLeft, m, textAreaWidth(), width);
    if (result.runs.empty())
        return result.complete;

    std::vector<std::string>& rows = rowsShown[size_t(line - 1)];
    rows.clear();
    const QRect band = bandRect(line);
    {
        QPainter p(&card);
        // The line is drawn afresh at every step, the written part of each row as one run: a
        // shaping script joins and combines its letters only within a run, and a right-to-left
        // row moves its written part as it grows.
        p.fillRect(band, colours.card);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font);
        p.setPen(colours.letters);
        // The word runs in its own direction, not the interface's: an English word with a full
        // stop keeps the stop at its end in an Arabic interface, and an Arabic word in an
        // English one.
        p.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        // Nothing may reach outside the band, or clearing the line would leave it behind; a
        // fallback font may be taller than the card font's cell.
        p.setClipRect(band);
        for (const WrittenRun& run : result.runs) {
            rows.push_back(text.substr(run.from, run.to - run.from));
            p.drawText(QPoint(run.x, run.y + fontAscent), toQ(rows.back()));
        }
    }
    showCardArea(band);
    return result.complete;
}

// The column takes a good third of the card, from a little below its top edge to a little above
// its bottom edge, so that both text lines keep room for a word of ordinary length.
QRect TGraphicOutput::cardPictureRect() const {
    if (!pictureColumn || card.isNull())
        return {};
    const int margin = 3 * m.bandPad;
    const int width = card.width() * 3 / 8;
    return QRect(card.width() - width - margin, margin, width, card.height() - 2 * margin);
}

int TGraphicOutput::textAreaWidth() const {
    const QRect column = cardPictureRect();
    // The rows end rightMargin before the width handed on, the bands 20 pixels before it: both
    // stay clear of the column.
    return column.isEmpty() ? card.width() : column.left() + 20 - m.bandPad;
}

void TGraphicOutput::ReserveCardPicture(bool reserve) {
    if (!graphicsReady)
        return;
    const QRect old = cardPictureRect();
    if (!old.isEmpty()) {
        QPainter(&card).drawImage(old.topLeft(), blankCard, old);
        showCardArea(old);
    }
    pictureColumn = reserve;
    const QRect column = cardPictureRect();
    if (!column.isEmpty()) {
        QPainter(&card).drawImage(column.topLeft(), blankCard, column);
        showCardArea(column);
    }
}

QSize TGraphicOutput::CardPictureBox() const {
    return cardPictureRect().size();
}

void TGraphicOutput::ShowCardPicture(const QImage& picture, const QString& note) {
    const QRect column = cardPictureRect();
    if (!graphicsReady || column.isEmpty())
        return;
    {
        QPainter p(&card);
        p.drawImage(column.topLeft(), blankCard, column);
        p.setClipRect(column);
        if (!picture.isNull()) {
            const QSize size = picture.size().boundedTo(column.size());
            const QRect place(column.left() + (column.width() - size.width()) / 2,
                              column.top() + (column.height() - size.height()) / 2, size.width(), size.height());
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(place, picture);
        } else {
            QFont small = font;
            small.setItalic(false);
            small.setBold(false);
            small.setPixelSize(std::max(6, m.fontHeight * 3 / 4));
            p.setFont(small);
            p.setPen(colours.edge);
            p.drawRect(column.adjusted(0, 0, -1, -1));
            p.drawText(column.adjusted(m.bandPad, m.bandPad, -m.bandPad, -m.bandPad),
                       Qt::AlignCenter | Qt::TextWordWrap, note);
        }
    }
    showCardArea(column);
}

void TGraphicOutput::StartCardFlight() {
    flight = StartFlight();
    lastFlightCard = QRect();
    flying = graphicsReady;
}

int TGraphicOutput::StepCardFlight() {
    // Clicks and keys are handled between the steps of the flight.
    QCoreApplication::processEvents();
    // The events may have closed the window or reset the flight; then there is no step to do.
    if (!flying)
        return flight.phase;

    const FlightAction action = StepFlight(flight, m, card.width(), card.height());
    switch (action.kind) {
    case FlightAction::GrowUp:
    case FlightAction::Grow:
        if (action.w > 0 && action.h > 0) {
            const QRect target(action.x, action.y, action.w, action.h);
            const QRect source = action.kind == FlightAction::GrowUp
                                     ? QRect(0, 0, card.width(), card.height() - 1)
                                     : card.rect();
            clearTrail(target, target);
            {
                DevicePainter p(surface->backingStore);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(target, card, source);
            }
            surface->repaintDeviceRect(target);
        }
        break;
    case FlightAction::Frame:
        drawFlightFrame(action);
        break;
    case FlightAction::Land:
        land(action);
        break;
    case FlightAction::None:
        break;
    }
    if (action.sizeWorkBitmaps) {
        composeBitmap =
            QImage(flight.cardW + m.flightMargin, flight.cardH + m.flightMargin, QImage::Format_RGB32);
        smallCardBitmap =
            card.scaled(flight.cardW, flight.cardH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return flight.phase;
}

void TGraphicOutput::LandCard() {
    if (!flying)
        return;
    // The steps only compute where the card goes; none of the frames in between is drawn.
    FlightAction action;
    do
        action = StepFlight(flight, m, card.width(), card.height());
    while (action.kind != FlightAction::Land);
    land(action);
}

void TGraphicOutput::land(const FlightAction& action) {
    flying = false;
    cardShown = true;
    const QRect place(action.x, action.y, action.w, action.h);
    clearTrail(place, QRect());
    showCardArea(card.rect());
    const qreal dpr = surface->backingStore.devicePixelRatio();
    cardImage()->setGeometry(
        QRectF(place.x() / dpr, place.y() / dpr, place.width() / dpr, place.height() / dpr).toRect());
    cardImage()->show();
}

void TGraphicOutput::drawFlightFrame(const FlightAction& action) {
    if (composeBitmap.isNull())
        return;
    // The background patch wipes out the card of the previous frame: no step moves the card by
    // more than the frame's margin.
    {
        QPainter p(&composeBitmap);
        p.drawImage(QPoint(0, 0), ground, QRect(QPoint(action.x, action.y), composeBitmap.size()));
        p.drawImage(QPoint(action.dx, action.dy), smallCardBitmap);
    }
    const QRect target(QPoint(action.x, action.y), composeBitmap.size());
    clearTrail(target, QRect(target.topLeft() + QPoint(action.dx, action.dy), smallCardBitmap.size()));
    {
        DevicePainter p(surface->backingStore);
        p.drawImage(target.topLeft(), composeBitmap);
    }
    surface->repaintDeviceRect(target);
}

void TGraphicOutput::clearTrail(const QRect& covered, const QRect& drawnCard) {
    // The last growing step of a scaled card moves its bottom edge up by a pixel; whatever the
    // new frame leaves uncovered of the previous card goes back to the ground.
    for (const QRect& r : QRegion(lastFlightCard).subtracted(QRegion(covered)))
        fillWithGround(r);
    lastFlightCard = drawnCard;
}

void TGraphicOutput::showCardArea(const QRect& cardArea) {
    if (!cardShown || surface->backingStore.isNull())
        return;
    const QRect target = cardArea.translated(flight.cardX, flight.cardY);
    {
        DevicePainter p(surface->backingStore);
        p.drawImage(target.topLeft(), card, cardArea);
    }
    surface->repaintDeviceRect(target);
}

void TGraphicOutput::fillWithGround(const QRect& deviceRect) {
    if (surface->backingStore.isNull())
        return;
    {
        DevicePainter p(surface->backingStore);
        p.drawImage(deviceRect.topLeft(), ground, deviceRect);
    }
    surface->repaintDeviceRect(deviceRect);
}

QRect TGraphicOutput::wipeSquare(int i) const {
    const WipeCell& cell = wipeCells[size_t(wipeOrder[size_t(i)])];
    return QRect(flight.cardX + cell.x, flight.cardY + cell.y, m.wipeCell, m.wipeCell);
}

bool TGraphicOutput::StepWipe(bool reset) {
    if (!reset) {
        const int n = int(wipeCells.size());
        const int end = WipeStepEnd(wipePos, n);
        // A card that never landed has nothing to wipe; the wipe still runs its course.
        if (cardShown && end > wipePos) {
            {
                DevicePainter p(surface->backingStore);
                // The cells of the last column and row reach past a card whose size is no
                // multiple of the cell; the ground beside the card stays as it is.
                p.setClipRect(cardRect());
                for (int i = wipePos; i < end; ++i)
                    p.fillRect(wipeSquare(i), kWipeColour);
            }
            surface->repaintDeviceRect(cardRect());
        }
        wipePos = end;
        if (wipePos >= n)
            reset = true;
    }
    if (reset) {
        cardImage()->hide();
        cardImage()->setGeometry(0, 0, 10, 10);
        cardShown = false;
        // Everything drawn on the ground goes: the wiped card and any trace of a flight.
        fillWithGround(QRect(QPoint(0, 0), ground.size()));
        wipePos = 0;
    }
    return reset;
}
