// Declared image sizes read from crafted headers, and the bounded decoder: pictures past
// the bounds or of no known size are refused before anything is allocated for them.
#include "core/ImageBounds.h"

#include "testsupport/CraftedImages.h"
#include "testsupport/PngBytes.h"

#include <QBuffer>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QByteArray bytes(const std::string& s)
{
    return QByteArray(s.data(), int(s.size()));
}

std::string str(const QByteArray& x)
{
    return std::string(x.constData(), size_t(x.size()));
}

// An icon file as Qt writes it: one bitmap entry.
QByteArray qtIcon(int nSide)
{
    QImage xImage(nSide, nSide, QImage::Format_ARGB32);
    xImage.fill(Qt::blue);
    QByteArray x;
    QBuffer xBuf(&x);
    xBuf.open(QIODevice::WriteOnly);
    xImage.save(&xBuf, "ICO");
    return x;
}

// An icon file whose only entry is a PNG (the first bytes of it when nKeep is given).
QByteArray iconOfPng(const QByteArray& xPng, int nKeep = -1)
{
    return bytes(tarnel_test::icoHolding(str(nKeep < 0 ? xPng : xPng.left(nKeep))));
}

// A Mac icon file whose only entry is a PNG: its reader tells no size.
QByteArray macIconOfPng(const QByteArray& xPng)
{
    auto be = [](quint32 v) {
        QByteArray x(4, 0);
        for (int i = 0; i < 4; ++i)
            x[i] = char((v >> (8 * (3 - i))) & 0xFF);
        return x;
    };
    const QByteArray xEntry = QByteArray("ic10") + be(quint32(xPng.size() + 8)) + xPng;
    return QByteArray("icns") + be(quint32(xEntry.size() + 8)) + xEntry;
}

const QByteArray& pngBomb()
{
    static const QByteArray x = bytes(tarnel_test::pngOfZeros(20000, 20000));
    return x;
}

// A compressed SVG file: the deflated text in a gzip wrapper, as "svgz" files are.
QByteArray gzipOf(const QByteArray& x)
{
    const QByteArray xZ = qCompress(x, 9); // length, zlib header, deflate data, checksum
    QByteArray g("\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\x03", 10);
    g += xZ.mid(6, xZ.size() - 10);
    std::string sTail;
    tarnel_test::crafted_detail::putLE(sTail, tarnel_test::crafted_detail::crc32(str(x)), 4);
    tarnel_test::crafted_detail::putLE(sTail, uint32_t(x.size()), 4);
    return g + bytes(sTail);
}

// A GIF whose logical screen is 1 x 1 and whose first frame is 20000 x 20000: the engine
// decodes the frame.
const QByteArray& gifBomb()
{
    static const QByteArray x = bytes(tarnel_test::gifOfFrames(1, 1, {{0, 0, 20000, 20000, -1, 661}}));
    return x;
}

const char* const kSvgBomb = "<svg xmlns='http://www.w3.org/2000/svg' width='20000' height='20000'><rect "
                             "width='9' height='9'/></svg>";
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
        // Icon files: each entry by its own data, whatever the directory says.
        {"icon as Qt writes it", qtIcon(16), QSize(16, 16), true},
        {"icon holding a png 40x30", iconOfPng(tarnel_test::pngBytes(40, 30)), QSize(40, 30), true},
        {"icon holding a png bomb", iconOfPng(pngBomb()), QSize(20000, 20000), false},
        {"icon holding a cut png header", iconOfPng(pngBomb(), 20), QSize(), false},
        {"mac icon (no size told)", macIconOfPng(tarnel_test::pngBytes(40, 30)), QSize(), false},
        // The reader would inflate all of it first (a megabyte becomes gigabytes).
        {"compressed svg", gzipOf(kSvgBomb), QSize(), false},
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

