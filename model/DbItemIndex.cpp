// The database's full-text index functions, handed on to its index binding (model/DbIndexing.h).
#include "model/DbItem.h"

// Passes index calls on a database to its index binding member, so that callers need to know only
// the database object. Each function makes one call with its arguments unchanged and gives back
// the result as it is. No state, check or lock is added here, so preconditions, failure results
// and any required order of calls are those of the binding. A change in behaviour belongs there,
// while a changed signature has to be repeated here.
QString _CDbItem::makeIndexFileName() const
{
    return m_xIndexing.makeIndexFileName();
}

bool _CDbItem::openIndex(bool bReadOnly)
{
    return m_xIndexing.openIndex(bReadOnly);
}

// The result is a value of the nested type _TIndexUse and not a bool as with openIndex, so the two
// are not interchangeable for a caller.
_CDbItem::_TIndexUse _CDbItem::openIndexForSearch()
{
    return m_xIndexing.openIndexForSearch();
}

bool _CDbItem::clearIndex()
{
    return m_xIndexing.clearIndex();
}

bool _CDbItem::isIndexOutdated() const
{
    return m_xIndexing.isIndexOutdated();
}

bool _CDbItem::indexSaveFailed() const
{
    return m_xIndexing.indexSaveFailed();
}

// Hands on the binding's reference without a copy. A caller that needs the text beyond later index
// calls should take its own copy.
const QString& _CDbItem::indexSaveError() const
{
    return m_xIndexing.indexSaveError();
}

bool _CDbItem::takeIndexSaveNotice()
{
    return m_xIndexing.takeIndexSaveNotice();
}

bool _CDbItem::isIndexMarkedUnsaved() const
{
    return m_xIndexing.isIndexMarkedUnsaved();
}

_TIndexCatchUp _CDbItem::indexCatchUpNeeded() const
{
    return m_xIndexing.indexCatchUpNeeded();
}

bool _CDbItem::indexMissesNothing() const
{
    return m_xIndexing.indexMissesNothing();
}

void _CDbItem::leaveIndexBehind()
{
    m_xIndexing.leaveIndexBehind();
}

const _CIndexCommitRecord& _CDbItem::indexCommitRecord() const
{
    return m_xIndexing.indexCommitRecord();
}

_CIndexMark _CDbItem::indexMark() const
{
    return m_xIndexing.indexMark();
}

// Not const, unlike the restoring functions below, so it cannot be called through a const
// database.
QString _CDbItem::_shortenQsfPathForIndex(const QString& sItemPath, const QString& sName, bool bIdentify,
                                          bool bNoNewId, bool bLog)
{
    return m_xIndexing._shortenQsfPathForIndex(sItemPath, sName, bIdentify, bNoNewId, bLog);
}

QString _CDbItem::_restoreQsfPathFromIndex(const QString& sIdxPath, bool bLog) const
{
    return m_xIndexing._restoreQsfPathFromIndex(sIdxPath, bLog);
}

bool _CDbItem::_restoreQsfEntryFromIndex(const char* pszIdxPath, QString& sItemPath, QString& sName) const
{
    return m_xIndexing._restoreQsfEntryFromIndex(pszIdxPath, sItemPath, sName);
}

// The visitor is passed by reference and not stored here; when and how often it runs is up to the
// binding.
bool _CDbItem::_restoreQsfEntriesFromIndex(const std::vector<int>& vIds, const _TIndexHitVisitor& fnHit) const
{
    return m_xIndexing._restoreQsfEntriesFromIndex(vIds, fnHit);
}

bool _CDbItem::_restoreQsfKeysFromIndex(const std::vector<int>& vIds, _CIndexHitKeys& xKeys,
                                        std::vector<_CIndexHitKey>& vKeys) const
{
    return m_xIndexing._restoreQsfKeysFromIndex(vIds, xKeys, vKeys);
}

bool _CDbItem::isQsfEntryIndexOutdated(const QString& sItemPath, const QString& sName)
{
    return m_xIndexing.isQsfEntryIndexOutdated(sItemPath, sName);
}

bool _CDbItem::unindexQsfEntry(const QString& sItemPath, const QString& sName)
{
    return m_xIndexing.unindexQsfEntry(sItemPath, sName);
}

QString _CDbItem::parseQsfEntry(const QString& sItemPath, const QString& sName, bool bWithTitles) const
{
    return m_xIndexing.parseQsfEntry(sItemPath, sName, bWithTitles);
}

// bContinue is a reference handed straight through, so the binding can change the caller's
// variable in addition to returning a number.
int _CDbItem::indexQsfEntry(const QString& sItemPath, const QString& sName, _CProgressIndicator* pProgress,
                            bool& bContinue)
{
    return m_xIndexing.indexQsfEntry(sItemPath, sName, pProgress, bContinue);
}

bool _CDbItem::indexQsfFiles(const QString& sItemPath, _CProgressIndicator* pProgress)
{
    return m_xIndexing.indexQsfFiles(sItemPath, pProgress);
}

bool _CDbItem::indexQsfBranch(const QString& sItemPath, _CProgressIndicator* pProgress)
{
    return m_xIndexing.indexQsfBranch(sItemPath, pProgress);
}

bool _CDbItem::indexQsfChildren(const QString& sFolder, _CProgressIndicator* pProgress)
{
    return m_xIndexing.indexQsfChildren(sFolder, pProgress);
}

void _CDbItem::indexDb()
{
    m_xIndexing.indexDb();
}

bool _CDbItem::pushToAutoIndex(const QString& sPath)
{
    return m_xIndexing.pushToAutoIndex(sPath);
}

// This overload for several paths reports nothing back, whereas the one for a single path returns
// a bool.
void _CDbItem::pushToAutoIndex(const QStringList& vPaths)
{
    m_xIndexing.pushToAutoIndex(vPaths);
}

// Returns a reference to a set, not a snapshot. Copy it before looping if the loop body calls
// functions that may alter the queue.
const QSet<QString>& _CDbItem::autoIndexQueue() const
{
    return m_xIndexing.autoIndexQueue();
}

void _CDbItem::prepareForAutoIndex()
{
    m_xIndexing.prepareForAutoIndex();
}

void _CDbItem::updateIndexes()
{
    m_xIndexing.updateIndexes();
}

// Also a reference, so the same care applies as with autoIndexQueue.
const QSet<QString>& _CDbItem::pendingUnindex() const
{
    return m_xIndexing.pendingUnindex();
}
