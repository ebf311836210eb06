// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exercise card: writing the presented word and the answer on the card picture, the fly-in
// of a new card over the ground and the wipe of the old one in random square cells.
//
// All drawing happens in device pixels into an off-screen backing pixmap of the ground surface,
// which shows it in its paint event; the measures come from ComputeCardMetrics at the window's
// effective resolution, so the card stays crisp on scaled screens.

#include "CardMetrics.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

// The ground area of the exercise window ("groundImage"): shows the ground picture, the flight
// and wipe frames and the landed card, all from its backing pixmap. Its child "cardImage" is the
// card control: it is visible, with the card's place and size, only while a landed card lies
// on the ground; the pixels themselves come from the backing pixmap, so the wipe can cover it.
class TCardSurface : public QWidget {
    Q_OBJECT
public:
    explicit TCardSurface(QWidget* parent);

    QWidget* cardControl() const { return cardImage; }

    // What screen readers read on the card: each line's word, whole from the moment its writing
    // starts, with its language ("de", "en-gb"; empty when unknown). The card's accessible name
    // is the presented word, or the surface's own name while the card holds none.
    struct TSpokenLine {
        QString text;
        QString language;
    };
    void setSpokenLine(int line, const TSpokenLine& spokenLine);
    const TSpokenLine& spokenLine(int line) const { return spoken[size_t(line - 1)]; }
    // The lines as one text: the presented word, then the answer on a line of its own.
    QString spokenText() const;
    // What the surface shows, in device pixels (its devicePixelRatio is the window's).
    const QPixmap& backing() const { return backingStore; }

private:
    friend class TGraphicOutput;
    // Gives the surface its logical size and a backing of the device size and pixel ratio.
    void resetBacking(const QSize& logicalSize, const QSize& deviceSize, qreal dpr);
    // Schedules a repaint of the device-pixel rectangle of the backing.
    void repaintDeviceRect(const QRect& deviceRect);

    void paintEvent(QPaintEvent* event) override;

    QPixmap backingStore;
    QWidget* cardImage = nullptr;
    std::array<TSpokenLine, 2> spoken;
};

// The card drawing of one exercise window. The window owns it, creates it once and drives it
// from its graphic timer: 80 ms per fly-in step, 40 ms per wipe step, 50 ms per letter (or the
// learner's pace for an answer written slowly).
// The colours of a card drawn without pictures: on the shipped ground a white card with blue
// letters; in a high-contrast palette the palette's own ground, card and text colours.
struct TCardColours {
    QColor ground{0, 128, 128};
    QColor card{Qt::white};
    QColor edge{Qt::darkGray};
    QColor letters{0, 0, 255};
    static TCardColours Plain(const QPalette& palette);
};

class TGraphicOutput {
public:
    // Creates the ground surface, with its hidden card control, as a child of the window; the
    // window places the surface (its size is set by InitCardGraphics).
    explicit TGraphicOutput(QWidget* window);

    TCardSurface* groundImage() const { return surface; }
    QWidget* cardImage() const { return surface->cardControl(); }
    // Logical size of the ground surface at the resolution ppi on a screen of ratio dpr.
    static QSize GroundLogicalSize(int ppi, qreal dpr);

    // Sets up for one showing of the window: measures for ppi, the ground picture (scaled to the
    // ground area), a private copy of the card picture chosen for ppi (a null picture becomes a
    // white card of the proper size), the card font and the two work bitmaps. Both lines start
    // a new word; the wipe cells are built the first time, or again for another card size.
    void InitCardGraphics(const QImage& ground, const QImage& card, int ppi);
    // The colours of the ground and the card where InitCardGraphics is given no picture, and of
    // the letters; taken up by the next InitCardGraphics.
    void SetCardColours(const TCardColours& chosen) { colours = chosen; }
    const TCardColours& cardColours() const { return colours; }
    // Frees the two work bitmaps when the window closes; a flight in progress stops.
    void FreeCardGraphics();

