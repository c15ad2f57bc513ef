// The match stages over one result set.
#include "search/MatchStages.h"

#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "core/QueryItem.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "search/SearchStep_p.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>

#include <functional>

namespace {

// Times a stage and writes its line: label, count before, "-->", count after, nMsecs.
class _CStageLog
{
public:
    // Takes the count before on construction and keeps a reference to the set, so it is declared
    // first in runStage and the set has to outlive it.
    _CStageLog(const char* pszLabel, const _CQueryResults& xResults)
        : m_pszLabel(pszLabel), m_xResults(xResults), m_nBefore(xResults.size())
    {
        m_tElapsed.start();
    }
    // Runs on every way out of the stage, early returns included. The count after is read through
    // the reference, so content swapped into the same set is seen.
    ~_CStageLog()
    {
        qDebug().noquote() << m_pszLabel << m_nBefore << "-->" << m_xResults.size()
                           << _CNamedVar<qint64>("nMsecs", m_tElapsed.elapsed());
    }
    _CStageLog(const _CStageLog&) = delete;
    _CStageLog& operator=(const _CStageLog&) = delete;

private:
    const char* m_pszLabel;
    const _CQueryResults& m_xResults;
    size_t m_nBefore;
    QElapsedTimer m_tElapsed;
};

// Keeps the rows for which fnKeep is true (built apart, then swapped in).
void keepRows(_CQueryResults& xResults, const std::function<bool(const _CQueryResult&)>& fnKeep)
{
    _CQueryResults xNew;
    // Rows come in the set's own order, so the end is the right insertion hint for each of them.
    for (const _CQueryResult& r : xResults) {
        if (fnKeep(r))
            xNew.insert(xNew.end(), r);
    }
    xResults.swap(xNew);
}

// On an empty set, a title row per path; on a filled one the rows whose item is in vPaths
// (bKeepIn) or is not in it (!bKeepIn).
void applyPaths(_CQueryResults& xResults, const QSet<QString>& vPaths, bool bKeepIn)
{
    // Emptiness alone selects filling; nothing here tells a fresh set from one narrowed to
    // nothing. bKeepIn plays no part in this branch, which is why the label stage handles "none of
    // them" on an empty set itself.
    if (xResults.empty()) {
        for (const QString& s : vPaths)
            xResults(_CQueryResult(s, QString()));
        return;
    }
    // One comparison serves both modes: a listed path passes when bKeepIn is true, an unlisted one
    // when it is false.
    keepRows(xResults, [&](const _CQueryResult& r) { return vPaths.contains(r.m_sItemPath) == bKeepIn; });
}

} // namespace

QDate _CMatchEntryBase::dateOfTime(qint64 t)
{
    // The cast wraps times outside 0 ... 4294967295 instead of refusing them: 4294967296 reads as
    // 0, the epoch. The date is that of the local time zone, the default of fromSecsSinceEpoch.
    return QDateTime::fromSecsSinceEpoch(static_cast<quint32>(t)).date();
}

// Gathers one path set over the labels, then applies it to the rows once. With no usable label the
// set stays empty: logic 0 and 1 then yield no rows, logic 2 excludes none.
void _CMatchLabels::runStage(const _CDbItem* pDb, _CQueryResults& xResults) const
{
    _CStageLog xLog("matchLabels:", xResults);
    QSet<QString> vL;
    bool bFirst = true;
    for (const QString& sRaw : *m_pLabels) {
        // A blank label is skipped before it counts; under logic 0 it could otherwise intersect
        // everything away.
        const QString sLabel = sRaw.trimmed();
        if (sLabel.isEmpty())
            continue;
        QSet<QString> vP;
        pDb->listLabelledPaths(sLabel,
                               std::function<void(const QString&)>([&vP](const QString& s) { vP.insert(s); }),
                               m_bInclSub);
        if (m_nLogicOpr == 0) {
            // The first label seeds the set, since intersecting with the initial empty set would
            // give nothing. Labels on {a, b} and {b, c} leave {b}.
            if (bFirst)
                vL = vP;
            else
                vL.intersect(vP);
            bFirst = false;
            qDebug().noquote() << "AND-Label:" << sLabel << "-->" << vL.size();
            // No later label can add to an empty intersection.
            if (vL.isEmpty())
                break;
        } else if (m_nLogicOpr == 1 || m_nLogicOpr == 2) {
            // Logic 2 gathers the union as well: an item with even one of the labels has to go.
            vL.unite(vP);
            qDebug().noquote() << (m_nLogicOpr == 1 ? "OR-Label:" : "NOT-Label:") << sLabel << "-->"
                               << vL.size();
        }
    }
    if (m_nLogicOpr == 2) {
        // The items carrying none of the labels.
        if (xResults.empty()) {
            // With notes and attachments out of scope addEntriesOf returns before listing files,
            // so the walk yields title rows at most.
            _CQueryItem xTitles;
            xTitles.m_bScopeNotes = xTitles.m_bScopeAttachments = false;
            _CMatchPreloadEntriesInRange::_CPredListQsfEntries xAll(pDb, &xTitles, nullptr);
            _CMatchPreloadEntriesInRange::addSubItems(pDb, _CDbLayout::sDataRoot, false, xAll);
            for (const _CQueryResult& r : xAll) {
                // Paths are compared as plain strings, so both sources have to spell an item
                // alike, trailing slash included.
                if (!vL.contains(r.m_sItemPath))
                    xResults.insert(xResults.end(), r);
            }
            return;
        }
        applyPaths(xResults, vL, false);
        return;
    }
    applyPaths(xResults, vL, true); // other logic values collected nothing
}

