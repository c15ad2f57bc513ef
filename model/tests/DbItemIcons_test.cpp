// Custom icons: numbering, the stored BMP, the cache, removal with its uses, the default
// set of a new database and the icon chip colour of labels.
#include "model/DbItem.h"

#include "core/QueryItem.h"
#include "model/DbLabelDispAttr.h"
#include "model/DbTableOps.h"
#include "model/LabelRoot.h"
#include "model/QueryItems.h"
#include "model/tests/MetaDbFixture.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/CraftedImages.h"
#include "testsupport/LogCapture.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtEndian>

using model_test::itemPath;

namespace {
// An image of the size filled with clr, its bottom-left pixel white (which loading makes
// transparent).
QString writeImage(const QString& sPath, int w, int h, const QColor& clr)
{
    // The format has no alpha channel, so transparency seen later can only come from the loading
    // code.
    QImage x(w, h, QImage::Format_RGB32);
    x.fill(clr);
    // Row 0 is the top one, so the bottom row is h - 1.
    x.setPixelColor(0, h - 1, Qt::white);
    // The fatal ASSERT macros need a function that returns void, so a failed save is reported with
    // EXPECT here.
    EXPECT_TRUE(x.save(sPath));
    return sPath;
}

// Fixes the global options that icon code depends on, so that pixel checks give the same result
// whatever the settings were before.
class Icons : public model_test::MetaDbTest
{
protected:
    void SetUp() override
    {
        MetaDbTest::SetUp();
        // g_xOpt outlives the single test, so the list is kept here for TearDown to put back.
        m_vOldExts = g_xOpt.m_vExtsImages;
        g_xOpt.m_vExtsImages = QStringList{QStringLiteral("bmp"), QStringLiteral("png")};
        // The tests sample icons drawn at 16 x 16. List icons of 16, badges of 10 and a zoom of
        // 100 percent make the sampled points predictable.
        g_xOpt.m_nAppUIIconSizeListItem = 16;
        g_xOpt.m_nAppUIIconSizeBadge = 10;
        g_xOpt.m_nAppUIIconSizeZoomLevel = 100;
    }
    void TearDown() override { g_xOpt.m_vExtsImages = m_vOldExts; }

    // Gives the stored file as it is, without the decoding and scaling of loadCustomIcon. The
    // result of the read is dropped, so the callers judge by the bytes.
    QByteArray iconBytes(qint64 nId) const
    {
        QByteArray x;
        (void)m_pDb->catchFileToMem(_CDbItem::getCustomIconPath(nId, true), x);
        return x;
    }
    QStringList m_vOldExts;
};
} // namespace

TEST_F(Icons, NamesNumbersAndListing)
{
    // The file name is the id in lower-case hex, so 26 becomes "1a"; the flag puts the data root
    // in front.
    EXPECT_EQ(_CDbItem::getCustomIconPath(26, false), QStringLiteral("1a.bmp"));
    EXPECT_EQ(_CDbItem::getCustomIconPath(26, true), _CDbLayout::sDataRoot + QStringLiteral("1a.bmp"));
    const QString sRoot = _CDbLayout::sDataRoot;
    // Four of the six names count as icons. "1a.BMP" does in spite of its case, while "zz" is no
    // hex number and "5.txt" has the wrong extension.
    for (const char* psz : {"0.bmp", "1.bmp", "3.bmp", "1a.BMP", "zz.bmp", "5.txt"})
        makeFile(sRoot, QLatin1String(psz), "x");
    // The lowest free number is taken, not the one after the highest: 0 and 1 are in use, so 2
    // comes next although 3 and 26 exist.
    EXPECT_EQ(m_pDb->seekUniqueCustomIconID(), 2);
    // The ids are appended in ascending order after what the vector already holds, and the return
    // value counts just the added ones: 4, not 5.
    std::vector<qint64> v{99};
    EXPECT_EQ(m_pDb->selectCustomIcons(v), 4);
    EXPECT_EQ(v, (std::vector<qint64>{99, 0, 1, 3, 26}));
    // This icon was put there as a bare file, without a caption, so the caller's default comes
    // back.
    EXPECT_EQ(m_pDb->getCustomIconHint(3, QStringLiteral("def")), QStringLiteral("def"));
}

