// The parsed-text cache: entries by key in order of use, within a bound of bytes.
#include "model/ParsedTextCache.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstring>

QByteArray _CParsedTextCache::fingerprintOf(const QByteArray& vData)
{
    if (vData.isEmpty())
        return QByteArray();
    // It tells versions of one document at one time apart, nothing more: whoever could
    // make two versions that share it writes the document anyway. MD5 runs several times
    // as fast as the SHA-2 digests over a long document read again.
    return QCryptographicHash::hash(vData, QCryptographicHash::Md5);
}

QByteArray _CParsedTextCache::versionOf(unsigned long long tMod, const QByteArray& xPrint)
{
    QByteArray x(int(sizeof tMod), Qt::Uninitialized);
    std::memcpy(x.data(), &tMod, sizeof tMod);
    return x + xPrint;
}

qint64 _CParsedTextCache::costOf(const _CEntry& x)
{
    constexpr qint64 kNodes = 96;
    return 2 * (qint64(x.sText.size()) + x.sKey.size()) + x.xVersion.size() + kNodes;
}

const QString* _CParsedTextCache::find(const QString& sKey, const QByteArray& xVersion)
{
    const auto it = m_mByKey.constFind(sKey);
    if (it == m_mByKey.cend() || it.value()->xVersion != xVersion)
        return nullptr;
    m_vByUse.splice(m_vByUse.begin(), m_vByUse, it.value());
    return &m_vByUse.front().sText;
}

void _CParsedTextCache::put(const QString& sKey, const QByteArray& xVersion, const QString& sText)
{
    const auto it = m_mByKey.find(sKey);
    if (it != m_mByKey.end())
        erase(it.value());
    _CEntry x{sKey, xVersion, sText};
    const qint64 nCost = costOf(x);
    if (nCost > m_nBound)
        return;
    trimTo(m_nBound - nCost);
    m_vByUse.push_front(std::move(x));
    m_mByKey.insert(sKey, m_vByUse.begin());
    m_nBytes += nCost;
}

int _CParsedTextCache::clear()
{
    const int n = count();
    m_vByUse.clear();
    m_mByKey.clear();
    m_nBytes = 0;
    return n;
}

void _CParsedTextCache::setBound(qint64 nBytes)
{
    m_nBound = std::max<qint64>(0, nBytes);
    trimTo(m_nBound);
}

void _CParsedTextCache::erase(_TList::iterator it)
{
    m_nBytes -= costOf(*it);
    m_mByKey.remove(it->sKey);
    m_vByUse.erase(it);
}

void _CParsedTextCache::trimTo(qint64 nBytes)
{
    while (m_nBytes > nBytes && !m_vByUse.empty())
        erase(std::prev(m_vByUse.end()));
}
