// Built-in text styles, editor CSS rules, the note counters and the named-colour lookups.
#include "settings/EditorCss.h"
#include "settings/NamedColors.h"

#include "core/ColorUtils.h"
#include "settings/NamedTextStyles.h"
#include "settings/tests/SettingsTestUtil.h"

#include <gtest/gtest.h>

namespace {

// Works on the style list inside a settings object. The built-in ids are taken out wherever they
// stand and appended in a fixed order, so the edited style 3 leaves the front and the user style
// 300 becomes the first entry.
TEST(DefTextStyles, FourteenStylesReplaceTheirIdsAndMoveToTheEnd)
{
    auto pOpt = settings_test::loadedFrom();
    // A reference, so the checks see what createDefTextStyles does to the object's own list.
    _CNamedTextStyles& xStyles = pOpt->m_xTextStyle;
    _CNamedTextStyle xUser;
    xUser.m_nID = 300;
    xUser.m_sName = QStringLiteral("Mine");
    _CNamedTextStyle xEdited;
    xEdited.m_nID = 3;
    xEdited.m_dFontSize = 99;
    xEdited.m_bSizeSet = true;
    xStyles.m_vStyles << xEdited << xUser;

    pOpt->createDefTextStyles();
    // Called again to show that the ids are replaced and not added: the list stays at 1 + 14 = 15
    // entries.
    pOpt->createDefTextStyles();
    ASSERT_EQ(xStyles.m_vStyles.size(), 15);
    EXPECT_EQ(xStyles.m_vStyles[0].m_sName, QStringLiteral("Mine")) << "the user style stays, first now";
    const qint64 vIds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 30, 31, 32, 33, 34};
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(xStyles.m_vStyles[i + 1].m_nID, vIds[i]);
        // The names are left empty on purpose; the shown name is worked out from the id when it is
        // needed.
        EXPECT_TRUE(xStyles.m_vStyles[i + 1].m_sName.isEmpty());
    }

    const _CNamedTextStyle& xBody = xStyles.m_vStyles[xStyles.indexOf(qint64(3))];
    EXPECT_EQ(xBody.m_dFontSize, 12.0) << "the edited built-in style is back to its default";
    EXPECT_TRUE(xBody.m_bSizeSet);
    // Values without their flag have no effect, so the flags are checked as well: body text fixes
    // its size and nothing else.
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

// These lookups take no settings argument and read the language texts of the global g_xOpt. The
// texts are therefore saved first and put back at the end; the checks in between do not abort the
// test, so a failed one cannot skip the restoring.
TEST(DefTextStyles, ShownNamesFromLanguageTexts)
{
    const _CKeyValEntries xSaved = g_xOpt.m_xLangEntries;
    g_xOpt.m_xLangEntries = _CKeyValEntries(QStringLiteral("Menu.StyleSheet.DefItems.Quote=Zitat"));
    // Gives both names for one style: the built-in caption, found by id alone, and the shown name,
    // which is the stored one when the id has no caption.
    auto nameOf = [](qint64 nId, const QString& sName = QString()) {
        _CNamedTextStyle x;
        x.m_nID = nId;
        x.m_sName = sName;
        return std::make_pair(_CNamedTextStyles::nameOfDefStyleItem(x), x.shownName());
    };
    EXPECT_EQ(nameOf(7).first, QStringLiteral("Zitat"));
    EXPECT_EQ(nameOf(34).first, QStringLiteral("Heading 5"));
    EXPECT_EQ(nameOf(38).first, QStringLiteral("Heading 9")) << "named, though never created";
    // These are ids beside the built-in ranges, which end at 8 and 38 as far as captions go, along
    // with a user id and the -1 of a style not yet added.
    for (qint64 n : {9, 20, 29, 39, 299, 300, -1})
        EXPECT_EQ(nameOf(n).first, QString()) << n;
    // For a built-in id the caption wins even when a name is stored.
    EXPECT_EQ(nameOf(0, QStringLiteral("ignored")).second, QStringLiteral("Heading"));
    EXPECT_EQ(nameOf(300, QStringLiteral("Mine")).second, QStringLiteral("Mine"));
    EXPECT_EQ(nameOf(-1, QStringLiteral("New")).second, QStringLiteral("New"));
    g_xOpt.m_xLangEntries = xSaved;
}

// Builds a style for the list tests. The size flag is set from 1 upwards, so the default size of 0
// leaves the size unset.
_CNamedTextStyle named(qint64 nId, const QString& sName, double dSize = 0)
{
    _CNamedTextStyle x;
    x.m_nID = nId;
    x.m_sName = sName;
    x.m_dFontSize = dSize;
    x.m_bSizeSet = dSize >= 1;
    return x;
}

