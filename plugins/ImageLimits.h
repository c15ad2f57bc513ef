// The largest pictures the script objects make or read: a side of at most 16,384 pixels
// and at most 2^26 pixels in all (256 MiB at 32 bits per pixel).
#pragma once

#include <QSize>

namespace _CImageLimits {
constexpr int c_nMaxSide = 16384;
constexpr qint64 c_nMaxArea = qint64(1) << 26;

inline bool fits(const QSize& x)
{
    return x.width() <= c_nMaxSide && x.height() <= c_nMaxSide &&
           qint64(x.width()) * x.height() <= c_nMaxArea;
}
} // namespace _CImageLimits
