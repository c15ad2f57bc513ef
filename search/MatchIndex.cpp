// The full-text index stage.
#include "search/MatchIndex.h"

#include "core/BooleanSearchEntries.h"
#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "core/QueryItem.h"
#include "model/DbItem.h"
#include "model/IndexEngine.h"
#include "model/IndexHitKeys.h"
#include "search/SearchStep_p.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace {

// The index words of a text, as the indexer cuts them.
QStringList indexWordsOf(const QString& sText)
{
    // The tokenizer ends its output with a 0, which is no part of the last word.
    std::vector<wchar_t> vTokens;
    const int n = g_xIndexEngine.tokenize(sText, vTokens);
    const QString s = QString::fromWCharArray(vTokens.data(), std::max(0, std::min(n, int(vTokens.size()))));
    return s.split(QLatin1Char('|'), Qt::SkipEmptyParts, Qt::CaseSensitive);
}

// Sorts the paths and adds them to the set, each after the previous one; the number the
// set did not hold yet.
int insertSorted(std::vector<QString>& v, _CPredSet<QString>& vSet)
{
    std::sort(v.begin(), v.end());
    const size_t nBefore = vSet.size();
    for (QString& s : v)
        vSet.insert(vSet.end(), std::move(s));
    return int(vSet.size() - nBefore);
}

_CQueryResult rowOfPath(const QString& sPath)
{
    return _CQueryResult(_CLocalFile::dirOf(sPath, true), _CLocalFile::leafOf(sPath));
}

QString pathOfRow(const QString& sItemPath, const QString& sName)
{
    return _CLocalFile::concatenate(sItemPath, sName);
}

// Hits as keys of the rows of the results list (an item and a name as numbers), sorted as
// numbers and without repeats. A key stands for its row's storage path (the storage reads
// "\\" as "/" too), so the terms are combined on keys, and the texts are made only for the
// rows the stage adds.
void sortKeys(_CIndexHitKeyList& v)
{
    if (!std::is_sorted(v.begin(), v.end()))
        std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

_CIndexHitKey keyOfPath(_CIndexHitKeys& xKeys, const QString& sPath)
{
    const _CQueryResult r = rowOfPath(sPath);
    return xKeys.keyOf(r.m_sItemPath, r.m_sEntryName);
}

// One term of the phrase with its hits.
struct _CTermHits
{
    int nOpr = 0;
    QString sText;
    _CIndexHitKeyList vRows;
};

// The deep scan works on storage paths, in their order.
_CIndexHitKeyList deepScanRows(const _CMatchIndex& xStage, const _CDbItem* pDb, _CIndexHitKeys& xKeys,
                               const _CIndexHitKeyList& vRows, const QString& sPhrase)
{
    _CPredSet<QString> vPaths;
    xKeys.visit(vRows, [&](const QString& sItemPath, const QString& sName) {
        vPaths.insert(pathOfRow(sItemPath, sName));
    });
    _CIndexHitKeyList v;
    for (const QString& s : xStage.deepScan(pDb, vPaths, sPhrase))
        v.push_back(keyOfPath(xKeys, s));
    sortKeys(v);
    return v;
}

// The keys of the entries holding the word (nothing while the index is closed; index paths
// that do not translate back are skipped).
void rowsOfWord(const _CDbItem* pDb, const QString& sWord, _CIndexHitKeys& xKeys, _CIndexHitKeyList& vRows)
{
    vRows.clear();
    if (!pDb->m_xIndexDb.isOpen())
        return;
    std::vector<int> vIds;
    pDb->m_xIndexDb.queryIds(sWord, vIds);
    // One library call for the whole hit list; the ids and names read from the library's text.
    if (!pDb->_restoreQsfKeysFromIndex(vIds, xKeys, vRows))
        vRows.clear();
    sortKeys(vRows);
}

} // namespace