// The ids in list order, so one comparison checks both what the list holds and how it is ordered.
QList<qint64> idsOf(const _CNamedTextStyles& x)
{
    QList<qint64> v;
    for (const _CNamedTextStyle& s : x.m_vStyles)
        v << s.m_nID;
    return v;
}

// An id of -1 asks add() to assign one, and the id in use is returned. User styles are matched by
// name and predefined ones by id, and a replaced entry is dropped from its place with the new one
// appended.
TEST(NamedTextStyles, AddGivesIdsAndReplaces)
{
    _CNamedTextStyles x;
    EXPECT_EQ(x.add(named(-1, QStringLiteral("a")), true), 300) << "the first free user id";
    x.m_vStyles.clear();
    // The gap at 302 is deliberate: the first new style fills it, and since 303 is taken the next
    // one gets 304. So the lowest free id is used, not the highest plus one.
    x.m_vStyles << named(300, QStringLiteral("a")) << named(301, QStringLiteral("b"))
                << named(303, QStringLiteral("c"));
    EXPECT_EQ(x.add(named(-1, QStringLiteral("d")), true), 302);
    EXPECT_EQ(x.add(named(-1, QStringLiteral("e")), true), 304);

    // A user style replaces the entry of its name (even when first) and moves to the end.
    EXPECT_EQ(x.add(named(310, QStringLiteral("a"), 20), true), 310);
    // Id 300 stood first under the name "a". The new "a" brings its own id 310, so 300 disappears
    // from the list.
    EXPECT_EQ(idsOf(x), (QList<qint64>{301, 303, 302, 304, 310}));
    EXPECT_EQ(x.idOfName(QStringLiteral("a")), 310);
    EXPECT_EQ(x.idOfName(QStringLiteral("A")), -1) << "names are exact";
    // A predefined one replaces the entry of its id whatever the names.
    x.add(named(3, QString()), true);
    // The stored name is empty and the new one is "other", yet the entry is replaced because the
    // id decides here.
    EXPECT_EQ(x.add(named(3, QStringLiteral("other"), 12), true), 3);
    EXPECT_EQ(idsOf(x), (QList<qint64>{301, 303, 302, 304, 310, 3}));
    // Without replace, twice.
    x.add(named(3, QString()), false);
    EXPECT_EQ(idsOf(x).count(3), 2);
    // remove() takes out every entry of the id and returns how many there were, so a second call
    // gives 0.
    EXPECT_EQ(x.remove(3), 2);
    EXPECT_EQ(x.remove(3), 0);
    EXPECT_TRUE(x.exists(QStringLiteral("b")));
    EXPECT_FALSE(x.exists(QStringLiteral("zz")));
}

// A new style (id -1) of a name already taken replaces that style under its id instead of
// appending a second style of the name; a predefined style is never taken over by name.
TEST(NamedTextStyles, NewStyleOfATakenNameReplacesItUnderItsId)
{
    // The list mixes two user styles with a predefined one, whose empty name must not be matched
    // by a new style without a name.
    _CNamedTextStyles x;
    x.m_vStyles << named(300, QStringLiteral("a")) << named(301, QStringLiteral("b")) << named(3, QString());
    // The name "a" belongs to 300, so the new style takes over that id and moves to the end with
    // its size of 20.
    EXPECT_EQ(x.add(named(-1, QStringLiteral("a"), 20), true), 300);
    EXPECT_EQ(idsOf(x), (QList<qint64>{301, 3, 300}));
    EXPECT_EQ(x.m_vStyles.last().m_dFontSize, 20);
    // An empty name matches nothing, not even the empty name of style 3. The style is appended
    // under 302, the first id free after 300 and 301.
    EXPECT_EQ(x.add(named(-1, QString()), true), 302) << "no name: a new style";
    EXPECT_EQ(idsOf(x), (QList<qint64>{301, 3, 300, 302}));
    // Without replace the name is not looked up, so "a" is in the list a second time under the
    // next free id.
    EXPECT_EQ(x.add(named(-1, QStringLiteral("a")), false), 303) << "without replace: twice";
}

