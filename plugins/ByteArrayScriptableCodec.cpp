// Script byte arrays: compression, percent-encoding, local files, digests and AES.
#include "plugins/ByteArrayScriptable.h"

#include "core/AesAlgorithms.h"
#include "core/DigestAlgorithms.h"
#include "core/StrUtils.h"
#include "plugins/LocalPathScriptable_p.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>
#include <limits>

#include <zlib.h>

namespace {

// The bytes of a zlib stream after the 4-byte big-endian length that qCompress writes.
// Inflated in steps and never beyond the stated length, so a forged length cannot make a
// huge allocation; empty unless the stream is whole and gives exactly that many bytes.
QByteArray inflateQtLayout(const QByteArray& xIn)
{
    // Four length bytes and at least one byte of stream are needed.
    if (xIn.size() < 5)
        return QByteArray();
    const quint32 nExpected = qFromBigEndian<quint32>(xIn.constData());
    // The buffer may grow to one byte more than the stated length, and that size must still fit in
    // an int, hence the limit of the maximum minus 1.
    if (nExpected == 0 || nExpected > quint32(std::numeric_limits<int>::max() - 1))
        return QByteArray();
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return QByteArray();
    // zlib declares its input pointer non-const, so the const is cast away.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(xIn.constData() + 4));
    z.avail_in = uInt(xIn.size() - 4);
    QByteArray xOut;
    int nRet = Z_OK;
    const int kStep = 1 << 16;
    while (nRet == Z_OK) {
        const int nHave = xOut.size();
        // The one extra byte exposes a stream that is longer than stated, and it keeps the step
        // from ever being 0. With a length of 100000 the first step is 65536 and the second 100000
        // - 65536 + 1 = 34465.
        const int nGrow = int(qMin<quint32>(kStep, nExpected - quint32(nHave) + 1));
        xOut.resize(nHave + nGrow);
        z.next_out = reinterpret_cast<Bytef*>(xOut.data() + nHave);
        z.avail_out = uInt(nGrow);
        nRet = inflate(&z, Z_NO_FLUSH);
        // avail_out is what inflate left unused, so the array is cut back to the bytes really
        // written before its size is tested.
        xOut.resize(nHave + nGrow - int(z.avail_out));
        if (quint32(xOut.size()) > nExpected || (nRet == Z_BUF_ERROR && z.avail_in == 0))
            break;
    }
    // The loop is left by break and not by return, so that zlib's state is released on every path.
    inflateEnd(&z);
    // Reaching the end of the stream also means that zlib's checksum matched; a cut-off stream
    // never gets there.
    if (nRet != Z_STREAM_END || quint32(xOut.size()) != nExpected)
        return QByteArray();
    return xOut;
}

// The AES key from its hexadecimal text: pairs from the left, other characters read as 0,
// a final single digit ignored, at most the first 33 bytes collected.
QByteArray aesKeyOf(const QString& sKey)
{
    QByteArray xDigits = sKey.toLatin1();
    QByteArray xKey;
    // The limit lets a 33rd byte in, so an overlong text gives a length that is no AES key size
    // instead of being shortened to a valid 32-byte key.
    for (int i = 0; i + 1 < xDigits.size() && xKey.size() <= 32; i += 2) {
        // hexDigit() is negative for other characters, and qMax turns that into 0: 1G gives the
        // byte 10 in hexadecimal.
        const int a = qMax(0, _CStrUtils::hexDigit(xDigits[i]));
        const int b = qMax(0, _CStrUtils::hexDigit(xDigits[i + 1]));
        xKey.append(char(a * 16 + b));
    }
    return xKey;
}

} // namespace

QJSValue _CByteArrayScriptable::compress(const QString& sMethod, int nLevel) const
{
    if (sMethod.trimmed().toLower() != QLatin1String("zlib") || m_xBytes.isEmpty())
        return _makeJSValue(QByteArray());
    // A level outside -1 to 9, such as 12, becomes -1 instead of being refused.
    return _makeJSValue(qCompress(m_xBytes, (nLevel < -1 || nLevel > 9) ? -1 : nLevel));
}

QJSValue _CByteArrayScriptable::uncompress() const
{
    return _makeJSValue(inflateQtLayout(m_xBytes));
}

QJSValue _CByteArrayScriptable::decompress() const
{
    return uncompress();
}

QJSValue _CByteArrayScriptable::percentEncoded(const QString& sExcl, const QString& sIncl) const
{
    if (m_xBytes.isEmpty())
        return _makeJSValue(QByteArray());
    // By default "a/b c" becomes "a%2Fb%20c"; with "/" in sExcl it becomes "a/b%20c".
    return _makeJSValue(m_xBytes.toPercentEncoding(sExcl.toLatin1(), sIncl.toLatin1(), '%'));
}

