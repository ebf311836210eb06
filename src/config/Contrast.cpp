// SPDX-License-Identifier: GPL-3.0-or-later
#include "Contrast.h"

#include <algorithm>
#include <cmath>

namespace Contrast {

namespace {

double luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// Light themes keep their window a shade off white (18:1 for black text), dark ones well off
// black; high-contrast themes put pure black and white together (21:1).
constexpr double kHighContrast = 19.0;

} // namespace

double Ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Readable(const QColor& wanted, const QColor& ground, double least) {
    if (Ratio(wanted, ground) >= least)
        return wanted;
    // The ground's own brightness says which way the text has the more room.
    const bool darken = Ratio(Qt::black, ground) >= Ratio(Qt::white, ground);
    const QColor hsl = wanted.toHsl();
    constexpr int kSteps = 50;
    for (int step = 1; step <= kSteps; ++step) {
        const double share = double(step) / kSteps;
        const double lightness =
            darken ? hsl.lightnessF() * (1 - share) : hsl.lightnessF() + (1 - hsl.lightnessF()) * share;
        const QColor shade = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness);
        if (Ratio(shade, ground) >= least)
            return shade;
    }
    return darken ? QColor(Qt::black) : QColor(Qt::white);
}

bool HighContrast(const QPalette& palette) {
    return Ratio(palette.color(QPalette::WindowText), palette.color(QPalette::Window)) >= kHighContrast &&
           Ratio(palette.color(QPalette::Text), palette.color(QPalette::Base)) >= kHighContrast;
}

} // namespace Contrast
