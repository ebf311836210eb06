// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>
#include <vector>

namespace {

// Serves an icon from its drawn sizes: for any size and pixel ratio it scales the smallest
// drawing that is at least as large as needed (or else the largest) smoothly to the exact
// device size. Qt's own engine picks the @2x drawing only at a ratio of 2, so at 120 and
// 144 dpi it would enlarge the small drawing and blur it.
class ScaledIconEngine : public QIconEngine {
public:
    std::vector<QPixmap> normal;
    std::vector<QPixmap> disabled;

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // QIcon asks with the size in device pixels already multiplied by the scale.
    QPixmap scaledPixmap(const QSize& device, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const std::vector<QPixmap>& drawings = mode == QIcon::Disabled && !disabled.empty() ? disabled : normal;
        if (drawings.empty() || device.isEmpty())
            return {};
        const QPixmap* best = &drawings.back();
        for (const QPixmap& p : drawings)
            if (p.width() >= device.width() && p.height() >= device.height()) {
                best = &p;
                break;
            }
        QPixmap result = best->size() == device
                             ? *best
                             : best->scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        result.setDevicePixelRatio(scale);
        return result;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap((QSizeF(rect.size()) * scale).toSize(), mode, state, scale));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const QPixmap& p : mode == QIcon::Disabled && !disabled.empty() ? disabled : normal)
            sizes << p.size();
        return sizes;
    }

    QIconEngine* clone() const override { return new ScaledIconEngine(*this); }
    QString key() const override { return QStringLiteral("LexariumScaled"); }
};

// The 1x and @2x drawings of a picture that exist, smallest first.
std::vector<QPixmap> drawingsOf(const QString& base) {
    std::vector<QPixmap> result;
    for (const QString& path : {base + ".png", base + "@2x.png"})
        if (QFileInfo::exists(path))
            result.emplace_back(path);
    return result;
}

} // namespace

QString PicturesDir(const QString& appDir) { return QDir(appDir).filePath("pictures"); }

QIcon LoadIcon(const QString& appDir, const QString& name) {
    const QString base = QDir(PicturesDir(appDir)).filePath(name);
    std::vector<QPixmap> normal = drawingsOf(base);
    if (normal.empty())
        return {};
    auto* engine = new ScaledIconEngine; // QIcon takes ownership of its engine
    engine->normal = std::move(normal);
    engine->disabled = drawingsOf(base + "_disabled");
    return QIcon(engine);
}

QImage LoadPicture(const QString& appDir, const QString& fileName) {
    return QImage(QDir(PicturesDir(appDir)).filePath(fileName));
}