void _CMatchIndex::runStage(const _CDbItem* pDb, _CQueryResults& xResults) const
{
    QElapsedTimer tAll;
    tAll.start();
    const size_t nBefore = xResults.size();
    _CIndexHitKeys xKeys(pDb->itemIdTable());

    // Look every term up: the entries holding all of its words.
    std::vector<_CTermHits> vAnd, vOr, vNot;
    for (const auto& xTerm : *m_pBoolEntries) {
        const QStringList vWords = indexWordsOf(xTerm.second);
        if (vWords.isEmpty()) {
            qDebug().noquote() << "ignoredToken:" << xTerm.second;
            continue;
        }
        QElapsedTimer tTerm;
        tTerm.start();
        _CTermHits x;
        x.nOpr = xTerm.first;
        x.sText = xTerm.second;
        for (int i = 0; i < vWords.size(); ++i) {
            _CIndexHitKeyList vRows;
            rowsOfWord(pDb, vWords.at(i), xKeys, vRows);
            if (i == 0) {
                x.vRows.swap(vRows);
            } else {
                _CIndexHitKeyList vBoth;
                std::set_intersection(x.vRows.begin(), x.vRows.end(), vRows.begin(), vRows.end(),
                                      std::back_inserter(vBoth));
                x.vRows.swap(vBoth);
            }
            if (x.vRows.empty())
                break;
        }
        qDebug().noquote() << "searchIndex:" << vWords.join(QLatin1Char(' '))
                           << _CNamedVar<qint64>("nRes", qint64(x.vRows.size()))
                           << _CNamedVar<qint64>("nMsecs", tTerm.elapsed());
        if (x.nOpr == 0) {
            vAnd.push_back(std::move(x));
            std::stable_sort(vAnd.begin(), vAnd.end(), [](const _CTermHits& a, const _CTermHits& b) {
                return a.vRows.size() < b.vRows.size();
            });
        } else if (x.nOpr == 1) {
            vOr.push_back(std::move(x));
        } else {
            vNot.push_back(std::move(x));
        }
    }

    const auto needsScan = [&](const _CTermHits& t) {
        return m_bDeepScan && _CQueryItem::needDeepScan(t.sText);
    };

    // Combine: (the intersection of the AND terms) united with the OR terms, less the NOT
    // terms; NOT terms alone start from every entry of the index.
    _CIndexHitKeyList vR;
    for (_CTermHits& t : vAnd) {
        if (vR.empty())
            vR.swap(t.vRows); // the term is not looked at again
        else
            combineSortedHits(t.nOpr, vR, t.vRows);
        if (needsScan(t))
            vR = deepScanRows(*this, pDb, xKeys, vR, t.sText);
        if (vR.empty())
            break;
    }
    for (const _CTermHits& t : vOr)
        combineSortedHits(t.nOpr, vR,
                          needsScan(t) ? deepScanRows(*this, pDb, xKeys, t.vRows, t.sText) : t.vRows);
    if (vAnd.empty() && vOr.empty() && !vNot.empty() && pDb->m_xIndexDb.isOpen()) {
        std::vector<QString> vIdxPaths;
        pDb->m_xIndexDb.listPath(vIdxPaths);
        for (const QString& s : vIdxPaths) {
            const QString sPath = pDb->_restoreQsfPathFromIndex(s, false);
            if (!sPath.isEmpty())
                vR.push_back(keyOfPath(xKeys, sPath));
        }
        sortKeys(vR);
    }
    for (const _CTermHits& t : vNot) {
        if (vR.empty())
            break;
        combineSortedHits(t.nOpr, vR,
                          needsScan(t) ? deepScanRows(*this, pDb, xKeys, t.vRows, t.sText) : t.vRows);
    }

    // The rows in the set's order, each made in its node.
    xKeys.visitInTextOrder(vR, [&](QString&& sItemPath, const QString& sName) {
        xResults.emplace_hint(xResults.end(), std::move(sItemPath), sName);
    });
    qDebug().noquote() << "matchIndex:" << nBefore << "-->" << xResults.size()
                       << _CNamedVar<qint64>("nMsecs", tAll.elapsed());
}

namespace {

// The index paths of the entries holding the word, in the index's order, empty ones left out.
bool indexPathsOf(const _CIndexDb* pIndex, const QString& sWord, std::vector<QString>& v)
{
    std::vector<int> vIds;
    pIndex->queryIds(sWord, vIds);
    // One library call for the whole hit list (ascending ids).
    if (!pIndex->pathsOf(vIds, v))
        return false;
    v.erase(std::remove_if(v.begin(), v.end(), [](const QString& s) { return s.isEmpty(); }), v.end());
    return true;
}

} // namespace

int _CMatchIndex::collectIndexPaths(const _CIndexDb* pIndex, const QString& sWord,
                                    _CPredSet<QString>& vIdxPaths)
{
    // Sorted first and then added in order: inserting in id order would place every path
    // at a random spot of the tree.
    std::vector<QString> v;
    if (!indexPathsOf(pIndex, sWord, v))
        return 0;
    return insertSorted(v, vIdxPaths);
}

void _CMatchIndex::lookUpWord(const _CDbItem* pDb, const QString& sWord, _CPredSet<QString>& vPaths)
{
    _CIndexHitKeys xKeys(pDb->itemIdTable());
    _CIndexHitKeyList v;
    rowsOfWord(pDb, sWord, xKeys, v);
    xKeys.visit(v, [&](const QString& sItemPath, const QString& sName) {
        vPaths.insert(pathOfRow(sItemPath, sName));
    });
}

_CPredSet<QString> _CMatchIndex::deepScan(const _CDbItem* pDb, const _CPredSet<QString>& vPaths,
                                          const QString& sPhrase) const
{
    _CPredSet<QString> vKept;
    if (sPhrase.isEmpty())
        return vKept;
    QElapsedTimer t;
    t.start();
    const size_t n = vPaths.size();
    size_t i = 0;
    for (const QString& sPath : vPaths) {
        ++i;
        searchStep(m_pProgress, QStringLiteral("( %1 / %2) ").arg(i).arg(n) + sPath +
                                    QStringLiteral(" [deepScan: %1]").arg(sPhrase));
        const QString sText =
            pDb->parseQsfEntry(_CLocalFile::dirOf(sPath, true), _CLocalFile::leafOf(sPath), true);
        if (sText.contains(sPhrase, Qt::CaseInsensitive))
            vKept.insert(vKept.end(), sPath);
    }
    qDebug().noquote() << "deepScan:" << QStringLiteral("[%1]").arg(sPhrase) << n << "-->" << vKept.size()
                       << _CNamedVar<qint64>("nMsecs", t.elapsed());
    return vKept;
}
