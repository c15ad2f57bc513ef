// Style numbering and the key=value reader and writer of the item text styles.
#include "model/IndexedTextStyles.h"

#include "core/IniValues.h"
#include "core/KeyValEntries.h"

namespace {
// Keeps the styles in one map from id to style and numbers new ones. idOf finds a style by its
// value and can store it under a free id; styleOf goes from the id back to the style. unserialize
// refills the same map from numbered items and serialize writes it out through the matching key
// helpers, so a change to the key layout has to be made in both.
const QString s_sStyleListKey = QStringLiteral("Style");
} // namespace

qint64 _CIndexedTextStyles::idOf(const _CTextStyle& xStyle, bool bAdd)
{
    if (!xStyle.isEmpty()) {
        qint64 nFound = -1;
        for (auto it = m_mStyles.constBegin(); it != m_mStyles.constEnd(); ++it) {
            if (it.value() == xStyle)
                nFound = it.key();
        }
        if (nFound != -1)
            return nFound;
    }
    if (xStyle.isEmpty() || !bAdd)
        return -1;
    qint64 nID = s_nFirstId;
    // Gaps are filled first: with 300, 301 and 303 stored, the walk stops at 302. If 65535 is
    // reached and taken too, the table is left as it was.
    while (m_mStyles.contains(nID)) {
        if (nID >= s_nLastId)
            return -1;
        ++nID;
    }
    m_mStyles.insert(nID, xStyle);
    setModified();
    return nID;
}

bool _CIndexedTextStyles::styleOf(qint64 nID, _CTextStyle& xStyle) const
{
    auto it = m_mStyles.constFind(nID);
    if (it == m_mStyles.constEnd())
        return false;
    xStyle = it.value();
    return true;
}

void _CIndexedTextStyles::unserialize(const QString& sText)
{
    m_mStyles.clear();
    // The map is cleared before this test, so an empty text empties the table.
    if (sText.isEmpty())
        return;
    const _CKeyValEntries xEntries(sText);
    // Bounded by the entries present: a damaged count must not make opening run for ever.
    const int nCount = iniListCount(xEntries, s_sStyleListKey);
    const _CTextStyle xDef;
    for (int i = 0; i < nCount; ++i) {
        const QString sPrefix = iniListItemKey(s_sStyleListKey, i);
        long long nID = -1;
        iniGet(xEntries, sPrefix + QLatin1String(".ID"), nID, -1LL);
        // An item without an ID entry keeps the default -1 and is passed over; the items after it
        // are still read under their own numbers.
        if (nID == -1)
            continue;
        _CTextStyle xStyle;
        iniGet(xEntries, sPrefix, xStyle, xDef);
        // The first item of an id wins.
        if (!xStyle.isEmpty() && !m_mStyles.contains(nID))
            m_mStyles.insert(nID, xStyle);
    }
}

QString _CIndexedTextStyles::serialize() const
{
    _CKeyValEntries xEntries;
    iniPut(xEntries, iniListCountKey(s_sStyleListKey), static_cast<int>(m_mStyles.size()));
    int i = 0;
    // Item numbers count from 0 in ascending id order and are independent of the ids: styles 300
    // and 305 become items 0 and 1.
    for (auto it = m_mStyles.constBegin(); it != m_mStyles.constEnd(); ++it, ++i) {
        const QString sPrefix = iniListItemKey(s_sStyleListKey, i);
        iniPut(xEntries, sPrefix + QLatin1String(".ID"), static_cast<long long>(it.key()));
        iniPut(xEntries, sPrefix, it.value());
    }
    return xEntries.serialize();
}
