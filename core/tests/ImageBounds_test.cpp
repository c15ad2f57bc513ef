// Declared image sizes read from crafted headers, without decoding.
#include "core/ImageBounds.h"

#include "testsupport/CraftedImages.h"
#include "testsupport/PngBytes.h"

#include <gtest/gtest.h>

namespace {
QByteArray bytes(const std::string& s)
{
    return QByteArray(s.data(), int(s.size()));
}

} // namespace

TEST(ImageBounds, DeclaredSizesAndBounds)
{
    const struct
    {
        const char* pszName;
        QByteArray xData;
        QSize xDeclared;
        bool bWithin; // 400 a side, 100000 pixels
    } vCases[] = {
        {"png 20000x20000", bytes(tarnel_test::pngDeclaring(20000, 20000)), QSize(20000, 20000), false},
        {"bmp 12000x12000", bytes(tarnel_test::bmpDeclaring(12000, 12000)), QSize(12000, 12000), false},
        {"png 300x400 (too many pixels)", bytes(tarnel_test::pngDeclaring(300, 400)), QSize(300, 400), false},
        {"bmp 96x96", bytes(tarnel_test::bmpDeclaring(96, 96)), QSize(96, 96), true},
        {"png 1x50000 (too tall)", bytes(tarnel_test::pngDeclaring(1, 50000)), QSize(1, 50000), false},
        {"real png 37x11", tarnel_test::pngBytes(37, 11, Qt::green), QSize(37, 11), true},
        {"garbage", QByteArray("garbage"), QSize(), false},
        {"empty", QByteArray(), QSize(), false},
    };
    for (const auto& c : vCases) {
        QSize xSize(-2, -2);
        EXPECT_EQ(_CImageBounds::isWithin(c.xData, 400, 100000, &xSize), c.bWithin) << c.pszName;
        EXPECT_EQ(xSize, c.xDeclared) << c.pszName;
        EXPECT_EQ(_CImageBounds::declaredSize(c.xData), c.xDeclared) << c.pszName;
    }
    EXPECT_FALSE(_CImageBounds::isWithin(QSize(0, 10), 400, 100000));
    EXPECT_TRUE(_CImageBounds::isWithin(QSize(400, 250), 400, 100000));
}
