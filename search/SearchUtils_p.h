// Small helpers the search widgets share: texts by key and the open database of a path.
#pragma once

#include "model/DbItem.h"
#include "model/DbItems.h"
#include "settings/AppSettings.h"

#include <QString>

// The language text of the key, else the default.
inline QString searchMsg(const char* pszKey, const char* pszDef)
{
    return g_xOpt.msgOf(QString::fromLatin1(pszKey), QString::fromLatin1(pszDef));
}

// The open database of that file (g_vDbItems), or null.
inline _CDbItem* openDbOf(const QString& sDbFile)
{
    const int i = sDbFile.isEmpty() ? -1 : g_vDbItems.indexOf(sDbFile);
    return i < 0 ? nullptr : g_vDbItems.at(i);
}
