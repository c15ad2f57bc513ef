// Calendar table: sorted insertion, removal by item and the table reader and writer.
#include "model/CalendarItems.h"

#include <QStringList>
#include <QVector>

#include <algorithm>

bool _CCalendarItems::insert(const _CCalendarItem& xItem)
{
    // The first entry whose id is not below the new one's, or the end; the end test must precede
    // the dereference.
    auto it = std::lower_bound(m_vItems.begin(), m_vItems.end(), xItem);
    if (it != m_vItems.end() && it->m_nItemId == xItem.m_nItemId && m_bOneEntryPerItem) {
        *it = xItem;
        return false;
    }
    // Inserting here keeps the order both binary searches rely on: a new 5 in 3, 5, 7 goes to
    // index 1.
    m_vItems.insert(it, xItem);
    return true;
}

int _CCalendarItems::remove(qint64 nItemId)
{
    _CCalendarItem xKey;
    // Only the id is filled in, so the search depends on entries comparing by item id alone.
    xKey.m_nItemId = nItemId;
    auto xRange = std::equal_range(m_vItems.begin(), m_vItems.end(), xKey);
    const int n = static_cast<int>(xRange.second - xRange.first);
    if (n > 0)
        m_vItems.erase(xRange.first, xRange.second);
    return n;
}

QStringList _CCalendarItems::takeItemRefs(qint64 nItemId)
{
    QStringList v;
    // The lines are written out before remove() erases their entries.
    for (const _CCalendarItem& x : qAsConst(m_vItems))
        if (x.m_nItemId == nItemId)
            v << x.serialize();
    if (remove(nItemId) > 0)
        setModified();
    return v;
}

bool _CCalendarItems::restoreItemRef(qint64 nItemId, const QString& sKept)
{
    _CCalendarItem x;
    x.unserialize(sKept);
    // The kept line carries its own item id; one that names another item is refused before the
    // table changes.
    if (nItemId < 0 || x.m_nItemId != nItemId)
        return false;
    insert(x);
    setModified();
    return true;
}

void _CCalendarItems::unserialize(const QString& sText)
{
    m_vItems.clear();
    // The lines and their fields are seen in the text, not copied.
    const QVector<QStringRef> vLines = sText.splitRef(QStringLiteral("\r\n"));
    for (const QStringRef& sRaw : vLines) {
        const QStringRef sLine = sRaw.trimmed();
        if (sLine.isEmpty())
            continue;
        _CCalendarItem xItem;
        xItem.unserialize(sLine);
        // Lines may come in any order; with one entry per item, the last line of an item wins.
        insert(xItem);
    }
}

QString _CCalendarItems::serialize() const
{
    QStringList v;
    v.reserve(m_vItems.size());
    for (const _CCalendarItem& x : m_vItems)
        v << x.serialize();
    // No CR LF follows the last line, and an empty table gives empty text.
    return v.join(QStringLiteral("\r\n"));
}
