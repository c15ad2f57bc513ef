// Per-item text styles: equal styles share an id, ids fill from 300 to 65535, and both
// tables' file forms.
#include "model/IndexedTextStyles.h"
#include "model/InfoItemTextFormatting.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Builds the sample style of these tests. The family is marked as set only when one is given, so
// bold() and bold("Serif") compare as different styles and need different ids.
_CTextStyle bold(const QString& sFamily = QString())
{
    _CTextStyle x;
    x.m_bStyleSet = true;
    x.m_bBold = true;
    if (!sFamily.isEmpty()) {
        x.m_bFamilySet = true;
        x.m_sFontFamily = sFamily;
    }
    return x;
}

} // namespace

TEST(IndexedTextStyles, EqualStylesShareAnIdAndIdsFillFrom300)
{
    _CIndexedTextStyles xStyles;
    // With false as the second argument idOf only looks up: an unknown style gives -1 and the
    // table stays unmodified. With true it adds the style under a free id.
    EXPECT_EQ(xStyles.idOf(bold(), false), -1);
    EXPECT_FALSE(xStyles.isModified());
    EXPECT_EQ(xStyles.idOf(bold(), true), 300);
    EXPECT_EQ(xStyles.idOf(bold(), true), 300);
    EXPECT_EQ(xStyles.idOf(bold(QStringLiteral("Serif")), true), 301);
    EXPECT_EQ(xStyles.idOf(bold(QStringLiteral("Mono")), true), 302);
    EXPECT_EQ(xStyles.m_mStyles.size(), 3);
    // A style with nothing set gets no id, even when adding is allowed.
    EXPECT_EQ(xStyles.idOf(_CTextStyle(), true), -1);

    // Removing 301 leaves 300 and 302 in use. The next new style takes the gap at 301 and not 303.
    xStyles.m_mStyles.remove(301);
    EXPECT_EQ(xStyles.idOf(bold(QStringLiteral("Sans")), true), 301);
    // Several equal entries (a hand-edited file): the largest id wins.
    xStyles.m_mStyles.insert(900, bold());
    // Plain bold now stands under both 300 and 900.
    EXPECT_EQ(xStyles.idOf(bold(), false), 900);
}

TEST(IndexedTextStyles, NoIdLeftGivesMinusOne)
{
    _CIndexedTextStyles xStyles;
    // Occupies all ids but the last, 65535. Each entry has its own family, so that no lookup below
    // can match the wrong one.
    for (qint64 n = 300; n <= 65534; ++n)
        xStyles.m_mStyles.insert(n, bold(QStringLiteral("F%1").arg(n)));
    EXPECT_EQ(xStyles.idOf(bold(QStringLiteral("last")), true), 65535);
    EXPECT_EQ(xStyles.idOf(bold(QStringLiteral("none left")), true), -1);
    // A full table still finds the styles it holds; only adding a new one fails.
    EXPECT_EQ(xStyles.idOf(bold(QStringLiteral("F400")), true), 400);
}

TEST(IndexedTextStyles, FileRoundTripsAndSkipsBadEntries)
{
    _CIndexedTextStyles xStyles;
    xStyles.idOf(bold(), true);
    _CTextStyle xColour;
    xColour.m_bForegroundSet = true;
    xColour.m_clrForeground = QColor(10, 20, 30);
    // The colour style becomes the second entry, with id 301. In the text it is Item[1]: the
    // number in brackets is the position in the list, not the id.
    xStyles.idOf(xColour, true);
    const QString sText = xStyles.serialize();
    EXPECT_TRUE(sText.startsWith(QStringLiteral("Style.Count=2\n"))) << qPrintable(sText);
    EXPECT_TRUE(sText.contains(QStringLiteral("Style.Item[1].ID=301")));
    EXPECT_FALSE(sText.contains(QLatin1Char('\r')));

    _CIndexedTextStyles xBack;
    xBack.unserialize(sText);
    ASSERT_EQ(xBack.m_mStyles.size(), 2);
    EXPECT_TRUE(xBack.m_mStyles.value(300) == bold());
    EXPECT_TRUE(xBack.m_mStyles.value(301) == xColour);
    // Writing what was read must give the same text again, which also covers properties the two
    // comparisons above might miss.
    EXPECT_EQ(xBack.serialize(), sText);

    _CIndexedTextStyles xBad;
    xBad.unserialize(QStringLiteral("Style.Count=2\nStyle.Item[0].FontFamily=X\nStyle.Item[1].ID=310"));
    EXPECT_TRUE(xBad.m_mStyles.isEmpty()); // no id, and an empty style
}

