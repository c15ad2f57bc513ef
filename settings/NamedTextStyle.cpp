// Named text styles: the key=value form of one style.
#include "settings/NamedTextStyle.h"

#include "core/IniValues.h"
#include "core/KeyValEntries.h"
#include "settings/NamedTextStyles.h"

// Derives a style's menu key and shown name from its id and converts the style to and from
// key=value entries. Id and name are handled here; the format goes through the base class's
// functions under the same prefix.
QString _CNamedTextStyle::makeLocaleID() const
{
    return QStringLiteral("Menu.StyleSheet.Item") + QString::number(m_nID);
}

// Id 300 shows its own name and id 2 the caption of "Subtitle"; id 50 has no caption and shows
// nothing.
QString _CNamedTextStyle::shownName() const
{
    return (m_nID == -1 || m_nID >= 300) ? m_sName : _CNamedTextStyles::nameOfDefStyleItem(*this);
}

void iniPut(_CKeyValEntries& xEntries, const QString& sPrefix, const _CNamedTextStyle& xStyle)
{
    if (sPrefix.isEmpty())
        return;
    iniPut(xEntries, sPrefix + QStringLiteral(".ID"), static_cast<long long>(xStyle.m_nID));
    iniPut(xEntries, sPrefix + QStringLiteral(".Name"), xStyle.m_sName);
    // The cast picks the base class's overload; without it the function would call itself without
    // end.
    iniPut(xEntries, sPrefix, static_cast<const _CTextStyle&>(xStyle));
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sPrefix, _CNamedTextStyle& xStyle,
            const _CNamedTextStyle& xDef)
{
    // An empty prefix leaves xStyle as it was; the defaults are not applied either.
    if (sPrefix.isEmpty())
        return;
    const _CNamedTextStyle xD(xDef);
    long long nID = 0;
    iniGet(xEntries, sPrefix + QStringLiteral(".ID"), nID, static_cast<long long>(xD.m_nID));
    xStyle.m_nID = nID;
    iniGet(xEntries, sPrefix + QStringLiteral(".Name"), xStyle.m_sName, xD.m_sName);
    iniGet(xEntries, sPrefix, static_cast<_CTextStyle&>(xStyle), static_cast<const _CTextStyle&>(xD));
}