// Moving swaps a style with its neighbour, and the id travels with the entry. The return value
// tells whether anything changed, so the ends of the list and unknown ids give false.
TEST(NamedTextStyles, MovesRenamesAndItemCopies)
{
    _CNamedTextStyles x;
    x.m_vStyles << named(300, QStringLiteral("a")) << named(301, QStringLiteral("b"))
                << named(0, QString(), 32);
    EXPECT_FALSE(x.moveUp(300));
    EXPECT_FALSE(x.moveDown(0));
    EXPECT_FALSE(x.moveUp(999));
    EXPECT_EQ(idsOf(x), (QList<qint64>{300, 301, 0}));
    EXPECT_TRUE(x.moveDown(300));
    EXPECT_EQ(idsOf(x), (QList<qint64>{301, 300, 0}));
    // Id 0 is last after the move before and changes places with 300, which gives 301, 0, 300. Its
    // size of 32 must come along.
    EXPECT_TRUE(x.moveUp(0));
    EXPECT_EQ(idsOf(x), (QList<qint64>{301, 0, 300}));
    EXPECT_EQ(x.m_vStyles[1].m_dFontSize, 32) << "whole entries swap";

    // Renaming to the name it already has is no change and reports false, the same answer as for
    // an unknown id.
    EXPECT_FALSE(x.rename(300, QStringLiteral("a")));
    EXPECT_FALSE(x.rename(999, QStringLiteral("x")));
    EXPECT_TRUE(x.rename(300, QStringLiteral("b"))) << "a duplicate is the caller's check";
    EXPECT_EQ(x.m_vStyles[2].m_sName, QStringLiteral("b"));

    // The copy is given recognisable content first, to show that a failed lookup leaves the
    // caller's object as it was.
    _CNamedTextStyle xOut = named(7, QStringLiteral("untouched"));
    EXPECT_FALSE(x.getStyleSheetItem(999, xOut));
    EXPECT_EQ(xOut.m_sName, QStringLiteral("untouched"));
    ASSERT_TRUE(x.getStyleSheetItem(0, xOut));
    EXPECT_EQ(xOut.m_nID, 0);
    EXPECT_EQ(xOut.m_dFontSize, 32);
    EXPECT_FALSE(x.setStyleSheetItem(999, xOut));
    // The entry is overwritten in place: 301 stays at the front, unlike with add(), which moves a
    // replaced style to the end.
    ASSERT_TRUE(x.setStyleSheetItem(301, named(301, QStringLiteral("renamed"), 9)));
    EXPECT_EQ(x.m_vStyles[0].m_sName, QStringLiteral("renamed"));
    EXPECT_EQ(x.m_vStyles[0].m_dFontSize, 9);

    // The id is put into the key as it is, minus sign included.
    EXPECT_EQ(named(-1, QString()).makeLocaleID(), QStringLiteral("Menu.StyleSheet.Item-1"));
    EXPECT_EQ(named(300, QString()).makeLocaleID(), QStringLiteral("Menu.StyleSheet.Item300"));
}

