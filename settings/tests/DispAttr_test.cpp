// Character formats and display attributes: style-sheet text and key=value forms.
#include "settings/AppSettings.h"
#include "settings/NamedTextStyles.h"
#include "settings/tests/SettingsTestUtil.h"

#include <gtest/gtest.h>

using namespace settings_test;

TEST(DispAttr, StyleSheetText)
{
    struct Case
    {
        QString img;
        bool bold;
        QString qss;
    };
    const QString sBg = "background-repeat:repeat-xy;background-attachment: fixed;";
    const Case vCases[] = {
        {QString(), false, QString()},
        {"/a/b.png", false, "background-image:url(file:///a/b.png);" + sBg},
        {"C:\\x\\y.png", false, "background-image:url(file:///C:/x/y.png);" + sBg},
        {"//a/b.png", false, "background-image:url(file:///a/b.png);" + sBg},
        {"/a.png", true, "font-weight: bold; background-image:url(file:///a.png);" + sBg},
        {QString(), true, "font-weight: bold"},
    };
    for (const Case& c : vCases) {
        _CWidgetDispAttr x;
        x.m_sBackgroundImgFn = c.img;
        x.m_bBold = c.bold;
        EXPECT_EQ(x.toQssString(), c.qss) << c.img.toStdString();
    }
}

TEST(DispAttr, CharFormatStyleSheetUsesTheUiOpacities)
{
    _CTextCharFormat x;
    x.m_dFontSize = 12;
    x.m_bBold = x.m_bUnderline = x.m_bStrikeout = true;
    x.m_clrForeground = Qt::red;
    x.m_clrBackground = Qt::yellow;
    // Both colours are set opaque, so the background's opacity comes from the format and not from
    // the colour: 0.392157 is 100/255.
    EXPECT_EQ(x.toQssString(), "color: rgba(255, 0, 0, 1); background-color: rgba(255, 255, 0, 0.392157); "
                               "font-size: 12pt; font-weight: bold; text-decoration: underline line-through");
    _CTextCharFormat y; // black on transparent
    // With alpha 0 the foreground leaves no color property at all, while the untouched background
    // is still written, as transparent.
    y.m_clrForeground = QColor(0, 0, 0, 0);
    EXPECT_EQ(y.toQssString(), "background-color: transparent");
}

TEST(DispAttr, BlankAttributesWriteOnlyTheImageAndFlag)
{
    _CKeyValEntries x;
    iniPut(x, "K", _CTreeViewDispAttr());
    iniPut(x, "P", _CWidgetDispAttr());
    EXPECT_EQ(x.serialize(), "K.AlternatingColors=0\nK.Background.ImgFn=\nP.Background.ImgFn=");
    _CTreeViewDispAttr xDef;
    xDef.m_bAlternatingColors = true;
    _CTreeViewDispAttr xRead;
    // The text holds only K.Bold, so the flag can come only from xDef and the bold only from the
    // text.
    iniGet(_CKeyValEntries("K.Bold=1"), "K", xRead, xDef);
    EXPECT_TRUE(xRead.m_bAlternatingColors); // missing key: the default's flag
    EXPECT_TRUE(xRead.m_bBold);
}

// The first name of a pair wins, but what lets the second one in differs by type. An empty
// FontName gives way to FontFamily, while StrikeOut=0 counts as an answer and hides Strikeout=1. A
// FontSize of 0.5 yields to Font.Size=11, yet is kept when nothing else is given.
TEST(DispAttr, FormatAliasesAndPrecedence)
{
    struct Case
    {
        const char* text;
        const char* family;
        bool strike;
        double size;
    };
    const Case vCases[] = {
        {"K.FontName=A\nK.FontFamily=B", "A", false, 0},   {"K.FontName=\nK.FontFamily=B", "B", false, 0},
        {"K.StrikeOut=0\nK.Strikeout=1", "", false, 0},    {"K.Font.Strikeout=1", "", true, 0},
        {"K.FontSize=0.5\nK.Font.Size=11", "", false, 11}, {"K.FontSize=0.5", "", false, 0.5},
    };
    for (const Case& c : vCases) {
        _CTextCharFormat x;
        iniGet(_CKeyValEntries(c.text), "K", x, _CTextCharFormat());
        EXPECT_EQ(x.m_sFontFamily.toStdString(), c.family) << c.text;
        EXPECT_EQ(x.m_bStrikeout, c.strike) << c.text;
        EXPECT_DOUBLE_EQ(x.m_dFontSize, c.size) << c.text;
    }
}

TEST(DispAttr, NamedTextStylesRoundTrip)
{
    _CNamedTextStyles xStyles;
    _CNamedTextStyle s;
    s.m_nID = 300;
    s.m_sName = "Mine";
    s.m_bStyleSet = true; // forces regular text
    xStyles.m_vStyles << s;
    _CKeyValEntries x;
    iniPut(x, "TextStyle", xStyles);
    EXPECT_EQ(stored(x, "TextStyle.Count"), "1");
    EXPECT_EQ(stored(x, "TextStyle.Item[0].FontStyle"), "1");
    _CNamedTextStyles xBack;
    iniGet(x, "TextStyle", xBack);
    ASSERT_EQ(xBack.m_vStyles.size(), 1);
    EXPECT_TRUE(xBack.m_vStyles[0] == s);
    EXPECT_FALSE(xBack.m_vStyles[0].isEmpty());
    EXPECT_EQ(xBack.m_vStyles[0].m_sName, "Mine");
    EXPECT_EQ(xBack.indexOf(300), 0);
    // The explicit QString picks the lookup by name. Both lookups return the position in the list,
    // 0 here, and not the ID.
    EXPECT_EQ(xBack.indexOf(QString("Mine")), 0);
    // xBack still holds the style read above, so this also shows that reading replaces the list
    // and does not append to it.
    iniGet(_CKeyValEntries(), "TextStyle", xBack);
    EXPECT_TRUE(xBack.m_vStyles.isEmpty()); // no count: no styles
}
