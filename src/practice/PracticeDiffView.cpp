// SPDX-License-Identifier: GPL-3.0-or-later
#include "PracticeDiffView.h"

#include "Contrast.h"

#include <QTextDocument>

namespace {

const QColor kSlip(0xb0, 0x00, 0x20);
const QColor kRight(0x00, 0x64, 0x00);

QString escaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

QString marked(const QString& text, const QString& colour, const char* tag) {
    return QStringLiteral("<span style=\"color:%1\"><%2>%3</%2></span>").arg(colour, QLatin1String(tag), text);
}

} // namespace

namespace PracticeDiffView {

QString Html(const TAnswerResult& result, const QColor& ground) {
    // Both colours go through Contrast::Readable against the given ground, so the label's
    // background and the white card of Paint may get different shades of the same colour.
    const QString slip = Contrast::Readable(kSlip, ground).name();
    const QString right = Contrast::Readable(kRight, ground).name();
    QString typed;
    QString expected;
    for (const TDiffPiece& piece : result.diff) {
        switch (piece.op) {
        case TDiffPiece::Same:
            typed += escaped(piece.typed);
            expected += escaped(piece.expected);
            break;
        // A wrong grapheme is underlined on both lines, and the expected one is bold as well, so
        // the marks tell the two lines apart without colour.
        case TDiffPiece::Wrong:
            typed += marked(escaped(piece.typed), slip, "u");
            expected += marked(marked(escaped(piece.expected), right, "u"), right, "b");
            break;
        case TDiffPiece::Missing:
            // A missing grapheme has no typed text, so the typed line gets a bold caret in its
            // place while the expected line shows the grapheme underlined and bold.
            typed += marked(QStringLiteral("\u2038"), slip, "b");
            expected += marked(marked(escaped(piece.expected), right, "u"), right, "b");
            break;
        // Extra text exists only on the typed line. It is struck through there, and the expected
        // line gets nothing for it.
        case TDiffPiece::Extra:
            typed += marked(escaped(piece.typed), slip, "s");
            break;
        }
    }
    // The direction comes from the expected text alone, and both paragraphs use it, so a typed
    // answer in another script is laid out as the expected one.
    const QString direction = AnswerCheck::RightToLeft(result.expected) ? QStringLiteral("rtl") : QStringLiteral("ltr");
    return QStringLiteral("<p dir=\"%1\">%2</p><p dir=\"%1\">%3</p>").arg(direction, typed, expected);
}

void Paint(QPainter& painter, const QRect& rect, const TAnswerResult& result, const QFont& font) {
    QTextDocument document;
    document.setDefaultFont(font);
    // The ground is always white here, matching the card. The width is set after the HTML so that
    // wrapping follows the rectangle.
    document.setHtml(Html(result, Qt::white));
    document.setTextWidth(rect.width());
    // Saving and restoring around the translation leaves the caller's painter transform as it was.
    painter.save();
    painter.translate(rect.topLeft());
    document.drawContents(&painter, QRectF(0, 0, rect.width(), rect.height()));
    painter.restore();
}

} // namespace PracticeDiffView
