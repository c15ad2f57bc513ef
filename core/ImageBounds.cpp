// Declared image sizes, read without decoding.
#include "core/ImageBounds.h"

#include <QBuffer>
#include <QImageReader>

QSize _CImageBounds::declaredSize(const QByteArray& xData)
{
    if (xData.isEmpty())
        return QSize();
    QBuffer xBuf;
    xBuf.setData(xData);
    if (!xBuf.open(QIODevice::ReadOnly))
        return QSize();
    QImageReader xReader(&xBuf);
    // The transformation of an EXIF orientation does not change the pixel count.
    xReader.setAutoTransform(false);
    return xReader.canRead() ? xReader.size() : QSize();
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
