// Qt key events as the shortcut values the menus and the field's click key use.
#pragma once

#include "core/ShortCut.h"

#include <Qt>

class QKeyEvent;

namespace kalvo {

// The virtual key code of a Qt key (letters, digits, function and navigation keys), or 0.
int VirtualKey(int qtKey);
// The key with its Shift, Ctrl and Alt states; scNone for keys without a code.
ShortCutValue ShortCutFromKeyEvent(const QKeyEvent* event);
// Whether a key held with these modifiers types nothing, whatever text the keyboard puts on it:
// Alt or Meta make a system key and Ctrl a command. Ctrl and Alt together are how some keyboards
// report AltGr, whose characters are typed.
bool ModifiersTypeNothing(Qt::KeyboardModifiers modifiers);

} // namespace kalvo
