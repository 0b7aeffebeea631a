// The main window's layout as one table: every control's rectangle and font at normal size,
// in pixels at 96 dpi. Creation and the double size both apply it, at factor 1 or 2.
#pragma once

#include <QRect>
#include <QStringView>

#include <span>

class QWidget;

namespace kalvo {

// Labels sized to their text keep one edge (or their centre) where the table puts it.
enum class AutoSizing
{
    None,
    KeepLeft,
    KeepRight,
    KeepCentre,
};

struct LayoutEntry
{
    QStringView Name;
    QRect Rect;
    QStringView FontFamily; // empty: the window's default font ("System")
    int FontPixels;         // 0: the font is not set here
    bool Bold = false;
    bool Underline = false;
    AutoSizing AutoSize = AutoSizing::None;
};

std::span<const LayoutEntry> FormLayout();

// Gives each control of the table (found by its object name below root) its rectangle and font
// times factor.
void ApplyFormLayout(QWidget* root, int factor);

// Gives one control its font from the table (by its object name) times factor; nothing for a
// control the table gives no font. Called as each control is made, before it has text or children
// of its own: a font set on a finished control lays out its text again and is handed down to all
// its children.
void ApplyLayoutFont(QWidget* widget, int factor);

} // namespace kalvo