TEST_F(Icons, StoredAsBmpScaledTo96AndCaptioned)
{
    // An id of -1 asks for a new icon, which gets the lowest free number; a failure would return
    // -1.
    const qint64 nBig = m_pDb->replaceCustomIcon(-1, writeImage(local("Big Picture.png"), 200, 100, Qt::red));
    const qint64 nSmall = m_pDb->replaceCustomIcon(-1, writeImage(local("small.png"), 64, 32, Qt::red));
    ASSERT_EQ(nBig, 0);
    ASSERT_EQ(nSmall, 1);
    const QByteArray x = iconBytes(nBig);
    // The height is read from offset 22 and is 4 bytes long, so 26 bytes are the least that the
    // reads below need.
    ASSERT_GE(x.size(), 26);
    EXPECT_EQ(x.left(2), QByteArray("BM"));
    EXPECT_EQ(qFromLittleEndian<qint32>(x.constData() + 18), 96); // width in the info header
    // A BMP may store its height as a negative number when its rows run from top to bottom, so
    // only the size of the number is compared.
    EXPECT_EQ(qAbs(qFromLittleEndian<qint32>(x.constData() + 22)), 96);
    EXPECT_EQ(QImage::fromData(x).size(), QSize(96, 96));
    // The picture of 64 x 32 is below the limit and keeps its size and shape; only the larger one
    // is scaled.
    EXPECT_EQ(QImage::fromData(iconBytes(nSmall)).size(), QSize(64, 32));
    // The caption of a new icon is its file name without the extension.
    EXPECT_EQ(m_pDb->getCustomIconHint(nBig, QString()), QStringLiteral("Big Picture"));

    // Replacing keeps the caption; a missing or unreadable file fails.
    ASSERT_TRUE(tarnel_test::writeFileBytes(local("bad.png").toStdString(), "not an image"));
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    // The result is -1 even though a valid id was passed in, so callers must not take the return
    // value for the id without checking it.
    EXPECT_EQ(m_pDb->replaceCustomIcon(nBig, local("bad.png")), -1);
    EXPECT_EQ(m_pDb->replaceCustomIcon(-1, local("none.png")), -1);
    EXPECT_EQ(xLog.count(QStringLiteral("[Failed]")), 2);
    // A replacement that works returns the same id, so whatever refers to the icon shows the new
    // picture.
    EXPECT_EQ(m_pDb->replaceCustomIcon(nBig, writeImage(local("other.png"), 8, 8, Qt::blue)), nBig);
    EXPECT_EQ(m_pDb->getCustomIconHint(nBig, QString()), QStringLiteral("Big Picture"));
}

TEST_F(Icons, LoadingIsCachedAndReplacingDropsTheEntry)
{
    const qint64 nId = m_pDb->replaceCustomIcon(-1, writeImage(local("r.png"), 32, 32, Qt::red));
    ASSERT_GE(nId, 0);
    // A default of an unusual size whose cache key can be recognised. Copies of a QIcon share
    // their key, so equal keys below mean that this very icon was returned.
    const QIcon xDef = QIcon(QPixmap(4, 4));
    const QIcon xRed = m_pDb->loadCustomIcon(nId, xDef);
    ASSERT_FALSE(xRed.isNull());
    // The stored picture is 32 x 32, but the icon is made in the list size set by the fixture.
    EXPECT_EQ(xRed.availableSizes().value(0), QSize(16, 16));
    EXPECT_TRUE(m_pDb->m_mIconCache.contains(nId));
    EXPECT_EQ(xRed.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    // An equal key shows that the second call returned the cached icon and did not build another
    // one.
    EXPECT_EQ(m_pDb->loadCustomIcon(nId, xDef).cacheKey(), xRed.cacheKey());

    ASSERT_EQ(m_pDb->replaceCustomIcon(nId, writeImage(local("b.png"), 32, 32, Qt::blue)), nId);
    // The entry has to go when the file changes, or the next load would still show the red
    // picture.
    EXPECT_FALSE(m_pDb->m_mIconCache.contains(nId));
    EXPECT_EQ(m_pDb->loadCustomIcon(nId, xDef).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));

    // Failures give the default; an empty icon file is logged.
    EXPECT_EQ(m_pDb->loadCustomIcon(-1, xDef).cacheKey(), xDef.cacheKey());
    // No file exists for 77, whereas the file for 9 below exists but holds no picture. Both end
    // with the default.
    EXPECT_EQ(m_pDb->loadCustomIcon(77, xDef).cacheKey(), xDef.cacheKey());
    makeFile(_CDbLayout::sDataRoot, QStringLiteral("9.bmp"), "garbage");
    EXPECT_EQ(m_pDb->loadCustomIcon(9, xDef).cacheKey(), xDef.cacheKey());
    // The default must not be cached under the id, where it would pass for the real icon.
    EXPECT_FALSE(m_pDb->m_mIconCache.contains(9));
}

