/*
 * Paints a push button that never takes the focus. It first draws the style's push-button bevel,
 * sunken while the button is down and raised otherwise. On top of it goes either one image cut
 * from the glyph strip or the caption, both moved one pixel when pressed. Each setter only stores
 * its value and calls update(), so the change appears at the next paint.
 */
#include "TJvxSpeedButton.h"

#include "resources/Pictures.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace kalvo {

TJvxSpeedButton::TJvxSpeedButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TJvxSpeedButton::SetGlyph(const QPixmap& glyph)
{
    m_glyph = glyph;
    update();
}

void TJvxSpeedButton::SetNumGlyphs(int count)
{
    // Clamped to 1..4, which also keeps the division in CurrentImage away from zero; a count of 7
    // becomes 4 and 0 becomes 1.
    m_numGlyphs = std::clamp(count, 1, 4);
    update();
}

void TJvxSpeedButton::SetGlyphScale(int scale)
{
    m_glyphScale = std::max(1, scale);
    update();
}

void TJvxSpeedButton::SetTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

QSize TJvxSpeedButton::sizeHint() const
{
    return {21, 21};
}

QPixmap TJvxSpeedButton::CurrentImage() const
{
    if (m_glyph.isNull())
        return {};
    // The strip is split evenly: a 64-pixel strip of 4 glyphs gives 16-pixel images. Pixels left
    // over by the integer division at the right end are never shown.
    const int width = m_glyph.width() / m_numGlyphs;
    // Image 1 is the disabled look, image 2 (when there is one) the pressed look.
    int index = 0;
    if (!isEnabled() && m_numGlyphs > 1)
        index = 1;
    else if (isDown() && m_numGlyphs > 2)
        index = 2;
    return m_glyph.copy(index * width, 0, width, m_glyph.height());
}

void TJvxSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    // Without the default or menu features the bevel is drawn as a plain button.
    option.features = QStyleOptionButton::None;
    if (isDown())
        option.state |= QStyle::State_Sunken;
    else
        option.state |= QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

    // A pressed button shows its face one pixel down and to the right.
    const int shift = isDown() ? 1 : 0;
    const QPixmap image = CurrentImage();
    if (!image.isNull()) {
        // The scaled image is centred by integer division. A 16x16 image at scale 1 in the 21x21
        // hint starts at (2, 2), or at (3, 3) when pressed.
        const QSize size = image.size() * m_glyphScale;
        const QRect target(
            QPoint((width() - size.width()) / 2 + shift, (height() - size.height()) / 2 + shift),
            size);
        DrawPixelArt(painter, target, image);
        // A glyph wins over the caption; the text is drawn only when there is no usable image.
        return;
    }
    if (!text().isEmpty()) {
        QColor color = m_textColor.isValid() ? m_textColor : palette().color(QPalette::ButtonText);
        // A disabled button uses the palette's disabled colour even when a colour of its own is
        // set.
        if (!isEnabled())
            color = palette().color(QPalette::Disabled, QPalette::ButtonText);
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(rect().translated(shift, shift), Qt::AlignCenter | Qt::TextShowMnemonic,
                         text());
    }
}

} // namespace kalvo
