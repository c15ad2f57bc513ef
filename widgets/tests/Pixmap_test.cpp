// Data URLs, transparency, back colours, file icons through the provider seam, badges and
// generated images.
#include "settings/AppSettings.h"
#include "widgets/FileIconUtils.h"
#include "widgets/FontUtils.h"
#include "widgets/Pixmap.h"
#include "widgets/StandardPixmapMaker.h"
#include "widgets/tests/TestPrinters.h"

#include <QApplication>
#include <QBitmap>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The tests feed known images through static helpers and read back single pixels, sizes and cache
// keys. solid() supplies one-colour sources, so one pixel is enough to tell what a step did. For
// the file icons, CountingProvider takes the place of the real icon source and records what it is
// asked. ProviderScope installs it and empties the shared static icon cache at both ends, so each
// count starts at zero. The save-format setting is global as well, and the test that changes it
// puts it back.
QPixmap solid(const QColor& clr, int w = 4, int h = 4)
{
    QPixmap x(w, h);
    x.fill(clr);
    return x;
}

// Icons of a known size per file, and a count of the files asked about.
class CountingProvider : public QFileIconProvider
{
public:
    // Called through a const interface, so the records live in mutable members. Existence has to
    // be sampled here, during the call, because the temporary file is gone by the time the test
    // can look.
    QIcon icon(const QFileInfo& xInfo) const override
    {
        ++m_nAsked;
        m_vSuffixes << xInfo.suffix();
        m_bExisted = m_bExisted && xInfo.exists();
        QIcon x;
        // The suffix "none" gets an icon without any pixmap, which Qt reports as null.
        if (xInfo.suffix() != QLatin1String("none")) {
            x.addPixmap(solid(Qt::red, 16, 16));
            x.addPixmap(solid(Qt::red, 24, 24));
            x.addPixmap(solid(Qt::red, 32, 32));
        }
        return x;
    }
    // One size only, 20 x 20, and no counting: requests by icon type leave m_nAsked alone.
    QIcon icon(IconType) const override { return QIcon(solid(Qt::blue, 20, 20)); }
    mutable int m_nAsked = 0;
    mutable QStringList m_vSuffixes;
    // Combined with "and" on each call, so one missing file keeps it false for the rest of the
    // test.
    mutable bool m_bExisted = true;
};

struct ProviderScope
{
    // A member, so it outlives the destructor body: the pointer handed out is withdrawn before the
    // provider is destroyed.
    CountingProvider xProvider;
    ProviderScope()
    {
        // An icon left from an earlier test would be served from the cache, and the provider would
        // be asked too seldom.
        _CFileIconUtils::g_mFileIconsCache.clear();
        _CFileIconUtils::setIconProvider(&xProvider);
    }
    ~ProviderScope()
    {
        _CFileIconUtils::setIconProvider(nullptr);
        // Icons made by this provider must not reach later tests.
        _CFileIconUtils::g_mFileIconsCache.clear();
    }
};

} // namespace

TEST(Pixmap, DataUrlRecognitionTable)
{
    // Case does not matter, but the match starts at the very first character, so a leading space
    // fails. The JPEG row has no payload and still counts: only the header is judged here.
    struct
    {
        const char* lpszUrl;
        bool bIsDataUrl;
    } vCases[] = {{"data:image/png;base64,AAAA", true}, {"DATA:IMAGE/JPEG;base64,", true},
                  {"data:image/gif;base64,x", true},    {"data:image/svg+xml;base64,x", false},
                  {"data:image/tiff5;base64,x", false}, {" data:image/png;base64,x", false},
                  {"data:text/plain;base64,x", false}};
    for (const auto& x : vCases)
        EXPECT_EQ(_CPixmap::isImageDataUrl(QString::fromLatin1(x.lpszUrl)), x.bIsDataUrl) << x.lpszUrl;
}

