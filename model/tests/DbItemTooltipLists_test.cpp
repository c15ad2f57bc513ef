// Tooltip lists of item links, attachments and labels, the marked text preview and the
// attachment icon: the exact HTML of the edge cases.
#include "model/DbItem.h"

#include "model/DbTableOps.h"
#include "model/LabelRoot.h"
#include "model/TooltipHtml.h"
#include "model/tests/TooltipFixture.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/FileIconUtils.h"

#include <QImage>

using model_test::itemPath;

// Checks tooltip HTML by comparing it with literal text, first for the free function that previews
// a text and then for the list tooltips and icons of a database filled by each test. Limits,
// colours and zoom come from the global g_xOpt, so the tests set a value, make the call and then
// set the value the next checks count on. Titles and texts hold characters such as "<" and "&" to
// show that they are escaped before they go into the markup.
TEST(TooltipHtml, TextPreviewTable)
{
    // Empty colours select the fallbacks, the "inherit" and "lightblue" written in sMark.
    g_xOpt.m_sAppUITooltipHighlightedForeColor.clear();
    g_xOpt.m_sAppUITooltipHighlightedBackColor.clear();
    const QString sMark =
        QStringLiteral("<span style='color: inherit; background-color: lightblue;'>%1</span>");
    // The dots count towards the limit: at 10, the 21 letters are cut to 7 plus "...", and at 12,
    // "no hit he" is 9 plus 3. Blank lines vanish and each other line gets its own div. With
    // search words only lines with a hit are shown, whatever the case of the letters; without any
    // hit the plain preview is used. In "&amp y" the ampersand is escaped, and the "amp" of that
    // entity must stay unmarked.
    struct
    {
        int nMaxLen; // App.Tweak.TooltipTextMaxLen
        const char* pszText;
        const char* pszWords;
        QString sWant;
    } const vCases[] = {
        {800, "", "x", QString()},
        {10, "abcdefghijklmnopqrstu", "", QStringLiteral("<div>abcdefg...</div>")},
        {800, "a<b\n\n  \nc", "", QStringLiteral("<div>a&lt;b</div><div>c</div>")},
        {800, "one\nTwo words\nthree", "two",
         QStringLiteral("<div>") + sMark.arg(QStringLiteral("Two")) + QStringLiteral(" words</div>")},
        {12, "no hit here at all", "zzz", QStringLiteral("<div>no hit he...</div>")},
        // Words are text, not patterns, split at "|" too; entities never break.
        {800, "x amp; &amp y", "amp",
         QStringLiteral("<div>x ") + sMark.arg(QStringLiteral("amp")) + QStringLiteral("; &amp;") +
             sMark.arg(QStringLiteral("amp")) + QStringLiteral(" y</div>")},
        {800, "c++ or c", "c++|or",
         QStringLiteral("<div>") + sMark.arg(QStringLiteral("c++")) + QStringLiteral(" ") +
             sMark.arg(QStringLiteral("or")) + QStringLiteral(" c</div>")},
        {800, "a < b", "<",
         QStringLiteral("<div>a ") + sMark.arg(QStringLiteral("&lt;")) + QStringLiteral(" b</div>")},
    };
    for (const auto& c : vCases) {
        g_xOpt.m_nAppTweakTooltipTextMaxLen = c.nMaxLen;
        EXPECT_EQ(
            _htmlOfTextPreview(QString::fromUtf8(c.pszText), QString::fromUtf8(c.pszWords)).toStdString(),
            c.sWant.toStdString())
            << c.pszText << " / " << c.pszWords;
    }
    // At this limit there is no preview at all, even for three letters that would fit.
    g_xOpt.m_nAppTweakTooltipTextMaxLen = 5;
    EXPECT_TRUE(_htmlOfTextPreview(QStringLiteral("abc"), QString()).isEmpty());
    // The marked preview stops after twice the preview length.
    g_xOpt.m_nAppTweakTooltipTextMaxLen = 10;
    // Each line has a hit, yet the second is already left out; a row of dots stands for the rest.
    const QString s =
        _htmlOfTextPreview(QStringLiteral("hit one\nhit two\nhit three"), QStringLiteral("hit"));
    EXPECT_TRUE(s.endsWith(QStringLiteral("<div>....</div>"))) << s.toStdString();
    EXPECT_FALSE(s.contains(QStringLiteral("two")));
    g_xOpt.m_sAppUITooltipHighlightedForeColor = QStringLiteral("#ff0000");
    // The colour is written with eight digits, the alpha value in front: #ff0000 becomes
    // #ffff0000.
    EXPECT_TRUE(_htmlOfTextPreview(QStringLiteral("hit"), QStringLiteral("hit"))
                    .contains(QStringLiteral("color: #ffff0000;")));
    g_xOpt.m_sAppUITooltipHighlightedForeColor.clear();
    g_xOpt.m_nAppTweakTooltipTextMaxLen = 800;
}

