// The ordered list of named text styles the settings object keeps under "TextStyle".
#pragma once

#include "settings/NamedTextStyle.h"

#include <QVector>

class _CNamedTextStyles
{
public:
    // Position of the first entry with the id, or -1.
    int indexOf(qint64 nID) const;
    // Position of the first entry with the name (exact), or -1.
    int indexOf(const QString& sName) const;

    QVector<_CNamedTextStyle> m_vStyles; // menu order
};

// "%1.Count", then each entry under "%1.Item[%2]".
void iniPut(_CKeyValEntries& xEntries, const QString& sPrefix, const _CNamedTextStyles& xStyles);
// Replaces the list; a missing count gives an empty list.
void iniGet(const _CKeyValEntries& xEntries, const QString& sPrefix, _CNamedTextStyles& xStyles);
