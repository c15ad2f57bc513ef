// Declared image sizes, read without decoding, and decoding only within bounds.
#include "core/ImageBounds.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QPixmap>
#include <QString>

#include <optional>

namespace {

quint32 littleEndian(const QByteArray& x, int nAt, int nBytes)
{
    quint32 v = 0;
    for (int i = nBytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(x.at(nAt + i));
    return v;
}

quint32 bigEndian(const QByteArray& x, int nAt)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(x.at(nAt + i));
    return v;
}

// Puts the device back where it was when the walk of its data ends.
class _CPosKept
{
public:
    explicit _CPosKept(QIODevice* pDevice) : m_pDevice(pDevice), m_nPos(pDevice->pos()) {}
    ~_CPosKept() { m_pDevice->seek(m_nPos); }
    _CPosKept(const _CPosKept&) = delete;
    _CPosKept& operator=(const _CPosKept&) = delete;

private:
    QIODevice* m_pDevice;
    const qint64 m_nPos;
};

// The bytes at nAt (from the start of the data) up to nLen; fewer at the end of the data.
QByteArray bytesAt(QIODevice* pDevice, qint64 nStart, qint64 nAt, int nLen)
{
    if (nAt < 0 || !pDevice->seek(nStart + nAt))
        return QByteArray();
    return pDevice->read(nLen);
}

// The size an icon or cursor file holds at most. Its directory is 6 bytes (reserved 0,
// type 1 or 2, entry count) and 16 bytes an entry (width, height, colours, reserved,
// planes, bits, byte count, offset of the entry's data from the start of the file); a
// width or height of 0 stands for 256. Qt's reader reports the directory's size, but an
// entry whose data starts as a PNG is decoded as that PNG, at the size its own header
// declares; a bitmap entry is read only up to 256 a side. No value when the data is no
// icon directory; an invalid size when an entry's PNG header is cut short.
std::optional<QSize> iconFileSize(QIODevice* pDevice)
{
    const qint64 nStart = pDevice->pos();
    const _CPosKept xKept(pDevice);
    const QByteArray xHead = bytesAt(pDevice, nStart, 0, 6);
    std::optional<QSize> xResult;
    if (xHead.size() == 6 && littleEndian(xHead, 0, 2) == 0 &&
        (littleEndian(xHead, 2, 2) == 1 || littleEndian(xHead, 2, 2) == 2) && littleEndian(xHead, 4, 2) > 0) {
        const int nCount = int(littleEndian(xHead, 4, 2));
        const QByteArray xDir = bytesAt(pDevice, nStart, 6, 16 * nCount);
        if (xDir.size() == 16 * nCount) {
            static const QByteArray s_xPng("\x89PNG\r\n\x1A\n", 8);
            int nW = 0, nH = 0;
            bool bKnown = true;
            for (int i = 0; i < nCount && bKnown; ++i) {
                const int nEntry = 16 * i;
                int w = quint8(xDir.at(nEntry)), h = quint8(xDir.at(nEntry + 1));
                w = w ? w : 256;
                h = h ? h : 256;
                const qint64 nOffset = littleEndian(xDir, nEntry + 12, 4);
                const QByteArray xData = bytesAt(pDevice, nStart, nOffset, 24);
                if (xData.startsWith(s_xPng)) {
                    // The IHDR chunk comes first: length, type, width, height.
                    bKnown = xData.size() == 24 && xData.mid(12, 4) == "IHDR";
                    if (bKnown) {
                        const quint32 nPngW = bigEndian(xData, 16), nPngH = bigEndian(xData, 20);
                        bKnown = nPngW <= quint32(INT_MAX) && nPngH <= quint32(INT_MAX);
                        w = int(nPngW);
                        h = int(nPngH);
                    }
                }
                nW = qMax(nW, w);
                nH = qMax(nH, h);
            }
            xResult = bKnown ? QSize(nW, nH) : QSize();
        }
    }
    return xResult;
}

// The size a GIF file is decoded at. Its header declares a logical screen (6 bytes of
// signature, then width and height), but the engine's own decoder takes a first frame larger
// than the screen at the frame's size; so the size is the largest of the screen and the
// extent (offset and size) of every frame whose image descriptor lies within the data: the
// blocks are walked to them (extensions and image data are runs of sub-blocks, each a length
// byte and that many bytes, ended by an empty one). No value when the data is no GIF; an
// invalid size when the first image descriptor is not within the data.
std::optional<QSize> gifFileSize(QIODevice* pDevice)
{
    const qint64 nStart = pDevice->pos();
    const _CPosKept xKept(pDevice);
    const QByteArray xHead = bytesAt(pDevice, nStart, 0, 13);
    if (xHead.size() < 6 || (!xHead.startsWith("GIF87a") && !xHead.startsWith("GIF89a")))
        return std::nullopt;
    if (xHead.size() < 13)
        return QSize();
    const auto colourTable = [](quint8 nFlags) { return nFlags & 0x80 ? 3 << ((nFlags & 7) + 1) : 0; };
    int nW = int(littleEndian(xHead, 6, 2)), nH = int(littleEndian(xHead, 8, 2));
    bool bFrame = false;
    // Sub-blocks from the device's position on; false when the data ends first.
    const auto skipSubBlocks = [pDevice]() {
        for (;;) {
            char nLen = 0;
            if (!pDevice->getChar(&nLen))
                return false;
            if (nLen == 0)
                return true;
            if (pDevice->skip(quint8(nLen)) != quint8(nLen))
                return false;
        }
    };
    bool bMore = pDevice->seek(nStart + 13 + colourTable(quint8(xHead.at(10))));
    while (bMore) {
        char nKind = 0;
        if (!pDevice->getChar(&nKind))
            break;
        if (nKind == 0x21) { // an extension: its label, then its sub-blocks
            bMore = pDevice->skip(1) == 1 && skipSubBlocks();
        } else if (nKind == 0x2C) { // an image descriptor: offset, size, flags
            const QByteArray x = pDevice->read(9);
            if (x.size() < 9)
                break;
            bFrame = true;
            nW = qMax(nW, int(littleEndian(x, 0, 2) + littleEndian(x, 4, 2)));
            nH = qMax(nH, int(littleEndian(x, 2, 2) + littleEndian(x, 6, 2)));
            const int nTable = colourTable(quint8(x.at(8)));
            // The local colour table and the code size, then the image data.
            bMore = pDevice->skip(nTable + 1) == nTable + 1 && skipSubBlocks();
        } else {
            break; // the trailer, or what no decoder reads on from
        }
    }
    return bFrame ? QSize(nW, nH) : QSize();
}

// The size a BMP file is decoded at: the width and the height of its info header, whose sign
// tells only the order of the rows (a negative height is a picture stored top down, which
// Qt's reader reports as a negative size and the engine decodes at its full height). No
// value when the data is no BMP with such a header.
std::optional<QSize> bmpFileSize(QIODevice* pDevice)
{
    const _CPosKept xKept(pDevice);
    const QByteArray x = bytesAt(pDevice, pDevice->pos(), 0, 26);
    if (x.size() < 26 || !x.startsWith("BM"))
        return std::nullopt;
    const quint32 nHeader = littleEndian(x, 14, 4);
    if (nHeader == 12) // the oldest header: 16-bit sides
        return QSize(int(littleEndian(x, 18, 2)), int(littleEndian(x, 20, 2)));
    if (nHeader < 40)
        return std::nullopt;
    const auto side = [](quint32 v) {
        const qint64 n = qint32(v);
        return int(qMin<qint64>(qAbs(n), INT_MAX));
    };
    return QSize(side(littleEndian(x, 18, 4)), side(littleEndian(x, 22, 4)));
}

} // namespace