TEST_F(Tooltips, AttachmentListsAreCappedAt32Rows)
{
    const QString sMany = makeItem(QStringLiteral("m")), sExact = makeItem(QStringLiteral("e"));
    const QString sNote = makeItem(QStringLiteral("n"));
    // Two-digit numbers make the order by name the same as the order by number, so the 32nd row is
    // f31.txt.
    for (int i = 0; i < 40; ++i)
        makeFile(sMany, QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')), "x");
    // Exactly as many files as rows, to show that the line of dots appears only when something is
    // left out.
    for (int i = 0; i < 32; ++i)
        makeFile(sExact, QStringLiteral("g%1.txt").arg(i), "x");
    makeFile(sNote, QStringLiteral("_~_~_notes.html"), "x");
    const QString s = m_pDb->getTooltipForAttachments(sMany);
    // The heading counts all 40 files, not the 32 rows listed.
    EXPECT_TRUE(s.startsWith(QStringLiteral(
        "<p style=\"white-space:pre;\"><div style=\"font-weight: bold;\">Attachment(s): 40</div>")))
        << s.toStdString();
    EXPECT_EQ(s.count(QStringLiteral("<div><img src='data:image/png;base64,")), 32);
    EXPECT_TRUE(s.endsWith(
        QStringLiteral("<span>&nbsp;f31.txt</span></div><div style='margin-left: 1em;'>... ...</div></p>")));
    EXPECT_TRUE(s.contains(QStringLiteral("width=16 height=16 />")));
    const QString sAll = m_pDb->getTooltipForAttachments(sExact);
    EXPECT_EQ(sAll.count(QStringLiteral("<div><img")), 32);
    EXPECT_FALSE(sAll.contains(QStringLiteral("... ...")));
    // The item's only file is the default note, which is hidden, so the tooltip is empty and not a
    // heading with a count of 0. With the option set below, the same file is listed.
    EXPECT_TRUE(m_pDb->getTooltipForAttachments(sNote).isEmpty());
    g_xOpt.m_bAppTweakRevealDefNoteFn = true;
    EXPECT_TRUE(m_pDb->getTooltipForAttachments(sNote).contains(QStringLiteral("_~_~_notes.html")));
    g_xOpt.m_bAppTweakRevealDefNoteFn = false;
    EXPECT_TRUE(m_pDb->getTooltipForAttachments(itemPath(QStringLiteral("none"))).isEmpty());
}

TEST_F(Tooltips, LabelTooltipListsAtMost33Titles)
{
    // The title needs escaping in the tooltip but is used as it stands in the label path, where
    // "L<&>/sub" names the child.
    ASSERT_FALSE(m_pDb->createLabel(QString(), QStringLiteral("L<&>"), -1).isEmpty());
    ASSERT_FALSE(m_pDb->createLabel(QStringLiteral("L<&>"), QStringLiteral("sub"), -1).isEmpty());
    for (int i = 0; i < 50; ++i) {
        const QString sItem = makeItem(QStringLiteral("i%1").arg(i), QStringLiteral("T<%1>").arg(i));
        ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("L<&>"), sItem));
        // Only the first three items get the child label as well, which gives the count of 3
        // checked below.
        if (i < 3) {
            ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("L<&>/sub"), sItem));
        }
    }
    const QString s = m_pDb->getTooltipForLabelItem(QStringLiteral("L<&>"), true);
    EXPECT_TRUE(s.startsWith(
        QStringLiteral("<html><body style='margin: 6px;'><div style='font-weight: "
                       "bold;'>L&lt;&amp;&gt;</div><hr /><ol>\n<li>T&lt;0&gt;</li>\n<li>T&lt;1&gt;</li>")))
        << s.toStdString();
    // Of 50 items, T<0> to T<32> are listed. Unlike the attachment list, this one ends without a
    // line of dots.
    EXPECT_EQ(s.count(QStringLiteral("<li>")), 33);
    EXPECT_TRUE(s.endsWith(QStringLiteral("<li>T&lt;32&gt;</li></ol><hr /></body></html>")));
    EXPECT_EQ(m_pDb->getTooltipForLabelItem(QStringLiteral("L<&>/sub"), false).count(QStringLiteral("<li>")),
              3);
    EXPECT_TRUE(m_pDb->getTooltipForLabelItem(QStringLiteral("none"), true).isEmpty());
}

