// Loading and saving text with Qt's codecs.
#include "core/TextFile.h"

#include "core/LocalFile.h"

#include <QBuffer>
#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextStream>

namespace {

const char kUtf8Bom[] = "\xEF\xBB\xBF";

// Writes all bytes or reports failure; a short write counts as failure.
bool writeAll(QIODevice& xDev, const QByteArray& xBytes)
{
    return xDev.write(xBytes) == xBytes.size();
}

// Commits a save file; false leaves the old file untouched. commit() alone does not notice
// a short text whose buffered bytes fail to reach the disk (a full disk, a size limit): it
// would put the cut file in place. Flush first and give up on error.
qint64 commitOrCancel(QSaveFile& xFile, bool bOk, qint64 nResult)
{
    if (bOk && !xFile.flush())
        bOk = false;
    if (!bOk) {
        xFile.cancelWriting();
        xFile.commit();
        return -1;
    }
    return xFile.commit() ? nResult : -1;
}

} // namespace

bool _CTextFile::isUtf8Sequence(QIODevice& xDev)
{
    if (xDev.bytesAvailable() <= 0)
        return false;
    if (xDev.bytesAvailable() >= 3 && xDev.peek(3) == QByteArray(kUtf8Bom, 3))
        return true;
    QTextCodec* pCodec = QTextCodec::codecForName("UTF-8");
    if (!pCodec)
        return false;
    QTextCodec::ConverterState xState;
    char vBuf[1024];
    while (xDev.bytesAvailable() > 0) {
        const qint64 n = xDev.read(vBuf, sizeof(vBuf));
        if (n < 1)
            break;
        pCodec->toUnicode(vBuf, static_cast<int>(n), &xState);
        if (xState.invalidChars > 0)
            break;
    }
    return xState.invalidChars == 0;
}

bool _CTextFile::isUtf8Sequence(const QByteArray& xBytes)
{
    QBuffer xBuf;
    xBuf.setData(xBytes);
    if (!xBuf.open(QIODevice::ReadOnly))
        return false;
    return isUtf8Sequence(xBuf);
}

QString _CTextFile::codecName(const QByteArray& xBytes, bool bHtml)
{
    if (xBytes.isEmpty())
        return QString();
    QTextCodec* pLocale = QTextCodec::codecForLocale();
    QTextCodec* pCodec =
        bHtml ? QTextCodec::codecForHtml(xBytes, pLocale) : QTextCodec::codecForUtfText(xBytes, pLocale);
    if (bHtml && pCodec && !QTextCodec::codecForUtfText(xBytes, nullptr)) {
        // A meta element naming UTF-16 or UTF-32 was read as bytes, so the page is not in
        // it: as the web engine does, it is read as UTF-8 (it came out garbled otherwise).
        const int nMib = pCodec->mibEnum();
        if ((nMib >= 1013 && nMib <= 1015) || (nMib >= 1017 && nMib <= 1019))
            pCodec = QTextCodec::codecForMib(106);
    }
    if (pCodec && pCodec == pLocale && pLocale->name().toUpper() != "UTF-8" && isUtf8Sequence(xBytes))
        return QStringLiteral("UTF-8");
    return pCodec ? QString::fromLatin1(pCodec->name()) : QString();
}

QString _CTextFile::load(QIODevice& xDev, const QString& sCodec)
{
    try {
        QTextStream xStream(&xDev);
        if (!sCodec.isEmpty()) {
            const QString sKey = sCodec.trimmed().toLower();
            if (sKey == QLatin1String("auto")) {
                xStream.setAutoDetectUnicode(true);
            } else if (sKey != QLatin1String("system")) {
                if (QTextCodec* pCodec = QTextCodec::codecForName(sCodec.toLatin1()))
                    xStream.setCodec(pCodec);
            }
        }
        return xStream.readAll();
    } catch (...) {
        qCritical() << "Failure loading text from QIODevice."
                    << "codec:" << sCodec;
        return QString();
    }
}

