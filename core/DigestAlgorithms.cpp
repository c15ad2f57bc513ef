// Digests through the storage library's digest streams.
#include "core/DigestAlgorithms.h"

#include "core/QLibraryEx.h"
#include "core/QsfStreamPtr.h"

#include <QIODevice>
#include <QtEndian>

#include <vector>

namespace {

enum class Kind { None, Adler, Sha1, Sha2 };

struct Algo
{
    Kind eKind = Kind::None;
    int nSha2Bits = 0;
};

Algo algoOf(const QString& sName)
{
    const QString s = sName.trimmed().toLower();
    if (s == QLatin1String("adler") || s == QLatin1String("adler32") || s == QLatin1String("adler-32"))
        return {Kind::Adler, 0};
    if (s == QLatin1String("sha1") || s == QLatin1String("sha160") || s == QLatin1String("sha-1/160"))
        return {Kind::Sha1, 0};
    if (s == QLatin1String("sha224") || s == QLatin1String("sha-2/224"))
        return {Kind::Sha2, 224};
    if (s == QLatin1String("sha2") || s == QLatin1String("sha256") || s == QLatin1String("sha-2/256"))
        return {Kind::Sha2, 256};
    if (s == QLatin1String("sha384") || s == QLatin1String("sha-2/384"))
        return {Kind::Sha2, 384};
    if (s == QLatin1String("sha512") || s == QLatin1String("sha-2/512"))
        return {Kind::Sha2, 512};
    return {};
}

_CQsfStreamPtr createDigestStream(const Algo& xAlgo)
{
    switch (xAlgo.eKind) {
    case Kind::Adler:
        if (auto fn =
                g_xQsfDll.resolveAs<decltype(&create_stream_digest_adler32)>("create_stream_digest_adler32"))
            return _CQsfStreamPtr(fn(1));
        break;
    case Kind::Sha1:
        if (auto fn = g_xQsfDll.resolveAs<decltype(&create_stream_digest_sha1)>("create_stream_digest_sha1"))
            return _CQsfStreamPtr(fn());
        break;
    case Kind::Sha2:
        if (auto fn = g_xQsfDll.resolveAs<decltype(&create_stream_digest_sha2)>("create_stream_digest_sha2"))
            return _CQsfStreamPtr(fn(xAlgo.nSha2Bits));
        break;
    case Kind::None:
        break;
    }
    return _CQsfStreamPtr();
}

constexpr qint64 kBlock = 0x400000;

bool computeDigest(QIODevice& xDev, const Algo& xAlgo, QByteArray& xDigest, bool bAllowEmpty)
{
    qint64 nLeft = xDev.bytesAvailable();
    if (nLeft < 1 && !(bAllowEmpty && nLeft == 0))
        return false;
    _CQsfStreamPtr pStream = createDigestStream(xAlgo);
    if (!pStream)
        return false;

    if (nLeft > 0) {
        std::vector<char> vBuf(static_cast<size_t>(kBlock));
        do {
            const qint64 nRead = xDev.read(vBuf.data(), kBlock);
            if (nRead <= 0)
                break;
            auto fnWrite = g_xQsfDll.resolveAs<decltype(&stream_write)>("stream_write");
            if (!fnWrite || fnWrite(pStream.get(), vBuf.data(), static_cast<int>(nRead)) != nRead)
                break;
            nLeft -= nRead;
        } while (nLeft > 0);
        if (nLeft > 0)
            return false;
    }

    auto fnFlush = g_xQsfDll.resolveAs<decltype(&stream_flush)>("stream_flush");
    if (!fnFlush || !fnFlush(pStream.get(), 0))
        return false;
    auto fnSetPos = g_xQsfDll.resolveAs<decltype(&stream_set_position)>("stream_set_position");
    if (!fnSetPos || !fnSetPos(pStream.get(), 0))
        return false;
    auto fnSize = g_xQsfDll.resolveAs<decltype(&stream_get_size)>("stream_get_size");
    const long long nSize = fnSize ? fnSize(pStream.get()) : -1;
    if (nSize < 1 || nSize > 1024)
        return false;
    xDigest.resize(static_cast<int>(nSize));
    auto fnRead = g_xQsfDll.resolveAs<decltype(&stream_read)>("stream_read");
    const int nGot = fnRead ? fnRead(pStream.get(), xDigest.data(), static_cast<int>(nSize)) : -1;
    return nGot == nSize;
}

// An Adler-32 value is shown as one number (8 hex digits), not as its stored bytes.
QString adlerText(const QByteArray& xOut)
{
    if (xOut.size() < 4)
        return QString();
    return QStringLiteral("%1").arg(qFromLittleEndian<quint32>(xOut.constData()), 8, 16, QLatin1Char('0'));
}

} // namespace

bool _CDigestAlgorithms::_digest(QIODevice& xDev, const QString& sAlgo, QByteArray& xDigest)
{
    const Algo xAlgo = algoOf(sAlgo);
    QByteArray xOut;
    if (!computeDigest(xDev, xAlgo, xOut, false))
        return false;
    xDigest = xOut;
    return true;
}

bool _CDigestAlgorithms::_digestBytes(QIODevice& xDev, const QString& sAlgo, QByteArray& xDigest)
{
    QByteArray xOut;
    if (!computeDigest(xDev, algoOf(sAlgo), xOut, true))
        return false;
    xDigest = xOut;
    return true;
}

QString _CDigestAlgorithms::_digest(QIODevice& xDev, const QString& sAlgo)
{
    const Algo xAlgo = algoOf(sAlgo);
    QByteArray xOut;
    if (!computeDigest(xDev, xAlgo, xOut, false))
        return QString();
    if (xAlgo.eKind == Kind::Adler)
        return adlerText(xOut);
    QString sText;
    for (char c : qAsConst(xOut))
        sText += QStringLiteral("%1").arg(static_cast<uchar>(c), 2, 16, QLatin1Char('_'));
    return sText;
}

QString _CDigestAlgorithms::_digestHex(QIODevice& xDev, const QString& sAlgo)
{
    const Algo xAlgo = algoOf(sAlgo);
    QByteArray xOut;
    if (!computeDigest(xDev, xAlgo, xOut, true))
        return QString();
    if (xAlgo.eKind == Kind::Adler)
        return adlerText(xOut);
    return QString::fromLatin1(xOut.toHex());
}
