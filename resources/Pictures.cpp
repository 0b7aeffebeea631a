#include "resources/Pictures.h"

#include <QBitmap>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>

#include <algorithm>

namespace kalvo {

namespace {

constexpr int HandHotX = 7;
constexpr int HandHotY = 0;

// A one-bit image whose set bits are colour1 (black), as QBitmap expects them.
QImage MonoImage(QSize size)
{
    QImage image(size, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    return image;
}

} // namespace

QPixmap LoadBitmap(QStringView name)
{
    if (name.isEmpty())
        return {};
    // All of them are XPM, which Qt reads itself. A reader left to find the format out (as
    // QPixmap::load does, even with the format named) loads every image plugin installed first,
    // to ask each whether it knows the file.
    QImageReader reader(QStringLiteral(":/kalvo/") + name.toString(), "xpm");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QPixmap TransparentBitmap(const QPixmap& picture)
{
    if (picture.isNull())
        return picture;
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return QPixmap::fromImage(image);
}

QPixmap GlyphImage(const QPixmap& strip, int count, int index)
{
    if (strip.isNull() || count < 1 || index < 0 || index >= count)
        return {};
    const int width = strip.width() / count;
    return strip.copy(index * width, 0, width, strip.height());
}

QImage ScalePixelArt(const QImage& picture, QSize size)
{
    if (picture.isNull() || size.isEmpty())
        return {};
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int factor = std::max({1, (size.width() + source.width() - 1) / source.width(),
                                 (size.height() + source.height() - 1) / source.height()});
    QImage enlarged =
        source.scaled(source.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (enlarged.size() == size)
        return enlarged;
    return enlarged.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QRect DevicePixels(const QPainter& painter, const QRectF& rect)
{
    const QRectF device = painter.deviceTransform().mapRect(rect);
    return QRect(QPoint(qRound(device.left()), qRound(device.top())),
                 QPoint(qRound(device.right()) - 1, qRound(device.bottom()) - 1));
}

void UseDevicePixels(QPainter& painter)
{
    // The device transform is the world transform followed by the widget's offset and the
    // screen scale; undo the last two.
    painter.setWorldTransform(painter.deviceTransform().inverted() * painter.worldTransform());
}

void DrawPixelArt(QPainter& painter, const QRectF& target, const QPixmap& picture)
{
    if (picture.isNull())
        return;
    const QRect pixels = DevicePixels(painter, target);
    const QImage scaled = ScalePixelArt(picture.toImage(), pixels.size());
    if (scaled.isNull())
        return;
    painter.save();
    UseDevicePixels(painter);
    painter.drawImage(pixels.topLeft(), scaled);
    painter.restore();
}

QCursor HandCursor()
{
    const QImage picture = LoadBitmap(u"CURSOR_1").toImage().convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull())
        return QCursor(Qt::PointingHandCursor);
    QImage bits = MonoImage(picture.size());
    QImage mask = MonoImage(picture.size());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            mask.setPixel(x, y, 1);
            if (qGray(pixel) < 128)
                bits.setPixel(x, y, 1);
        }
    }
    return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), HandHotX, HandHotY);
}

} // namespace kalvo
