// Built-in text styles, editor CSS rules, the note counters and the named-colour lookups.
#include "settings/DefTextStyles.h"
#include "settings/EditorCss.h"
#include "settings/NamedColors.h"

#include "core/ColorUtils.h"
#include "settings/NamedTextStyles.h"
#include "settings/tests/SettingsTestUtil.h"

#include <gtest/gtest.h>

namespace {

// The built-in styles are removed by id and appended in a fixed order, which leaves user styles in
// front. The edited style 3 starts at the head of the list and must come back with default values
// in its built-in place.
TEST(DefTextStyles, FourteenStylesOncePerIdUserStylesStay)
{
    _CNamedTextStyles xStyles;
    _CNamedTextStyle xUser;
    xUser.m_nID = 300;
    xUser.m_sName = QStringLiteral("Mine");
    _CNamedTextStyle xEdited;
    xEdited.m_nID = 3;
    xEdited.m_dFontSize = 99;
    xEdited.m_bSizeSet = true;
    xStyles.m_vStyles << xEdited << xUser;

    _CDefTextStyles::createDefTextStyles(xStyles);
    // The second call shows that repeating is harmless: one user style and 14 built-in ones still
    // make 15, not 29.
    _CDefTextStyles::createDefTextStyles(xStyles);
    ASSERT_EQ(xStyles.m_vStyles.size(), 15);
    EXPECT_EQ(xStyles.m_vStyles[0].m_sName, QStringLiteral("Mine")) << "the user style stays, first now";
    const qint64 vIds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 30, 31, 32, 33, 34};
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(xStyles.m_vStyles[i + 1].m_nID, vIds[i]);
        // Built-in styles store no name; their captions are looked up by id, so they follow the
        // language.
        EXPECT_TRUE(xStyles.m_vStyles[i + 1].m_sName.isEmpty());
    }

    const _CNamedTextStyle& xBody = xStyles.m_vStyles[xStyles.indexOf(qint64(3))];
    EXPECT_EQ(xBody.m_dFontSize, 12.0) << "the edited built-in style is back to its default";
    EXPECT_TRUE(xBody.m_bSizeSet);
    // A value counts only when its flag is set. Body text sets the size alone and leaves the other
    // attributes to the text it is applied to.
    EXPECT_FALSE(xBody.m_bStyleSet || xBody.m_bFamilySet || xBody.m_bForegroundSet || xBody.m_bBackgroundSet);

    const _CNamedTextStyle& xHighlight = xStyles.m_vStyles[xStyles.indexOf(qint64(5))];
    EXPECT_TRUE(xHighlight.m_bBackgroundSet);
    EXPECT_EQ(xHighlight.m_clrBackground, QColor(255, 255, 0));
    EXPECT_FALSE(xHighlight.m_bSizeSet || xHighlight.m_bStyleSet || xHighlight.m_bForegroundSet);

    const _CNamedTextStyle& xQuote = xStyles.m_vStyles[xStyles.indexOf(qint64(7))];
    EXPECT_TRUE(xQuote.m_bStyleSet && xQuote.m_bItalic && xQuote.m_bForegroundSet);
    EXPECT_EQ(xQuote.m_clrForeground, QColor(0x9c, 0xc2, 0xe5));
    EXPECT_FALSE(xQuote.m_bSizeSet || xQuote.m_bBackgroundSet);

    const _CNamedTextStyle& xTitle = xStyles.m_vStyles[xStyles.indexOf(qint64(1))];
    EXPECT_TRUE(xTitle.m_bBold && xTitle.m_bSizeSet && xTitle.m_dFontSize == 36.0);
}

