#pragma once

#include <QCursor>
#include <QPixmap>
#include <QRect>
#include <QStringView>

class QPainter;

namespace kalvo {

// The picture compiled in under ":/kalvo/<name>" ("BITMAP_1", "CEDITBMP", ...); a null pixmap
// when there is none.
QPixmap LoadBitmap(QStringView name);

// The picture with every pixel of its bottom-left pixel's colour made transparent.
QPixmap TransparentBitmap(const QPixmap& picture);

// Image `index` of `count` equally wide images side by side; null for an index out of range.
QPixmap GlyphImage(const QPixmap& strip, int count, int index);

// The picture at exactly `size` pixels. An integer enlargement repeats each pixel (sharp); any
// other size is enlarged to the next integer multiple first and then reduced smoothly, so that
// every picture pixel comes out equally big instead of one or two device pixels by chance.
QImage ScalePixelArt(const QImage& picture, QSize size);

// The device pixels that a rectangle of ours covers under the painter, each edge rounded to the
// nearest pixel boundary as Qt rounds a window's size at a fractional screen scale.
QRect DevicePixels(const QPainter& painter, const QRectF& rect);

// From here to the painter's restore(), its units are the device's pixels.
void UseDevicePixels(QPainter& painter);

// Pixel art stretched to target, device pixel for device pixel (ScalePixelArt).
void DrawPixelArt(QPainter& painter, const QRectF& target, const QPixmap& picture);

// The pointing hand "CURSOR_1", hot spot at the tip of the index finger (7, 0).
QCursor HandCursor();

} // namespace kalvo
