// What the recycle bin keeps of trashed entries: the table entries trashing takes out,
// kept with the entry, put back when it comes back, forgotten when it goes for good.
#include "model/DbItem.h"

#include "core/LocalFile.h"
#include "model/BookmarkItems.h"
#include "model/DbLayout.h"
#include "model/LabelRoot.h"

#include <QDebug>
#include <QSet>

namespace {
// The tables that hold entries of items: not the item ids (which go into the bin with
// their items) nor the other databases.
bool holdsItemRefs(int nTable)
{
    return nTable != _CDbItem::TblItemIds && nTable != _CDbItem::TblDbRefs;
}

QString tableFileName(int nTable)
{
    return QString::fromLatin1(_CDbItem::linkTableInfo(nTable).pszFileName);
}
} // namespace

QString _CDbItem::trashKeptPath()
{
    return linkTablePath(TblTrashKept);
}

_CTrashKeptRefs& _CDbItem::trashKept()
{
    _readTrashKeptIfNeeded();
    return m_xTrashKept;
}

void _CDbItem::_readTrashKeptIfNeeded() const
{
    if (m_xTrashKept.isRead())
        return;
    m_xTrashKept.beginRead();
    m_xTrashKept.readLinkEntryText(loadText(trashKeptPath(), QString()));
    // A build that does not keep may have put entries back, or emptied the bin, since the
    // file was written: what no longer waits in the bin goes (at the next write).
    const _CItemIdTable& xIds = itemIds();
    const int nLeft = m_xTrashKept.forgetIf([&](const _CTrashKeptRefs::_CRef& x) {
        const QString sItem = xIds.pathOf(x.nItemId);
        if (sItem.isEmpty())
            return true;
        if (x.sEntry.isEmpty()) {
            if (!isInRecycleBin(sItem))
                return true;
            if (isFolder(sItem))
                return false;
        } else if (isTrashed(_CLocalFile::concatenate(sItem, x.sEntry))) {
            return false;
        }
        // A folder table that cannot be read hides whether the item still waits in the bin:
        // what it kept stays (a copy the database goes on in commits it as it was).
        return !m_xAfterOpen.hides(sItem);
    });
    if (nLeft > 0)
        qInfo() << "Kept entries of items no longer in the recycle bin left out:" << nLeft;
    m_xTrashKept.setModified(false);
}

QSet<qint64> _CDbItem::keptBookmarkIds()
{
    QSet<qint64> v;
    const QString sTable = tableFileName(TblBookmarks);
    for (const _CTrashKeptRefs::_CRef& x : trashKept().refs())
        if (x.sTable == sTable)
            if (const qint64 nId = _CBookmarkItems::idOfKept(x.sLine); nId >= 0)
                v.insert(nId);
    return v;
}

_CLinkEntryTable* _CDbItem::_keptTable(const QString& sTable)
{
    for (int i = 0; i < TblCount; ++i)
        if (holdsItemRefs(i) && sTable == tableFileName(i))
            return linkEntryTable(i);
    return nullptr;
}

QVector<qint64> _CDbItem::_idsOfBranch(const QString& sFolder, const QStringList& vSubFolders) const
{
    QVector<qint64> vIds;
    for (const QString& s : vSubFolders)
        if (const qint64 nId = idOfQsfPathReadonly(s); nId >= 0)
            vIds << nId;
    if (const qint64 nId = idOfQsfPathReadonly(sFolder); nId >= 0)
        vIds << nId;
    return vIds;
}

void _CDbItem::_takeItemRefs(const QVector<qint64>& vIds, bool bKeep)
{
    for (qint64 nId : vIds) {
        for (int i = 0; i < TblCount; ++i) {
            _CLinkEntryTable* p = holdsItemRefs(i) ? linkEntryTable(i) : nullptr;
            if (!p)
                continue;
            const QStringList v = p->takeItemRefs(nId);
            if (bKeep)
                trashKept().keep(nId, QString(), tableFileName(i), v);
        }
    }
}

