// Three-way merges of the settings lists two copies of the program can change.
#include "settings/SettingsMerge_p.h"

#include "core/LocalFile.h"

#include <algorithm>

namespace {
// Decides whether this copy changed a record since the base was taken. A field not compared here
// counts as unchanged, and mergeRecentDbs would then take the file's record over this copy's.
bool sameRecord(const _CMruDbEntry& a, const _CMruDbEntry& b)
{
    return a.m_sDbFilePath == b.m_sDbFilePath && a.m_sLastQsfPath == b.m_sLastQsfPath &&
           a.m_nNavTabPos == b.m_nNavTabPos && a.m_nOutlineViewWidth == b.m_nOutlineViewWidth &&
           a.m_nLabelTreeViewWidth == b.m_nLabelTreeViewWidth &&
           a.m_nInfoItemListWidth == b.m_nInfoItemListWidth &&
           a.m_nAttachmentListHeight == b.m_nAttachmentListHeight &&
           a.m_nRelationPaneWidth == b.m_nRelationPaneWidth && a.m_vVisited == b.m_vVisited &&
           a.m_clrDbTabColor == b.m_clrDbTabColor;
}

// The match uses the entry's own comparison with a path. The pointer leads into v's storage, so it
// holds only until v is next changed; null means no record.
const _CMruDbEntry* recordOf(const QVector<_CMruDbEntry>& v, const QString& sPath)
{
    const auto it = std::find_if(v.begin(), v.end(), [&](const _CMruDbEntry& x) { return x == sPath; });
    return it == v.end() ? nullptr : &*it;
}
} // namespace

QVector<_CMruDbEntry> mergeRecentDbs(const QVector<_CMruDbEntry>& vBase, const QVector<_CMruDbEntry>& vMine,
                                     const QVector<_CMruDbEntry>& vDisk, const QStringList& vRecorded)
{
    // Session paths are compared by isEquivalent, not as plain text.
    const auto fnRecorded = [&](const QString& sPath) {
        return std::any_of(vRecorded.begin(), vRecorded.end(),
                           [&](const QString& s) { return _CLocalFile::isEquivalent(s, sPath); });
    };
    QVector<_CMruDbEntry> v;
    // First pass: the session's records lead the result in this copy's order, whatever the file
    // says about them. The test on v drops repeats.
    for (const _CMruDbEntry& x : vMine) {
        if (fnRecorded(x.m_sDbFilePath) && !recordOf(v, x.m_sDbFilePath))
            v << x;
    }
    for (const _CMruDbEntry& x : vDisk) {
        const QString& s = x.m_sDbFilePath;
        if (s.isEmpty() || recordOf(v, s))
            continue;
        const _CMruDbEntry* pMine = recordOf(vMine, s);
        const _CMruDbEntry* pBase = recordOf(vBase, s);
        // Absent from mine, a file record is new only if the base lacks it too. One in the base
        // was removed here; one recorded but in neither list was opened and removed within this
        // session.
        if (!pMine) {
            if (!pBase && !fnRecorded(s))
                v << x; // the other copy's
            continue;   // else removed here
        }
        // The condition covers both tests: unchanged since the base takes the file's record, while
        // changed here, or added by both copies, takes mine.
        v << (pBase && sameRecord(*pMine, *pBase) ? x : *pMine);
    }
    for (const _CMruDbEntry& x : vMine) {
        const QString& s = x.m_sDbFilePath;
        if (recordOf(v, s))
            continue;
        // Here the file has no such record. Unchanged since the base, it was removed by the other
        // copy; changed or added here, it outlives that removal.
        const _CMruDbEntry* pBase = recordOf(vBase, s);
        if (pBase && sameRecord(x, *pBase))
            continue; // removed by the other copy
        v << x;
    }
    return v;
}

