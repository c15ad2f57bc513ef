// UI macros: the full table, attribute and colour-family values, expansion, the clean-up
// rules as an input/output table, the dump file and the recoloured drop-down icon.
#include "settings/UiMacros.h"

#include "settings/UiMacroTable_p.h"
#include "settings/tests/SettingsTestUtil.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

using settings_test::q;

// Each test has its own settings and its own macro table, so values do not leak between tests. A
// test changes the settings and then calls update(), because the table holds values computed at
// that moment and does not follow later changes.
class UiMacros : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pOpt = settings_test::loadedFrom();
        m_pOpt->m_sAppPathThemes = q(m_xDir.file("themes/"));
        m_pOpt->m_sAppPathTempFiles = q(m_xDir.file("tmp"));
        // The theme and temporary folders are created here because the drop-down icon test reads
        // from one and expects a new file in the other.
        QDir().mkpath(q(m_xDir.file("themes/light")));
        QDir().mkpath(q(m_xDir.file("tmp")));
        m_pOpt->m_sAppUICurTheme = QStringLiteral("light");
        // A fixed font, so that the family filled in from the UI font is known.
        m_pOpt->m_xUIFont = QFont(QStringLiteral("Sans"), 11);
    }
    // Returns a marker for a name that is not in the table, so a missing macro can be told from
    // one that exists with an empty value.
    QString value(const char* pszName) const
    {
        return m_xMacros.macros().value(QLatin1String(pszName), QStringLiteral("<none>"));
    }

    tarnel_test::TempDir m_xDir;
    std::unique_ptr<_CAppSettings> m_pOpt;
    _CUiMacros m_xMacros;
};

TEST_F(UiMacros, TableHoldsEveryNameOnceAlsoWhenEmpty)
{
    EXPECT_EQ(m_xMacros.update(*m_pOpt), 343);
    // The expected names are rebuilt from the tables themselves: every prefix is combined with
    // every attribute suffix. A background colour is not one name but a family, with one name for
    // each family suffix, such as AppUIBackColorLighter.
    QStringList vExpected;
    for (const auto& p : uimacros::s_vPrefixes) {
        for (const auto& a : uimacros::s_vAttrMacros) {
            if (a.ePart != uimacros::BackColorFamily)
                vExpected << QLatin1String(p.pszPrefix) + QLatin1String(a.pszSuffix);
            else
                for (const auto& f : uimacros::s_vFamilyMacros)
                    vExpected << QLatin1String(p.pszPrefix) + QLatin1String(a.pszSuffix) +
                                     QLatin1String(f.pszSuffix);
        }
    }
    for (const auto& o : uimacros::s_vOtherMacros) {
        // Names outside the prefix scheme stand alone, unless they are a foreground family, which
        // is spread out in the same way.
        if (o.eKind != uimacros::FamilyFore)
            vExpected << QLatin1String(o.pszName);
        else
            for (const auto& f : uimacros::s_vFamilyMacros)
                vExpected << QLatin1String(o.pszName) + QLatin1String(f.pszSuffix);
    }
    // The lists are compared in order, so this one must be sorted like the keys of the table.
    // Duplicates are kept, so a name produced twice by the tables makes the comparison fail.
    vExpected.sort();
    EXPECT_EQ(m_xMacros.macros().keys(), vExpected);
    EXPECT_EQ(vExpected.size(), 343);
    static const QRegularExpression s_reName(QStringLiteral("^[A-Za-z0-9]+$"));
    for (const QString& s : vExpected)
        EXPECT_TRUE(s_reName.match(s).hasMatch()) << s.toStdString();
    EXPECT_EQ(m_xMacros.update(*m_pOpt), 343) << "a rebuild starts from an empty table";
}