void _CMatchCalendar::runStage(const _CDbItem* pDb, _CQueryResults& xResults) const
{
    _CStageLog xLog("matchCalendar:", xResults);
    if (!m_dStart.isValid() || !m_dEnd.isValid())
        return;
    const QDate d1 = qMin(m_dStart, m_dEnd), d2 = qMax(m_dStart, m_dEnd);
    _CPredVector<QString> vP;
    pDb->selectInfoItemsInPeriod(d1, d2, vP);
    // A set, so an item with several entries in the period counts once; empty paths are left out
    // and do not become title rows.
    QSet<QString> vSet;
    for (const QString& s : vP) {
        if (!s.isEmpty())
            vSet.insert(s);
    }
    applyPaths(xResults, vSet, true);
}

// Narrows only: unlike the label and calendar stages it leaves an empty set empty.
void _CMatchDateModified::runStage(const _CDbItem* pDb, _CQueryResults& xResults) const
{
    _CStageLog xLog("matchLastModified:", xResults);
    keepRows(xResults,
             [&](const _CQueryResult& r) { return matchEntry(pDb, r.m_sItemPath, r.m_sEntryName); });
}

// Finds the entry's time in seconds, then compares local dates rather than seconds, so both end
// days count in full: a file saved at 23:59 on the end date still matches.
bool _CMatchDateModified::matchEntry(const _CDbItem* pDb, const QString& sItemPath,
                                     const QString& sEntryName) const
{
    if (sItemPath.isEmpty())
        return false;
    qint64 t = 0;
    if (!sEntryName.isEmpty()) {
        const QString sPath = _CLocalFile::concatenate(sItemPath, sEntryName);
        if (!pDb->getFile(sPath, false))
            return false;
        t = pDb->getModifyTime(sPath);
        _CDbItem::_CShortcutInfo xInfo;
        // A shortcut's target takes over only when it is an existing file; a folder or a missing
        // target leaves the shortcut's own time in t.
        if (pDb->retrieveShortcutInfo(sPath, xInfo) && !xInfo.m_sEvalPath.isEmpty()) {
            const QFileInfo fi(xInfo.m_sEvalPath);
            if (fi.isFile())
                t = fi.lastModified().toSecsSinceEpoch();
        }
    } else {
        if (!pDb->getFolder(sItemPath))
            return false;
        t = pDb->getModifyTime(sItemPath);
    }
    // 0 is taken as no time; without this test it would pass for a day around the epoch.
    if (t == 0)
        return false;
    const QDate d = dateOfTime(t);
    return m_dStart <= d && d <= m_dEnd;
}

void _CMatchPreloadEntriesInRange::_CPredListQsfEntries::addEntriesOf(const QString& sItemPath)
{
    searchStep(m_pProgress, sItemPath);
    if (m_pQuery->m_bScopeTitles)
        (*this)(_CQueryResult(sItemPath, QString()));
    // Spares the file listing when titles alone are wanted.
    if (!m_pQuery->m_bScopeNotes && !m_pQuery->m_bScopeAttachments)
        return;
    std::vector<_CQsfEntryEx> vFiles;
    m_pDb->listFiles(sItemPath, vFiles, false);
    for (const _CQsfEntryEx& f : vFiles) {
        searchStep(m_pProgress, f.sName + QStringLiteral(" [Preload]"));
        // A file counts as either default note or attachment, judged by its name, so one scope
        // flag decides on it.
        const bool bNote = isDefNoteFn(f.sName, true);
        if (bNote ? m_pQuery->m_bScopeNotes : m_pQuery->m_bScopeAttachments)
            (*this)(_CQueryResult(sItemPath, f.sName));
    }
}

