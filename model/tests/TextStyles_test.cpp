// Per-item text styles: equal styles share an id, ids fill from 300 to 65535, and both
// tables' file forms.
#include "model/IndexedTextStyles.h"
#include "model/InfoItemTextFormatting.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(xStyles.idOf(bold(), false), -1);
    EXPECT_FALSE(xStyles.isModified());
    EXPECT_EQ(xStyles.idOf(bold(), true), 300);
    EXPECT_EQ(xStyles.idOf(bold(), true), 300);
    EXPECT_EQ(xStyles.idOf(bold(QStringLiteral("Serif")), true), 301);
    EXPECT_EQ(xStyles.idOf(bold(QStringLiteral("Mono")), true), 302);
    EXPECT_EQ(xStyles.m_mStyles.size(), 3);
    EXPECT_EQ(xStyles.idOf(_CTextStyle(), true), -1);

    xStyles.m_mStyles.remove(301);
    EXPECT_EQ(xStyles.idOf(bold(QStringLiteral("Sans")), true), 301);
    // Several equal entries (a hand-edited file): the largest id wins.
    xStyles.m_mStyles.insert(900, bold());
    EXPECT_EQ(xStyles.idOf(bold(), false), 900);
}

TEST(IndexedTextStyles, NoIdLeftGivesMinusOne)
{
    _CIndexedTextStyles xStyles;
    for (qint64 n = 300; n <= 65534; ++n)
        xStyles.m_mStyles.insert(n, bold(QStringLiteral("F%1").arg(n)));
    EXPECT_EQ(xStyles.idOf(bold(QStringLiteral("last")), true), 65535);
    EXPECT_EQ(xStyles.idOf(bold(QStringLiteral("none left")), true), -1);
    EXPECT_EQ(xStyles.idOf(bold(QStringLiteral("F400")), true), 400);
}

TEST(IndexedTextStyles, FileRoundTripsAndSkipsBadEntries)
{
    _CIndexedTextStyles xStyles;
    xStyles.idOf(bold(), true);
    _CTextStyle xColour;
    xColour.m_bForegroundSet = true;
    xColour.m_clrForeground = QColor(10, 20, 30);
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
    EXPECT_EQ(xBack.serialize(), sText);

    _CIndexedTextStyles xBad;
    xBad.unserialize(QStringLiteral("Style.Count=2\nStyle.Item[0].FontFamily=X\nStyle.Item[1].ID=310"));
    EXPECT_TRUE(xBad.m_mStyles.isEmpty()); // no id, and an empty style
}

TEST(InfoItemTextFormatting, AssignmentsAndFile)
{
    _CInfoItemTextFormatting xRefs;
    EXPECT_FALSE(xRefs.setStyleId(-1, 300));
    EXPECT_TRUE(xRefs.setStyleId(4, 300));
    EXPECT_TRUE(xRefs.isModified());
    xRefs.setModified(false);
    EXPECT_FALSE(xRefs.setStyleId(4, 300));
    EXPECT_FALSE(xRefs.isModified());
    EXPECT_FALSE(xRefs.setStyleId(5, -1));
    EXPECT_TRUE(xRefs.setStyleId(1, 301));
    EXPECT_EQ(xRefs.serialize(), QStringLiteral("1\t301\r\n4\t300"));
    EXPECT_EQ(xRefs.removeItemRefs(4), 1);
    EXPECT_EQ(xRefs.removeItemRefs(4), 0);
    EXPECT_EQ(xRefs.styleIdOf(4), -1);

    _CInfoItemTextFormatting xRead;
    xRead.unserialize(QStringLiteral("  7\t300\r\n\n\t5\n-1\t300\n8\t-1\n9\t302 \n"));
    EXPECT_EQ(xRead.serialize(), QStringLiteral("7\t300\r\n9\t302"));
}