TEST_F(UiMacros, AttributeValuesAreCompletedFromAppUiAndTheFont)
{
    m_pOpt->m_xAppUI.m_dFontSize = 12;
    m_pOpt->m_xAppUI.m_clrForeground = QColor(0x11, 0x22, 0x33);
    // Reset first, so that whatever the test does not set is open and must be completed from
    // App.UI or the font.
    m_pOpt->m_xNavOutline = _CTreeViewDispAttr();
    m_pOpt->m_xNavOutline.m_bBold = true;
    m_pOpt->m_xNavOutline.m_bUnderline = true;
    m_pOpt->m_xNavOutline.m_bStrikeout = true;
    m_pOpt->m_xNavOutline.m_sBackgroundImgFn = QStringLiteral("C:\\img\\bg.png");
    m_pOpt->m_xNavOutline.m_clrBackground = QColor(200, 100, 50);
    m_pOpt->m_nAppUIBackgroundOpacity = 100;
    m_xMacros.update(*m_pOpt);
    EXPECT_EQ(value("NavOutlineTreeFontSize"), QStringLiteral("12pt"));
    // The minor size is nine tenths of the normal one: 12 * 0.9 = 10.8.
    EXPECT_EQ(value("NavOutlineTreeFontSizeMinor"), QStringLiteral("10.8pt"));
    EXPECT_EQ(value("NavOutlineTreeFontFamily"), QStringLiteral("Sans")) << "family from the UI font";
    EXPECT_EQ(value("NavOutlineTreeFontWeight"), QStringLiteral("bold"));
    EXPECT_EQ(value("NavOutlineTreeFontStyle"), QStringLiteral("normal"));
    // Both decorations are joined into one value, since a style rule takes a single
    // text-decoration. With neither set the value is "none", not empty.
    EXPECT_EQ(value("NavOutlineTreeTextDecoration"), QStringLiteral("underline line-through"));
    EXPECT_EQ(value("AppUITextDecoration"), QStringLiteral("none"));
    // Backslashes become slashes, because a backslash starts an escape in a style sheet.
    EXPECT_EQ(value("NavOutlineTreeBackImg"), QStringLiteral("C:/img/bg.png"));
    // The outline has no foreground of its own, so it takes the one of App.UI.
    EXPECT_EQ(value("NavOutlineTreeTextColor"), QStringLiteral("#112233"));
    EXPECT_EQ(value("NavOutlineTreeForeColorNoAlpha"), QStringLiteral("#112233"));
    // The opacity setting runs from 0 to 255 and is written as a fraction: 100 / 255 = 0.392157.
    // The NoAlpha variant leaves it out and gives the plain hex form, where 200, 100 and 50 are
    // c8, 64 and 32.
    EXPECT_EQ(value("NavOutlineTreeBackColor"), QStringLiteral("rgba(200, 100, 50, 0.392157)"));
    EXPECT_EQ(value("NavOutlineTreeBackColorNoAlpha"), QStringLiteral("#c86432"));
    EXPECT_EQ(value("PlainTextFontSize"), QStringLiteral("12pt"));
    // App.UI without a background: its whole family is empty.
    for (const char* psz : {"AppUIBackColor", "AppUIBackColorNoAlpha", "AppUIBackColorMuchMuchDarkerNoAlpha",
                            "AppUIBackColorLighter"})
        EXPECT_EQ(value(psz), QString()) << psz;
    // The text box macros are not completed from App.UI or the font: they exist but stay empty
    // until their own settings are given.
    EXPECT_EQ(value("TextBoxFontFamily"), QString());
    EXPECT_EQ(value("TextBoxFontSize"), QString());
    m_pOpt->m_dDlgTextBoxFontSize = 13.5;
    m_pOpt->m_bHtmlEditConstrainImgMaxWidth = true;
    // Not a colour but a gradient expression, which must reach the style sheet unchanged.
    m_pOpt->m_sAppUITabHoverForeground = QStringLiteral("qlineargradient(x)");
    m_xMacros.update(*m_pOpt);
    // Written without a unit, unlike the font sizes above, which end in pt.
    EXPECT_EQ(value("TextBoxFontSize"), QStringLiteral("13.5"));
    EXPECT_EQ(value("MaxWidthOfImages"), QStringLiteral("100%"));
    EXPECT_EQ(value("TabFgHover"), QStringLiteral("qlineargradient(x)"));
    // The folder is given without a slash at its end, although the themes path in the settings has
    // one. With no base theme set, its folder is empty.
    EXPECT_EQ(value("ThemeDir"), q(m_xDir.file("themes/light")));
    EXPECT_EQ(value("CurThemeDir"), value("ThemeDir"));
    EXPECT_EQ(value("BaseThemeDir"), QString());
}

