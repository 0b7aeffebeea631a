// A push button that never takes the keyboard focus, shows itself pressed while the left mouse
// button is held on it and clicks when the button is released over it. It draws a caption or a
// picture: a strip of NumGlyphs images side by side (normal, disabled, pressed, ...).
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

namespace kalvo {

class TJvxSpeedButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TJvxSpeedButton(QWidget* parent = nullptr);

    const QPixmap& Glyph() const { return m_glyph; }
    void SetGlyph(const QPixmap& glyph);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count);
    // The picture is drawn this many times its size.
    void SetGlyphScale(int scale);

    // A caption colour of its own; invalid: the palette's button text.
    void SetTextColor(const QColor& color);
    QColor TextColor() const { return m_textColor; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap CurrentImage() const;

    QPixmap m_glyph;
    int m_numGlyphs = 1;
    int m_glyphScale = 1;
    QColor m_textColor;
};

} // namespace kalvo
