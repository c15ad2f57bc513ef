// Entry operations of the database object: removal, recycle bin, renaming, moving, free
// names, compaction and the clean-up of table entries of removed items.
#include "model/DbItem.h"

#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "model/DbLayout.h"
#include "model/DbProgress_p.h"
#include "model/QsfCall_p.h"
#include "model/StgStreamOverQFile.h"
#include "model/UserAbort.h"

#include <QDebug>

bool _CDbItem::removeFile(const QString& sGivenPath, bool bCleanRefs)
{
    if (!isFile(sGivenPath)) {
        qWarning() << "Failed to remove qsf file:" << sGivenPath << "[Not a qsf file]";
        return false;
    }
    // As stored: the ids, the index and the registries hold the paths so.
    const QString sPath = storedPathOf(sGivenPath);
    m_xIndexing.recordRemovedIndexPaths(sPath);
    const bool bTrashed = isTrashedName(_CLocalFile::leafOf(sPath));
    if (bTrashed)
        _readTrashKeptIfNeeded(); // read against the bin as it was
    auto fn = QSF_FN(remove_file);
    const QByteArray x = encodeQsfPath(sPath);
    if (!fn || !fn(m_hStg, x.constData())) {
        qCritical() << "Failed to remove qsf file:" << sPath;
        return false;
    }
    if (bTrashed)
        _forgetKeptOfFile(sPath);
    if (bCleanRefs)
        cleanOnFileRemoval(sPath);
    qDebug() << "removeQsfFile:" << sPath << "[OK]";
    return true;
}

bool _CDbItem::removeFolder(const QString& sGivenPath, bool bCleanRefs)
{
    if (!isFolder(sGivenPath)) {
        qWarning() << "Failed to remove qsf folder:" << sGivenPath << "[Not a qsf folder]";
        return false;
    }
    // As stored: the ids, the index and the registries hold the branch's paths so.
    const QString sPath = storedPathOf(sGivenPath);
    QStringList vSubs;
    // A cancelled listing abandons the removal: no item may lose its entry clean-up.
    if (bCleanRefs && !listEntriesRecursively(sPath, false, false, vSubs)) {
        qWarning() << "Failed to remove qsf folder:" << sPath << "[Cancelled]";
        return false;
    }
    m_xIndexing.recordRemovedIndexPaths(sPath);
    _readTrashKeptIfNeeded(); // read against the bin as it was
    auto fn = QSF_FN(remove_folder);
    const QByteArray x = encodeQsfPath(sPath);
    const bool bOk = fn && fn(m_hStg, x.constData());
    if (bOk) {
        _forgetKeptBelow(sPath);
        // The ids of items in the bin were kept for them: they go with the items (the
        // clean-up drops every id at and below the folder).
        if (bCleanRefs)
            cleanOnFolderRemoval(sPath, vSubs);
        else if (isInRecycleBin(sPath))
            itemIds().changeRoot(_CLocalFile::ensureTrailingSlash(sPath), QString());
        qDebug() << "removeQsfFolder:" << sPath << "[OK]";
    } else {
        qCritical() << "Failed to remove qsf folder:" << sPath;
    }
    return bOk;
}

bool _CDbItem::trashEntry(const QString& sPath, QString* psTrashedPath)
{
    // The library renames entries of a read-only container in memory all the same; refused
    // here first, so that the callers' clean-up never drops what the file still holds.
    if (isReadonly())
        return false;
    return _moveToRecycleBin(sPath, psTrashedPath);
}

bool _CDbItem::_moveToRecycleBin(const QString& sPath, QString* psTrashedPath)
{
    if (isStorageReadonly())
        return false;
    _CDbEntry h = getEntry(sPath);
    if (!h)
        return false;
    auto fnGetAttr = QSF_FN(get_attr);
    if (fnGetAttr && (quint64(fnGetAttr(h.storageHandle())) & _CDbLayout::nTrashedBit))
        return false;
    const QString sParent = _CLocalFile::parentOf(sPath);
    const QString sName = getName(h);
    if (sName.isEmpty())
        return false;
    QString sCand;
    for (qint64 n = 1;; ++n) {
        sCand = QStringLiteral("%1%2%3").arg(sName, QStringLiteral(".~."), QString::number(n));
        if (!exists(_CLocalFile::concatenate(sParent, sCand)))
            break;
    }
    int nErr = 0;
    if (!_rename(sPath, sCand, nErr, true))
        return false;
    h = getEntry(_CLocalFile::concatenate(sParent, sCand));
    fnGetAttr = QSF_FN(get_attr);
    const quint64 nAttr = (fnGetAttr && h) ? quint64(fnGetAttr(h.storageHandle())) : 0;
    auto fnSetAttr = QSF_FN(set_attr);
    if (!fnSetAttr || !h || !fnSetAttr(h.storageHandle(), nAttr | _CDbLayout::nTrashedBit))
        return false;
    if (psTrashedPath)
        *psTrashedPath = _CLocalFile::concatenate(sParent, sCand);
    return true;
}