TEST_F(UiMacros, LightnessVariants)
{
    m_pOpt->m_sAppUISvgIconColor = QStringLiteral("#336699");
    // Fully opaque, so the plain variant is written in the hex form too.
    m_pOpt->m_nAppUIForegroundOpacity = 255;
    // The factors cover the special cases: 150 is above the range, 0 and -10 are not above 0, and
    // 50 and 20 are ordinary. A factor is the percentage of the way towards white or black.
    m_pOpt->m_nAppUILighterColorFactor1 = 150;
    m_pOpt->m_nAppUILighterColorFactor2 = 0;
    m_pOpt->m_nAppUILighterColorFactor3 = 50;
    m_pOpt->m_nAppUIDarkerColorFactor1 = 20;
    m_pOpt->m_nAppUIDarkerColorFactor2 = -10;
    m_xMacros.update(*m_pOpt);
    EXPECT_EQ(value("AppUISvgIconColor"), QStringLiteral("#336699"));
    EXPECT_EQ(value("AppUISvgIconColorLighterNoAlpha"), QStringLiteral("#ffffff")) << "150 acts as 100";
    EXPECT_EQ(value("AppUISvgIconColorMuchLighter"), value("AppUISvgIconColorLighter"))
        << "factor 0 takes factor 1";
    const QColor c(0x33, 0x66, 0x99);
    // Uses the NoAlpha variant because its hex form can be read back by QColor.
    const QColor xHalf(value("AppUISvgIconColorMuchMuchLighterNoAlpha"));
    // The lightness of the colour is (153 + 51) / 2 = 102, so half of the way to 255 is at least
    // 102 + 76 = 178. Darkening by 20 percent must give at most 81, which is 102 * 0.8 cut to a
    // whole number. Bounds are used instead of exact values to allow for rounding.
    EXPECT_GE(xHalf.lightness(), c.lightness() + (255 - c.lightness()) * 50 / 100);
    EXPECT_LE(QColor(value("AppUISvgIconColorDarkerNoAlpha")).lightness(), int(c.lightness() * 0.8));
    EXPECT_EQ(value("AppUISvgIconColorMuchDarkerNoAlpha"), value("AppUISvgIconColorDarkerNoAlpha"))
        << "a factor not above 0 takes factor 1";
}

