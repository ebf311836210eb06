// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's pictures from appDir/pictures. Icons come as name.png (1x) and name@2x.png;
// both are offered to Qt so that 120 and 144 dpi screens get a picture drawn down from the
// large one instead of a blurry enlargement of the small one. A missing picture gives an empty
// icon or pixmap, never an error.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

// The folder of the pictures below the program folder.
QString PicturesDir(const QString& appDir);
// An icon from name.png / name@2x.png, with name_disabled.png / name_disabled@2x.png as its
// disabled look when they exist.
QIcon LoadIcon(const QString& appDir, const QString& name);
// A picture file (with its extension) from the pictures folder.
QImage LoadPicture(const QString& appDir, const QString& fileName);