// Example: base a, b; mine a, c; disk a, b, d. The first loop keeps a, drops b as removed here and
// keeps d; the second adds c, giving a, d, c.
QStringList mergeTextSets(const QStringList& vBase, const QStringList& vMine, const QStringList& vDisk)
{
    QStringList v;
    for (const QString& s : vDisk) {
        if (!v.contains(s) && (vMine.contains(s) || !vBase.contains(s)))
            v << s;
    }
    for (const QString& s : vMine) {
        if (!v.contains(s) && !vBase.contains(s))
            v << s;
    }
    return v;
}

// Example: base x=1, y=2; mine x=1, y=3; disk x=5, y=4. x was not touched here and keeps 5, y
// becomes 3. A name removed here goes even if the other copy changed its value.
QMap<QString, QString> mergeMaps(const QMap<QString, QString>& mBase, const QMap<QString, QString>& mMine,
                                 const QMap<QString, QString>& mDisk)
{
    QMap<QString, QString> m = mDisk;
    for (auto it = mBase.cbegin(); it != mBase.cend(); ++it) {
        if (!mMine.contains(it.key()))
            m.remove(it.key());
    }
    for (auto it = mMine.cbegin(); it != mMine.cend(); ++it) {
        const auto itBase = mBase.constFind(it.key());
        if (itBase == mBase.cend() || itBase.value() != it.value())
            m.insert(it.key(), it.value());
    }
    return m;
}

namespace {
// The prefixes keep the two kinds of key apart: a style named "#5" gives "N:#5", an unnamed one
// with id 5 gives "#5".
QString styleKey(const _CNamedTextStyle& x)
{
    return x.m_sName.isEmpty() ? QStringLiteral("#%1").arg(x.m_nID) : QStringLiteral("N:") + x.m_sName;
}

const _CNamedTextStyle* styleOf(const _CNamedTextStyles& x, const QString& sKey)
{
    for (const _CNamedTextStyle& s : x.m_vStyles) {
        if (styleKey(s) == sKey)
            return &s;
    }
    return nullptr;
}

bool sameStyle(const _CNamedTextStyle& a, const _CNamedTextStyle& b)
{
    // The cast selects the comparison of the format part, so sizes less than 0.01 apart count as
    // unchanged.
    return a.m_nID == b.m_nID && a.m_sName == b.m_sName && static_cast<const _CTextStyle&>(a) == b;
}
} // namespace

_CNamedTextStyles mergeTextStyles(const _CNamedTextStyles& xBase, const _CNamedTextStyles& xMine,
                                  const _CNamedTextStyles& xDisk)
{
    _CNamedTextStyles x;
    for (const _CNamedTextStyle& s : xMine.m_vStyles) {
        const QString sKey = styleKey(s);
        const _CNamedTextStyle* pBase = styleOf(xBase, sKey);
        const _CNamedTextStyle* pDisk = styleOf(xDisk, sKey);
        if (pBase && sameStyle(s, *pBase)) {
            if (pDisk)
                x.m_vStyles << *pDisk;
            continue; // else removed by the other copy
        }
        x.m_vStyles << s;
    }
    for (const _CNamedTextStyle& s : xDisk.m_vStyles) {
        const QString sKey = styleKey(s);
        // A style found in the base but no longer in mine was removed here and must not come back
        // from the file.
        if (!styleOf(x, sKey) && !styleOf(xBase, sKey) && !styleOf(xMine, sKey))
            x.m_vStyles << s;
    }
    // One id, one style: a later one whose id is taken gets a free user id.
    for (int i = 0; i < x.m_vStyles.size(); ++i) {
        // Only earlier styles are compared, so the first holder of an id keeps it. With ids 300,
        // 301, 300 the third style tries 300 and 301 and gets 302.
        for (int j = 0; j < i; ++j) {
            if (x.m_vStyles[j].m_nID != x.m_vStyles[i].m_nID)
                continue;
            qint64 n = 300;
            while (x.indexOf(n) >= 0)
                ++n;
            x.m_vStyles[i].m_nID = n;
            break;
        }
    }
    return x;
}
