#include "EditorCommon.h"

#include "QtText.h"
#include "Pictures.h"

#include <QApplication>
#include <QFile>
#include <QTextBoundaryFinder>

QIcon EditorPicture(const std::string& appDir, const QString& name, QStyle::StandardPixmap fallback) {
    const QIcon icon = LoadIcon(QFile::decodeName(QByteArray::fromStdString(appDir)), name);
    return icon.isNull() ? QApplication::style()->standardIcon(fallback) : icon;
}

QToolButton* MakeImageButton(QWidget* parent, const char* objectName, const std::string& appDir,
                             const QString& picture, QStyle::StandardPixmap fallback) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(EditorPicture(appDir, picture, fallback));
    // Qt scales logical sizes by the device pixel ratio; a raised font resolution at ratio 1 has
    // to be followed by hand, or the pictures shrink beside the text.
    const int side = 24 * parent->logicalDpiX() / 96;
    button->setIconSize(QSize(side, side));
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QString FirstCharacters(const QString& text, int n) {
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    for (int i = 0; i < n; ++i)
        if (boundaries.toNextBoundary() < 0)
            return text;
    return text.left(int(boundaries.position()));
}

int CharacterCount(const QString& text) {
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (boundaries.toNextBoundary() >= 0)
        ++count;
    return count;
}

QString Framed(const std::string& text) {
    return " " + toQ(text) + " ";
}