bool _CDbItem::trashFile(const QString& sGivenPath, bool bCleanRefs)
{
    if (!isFile(sGivenPath)) {
        qWarning() << "Cannot trash qsf file:" << sGivenPath << "[Not found]";
        return false;
    }
    // As stored: the ids, the index and the registries hold the paths so.
    const QString sPath = storedPathOf(sGivenPath);
    m_xIndexing.recordRemovedIndexPaths(sPath);
    QString sTrashed;
    if (!trashEntry(sPath, &sTrashed)) {
        qCritical() << "Failed to trash qsf file:" << sPath;
        return false;
    }
    if (bCleanRefs)
        _takeFileRefs(sPath, _CLocalFile::leafOf(sTrashed));
    qDebug() << "trashQsfFile:" << sPath << "[OK]";
    return true;
}

bool _CDbItem::trashFolder(const QString& sGivenPath, bool bCleanRefs)
{
    if (!isFolder(sGivenPath)) {
        qWarning() << "Failed to trash qsf folder:" << sGivenPath << "[Not a qsf folder]";
        return false;
    }
    // As stored: the ids and the registries hold the branch's paths so.
    const QString sPath = storedPathOf(sGivenPath);
    QStringList vSubs;
    if (bCleanRefs && !listEntriesRecursively(sPath, false, false, vSubs)) {
        qWarning() << "Failed to trash qsf folder:" << sPath << "[Cancelled]";
        return false;
    }
    m_xIndexing.recordRemovedIndexPaths(sPath);
    QString sTrashed;
    if (!trashEntry(sPath, &sTrashed)) {
        qCritical() << "Failed to trash qsf folder:" << sPath;
        return false;
    }
    if (bCleanRefs) {
        // The outside copies are let go first, under the paths they were registered with:
        // none follows the branch into the bin.
        for (const QString& s : vSubs + QStringList(sPath))
            m_xExternOpens.deleteFolder(s);
        // The ids go into the bin with their items: no new item takes them, and the item
        // comes back with them. Going in, the items' entries leave the tables and are kept
        // with them (see rerootItemFolder). (A trash without the clean-up leaves the ids
        // where they were and keeps nothing.)
        rerootItemFolder(sPath, sTrashed);
    }
    qDebug() << "trashQsfFolder:" << sPath << "[OK]";
    return true;
}

bool _CDbItem::undeleteEntry(const QString& sGivenPath, QString* psNewName)
{
    // As stored: the ids kept in the bin hold the branch's paths so.
    const QString sPath = storedPathOf(sGivenPath);
    qsf5_entry* h = getEntry(sPath).storageHandle();
    auto fnGetAttr = QSF_FN(get_attr);
    if (!h || !fnGetAttr || !(quint64(fnGetAttr(h)) & _CDbLayout::nTrashedBit))
        return false;
    const quint64 nAttr = quint64(fnGetAttr(h));
    const QString sTrim = _CLocalFile::eliminateTrailingSlashes(sPath);
    const int nMark = sTrim.lastIndexOf(QLatin1String(".~."));
    if (nMark <= 0)
        return false;
    const QString sFormer = sTrim.left(nMark);
    const QString sFormerName = _CLocalFile::leafOf(sFormer);
    const QString sParent = _CLocalFile::parentOf(sFormer);
    if (sFormerName.isEmpty())
        return false;
    const QString sNewName = getUniqueQsfFileName(sParent, sFormerName);
    if (sNewName.isEmpty())
        return false;
    // The rename gives back what trashing kept: the ids first (they follow the entry; the
    // kept entries name the items by them), then the entries.
    int nErr = 0;
    if (!setName(sPath, sNewName, nErr))
        return false;
    const QString sRestored = _CLocalFile::concatenate(sParent, sNewName);
    if (qsf5_entry* hNew = getEntry(sRestored).storageHandle())
        if (auto fnSetAttr = QSF_FN(set_attr))
            fnSetAttr(hNew, nAttr & ~_CDbLayout::nTrashedBit);
    if (psNewName)
        *psNewName = sNewName;
    return true;
}