// The caption is found by id: the language text if there is one, else the English name, and
// nothing for an id outside the built-in ones. With a single entry loaded, 7 gives "Zitat" and 34
// falls back to "Heading 5".
TEST(DefTextStyles, CaptionsFromLanguageTexts)
{
    auto pOpt = settings_test::loadedFrom();
    pOpt->m_xLangEntries = _CKeyValEntries(QStringLiteral("Menu.StyleSheet.DefItems.Quote=Zitat"));
    EXPECT_EQ(_CDefTextStyles::nameOfDefStyleItem(*pOpt, 7), QStringLiteral("Zitat"));
    EXPECT_EQ(_CDefTextStyles::nameOfDefStyleItem(*pOpt, 34), QStringLiteral("Heading 5"));
    EXPECT_EQ(_CDefTextStyles::nameOfDefStyleItem(*pOpt, 300), QString());
}

TEST(EditorCss, ParagraphRuleTemplates)
{
    auto pOpt = settings_test::loadedFrom();
    // A freshly loaded object holds the defaults, so the six fields are emptied first to make the
    // expected rules depend on this test alone.
    for (QString* p : {&pOpt->m_sHtmlEditDefLineSpacing, &pOpt->m_sHtmlEditDefMarginTop,
                       &pOpt->m_sHtmlEditDefMarginBottom, &pOpt->m_sHtmlEditDefStartIndent,
                       &pOpt->m_sHtmlEditDefMarginLeft, &pOpt->m_sHtmlEditDefMarginRight})
        p->clear();
    // With no property set there is no rule at all, not a selector with empty braces.
    EXPECT_EQ(_CEditorCss::cssForParaAttr_HtmlEdit(*pOpt), QString());
    pOpt->m_sHtmlEditDefMarginTop = QStringLiteral("0.5em");
    EXPECT_EQ(_CEditorCss::cssForParaAttr_HtmlEdit(*pOpt),
              QStringLiteral("div, p, blockquote{margin-top:0.5em;}"));
    pOpt->m_sHtmlEditDefLineSpacing = QStringLiteral("150%");
    // Two blanks count as a value, since the fields are tested for being empty and not trimmed;
    // they turn up unchanged in the rule below.
    pOpt->m_sHtmlEditDefMarginRight = QStringLiteral("  ");
    pOpt->m_sHtmlEditDefStartIndent = QStringLiteral("2em");
    // The properties come in a fixed order whatever the order of assignment, and the empty bottom
    // and left margins are left out.
    EXPECT_EQ(_CEditorCss::cssForParaAttr_HtmlEdit(*pOpt),
              QStringLiteral(
                  "div, p, blockquote{line-height:150%;margin-top:0.5em;text-indent:2em;margin-right:  ;}"));
}

// A missing attribute is looked for first in the editor's own format, then in the application's
// display attributes, and the UI font comes last. Here 12 from m_xAppUI beats the font's 9, while
// the family "Mono" comes from the font.
TEST(EditorCss, CharacterRulesAreCompletedFromAppUiAndTheFont)
{
    auto pOpt = settings_test::loadedFrom();
    pOpt->m_xUIFont = QFont(QStringLiteral("Mono"), 9);
    pOpt->m_xAppUI = _CWidgetDispAttr();
    pOpt->m_xAppUI.m_dFontSize = 12;
    pOpt->m_xAppUI.m_bBold = true; // style flags are not taken over
    pOpt->m_xAppUI.m_clrBackground = QColor(Qt::yellow);
    pOpt->m_xPlainEditDefTxtFmt = _CWidgetDispAttr();
    pOpt->m_xPlainEditDefTxtFmt.m_bItalic = true;
    pOpt->m_xHtmlEditDefTxtFmt = _CWidgetDispAttr();
    pOpt->m_xHtmlEditDefTxtFmt.m_sFontFamily = QStringLiteral("Serif");
    pOpt->m_xRichEditDefTxtFmt = _CWidgetDispAttr();
    pOpt->m_xRichEditDefTxtFmt.m_dFontSize = 20;

    // The expected text is made with the same toQssString, so these checks cover how the
    // attributes are merged and not how they are spelled in CSS.
    _CWidgetDispAttr xPlain;
    xPlain.m_sFontFamily = QStringLiteral("Mono");
    xPlain.m_dFontSize = 12;
    xPlain.m_bItalic = true;
    xPlain.m_clrBackground = QColor(Qt::yellow);
    EXPECT_EQ(_CEditorCss::cssForCharFmt_PlainEdit(*pOpt),
              QStringLiteral("body{%1}").arg(xPlain.toQssString()));

    _CWidgetDispAttr xHtml;
    xHtml.m_sFontFamily = QStringLiteral("Serif");
    xHtml.m_dFontSize = 12;
    xHtml.m_clrBackground = QColor(Qt::yellow);
    EXPECT_EQ(_CEditorCss::cssForCharFmt_HtmlEdit(*pOpt),
              QStringLiteral("body, table{%1}").arg(xHtml.toQssString()));

    // Clearing the application's attributes removes the yellow background, and the family now
    // comes from the font. The editor's own size of 20 stays ahead of the font's 9.
    pOpt->m_xAppUI = _CWidgetDispAttr();
    _CWidgetDispAttr xRich;
    xRich.m_sFontFamily = QStringLiteral("Mono");
    xRich.m_dFontSize = 20;
    EXPECT_EQ(_CEditorCss::cssForCharFmt_RichEdit(*pOpt),
              QStringLiteral("body, table{%1}").arg(xRich.toQssString()));
    EXPECT_TRUE(_CEditorCss::cssForCharFmt_RichEdit(*pOpt).contains(QStringLiteral("font-size: 20pt")));
}

