// SPDX-License-Identifier: GPL-3.0-or-later
// The pair's picture on the card: read to fit once, drawn in its column beside the words, carried
// by the flight and the wipe, and replaced by a note when its file cannot be shown.
#include "CardPictures.h"
#include "GraphicOutput.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

bool isRed(QRgb c) {
    return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
}
bool isBlue(QRgb c) {
    return qBlue(c) > 150 && qRed(c) < 110 && qGreen(c) < 110;
}

// The smallest rectangle holding every pixel the test accepts; empty for none.
QRect boundsOf(const QImage& image, bool (*test)(QRgb)) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// A red picture of the size, written in the format.
QString writePicture(const QTemporaryDir& dir, const QString& name, QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(220, 20, 20));
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, format)) << name.toStdString();
    return path;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

const QByteArray kSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='40' viewBox='0 0 20 40'>"
                        "<rect width='20' height='40' fill='#dc1414'/></svg>";

class CardPicture : public ::testing::Test {
protected:
    void init(int ppi) {
        window = std::make_unique<QWidget>();
        output = std::make_unique<TGraphicOutput>(window.get());
        QImage ground(440, 190, QImage::Format_RGB32);
        ground.fill(QColor(30, 110, 60));
        output->InitCardGraphics(ground, QImage(), ppi);
        output->ResetCard();
    }
    void land() {
        output->StartCardFlight();
        for (int steps = 0; output->StepCardFlight() != kFlightLanded && steps < 100; ++steps) {
        }
    }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<TGraphicOutput> output;
};

} // namespace

// Each shape fits the column with its aspect kept and never reaches the words; a file that
// does not read leaves the note.
TEST_F(CardPicture, EveryShapeFitsItsColumnBesideTheWords) {
    struct Shape {
        const char* name;
        QString path;
        double aspect; // width / height; 0 for the note
        QSize own;     // the size of a picture too small to fill the column, shown as it is
    };
    // One red pixel: the smallest GIF there is.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000ff00000000002c00000000010001000002024401003b");
    const Shape shapes[] = {
        {"portrait", writePicture(dir, "portrait.png", {300, 600}, "PNG"), 0.5, {}},
        {"landscape", writePicture(dir, "landscape.jpg", {800, 400}, "JPEG"), 2.0, {}},
        {"tiny", writePicture(dir, "tiny.png", {8, 8}, "PNG"), 1.0, {8, 8}},
        {"gif", writeFile(dir, "pixel.gif", gif), 1.0, {1, 1}},
        {"huge", writePicture(dir, "huge.jpg", {4000, 3000}, "JPEG"), 4.0 / 3.0, {}},
        {"webp", writePicture(dir, "photo.webp", {500, 500}, "WEBP"), 1.0, {}},
        {"svg", writeFile(dir, "drawing.svg", kSvg), 0.5, {}},
        {"broken", writeFile(dir, "broken.png", "\x89PNG\r\n\x1a\n broken"), 0, {}},
        {"missing", dir.filePath("missing.png"), 0, {}},
    };
    for (const int ppi : {96, 144}) {
        init(ppi);
        TCardPictures pictures;
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(std::string(shape.name) + " at " + std::to_string(ppi));
            output->ReserveCardPicture(true);
            output->ClearCardLine(1);
            output->WriteCardText(std::string(60, 'm'), 1, true);
            const QRect column = output->cardPictureRect();
            ASSERT_FALSE(column.isEmpty());
            output->ShowCardPicture(pictures.Fitted(shape.path, column.size()), "cannot be shown");
            const QImage card = output->cardPicture();
            const QRect red = boundsOf(card, isRed);
            const QRect blue = boundsOf(card, isBlue);
            EXPECT_LT(blue.right(), column.left()) << "the words reach the picture";
            if (shape.aspect == 0) {
                EXPECT_TRUE(red.isEmpty());
                EXPECT_FALSE(boundsOf(card.copy(column), [](QRgb c) { return qGray(c) < 200; }).isEmpty());
                continue;
            }
            ASSERT_FALSE(red.isEmpty());
            EXPECT_TRUE(column.contains(red));
            EXPECT_NEAR(double(red.width()) / red.height(), shape.aspect, 0.1);
            if (shape.own.isEmpty())
                EXPECT_TRUE(red.width() == column.width() || red.height() == column.height());
            else
                EXPECT_EQ(red.size(), shape.own); // a small bitmap stays sharp at its own size
        }
    }
}

// The picture is part of the card: the flight brings it, the wipe takes it, and the next card
// without a picture gives its words the whole width again.
TEST_F(CardPicture, TheFlightAndTheWipeCarryThePicture) {
    init(96);
    output->ReserveCardPicture(true);
    output->ShowCardPicture(TCardPictures::ReadFitted(writePicture(dir, "p.png", {100, 100}, "PNG"),
                                                      output->CardPictureBox()),
                            {});
    land();
    const QImage landed = output->groundImage()->backing().toImage().copy(output->cardRect());
    EXPECT_FALSE(boundsOf(landed, isRed).isEmpty());
    while (!output->StepWipe(false)) {
    }
    EXPECT_TRUE(boundsOf(output->groundImage()->backing().toImage(), isRed).isEmpty());

    output->ReserveCardPicture(false);
    EXPECT_TRUE(output->cardPictureRect().isEmpty());
    EXPECT_TRUE(boundsOf(output->cardPicture(), isRed).isEmpty());
    output->ClearCardLine(1);
    output->WriteCardText(std::string(60, 'm'), 1, true);
    EXPECT_GT(boundsOf(output->cardPicture(), isBlue).right(), output->cardPicture().width() * 2 / 3);
}

// A large photo is decoded once for its box; a file changed since is read again.
TEST(CardPictures, ALargePictureIsReadOnceForItsBox) {
    QTemporaryDir dir;
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(Qt::darkRed);
    const QString path = dir.filePath("photo.jpg");
    ASSERT_TRUE(photo.save(path, "JPEG"));
    TCardPictures pictures;
    const QImage first = pictures.Fitted(path, {120, 120});
    EXPECT_EQ(first.size(), QSize(120, 90));
    EXPECT_EQ(pictures.Fitted(path, {120, 120}).size(), QSize(120, 90));
    EXPECT_EQ(pictures.Reads(), 1);
    EXPECT_EQ(pictures.Fitted(path, {180, 180}).size(), QSize(180, 135));
    EXPECT_EQ(pictures.Reads(), 2);
    ASSERT_TRUE(photo.copy(0, 0, 300, 300).save(path, "PNG"));
    {
        QFile changed(path);
        ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
        changed.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    }
    EXPECT_EQ(pictures.Fitted(path, {120, 120}).size(), QSize(120, 120));
    EXPECT_EQ(pictures.Reads(), 3);
}