TEST_F(UiMacros, ExpansionOfBothFormsAtAnyPosition)
{
    m_pOpt->m_xAppUI.m_clrBackground = QColor(Qt::red);
    // At 255 the colour is written as #ff0000; a lower opacity would give the rgba form.
    m_pOpt->m_nAppUIBackgroundOpacity = 255;
    m_xMacros.update(*m_pOpt);
    // Unknown names, names in the wrong letter case and macros with an empty value all vanish and
    // leave the blanks on both sides. A percent sign that does not enclose a name stays: between
    // the two in "100% and 50%" there are blanks, so nothing is replaced.
    const struct
    {
        const char* pszIn;
        const char* pszOut;
    } vCases[] = {
        {"%AppUIBackColor%", "#ff0000"},
        {"${AppUIBackColor}", "#ff0000"},
        {"%AppUIBackColor%;x", "#ff0000;x"},
        {"a:%AppUIBackColor%;b:${AppUIBackColorNoAlpha};", "a:#ff0000;b:#ff0000;"},
        {"x %appuibackcolor% y", "x  y"},
        {"x %NoSuchMacro% y", "x  y"},
        {"x %TextBoxFontFamily% y", "x  y"},
        {"100% and 50%", "100% and 50%"},
        {"%% %a b%", "%% %a b%"},
        {"", ""},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(m_xMacros.apply(QString::fromLatin1(c.pszIn), false), QString::fromLatin1(c.pszOut))
            << c.pszIn;
}

// The settings object's entry points rebuild and expand the program's one table.
TEST_F(UiMacros, SettingsObjectEntryPointsUseTheProgramTable)
{
    m_pOpt->m_xAppUI.m_clrBackground = QColor(Qt::red);
    m_pOpt->m_nAppUIBackgroundOpacity = 255;
    // Unlike the other tests, this one changes the table shared by the whole program, and the
    // values set here remain in it after the test.
    EXPECT_EQ(m_pOpt->updateAppUiMacros(), 343);
    EXPECT_EQ(uiMacros().macros().value(QStringLiteral("AppUIBackColor")), QStringLiteral("#ff0000"));
    EXPECT_EQ(m_pOpt->applyAppUiMacros(QStringLiteral("a{b:%AppUIBackColor%;}"), false),
              QStringLiteral("a{b:#ff0000;}"));
    // Compared with the direct call instead of a fixed text: the entry point must pass the
    // clean-up flag on and add nothing of its own.
    EXPECT_EQ(m_pOpt->applyAppUiMacros(QStringLiteral("/* x */a{}"), true),
              uiMacros().apply(QStringLiteral("/* x */a{}"), true));
}

TEST_F(UiMacros, CleanUpTable)
{
    m_pOpt->m_xAppUI.m_clrForeground = QColor(Qt::blue);
    m_xMacros.update(*m_pOpt); // App.UI has no background: its BackColor macros are empty
    // Each row isolates one clean-up rule. A declaration whose macro came out empty is dropped,
    // and a gradient with a single colourless stop goes as a whole line. In the first row CR LF
    // and a lone CR each become one LF, and the line left empty by the comment disappears. Lines
    // without any character are removed, but a line of blanks is kept.
    const struct
    {
        const char* pszWhat;
        const char* pszIn;
        const char* pszOut;
    } vCases[] = {
        {"comments go, CRs become LFs", "a{color:red;}/* x\r\n y */\r\nb{x:y;}\rc{z:w;}",
         "a{color:red;}\nb{x:y;}\nc{z:w;}"},
        {"empty declaration in a one-line rule",
         "QTreeView{ color: %AppUITextColor%; background-color: %AppUIBackColor%; }",
         "QTreeView{ color: #0000ff; }"},
        {"declaration line without value",
         "QTreeView {\n    background-color: %AppUIBackColor%;\n    color: red;\n}",
         "QTreeView {\n    color: red;\n}"},
        {"indentation kept when nothing changes", "  a {\n\tcolor: red;\n  }", "  a {\n\tcolor: red;\n  }"},
        {"empty url", "    image: url(%MenuBarBackgroundImageFile%);\n", ""},
        {"empty url at the start of a line stays", "url();", "url();"},
        {"incomplete gradient stop",
         "  background: qlineargradient(x1:0, stop:0 %AppUIBackColor%, stop:1 red);", ""},
        {"border without colour", "border-top: 1px solid %AppUIBackColor%;", ""},
        {"border with colour stays", "border-top: 1px solid red;", "border-top: 1px solid red;"},
        {"empty lines go", "a{x:y;}\n\n\n   \nb{x:y;}", "a{x:y;}\n   \nb{x:y;}"},
        {"blank-only text", "", ""},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(m_xMacros.apply(QString::fromLatin1(c.pszIn), true), QString::fromLatin1(c.pszOut))
            << c.pszWhat;
}

TEST_F(UiMacros, DumpFileIsAlignedAndPrivate)
{
    // With this switch on, update() also writes the table to a file; apply() is not needed for it.
    m_pOpt->m_bAppTweakDumpAppQssToFile = true;
    m_pOpt->m_nVerMajor = 8;
    m_xMacros.update(*m_pOpt);
    // The file lies below the user's home folder and not in the scratch folder, and the major
    // version set above is part of its name.
    const QString sDump = _CUiMacros::dumpFilePath(*m_pOpt);
    EXPECT_TRUE(sDump.startsWith(QDir::homePath() + QLatin1Char('/')));
    EXPECT_TRUE(sDump.endsWith(QStringLiteral("8_macros.txt")));
    const QByteArray xBytes = settings_test::readBytes(sDump);
    // The file starts with the three-byte UTF-8 mark, which is cut off below so that it does not
    // shift the first line.
    ASSERT_TRUE(xBytes.startsWith("\xEF\xBB\xBF"));
    const QStringList vLines = QString::fromUtf8(xBytes.mid(3)).split(QLatin1Char('\n'));
    // One line for each macro and no line break after the last, which would add an empty entry to
    // the split.
    ASSERT_EQ(vLines.size(), 343);
    // The first line sets the column, and every other line must have its equals sign in the same
    // place.
    const int iEq = vLines[0].indexOf(QStringLiteral(" = "));
    for (const QString& s : vLines)
        EXPECT_EQ(s.indexOf(QStringLiteral(" = ")), iEq) << s.toStdString();
    // AppUIFontWeight has 15 letters, so iEq - 15 blanks pad it to the common column.
    EXPECT_TRUE(vLines.contains(QStringLiteral("AppUIFontWeight") + QString(iEq - 15, QLatin1Char(' ')) +
                                QStringLiteral(" = normal")));
    EXPECT_EQ(QFileInfo(sDump).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST_F(UiMacros, DropDownIconRecolouredIntoPrivateTemporaryFile)
{
    settings_test::writeText(
        q(m_xDir.file("themes/light/drop.svg")),
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><path fill=\"currentColor\"/></svg>"));
    m_pOpt->m_xBtnIconEntries = _CKeyValEntries(QStringLiteral("Btn.Dropdown=drop"));
    const QString sOriginal = q(m_xDir.file("themes/light/drop.svg"));

    // Without a colour no temporary file is made and the macro points at the theme's own image.
    m_pOpt->m_sAppUISvgIconColor = QString();
    m_xMacros.update(*m_pOpt);
    EXPECT_EQ(value("DropDownIconFile"), sOriginal) << "no colour: the image itself";

    m_pOpt->m_sAppUISvgIconColor = QStringLiteral("#abcdef");
    m_xMacros.update(*m_pOpt);
    const QString sFirst = value("DropDownIconFile");
    // Stops the test on failure, because the checks below read and examine this file.
    ASSERT_TRUE(sFirst.startsWith(q(m_xDir.file("tmp/")))) << sFirst.toStdString();
    EXPECT_TRUE(sFirst.endsWith(QStringLiteral(".svg")));
    struct stat st;
    // lstat() looks at the path itself and does not follow a symbolic link, so the mode belongs to
    // the entry in the temporary folder. The mask removes the file type bits and leaves the
    // permissions: read and write for the owner alone.
    ASSERT_EQ(::lstat(QFile::encodeName(sFirst).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QByteArray xBytes = settings_test::readBytes(sFirst);
    EXPECT_TRUE(xBytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(xBytes.contains("fill=\"#abcdef\""));

    // The table is rebuilt from empty, but the file from the previous update is kept and used
    // again.
    m_xMacros.update(*m_pOpt);
    EXPECT_EQ(value("DropDownIconFile"), sFirst) << "same colour: no new file";
    m_pOpt->m_sAppUISvgIconColor = QStringLiteral("#123456");
    m_xMacros.update(*m_pOpt);
    // A new colour gives a new file name, and the old file is removed in the same update, so at
    // most one such file per table is left behind by these calls.
    EXPECT_NE(value("DropDownIconFile"), sFirst);
    EXPECT_FALSE(QFileInfo::exists(sFirst)) << "the previous file is deleted";

    // This text does not parse, so recolouring gives an empty result. The colour is changed as
    // well, since an unchanged one would let the earlier file be used again.
    settings_test::writeText(sOriginal, QStringLiteral("<svg><path></svg>"));
    m_pOpt->m_sAppUISvgIconColor = QStringLiteral("#654321");
    m_xMacros.update(*m_pOpt);
    EXPECT_EQ(value("DropDownIconFile"), sOriginal) << "an image that cannot be recoloured is used as it is";
}

} // namespace
