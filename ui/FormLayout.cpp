/*
 * Holds the main window's layout table and applies it. Each entry names a control by object name
 * and gives its rectangle and font at factor 1. ApplyFormLayout walks the whole table, finds each
 * control, scales rectangle and font by the factor, fits text-sized labels to their text, and
 * moves only controls that no page layout manages. ApplyLayoutFont sets one control's font as it
 * is made. Both share FindEntry's name lookup or the table walk, and both set the font through
 * SetEntryFont.
 */
#include "FormLayout.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <array>

namespace kalvo {

namespace {

// Character heights at 96 dpi: 7 pt = 9 px, 8 pt = 11 px, 10 pt = 13 px, 12 pt = 16 px.
constexpr int Pt7 = 9, Pt8 = 11, Pt10 = 13, Pt12 = 16;

// The count in the type must match the entries. An entry that stops early keeps Bold and Underline
// false and AutoSize None; FontPixels 0 (Shape1, ggg, SpinButton1, Image1) leaves the font alone.
constexpr std::array<LayoutEntry, 27> Layout{{
    {u"Label1", {127, 10, 19, 19}, u"Tahoma", Pt12, true, false, AutoSizing::KeepLeft},
    {u"Label2", {12, 42, 33, 16}, u"Arial", Pt10, true, false, AutoSizing::KeepRight},
    {u"Label3", {6, 72, 39, 16}, u"Arial", Pt10, true, false, AutoSizing::KeepRight},
    {u"L2", {170, 72, 34, 16}, u"Arial", Pt10, true},
    {u"Label5", {7, 102, 38, 16}, u"Arial", Pt10, true, false, AutoSizing::KeepRight},
    {u"L1", {170, 42, 34, 16}, u"Arial", Pt10, true},
    {u"L3", {170, 102, 34, 16}, u"Arial", Pt10, true},
    {u"Shape1", {2, 7, 49, 25}, u"", 0},
    {u"oval", {10, 12, 33, 15}, u"Arial", Pt10, true},
    {u"SpeedButton1", {194, 118, 13, 13}, u"Arial", Pt10, true},
    {u"ggg", {54, 12, 24, 15}, u"", 0},
    {u"SpeedButton2", {334, 116, 13, 13}, u"Arial", Pt10, true},
    {u"Zufug", {172, 6, 29, 25}, u"Arial", Pt8},
    {u"Edit2", {80, 7, 45, 24}, u"Tahoma", Pt12, true},
    {u"SpinButton1", {147, 7, 20, 24}, u"", 0},
    {u"Edit5", {10, 164, 335, 29}, u"", Pt10},
    {u"PageControl1", {208, 1, 139, 129}, u"Arial", Pt8},
    {u"Tabelle", {0, 0, 131, 101}, u"Arial", Pt7},
    {u"Label7", {4, -2, 122, 14}, u"Arial", Pt8, true, false, AutoSizing::KeepCentre},
    {u"ListBox1", {2, 16, 127, 73}, u"Arial", Pt8},
    {u"Label4", {2, 0, 130, 43}, u"Arial", Pt8},
    {u"Label6", {-2, 40, 137, 13}, u"Arial", Pt8, false, true},
    {u"Image1", {2, 59, 124, 34}, u"", 0},
    {u"Edit1", {56, 40, 113, 25}, u"Tahoma", Pt12},
    {u"Edit3", {56, 72, 113, 25}, u"Tahoma", Pt12},
    {u"Edit4", {56, 104, 113, 25}, u"Tahoma", Pt12},
    // The window's own font, which only the hidden memo uses.
    {u"Form1", {}, u"", Pt10},
}};

const LayoutEntry* FindEntry(QStringView name)
{
    // A linear search that compares names exactly, including case; the first matching entry wins.
    const auto entry = std::find_if(Layout.begin(), Layout.end(),
                                    [name](const LayoutEntry& e) { return e.Name == name; });
    return entry == Layout.end() ? nullptr : &*entry;
}

void SetEntryFont(QWidget* widget, const LayoutEntry& entry, int factor)
{
    // The control keeps whatever font it inherits or already has.
    if (entry.FontPixels <= 0)
        return;
    QFont font = widget->font();
    // An empty family keeps the widget's current families, so Edit5 changes only its size.
    if (!entry.FontFamily.isEmpty())
        font.setFamilies({entry.FontFamily.toString()});
    // The size scales with the factor: Pt12 at factor 2 gives 16 * 2 = 32 px.
    font.setPixelSize(entry.FontPixels * factor);
    // Bold and Underline are set both ways, so going back to factor 1 also clears any earlier
    // state.
    font.setBold(entry.Bold);
    font.setUnderline(entry.Underline);
    // The same font again would still make Qt resolve it for the widget and all its children.
    if (widget->testAttribute(Qt::WA_SetFont) && font == widget->font())
        return;
    widget->setFont(font);
}

} // namespace

std::span<const LayoutEntry> FormLayout()
{
    return Layout;
}

void ApplyLayoutFont(QWidget* widget, int factor)
{
    if (const LayoutEntry* entry = FindEntry(widget->objectName()))
        SetEntryFont(widget, *entry, factor);
}

void ApplyFormLayout(QWidget* root, int factor)
{
    for (const LayoutEntry& entry : Layout) {
        // The root is matched by its own name (Form1). Any other control is found by a recursive
        // child search, which returns the first match.
        QWidget* widget = entry.Name == root->objectName()
                              ? root
                              : root->findChild<QWidget*>(entry.Name.toString());
        // A table entry without a matching control is skipped.
        if (!widget)
            continue;
        // The corner and the size both scale: {170, 72, 34, 16} at factor 2 becomes {340, 144, 68,
        // 32}.
        QRect rect(entry.Rect.topLeft() * factor, entry.Rect.size() * factor);
        SetEntryFont(widget, entry, factor);
        if (const auto* label = qobject_cast<const QLabel*>(widget);
            label && entry.AutoSize != AutoSizing::None) {
            // The width is measured with the font just set, so at factor 2 a label fits its larger
            // text.
            const int width = label->fontMetrics().horizontalAdvance(label->text()) + 1;
            // Label2 {12, 42, 33, 16} has right edge 44. With a text 30 px wide, left becomes 45 -
            // 30 = 15, so the right edge stays at 44.
            if (entry.AutoSize == AutoSizing::KeepRight)
                rect.setLeft(rect.right() + 1 - width);
            else if (entry.AutoSize == AutoSizing::KeepCentre)
                rect = QRect(rect.center().x() - width / 2, rect.top(), width, rect.height());
            else
                rect.setWidth(width);
        }
        // A control that its page lays out (the grid fills its page) follows the page instead.
        const QWidget* parent = widget->parentWidget();
        // The root gets its font but keeps its size, which SetClientSize handles. A control inside
        // a layout, such as the grid, gets only its font.
        if (widget != root && !(parent && parent->layout()))
            widget->setGeometry(rect);
    }
}

} // namespace kalvo
