// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pictures.h"

#include <QImage>
#include <gtest/gtest.h>

static const QString kDataDir = QStringLiteral(LEX_FIXTURES_DIR "/../../data");

// At 120 and 144 dpi the icon must be drawn down from the @2x drawing at the exact device
// size, not the 1x drawing blown up.
TEST(Pictures, IconsServeTheExactDeviceSizeAtEveryScale) {
    const QIcon icon = LoadIcon(kDataDir, "run");
    ASSERT_FALSE(icon.isNull());
    const QImage large(kDataDir + "/pictures/run@2x.png");
    for (qreal scale : {1.0, 1.25, 1.5, 2.0}) {
        const QPixmap p = icon.pixmap(QSize(32, 32), scale);
        EXPECT_EQ(p.size(), (QSizeF(32, 32) * scale).toSize()) << scale;
        EXPECT_DOUBLE_EQ(p.devicePixelRatio(), scale);
    }
    // The 2x scale hands out the large drawing itself.
    EXPECT_EQ(icon.pixmap(QSize(32, 32), 2.0).toImage().convertToFormat(QImage::Format_ARGB32),
              large.convertToFormat(QImage::Format_ARGB32));
}

TEST(Pictures, DisabledLookAndMissingPictures) {
    const QIcon icon = LoadIcon(kDataDir, "run");
    EXPECT_NE(icon.pixmap(QSize(32, 32), 1.0, QIcon::Disabled).toImage(),
              icon.pixmap(QSize(32, 32), 1.0, QIcon::Normal).toImage());
    EXPECT_TRUE(LoadIcon(kDataDir, "no-such-picture").isNull());
    EXPECT_TRUE(LoadPicture(kDataDir, "no-such-picture.bmp").isNull());
    EXPECT_EQ(LoadPicture(kDataDir, "card100.bmp").size(), QSize(290, 140));
}