TEST(Pixmap, DataUrlRoundTripsAndFailuresKeepTheFormat)
{
    const QString sUrl = _CPixmap::dataUrlFromPixmap(solid(Qt::green), QStringLiteral("PNG"));
    // An explicitly given format goes into the URL as written, here in upper case.
    EXPECT_TRUE(sUrl.startsWith(QStringLiteral("data:image/PNG;base64,")));
    // A marker value: it shows whether the output parameter was written.
    QString sFormat = QStringLiteral("unchanged");
    const QPixmap xBack = _CPixmap::pixmapFromDataUrl(sUrl, sFormat);
    EXPECT_EQ(sFormat, QStringLiteral("PNG"));
    EXPECT_EQ(xBack.toImage().pixelColor(1, 1), QColor(Qt::green));

    // The header of sUrl is 22 characters long, so mid(22) is its valid PNG payload. Under a webp
    // header even that is refused. The others have a wrong start, an empty payload and a payload
    // that gives no image.
    for (const QString& sBad : {QStringLiteral("data:image/webp;base64,") + sUrl.mid(22),
                                QStringLiteral("x") + sUrl, QStringLiteral("data:image/png;base64,"),
                                QStringLiteral("data:image/png;base64,bm90IGFuIGltYWdl")}) {
        sFormat = QStringLiteral("unchanged");
        EXPECT_TRUE(_CPixmap::pixmapFromDataUrl(sBad, sFormat).isNull()) << sBad.left(30).toStdString();
        EXPECT_EQ(sFormat, QStringLiteral("unchanged"));
    }

    // The setting is shared by the whole process and is restored below, after both fallback cases.
    const QString sOld = g_xOpt.m_sAppTweakPreferredFormatToSaveImage;
    // With no format passed, the setting is used trimmed and in lower case: " JPG " becomes "jpg".
    // An empty setting gives "png".
    g_xOpt.m_sAppTweakPreferredFormatToSaveImage = QStringLiteral(" JPG ");
    EXPECT_TRUE(_CPixmap::dataUrlFromPixmap(solid(Qt::green), QString())
                    .startsWith(QStringLiteral("data:image/jpg;base64,")));
    g_xOpt.m_sAppTweakPreferredFormatToSaveImage.clear();
    EXPECT_TRUE(_CPixmap::dataUrlFromPixmap(solid(Qt::green), QString())
                    .startsWith(QStringLiteral("data:image/png;base64,")));
    g_xOpt.m_sAppTweakPreferredFormatToSaveImage = sOld;
    EXPECT_TRUE(_CPixmap::dataUrlFromPixmap(QPixmap(), QStringLiteral("png")).isEmpty());
    // A format that cannot be written gives an empty string, not a URL with an empty payload.
    EXPECT_TRUE(_CPixmap::dataUrlFromPixmap(solid(Qt::green), QStringLiteral("nosuchformat")).isEmpty());

    const _CPixmap xPix(solid(Qt::green));
    EXPECT_FALSE(xPix.toBase64(QStringLiteral("png")).isEmpty());
    // Unlike dataUrlFromPixmap(), an empty format does not fall back on the setting here.
    EXPECT_TRUE(xPix.toBase64(QString()).isEmpty());
    EXPECT_TRUE(_CPixmap().toBase64(QStringLiteral("png")).isEmpty());
}

TEST(Pixmap, AutoColorPicksTheFirstUnusedBackColor)
{
    // White, black and the six primary and secondary colours in use: orange is next.
    QImage xImg(8, 1, QImage::Format_ARGB32);
    const QColor vUsed[] = {Qt::white, Qt::black,  Qt::red,  Qt::green,
                            Qt::blue,  Qt::yellow, Qt::cyan, Qt::magenta};
    for (int i = 0; i < 8; ++i)
        xImg.setPixelColor(i, 0, vUsed[i]);
    // With eleven candidates, the eight colours of vUsed cannot use them all up.
    EXPECT_EQ(_CPixmap().backColors().size(), 11);

    QImage xHalf(2, 1, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it is cleared before single pixels are set.
    xHalf.fill(Qt::transparent);
    xHalf.setPixelColor(0, 0, Qt::white);
    _CPixmap xPix2(QPixmap::fromImage(xHalf)); // transparent pixel counts as black
    xPix2.fillWithAutoColor();
    // White is used and black counts as used, so red comes next and shows through the transparent
    // pixel.
    EXPECT_EQ(xPix2.toImage().pixelColor(1, 0), QColor(Qt::red));

    // One pixel wider than xImg, so that column 8 stays transparent and shows the chosen fill
    // colour.
    QPixmap xWide(9, 1);
    xWide.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is passed on.
        QPainter p(&xWide);
        p.drawImage(0, 0, xImg);
    }
    _CPixmap xPix4(xWide); // the ninth pixel is transparent, which counts as black
    xPix4.fillWithAutoColor();
    EXPECT_EQ(xPix4.toImage().pixelColor(8, 0), QColor(255, 127, 39));
}