QString _CTextFile::load(const QByteArray& xBytes, const QString& sCodec)
{
    if (xBytes.isEmpty())
        return QString();
    QString sName = sCodec.trimmed();
    const QString sKey = sName.toLower();
    if (sKey.isEmpty() || sKey == QLatin1String("auto") || sKey == QLatin1String("bom"))
        sName = codecName(xBytes, false);
    else if (sKey == QLatin1String("html") || sKey == QLatin1String("htm"))
        sName = codecName(xBytes, true);
    // UTF-8 is decoded in one piece into a string of its size; the stream would decode
    // piece by piece into a growing string (a table of long paths is read at every open).
    // A mark of another encoding is left to the stream, which follows it.
    if (sName.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0) {
        QTextCodec* pMarked = QTextCodec::codecForUtfText(xBytes, nullptr);
        if (!pMarked || pMarked->mibEnum() == 106) {
            // The stream's own decoder and state, given all the bytes at once.
            QTextCodec::ConverterState xState;
            return QTextCodec::codecForMib(106)->toUnicode(xBytes.constData(), xBytes.size(), &xState);
        }
    }
    QBuffer xBuf;
    xBuf.setData(xBytes);
    if (!xBuf.open(QIODevice::ReadOnly))
        return QString();
    return load(xBuf, sName);
}

QString _CTextFile::load(const QString& sPath, const QString& sCodec)
{
    if (sPath.isEmpty() || !QFileInfo(sPath).isFile())
        return QString();
    QFile xFile(sPath);
    if (!xFile.open(QIODevice::ReadOnly) || xFile.size() <= 0)
        return QString();
    const QByteArray xBytes = xFile.readAll(); // sized to what was actually read
    xFile.close();
    if (xBytes.isEmpty())
        return QString();
    QString sName = sCodec.trimmed();
    if (sName.toLower() == QLatin1String("auto")) {
        const QString sExt = _CLocalFile::extOf(sPath, false).toLower();
        if (sExt == QLatin1String("html") || sExt == QLatin1String("htm"))
            sName = QStringLiteral("html");
    }
    return load(xBytes, sName);
}

bool _CTextFile::save(QIODevice& xDev, const QString& sText, const QString& sCodec)
{
    static const QRegularExpression s_reUtf(QStringLiteral("^(utf|utf8|unicode)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression s_reMib(QStringLiteral("^\\d+$"));
    QString sName = sCodec.trimmed();
    if (s_reUtf.match(sName).hasMatch())
        sName = QStringLiteral("utf-8");
    bool bOk = false;
    try {
        QTextStream xStream(&xDev);
        xStream.setGenerateByteOrderMark(true);
        if (!sName.isEmpty()) {
            QTextCodec* pCodec = nullptr;
            if (s_reMib.match(sName).hasMatch()) {
                const int nMib = sName.toInt();
                if (nMib > 0)
                    pCodec = QTextCodec::codecForMib(nMib);
            } else {
                pCodec = QTextCodec::codecForName(sName.toLatin1());
            }
            if (pCodec)
                xStream.setCodec(pCodec);
        }
        xStream << sText;
        xStream.flush();
        bOk = xStream.status() == QTextStream::Ok;
        if (auto* pFile = qobject_cast<QFileDevice*>(&xDev))
            bOk = bOk && pFile->error() == QFileDevice::NoError;
    } catch (...) {
        bOk = false;
    }
    if (!bOk)
        qCritical() << "Failed saving text to QIODevice."
                    << "codec:" << sCodec;
    return bOk;
}

qint64 _CTextFile::save(const QString& sPath, const QString& sText, const QString& sCodec)
{
    if (sPath.isEmpty())
        return -1;
    QSaveFile xFile(sPath);
    if (!xFile.open(QIODevice::WriteOnly | QIODevice::Text))
        return -1;
    const bool bOk = save(xFile, sText, sCodec);
    if (commitOrCancel(xFile, bOk, 0) < 0)
        return -1;
    return QFileInfo(sPath).size();
}

qint64 _CTextFile::saveAnsi(const QString& sPath, const QString& sText)
{
    if (sPath.isEmpty())
        return -1;
    QSaveFile xFile(sPath);
    if (!xFile.open(QIODevice::WriteOnly))
        return -1;
    const QByteArray xBytes = sText.toLocal8Bit();
    return commitOrCancel(xFile, writeAll(xFile, xBytes), xBytes.size());
}

qint64 _CTextFile::saveUtf8(const QString& sPath, const QString& sText, bool bBom)
{
    if (sPath.isEmpty())
        return -1;
    QSaveFile xFile(sPath);
    if (!xFile.open(QIODevice::WriteOnly))
        return -1;
    if (bBom && !writeAll(xFile, QByteArray(kUtf8Bom, 3)))
        return commitOrCancel(xFile, false, -1);
    const QByteArray xBytes = sText.toUtf8();
    return commitOrCancel(xFile, writeAll(xFile, xBytes), xBytes.size() + (bBom ? 3 : 0));
}
