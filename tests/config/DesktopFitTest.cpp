// SPDX-License-Identifier: GPL-3.0-or-later
// Following the desktop: its wish for reduced motion as GNOME's settings give it, and colours
// that keep their contrast on any palette, with a high-contrast palette told from the others.
#include "AccessChecks.h"
#include "Contrast.h"
#include "DesktopMotion.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopMotion, AnimationsSwitchedOffAskForReducedMotionAndNothingElseAnswers) {
    EXPECT_EQ(DesktopMotion::ReducedIn(QStringLiteral("false\n")), true);
    EXPECT_EQ(DesktopMotion::ReducedIn(QStringLiteral("true\n")), false);
    for (const char* other : {"", "No such schema “org.gnome.desktop.interface”\n", "'false'"})
        EXPECT_FALSE(DesktopMotion::ReducedIn(QString::fromUtf8(other)).has_value()) << other;
}

TEST(Contrast, ASignalColourIsShadedUntilItStandsOutOnEachGround) {
    for (const accesscheck::NamedPalette& desktop : accesscheck::DesktopPalettes()) {
        SCOPED_TRACE(desktop.name);
        const QColor ground = desktop.palette.color(QPalette::Base);
        for (const QColor wanted : {QColor(Qt::red), QColor(0, 100, 0), QColor(176, 0, 32)})
            EXPECT_GE(accesscheck::ContrastRatio(Contrast::Readable(wanted, ground), ground), 4.5);
    }
    // A colour that already stands out stays as it is.
    EXPECT_EQ(Contrast::Readable(QColor(0, 0, 255), Qt::white), QColor(0, 0, 255));
}

TEST(Contrast, OnlyTheHighContrastPaletteIsTakenForOne) {
    for (const accesscheck::NamedPalette& desktop : accesscheck::DesktopPalettes())
        EXPECT_EQ(Contrast::HighContrast(desktop.palette), std::string(desktop.name) == "high contrast")
            << desktop.name;
}

} // namespace