// Goes through what a style accepts and how it is read and written. An attribute has effect only
// with its flag, so the checks look at flags and values together.
TEST(TextStyle, FamiliesStyleFlagsAndRoundTrips)
{
    _CTextCharFormat f;
    EXPECT_FALSE(f.setFamily(QString()));
    // The longest accepted family name has 127 characters. A refused name returns false and leaves
    // the family unchanged, here still empty.
    EXPECT_FALSE(f.setFamily(QString(128, QLatin1Char('x'))));
    EXPECT_TRUE(f.m_sFontFamily.isEmpty());
    EXPECT_TRUE(f.setFamily(QString(127, QLatin1Char('x'))));
    EXPECT_TRUE(f.setFamily(QStringLiteral("A")));
    EXPECT_EQ(f.m_sFontFamily, QStringLiteral("A"));

    // Only ".FontStyle": the style forces regular text.
    _CTextStyle xRegular;
    // With FontStyle=1 as the sole key no bold or italic is asked for, yet the style is set.
    // Applied to a bold italic font it switches both off, where an unset style would leave them.
    iniGet(_CKeyValEntries(QStringLiteral("S.FontStyle=1")), QStringLiteral("S"), xRegular, _CTextStyle());
    EXPECT_TRUE(xRegular.m_bStyleSet);
    EXPECT_FALSE(xRegular.isEmpty());
    QFont xBold;
    xBold.setBold(true);
    xBold.setItalic(true);
    EXPECT_FALSE(xRegular.font(xBold).bold());
    EXPECT_FALSE(xRegular.font(xBold).italic());
    // A strikeout key sets the style flag whatever it says; "StrikeOut" wins over "Strikeout".
    _CTextStyle xStrike;
    // Both spellings are given with opposite values to show which one counts: 0 from "StrikeOut"
    // is taken, and the flag is set even though nothing is struck out.
    iniGet(_CKeyValEntries(QStringLiteral("S.StrikeOut=0\nS.Strikeout=1")), QStringLiteral("S"), xStrike,
           _CTextStyle());
    EXPECT_TRUE(xStrike.m_bStyleSet);
    EXPECT_FALSE(xStrike.m_bStrikeout);
    // A size of 0.5 is not set.
    _CTextStyle xHalf;
    // Sizes below 1 are treated as absent, so this style has no attribute left and is empty.
    iniGet(_CKeyValEntries(QStringLiteral("S.FontSize=0.5")), QStringLiteral("S"), xHalf, _CTextStyle());
    EXPECT_FALSE(xHalf.m_bSizeSet);
    EXPECT_TRUE(xHalf.isEmpty());

    // Written and read back: equal, except for what the text form cannot hold.
    _CTextStyle x;
    x.m_sFontFamily = QStringLiteral("DejaVu Sans");
    x.m_bFamilySet = true;
    // More digits than the text form keeps: it is written as 10.1235.
    x.m_dFontSize = 10.1234567;
    x.m_bSizeSet = true;
    x.m_bStyleSet = x.m_bItalic = true;
    x.m_clrForeground = QColor(10, 20, 30);
    x.m_bForegroundSet = true;
    // The alpha of 128 is there to be lost, since the stored text carries only red, green and
    // blue.
    x.m_clrBackground = QColor(1, 2, 3, 128);
    x.m_bBackgroundSet = true;
    _CKeyValEntries xEntries;
    iniPut(xEntries, QStringLiteral("S"), x);
    _CTextStyle xBack;
    iniGet(xEntries, QStringLiteral("S"), xBack, _CTextStyle());
    EXPECT_FALSE(xBack == x) << "the half-transparent background comes back opaque";
    EXPECT_EQ(xBack.m_clrBackground, QColor(1, 2, 3));
    x.m_clrBackground = QColor(1, 2, 3);
    // With the background made opaque the two are equal although x still has 10.1234567 and xBack
    // 10.1235. The comparison therefore has to allow a difference of about 0.00004 in the size.
    EXPECT_TRUE(xBack == x);
    EXPECT_NEAR(xBack.m_dFontSize, 10.1235, 1e-9) << "six significant digits";
}

// One rule is put together from six settings. An empty setting leaves out its property, and when
// all six are empty the whole rule is left out.
TEST(EditorCss, ParagraphRuleTemplates)
{
    auto pOpt = settings_test::loadedFrom();
    // The fields are cleared through pointers because the loop has to change the members
    // themselves; the defaults set by loading would otherwise show up in the expected text.
    for (QString* p : {&pOpt->m_sHtmlEditDefLineSpacing, &pOpt->m_sHtmlEditDefMarginTop,
                       &pOpt->m_sHtmlEditDefMarginBottom, &pOpt->m_sHtmlEditDefStartIndent,
                       &pOpt->m_sHtmlEditDefMarginLeft, &pOpt->m_sHtmlEditDefMarginRight})
        p->clear();
    EXPECT_EQ(_CEditorCss::cssForParaAttr_HtmlEdit(*pOpt), QString());
    pOpt->m_sHtmlEditDefMarginTop = QStringLiteral("0.5em");
    EXPECT_EQ(_CEditorCss::cssForParaAttr_HtmlEdit(*pOpt),
              QStringLiteral("div, p, blockquote{margin-top:0.5em;}"));
    pOpt->m_sHtmlEditDefLineSpacing = QStringLiteral("150%");
    // Blanks are not trimmed away: the setting is not empty, so it gives "margin-right:  ;" in the
    // rule.
    pOpt->m_sHtmlEditDefMarginRight = QStringLiteral("  ");
    pOpt->m_sHtmlEditDefStartIndent = QStringLiteral("2em");
    // The setting assigned first comes second in the rule, because the order of properties is
    // fixed and starts with line-height.
    EXPECT_EQ(_CEditorCss::cssForParaAttr_HtmlEdit(*pOpt),
              QStringLiteral(
                  "div, p, blockquote{line-height:150%;margin-top:0.5em;text-indent:2em;margin-right:  ;}"));
}

