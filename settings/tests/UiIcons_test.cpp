// Images by name and key: the theme chain, extension order, sizes and zoom, and the SVG
// recolouring rule, on a theme tree built in a scratch folder.
#include "settings/CommonIcons.h"
#include "settings/UiIcons.h"

#include "settings/tests/SettingsTestUtil.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QImage>

#include <functional>

namespace {

using settings_test::q;

// The rectangle covers the whole image, so a pixel sampled anywhere inside shows the fill colour.
// The fill may also be currentColor, which makes the image subject to recolouring.
QString svgOfColour(const char* pszFill)
{
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"
               "<rect x=\"0\" y=\"0\" width=\"16\" height=\"16\" fill=\"%1\"/></svg>")
        .arg(QLatin1String(pszFill));
}

// Builds an empty theme tree in a scratch folder, and each test adds just the images it needs. An
// expected result therefore depends on the files placed by that test and on the current and base
// theme names, not on installed themes.
class UiIcons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_sThemes = q(m_xDir.file("themes"));
        // All folders exist before any test writes, since put() and putPng() do not create them.
        for (const char* psz : {"light", "dark", "common", "legacy", "custom", "base"})
            ASSERT_TRUE(QDir().mkpath(m_sThemes + QLatin1Char('/') + QLatin1String(psz)));
        m_pOpt = settings_test::loadedFrom();
        m_pOpt->m_sAppPathThemes = m_sThemes + QLatin1Char('/');
        m_pOpt->m_sAppUICurTheme = QStringLiteral("light");
        // With no base theme set, the lookup has no such step until a test names one.
        m_pOpt->m_sAppUIBaseTheme.clear();
    }
    // Returns the full path so tests can compare it with the lookup result. An empty text is
    // enough where only the path matters. The check is an EXPECT because the ASSERT macros need a
    // function returning void.
    QString put(const char* pszRel, const QString& sText)
    {
        const QString sPath = m_sThemes + QLatin1Char('/') + QLatin1String(pszRel);
        EXPECT_TRUE(settings_test::writeText(sPath, sText)) << pszRel;
        return sPath;
    }
    // Writes a real image of n by n pixels, needed wherever the size of the loaded pixmap is
    // tested.
    QString putPng(const char* pszRel, int n)
    {
        const QString sPath = m_sThemes + QLatin1Char('/') + QLatin1String(pszRel);
        QImage xImg(n, n, QImage::Format_ARGB32);
        xImg.fill(Qt::green);
        EXPECT_TRUE(xImg.save(sPath, "PNG")) << pszRel;
        return sPath;
    }
    QString byName(const char* pszName)
    {
        return _CUiIcons::getImgFilePathByName(*m_pOpt, QLatin1String(pszName));
    }

    // Declared before the settings object and so destroyed after it: the folder outlives the
    // settings that point into it.
    tarnel_test::TempDir m_xDir;
    QString m_sThemes;
    std::unique_ptr<_CAppSettings> m_pOpt;
};

TEST_F(UiIcons, ThemeChainAndExtensionOrder)
{
    // Names placed in two spots show which spot wins: a has two extensions in one theme, b is in
    // base and common, d is in light and legacy. Names placed once show that the step is reached
    // at all.
    const QString sCurSvg = put("custom/a.svg", svgOfColour("red"));
    put("custom/a.png", QString());
    const QString sBase = put("base/b.png", QString());
    put("common/b.png", QString());
    const QString sCommon = put("common/c.gif", QString());
    const QString sLight = put("light/d.png", QString());
    const QString sLegacy = put("legacy/e.png", QString());
    const QString sArrow = put("common/arrow.svg", QString());
    put("legacy/d.png", QString());

    m_pOpt->m_sAppUICurTheme = QStringLiteral("custom");
    m_pOpt->m_sAppUIBaseTheme = QStringLiteral("base");
    EXPECT_EQ(byName("a"), sCurSvg) << "svg before png";
    EXPECT_EQ(byName("b"), sBase) << "base theme before common";
    EXPECT_EQ(byName("c"), sCommon);
    // The .bmp ending is dropped before the search, so d.png is found, and the copy in light wins
    // over the one in legacy.
    EXPECT_EQ(byName("d.bmp"), sLight) << "another theme looks in light, then legacy";
    EXPECT_EQ(byName("e"), sLegacy);
    EXPECT_EQ(byName("arrow.left"), sArrow) << "a dotted name loses what follows its last dot";
    // The result for a missing image is a path without extension to a file that does not exist. A
    // non-empty path is therefore no proof of a hit, and callers must check the file.
    EXPECT_EQ(byName("none"), m_sThemes + QStringLiteral("/common/none")) << "missing: the common candidate";
    // An empty name gives an empty path, not the path of the common folder.
    EXPECT_EQ(byName(""), QString());

    // base/b.png is still on disk but no longer looked at, so the same name now leads to common.
    m_pOpt->m_sAppUIBaseTheme.clear();
    EXPECT_EQ(byName("b"), m_sThemes + QStringLiteral("/common/b.png"));

    m_pOpt->m_sAppUICurTheme = QStringLiteral("light");
    EXPECT_EQ(byName("e"), sLegacy) << "light falls back to legacy";
    m_pOpt->m_sAppUICurTheme = QStringLiteral("legacy");
    // The reverse of the result for the custom theme: with legacy as the current theme its d.png
    // comes before the one in light.
    EXPECT_EQ(byName("d"), m_sThemes + QStringLiteral("/legacy/d.png")) << "the current theme wins";
    // The dark folder is there but empty, so the search goes on to light.
    m_pOpt->m_sAppUICurTheme = QStringLiteral("dark");
    EXPECT_EQ(byName("d"), sLight);
}

