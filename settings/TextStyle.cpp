// Text styles with enable flags: normalising copy, comparison, font and key=value form.
#include "settings/TextStyle.h"

#include "core/IniValues.h"
#include "core/KeyValEntries.h"

#include <cmath>

// Holds a character format whose parts can each be left out, by pairing the inherited fields with
// enable flags. Copying resets each part whose flag is off, and comparison and storage look at the
// values as well as the flags, so both must agree. That is why the base class's black and
// transparent colours are made invalid here. Reading goes the other way: the format is read first
// and the flags are then derived from it.
_CTextStyle::_CTextStyle()
{
    m_clrForeground = QColor();
    m_clrBackground = QColor();
}

// The copy constructor ends here too, so a value set without its flag is lost on the next copy:
// size 12 with m_bSizeSet off arrives as 0. Set the flag together with the value.
_CTextStyle& _CTextStyle::operator=(const _CTextStyle& x)
{
    _CTextCharFormat::operator=(x);
    m_bFamilySet = x.m_bFamilySet;
    m_bSizeSet = x.m_bSizeSet;
    m_bStyleSet = x.m_bStyleSet;
    m_bForegroundSet = x.m_bForegroundSet;
    m_bBackgroundSet = x.m_bBackgroundSet;
    if (!m_bFamilySet)
        m_sFontFamily.clear();
    if (!m_bSizeSet)
        m_dFontSize = 0;
    if (!m_bStyleSet)
        m_bBold = m_bItalic = m_bUnderline = m_bStrikeout = false;
    if (!m_bForegroundSet)
        m_clrForeground = QColor();
    if (!m_bBackgroundSet)
        m_clrBackground = QColor();
    return *this;
}

bool _CTextStyle::operator==(const _CTextStyle& x) const
{
    // Family, size and colours are compared even when their flag is off, which works because
    // copying clears such parts. Sizes less than 0.01 apart are equal, so 10 matches 10.005.
    if (m_bFamilySet != x.m_bFamilySet || m_sFontFamily != x.m_sFontFamily)
        return false;
    if (m_bSizeSet != x.m_bSizeSet || std::fabs(m_dFontSize - x.m_dFontSize) >= 0.01)
        return false;
    if (m_bStyleSet != x.m_bStyleSet)
        return false;
    if (m_bStyleSet && (m_bBold != x.m_bBold || m_bItalic != x.m_bItalic || m_bUnderline != x.m_bUnderline ||
                        m_bStrikeout != x.m_bStrikeout))
        return false;
    return m_bForegroundSet == x.m_bForegroundSet && m_clrForeground == x.m_clrForeground &&
           m_bBackgroundSet == x.m_bBackgroundSet && m_clrBackground == x.m_clrBackground;
}

QFont _CTextStyle::font(const QFont& xBase) const
{
    QFont xFont(xBase);
    if (m_bFamilySet && !m_sFontFamily.isEmpty())
        xFont.setFamily(m_sFontFamily);
    if (m_bSizeSet && m_dFontSize >= 1.0)
        xFont.setPointSizeF(m_dFontSize);
    // With the flag off, a bold or italic xBase stays so; the base class's version would reset it.
    if (m_bStyleSet) {
        xFont.setWeight(m_bBold ? QFont::Bold : QFont::Normal);
        xFont.setItalic(m_bItalic);
        xFont.setUnderline(m_bUnderline);
        xFont.setStrikeOut(m_bStrikeout);
    }
    return xFont;
}

bool _CTextStyle::isEmpty() const
{
    if (!m_bFamilySet && !m_bSizeSet && !m_bStyleSet && !m_bForegroundSet && !m_bBackgroundSet)
        return true;
    // Flags that are on without a usable value still count as empty. m_bStyleSet alone makes the
    // style non-empty even with all four styles off, because it then switches them off in font().
    return m_sFontFamily.isEmpty() && m_dFontSize < 1.0 && !m_clrForeground.isValid() &&
           !m_clrBackground.isValid() && !m_bStyleSet;
}

void iniPut(_CKeyValEntries& xEntries, const QString& sPrefix, const _CTextStyle& xStyle)
{
    if (sPrefix.isEmpty())
        return;
    // The cast selects the overload for the plain format; without it this function would call
    // itself without end.
    iniPut(xEntries, sPrefix, static_cast<const _CTextCharFormat&>(xStyle));
    // Written as "0" too, so that iniGet takes the flag from this key and does not infer it from
    // the style keys.
    iniPut(xEntries, sPrefix + QStringLiteral(".FontStyle"),
           xStyle.m_bStyleSet ? QStringLiteral("1") : QStringLiteral("0"));
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sPrefix, _CTextStyle& xStyle,
            const _CTextStyle& xDef)
{
    if (sPrefix.isEmpty())
        return;
    // Copied before xStyle is written, as both may be the same object. The copy also clears the
    // parts xDef has switched off, so they give no defaults.
    const _CTextStyle xD(xDef);
    _CTextCharFormat xFmt;
    iniGet(xEntries, sPrefix, xFmt, static_cast<const _CTextCharFormat&>(xD));
    // The cast assigns the format part only. The class's own assignment would also overwrite the
    // flags and clear parts by them.
    static_cast<_CTextCharFormat&>(xStyle) = xFmt;
    xStyle.m_bFamilySet = !xStyle.m_sFontFamily.isEmpty();
    xStyle.m_bSizeSet = xStyle.m_dFontSize >= 1.0;
    xStyle.m_bForegroundSet = xStyle.m_clrForeground.isValid();
    xStyle.m_bBackgroundSet = xStyle.m_clrBackground.isValid();

    const QString sP = sPrefix + QLatin1Char('.');
    if (xEntries.entries().contains(sP + QStringLiteral("FontStyle"))) {
        iniGet(xEntries, sP + QStringLiteral("FontStyle"), xStyle.m_bStyleSet, false);
    } else {
        static const char* const s_vStyleKeys[] = {"Bold",          "Font.Bold",          "FontBold",
                                                   "Italic",        "Font.Italic",        "FontItalic",
                                                   "Underline",     "Font.Underline",     "FontUnderline",
                                                   "StrikeOut",     "Font.StrikeOut",     "FontStrikeOut",
                                                   "StrikeThrough", "Font.StrikeThrough", "FontStrikeThrough",
                                                   "Strikeout",     "Font.Strikeout",     "FontStrikeout"};
        // The presence of a key is enough, whatever its value: Bold=0 also means that the style is
        // set, namely to not bold.
        for (const char* psz : s_vStyleKeys) {
            if (xEntries.entries().contains(sP + QLatin1String(psz))) {
                xStyle.m_bStyleSet = true;
                break;
            }
        }
    }
}
