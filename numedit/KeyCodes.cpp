/*
 * Maps Qt key codes and modifier states to the virtual-key codes and shortcut values used
 * elsewhere, and decides which modifier combinations type no character. ShortCutFromKeyEvent
 * builds on VirtualKey and gives up on any key it maps to 0.
 */
#include "KeyCodes.h"

#include <QKeyEvent>

namespace kalvo {

int VirtualKey(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // the same codes
    // Function keys map by their offset from Qt::Key_F1, so Qt::Key_F3 gives vk::F1 + 2.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return vk::F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return vk::Down;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    default:
        return 0;
    }
}

ShortCutValue ShortCutFromKeyEvent(const QKeyEvent* event)
{
    const int key = VirtualKey(event->key());
    // A key without a code gives scNone even with modifiers held, so it never forms a shortcut.
    if (key == 0)
        return scNone;
    ShortCutValue modifiers = scNone;
    const Qt::KeyboardModifiers m = event->modifiers();
    if (m & Qt::ShiftModifier)
        modifiers |= scShift;
    if (m & Qt::ControlModifier)
        modifiers |= scCtrl;
    if (m & Qt::AltModifier)
        modifiers |= scAlt;
    return ShortCut(key, modifiers);
}

bool ModifiersTypeNothing(Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers & Qt::ControlModifier, alt = modifiers & Qt::AltModifier;
    const bool meta = modifiers & Qt::MetaModifier;
    // Examples: Ctrl+Alt without Meta counts as AltGr and gives false; Ctrl alone, or
    // Ctrl+Alt+Meta, gives true; no modifiers gives false.
    const bool altGr = ctrl && alt && !meta;
    return (ctrl || alt || meta) && !altGr;
}

} // namespace kalvo