TEST_F(UiIcons, SizesAndZoom)
{
    putPng("light/tiny.png", 12);
    putPng("light/mid.png", 16);
    put("light/vec.svg", svgOfColour("red"));
    const QSize x24(24, 24);
    // The 12 pixel image keeps its size when 24 is asked for, while the 16 pixel one is enlarged
    // to 24. Very small bitmaps are thus not stretched up to the requested size.
    EXPECT_EQ(_CUiIcons::pixmapByName(*m_pOpt, QStringLiteral("tiny"), x24).size(), QSize(12, 12));
    EXPECT_EQ(_CUiIcons::pixmapByName(*m_pOpt, QStringLiteral("mid"), x24).size(), x24);
    m_pOpt->m_nAppUIIconSizeCommon = 20;
    EXPECT_EQ(_CUiIcons::pixmapByName(*m_pOpt, QStringLiteral("vec"), QSize(-1, -1)).size(), QSize(20, 20));
    // Qt calls a size of 0 by 30 valid, yet it takes the common size just as -1 by -1 does. Both
    // sides must be above 0 to count, and the 30 is dropped.
    EXPECT_EQ(_CUiIcons::pixmapByName(*m_pOpt, QStringLiteral("mid"), QSize(0, 30)).size(), QSize(20, 20));
    m_pOpt->m_nAppUIIconSizeZoomLevel = 150;
    // Zoom is a percentage on top of the requested size: 16 * 150 / 100 = 24.
    EXPECT_EQ(_CUiIcons::pixmapByName(*m_pOpt, QStringLiteral("vec"), QSize(16, 16)).size(), x24);
    // The small image still ignores the requested 24, but zoom applies to its own size: 12 * 150 /
    // 100 = 18.
    EXPECT_EQ(_CUiIcons::pixmapByName(*m_pOpt, QStringLiteral("tiny"), x24).size(), QSize(18, 18));
    // The lookup gives a path even for a missing image, so the failure shows up here as a null
    // pixmap and a null icon.
    EXPECT_TRUE(_CUiIcons::pixmapByName(*m_pOpt, QStringLiteral("missing"), x24).isNull());
    EXPECT_TRUE(_CUiIcons::iconByName(*m_pOpt, QStringLiteral("missing"), x24).isNull());
    EXPECT_FALSE(_CUiIcons::iconByName(*m_pOpt, QStringLiteral("vec"), x24).isNull());
}

TEST_F(UiIcons, SvgColourAndUtf8Text)
{
    put("light/own.svg", svgOfColour("#0000ff"));
    put("light/cur.svg", svgOfColour("currentColor"));
    // Non-ASCII text in the image: rendered from UTF-8 the rectangle still shows.
    put("light/text.svg",
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                       "<title>Caf\u00e9 \u2192 \u65e5\u672c</title>"
                       "<rect width=\"16\" height=\"16\" fill=\"#00ff00\"/></svg>"));
    const QSize x16(16, 16);
    // A colour made of blanks counts as no colour, so the images are drawn as they are. The pixel
    // at 8, 8 lies in the middle of the 16 by 16 image.
    m_pOpt->m_sAppUISvgIconColor = QStringLiteral("  ");
    EXPECT_EQ(_CUiIcons::pixmapByName(*m_pOpt, QStringLiteral("own"), x16).toImage().pixelColor(8, 8),
              QColor(0, 0, 255));
    EXPECT_EQ(_CUiIcons::pixmapByName(*m_pOpt, QStringLiteral("text"), x16).toImage().pixelColor(8, 8),
              QColor(0, 255, 0));
    m_pOpt->m_sAppUISvgIconColor = QStringLiteral("#ff0000");
    EXPECT_EQ(_CUiIcons::pixmapByName(*m_pOpt, QStringLiteral("cur"), x16).toImage().pixelColor(8, 8),
              QColor(255, 0, 0));
    EXPECT_EQ(_CUiIcons::pixmapByName(*m_pOpt, QStringLiteral("own"), x16).toImage().pixelColor(8, 8),
              QColor(0, 0, 255))
        << "only currentColor is replaced";
}

