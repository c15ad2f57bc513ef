// Bounded list and map readers for the settings records.
#include "settings/SettingsLists_p.h"

#include "core/IniValues.h"
#include "core/KeyValEntries.h"

// Reads string lists and name=value maps from the settings entries with a bounded number of
// rounds. Both readers empty their target, get the count here and fetch the items by index. The
// count cannot exceed the number of entries present, and a missing one stays -1, so that the loops
// do not run.
int iniCappedCount(const _CKeyValEntries& xEntries, const QString& sKey)
{
    int nCount = -1;
    iniGet(xEntries, iniListCountKey(sKey), nCount, -1);
    return qMin(nCount, xEntries.count());
}

void iniGetCappedList(const _CKeyValEntries& xEntries, const QString& sKey, QStringList& vList)
{
    vList.clear();
    const int nCount = iniCappedCount(xEntries, sKey);
    for (int i = 0; i < nCount; ++i) {
        QString s;
        // A missing item is kept as an empty string, so later items hold their positions.
        iniGet(xEntries, iniListItemKey(sKey, i), s, QString());
        vList.append(s);
    }
}

void iniGetCappedMap(const _CKeyValEntries& xEntries, const QString& sKey, QMap<QString, QString>& mMap)
{
    mMap.clear();
    const int nCount = iniCappedCount(xEntries, sKey);
    for (int i = 0; i < nCount; ++i) {
        QString s;
        iniGet(xEntries, iniListItemKey(sKey, i), s, QString());
        const int iEq = s.indexOf(QLatin1Char('='));
        // Skips items without "=" or with nothing before it. "a=b=c" splits at the first sign into
        // "a" and "b=c".
        if (iEq <= 0)
            continue;
        const QString sName = s.left(iEq);
        const QString sVal = s.mid(iEq + 1);
        if (sVal.isEmpty())
            continue;
        // When a name occurs twice, the later item replaces the earlier one.
        mMap.insert(sName, sVal);
    }
}