// Icon files of a shared database that declare a huge picture (a BMP of 4 kB declaring
// 12000x12000 froze the GUI for seconds at each row) or none at all: never decoded, the
// default icon instead, and the refusal kept so that repaints do not read them again.
TEST_F(Icons, IconsDeclaringHugeOrNoSizesAreNotDecoded)
{
    // The length is passed along because the data may contain zero bytes, at which a conversion
    // from a C string would stop.
    const auto bytes = [](const std::string& s) { return QByteArray(s.data(), int(s.size())); };
    const struct
    {
        // The id has to match the file name read as hex: 0x21 is found in "21.bmp".
        qint64 nId;
        const char* pszName;
        QByteArray xData;
    } vCases[] = {
        {0x21, "21.bmp", bytes(tarnel_test::bmpDeclaring(12000, 12000))},
        {0x22, "22.bmp", bytes(tarnel_test::pngDeclaring(20000, 20000))}, // any bytes under the name
        {0x23, "23.bmp", bytes(tarnel_test::bmpDeclaring(400, 400))},
        {0x24, "24.bmp", QByteArray(4150, 'x')},
    };
    const QIcon xDef = QIcon(QPixmap(4, 4));
    for (const auto& c : vCases) {
        makeFile(_CDbLayout::sDataRoot, QLatin1String(c.pszName), c.xData);
        // A new capture for each case, so that the count below starts at zero.
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
        // Loaded twice on purpose: both calls give the default, but only the first may write to
        // the log.
        EXPECT_EQ(m_pDb->loadCustomIcon(c.nId, xDef).cacheKey(), xDef.cacheKey()) << c.pszName;
        EXPECT_EQ(m_pDb->loadCustomIcon(c.nId, xDef).cacheKey(), xDef.cacheKey()) << c.pszName;
        EXPECT_EQ(xLog.count(QStringLiteral("Custom icon refused")), 1) << c.pszName; // once, then cached
        EXPECT_TRUE(m_pDb->m_vRefusedIcons.contains(c.nId)) << c.pszName;
        EXPECT_FALSE(m_pDb->m_mIconCache.contains(c.nId)) << c.pszName;
    }
    // An icon of the program's own size still loads; replacing a refused one loads the new one.
    const qint64 nOk = m_pDb->replaceCustomIcon(-1, writeImage(local("ok.png"), 96, 96, Qt::red));
    EXPECT_NE(m_pDb->loadCustomIcon(nOk, xDef).cacheKey(), xDef.cacheKey());
    // Replacing has to clear the refusal as well as the file, or the id would go on giving the
    // default.
    ASSERT_EQ(m_pDb->replaceCustomIcon(0x21, writeImage(local("g.png"), 32, 32, Qt::green)), 0x21);
    EXPECT_FALSE(m_pDb->m_vRefusedIcons.contains(0x21));
    EXPECT_EQ(m_pDb->loadCustomIcon(0x21, xDef).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::green));
}