TEST_F(Tooltips, RelatedItemsListEmptyTitlesAsDots)
{
    const QString sA = makeItem(QStringLiteral("a"), QStringLiteral("A"));
    // Made without a title, so its row shows four dots instead of an empty line.
    const QString sB = makeItem(QStringLiteral("b"));
    const QString sC = makeItem(QStringLiteral("c"), QStringLiteral("C & co"));
    ASSERT_TRUE(m_pDb->makeItemLink(sA, sB));
    ASSERT_TRUE(m_pDb->makeItemLink(sA, sC));
    const QString s = m_pDb->getTooltipForItemLinks(sA);
    EXPECT_TRUE(s.contains(QStringLiteral("Related items: 2"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("<span>&nbsp;....</span>")));
    EXPECT_TRUE(s.contains(QStringLiteral("<span>&nbsp;C &amp; co</span>")));
    // Linked items are followed: b reaches c through a.
    EXPECT_TRUE(m_pDb->getTooltipForItemLinks(sB).contains(QStringLiteral("Related items: 2")));
    // An item without links gives an empty string, not a heading with a count of 0.
    EXPECT_TRUE(m_pDb->getTooltipForItemLinks(makeItem(QStringLiteral("lonely"))).isEmpty());
}

TEST_F(Tooltips, ShortcutIconCarriesTheBadgeAtItsZoom)
{
    const QString sA = makeItem(QStringLiteral("a"));
    const QString sLink = _CLocalFile::concatenate(sA, QStringLiteral("s.url"));
    ASSERT_GT(m_pDb->createShortcut(sLink, QStringLiteral("https://example.org/")), 0);
    const QString sPlain = makeFile(sA, QStringLiteral("p.txt"), "x");
    g_xOpt.m_nAppUIIconSizeZoomLevel = 200;
    // The pixmap is taken while the zoom is still 200, because the badge size depends on it.
    const QImage xIcon = m_pDb->getAttachmentFileIcon(sLink).pixmap(32, 32).toImage();
    g_xOpt.m_nAppUIIconSizeZoomLevel = 100;
    EXPECT_EQ(xIcon.size(), QSize(32, 32));
    // The badge sits in the lower left corner: in a 32 x 32 image it covers columns 0 to 19 and
    // rows 12 to 31. The points at row 10 and column 22 lie just outside it.
    EXPECT_EQ(xIcon.pixelColor(2, 30), QColor(Qt::red));  // inside the 20 x 20 badge
    EXPECT_EQ(xIcon.pixelColor(2, 10), QColor(Qt::gray)); // above it
    EXPECT_EQ(xIcon.pixelColor(22, 30), QColor(Qt::gray));
    // The same point that is red on the shortcut stays gray here, so the badge depends on the
    // entry being a shortcut.
    EXPECT_EQ(m_pDb->getAttachmentFileIcon(sPlain).pixmap(32, 32).toImage().pixelColor(2, 30),
              QColor(Qt::gray));
    // An empty path and a missing entry both give a null icon, not a general file icon.
    EXPECT_TRUE(m_pDb->getAttachmentFileIcon(QString()).isNull());
    EXPECT_TRUE(m_pDb->getAttachmentFileIcon(sA + QStringLiteral("none")).isNull());
}
