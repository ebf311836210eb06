// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colours that stay readable on whatever palette the desktop gives: the contrast ratio of the
// web's accessibility guidelines, a signal colour moved until it stands out enough on its ground,
// and whether a palette is a high-contrast one.

#include <QColor>
#include <QPalette>

namespace Contrast {

// The least ratio between a text and its ground.
inline constexpr double kLeastForText = 4.5;

double Ratio(const QColor& a, const QColor& b);
// The colour with its hue kept, darkened on a light ground or lightened on a dark one until it
// reaches the ratio on the ground; black or white where no shade of it does.
QColor Readable(const QColor& wanted, const QColor& ground, double least = kLeastForText);
// Whether the palette's texts stand at the utmost contrast on their grounds, black on white or
// white on black, as high-contrast themes set them; the light and dark palettes of the common
// themes keep a little below.
bool HighContrast(const QPalette& palette);

} // namespace Contrast