bool _CDbItem::setName(const QString& sPath, const QString& sNewName, int& nErr)
{
    return _rename(sPath, sNewName, nErr, false);
}

bool _CDbItem::_rename(const QString& sPath, const QString& sNewName, int& nErr, bool bTrashStep)
{
    const bool bFolder = isFolder(sPath);
    const bool bFile = isFile(sPath);
    auto fn = QSF_FN(set_name);
    if (!fn)
        return false;
    // The paths as stored, which the ids and the registries hold, whatever case the
    // caller gave.
    const QString sStored = storedPathOf(sPath);
    // The mark sits on the entry's name: a folder's trailing "/" must not hide it.
    const bool bOldMarked = isTrashedName(_CLocalFile::eliminateTrailingSlashes(sPath));
    const bool bNewMarked = isTrashedName(sNewName);
    // An entry may cross the recycle bin's edge: what the bin keeps is read against the bin
    // as it was.
    if (bFolder || bOldMarked != bNewMarked)
        _readTrashKeptIfNeeded();
    // The library renames entries of a read-only container in memory, where no commit can
    // store it: the outline would show a name the file does not hold. Asked again after the
    // read, which may have met a damaged table and left the container read-only.
    if (isStorageReadonly()) {
        nErr = -2;
        return false;
    }
    // A renamed file's words leave the index entry of its old name (with the next commit),
    // recorded while it still has that name; the new name is indexed.
    const bool bFileRenamed = bFile && !bOldMarked && !bNewMarked;
    if (bFileRenamed)
        m_xIndexing.recordRemovedIndexPaths(sStored);
    const QByteArray xPath = encodeQsfPath(sPath);
    const QByteArray xName = encodeQsfPath(sNewName);
    if (!fn(m_hStg, xPath.constData(), xName.constData(), &nErr)) {
        if (bFileRenamed)
            (void)pushToAutoIndex(sStored); // still there: indexed again after its removal
        return false;
    }
    const QString sOld = bFolder ? _CLocalFile::ensureTrailingSlash(sStored) : sStored;
    const QString sNew = _CLocalFile::concatenate(_CLocalFile::parentOf(sStored), sNewName);
    if (bFolder && bNewMarked && bTrashStep) {
        // Trashed: trashFolder decides whether the ids go along (the clean-up).
        pushToAutoIndex(sOld);
    } else if (bFolder) {
        // A renamed item folder lives at another path, into, out of or within the recycle
        // bin too: what points to it follows, what the bin kept for its items goes back as
        // they come out, and what came back from the bin is indexed again.
        rerootItemFolder(sOld, sNew);
    } else if (bOldMarked && bNewMarked) {
        qDebug() << "_CDbItem::setName() for qsf file:" << _CNamedVar<QString>("sEntrySrc", sOld)
                 << _CNamedVar<QString>("sNewName", sNewName) << "[indexSkipped]";
    } else if (bNewMarked) {
        pushToAutoIndex(sOld);
    } else if (bOldMarked) {
        // A file back from the recycle bin: indexed, and what was kept with it goes back.
        pushToAutoIndex(sNew);
        _restoreKeptOfFile(_CLocalFile::ensureTrailingSlash(_CLocalFile::parentOf(sStored)),
                           _CLocalFile::leafOf(sStored), sNewName);
    } else if (bFile) {
        pushToAutoIndex(sOld);
        pushToAutoIndex(sNew);
        m_xExternOpens.renameFile(sOld, sNew);
    }
    return true;
}

