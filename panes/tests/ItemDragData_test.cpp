// The drag data of the four dragging panes, as written and as read back.
#include "panes/tests/PanesTestEnv.h"

#include "core/HtmlUtils.h"
#include "model/DragStamp.h"
#include "panes/ItemDragData.h"
#include "settings/AppSettings.h"
#include "widgets/TempValueChange.h"
#include "testsupport/LogCapture.h"

#include <QFont>
#include <QMimeData>
#include <QUrl>

#include <memory>

using namespace panes_test;

namespace {
using Row = _CItemDragData::_CItemRow;
using File = _CItemDragData::_CFileRow;

// Two items directly under the root. The title of the first holds markup characters and quotes, so
// raw and escaped text can be told apart in the written data.
class ItemDragData : public OutlineTest
{
protected:
    void SetUp() override
    {
        OutlineTest::SetUp();
        m_sA = addItem(*m_pDb, root(), QStringLiteral("a"), QStringLiteral("A <&> 'q'"));
        m_sB = addItem(*m_pDb, root(), QStringLiteral("b"), QStringLiteral("B"));
    }
    QString link(const QString& sPath, const QString& sFile, const QString& sText)
    {
        return m_pDb->makeHyperlinkOfQsfEntry(m_pDb->dbFilePath(), sPath, sFile, sText, false);
    }
    QString anchor(const QString& sPath, const QString& sTitle, const QString& sEncoded)
    {
        // Both texts go into one arg() call, which fills the markers in a single pass. Chained
        // calls would take a percent sequence inside the link for a further marker.
        return QStringLiteral("<a href='%1'>%2</a>").arg(link(sPath, QString(), sTitle), sEncoded);
    }
    QString m_sA, m_sB;
};
} // namespace

TEST_F(ItemDragData, OutlineDataHoldsPathsTitlesAnchorsAndHyperlinksInThatOrder)
{
    const QString sTitleA = QStringLiteral("A <&> 'q'");
    // The caller owns the returned data, hence the unique_ptr around each result.
    std::unique_ptr<QMimeData> p1(_CItemDragData::makeOutlineData(*m_pDb, {Row{m_sA, sTitleA, QIcon()}}));
    // The lists are compared in order, so a format added in another place fails here even if the
    // set of formats is the same.
    EXPECT_EQ(p1->formats(),
              (QStringList{"application/kvx-infoitems", "text/plain", "text/html", "text/uri-list"}));
    EXPECT_EQ(p1->text(), sTitleA); // unchanged in the text
    const QString sEncA = QStringLiteral("A &lt;&amp;&gt; &apos;q&apos;");
    // The raw title goes into the link and the escaped one between the tags; mixing them up would
    // show here.
    EXPECT_EQ(p1->html(), anchor(m_sA, sTitleA, sEncA)); // one row: the bare anchor
    EXPECT_TRUE(_CDragStamp::isFrom(p1.get(), m_pDb.get()));
    EXPECT_GE(m_pDb->idOfQsfPathReadonly(m_sA), 0); // the hyperlink gave it an id

    std::unique_ptr<QMimeData> p2(_CItemDragData::makeOutlineData(
        *m_pDb, {Row{m_sA, sTitleA, QIcon()}, Row{m_sB, QStringLiteral("B"), QIcon()}}));
    // One path per line, with a line feed between the paths and none after the last.
    EXPECT_EQ(QString::fromUtf8(p2->data(_CDragStamp::infoItemsFormat())), m_sA + "\n" + m_sB);
    // From two rows on, each anchor gets its own div, with a line feed between the divs. The tag
    // results below write the same divs without it.
    EXPECT_EQ(p2->html(), "<div>" + anchor(m_sA, sTitleA, sEncA) + "</div>\n<div>" +
                              anchor(m_sB, QStringLiteral("B"), QStringLiteral("B")) + "</div>");
    // Qt keeps a URL list itself and writes it as the URI-list standard has it.
    ASSERT_EQ(p2->urls().size(), 2);
    EXPECT_EQ(p2->urls().at(0).toString(QUrl::FullyEncoded), link(m_sA, QString(), sTitleA));
    EXPECT_EQ(p2->urls().at(1).toString(QUrl::FullyEncoded), link(m_sB, QString(), QStringLiteral("B")));
    EXPECT_EQ(_CItemDragData::readList(p2.get(), _CDragStamp::infoItemsFormat()), (QStringList{m_sA, m_sB}));
    // A format that is not there reads as a list with one empty string, not as an empty list, so
    // isEmpty() on the result cannot tell that it is absent.
    EXPECT_EQ(_CItemDragData::readList(p2.get(), QStringLiteral("application/none")), QStringList{QString()});

    // A title holding a line feed or a carriage return would split the list: it is left
    // out and logged.
    tarnel_test::LogCapture xLog;
    std::unique_ptr<QMimeData> p3(_CItemDragData::makeOutlineData(
        *m_pDb, {Row{m_sA, QStringLiteral("two\nlines"), QIcon()}, Row{m_sB, QStringLiteral("B"), QIcon()},
                 Row{m_sA, QStringLiteral("car\rriage"), QIcon()}}));
    // Of the three titles only the middle one is left, and the two that were dropped give one log
    // line each for text/plain.
    EXPECT_EQ(p3->text(), QStringLiteral("B"));
    EXPECT_EQ(
        xLog.starting(QStringLiteral("W Drag data: entry with a line break left out: text/plain")).size(), 2);
    EXPECT_EQ(_CItemDragData::infoItemsCaption(3), QStringLiteral("Info items:3"));
}

