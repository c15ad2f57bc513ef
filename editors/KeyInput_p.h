// Key presses the text editors never take as typed text.
#pragma once

#include <QKeyEvent>

// Alt (without Ctrl, which with Alt stands for AltGr on some keyboards) and a printable key:
// a menu mnemonic or a command key, never text. The editors ignore it, so that it goes on
// to the window and no letter lands in the document.
inline bool isAltCharacterKey(const QKeyEvent* pEvent)
{
    const Qt::KeyboardModifiers nMods = pEvent->modifiers();
    const QString s = pEvent->text();
    return (nMods & Qt::AltModifier) && !(nMods & Qt::ControlModifier) && !s.isEmpty() && s.at(0).isPrint();
}