// Icon 5 is put into use in each place that can refer to one, next to uses of icon 4 that must
// survive. Removing 5 has to reset the first group to -1 and leave the second alone.
TEST_F(Icons, RemovalResetsLabelsItemsTrashedItemsAndSearches)
{
    // Numbers are given out from 0, so the loop ends with icons 0 to 5, as each assertion
    // confirms.
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(m_pDb->replaceCustomIcon(-1, writeImage(local("i.png"), 8, 8, Qt::red)), i);
    _CLabelRoot& xLabels = *_CDbTableOps::labels(*m_pDb);
    ASSERT_FALSE(m_pDb->createLabel(QString(), QStringLiteral("L5"), -1).isEmpty());
    ASSERT_FALSE(m_pDb->createLabel(QString(), QStringLiteral("L4"), -1).isEmpty());
    // Set directly on the label objects, without going through the database.
    xLabels.itemOf(QStringLiteral("L5"))->m_nIconId = 5;
    xLabels.itemOf(QStringLiteral("L4"))->m_nIconId = 4;
    const QString sA = makeItem(QStringLiteral("a")), sSub = makeItem(QStringLiteral("a/s"));
    const QString sKeep = makeItem(QStringLiteral("k")), sTrash = makeItem(QStringLiteral("t"));
    // Value 0 of an item's application data is its icon id. Value 1 is filled as well, to show
    // that the reset does not clear the whole record.
    ASSERT_TRUE(m_pDb->setAppDataAt(sA, 0, 5));
    ASSERT_TRUE(m_pDb->setAppDataAt(sA, 1, 42));
    // An item below another one, since the reset has to reach deeper levels too.
    ASSERT_TRUE(m_pDb->setAppDataAt(sSub, 0, 5));
    ASSERT_TRUE(m_pDb->setAppDataAt(sKeep, 0, 4));
    ASSERT_TRUE(m_pDb->setAppDataAt(sTrash, 0, 5));
    // Trashing renames the item to "t.~.1", the name under which it is checked below.
    ASSERT_TRUE(m_pDb->trashFolder(sTrash, false));
    _CQueryItem xQuery(QStringLiteral("q"), 0);
    xQuery.m_nIcon = 5;
    ASSERT_GE(_CDbTableOps::addQuery(*m_pDb, xQuery, false).m_nID, 300);
    (void)m_pDb->loadCustomIcon(5, QIcon());
    // Both flags are cleared after the setup, so that finding them set later can only be due to
    // the removal.
    xLabels.setModified(false);
    _CDbTableOps::queries(*m_pDb)->setModified(false);

    // 77 does not exist; it must not keep the valid id beside it from being removed.
    m_pDb->removeCustomIcons({5, 77});
    EXPECT_FALSE(m_pDb->exists(_CDbItem::getCustomIconPath(5, true)));
    EXPECT_FALSE(m_pDb->m_mIconCache.contains(5));
    EXPECT_EQ(xLabels.itemOf(QStringLiteral("L5"))->m_nIconId, -1);
    EXPECT_EQ(xLabels.itemOf(QStringLiteral("L4"))->m_nIconId, 4);
    EXPECT_TRUE(xLabels.isModified());
    EXPECT_EQ(m_pDb->getAppDataAt(sA, 0, 0), -1);
    EXPECT_EQ(m_pDb->getAppDataAt(sA, 1, 0), 42); // the other values stay
    EXPECT_EQ(m_pDb->getAppDataAt(sSub, 0, 0), -1);
    EXPECT_EQ(m_pDb->getAppDataAt(sKeep, 0, 0), 4);
    EXPECT_EQ(m_pDb->getAppDataAt(itemPath(QStringLiteral("t.~.1")), 0, 0), -1); // trashed too
    // The query added above is the last in the list.
    EXPECT_EQ(_CDbTableOps::queries(*m_pDb)->m_vItems.last().m_nIcon, -1);
    EXPECT_TRUE(_CDbTableOps::queries(*m_pDb)->isModified());

    // A new icon reuses the id and shows nowhere it was not put.
    EXPECT_EQ(m_pDb->seekUniqueCustomIconID(), 5);
    // The return value counts the items that were reset: just the one with icon 4.
    EXPECT_EQ(m_pDb->onItemIconDeletion(4), 1);
    EXPECT_EQ(m_pDb->getAppDataAt(sKeep, 0, 0), -1);
}

