// A database's open full-text index.
#include "model/IndexDb.h"

#include "core/NamedVar.h"
#include "model/IndexCommitRecord.h"
#include "model/IndexEngine.h"
#include "settings/AppSettings.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <sys/stat.h>

namespace {
// The device and inode of the file at the path; false when there is none.
bool fileNodeOf(const QString& sPath, unsigned long long& nDevice, unsigned long long& nInode)
{
    struct stat x = {};
    if (::stat(QFile::encodeName(sPath).constData(), &x) != 0)
        return false;
    // Both numbers are kept because an inode number is unique only within its device; holdsFileAt
    // compares the pair.
    nDevice = static_cast<unsigned long long>(x.st_dev);
    nInode = static_cast<unsigned long long>(x.st_ino);
    return true;
}
} // namespace

// A destructor can't report a failure, so the result is dropped; a refusal by the library is still
// logged inside close().
_CIndexDb::~_CIndexDb()
{
    (void)close();
}

void* _CIndexDb::open(const QString& sPath, bool bReadOnly)
{
    if (m_pHandle)
        return m_pHandle;
    QElapsedTimer xTimer;
    xTimer.start();
    unsigned long long nDevice = 0, nInode = 0;
    // A path that names no file ends here, before the library is asked to open anything, and the
    // object stays closed.
    if (!fileNodeOf(sPath, nDevice, nInode))
        return nullptr;
    m_pHandle = g_xIndexEngine.open(sPath, bReadOnly);
    if (!m_pHandle)
        return nullptr;
    m_bReadOnly = bReadOnly;
    m_nDevice = nDevice;
    m_nInode = nInode;
    // Read through the new handle, so it must follow the assignment of m_pHandle. It is the
    // baseline holdsFileAt compares with, and is empty when the index has no mark.
    m_sMarkSeen = meta(_CIndexMark::metaKey());
    const int nEntries = g_xOpt.m_nIndexCacheSizeEntry;
    const int nPaths = g_xOpt.m_nIndexCacheSizePath;
    (void)g_xIndexEngine.adjustCache(m_pHandle, nEntries, nPaths);
    qDebug() << "Indexes loaded:" << sPath << _CNamedVar<bool>("bRO", bReadOnly)
             << _CNamedVar<int>("nCacheSizeEntry", nEntries) << _CNamedVar<int>("nCacheSizePath", nPaths)
             << _CNamedVar<qint64>("nMsecs", xTimer.elapsed());
    return m_pHandle;
}

bool _CIndexDb::close()
{
    if (!m_pHandle)
        return false;
    // Only the handle is reset on success. Mode, device, inode and mark keep their last values, so
    // isReadOnly() still tells the former mode and holdsFileAt has to test the handle first.
    if (g_xIndexEngine.close(m_pHandle)) {
        m_pHandle = nullptr;
        return true;
    }
    qCritical() << "Failed to close index database.";
    return false;
}

bool _CIndexDb::save()
{
    return m_pHandle && !m_bReadOnly && g_xIndexEngine.save(m_pHandle);
}

int _CIndexDb::index(int nId, const wchar_t* pTokens) const
{
    // A closed index passes its null handle on, and the engine answers -1 without calling the
    // library. The thin methods below lean on the same test in the engine.
    return g_xIndexEngine.index(m_pHandle, nId, pTokens);
}

QString _CIndexDb::meta(const char* pszKey) const
{
    return g_xIndexEngine.meta(m_pHandle, pszKey);
}

bool _CIndexDb::setMeta(const char* pszKey, const QString& sValue)
{
    // A closed index fails here too, since the engine's setMeta gives false for a null handle.
    if (m_bReadOnly || !g_xIndexEngine.setMeta(m_pHandle, pszKey, sValue))
        return false;
    // The remembered mark follows only after the library took the value. Without this step
    // holdsFileAt would take this handle's own update for a foreign one. The keys are compared by
    // content, as the caller may pass its own copy of the name.
    if (qstrcmp(pszKey, _CIndexMark::metaKey()) == 0)
        m_sMarkSeen = sValue;
    return true;
}

bool _CIndexDb::holdsFileAt(const QString& sPath) const
{
    unsigned long long nDevice = 0, nInode = 0;
    // The handle is tested first, then the file at the path, then the mark. An index replaced by
    // renaming another file over it has the same path but another inode, so the answer is false
    // before the mark is read.
    return m_pHandle && fileNodeOf(sPath, nDevice, nInode) && nDevice == m_nDevice && nInode == m_nInode &&
           meta(_CIndexMark::metaKey()) == m_sMarkSeen;
}

int _CIndexDb::discard(int nId) const
{
    return g_xIndexEngine.discard(m_pHandle, nId);
}

int _CIndexDb::idOf(const QString& sIdxPath, bool bCreate) const
{
    return g_xIndexEngine.idOf(m_pHandle, sIdxPath, bCreate);
}

QString _CIndexDb::pathOf(int nId) const
{
    return g_xIndexEngine.pathOf(m_pHandle, nId);
}

bool _CIndexDb::pathsOf(const std::vector<int>& vIds, std::vector<QString>& vPaths) const
{
    return g_xIndexEngine.pathsOf(m_pHandle, vIds, vPaths);
}

