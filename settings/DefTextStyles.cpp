// Built-in text styles.
#include "settings/DefTextStyles.h"

#include "settings/AppSettings.h"
#include "settings/NamedTextStyles.h"

#include <QColor>

namespace {

struct DefStyle
{
    int nId;
    const char* pszKey;
    const char* pszCaption;
    double dSize; // 0: not set
    bool bBold, bItalic, bUnderline;
    const char* pszFore; // empty: not set
    const char* pszBack;
};

constexpr DefStyle s_vDefStyles[] = {
    {0, "Menu.StyleSheet.DefItems.Heading0", "Heading", 32, true, false, false, "", ""},
    {1, "Menu.StyleSheet.DefItems.Title", "Title", 36, true, false, false, "", ""},
    {2, "Menu.StyleSheet.DefItems.Subtitle", "Subtitle", 24, false, true, false, "", ""},
    {3, "Menu.StyleSheet.DefItems.Body", "Body", 12, false, false, false, "", ""},
    {4, "Menu.StyleSheet.DefItems.Emphasis", "Emphasis", 0, false, false, true, "", ""},
    {5, "Menu.StyleSheet.DefItems.Highlight", "Highlight", 0, false, false, false, "", "#ffff00"},
    {6, "Menu.StyleSheet.DefItems.Strong", "Strong", 0, true, false, false, "", ""},
    {7, "Menu.StyleSheet.DefItems.Quote", "Quote", 0, false, true, false, "#9cc2e5", ""},
    {8, "Menu.StyleSheet.DefItems.Link", "Link", 0, false, false, true, "#0000ff", ""},
    {30, "Menu.StyleSheet.DefItems.Heading1", "Heading 1", 24, true, false, false, "", ""},
    {31, "Menu.StyleSheet.DefItems.Heading2", "Heading 2", 20, true, false, false, "", ""},
    {32, "Menu.StyleSheet.DefItems.Heading3", "Heading 3", 18, true, false, false, "", ""},
    {33, "Menu.StyleSheet.DefItems.Heading4", "Heading 4", 15, true, false, false, "", ""},
    {34, "Menu.StyleSheet.DefItems.Heading5", "Heading 5", 13, true, false, false, "", ""},
};

QColor colourOf(const char* psz)
{
    return *psz ? QColor(QLatin1String(psz)) : QColor();
}

} // namespace

void _CDefTextStyles::addReplacing(_CNamedTextStyles& xStyles, const _CNamedTextStyle& xStyle)
{
    const int i = xStyles.indexOf(xStyle.m_nID);
    if (i >= 0)
        xStyles.m_vStyles.remove(i);
    xStyles.m_vStyles.append(xStyle);
}

void _CDefTextStyles::createDefTextStyles(_CNamedTextStyles& xStyles)
{
    for (const DefStyle& d : s_vDefStyles) {
        _CNamedTextStyle x;
        x.m_nID = d.nId;
        x.m_sName.clear();
        x.m_dFontSize = d.dSize;
        x.m_bBold = d.bBold;
        x.m_bItalic = d.bItalic;
        x.m_bUnderline = d.bUnderline;
        x.m_clrForeground = colourOf(d.pszFore);
        x.m_clrBackground = colourOf(d.pszBack);
        x.m_bFamilySet = !x.m_sFontFamily.isEmpty();
        x.m_bSizeSet = x.m_dFontSize >= 1.0;
        x.m_bStyleSet = x.m_bBold || x.m_bItalic || x.m_bUnderline || x.m_bStrikeout;
        x.m_bForegroundSet = x.m_clrForeground.isValid();
        x.m_bBackgroundSet = x.m_clrBackground.isValid();
        addReplacing(xStyles, x);
    }
}

QString _CDefTextStyles::nameOfDefStyleItem(const _CAppSettings& xOpt, qint64 nId)
{
    for (const DefStyle& d : s_vDefStyles) {
        if (d.nId == nId)
            return xOpt.msgOf(QLatin1String(d.pszKey), QLatin1String(d.pszCaption));
    }
    return QString();
}