QJSValue _CByteArrayScriptable::percentDecoded() const
{
    // Only "%" with two hexadecimal digits is decoded; anything else is copied (Qt's own
    // decoder turns "%zz" into a byte as well).
    auto hexValue = [](char c) {
        return (c >= '0' && c <= '9')   ? c - '0'
               : (c >= 'a' && c <= 'f') ? c - 'a' + 10
               : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                        : -1;
    };
    QByteArray x;
    // Decoding never lengthens the data, so the input size is enough.
    x.reserve(m_xBytes.size());
    const int n = m_xBytes.size();
    for (int i = 0; i < n; ++i) {
        const char c = m_xBytes.at(i);
        // The bounds test comes first, so the two look-ahead reads stay inside the array; a "%4"
        // at the very end is copied as it is.
        if (c == '%' && i + 2 < n && hexValue(m_xBytes.at(i + 1)) >= 0 && hexValue(m_xBytes.at(i + 2)) >= 0) {
            x += char(hexValue(m_xBytes.at(i + 1)) * 16 + hexValue(m_xBytes.at(i + 2)));
            // The two digits are skipped here and the percent sign by the loop itself. Decoding
            // happens once only: "%2541" gives "%41", not "A".
            i += 2;
        } else {
            x += c;
        }
    }
    return _makeJSValue(x);
}

int _CByteArrayScriptable::loadFromFile(const QJSValue& sFn, const QJSValue& xPos, double nLen)
{
    // Emptying comes first, so each refusal below leaves an empty array and not the old bytes.
    m_xBytes = QByteArray();
    const QString sPath = _CLocalPathScriptable::pathOfValue(sFn);
    const QFileInfo xInfo(sPath);
    if (sPath.isEmpty() || !xInfo.isFile())
        return -1;
    const double dPos = xPos.toNumber();
    // An undefined position or a text that is no number arrives as NaN and is refused here, before
    // the conversion to an integer, which is undefined for NaN.
    if (!std::isfinite(dPos) || dPos < 0)
        return -1;
    const qint64 nPos = qint64(std::trunc(dPos));
    const qint64 nSize = xInfo.size();
    // The limit applies to the whole file, even when only a small part is wanted. An empty file is
    // refused as well, since position 0 is already at its end.
    if (nSize > 2147483646 || nLen == 0 || nPos >= nSize)
        return -1;
    QFile xFile(sPath);
    if (!xFile.open(QIODevice::ReadOnly) || !xFile.seek(nPos))
        return -1;
    const qint64 nRest = nSize - nPos;
    // For a file of 10 bytes read from position 4 the rest is 6: a length of 20 or -1 gives 6
    // bytes, a length of 3 gives 3.
    const qint64 nWant = (nLen < 0 || nLen > double(nRest)) ? nRest : qint64(nLen);
    m_xBytes = xFile.read(nWant);
    return m_xBytes.size();
}

int _CByteArrayScriptable::saveToFile(const QJSValue& sFn) const
{
    const QString sPath = _CLocalPathScriptable::pathOfValue(sFn);
    if (sPath.isEmpty())
        return -1;
    QFile xFile(sPath);
    // Opening creates or truncates the file, so it has to come before the test for an empty array,
    // which then leaves an empty file.
    if (!xFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    if (m_xBytes.isEmpty())
        return 0;
    const qint64 n = xFile.write(m_xBytes);
    xFile.close();
    // A short write counts as failure, so after -1 the file may hold part of the data.
    return n == m_xBytes.size() ? int(n) : -1;
}

QJSValue _CByteArrayScriptable::digest(const QString& sAlg, bool bBinary) const
{
    QBuffer xDev;
    // The digest functions read from a device, so the bytes are wrapped in a buffer. The data must
    // be set before opening, because QBuffer ignores setData() while it is open.
    xDev.setData(m_xBytes);
    if (!xDev.open(QIODevice::ReadOnly))
        return bBinary ? QJSValue() : QJSValue(QString());
    if (!bBinary)
        return QJSValue(_CDigestAlgorithms::_digestHex(xDev, sAlg));
    QByteArray xDigest;
    if (!_CDigestAlgorithms::_digestBytes(xDev, sAlg, xDigest))
        return QJSValue();
    return _makeJSValue(xDigest);
}

QJSValue _CByteArrayScriptable::hash(const QString& sAlg, bool bBinary) const
{
    return digest(sAlg, bBinary);
}

namespace {
QByteArray aesRun(const QByteArray& xData, const QString& sKey, bool bEncrypt)
{
    // With no data or no key text the key stays empty, which skips the cipher call below.
    const QByteArray xKey = (xData.isEmpty() || sKey.isEmpty()) ? QByteArray() : aesKeyOf(sKey);
    QByteArray xOut;
    if (!xKey.isEmpty())
        xOut = bEncrypt ? _CAesAlgorithms::_encrypt(xData, xKey.constData(), short(xKey.size()))
                        : _CAesAlgorithms::_decrypt(xData, xKey.constData(), short(xKey.size()));
    // Missing data, an unusable key and an empty cipher result all end in this one warning and an
    // empty array.
    if (xOut.isEmpty())
        qWarning().noquote() << (bEncrypt ? "CByteArray::aesEncrypt:" : "CByteArray::aesDecrypt:")
                             << "no result; the storage library offers no AES cipher;";
    return xOut;
}
} // namespace

QJSValue _CByteArrayScriptable::aesEncrypt(const QString& sAesKey) const
{
    return _makeJSValue(aesRun(m_xBytes, sAesKey, true));
}

QJSValue _CByteArrayScriptable::aesDecrypt(const QString& sAesKey) const
{
    return _makeJSValue(aesRun(m_xBytes, sAesKey, false));
}
