// Image sizes as the data declares them, read from the header before anything is decoded,
// and the one bounded decoder of pictures from outside: a file of a few kilobytes can
// declare a picture that takes gigabytes and minutes to decode.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

class QIODevice;
class QMimeData;
class QString;

class _CImageBounds
{
public:
    // The largest picture decoded from outside data: 16,384 pixels a side and 50 million
    // pixels in all (200 MB at 32 bits a pixel).
    static constexpr int s_nMaxSide = 16384;
    static constexpr qint64 s_nMaxPixels = 50LL * 1000 * 1000;

    // The most bytes encoded picture data of that declared size takes: 64 bytes a pixel (as
    // many as 16 frames of raw pixels, for animations) and a mebibyte for what a file holds
    // besides its pixels, never more than 64 MiB. A picture whose data runs past it is
    // padding a small picture, or more frames than anyone shows.
    static constexpr qint64 s_nMaxEncodedBytes = 64LL * 1024 * 1024;
    static qint64 maxEncodedBytes(const QSize& xSize);

    // The size the image data declares (its header only, nothing decoded); an invalid size
    // when the data is no image Qt reads or does not tell its size. For an icon or cursor
    // file it is the largest of its entries by what each entry's own data declares (an
    // entry may hold a PNG of any size behind a directory that says 256 x 256).
    static QSize declaredSize(const QByteArray& xData);

    // Whether the declared size is known and within nMaxSide on each side and nMaxPixels in
    // all; the declared size goes to *pSize when given.
    static bool isWithin(const QByteArray& xData, int nMaxSide, qint64 nMaxPixels, QSize* pSize = nullptr);
    // Whether the size is valid and within both bounds.
    static bool isWithin(const QSize& xSize, int nMaxSide, qint64 nMaxPixels);

    // The picture in outside data, decoded only when its declared size is known and within
    // the bounds; a null image (and a warning) otherwise, with nothing allocated for it.
    // pszFormat is a format hint as QImageReader takes it (null: told by the data).
    static QImage decode(const QByteArray& xData, const char* pszFormat = nullptr, int nMaxSide = s_nMaxSide,
                         qint64 nMaxPixels = s_nMaxPixels);
    // The same for a regular file on disk; only its header is read before the check, and
    // anything but a regular file (a device, a pipe) gives a null image.
    static QImage decodeFile(const QString& sPath, const char* pszFormat = nullptr, int nMaxSide = s_nMaxSide,
                             qint64 nMaxPixels = s_nMaxPixels);
    // The picture of clipboard or drop data. Data of another program holds bytes under an
    // image type, decoded as decode() does (asking the data for its picture would have the
    // platform decode them with no bound); a picture held as an image object was put there
    // by this program and is taken as it is. Null when there is none or it is refused.
    static QImage imageOfMimeData(const QMimeData* pData, int nMaxSide = s_nMaxSide,
                                  qint64 nMaxPixels = s_nMaxPixels);

    _CImageBounds() = delete;

private:
    static QSize declaredSizeOf(QIODevice* pDevice, const char* pszFormat);
    static QImage decodeDevice(QIODevice* pDevice, const char* pszFormat, int nMaxSide, qint64 nMaxPixels);
};
