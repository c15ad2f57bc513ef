// The full-text index stage.
#include "search/MatchIndex.h"

#include "core/BooleanSearchEntries.h"
#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "core/QueryItem.h"
#include "model/DbItem.h"
#include "model/IndexEngine.h"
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

} // namespace

void _CMatchIndex::runStage(const _CDbItem* pDb, _CQueryResults& xResults) const
{
    QElapsedTimer tAll;
    tAll.start();
    const size_t nBefore = xResults.size();

    // Look every term up: the entries holding all of its words.
    std::vector<_CBooleanSearchEntry> vAnd, vOr, vNot;
    for (const auto& xTerm : *m_pBoolEntries) {
        const QStringList vWords = indexWordsOf(xTerm.second);
        if (vWords.isEmpty()) {
            qDebug().noquote() << "ignoredToken:" << xTerm.second;
            continue;
        }
        QElapsedTimer tTerm;
        tTerm.start();
        _CBooleanSearchEntry x(xTerm.first, xTerm.second);
        for (int i = 0; i < vWords.size(); ++i) {
            _CPredSet<QString> vPaths;
            lookUpWord(pDb, vWords.at(i), vPaths);
            if (i == 0) {
                x.m_vHits.swap(vPaths);
            } else {
                _CPredSet<QString> vBoth;
                std::set_intersection(x.m_vHits.begin(), x.m_vHits.end(), vPaths.begin(), vPaths.end(),
                                      std::inserter(vBoth, vBoth.end()));
                x.m_vHits.swap(vBoth);
            }
            if (x.m_vHits.empty())
                break;
        }
        qDebug().noquote() << "searchIndex:" << vWords.join(QLatin1Char(' '))
                           << _CNamedVar<qint64>("nRes", qint64(x.m_vHits.size()))
                           << _CNamedVar<qint64>("nMsecs", tTerm.elapsed());
        if (x.m_nLogicOpr == 0) {
            vAnd.push_back(x);
            std::stable_sort(vAnd.begin(), vAnd.end(),
                             [](const _CBooleanSearchEntry& a, const _CBooleanSearchEntry& b) {
                                 return a.m_vHits.size() < b.m_vHits.size();
                             });
        } else if (x.m_nLogicOpr == 1) {
            vOr.push_back(x);
        } else {
            vNot.push_back(x);
        }
    }

    auto hitsOf = [&](const _CBooleanSearchEntry& t) {
        return m_bDeepScan && _CQueryItem::needDeepScan(t.m_sText) ? deepScan(pDb, t.m_vHits, t.m_sText)
                                                                   : t.m_vHits;
    };

    // Combine: (the intersection of the AND terms) united with the OR terms, less the NOT
    // terms; NOT terms alone start from every entry of the index.
    _CPredSet<QString> vR;
    for (_CBooleanSearchEntry& t : vAnd) {
        if (vR.empty())
            vR.swap(t.m_vHits); // the term is not looked at again
        else
            t(vR, t.m_vHits);
        if (m_bDeepScan && _CQueryItem::needDeepScan(t.m_sText))
            vR = deepScan(pDb, vR, t.m_sText);
        if (vR.empty())
            break;
    }
    for (const _CBooleanSearchEntry& t : vOr)
        t(vR, hitsOf(t));
    if (vAnd.empty() && vOr.empty() && !vNot.empty() && pDb->m_xIndexDb.isOpen()) {
        std::vector<QString> vIdxPaths;
        pDb->m_xIndexDb.listPath(vIdxPaths);
        for (const QString& s : vIdxPaths) {
            const QString sPath = pDb->_restoreQsfPathFromIndex(s, false);
            if (!sPath.isEmpty())
                vR(sPath);
        }
    }
    for (const _CBooleanSearchEntry& t : vNot) {
        if (vR.empty())
            break;
        t(vR, hitsOf(t));
    }

    for (const QString& sPath : vR)
        xResults.insert(xResults.end(), rowOfPath(sPath)); // mostly in order already
    qDebug().noquote() << "matchIndex:" << nBefore << "-->" << xResults.size()
                       << _CNamedVar<qint64>("nMsecs", tAll.elapsed());
}

namespace {

// The index paths of the entries holding the word, in the index's order, empty ones left out.
bool indexPathsOf(const _CIndexDb* pIndex, const QString& sWord, std::vector<QString>& v)
{
    _CIndexDb::_COccurs xOccurs;
    pIndex->query(sWord, xOccurs);
    std::vector<int> vIds;
    vIds.reserve(xOccurs.size());
    for (const auto& x : xOccurs)
        vIds.push_back(x.first);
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
    if (!pDb->m_xIndexDb.isOpen())
        return;
    // Translated straight from the library's list: the storage paths are sorted once.
    std::vector<QString> v;
    if (!indexPathsOf(&pDb->m_xIndexDb, sWord, v))
        return;
    size_t nKept = 0;
    for (QString& s : v) {
        QString sPath = pDb->_restoreQsfPathFromIndex(s, false);
        if (!sPath.isEmpty())
            v[nKept++] = std::move(sPath);
    }
    v.resize(nKept);
    insertSorted(v, vPaths);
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
