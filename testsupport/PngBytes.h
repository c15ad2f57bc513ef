// A real PNG file of a given size in one colour, for tests that need an image to decode.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace tarnel_test {

inline QByteArray pngBytes(int nWidth, int nHeight, Qt::GlobalColor nColor = Qt::red,
                           QImage::Format nFormat = QImage::Format_RGB32)
{
    QImage xImage(nWidth, nHeight, nFormat);
    xImage.fill(nColor);
    QByteArray x;
    QBuffer xBuf(&x);
    xBuf.open(QIODevice::WriteOnly);
    xImage.save(&xBuf, "PNG");
    return x;
}

} // namespace tarnel_test