// Each editor's own format is filled up from m_xAppUI and then from the UI font. The plain editor
// sets just italic and so takes size and background from m_xAppUI and the family from the font.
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

    // Bold is left out of the expected attributes although m_xAppUI has it; italic is the editor's
    // own and stays.
    _CWidgetDispAttr xPlain;
    xPlain.m_sFontFamily = QStringLiteral("Mono");
    xPlain.m_dFontSize = 12;
    xPlain.m_bItalic = true;
    xPlain.m_clrBackground = QColor(Qt::yellow);
    EXPECT_EQ(_CEditorCss::cssForCharFmt_PlainEdit(*pOpt),
              QStringLiteral("body{%1}").arg(xPlain.toQssString()));

    // The editor's own family "Serif" wins over the font's "Mono", while size and background still
    // come from m_xAppUI. The rule also names table, unlike the plain editor's.
    _CWidgetDispAttr xHtml;
    xHtml.m_sFontFamily = QStringLiteral("Serif");
    xHtml.m_dFontSize = 12;
    xHtml.m_clrBackground = QColor(Qt::yellow);
    EXPECT_EQ(_CEditorCss::cssForCharFmt_HtmlEdit(*pOpt),
              QStringLiteral("body, table{%1}").arg(xHtml.toQssString()));

    // With m_xAppUI empty the rich editor has just its own size and the font to draw on, and the
    // background stays unset.
    pOpt->m_xAppUI = _CWidgetDispAttr();
    _CWidgetDispAttr xRich;
    xRich.m_sFontFamily = QStringLiteral("Mono");
    xRich.m_dFontSize = 20;
    EXPECT_EQ(_CEditorCss::cssForCharFmt_RichEdit(*pOpt),
              QStringLiteral("body, table{%1}").arg(xRich.toQssString()));
    // The other checks compare against toQssString itself; this one pins the actual text, with the
    // size in points.
    EXPECT_TRUE(_CEditorCss::cssForCharFmt_RichEdit(*pOpt).contains(QStringLiteral("font-size: 20pt")));
}

// Each call counts one note under its format. Of the seven names two are HTML in different
// spelling, and "rtf" and the empty name belong to no counter, so the four counters add up to 5.
TEST(EditorCss, NoteCounters)
{
    auto pOpt = settings_test::loadedFrom();
    for (const char* psz : {" HTML ", "html", "qrich", "TXT", "md", "rtf", ""})
        _CEditorCss::countNewNotesByFormat(*pOpt, QLatin1String(psz));
    EXPECT_EQ(pOpt->m_nContentCountDocFormatHtml, 2);
    EXPECT_EQ(pOpt->m_nContentCountDocFormatRich, 1);
    EXPECT_EQ(pOpt->m_nContentCountDocFormatText, 1);
    EXPECT_EQ(pOpt->m_nContentCountDocFormatMd, 1);
}

// Name to colour and colour to name use separate maps, filled here by hand so that the test does
// not depend on a colour file.
TEST(NamedColors, LookupsBothWays)
{
    auto pOpt = settings_test::loadedFrom();
    pOpt->m_mColorsByName.insert(QStringLiteral("red"), QColor(Qt::red));
    pOpt->m_mColorsByName.insert(QStringLiteral("tarnelsky"), QColor(10, 20, 250));
    pOpt->m_mNamesByColor.insert(QStringLiteral("#ff0000"), QStringLiteral("red"));
    // The name is trimmed and lower-cased before the lookup, so the keys of the map must be in
    // lower case.
    EXPECT_EQ(_CNamedColors::namedColorW3(*pOpt, QStringLiteral("  Red ")), QColor(Qt::red));
    EXPECT_FALSE(_CNamedColors::namedColorW3(*pOpt, QStringLiteral("nope")).isValid());
    // The colour is looked up by its "#rrggbb" text; alpha is not part of the key and makes no
    // difference.
    EXPECT_EQ(_CNamedColors::colorNameW3(*pOpt, QColor(255, 0, 0, 128)), QStringLiteral("red"));
    EXPECT_EQ(_CNamedColors::colorNameW3(*pOpt, QColor()), QString());
    EXPECT_EQ(_CNamedColors::colorNameW3(*pOpt, QColor(1, 2, 3)), QString());

    _CNamedColors::installColorLookups(*pOpt);
    // "tarnelsky" is no standard colour name, so finding it shows that the installed lookup is
    // used.
    EXPECT_EQ(_CColorUtils::fromString(QStringLiteral("TarnelSky")), QColor(10, 20, 250));
    EXPECT_EQ(_CColorUtils::smartName(QColor(Qt::red)), QStringLiteral("red"));
    // The lookups are shared by the whole process; left in place, they would reach later tests
    // after pOpt is gone.
    _CColorUtils::setNamedColorLookups(nullptr, nullptr);
}

} // namespace