QSize _CImageBounds::declaredSizeOf(QIODevice* pDevice, const char* pszFormat)
{
    const qint64 nStart = pDevice->pos();
    if (const std::optional<QSize> xIcon = iconFileSize(pDevice))
        return *xIcon;
    for (const auto fnSizeOf : {gifFileSize, bmpFileSize}) {
        if (const std::optional<QSize> xSize = fnSizeOf(pDevice))
            return *xSize;
    }
    // Compressed data (a compressed SVG) is inflated whole for its size: a file of a megabyte
    // becomes gigabytes before the reader answers. It has no size known beforehand.
    if (pDevice->peek(2) == QByteArray("\x1F\x8B", 2))
        return QSize();
    QImageReader xReader(pDevice, QByteArray(pszFormat));
    // The transformation of an EXIF orientation does not change the pixel count.
    xReader.setAutoTransform(false);
    // Not canRead(): Qt's icon reader reads what it says it cannot; a size comes only from
    // a reader that took the data.
    const QSize xSize = xReader.size();
    pDevice->seek(nStart);
    return xSize;
}

QImage _CImageBounds::decodeDevice(QIODevice* pDevice, const char* pszFormat, int nMaxSide, qint64 nMaxPixels)
{
    const qint64 nStart = pDevice->pos();
    const QSize xSize = declaredSizeOf(pDevice, pszFormat);
    if (!isWithin(xSize, nMaxSide, nMaxPixels)) {
        qWarning().noquote() << "Image refused, its size is unknown or past the limit:"
                             << QStringLiteral("%1x%2").arg(xSize.width()).arg(xSize.height());
        return QImage();
    }
    if (!pDevice->seek(nStart))
        return QImage();
    QImageReader xReader(pDevice, QByteArray(pszFormat));
    return xReader.read();
}