// Elements with their attributes in sorted order: the DOM writes attributes in no fixed order.
QString canonical(const QString& sXml)
{
    QDomDocument xDoc;
    // An empty string, which svgWithColor() returns on failure, also ends here and so differs from
    // any expected text that parses.
    if (!xDoc.setContent(sXml))
        return QStringLiteral("<not xml>");
    QString sOut;
    // A std::function is used because the lambda calls itself by name, which a variable declared
    // with auto does not allow.
    std::function<void(const QDomNode&)> fnWalk = [&](const QDomNode& xNode) {
        // The document node is no element: it writes nothing and only leads to its children.
        if (xNode.isElement()) {
            const QDomNamedNodeMap xAttrs = xNode.attributes();
            QStringList vAttrs;
            for (int i = 0; i < xAttrs.count(); ++i)
                vAttrs << xAttrs.item(i).nodeName() + QLatin1Char('=') + xAttrs.item(i).nodeValue();
            // Sorting makes the order fixed: a rect with stroke red and fill blue always gives
            // "<rect fill=blue stroke=red>".
            vAttrs.sort();
            sOut += QLatin1Char('<') + xNode.nodeName() + QLatin1Char(' ') + vAttrs.join(QLatin1Char(' ')) +
                    QLatin1Char('>');
        }
        for (QDomNode x = xNode.firstChild(); !x.isNull(); x = x.nextSibling())
            fnWalk(x);
    };
    fnWalk(xDoc);
    return sOut;
}

// One row of the rule table: a label for the failure message, the element before recolouring and
// the element expected after it.
struct RecolourCase
{
    const char* pszWhat;
    const char* pszElement;
    const char* pszExpected; // the element after recolouring with "red"
};

TEST(SvgWithColor, ElementRuleTable)
{
    // An element gets at most one replacement: fill if it is currentColor, otherwise stroke. The
    // letter case of the element name is ignored, but the value must match exactly. Elements that
    // are not recoloured themselves, such as defs, are still searched for children.
    const RecolourCase vCases[] = {
        {"fill before stroke", "<path fill=\"currentColor\" stroke=\"currentColor\"/>",
         "<path fill=\"red\" stroke=\"currentColor\"/>"},
        {"stroke alone", "<circle stroke=\"currentColor\" fill=\"blue\"/>",
         "<circle stroke=\"red\" fill=\"blue\"/>"},
        {"letter case of the element", "<Path fill=\"currentColor\"/>", "<Path fill=\"red\"/>"},
        {"group", "<g fill=\"currentColor\"><rect stroke=\"currentColor\"/></g>",
         "<g fill=\"red\"><rect stroke=\"red\"/></g>"},
        {"text is no shape", "<text fill=\"currentColor\">x</text>", "<text fill=\"currentColor\">x</text>"},
        {"children of other elements", "<defs><use fill=\"currentColor\"/></defs>",
         "<defs><use fill=\"red\"/></defs>"},
        {"value must be exact", "<rect fill=\"currentcolor\"/>", "<rect fill=\"currentcolor\"/>"},
        {"polyline polygon ellipse line", "<line stroke=\"currentColor\"/>", "<line stroke=\"red\"/>"},
    };
    for (const auto& c : vCases) {
        // The fragment needs a root element, and the same wrapping on both sides keeps them
        // comparable.
        const QString sIn = QStringLiteral("<svg>%1</svg>").arg(QLatin1String(c.pszElement));
        const QString sExpected = QStringLiteral("<svg>%1</svg>").arg(QLatin1String(c.pszExpected));
        EXPECT_EQ(canonical(_CUiIcons::svgWithColor(sIn, QStringLiteral("red"))), canonical(sExpected))
            << c.pszWhat;
    }
    // An exact text comparison works here because the element has a single attribute, so there is
    // no order that could vary.
    EXPECT_EQ(_CUiIcons::svgWithColor(QStringLiteral("<svg><path fill=\"currentColor\"/></svg>"),
                                      QStringLiteral("red")),
              QStringLiteral("<svg>\n    <path fill=\"red\"/>\n</svg>\n"))
        << "written back with an indentation of 4";
    // The path element is never closed, so the text does not parse, and the empty result tells the
    // caller that recolouring failed.
    EXPECT_EQ(_CUiIcons::svgWithColor(QStringLiteral("<svg><path></svg>"), QStringLiteral("red")), QString());
}