TEST(Pixmap, TransparencyAndOpacity)
{
    QPixmap x = solid(Qt::white, 3, 3);
    {
        QPainter p(&x);
        // One pixel in another colour, to show that only the bottom-left colour is removed.
        p.fillRect(1, 0, 1, 1, Qt::black);
    }
    _CPixmap::makeTransparent(x); // bottom-left is white
    const QImage xImg = x.toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(xImg.pixel(0, 2)), 0);
    EXPECT_EQ(qAlpha(xImg.pixel(1, 0)), 255);

    QPixmap y = solid(Qt::red);
    _CPixmap::setPixmapOpacity(y, 128);
    // The tolerance leaves room for rounding when the opacity is applied.
    EXPECT_NEAR(qAlpha(y.toImage().pixel(0, 0)), 128, 2);
}

TEST(FileIcons, SuffixIconsAreCachedAndReducedToStandardSizes)
{
    ProviderScope xScope;
    const QIcon x1 = _CFileIconUtils::getFileIconBySuffix(QStringLiteral("pdf"));
    const QIcon x2 = _CFileIconUtils::getFileIconBySuffix(QStringLiteral("pdf"));
    EXPECT_EQ(xScope.xProvider.m_nAsked, 1); // one temporary file for two requests
    EXPECT_TRUE(xScope.xProvider.m_bExisted);
    // 20 x 20 is there too: Qt gives the 24-pixel image scaled down to exactly that size.
    EXPECT_EQ(x1.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(20, 20), QSize(32, 32)}));
    // Equal cache keys mean the same icon data, not merely an icon that looks alike.
    EXPECT_EQ(x2.cacheKey(), x1.cacheKey());
    _CFileIconUtils::getFileIconBySuffix(QStringLiteral("PDF")); // case-sensitive key
    EXPECT_EQ(xScope.xProvider.m_nAsked, 2);
    // The temporary files are removed once the icon is fetched. The whole temp directory is
    // searched, so it must hold no other PDF files.
    EXPECT_TRUE(QDir(QDir::tempPath())
                    .entryList({QStringLiteral("*.pdf"), QStringLiteral("*.PDF")}, QDir::Files)
                    .isEmpty());

    EXPECT_TRUE(_CFileIconUtils::getFileIconBySuffix(QStringLiteral("none")).isNull());
    _CFileIconUtils::getFileIconBySuffix(QStringLiteral("none")); // a null icon is not cached
    // One request for "pdf", one for "PDF" and two for "none".
    EXPECT_EQ(xScope.xProvider.m_nAsked, 4);
    // Only "pdf" and "PDF" have entries.
    EXPECT_EQ(_CFileIconUtils::g_mFileIconsCache.size(), 2);

    // A 20-pixel source: 16 (scaled down) and 20, but no 32 (never scaled up).
    EXPECT_EQ(_CFileIconUtils::getShellIcon(QFileIconProvider::Folder).availableSizes(),
              (QList<QSize>{QSize(16, 16), QSize(20, 20)}));
    EXPECT_FALSE(_CFileIconUtils::getFileIconByLocalPath(QStringLiteral("/x/y.txt")).isNull());
}

