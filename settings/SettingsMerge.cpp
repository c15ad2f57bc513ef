// Three-way merges of the settings lists two copies of the program can change.
#include "settings/SettingsMerge_p.h"

#include "core/LocalFile.h"

#include <algorithm>

namespace {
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

const _CMruDbEntry* recordOf(const QVector<_CMruDbEntry>& v, const QString& sPath)
{
    const auto it = std::find_if(v.begin(), v.end(), [&](const _CMruDbEntry& x) { return x == sPath; });
    return it == v.end() ? nullptr : &*it;
}
} // namespace

QVector<_CMruDbEntry> mergeRecentDbs(const QVector<_CMruDbEntry>& vBase, const QVector<_CMruDbEntry>& vMine,
                                     const QVector<_CMruDbEntry>& vDisk, const QStringList& vRecorded)
{
    const auto fnRecorded = [&](const QString& sPath) {
        return std::any_of(vRecorded.begin(), vRecorded.end(),
                           [&](const QString& s) { return _CLocalFile::isEquivalent(s, sPath); });
    };
    QVector<_CMruDbEntry> v;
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
        if (!pMine) {
            if (!pBase && !fnRecorded(s))
                v << x; // the other copy's
            continue;   // else removed here
        }
        v << (pBase && sameRecord(*pMine, *pBase) ? x : *pMine);
    }
    for (const _CMruDbEntry& x : vMine) {
        const QString& s = x.m_sDbFilePath;
        if (recordOf(v, s))
            continue;
        const _CMruDbEntry* pBase = recordOf(vBase, s);
        if (pBase && sameRecord(x, *pBase))
            continue; // removed by the other copy
        v << x;
    }
    return v;
}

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