TEST_F(ItemDragData, TagResultsAttachmentAndRelationListsWriteTheirOwnForms)
{
    // The middle row has no path. It must vanish from both formats, leaving neither an empty line
    // in the path list nor an empty div in the HTML.
    std::unique_ptr<QMimeData> pTag(_CItemDragData::makeTagResultsData(
        *m_pDb, {Row{m_sA, QStringLiteral("A"), QIcon()}, Row{QString(), QStringLiteral("none"), QIcon()},
                 Row{m_sB, QStringLiteral("B"), QIcon()}}));
    EXPECT_EQ(pTag->formats(), (QStringList{"application/kvx-infoitems", "text/html"}));
    EXPECT_EQ(QString::fromUtf8(pTag->data(_CDragStamp::infoItemsFormat())), m_sA + "\n" + m_sB);
    EXPECT_EQ(pTag->html(), "<div>" + anchor(m_sA, QStringLiteral("A"), QStringLiteral("A")) + "</div><div>" +
                                anchor(m_sB, QStringLiteral("B"), QStringLiteral("B")) + "</div>");

    // Pins which extensions count as images, so the result does not hang on the settings: Pic.PNG
    // is one through "png", doc.txt is not.
    _CTempValueChange<QStringList> xImages(&g_xOpt.m_vExtsImages, QStringList{"png", "jpg"});
    const QString sDoc = link(m_sA, QStringLiteral("doc.txt"), QString());
    // The file refers to its hyperlink; an image (any letter case) to itself, by bare name.
    const QString sDocA =
        _CHtmlUtils::anchorLink(sDoc, QStringLiteral("doc.txt"), QStringLiteral("doc.txt"), false);
    const QString sImg = _CHtmlUtils::imageLink(QStringLiteral("Pic.PNG"), QStringLiteral("Pic.PNG"),
                                                QStringLiteral("Pic.PNG"), false);
    // Checks the form of the expected strings first. Otherwise a helper that returned nothing
    // useful could make the comparisons below pass on two equally wrong strings.
    ASSERT_TRUE(sDocA.startsWith(QStringLiteral("<a href=")));
    ASSERT_TRUE(sImg.startsWith(QStringLiteral("<img src='Pic.PNG'")));

    std::unique_ptr<QMimeData> pAtt(_CItemDragData::makeAttachmentListData(
        *m_pDb, m_sA, {File{"Pic.PNG", QIcon()}, File{"doc.txt", QIcon()}}));
    EXPECT_EQ(pAtt->formats(), (QStringList{"application/kvx-attachments", "text/html"}));
    // A full path is the item's path with the file name appended; the item path already ends with
    // a slash.
    EXPECT_EQ(QString::fromUtf8(pAtt->data(_CDragStamp::attachmentsFormat())),
              root() + "a/Pic.PNG\n" + root() + "a/doc.txt");
    EXPECT_EQ(pAtt->html(), "<div>" + sImg + "</div>\n<div>" + sDocA + "</div>");
    std::unique_ptr<QMimeData> pOne(
        _CItemDragData::makeAttachmentListData(*m_pDb, m_sA, {File{"doc.txt", QIcon()}}));
    // As with the outline, a single row is written bare, without a div.
    EXPECT_EQ(pOne->html(), sDocA);

    std::unique_ptr<QMimeData> pRel1(
        _CItemDragData::makeRelationListData(*m_pDb, m_sA, {File{"doc.txt", QIcon()}}));
    EXPECT_EQ(pRel1->formats(),
              (QStringList{"text/plain", "text/html", "text/uri-list", "application/kvx-attachments"}));
    // The relation list differs in the details: a single row stands between two blanks, and with
    // several rows the last div is followed by a line feed too.
    EXPECT_EQ(pRel1->html(), " " + sDocA + " ");
    std::unique_ptr<QMimeData> pRel2(_CItemDragData::makeRelationListData(
        *m_pDb, m_sA, {File{"Pic.PNG", QIcon()}, File{"doc.txt", QIcon()}}));
    EXPECT_EQ(pRel2->html(), "<div>" + sImg + "</div>\n<div>" + sDocA + "</div>\n");
    EXPECT_EQ(pRel2->text(), QStringLiteral("Pic.PNG\ndoc.txt"));
    EXPECT_EQ(_CItemDragData::attachmentsCaption(3), QStringLiteral("Attachment(s): 3"));
}

TEST_F(ItemDragData, DragImageShowsAtMostTenRowsAtTheListIconSize)
{
    QList<QPair<QString, QIcon>> vRows;
    for (int i = 0; i < 30; ++i)
        vRows << qMakePair(QStringLiteral("Row %1").arg(i), QIcon());
    const QFont xFont;
    // Heights are only compared with each other, since their pixel values depend on the font.
    auto heightOf = [&](int nRows) {
        return _CItemDragData::dragImage(vRows.mid(0, nRows), xFont, _CItemDragData::infoItemsCaption(nRows))
            .height();
    };
    const int n3 = heightOf(3);
    // 3 and 9 rows are both below the limit of ten, so each added row must still add height; 12
    // and 30 are both above it.
    EXPECT_LT(n3, heightOf(9));
    EXPECT_EQ(heightOf(12), heightOf(30)); // the rows past the limit are not drawn
    // Without rows there is no picture at all, even though a caption was passed.
    EXPECT_TRUE(_CItemDragData::dragImage({}, xFont, QStringLiteral("x")).isNull());
    // Icon edge: the list icon size times the zoom level in percent.
    _CTempValueChange<int> xZoom(&g_xOpt.m_nAppUIIconSizeZoomLevel, 400);
    // At 400 percent each of the three rows must have grown by more than 30 pixels on average, 90
    // in all. The image is built anew on each call, so the changed setting takes effect at once.
    EXPECT_GT(heightOf(3), n3 + 3 * 30);
}