_CDbEntry _CDbItem::moveEntry(const QString& sPath, const QString& sDstFolder, int nPos)
{
    // As setName: a move the file cannot take is refused before anything changes.
    if (isStorageReadonly()) {
        qWarning() << "Failed to move qsf entry:" << sPath << "[Read-only database]";
        return nullptr;
    }
    const bool bFolder = isFolder(sPath);
    QString sOldLocation;
    if (bFolder)
        sOldLocation = getLocationText(sPath, QStringLiteral("/"));
    // Both ends as stored, which the ids and the registries hold, whatever case the caller
    // gave.
    const QString sFrom = storedPathOf(sPath);
    const QString sTo = storedPathOf(sDstFolder);
    const bool bOtherFolder = !_CLocalFile::isEquivalent(_CLocalFile::dirOf(sFrom, true), sTo);
    // A file that goes to another item leaves the index entry of the one it was in (its
    // words there go with the next commit) and is indexed with the one it joins, out of
    // the recycle bin too. Recorded while it is still there to be found.
    const bool bFileElsewhere = !bFolder && bOtherFolder && isFile(sFrom);
    if (bFileElsewhere)
        m_xIndexing.recordRemovedIndexPaths(sFrom);
    // The folder may cross the recycle bin's edge: what the bin keeps is read against the
    // bin as it was. The read may meet a damaged table, which leaves the container
    // read-only: the move is refused then as above.
    if (bFolder && bOtherFolder) {
        _readTrashKeptIfNeeded();
        if (isStorageReadonly()) {
            qWarning() << "Failed to move qsf entry:" << sPath << "[Read-only database]";
            return nullptr;
        }
    }
    auto fn = QSF_FN(move_entry);
    const QByteArray xSrc = encodeQsfPath(sPath);
    const QByteArray xDst = encodeQsfPath(sDstFolder);
    const _CDbEntry h(fn ? fn(m_hStg, xSrc.constData(), xDst.constData(), nPos) : nullptr);
    if (!h) {
        qCritical() << "Failed to move qsf entry:" << sPath;
        if (bFileElsewhere)
            (void)pushToAutoIndex(sFrom); // still there: indexed again after its removal
        return nullptr;
    }
    if (!bOtherFolder)
        return h;
    const QString sNew = _CLocalFile::concatenate(sTo, getName(h));
    if (bFolder) {
        // Whoever moved it, what points to the item follows it here.
        rerootItemFolder(sFrom, sNew);
        qDebug() << "moveFolder:" << sOldLocation << "-->" << getLocationText(sNew, QStringLiteral("/"))
                 << "[OK]";
    } else {
        // Its outside copy follows the file, and it is indexed where it now lies.
        m_xExternOpens.renameFile(sFrom, sNew);
        m_xIndexing.followMovedFile(sFrom, sNew);
        qDebug() << "moveFile:" << _CLocalFile::leafOf(sPath) << "-->"
                 << getLocationText(sDstFolder, QStringLiteral("/")) << "[OK]";
    }
    return h;
}

_CDbEntry _CDbItem::moveFolder(const QString& sPath, const QString& sDstParent, int nPos)
{
    return moveEntry(_CLocalFile::ensureTrailingSlash(sPath), sDstParent, nPos);
}

void _CDbItem::rerootItemFolder(const QString& sOldFolder, const QString& sNewFolder)
{
    const QString sOld = _CLocalFile::ensureTrailingSlash(sOldFolder);
    const QString sNew = _CLocalFile::ensureTrailingSlash(sNewFolder);
    if (sOld.isEmpty() || sNew.isEmpty() || _CLocalFile::isEquivalent(sOld, sNew))
        return;
    // The ids name the items wherever they are: links, labels, dates, bookmarks and the
    // index (its id-form paths) keep to them.
    const int nIds = itemIds().changeRoot(sOld, sNew);
    m_xExternOpens.movePath(sOld, sNew);
    m_xIndexing.followMovedFolder(sOld, sNew);
    // Every road into or out of the recycle bin passes here: the items' entries are kept
    // with them going in, and given back coming out.
    _followBinCrossing(sOld, sNew);
    qDebug() << "rerootItemFolder:" << sOld << "-->" << sNew << _CNamedVar<int>("nItemIds", nIds);
}

QString _CDbItem::getUniqueQsfFileName(const QString& sFolder, const QString& sName) const
{
    if (sFolder.isEmpty() || !exists(sFolder))
        return QString();
    if (!sName.isEmpty() && !exists(_CLocalFile::concatenate(sFolder, sName)))
        return sName;
    const int nDot = sName.indexOf(QLatin1Char('.'));
    const QString sBase = nDot < 0 ? sName : sName.left(nDot);
    const QString sSuffix = nDot < 0 ? QString() : sName.mid(nDot + 1);
    for (qint64 n = 1; n < 2147483646LL; ++n) {
        const QString sCand = sBase + (sBase.isEmpty() ? QString() : QStringLiteral("_")) +
                              QString::number(n) +
                              (sSuffix.isEmpty() ? QString() : QLatin1Char('.') + sSuffix);
        if (!exists(_CLocalFile::concatenate(sFolder, sCand)))
            return sCand;
    }
    return QString();
}