TEST(EditorCss, NoteCounters)
{
    auto pOpt = settings_test::loadedFrom();
    // Names are trimmed and compared without case, so " HTML " and "html" both count as HTML.
    // "rtf" and the empty name raise none of the four counters.
    for (const char* psz : {" HTML ", "html", "qrich", "TXT", "md", "rtf", ""})
        _CEditorCss::countNewNotesByFormat(*pOpt, QLatin1String(psz));
    EXPECT_EQ(pOpt->m_nContentCountDocFormatHtml, 2);
    EXPECT_EQ(pOpt->m_nContentCountDocFormatRich, 1);
    EXPECT_EQ(pOpt->m_nContentCountDocFormatText, 1);
    EXPECT_EQ(pOpt->m_nContentCountDocFormatMd, 1);
}

// The two maps are filled by hand and need not mirror each other: names are keyed in lower case,
// colours by their "#rrggbb" text. "tarnelsky" is entered in one direction only.
TEST(NamedColors, LookupsBothWays)
{
    auto pOpt = settings_test::loadedFrom();
    pOpt->m_mColorsByName.insert(QStringLiteral("red"), QColor(Qt::red));
    pOpt->m_mColorsByName.insert(QStringLiteral("tarnelsky"), QColor(10, 20, 250));
    pOpt->m_mNamesByColor.insert(QStringLiteral("#ff0000"), QStringLiteral("red"));
    EXPECT_EQ(_CNamedColors::namedColorW3(*pOpt, QStringLiteral("  Red ")), QColor(Qt::red));
    EXPECT_FALSE(_CNamedColors::namedColorW3(*pOpt, QStringLiteral("nope")).isValid());
    // The key has no alpha, so a half-transparent red is still found as "#ff0000". An invalid
    // colour and an unlisted one both give an empty name.
    EXPECT_EQ(_CNamedColors::colorNameW3(*pOpt, QColor(255, 0, 0, 128)), QStringLiteral("red"));
    EXPECT_EQ(_CNamedColors::colorNameW3(*pOpt, QColor()), QString());
    EXPECT_EQ(_CNamedColors::colorNameW3(*pOpt, QColor(1, 2, 3)), QString());

    // From here on the static colour functions use this object's maps, so the lookups must be
    // removed again before pOpt goes out of scope.
    _CNamedColors::installColorLookups(*pOpt);
    EXPECT_EQ(_CColorUtils::fromString(QStringLiteral("TarnelSky")), QColor(10, 20, 250));
    EXPECT_EQ(_CColorUtils::smartName(QColor(Qt::red)), QStringLiteral("red"));
    _CColorUtils::setNamedColorLookups(nullptr, nullptr);
}

} // namespace