void _CDbItem::_takeFileRefs(const QString& sPath, const QString& sTrashedName)
{
    if (sPath.isEmpty())
        return;
    const qint64 nId = idOfQsfPathReadonly(_CLocalFile::dirOf(sPath, true));
    if (nId >= 0) {
        for (int i = 0; i < TblCount; ++i) {
            _CLinkEntryTable* p = holdsItemRefs(i) ? linkEntryTable(i) : nullptr;
            if (!p)
                continue;
            const QStringList v = p->takeFileRefs(nId, _CLocalFile::leafOf(sPath));
            if (!sTrashedName.isEmpty())
                trashKept().keep(nId, sTrashedName, tableFileName(i), v);
        }
    }
    m_xExternOpens.deleteFile(sPath);
}

void _CDbItem::_restoreKeptRefs(const QVector<_CTrashKeptRefs::_CRef>& vRefs)
{
    auto fnOneTaking = [](const _CTrashKeptRefs::_CRef& a, const _CTrashKeptRefs::_CRef& b) {
        return a.nItemId == b.nItemId && a.sEntry == b.sEntry && a.sTable == b.sTable;
    };
    for (int iEnd = vRefs.size(); iEnd > 0;) {
        int iBegin = iEnd - 1;
        while (iBegin > 0 && fnOneTaking(vRefs.at(iBegin - 1), vRefs.at(iEnd - 1)))
            --iBegin;
        for (int i = iBegin; i < iEnd; ++i) {
            const _CTrashKeptRefs::_CRef& x = vRefs.at(i);
            _CLinkEntryTable* p = _keptTable(x.sTable);
            if (!p) {
                qWarning() << "Kept entry of an unknown table dropped:" << x.sTable << x.sLine.left(256);
                continue;
            }
            // An entry that names another item goes back with that item: it waits while
            // the item is in the bin, and goes when the item went for good.
            bool bPut = true;
            for (qint64 nOther : p->keptOtherItems(x.nItemId, x.sLine)) {
                const QString sOther = itemIds().pathOf(nOther);
                if (sOther.isEmpty()) {
                    qDebug() << "Kept entry dropped; its other item is gone:" << x.sTable << x.sLine;
                    bPut = false;
                    break;
                }
                if (isInRecycleBin(sOther)) {
                    trashKept().keep(nOther, QString(), x.sTable, {x.sLine});
                    bPut = false;
                    break;
                }
            }
            if (bPut && !p->restoreItemRef(x.nItemId, x.sLine))
                qWarning() << "Kept entry not put back:" << x.sTable << x.sLine.left(256);
        }
        iEnd = iBegin;
    }
}

void _CDbItem::_restoreKeptBelow(const QString& sFolder)
{
    if (trashKept().isEmpty())
        return;
    const _CItemIdTable& xIds = itemIds();
    const QVector<_CTrashKeptRefs::_CRef> v = trashKept().takeIf([&](const _CTrashKeptRefs::_CRef& x) {
        if (!x.sEntry.isEmpty())
            return false; // kept with a file that is still in the bin
        const QString sItem = xIds.pathOf(x.nItemId);
        return !sItem.isEmpty() && _CLocalFile::contains(sFolder, sItem) && !isInRecycleBin(sItem);
    });
    _restoreKeptRefs(v);
}