// Bombs by any road (bytes, a file, clipboard data) come back null without being decoded:
// the 20000 x 20000 cases would take gigabytes. Pictures within the bounds decode as before.
TEST(ImageBounds, DecodesOnlyWithinTheBounds)
{
    QTemporaryDir xDir;
    ASSERT_TRUE(xDir.isValid());
    const auto file = [&](const char* pszName, const QByteArray& x) {
        const QString sPath = xDir.filePath(QLatin1String(pszName));
        QFile f(sPath);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(x) == x.size()) << pszName;
        return sPath;
    };
    const struct
    {
        const char* pszName;
        QByteArray xData;
        const char* pszFormat;
        QSize xDecoded; // invalid: refused
    } vCases[] = {
        {"png 37x11", tarnel_test::pngBytes(37, 11), nullptr, QSize(37, 11)},
        {"png 37x11 named as png", tarnel_test::pngBytes(37, 11), "png", QSize(37, 11)},
        {"png bomb", pngBomb(), nullptr, QSize()},
        {"png bomb named as png", pngBomb(), "png", QSize()},
        {"icon as Qt writes it", qtIcon(16), nullptr, QSize(16, 16)},
        {"icon holding a png 40x30", iconOfPng(tarnel_test::pngBytes(40, 30)), nullptr, QSize(40, 30)},
        {"icon holding a png bomb", iconOfPng(pngBomb()), nullptr, QSize()},
        {"icon holding a png bomb named as icon", iconOfPng(pngBomb()), "ico", QSize()},
        {"mac icon holding a png bomb", macIconOfPng(pngBomb()), nullptr, QSize()},
        {"svg 20000x20000", kSvgBomb, nullptr, QSize()},
        {"compressed svg 20000x20000", gzipOf(kSvgBomb), nullptr, QSize()},
        {"garbage", "garbage", nullptr, QSize()},
    };
    int i = 0;
    for (const auto& c : vCases) {
        const QImage xImage = _CImageBounds::decode(c.xData, c.pszFormat);
        EXPECT_EQ(xImage.isNull() ? QSize() : xImage.size(), c.xDecoded) << c.pszName;
        const QString sPath = file(QByteArray::number(++i).constData(), c.xData);
        const QImage xFromFile = _CImageBounds::decodeFile(sPath, c.pszFormat);
        EXPECT_EQ(xFromFile.isNull() ? QSize() : xFromFile.size(), c.xDecoded) << c.pszName << " (file)";
    }
    // Tighter bounds of a caller hold too.
    EXPECT_TRUE(_CImageBounds::decode(tarnel_test::pngBytes(37, 11), nullptr, 36, 1000000).isNull());
    EXPECT_TRUE(_CImageBounds::decode(tarnel_test::pngBytes(37, 11), nullptr, 100, 400).isNull());
    // Only regular files are read.
    EXPECT_TRUE(_CImageBounds::decodeFile(QStringLiteral("/dev/zero")).isNull());
    EXPECT_TRUE(_CImageBounds::decodeFile(xDir.path()).isNull());
}

TEST(ImageBounds, ClipboardDataByItsBytes)
{
    // Another program's data: bytes under an image type.
    QMimeData xForeign;
    xForeign.setData(QStringLiteral("image/png"), pngBomb());
    EXPECT_TRUE(_CImageBounds::imageOfMimeData(&xForeign).isNull());
    QMimeData xSmall;
    xSmall.setData(QStringLiteral("text/plain"), "x");
    // Told by the bytes, as the platform reads them, whatever the type says.
    xSmall.setData(QStringLiteral("image/bmp"), tarnel_test::pngBytes(37, 11));
    EXPECT_EQ(_CImageBounds::imageOfMimeData(&xSmall).size(), QSize(37, 11));
    // A picture this program placed.
    QImage xPlaced(7, 5, QImage::Format_RGB32);
    xPlaced.fill(Qt::red);
    QMimeData xOwn;
    xOwn.setImageData(xPlaced);
    EXPECT_EQ(_CImageBounds::imageOfMimeData(&xOwn), xPlaced);
    QMimeData xText;
    xText.setText(QStringLiteral("x"));
    EXPECT_TRUE(_CImageBounds::imageOfMimeData(&xText).isNull());
    EXPECT_TRUE(_CImageBounds::imageOfMimeData(nullptr).isNull());
}

