// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the diff of a typed answer shows on the card: two lines, what was typed and what was
// expected, character by character. Wrong characters are underlined, extra ones struck through,
// a missing one stands as a caret on the typed line and underlined in bold on the expected line:
// marks that say it without the colours, which only repeat it (red for the slips, green for the
// right characters), shaded until they stand out enough on the ground they are shown on. A
// right-to-left answer is laid out from the right.

#include "AnswerCheck.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

namespace PracticeDiffView {

// The two lines as rich text for a label on the ground.
QString Html(const TAnswerResult& result, const QColor& ground);
// Paints the two lines into the rectangle of a white card.
void Paint(QPainter& painter, const QRect& rect, const TAnswerResult& result, const QFont& font);

} // namespace PracticeDiffView
