// The list of named text styles: lookups and the key=value list form.
#include "settings/NamedTextStyles.h"

#include "core/IniValues.h"
#include "core/KeyValEntries.h"

int _CNamedTextStyles::indexOf(qint64 nID) const
{
    for (int i = 0; i < m_vStyles.size(); ++i)
        if (m_vStyles.at(i).m_nID == nID)
            return i;
    return -1;
}

int _CNamedTextStyles::indexOf(const QString& sName) const
{
    for (int i = 0; i < m_vStyles.size(); ++i)
        if (m_vStyles.at(i).m_sName == sName)
            return i;
    return -1;
}

void iniPut(_CKeyValEntries& xEntries, const QString& sPrefix, const _CNamedTextStyles& xStyles)
{
    iniPut(xEntries, iniListCountKey(sPrefix), static_cast<int>(xStyles.m_vStyles.size()));
    for (int i = 0; i < xStyles.m_vStyles.size(); ++i)
        iniPut(xEntries, iniListItemKey(sPrefix, i), xStyles.m_vStyles.at(i));
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sPrefix, _CNamedTextStyles& xStyles)
{
    xStyles.m_vStyles.clear();
    int nCount = -1;
    iniGet(xEntries, iniListCountKey(sPrefix), nCount, -1);
    nCount = qMin(nCount, xEntries.count()); // a damaged count cannot make us loop for ever
    for (int i = 0; i < nCount; ++i) {
        _CNamedTextStyle xStyle;
        iniGet(xEntries, iniListItemKey(sPrefix, i), xStyle, _CNamedTextStyle());
        xStyles.m_vStyles.append(xStyle);
    }
}