TEST_F(UiIcons, ImagesByKey)
{
    const QString sNew = put("light/new.svg", svgOfColour("red"));
    // One key with an image and one with an empty value. A key's image name goes through the same
    // theme search as a direct lookup by name.
    m_pOpt->m_xBtnIconEntries = _CKeyValEntries(QStringLiteral("Badge.NewItem=new\nBtn.Empty=\n"));
    EXPECT_EQ(_CUiIcons::getImgFilePathByKey(*m_pOpt, QStringLiteral("Badge.NewItem")), sNew);
    // Blanks around the key are ignored, but the letter case counts, as the next check shows.
    EXPECT_EQ(_CUiIcons::getImgFilePathByKey(*m_pOpt, QStringLiteral("  Badge.NewItem ")), sNew);
    EXPECT_EQ(_CUiIcons::getImgFilePathByKey(*m_pOpt, QStringLiteral("badge.newitem")), QString());
    // An entry with an empty name gives an empty path, the same answer as for an unknown key.
    EXPECT_EQ(_CUiIcons::getImgFilePathByKey(*m_pOpt, QStringLiteral("Btn.Empty")), QString());
    EXPECT_TRUE(_CUiIcons::pixmapByKey(*m_pOpt, QStringLiteral("Nope"), QSize(8, 8)).isNull());
    EXPECT_FALSE(_CUiIcons::iconByKey(*m_pOpt, QStringLiteral("Badge.NewItem"), QSize(8, 8)).isNull());

    const QString sSvg = svgOfColour("currentColor");
    m_pOpt->m_sAppUISvgIconColor = QStringLiteral(" ");
    // Without a colour the text comes back unchanged, not even rewritten with new indentation.
    EXPECT_EQ(_CUiIcons::svgWithIconColor(*m_pOpt, sSvg), sSvg);
    m_pOpt->m_sAppUISvgIconColor = QStringLiteral("#123456");
    // Looks for the attribute alone, since the rewritten rect has several attributes in no fixed
    // order.
    EXPECT_TRUE(_CUiIcons::svgWithIconColor(*m_pOpt, sSvg).contains(QStringLiteral("fill=\"#123456\"")));

    // The settings object's own entry points answer the same.
    EXPECT_EQ(m_pOpt->getImgFilePathByKey(QStringLiteral("Badge.NewItem")), sNew);
    EXPECT_EQ(m_pOpt->getImgFilePathByName(QStringLiteral("new")), sNew);
    EXPECT_FALSE(m_pOpt->iconByKey(QStringLiteral("Badge.NewItem"), QSize(8, 8)).isNull());
    EXPECT_FALSE(m_pOpt->iconByName(QStringLiteral("new"), QSize(8, 8)).isNull());
    EXPECT_TRUE(m_pOpt->pixmapByKey(QStringLiteral("Nope"), QSize(8, 8)).isNull());
    EXPECT_EQ(m_pOpt->pixmapByName(QStringLiteral("new"), QSize(8, 8)).size(), QSize(8, 8));
    EXPECT_TRUE(m_pOpt->svgWithIconColor(sSvg).contains(QStringLiteral("fill=\"#123456\"")));
}

TEST_F(UiIcons, CommonIconsFollowTheTable)
{
    put("light/close.svg", svgOfColour("red"));
    // Covers three situations: a key whose image exists, a key whose image is missing, and keys
    // that are not in the table, like the one for the outline root. The last two both leave a null
    // icon.
    m_pOpt->m_xBtnIconEntries =
        _CKeyValEntries(QStringLiteral("Btn.Close.Pane=close\nBadge.Trashed=missing\n"));
    m_pOpt->m_bNavOutlineFileSystemIcons = false;
    _CCommonIcons xIcons;
    xIcons.load(*m_pOpt);
    EXPECT_FALSE(xIcons.m_icoClosePane.isNull());
    EXPECT_TRUE(xIcons.m_icoBadgeTrashed.isNull());
    EXPECT_TRUE(xIcons.m_icoOutlineRoot.isNull());
    // The table has no entry for the format brush, so the cursor falls back to the standard
    // pointing hand.
    EXPECT_EQ(xIcons.m_curFormatBrush.shape(), Qt::PointingHandCursor);
    // The blank icon is a real transparent image and not a null icon, so it yields a pixmap of the
    // full requested size.
    const QImage xBlank = xIcons.m_icoBlank.pixmap(32, 32).toImage();
    EXPECT_EQ(xBlank.size(), QSize(32, 32));
    EXPECT_EQ(xBlank.pixelColor(5, 5).alpha(), 0);
}

} // namespace