TEST_F(Icons, DefaultIconsOfANewDatabase)
{
    const QString sDir = local("defaults");
    ASSERT_TRUE(QDir().mkpath(sDir));
    // Written in reverse order of name, because the import is expected to number the icons by
    // name: "a-flag" gets 0 and "b-star" gets 1.
    writeImage(sDir + QStringLiteral("/b-star.png"), 16, 16, Qt::yellow);
    writeImage(sDir + QStringLiteral("/a-flag.png"), 48, 48, Qt::green);
    // Not a picture, so it must not add to the count of 2.
    ASSERT_TRUE(tarnel_test::writeFileBytes((sDir + QStringLiteral("/readme.txt")).toStdString(), "x"));
    const QString sOld = g_xOpt.m_sAppPathIconsDef;
    g_xOpt.m_sAppPathIconsDef = sDir;
    EXPECT_EQ(m_pDb->importDefCustomIcons(), 2);
    g_xOpt.m_sAppPathIconsDef = local("missing");
    // A folder that does not exist imports nothing and is no error.
    EXPECT_EQ(m_pDb->importDefCustomIcons(), 0);
    g_xOpt.m_sAppPathIconsDef = sOld;
    EXPECT_EQ(m_pDb->getCustomIconHint(0, QString()), QStringLiteral("a-flag"));
    EXPECT_EQ(m_pDb->getCustomIconHint(1, QString()), QStringLiteral("b-star"));

    // The set the build copies into the run-time folder.
    auto pNew = model_test::createDb(local("new.kvx"));
    ASSERT_TRUE(pNew);
    g_xOpt.m_sAppPathIconsDef = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/icons/defaults/");
    // Depends on the pictures that come with the build: 13 of them give the ids 0 to 12, which is
    // why 12 is loaded below. Adding one to the set changes this number.
    EXPECT_EQ(pNew->importDefCustomIcons(), 13);
    g_xOpt.m_sAppPathIconsDef = sOld;
    EXPECT_EQ(pNew->getCustomIconHint(0, QString()), QStringLiteral("Address book"));
    EXPECT_FALSE(pNew->loadCustomIcon(12, QIcon()).isNull());
}

TEST_F(Icons, LabelChipColourIsTheIconHue)
{
    const qint64 nId = m_pDb->replaceCustomIcon(-1, writeImage(local("g.png"), 16, 16, QColor(0, 160, 0)));
    ASSERT_FALSE(m_pDb->createLabel(QString(), QStringLiteral("Green"), -1).isEmpty());
    ASSERT_FALSE(m_pDb->createLabel(QString(), QStringLiteral("Plain"), -1).isEmpty());
    _CDbTableOps::labels(*m_pDb)->itemOf(QStringLiteral("Green"))->m_nIconId = nId;
    // Slashes around the name make no difference to finding the label, and the name comes back as
    // it was given.
    const _CLabelDispAttr xGreen = getLabelDispAttr(m_pDb.get(), QStringLiteral("/Green/"));
    EXPECT_EQ(xGreen.m_sName, QStringLiteral("/Green/"));
    ASSERT_TRUE(xGreen.m_clr.isValid());
    // Compares the channels and not an exact colour, since only the hue of the icon is expected to
    // carry over.
    EXPECT_GT(xGreen.m_clr.green(), xGreen.m_clr.red());
    // A label without an icon, an unknown label and a null database each give an invalid colour,
    // which callers have to check for.
    EXPECT_FALSE(getLabelDispAttr(m_pDb.get(), QStringLiteral("Plain")).m_clr.isValid());
    EXPECT_FALSE(getLabelDispAttr(m_pDb.get(), QStringLiteral("None")).m_clr.isValid());
    EXPECT_FALSE(getLabelDispAttr(nullptr, QStringLiteral("Green")).m_clr.isValid());
}

namespace {
// The colour at a point of the icon drawn at 16 x 16.
QColor at(const QIcon& x, int nX, int nY)
{
    // Coordinates run from 0 to 15, so 15 is the right or bottom edge.
    return x.pixmap(16, 16).toImage().pixelColor(nX, nY);
}
} // namespace

