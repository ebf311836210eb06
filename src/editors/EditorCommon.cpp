#include "EditorCommon.h"

#include "Cp1252Qt.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

QIcon EditorPicture(const std::string& appDir, const QString& name, QStyle::StandardPixmap fallback) {
    const QString folder = QFile::decodeName(QByteArray::fromStdString(appDir)) + "/pictures/";
    const QString normal = folder + name + ".png";
    if (!QFileInfo::exists(normal))
        return QApplication::style()->standardIcon(fallback);
    QIcon icon;
    // addFile also picks up the @2x picture beside each file for high-resolution screens.
    icon.addFile(normal, QSize(), QIcon::Normal);
    const QString disabled = folder + name + "_disabled.png";
    if (QFileInfo::exists(disabled))
        icon.addFile(disabled, QSize(), QIcon::Disabled);
    if (icon.isNull())
        return QApplication::style()->standardIcon(fallback);
    return icon;
}

QToolButton* MakeImageButton(QWidget* parent, const char* objectName, const std::string& appDir,
                             const QString& picture, QStyle::StandardPixmap fallback) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(EditorPicture(appDir, picture, fallback));
    button->setIconSize(QSize(24, 24));
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QString Framed(const std::string& text) {
    return " " + toQ(text) + " ";
}