TEST(FileIcons, BadgeGoesIntoTheChosenCorner)
{
    const QIcon xIcon(solid(Qt::white, 16, 16));
    const QIcon xBadge(solid(Qt::red, 6, 6));
    // Without a badge the icon comes back unchanged, with the same cache key.
    EXPECT_EQ(_CFileIconUtils::pasteBadgeIcon(xIcon, QIcon(), Qt::TopLeftCorner, QSize(16, 16), QSize(6, 6))
                  .cacheKey(),
              xIcon.cacheKey());
    // The badge covers 6 of 16 pixels each way. At the top left it fills 0 to 5, so (0, 0) is red
    // and (15, 15) stays white; at the bottom right it fills 10 to 15.
    struct
    {
        Qt::Corner nCorner;
        QPoint ptRed;
        QPoint ptWhite;
    } vCases[] = {{Qt::TopLeftCorner, {0, 0}, {15, 15}},
                  {Qt::TopRightCorner, {15, 0}, {0, 0}},
                  {Qt::BottomLeftCorner, {0, 15}, {15, 0}},
                  {Qt::BottomRightCorner, {15, 15}, {0, 0}}};
    for (const auto& x : vCases) {
        const QImage xImg =
            _CFileIconUtils::pasteBadgeIcon(xIcon, xBadge, x.nCorner, QSize(16, 16), QSize(6, 6))
                .pixmap(16, 16)
                .toImage();
        EXPECT_EQ(xImg.pixelColor(x.ptRed), QColor(Qt::red)) << x.nCorner;
        EXPECT_EQ(xImg.pixelColor(x.ptWhite), QColor(Qt::white)) << x.nCorner;
    }
}

TEST(StandardPixmaps, ColorBlockAndItemImages)
{
    const QImage xBlock =
        _CStandardPixmapMaker::makeColorBlock(Qt::blue, QSize(10, 8), Qt::SolidPattern, true).toImage();
    // The corner pixel stays clear while the inside is filled.
    EXPECT_EQ(qAlpha(xBlock.pixel(0, 0)), 0);
    EXPECT_EQ(xBlock.pixelColor(4, 4), QColor(Qt::blue));

    const QFont xFont = QApplication::font();
    // Measured with the same font the images use, so the sums below hold whatever font the machine
    // has.
    const QSize szText = _CFontUtils(xFont).boundingSizeOfText(QStringLiteral("Item"));
    const QPixmap xOne =
        _CStandardPixmapMaker::makeItemImg(QStringLiteral("Item"), QIcon(), xFont, QSize(), 0.7);
    // A text 30 wide and 14 high would give 67 x 24.
    EXPECT_EQ(xOne.width(), szText.width() + 16 + 21);
    EXPECT_EQ(xOne.height(), qMax(16, szText.height()) + 8);

    // Identical items, so the row height can simply be multiplied.
    auto items = [](int n) {
        QList<QPair<QString, QIcon>> v;
        for (int i = 0; i < n; ++i)
            v << qMakePair(QStringLiteral("Item"), QIcon());
        return v;
    };
    const int nRow = qMax(szText.height(), 16) + 4;
    const int nHeaderRow =
        qMax(_CFontUtils(xFont).boundingSizeOfText(QStringLiteral("Head")).height(), 16) + 4;
    // Each text is measured on its own, as heights may differ. If all were 14 high, every row
    // would be 20: twelve items give 16 + 20 + 180 + 20 = 236, nine give 216.
    const int nDotsRow =
        qMax(_CFontUtils(xFont).boundingSizeOfText(QStringLiteral("... ...")).height(), 16) + 4;
    // No items means no image, even with a header text.
    EXPECT_TRUE(
        _CStandardPixmapMaker::makeItemsImg({}, xFont, QStringLiteral("Head"), QSize(), 10, 0.7).isNull());
    // A single item is drawn like makeItemImg(), without the header.
    EXPECT_EQ(
        _CStandardPixmapMaker::makeItemsImg(items(1), xFont, QStringLiteral("Head"), QSize(), 10, 0.7).size(),
        xOne.size());
    // 12 items, at most 10 rows: the header, nine items and "... ...".
    EXPECT_EQ(_CStandardPixmapMaker::makeItemsImg(items(12), xFont, QStringLiteral("Head"), QSize(), 10, 0.7)
                  .height(),
              16 + nHeaderRow + 9 * nRow + nDotsRow);
    // 9 items: the header and the nine, without "... ...".
    EXPECT_EQ(_CStandardPixmapMaker::makeItemsImg(items(9), xFont, QStringLiteral("Head"), QSize(), 10, 0.7)
                  .height(),
              16 + nHeaderRow + 9 * nRow);
}