void _CMatchPreloadEntriesInRange::addSubItems(const _CDbItem* pDb, const QString& sFolder, bool bInclTrashed,
                                               _CPredListQsfEntries& xList)
{
    std::vector<_CQsfEntryEx> vSubs;
    pDb->listFolders(sFolder, vSubs, bInclTrashed);
    for (const _CQsfEntryEx& x : vSubs) {
        // The slash is added before the path is used, so the rows and the recursion see the same
        // spelling of the item path.
        const QString sChild = _CLocalFile::ensureTrailingSlash(_CLocalFile::concatenate(sFolder, x.sName));
        xList.addEntriesOf(sChild);
        addSubItems(pDb, sChild, bInclTrashed, xList);
    }
}

// Two optional limits give four cases. Rows taken from the last results are copied as they are,
// without a look at the scope flags; the two cases that walk the database apply them.
void _CMatchPreloadEntriesInRange::runStage(const _CDbItem* pDb, _CQueryResults& xResults) const
{
    _CStageLog xLog("preloadEntries:", xResults);
    _CPredListQsfEntries xList(pDb, m_pQuery, m_pProgress);
    if (m_pBranches && m_pLastResults) {
        for (const QString& sBranch : *m_pBranches) {
            for (const _CQueryResult& r : *m_pLastResults) {
                if (_CLocalFile::contains(sBranch, r.m_sItemPath))
                    xList(r);
            }
        }
    } else if (m_pBranches) {
        for (const QString& sBranch : *m_pBranches) {
            // addSubItems skips the folder it starts from, so the branch's own rows are added
            // first.
            xList.addEntriesOf(sBranch);
            addSubItems(pDb, sBranch, false, xList);
        }
    } else if (m_pLastResults) {
        for (const _CQueryResult& r : *m_pLastResults)
            xList(r);
    } else {
        addSubItems(pDb, _CDbLayout::sDataRoot, false, xList);
    }
    // The earlier rows end up in xList and go with it.
    xResults.swap(xList);
}

void _CMatchBranches::runStage(const _CDbItem*, _CQueryResults& xResults) const
{
    _CStageLog xLog("matchBranches:", xResults);
    // Without this return an empty list would drop every row.
    if (m_pBranches->isEmpty())
        return;
    keepRows(xResults, [&](const _CQueryResult& r) {
        for (const QString& sBranch : *m_pBranches) {
            if (_CLocalFile::contains(sBranch, r.m_sItemPath))
                return true;
        }
        return false;
    });
}

// Compares each row with the last results until one admits it, so the cost grows with the product
// of both sizes.
void _CMatchLastResults::runStage(const _CDbItem*, _CQueryResults& xResults) const
{
    _CStageLog xLog("matchLastResults:", xResults);
    keepRows(xResults, [&](const _CQueryResult& r) {
        for (const _CQueryResult& p : *m_pLastResults) {
            if (!_CLocalFile::isEquivalent(p.m_sItemPath, r.m_sItemPath))
                continue;
            // With x.pdf as an item's single last result, the row of x.pdf passes but the item's
            // title row does not, its empty name being different.
            if (p.m_sEntryName.isEmpty() || isDefNoteFn(p.m_sEntryName, true) ||
                p.m_sEntryName == r.m_sEntryName)
                return true;
        }
        return false;
    });
}

// Works in place instead of swapping: erase returns the following row, so the walk goes on without
// a gap. A title that is its item's sole row stays.
void _CMatchMergeTitles::runStage(const _CDbItem*, _CQueryResults& xResults) const
{
    _CStageLog xLog("mergeTitles:", xResults);
    // Rows are ordered by item path, the title row (empty entry name) first: a title goes
    // when the next row belongs to the same item.
    for (auto it = xResults.begin(); it != xResults.end();) {
        const auto itNext = std::next(it);
        if (it->isTitle() && itNext != xResults.end() && itNext->m_sItemPath == it->m_sItemPath)
            it = xResults.erase(it);
        else
            it = itNext;
    }
}

void _CMatchScope::runStage(const _CDbItem*, _CQueryResults& xResults) const
{
    _CStageLog xLog("matchScope:", xResults);
    // Every kind of hit in scope: every row stays, and the set is kept as it is rather than
    // copied row by row.
    if (m_bTitles && m_bNotes && m_bAttachments)
        return;
    keepRows(xResults, [&](const _CQueryResult& r) {
        if (r.isTitle())
            return m_bTitles;
        // The kind is judged by the last part of the name, so an entry name with a folder part is
        // sorted correctly too.
        if (isDefNoteFn(_CLocalFile::leafOf(r.m_sEntryName), true))
            return m_bNotes;
        return m_bAttachments;
    });
}