int _CDbItem::emptyRecycleBin(_CProgressIndicator* pProgress)
{
    int nFolders = 0, nFiles = 0;
    auto fnGetAttr = QSF_FN(get_attr);
    std::function<void(const QString&)> fnWalk = [&](const QString& sFolder) {
        std::vector<_CQsfEntryEx> vSubs;
        listFolders(sFolder, vSubs, true);
        for (const _CQsfEntryEx& x : vSubs) {
            const QString sPath = _CLocalFile::concatenate(sFolder, x.sName) + QLatin1Char('/');
            if (!dbStepIt(pProgress, sPath))
                throw _CUserAbort(_CUserAbort::_TText::BinFolderStep);
            qsf5_entry* h = getFolder(sPath).storageHandle();
            if (h && fnGetAttr && (quint64(fnGetAttr(h)) & _CDbLayout::nTrashedBit))
                if (removeFolder(sPath, false))
                    ++nFolders;
            if (!isFolder(sPath))
                continue;
            std::vector<_CQsfEntryEx> vFiles;
            listFiles(sPath, vFiles, true);
            for (const _CQsfEntryEx& f : vFiles) {
                if (!dbStepIt(pProgress, f.sName))
                    throw _CUserAbort(_CUserAbort::_TText::BinFileStep);
                if (f.isTrashed() && removeFile(_CLocalFile::concatenate(sPath, f.sName), false))
                    ++nFiles;
            }
            fnWalk(sPath);
        }
    };
    try {
        fnWalk(_CDbLayout::sDataRoot);
    } catch (const _CUserAbort& x) {
        qWarning() << "emptyRecycleBin:" << x.what();
    }
    return nFolders + nFiles;
}

namespace {
struct _COptimizeData
{
    _CProgressIndicator* pProgress;
    bool bUtf8;
};

void optimizeCallback(const char* pszStage, const char* pszPath, void* pUser, bool* pbAbort)
{
    auto* p = static_cast<_COptimizeData*>(pUser);
    if (!p)
        return;
    auto fnDecode = [&](const char* psz) {
        return p->bUtf8 ? QString::fromUtf8(psz ? psz : "") : QString::fromLatin1(psz ? psz : "");
    };
    const QString sText = fnDecode(pszPath) + QStringLiteral("(%1)").arg(fnDecode(pszStage));
    if (p->pProgress && !dbStepIt(p->pProgress, sText) && pbAbort)
        *pbAbort = true;
}
} // namespace

int _CDbItem::optimizeForSize(_CProgressIndicator* pProgress)
{
    // The library commits: nothing is written to a database found damaged. Compacting may
    // move any entry of the tree: every table is read first.
    if (!m_xAfterOpen.checkAllFolderTables()) {
        qCritical() << "optimizeForSize:" << m_sDbFilePath << "[Failed]"
                    << "damaged";
        return -1;
    }
    // The library commits the container: the tables go with it, or nothing is done.
    if (!saveLinkEntries()) {
        qCritical() << "optimizeForSize:" << m_sDbFilePath << "[Failed]"
                    << "tables not saved";
        return -1;
    }
    auto fn = QSF_FN(optimize_for_size);
    if (!fn)
        return -1;
    _COptimizeData xData{pProgress, m_bUtf8Paths};
    const int nRet = fn(m_hStg, optimizeCallback, &xData);
    if (nRet >= 0 && m_pFileStream && !m_pFileStream->sync())
        return -1;
    return nRet;
}

void _CDbItem::cleanOnFileRemoval(const QString& sPath)
{
    _takeFileRefs(sPath, QString());
}

void _CDbItem::cleanOnFolderRemoval(const QString& sPath, const QStringList& vSubFolders)
{
    _takeItemRefs(_idsOfBranch(sPath, vSubFolders), false);
    for (const QString& s : vSubFolders + QStringList(sPath))
        m_xExternOpens.deleteFolder(s);
    itemIds().changeRoot(_CLocalFile::ensureTrailingSlash(sPath), QString());
}
