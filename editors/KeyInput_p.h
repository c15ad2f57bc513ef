// Input the text editors share: key presses they never take as typed text, and what they
// take from drops of the program's attachment lists.
#pragma once

#include "core/LocalFile.h"
#include "settings/AppSettings.h"

#include <QKeyEvent>

// The drag format of attachments from the program's lists (file paths, one per line).
inline constexpr char s_lpszMimeAttachments[] = "application/kvx-attachments";

// A file the editors insert as an image (by its extension, as the settings list them).
inline bool isImageFileName(const QString& sName)
{
    return g_xOpt.m_vExtsImages.contains(_CLocalFile::extOf(sName), Qt::CaseInsensitive);
}

// Alt (without Ctrl, which with Alt stands for AltGr on some keyboards) and a printable key:
// a menu mnemonic or a command key, never text. The editors ignore it, so that it goes on
// to the window and no letter lands in the document.
inline bool isAltCharacterKey(const QKeyEvent* pEvent)
{
    const Qt::KeyboardModifiers nMods = pEvent->modifiers();
    const QString s = pEvent->text();
    return (nMods & Qt::AltModifier) && !(nMods & Qt::ControlModifier) && !s.isEmpty() && s.at(0).isPrint();
}
