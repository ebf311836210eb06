// SPDX-License-Identifier: GPL-3.0-or-later
#include "CardPictures.h"

#include <QFileInfo>
#include <QImageReader>

// An empty box gives a null image before the file is opened. When the reader knows the picture's
// size, it is told the fitted size so that it can scale while decoding.
QImage TCardPictures::ReadFitted(const QString& path, const QSize& box) {
    if (box.isEmpty())
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize own = reader.size();
    const bool vector = reader.format() == "svg" || reader.format() == "svgz";
    if (own.isValid()) {
        QSize fitted = own.scaled(box, Qt::KeepAspectRatio);
        // A bitmap is never enlarged, but an SVG is. For example, 200×100 fitted into 400×400
        // scales to 400×200: a bitmap stays at 200×100, while an SVG is drawn at 400×200.
        if (!vector && (fitted.width() > own.width() || fitted.height() > own.height()))
            fitted = own;
        // A thin strip can scale to zero on one side: 4000×1 into 400×400 gives 400×0. That side
        // is raised to 1 pixel.
        reader.setScaledSize(fitted.expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // A reader that cannot scale while it decodes (or does not know its size) gives the picture
    // at its own size; it is scaled here then.
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage TCardPictures::Fitted(const QString& path, const QSize& box) {
    const QFileInfo info(path);
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    // A cached image is used only when the path, box, modification time and size all match, so a
    // file changed on disk misses and is read again. A hit moves to the front without copying the
    // entry.
    for (auto at = entries.begin(); at != entries.end(); ++at)
        if (at->path == path && at->box == box && at->modified == modified && at->size == size) {
            entries.splice(entries.begin(), entries, at);
            return entries.front().image;
        }
    // A read that fails is cached too, as a null image.
    ++reads;
    entries.push_front(Entry{path, box, modified, size, ReadFitted(path, box)});
    // Entries are dropped from the back, so the least recently used goes first.
    while (entries.size() > capacity)
        entries.pop_back();
    return entries.front().image;
}