// What each reader decodes where a file's header and its frames can disagree: the size is
// the largest the engine or Qt's readers decode. A GIF is decoded at its first frame when
// that is larger than the screen (later ones are clipped to it), and is known only once a
// frame's descriptor is within the data; a BMP stored top down (negative height) is decoded
// at its full height; an icon or cursor at each entry's own PNG. Both readers decode an
// animated PNG's first picture only, a TIFF file's first page only, and a WebP frame
// larger than its canvas not at all: those keep what the header says.
TEST(ImageBounds, TheSizeIsWhatTheReadersDecode)
{
    using tarnel_test::gifOfFrames;
    const QByteArray xAnimated = bytes(gifOfFrames(40, 30, {{0, 0, 40, 30}, {10, 5, 20, 20}}));
    const struct
    {
        const char* pszName;
        QByteArray xData;
        QSize xDeclared;
        QSize xDecoded; // by the bounded decoder; invalid: refused or unreadable
    } vCases[] = {
        {"gif: screen 1x1, first frame 20000x20000", gifBomb(), QSize(20000, 20000), QSize()},
        {"gif: a frame's offset counts", bytes(gifOfFrames(2, 2, {{19990, 3, 10, 10}})), QSize(20000, 13),
         QSize()},
        {"gif: a later frame larger than the screen",
         bytes(gifOfFrames(4, 4, {{0, 0, 4, 4}, {0, 0, 20000, 20000, 10}})), QSize(20000, 20000), QSize()},
        {"gif: cut before its first frame", gifBomb().left(30), QSize(), QSize()},
        {"gif: only its header", gifBomb().left(10), QSize(), QSize()},
        {"gif: a normal animation", xAnimated, QSize(40, 30), QSize(40, 30)},
        {"bmp stored top down 20000x20000", bytes(tarnel_test::bmpDeclaring(20000, -20000)),
         QSize(20000, 20000), QSize()},
        {"bmp stored top down 30x20", bytes(tarnel_test::bmpDeclaring(30, -20)), QSize(30, 20), QSize()},
        {"cursor holding a png bomb", bytes(tarnel_test::icoHolding(str(pngBomb()), 16, 16, true)),
         QSize(20000, 20000), QSize()},
        {"cursor holding a png 40x30",
         bytes(tarnel_test::icoHolding(str(tarnel_test::pngBytes(40, 30)), 16, 16, true)), QSize(40, 30),
         QSize(40, 30)},
        {"animated png: 3x2, a frame of 20000x20000", bytes(tarnel_test::apngDeclaring(3, 2, 20000, 20000)),
         QSize(3, 2), QSize(3, 2)},
        {"tiff: 3x2, a second page of 20000x20000", bytes(tarnel_test::tiffOfPages({{3, 2}, {20000, 20000}})),
         QSize(3, 2), QSize(3, 2)},
        {"webp: canvas 1x1, its frame 16383x16383",
         bytes(tarnel_test::webpHolding(1, 1, 16383, 16383, false)), QSize(1, 1), QSize()},
        {"webp: canvas 1x1, an animation frame 16383x16383",
         bytes(tarnel_test::webpHolding(1, 1, 16383, 16383, true)), QSize(), QSize()},
    };
    for (const auto& c : vCases) {
        EXPECT_EQ(_CImageBounds::declaredSize(c.xData), c.xDeclared) << c.pszName;
        const QImage xImage = _CImageBounds::decode(c.xData);
        EXPECT_EQ(xImage.isNull() ? QSize() : xImage.size(), c.xDecoded) << c.pszName;
    }
}
