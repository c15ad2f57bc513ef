// The plug-ins' shared key=value store.
#include "plugins/LocalStorageScriptable.h"

#include "settings/AppSettings.h"

// Reads and changes the string map inside the global settings object g_xOpt, so each instance sees
// the same pairs at once. Keys are trimmed in getItem, setItem and removeItem alike, which lets "
// a " and "a" name one entry.
QString _CLocalStorageScriptable::getItem(const QString& sKey, const QString& sDef) const
{
    if (sKey.isEmpty())
        return QString();
    const QString sName = sKey.trimmed();
    if (sName.isEmpty())
        return sDef;
    const auto it = g_xOpt.m_mP.constFind(sName);
    return it == g_xOpt.m_mP.constEnd() ? sDef : it.value();
}

bool _CLocalStorageScriptable::setItem(const QString& sKey, const QJSValue& sVal)
{
    if (sKey.isEmpty() || sKey.contains(QLatin1Char('=')))
        return false;
    const QString sName = sKey.trimmed();
    if (sName.isEmpty())
        return true;
    QString sText = sVal.isUndefined() ? QString() : sVal.toString();
    // Only the run of carriage returns at the end goes: "x\r\r" is stored as "x".
    while (sText.endsWith(QLatin1Char('\r')))
        sText.chop(1);
    g_xOpt.m_mP.insert(sName, sText);
    return true;
}

bool _CLocalStorageScriptable::removeItem(const QString& sKey)
{
    if (sKey.isEmpty())
        return false;
    g_xOpt.m_mP.remove(sKey.trimmed());
    return true;
}

void _CLocalStorageScriptable::clear()
{
    g_xOpt.m_mP.clear();
}
