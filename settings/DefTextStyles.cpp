// Predefined named text styles (headings, title, body, emphasis, quote, link ...): their
// formats, which the settings object puts into its list, and their shown names.
#include "settings/AppSettings.h"
#include "settings/NamedTextStyles.h"

#include <QColor>

namespace {

// Keeps one constant table of the predefined styles and uses it for two things. Creating the
// styles walks the table, turns each row marked as created into a list entry and hands it to the
// list's add with replacement. Naming a style searches the same table by id, because the list
// entries made here carry no name of their own. The ids stay below 300, the range in which add
// finds the entry to replace by id and not by name.
struct DefStyle
{
    int nId;
    const char* pszKey;
    const char* pszCaption;
    bool bCreated; // ids 35 to 38 only have names
    double dSize;  // 0: not set
    bool bBold, bItalic, bUnderline;
    const char* pszFore; // empty: not set
    const char* pszBack;
};

// Row order matters: created rows are appended one after another, so it becomes their order in the
// list. The ids tie list entries to their captions, so a changed id would leave an existing entry
// without its name.
constexpr DefStyle s_vDefStyles[] = {
    {0, "Menu.StyleSheet.DefItems.Heading0", "Heading", true, 32, true, false, false, "", ""},
    {1, "Menu.StyleSheet.DefItems.Title", "Title", true, 36, true, false, false, "", ""},
    {2, "Menu.StyleSheet.DefItems.Subtitle", "Subtitle", true, 24, false, true, false, "", ""},
    {3, "Menu.StyleSheet.DefItems.Body", "Body", true, 12, false, false, false, "", ""},
    {4, "Menu.StyleSheet.DefItems.Emphasis", "Emphasis", true, 0, false, false, true, "", ""},
    {5, "Menu.StyleSheet.DefItems.Highlight", "Highlight", true, 0, false, false, false, "", "#ffff00"},
    {6, "Menu.StyleSheet.DefItems.Strong", "Strong", true, 0, true, false, false, "", ""},
    {7, "Menu.StyleSheet.DefItems.Quote", "Quote", true, 0, false, true, false, "#9cc2e5", ""},
    {8, "Menu.StyleSheet.DefItems.Link", "Link", true, 0, false, false, true, "#0000ff", ""},
    {30, "Menu.StyleSheet.DefItems.Heading1", "Heading 1", true, 24, true, false, false, "", ""},
    {31, "Menu.StyleSheet.DefItems.Heading2", "Heading 2", true, 20, true, false, false, "", ""},
    {32, "Menu.StyleSheet.DefItems.Heading3", "Heading 3", true, 18, true, false, false, "", ""},
    {33, "Menu.StyleSheet.DefItems.Heading4", "Heading 4", true, 15, true, false, false, "", ""},
    {34, "Menu.StyleSheet.DefItems.Heading5", "Heading 5", true, 13, true, false, false, "", ""},
    {35, "Menu.StyleSheet.DefItems.Heading6", "Heading 6", false, 0, false, false, false, "", ""},
    {36, "Menu.StyleSheet.DefItems.Heading7", "Heading 7", false, 0, false, false, false, "", ""},
    {37, "Menu.StyleSheet.DefItems.Heading8", "Heading 8", false, 0, false, false, false, "", ""},
    {38, "Menu.StyleSheet.DefItems.Heading9", "Heading 9", false, 0, false, false, false, "", ""},
};

// Reads the first character, so psz must not be null. An empty string gives an invalid colour,
// which createDefTextStyles turns into a cleared "set" flag.
QColor colourOf(const char* psz)
{
    return *psz ? QColor(QLatin1String(psz)) : QColor();
}

} // namespace

// Can run on a filled list: add removes the entry of the same id and appends the new one, so a
// changed built-in style gets its table format back. A list with ids 300, 0, 1 ends as 300, 0, 1,
// 2 and so on.
void _CAppSettings::createDefTextStyles()
{
    for (const DefStyle& d : s_vDefStyles) {
        if (!d.bCreated)
            continue;
        _CNamedTextStyle x;
        x.m_nID = d.nId;
        x.m_dFontSize = d.dSize;
        x.m_bBold = d.bBold;
        x.m_bItalic = d.bItalic;
        x.m_bUnderline = d.bUnderline;
        x.m_clrForeground = colourOf(d.pszFore);
        x.m_clrBackground = colourOf(d.pszBack);
        // The flags follow from the values. Emphasis has size 0 and underline, so its size counts
        // as not set and its style as set; Highlight ends with the background flag alone.
        x.m_bSizeSet = x.m_dFontSize >= 1.0;
        x.m_bStyleSet = x.m_bBold || x.m_bItalic || x.m_bUnderline || x.m_bStrikeout;
        x.m_bForegroundSet = x.m_clrForeground.isValid();
        x.m_bBackgroundSet = x.m_clrBackground.isValid();
        m_xTextStyle.add(x, true);
    }
}

// Searches all rows, also those that are not created, so id 36 still gets the caption of "Heading
// 7". An id without a row, such as 12, gives an empty string.
QString _CNamedTextStyles::nameOfDefStyleItem(const _CNamedTextStyle& xStyle)
{
    for (const DefStyle& d : s_vDefStyles) {
        if (d.nId == xStyle.m_nID)
            return g_xOpt.msgOf(QLatin1String(d.pszKey), QLatin1String(d.pszCaption));
    }
    return QString();
}