TEST(InfoItemTextFormatting, AssignmentsAndFile)
{
    _CInfoItemTextFormatting xRefs;
    // The result tells whether the table changed. A negative item id is refused, repeating an
    // assignment gives false and leaves the modified flag alone, and -1 for an item without a
    // style changes nothing.
    EXPECT_FALSE(xRefs.setStyleId(-1, 300));
    EXPECT_TRUE(xRefs.setStyleId(4, 300));
    EXPECT_TRUE(xRefs.isModified());
    xRefs.setModified(false);
    EXPECT_FALSE(xRefs.setStyleId(4, 300));
    EXPECT_FALSE(xRefs.isModified());
    EXPECT_FALSE(xRefs.setStyleId(5, -1));
    EXPECT_TRUE(xRefs.setStyleId(1, 301));
    // Lines come in the order of the item ids, not of assignment, with a line break between them
    // but none at the end.
    EXPECT_EQ(xRefs.serialize(), QStringLiteral("1\t301\r\n4\t300"));
    EXPECT_EQ(xRefs.removeItemRefs(4), 1);
    EXPECT_EQ(xRefs.removeItemRefs(4), 0);
    EXPECT_EQ(xRefs.styleIdOf(4), -1);

    _CInfoItemTextFormatting xRead;
    // Blanks around a line are tolerated, so items 7 and 9 are read. The empty line, the line
    // without an item id, the negative item and the negative style id are skipped.
    xRead.unserialize(QStringLiteral("  7\t300\r\n\n\t5\n-1\t300\n8\t-1\n9\t302 \n"));
    EXPECT_EQ(xRead.serialize(), QStringLiteral("7\t300\r\n9\t302"));
}

