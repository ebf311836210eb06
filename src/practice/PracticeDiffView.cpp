// SPDX-License-Identifier: GPL-3.0-or-later
#include "PracticeDiffView.h"

#include <QTextDocument>

namespace {

const QString kSlip = QStringLiteral("#b00020");
const QString kRight = QStringLiteral("#006400");

QString escaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

QString marked(const QString& text, const QString& colour, const char* tag) {
    return QStringLiteral("<span style=\"color:%1\"><%2>%3</%2></span>").arg(colour, QLatin1String(tag), text);
}

} // namespace

namespace PracticeDiffView {

QString Html(const TAnswerResult& result) {
    QString typed;
    QString expected;
    for (const TDiffPiece& piece : result.diff) {
        switch (piece.op) {
        case TDiffPiece::Same:
            typed += escaped(piece.typed);
            expected += escaped(piece.expected);
            break;
        case TDiffPiece::Wrong:
            typed += marked(escaped(piece.typed), kSlip, "u");
            expected += marked(marked(escaped(piece.expected), kRight, "u"), kRight, "b");
            break;
        case TDiffPiece::Missing:
            typed += marked(QStringLiteral("\u2038"), kSlip, "b");
            expected += marked(marked(escaped(piece.expected), kRight, "u"), kRight, "b");
            break;
        case TDiffPiece::Extra:
            typed += marked(escaped(piece.typed), kSlip, "s");
            break;
        }
    }
    const QString direction = AnswerCheck::RightToLeft(result.expected) ? QStringLiteral("rtl") : QStringLiteral("ltr");
    return QStringLiteral("<p dir=\"%1\">%2</p><p dir=\"%1\">%3</p>").arg(direction, typed, expected);
}

void Paint(QPainter& painter, const QRect& rect, const TAnswerResult& result, const QFont& font) {
    QTextDocument document;
    document.setDefaultFont(font);
    document.setHtml(Html(result));
    document.setTextWidth(rect.width());
    painter.save();
    painter.translate(rect.topLeft());
    document.drawContents(&painter, QRectF(0, 0, rect.width(), rect.height()));
    painter.restore();
}

} // namespace PracticeDiffView
