/*
 * Turns a stored shortcut into its German menu text: the key code from the low byte, the modifiers
 * from the high bits.
 */
#include "ShortCut.h"

namespace kalvo {

namespace {

QString KeyName(int key)
{
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return QString(QLatin1Char(char(key)));
    // F1 plus 0..23 names F1 to F24, so F12 (0x7B) gives 0x7B - 0x70 + 1 = 12.
    if (key >= vk::F1 && key < vk::F1 + 24)
        return QStringLiteral("F%1").arg(key - vk::F1 + 1);
    switch (key) {
    case vk::Down:
        return QStringLiteral("Unten");
    default:
        return {};
    }
}

} // namespace

QString ShortCutToText(ShortCutValue shortCut)
{
    const QString name = KeyName(shortCut & 0xFF);
    // An unnamed key gives empty text even when modifier bits are set.
    if (name.isEmpty())
        return {};
    QString text;
    if (shortCut & scShift)
        text += QStringLiteral("Umsch+");
    if (shortCut & scCtrl)
        text += QStringLiteral("Strg+");
    if (shortCut & scAlt)
        text += QStringLiteral("Alt+");
    return text + name;
}

} // namespace kalvo