TEST(IndexedTextStyles, ItemsInIdOrderKeysInStringOrderFirstIdWins)
{
    _CIndexedTextStyles xStyles;
    // An empty table still writes its count, without a line end.
    EXPECT_EQ(xStyles.serialize(), QStringLiteral("Style.Count=0"));
    for (qint64 n : {305, 300, 301})
        xStyles.m_mStyles.insert(n, bold(QStringLiteral("F%1").arg(n)));
    const QString sThree = xStyles.serialize();
    const QStringList vThree = sThree.split(QLatin1Char('\n'));
    EXPECT_TRUE(vThree.contains(QStringLiteral("Style.Item[0].ID=300")));
    EXPECT_TRUE(vThree.contains(QStringLiteral("Style.Item[1].ID=301")));
    EXPECT_TRUE(vThree.contains(QStringLiteral("Style.Item[2].ID=305")));
    _CIndexedTextStyles xBack;
    // This entry must be gone after reading, since unserialize replaces the contents and does not
    // merge into them.
    xBack.m_mStyles.insert(999, bold()); // replaced by what is read
    xBack.unserialize(sThree);
    EXPECT_EQ(xBack.m_mStyles.keys(), (QList<qint64>{300, 301, 305}));
    EXPECT_TRUE(xBack.m_mStyles.value(305) == bold(QStringLiteral("F305")));

    // Twelve: the lines sort as strings ("Item[10]" and "Item[11]" before "Item[1]").
    xStyles.m_mStyles.clear();
    for (int i = 0; i < 12; ++i)
        xStyles.m_mStyles.insert(300 + i, bold(QStringLiteral("F%1").arg(i)));
    const QString sTwelve = xStyles.serialize();
    QStringList vItems;
    // Picks the family lines and cuts the position out of the brackets:
    // "Style.Item[10].FontFamily=F10" gives "10".
    for (const QString& sLine : sTwelve.split(QLatin1Char('\n')))
        if (sLine.endsWith(QStringLiteral(".FontFamily=F") + sLine.section(QLatin1Char('F'), -1)) &&
            sLine.contains(QStringLiteral(".FontFamily")))
            vItems << sLine.section(QLatin1Char(']'), 0, 0).section(QLatin1Char('['), 1);
    EXPECT_TRUE(sTwelve.startsWith(QStringLiteral("Style.Count=12\n")));
    // The closing bracket sorts after the digits, so "Item[10]" comes before "Item[1]".
    EXPECT_EQ(vItems.mid(0, 5), (QStringList{"0", "10", "11", "1", "2"}));
    // Reading does not depend on the line order.
    QStringList vLines = sTwelve.split(QLatin1Char('\n'));
    // Reversing puts the count last, so the reader has to take in all the lines before it can use
    // the count. Joining with "\r\n" shows that this line end is accepted too.
    std::reverse(vLines.begin(), vLines.end());
    xBack.unserialize(vLines.join(QStringLiteral("\r\n")));
    EXPECT_EQ(xBack.m_mStyles.size(), 12);
    EXPECT_EQ(xBack.serialize(), sTwelve);

    // A count that is absent, zero or no number yields no styles. A count larger than the items
    // present is harmless: the last case claims 2000000000 and yields its one item. The id there
    // is 2^32, which needs 64 bits and is kept although idOf would not hand it out.
    const struct
    {
        const char* pszText;
        QList<qint64> vIds;
    } vCases[] = {
        {"", {}},
        {"Style.Item[0].ID=300\nStyle.Item[0].Bold=1", {}}, // no count
        {"Style.Count=0\nStyle.Item[0].ID=300\nStyle.Item[0].Bold=1", {}},
        {"Style.Count=x\nStyle.Item[0].ID=300\nStyle.Item[0].Bold=1", {}},
        {"Style.Count=2\nStyle.Item[0].ID=300\nStyle.Item[0].Bold=1\nStyle.Item[1].ID=300\nStyle.Item[1]."
         "Italic=1",
         {300}},
        {"Style.Count=2000000000\nStyle.Item[0].ID=4294967296\nStyle.Item[0].Bold=1", {4294967296LL}},
    };
    // One table serves all the cases, so each also shows that the styles of the case before are
    // dropped.
    for (const auto& c : vCases) {
        xBack.unserialize(QLatin1String(c.pszText));
        EXPECT_EQ(xBack.m_mStyles.keys(), c.vIds) << c.pszText;
    }
    EXPECT_FALSE(xBack.m_mStyles.first().m_bItalic) << "the first item of an id wins";
}

TEST(InfoItemTextFormatting, ReadingReplacesKeepsTheFirstAndClearsModified)
{
    _CInfoItemTextFormatting xRead;
    xRead.setStyleId(99, 300);
    ASSERT_TRUE(xRead.isModified());
    // Four of the seven lines survive, as items 3, 4294967297, 0 and 5. The second line for item 3
    // and the line without an item id are dropped. 4294967297 is 2^32 + 1 and would turn into 1 if
    // cut to 32 bits.
    xRead.unserialize(QStringLiteral("3\t301\n3\t302\r\n4294967297\t300\nx\t1\n5\t6\t7\n\t300"));
    EXPECT_FALSE(xRead.isModified());
    EXPECT_EQ(xRead.styleIdOf(99), -1) << "replaced by what is read";
    EXPECT_EQ(xRead.styleIdOf(3), 301) << "the first line of an item wins";
    EXPECT_EQ(xRead.styleIdOf(4294967297LL), 300) << "ids read back as written";
    EXPECT_EQ(xRead.styleIdOf(0), 1) << "text that is no number reads as 0";
    EXPECT_EQ(xRead.styleIdOf(5), 0) << "a third field spoils the style id";
    EXPECT_EQ(xRead.m_mStyleIds.size(), 4);
    // Empty text is valid input and empties the table.
    xRead.unserialize(QString());
    EXPECT_TRUE(xRead.m_mStyleIds.isEmpty());
}