QSize _CImageBounds::declaredSize(const QByteArray& xData)
{
    if (xData.isEmpty())
        return QSize();
    QBuffer xBuf;
    xBuf.setData(xData);
    if (!xBuf.open(QIODevice::ReadOnly))
        return QSize();
    return declaredSizeOf(&xBuf, nullptr);
}

qint64 _CImageBounds::maxEncodedBytes(const QSize& xSize)
{
    const qint64 nPixels = xSize.isValid() ? qint64(xSize.width()) * xSize.height() : 0;
    if (nPixels >= s_nMaxEncodedBytes / 64)
        return s_nMaxEncodedBytes;
    return qMin(s_nMaxEncodedBytes, nPixels * 64 + 1024 * 1024);
}

bool _CImageBounds::isWithin(const QSize& xSize, int nMaxSide, qint64 nMaxPixels)
{
    return xSize.isValid() && !xSize.isEmpty() && xSize.width() <= nMaxSide && xSize.height() <= nMaxSide &&
           qint64(xSize.width()) * xSize.height() <= nMaxPixels;
}

bool _CImageBounds::isWithin(const QByteArray& xData, int nMaxSide, qint64 nMaxPixels, QSize* pSize)
{
    const QSize xSize = declaredSize(xData);
    if (pSize)
        *pSize = xSize;
    return isWithin(xSize, nMaxSide, nMaxPixels);
}

QImage _CImageBounds::decode(const QByteArray& xData, const char* pszFormat, int nMaxSide, qint64 nMaxPixels)
{
    if (xData.isEmpty())
        return QImage();
    QBuffer xBuf;
    xBuf.setData(xData);
    if (!xBuf.open(QIODevice::ReadOnly))
        return QImage();
    return decodeDevice(&xBuf, pszFormat, nMaxSide, nMaxPixels);
}

QImage _CImageBounds::decodeFile(const QString& sPath, const char* pszFormat, int nMaxSide, qint64 nMaxPixels)
{
    if (sPath.isEmpty() || !QFileInfo(sPath).isFile())
        return QImage();
    QFile f(sPath);
    if (!f.open(QIODevice::ReadOnly))
        return QImage();
    return decodeDevice(&f, pszFormat, nMaxSide, nMaxPixels);
}

QImage _CImageBounds::imageOfMimeData(const QMimeData* pData, int nMaxSide, qint64 nMaxPixels)
{
    if (!pData)
        return QImage();
    static const QString s_sQtImage = QStringLiteral("application/x-qt-image");
    bool bBytesOffered = false;
    for (const QString& sFormat : pData->formats()) {
        const bool bImageType = sFormat.startsWith(QLatin1String("image/"), Qt::CaseInsensitive);
        if (!bImageType && sFormat != s_sQtImage)
            continue;
        bBytesOffered = bBytesOffered || bImageType;
        // Only the bytes: data() hands them over as they came, with nothing decoded.
        const QByteArray xBytes = pData->data(sFormat);
        if (xBytes.isEmpty())
            continue;
        // The format is told by the bytes, as the platform's own reading does.
        return decode(xBytes, nullptr, nMaxSide, nMaxPixels);
    }
    // Bytes offered but none came: asking for the picture would only try them again.
    if (bBytesOffered || !pData->hasImage())
        return QImage();
    const QVariant v = pData->imageData();
    if (v.userType() == QMetaType::QImage)
        return qvariant_cast<QImage>(v);
    if (v.userType() == QMetaType::QPixmap)
        return qvariant_cast<QPixmap>(v).toImage();
    return QImage();
}