bool _CIndexDb::visitPathsOf(const std::vector<int>& vIds, const _TPathVisitor& fnVisit) const
{
    return g_xIndexEngine.visitPathsOf(m_pHandle, vIds, fnVisit);
}

qint64 _CIndexDb::timeOf(int nId) const
{
    return g_xIndexEngine.timeOf(m_pHandle, nId);
}

bool _CIndexDb::getModify() const
{
    return g_xIndexEngine.getModify(m_pHandle);
}

bool _CIndexDb::adjustCache(int nEntries, int nPaths) const
{
    return g_xIndexEngine.adjustCache(m_pHandle, nEntries, nPaths);
}

int _CIndexDb::readAhead(int nAfterId, int nMaxRows, qint64 nMaxBytes) const
{
    return g_xIndexEngine.readAhead(m_pHandle, nAfterId, nMaxRows, nMaxBytes);
}

QString _CIndexDb::getErrMsg() const
{
    // Needs no handle, so the reason can still be asked for after open() returned null.
    return g_xIndexEngine.getErrMsg();
}

int _CIndexDb::listPath(std::vector<QString>& vPaths) const
{
    return g_xIndexEngine.listPath(m_pHandle, vPaths);
}

int _CIndexDb::query(const QString& sWord, _COccurs& xOccurs) const
{
    // Read from the library's own text: a common word's answer runs to many kilobytes.
    return readOccurs(g_xIndexEngine.queryText(m_pHandle, sWord, "|"), xOccurs);
}

int _CIndexDb::readOccurs(const QString& sAnswer, _COccurs& xOccurs)
{
    // The temporary UTF-8 bytes live until the end of this statement, so the pointer stays valid
    // for the whole reading.
    return readOccurs(sAnswer.toUtf8().constData(), xOccurs);
}

namespace {
// Calls fn(id, count) for every pair of the library's answer "id|count|id|count...": a part
// of plain decimal digits is read here, anything else the way QString::toInt reads it (0
// for a part that is no number); a last odd number is ignored. The pairs read.
template <class F> int forEachOccursPair(const char* pszAnswer, F&& fn)
{
    const char* p = pszAnswer ? pszAnswer : "";
    // Takes the next part and steps over its separator; bLast tells that the part ended at the end
    // of the text, not at a "|".
    auto fnNext = [&p](bool& bLast) {
        const char* pStart = p;
        while (*p && *p != '|')
            ++p;
        bLast = *p == 0;
        const char* pEnd = p;
        if (*p)
            ++p;
        int n = 0;
        // Nine digits reach 999999999, which fits an int; ten could pass 2147483647, so longer
        // parts go to toInt, which gives 0 on overflow.
        bool bPlain = pEnd > pStart && pEnd - pStart <= 9;
        for (const char* q = pStart; bPlain && q < pEnd; ++q) {
            bPlain = *q >= '0' && *q <= '9';
            n = n * 10 + (*q - '0');
        }
        return bPlain ? n : QByteArray(pStart, int(pEnd - pStart)).toInt();
    };
    int nPairs = 0;
    bool bLast = *p == 0;
    while (!bLast) {
        const int nId = fnNext(bLast);
        // An id that ends the text has no count. "3|2|7" gives the pair (3, 2) and drops 7; in
        // "3|2|" the part after the last bar is empty and ends the loop the same way.
        if (bLast)
            break;
        const int nCount = fnNext(bLast);
        fn(nId, nCount);
        ++nPairs;
    }
    return nPairs;
}
} // namespace

int _CIndexDb::readOccurs(const char* pszAnswer, _COccurs& xOccurs)
{
    return forEachOccursPair(pszAnswer, [&xOccurs](int nId, int nCount) {
        // Ids come in ascending order: appending at the end is the common case.
        if (xOccurs.empty() || xOccurs.rbegin()->first < nId)
            xOccurs.emplace_hint(xOccurs.end(), nId, nCount);
        else
            xOccurs[nId] = nCount;
    });
}

int _CIndexDb::readOccurIds(const char* pszAnswer, std::vector<int>& vIds)
{
    vIds.clear();
    bool bInOrder = true;
    const int n = forEachOccursPair(pszAnswer, [&](int nId, int) {
        // The comparison is strict, so a repeated id counts as out of order too and leads to the
        // clean-up below.
        bInOrder = bInOrder && (vIds.empty() || vIds.back() < nId);
        vIds.push_back(nId);
    });
    if (!bInOrder) {
        // unique drops only neighbours, so the sort must come first. "5|1|3|2|5|4" yields 5, 3, 5,
        // then 3, 5; the return value stays 3, the pairs read.
        std::sort(vIds.begin(), vIds.end());
        vIds.erase(std::unique(vIds.begin(), vIds.end()), vIds.end());
    }
    return n;
}

int _CIndexDb::queryIds(const QString& sWord, std::vector<int>& vIds) const
{
    // The separator asked for must be the "|" that forEachOccursPair splits at. The answer is the
    // library's own text and is read to its end before this method returns.
    return readOccurIds(g_xIndexEngine.queryText(m_pHandle, sWord, "|"), vIds);
}
