// Saved-search table: ids from 300, replacing by name, and the key=value reader and writer.
#include "model/QueryItems.h"

#include "core/Clock.h"
#include "core/KeyValEntries.h"
#include "core/QueryItemRecord.h"
#include "settings/AppSettings.h"

namespace {
// The reader and the writer share this key, so that what serialize stores is found again by
// unserialize.
const QString s_sQueryListKey = QStringLiteral("Query");
} // namespace

_CQueryItem _CQueryItems::add(const _CQueryItem& xQuery, bool bReplaceSameName)
{
    if (bReplaceSameName && !m_vItems.isEmpty()) {
        qint64 nOldID = -1;
        for (const _CQueryItem& x : qAsConst(m_vItems)) {
            if (x.m_sName == xQuery.m_sName) {
                nOldID = x.m_nID;
                break;
            }
        }
        if (nOldID != -1 && !remove(nOldID)) {
            // The caller gets its query back with id -1, and the list and the modified flag stay
            // as they were.
            _CQueryItem xNone = xQuery;
            xNone.m_nID = -1;
            return xNone;
        }
    }
    _CQueryItem xNew = xQuery;
    xNew.m_nID = -1;
    // The replaced search is gone by now, so its id may be given out again: with 300, 301 and 303
    // taken the new one gets 302. Each try scans the whole list through indexOf.
    qint64 nID = 300;
    while (indexOf(nID) >= 0)
        ++nID;
    xNew.m_nID = nID;
    xNew.m_tTime = _CClock::now().toSecsSinceEpoch();
    m_vItems.push_back(xNew);
    m_bModified = true;
    return xNew;
}

bool _CQueryItems::remove(qint64 nID)
{
    const int i = indexOf(nID);
    if (i < 0)
        return false;
    m_vItems.removeAt(i);
    m_bModified = true;
    return true;
}

int _CQueryItems::indexOf(qint64 nID) const
{
    for (int i = 0; i < m_vItems.size(); ++i) {
        if (m_vItems.at(i).m_nID == nID)
            return i;
    }
    return -1;
}

void _CQueryItems::unserialize(const QString& sText, int nDeepScanPolicy)
{
    // Filled apart from m_vItems and assigned at the end, so an empty text leaves no searches
    // rather than the old ones. The modified flag is not touched here.
    QList<_CQueryItem> v;
    if (!sText.isEmpty()) {
        const _CKeyValEntries xEntries(sText);
        iniGet(xEntries, s_sQueryListKey, v, nDeepScanPolicy);
    }
    m_vItems = v;
}

void _CQueryItems::readLinkEntryText(const QString& sText)
{
    unserialize(sText, g_xOpt.m_nQueryDeepScanPolicy);
}

QString _CQueryItems::serialize() const
{
    _CKeyValEntries xEntries;
    iniPut(xEntries, s_sQueryListKey, m_vItems);
    return xEntries.serialize();
}
