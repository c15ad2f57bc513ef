// Recent-database records: comparison with a path and the key=value record and list.
#include "settings/MruDbEntry.h"

#include "core/IniValues.h"
#include "core/KeyValEntries.h"
#include "core/LocalFile.h"
#include "settings/SettingsLists_p.h"

// Compares a recent-database record with a path and moves records to and from key=value entries.
// The list functions store a count and then call the single-record functions once per index, each
// with its own item key; those add a suffix per field. Writing and reading must use the same
// suffixes, or a stored value is no longer found and the default takes its place.
bool _CMruDbEntry::operator==(const QString& sPath) const
{
    return _CLocalFile::isEquivalent(m_sDbFilePath, sPath);
}

void iniPut(_CKeyValEntries& xEntries, const QString& sKey, const _CMruDbEntry& xEntry)
{
    iniPut(xEntries, sKey + QStringLiteral(".DbFilePath"), xEntry.m_sDbFilePath);
    iniPut(xEntries, sKey + QStringLiteral(".LastQsfPath"), xEntry.m_sLastQsfPath);
    iniPut(xEntries, sKey + QStringLiteral(".NavTabPos"), xEntry.m_nNavTabPos);
    iniPut(xEntries, sKey + QStringLiteral(".OutlineViewWidth"), xEntry.m_nOutlineViewWidth);
    iniPut(xEntries, sKey + QStringLiteral(".LabelTreeViewWidth"), xEntry.m_nLabelTreeViewWidth);
    iniPut(xEntries, sKey + QStringLiteral(".InfoItemListWidth"), xEntry.m_nInfoItemListWidth);
    iniPut(xEntries, sKey + QStringLiteral(".AttachmentListHeight"), xEntry.m_nAttachmentListHeight);
    iniPut(xEntries, sKey + QStringLiteral(".RelationPaneWidth"), xEntry.m_nRelationPaneWidth);
    iniPut(xEntries, sKey + QStringLiteral(".Visited"), xEntry.m_vVisited);
    iniPut(xEntries, sKey + QStringLiteral(".DbTabColor"), xEntry.m_clrDbTabColor);
}

// The limit on visited paths works on reading only; iniPut stores the list at its full length.
void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, _CMruDbEntry& xEntry,
            const _CMruDbEntry& xDef, int nMaxVisited)
{
    // The copy keeps the defaults intact while the fields are overwritten, even if xDef and xEntry
    // are the same object.
    const _CMruDbEntry xD(xDef);
    xEntry = xD;
    iniGet(xEntries, sKey + QStringLiteral(".DbFilePath"), xEntry.m_sDbFilePath, xD.m_sDbFilePath);
    iniGet(xEntries, sKey + QStringLiteral(".LastQsfPath"), xEntry.m_sLastQsfPath, xD.m_sLastQsfPath);
    iniGet(xEntries, sKey + QStringLiteral(".NavTabPos"), xEntry.m_nNavTabPos, xD.m_nNavTabPos);
    iniGet(xEntries, sKey + QStringLiteral(".OutlineViewWidth"), xEntry.m_nOutlineViewWidth,
           xD.m_nOutlineViewWidth);
    iniGet(xEntries, sKey + QStringLiteral(".LabelTreeViewWidth"), xEntry.m_nLabelTreeViewWidth,
           xD.m_nLabelTreeViewWidth);
    iniGet(xEntries, sKey + QStringLiteral(".InfoItemListWidth"), xEntry.m_nInfoItemListWidth,
           xD.m_nInfoItemListWidth);
    iniGet(xEntries, sKey + QStringLiteral(".AttachmentListHeight"), xEntry.m_nAttachmentListHeight,
           xD.m_nAttachmentListHeight);
    iniGet(xEntries, sKey + QStringLiteral(".RelationPaneWidth"), xEntry.m_nRelationPaneWidth,
           xD.m_nRelationPaneWidth);
    // No default is passed here: the reader empties the list first, so a record without a stored
    // list ends with no visited paths, whatever xDef holds.
    iniGetCappedList(xEntries, sKey + QStringLiteral(".Visited"), xEntry.m_vVisited);
    // The most recent paths stand first, so the cut takes the tail: of five paths with a limit of
    // 3, positions 3 and 4 go. A limit of 0 empties the list. The size test also keeps begin() +
    // nMaxVisited inside the list.
    if (nMaxVisited >= 0 && xEntry.m_vVisited.size() > nMaxVisited)
        xEntry.m_vVisited.erase(xEntry.m_vVisited.begin() + nMaxVisited, xEntry.m_vVisited.end());
    iniGet(xEntries, sKey + QStringLiteral(".DbTabColor"), xEntry.m_clrDbTabColor, xD.m_clrDbTabColor);
    // The flag is not part of the record, so the value copied from the defaults must not survive
    // loading.
    xEntry.m_bReadonly = false;
}

// Records that a longer list left in xEntries earlier are not removed here; the reader ignores
// them because it stops at the count.
void iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QVector<_CMruDbEntry>& vList)
{
    iniPut(xEntries, iniListCountKey(sKey), static_cast<int>(vList.size()));
    for (int i = 0; i < vList.size(); ++i)
        iniPut(xEntries, iniListItemKey(sKey, i), vList.at(i));
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QVector<_CMruDbEntry>& vList,
            int nMaxVisited)
{
    vList.clear();
    int nCount = -1;
    iniGet(xEntries, iniListCountKey(sKey), nCount, -1);
    // A missing count stays -1 and the loop does not run. With 40 entries in all, a stored count
    // of 1000000 gives 40 rounds at most.
    nCount = qMin(nCount, xEntries.count()); // a damaged count cannot make us loop for ever
    for (int i = 0; i < nCount; ++i) {
        _CMruDbEntry xEntry;
        // Each index adds one entry to the list, so a record whose keys are missing becomes an
        // entry with default values and the later ones keep their positions.
        iniGet(xEntries, iniListItemKey(sKey, i), xEntry, _CMruDbEntry(), nMaxVisited);
        vList.append(xEntry);
    }
}
