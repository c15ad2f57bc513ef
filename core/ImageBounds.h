// Image sizes as the data declares them, read from the header before anything is decoded:
// a file of a few kilobytes can declare a picture that takes gigabytes and minutes to decode.
#pragma once

#include <QByteArray>
#include <QSize>

class _CImageBounds
{
public:
    // The size the image data declares (its header only, nothing decoded); an invalid size
    // when the data is no image Qt reads or does not tell its size.
    static QSize declaredSize(const QByteArray& xData);

    // Whether the declared size is known and within nMaxSide on each side and nMaxPixels in
    // all; the declared size goes to *pSize when given.
    static bool isWithin(const QByteArray& xData, int nMaxSide, qint64 nMaxPixels, QSize* pSize = nullptr);
    // Whether the size is valid and within both bounds.
    static bool isWithin(const QSize& xSize, int nMaxSide, qint64 nMaxPixels);

    _CImageBounds() = delete;
};
