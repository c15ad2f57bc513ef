// Packing and unpacking of private texts.
#include "core/PrivateText.h"

#include "core/Base64Encoding.h"

#include <QByteArray>
#include <QDebug>

// Turns a text into a printable packed form and back. Packing compresses the UTF-8 bytes and
// writes a method mark and a colon before the base64; unpacking splits at the first colon, checks
// both halves and undoes the steps in reverse. Shortened literals get their fixed start back and
// then take the same way through decode.
QString _CPrivateText::encode(const QString& sText, int nMethod)
{
    if (nMethod != 0 && nMethod != -1)
        return QString();
    QString sOut = nMethod == 0 ? QStringLiteral("0:") : QStringLiteral(":");
    sOut += QString::fromLatin1(qCompress(sText.toUtf8(), 9).toBase64());
    return sOut;
}

QString _CPrivateText::decode(const QString& sPacked)
{
    const QString sIn = sPacked.trimmed();
    if (sIn.isEmpty())
        return QString();
    const int iColon = sIn.indexOf(QLatin1Char(':'));
    if (iColon < 0)
        return QString();
    const QString sMethod = sIn.left(iColon).trimmed().toLower();
    const QString sPayload = sIn.mid(iColon + 1);
    if (sPayload.isEmpty())
        return QString();
    // Checked before the method, so a bad payload is logged even when the method would be refused.
    if (!_CBase64Encoding::isValid(sPayload)) {
        qWarning() << "Bad Base64:" << sPayload;
        return QString();
    }
    // Accepted: empty, "zb", or any text whose integer value is 0 (a non-number counts as 0).
    if (!sMethod.isEmpty() && sMethod != QLatin1String("zb") && sMethod.toInt() != 0)
        return QString();
    const QByteArray xPacked = QByteArray::fromBase64(sPayload.toLatin1());
    if (xPacked.isEmpty())
        return QString();
    const QByteArray xText = qUncompress(xPacked);
    if (xText.isEmpty())
        return QString();
    // The text ends at its first zero byte: the bytes of "ab", a zero and "c" come back as "ab".
    const int iZero = xText.indexOf('\0');
    return QString::fromUtf8(iZero < 0 ? xText : xText.left(iZero));
}

QString decodePrivateText(const QString& sLiteral)
{
    return _CPrivateText::decode(QStringLiteral(":AAAA") + sLiteral);
}
