// The list of named text styles: lookups and the key=value list form.
#include "settings/NamedTextStyles.h"

#include "core/IniValues.h"
#include "core/KeyValEntries.h"

#include <algorithm>

// Manages the styles as a plain vector whose order is the menu order. Searches run from the front
// and return the first match, and the methods that move, rename, read or overwrite an entry start
// from such a search by id. Adding decides which entry a style replaces, gives out new ids and
// appends at the end.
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

// Entries are appended directly and not through add, so that stored ids and order come back
// unchanged.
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

qint64 _CNamedTextStyles::idOfName(const QString& sName) const
{
    const int i = indexOf(sName);
    return i < 0 ? -1 : m_vStyles.at(i).m_nID;
}

// Finds the entry to replace, removes it, then settles the id and appends, so a replaced style
// moves to the end of the list.
qint64 _CNamedTextStyles::add(const _CNamedTextStyle& xStyle, bool bReplace)
{
    // Works on a copy because the id may still change, and because xStyle could refer to an
    // element of the vector that the removal shifts.
    _CNamedTextStyle x(xStyle);
    if (bReplace) {
        int i = -1;
        if (x.m_nID != -1) {
            // A user style with id 305 named "Note" replaces an entry 300 named "Note", and the
            // list then holds id 305. A predefined style is matched by id, since its name is
            // empty.
            i = x.m_nID >= 300 ? indexOf(x.m_sName) : indexOf(x.m_nID);
        } else if (!x.m_sName.isEmpty()) {
            // A new user style of a name already taken replaces that style under its id,
            // so that one entry per name stays and what refers to the id still finds it.
            i = indexOf(x.m_sName);
            // A predefined entry is not replaced through its name; otherwise the new user style
            // would take over an id below 300.
            if (i >= 0 && m_vStyles.at(i).m_nID != -1 && m_vStyles.at(i).m_nID < 300)
                i = -1;
            // The id has to be taken before the removal below, after which i stands for another
            // entry or for none.
            if (i >= 0)
                x.m_nID = m_vStyles.at(i).m_nID;
        }
        if (i >= 0)
            m_vStyles.remove(i);
    }
    // With 300, 301 and 303 in use the search stops at 302, so the id of a removed style can be
    // given out again.
    if (x.m_nID == -1) {
        qint64 nID = 300;
        while (indexOf(nID) >= 0)
            ++nID;
        x.m_nID = nID;
    }
    m_vStyles.append(x);
    return x.m_nID;
}

bool _CNamedTextStyles::moveUp(qint64 nID)
{
    const int i = indexOf(nID);
    // Covers both a missing entry (-1) and the first one (0), which has no neighbour above.
    if (i <= 0)
        return false;
    std::swap(m_vStyles[i], m_vStyles[i - 1]);
    return true;
}

bool _CNamedTextStyles::moveDown(qint64 nID)
{
    const int i = indexOf(nID);
    if (i < 0 || i + 1 >= m_vStyles.size())
        return false;
    std::swap(m_vStyles[i], m_vStyles[i + 1]);
    return true;
}

// Unlike the methods that stop at the first match, this one goes through the whole list; the
// remaining styles keep their order.
int _CNamedTextStyles::remove(qint64 nID)
{
    const int nBefore = m_vStyles.size();
    m_vStyles.erase(std::remove_if(m_vStyles.begin(), m_vStyles.end(),
                                   [nID](const _CNamedTextStyle& x) { return x.m_nID == nID; }),
                    m_vStyles.end());
    return nBefore - m_vStyles.size();
}

bool _CNamedTextStyles::rename(qint64 nID, const QString& sName)
{
    const int i = indexOf(nID);
    if (i < 0 || m_vStyles.at(i).m_sName == sName)
        return false;
    m_vStyles[i].m_sName = sName;
    return true;
}

bool _CNamedTextStyles::getStyleSheetItem(qint64 nID, _CNamedTextStyle& xStyle) const
{
    const int i = indexOf(nID);
    if (i < 0)
        return false;
    xStyle = m_vStyles.at(i);
    return true;
}

// Overwrites the whole entry including its id, so xStyle must carry nID itself if the entry is to
// be found under it afterwards.
bool _CNamedTextStyles::setStyleSheetItem(qint64 nID, const _CNamedTextStyle& xStyle)
{
    const int i = indexOf(nID);
    if (i < 0)
        return false;
    m_vStyles[i] = xStyle;
    return true;
}