void _CDbItem::_followBinCrossing(const QString& sOld, const QString& sNew)
{
    const bool bWasInBin = isInRecycleBin(sOld);
    const bool bInBin = isInRecycleBin(sNew);
    if (bWasInBin && !bInBin) {
        _restoreKeptBelow(sNew);
        return;
    }
    if (bWasInBin || !bInBin)
        return;
    // The items of the branch that were out of the bin (not those trashed below it before,
    // which kept theirs then), by the ids that followed them. The folder was out of it: the
    // part of a path below the folder tells.
    const _CItemIdTable& xIds = itemIds();
    QVector<qint64> vIds;
    for (const qint64 nId : xIds.idsAtOrBelow(sNew)) {
        const QString sItem = xIds.pathOf(nId);
        const QString sBelow =
            sItem.startsWith(sNew) ? sItem.mid(sNew.size()) : _CLocalFile::changeRoot(sItem, sNew, sOld);
        if (!isInRecycleBin(sBelow) && isFolder(sItem))
            vIds << nId;
    }
    _takeItemRefs(vIds, true);
}

void _CDbItem::_restoreKeptOfFile(const QString& sFolder, const QString& sTrashedName,
                                  const QString& sNewName)
{
    const qint64 nId = idOfQsfPathReadonly(sFolder);
    if (nId < 0 || trashKept().isEmpty())
        return;
    const QString sEntry = _CLinkEntryTable::cleanTableField(sTrashedName);
    QVector<_CTrashKeptRefs::_CRef> v = trashKept().takeIf(
        [&](const _CTrashKeptRefs::_CRef& x) { return x.nItemId == nId && x.sEntry == sEntry; });
    for (_CTrashKeptRefs::_CRef& x : v) {
        if (_CLinkEntryTable* p = _keptTable(x.sTable))
            x.sLine = p->renameKeptFile(x.sLine, sNewName);
        x.sEntry.clear();
    }
    // A file put back into an item that is itself in the bin: its entries wait for the
    // item, kept with it.
    if (isInRecycleBin(sFolder)) {
        for (const _CTrashKeptRefs::_CRef& x : qAsConst(v))
            trashKept().keep(nId, QString(), x.sTable, {x.sLine});
        return;
    }
    _restoreKeptRefs(v);
}

void _CDbItem::_forgetKeptBelow(const QString& sFolder)
{
    if (trashKept().isEmpty())
        return;
    // Asked of the kept entries (few), not of every id of the database.
    const _CItemIdTable& xIds = itemIds();
    auto fnBelow = [&](qint64 nId) {
        const QString sItem = xIds.pathOf(nId);
        return !sItem.isEmpty() && _CLocalFile::contains(sFolder, sItem);
    };
    trashKept().forgetIf([&](const _CTrashKeptRefs::_CRef& x) {
        if (fnBelow(x.nItemId))
            return true;
        if (_CLinkEntryTable* p = _keptTable(x.sTable))
            for (qint64 nOther : p->keptOtherItems(x.nItemId, x.sLine))
                if (fnBelow(nOther))
                    return true;
        return false;
    });
}

void _CDbItem::_forgetKeptOfFile(const QString& sPath)
{
    if (trashKept().isEmpty())
        return;
    const qint64 nId = idOfQsfPathReadonly(_CLocalFile::dirOf(sPath, true));
    const QString sEntry = _CLinkEntryTable::cleanTableField(_CLocalFile::leafOf(sPath));
    if (nId >= 0)
        trashKept().forgetIf(
            [&](const _CTrashKeptRefs::_CRef& x) { return x.nItemId == nId && x.sEntry == sEntry; });
}

void _CDbItem::_followLabelInKept(const QString& sOld, const QString& sNew)
{
    _CTrashKeptRefs& xKept = trashKept();
    if (xKept.isEmpty())
        return;
    const QString sTable = tableFileName(TblLabels);
    if (sNew.isEmpty()) {
        xKept.forgetIf([&](const _CTrashKeptRefs::_CRef& x) {
            QString sLine = x.sLine;
            return x.sTable == sTable && _CLabelRoot::followKeptRef(sLine, sOld, QString());
        });
        return;
    }
    xKept.rewriteLines(sTable, [&](QString& sLine) {
        const QString sWas = sLine;
        return _CLabelRoot::followKeptRef(sLine, sOld, sNew) && sLine != sWas;
    });
}