TEST_F(Icons, ItemIconsWithTheirBadges)
{
    _CCommonIcons& xCommon = commonIcons();
    // commonIcons() gives a reference to shared icons, so a copy is kept here and put back at the
    // end for the tests that follow.
    const _CCommonIcons xOld = xCommon;
    // One solid colour for each icon, so that a single pixel tells which one was drawn there.
    xCommon.m_icoOutlineRoot = model_test::solidIcon(Qt::black);
    xCommon.m_icoOutlineBranch = model_test::solidIcon(Qt::darkGray);
    xCommon.m_icoOutlineLeaf = model_test::solidIcon(Qt::lightGray);
    xCommon.m_icoBadgeShortcut = model_test::solidIcon(Qt::red);
    xCommon.m_icoBadgeNewItem = model_test::solidIcon(Qt::green);
    xCommon.m_icoBadgeTrashed = model_test::solidIcon(Qt::blue);

    const QString sRoot = makeItem(QStringLiteral("r"));
    const QString sBranch = makeItem(QStringLiteral("r/b"));
    const QString sLeaf = makeItem(QStringLiteral("r/b/l"));
    const QString sFull = makeItem(QStringLiteral("r/b/f"));
    // The file is what sets this item apart from the leaf: an item with neither files nor
    // sub-items gets the new-item badge, and this one does not.
    makeFile(sFull, QStringLiteral("x.txt"), "x");
    const QString sLink = makeItem(QStringLiteral("r/b/k"));
    // The link leads to the item with the file, so it shows the link badge but not the new-item
    // one.
    ASSERT_TRUE(m_pDb->makeSymLink(sLink, sFull));
    const QString sGone = makeItem(QStringLiteral("r/b/t"));
    ASSERT_TRUE(m_pDb->trashFolder(sGone, false));
    // Trashing adds ".~.1" to the name, so the old path no longer leads to the item.
    const QString sTrashed = itemPath(QStringLiteral("r/b/t.~.1"));

    // The trashed item is listed twice because its badge depends on the mode and not on the item
    // alone: bottom right is blue only in trash mode.
    struct
    {
        QString sPath;
        bool bTrashMode;
        QColor clrBase;        // top left, where no badge goes
        QColor clrTopRight;    // new-item badge corner
        QColor clrBottomLeft;  // symbolic-link badge corner
        QColor clrBottomRight; // trashed badge corner
    } const vCases[] = {
        {sRoot, false, Qt::black, Qt::black, Qt::black, Qt::black}, // never the new-item badge
        {sBranch, false, Qt::darkGray, Qt::darkGray, Qt::darkGray, Qt::darkGray},
        {sLeaf, false, Qt::lightGray, Qt::green, Qt::lightGray, Qt::lightGray},
        {sFull, false, Qt::lightGray, Qt::lightGray, Qt::lightGray, Qt::lightGray},
        {sLink, false, Qt::lightGray, Qt::lightGray, Qt::red, Qt::lightGray},
        {sTrashed, false, Qt::lightGray, Qt::green, Qt::lightGray, Qt::lightGray},
        {sTrashed, true, Qt::lightGray, Qt::green, Qt::lightGray, Qt::blue},
    };
    // A list's rows give the entry and id they looked up and share what one listing keeps;
    // the second round answers from that.
    QHash<QString, bool> mRootChild;
    // Round 0 uses the overload that looks everything up from the path. Rounds 1 and 2 pass the
    // entry and id along with the shared map, and all three must give the same pixels.
    for (int nRound = 0; nRound < 3; ++nRound) {
        for (const auto& c : vCases) {
            const QIcon x =
                nRound == 0
                    ? m_pDb->getItemIconSmart(c.sPath, true, true, c.bTrashMode)
                    : m_pDb->getItemIconSmart(m_pDb->getFolder(c.sPath), m_pDb->idOfQsfPathReadonly(c.sPath),
                                              c.sPath, true, true, c.bTrashMode, &mRootChild);
            const std::string sWhat = c.sPath.toStdString() + (c.bTrashMode ? " (trash mode)" : "") +
                                      " round " + std::to_string(nRound);
            // A badge of 10 in a corner of a 16-pixel icon starts at 16 - 10 = 6 on the sides away
            // from its corner, so the point 2, 2 stays clear of all three.
            EXPECT_EQ(at(x, 2, 2), c.clrBase) << sWhat; // outside every badge
            EXPECT_EQ(at(x, 15, 0), c.clrTopRight) << sWhat;
            EXPECT_EQ(at(x, 0, 15), c.clrBottomLeft) << sWhat;
            EXPECT_EQ(at(x, 15, 15), c.clrBottomRight) << sWhat;
        }
    }
    // A trashed sub-item makes a branch only in trash mode.
    EXPECT_EQ(at(m_pDb->getItemIconSmart(sBranch, false, false, true), 8, 8), QColor(Qt::darkGray));
    // A custom icon replaces the default one; the flags decide the badges.
    const qint64 nId = m_pDb->replaceCustomIcon(-1, writeImage(local("c.png"), 16, 16, Qt::yellow));
    // Value 0 of the application data is where an item's custom icon id is kept.
    ASSERT_TRUE(m_pDb->setAppDataAt(sLeaf, 0, nId));
    const QIcon xCustom = m_pDb->getItemIconSmart(sLeaf, false, false, false);
    EXPECT_EQ(at(xCustom, 8, 8), QColor(Qt::yellow));
    // With the flags off, the corner that was green for this same leaf in the table now shows the
    // plain icon.
    EXPECT_EQ(at(xCustom, 15, 0), QColor(Qt::yellow));
    xCommon = xOld;
}