    // Clears the white band of line 1 (presented word) or 2 (answer) on the card picture; the
    // line's next write starts a new word.
    void ClearCardLine(int line);
    // Writes the text (UTF-8) on line 1 or 2 in blue: the whole word, or its next character (a
    // letter with its accents, a conjunct, a syllable, an emoji sequence). Gives true when the
    // word is complete; the line then starts afresh at the next call. Each line keeps its own
    // position. Scripts the card font lacks are drawn in a fallback font.
    bool WriteCardText(const std::string& text, int line, bool wholeWord);

    // Gives the card a column at its right for the pair's picture, or takes it away: the column is
    // cleared, and the text rows and bands end before it. Called before line 1 is written, as the
    // rows of a word never move once written.
    void ReserveCardPicture(bool reserve);
    // The column's size in device pixels, the box a picture is read to fit; empty without one.
    QSize CardPictureBox() const;
    // Draws the picture centred into the column, or, for a null picture, the note (the picture
    // could not be shown) in its place. Nothing happens without a column.
    void ShowCardPicture(const QImage& picture, const QString& note);
    // The column on the card picture (device pixels); empty without one.
    QRect cardPictureRect() const;

    // Puts the fly-in back to its start; nothing is drawn yet.
    void StartCardFlight();
    // Lets pending window events run, then does one step of the fly-in. Gives the phase after
    // the step (0..5), kFlightLanded (25) once the card lies visible in its place.
    int StepCardFlight();
    // Ends a fly-in at once, without letting window events run: the card lies in its place as
    // after the last step. Nothing happens when no flight is under way.
    void LandCard();

    // One wipe step of at most 180 silver cells over the card; gives true when the wipe is over.
    // With reset set, or at the end of the wipe, the card is hidden and the ground shows alone.
    bool StepWipe(bool reset);
    // Hides the card at once (StepWipe with reset).
    void ResetCard() { StepWipe(true); }

    // Views for the window's tests and the benchmarks.
    const CardMetrics& metrics() const { return m; }
    const QImage& cardPicture() const { return card; }
    const QFont& cardFont() const { return font; }
    // The written text of each row of the line, as drawn by the last write.
    const std::vector<std::string>& writtenRows(int line) const { return rowsShown[size_t(line - 1)]; }
    QSize composeBitmapSize() const { return composeBitmap.size(); }
    QSize smallCardBitmapSize() const { return smallCardBitmap.size(); }
    int flightPhase() const { return flight.phase; }
    // The card's place relative to the ground, in device pixels: the moving frame during the
    // flight, the landed card's rectangle after it.
    QRect cardRect() const { return QRect(flight.cardX, flight.cardY, flight.cardW, flight.cardH); }
    bool cardVisible() const { return cardShown; }
    int wipeCellCount() const { return int(wipeCells.size()); }
    int wipePosition() const { return wipePos; }
    // The square the wipe fills at position i of its order, relative to the ground (device
    // pixels), before it is cut to the card.
    QRect wipeSquare(int i) const;

private:
    QRect bandRect(int line) const;
    // The width the text rows are laid out for: the card's, or less the picture column's.
    int textAreaWidth() const;
    void drawFlightFrame(const FlightAction& action);
    void land(const FlightAction& action);
    // Gives the ground back where the previous flight frame's card is not covered by the new
    // frame, and remembers the card the new frame draws.
    void clearTrail(const QRect& covered, const QRect& drawnCard);
    // Copies a rectangle of the card picture to the backing while the card lies on the ground.
    void showCardArea(const QRect& cardArea);
    void fillWithGround(const QRect& deviceRect);

    TCardSurface* surface = nullptr;
    CardMetrics m;
    QImage ground; // scaled to the backing's device size
    QImage card;
    QImage blankCard;
    QFont font;
    int fontAscent = 0;
    TCardColours colours;

    FlightState flight;
    bool flying = false;
    bool cardShown = false;
    QImage composeBitmap;
    QImage smallCardBitmap;
    QRect lastFlightCard;

    bool pictureColumn = false;

    std::array<LineWriter, 2> writers;
    std::array<std::vector<std::string>, 2> rowsShown;

    std::vector<WipeCell> wipeCells;
    intArray wipeOrder;
    int wipePos = 0;
    int wipeCellSide = 0;
    QSize wipePictureSize;
    bool graphicsReady = false;
};
