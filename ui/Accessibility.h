// What a screen reader gets of the main window beyond Qt's own: the window as a frame, the side
// panel off the screen while the window is collapsed, the tabs, the flag as a picture, the spin
// button's two actions, menu items with their shortcuts as key bindings, and the record table's
// new lines.
#pragma once

class QAbstractItemView;
class QWidget;

namespace kalvo {

// Makes the window's accessible interfaces known; runs once per program.
void InstallFormAccessibility();

// Leaves a control out of the tree a screen reader sees (a buffer or a decoration the user never
// works with).
void HideFromScreenReaders(QWidget* widget);

// Announces a line of the table: inserted as a new row, or written over an existing one.
void AnnounceRow(QAbstractItemView* view, int row, bool inserted);

// Announces that a control came into the window's visible area or left it.
void AnnounceShown(QWidget* widget, bool shown);

} // namespace kalvo
