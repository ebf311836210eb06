// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures of pairs as the card shows them: read at the size they are shown at and kept, so
// that a large photo is decoded and scaled once and each later showing costs a copy.
//
// A JPEG is decoded straight at the reduced size; an SVG is drawn at the size it is shown at, so
// it stays crisp at any resolution; an animated GIF gives its first frame. A picture is never
// enlarged but for an SVG: a small bitmap stays sharp at its own size. A file that does not read
// (missing, damaged, of a kind no image plugin knows, larger than the reader allows) gives a null
// image, and is not read again while it stays as it is.

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <list>

class TCardPictures {
public:
    explicit TCardPictures(size_t capacity = 32) : capacity(capacity) {}

    // The picture of the file scaled to fit into the box (device pixels) with its aspect kept;
    // null when it cannot be read.
    QImage Fitted(const QString& path, const QSize& box);
    // How many readings of files the cache has made (for tests and benchmarks).
    int Reads() const { return reads; }

    // Reads the file fitted into the box, without the cache.
    static QImage ReadFitted(const QString& path, const QSize& box);

private:
    struct Entry {
        QString path;
        QSize box;
        QDateTime modified;
        qint64 size = 0;
        QImage image;
    };
    size_t capacity;
    // The most recently used first.
    std::list<Entry> entries;
    int reads = 0;
};
