// Character format: fonts, style-sheet text and the key=value form with its aliases.
#include "settings/TextCharFormat.h"

#include "core/IniValues.h"
#include "core/KeyValEntries.h"
#include "settings/AppSettings.h"

#include <QStringList>

namespace {

// Six significant digits without trailing zeros, and a point as decimal sign whatever the locale:
// 10.0 gives "10", 10.5 gives "10.5".
QString sizeText(double d)
{
    return QString::number(d, 'g', 6);
}

// Tells a missing key from one with an unusable value, which the alias loops in iniGet need to
// choose their key.
bool hasKey(const _CKeyValEntries& xEntries, const QString& sKey)
{
    return xEntries.entries().contains(sKey);
}

} // namespace

// Both colours start valid, that is, as set, so applyDefaults does not replace them until they are
// made invalid.
_CTextCharFormat::_CTextCharFormat() : m_clrForeground(Qt::black), m_clrBackground(Qt::transparent) {}

QFont _CTextCharFormat::font(const QFont& xBase) const
{
    QFont xFont(xBase);
    if (!m_sFontFamily.isEmpty())
        xFont.setFamily(m_sFontFamily);
    if (m_dFontSize >= 1.0)
        xFont.setPointSizeF(m_dFontSize);
    // Weight and flags are set in both directions: a format without bold makes a bold xBase
    // normal. Family and size, in contrast, keep xBase's value when unset.
    xFont.setWeight(m_bBold ? QFont::Bold : QFont::Normal);
    xFont.setItalic(m_bItalic);
    xFont.setUnderline(m_bUnderline);
    xFont.setStrikeOut(m_bStrikeout);
    return xFont;
}

QString qssRgbaText(const QColor& xColor)
{
    // Alpha is scaled from 0..255 to 0..1, so 128 becomes 0.501961.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(xColor.red())
        .arg(xColor.green())
        .arg(xColor.blue())
        .arg(QString::number(xColor.alpha() / 255.0, 'g', 6));
}

QString _CTextCharFormat::toQssString() const
{
    QStringList vDecl;
    // A fully transparent foreground gives no declaration, so the widget's inherited colour
    // applies. For any other, the opacity from the settings, held to 0..255, replaces the colour's
    // own alpha.
    if (m_clrForeground.isValid() && m_clrForeground.alpha() != 0) {
        QColor c(m_clrForeground);
        c.setAlpha(qBound(0, g_xOpt.m_nAppUIForegroundOpacity, 255));
        vDecl << QStringLiteral("color: %1").arg(qssRgbaText(c));
    }
    if (m_clrBackground.isValid()) {
        // Alpha 0 is tested before the opacity is applied; otherwise a transparent background
        // would turn into a visible one. It is written out, unlike a transparent foreground, so
        // that it overrides other rules.
        if (m_clrBackground.alpha() == 0) {
            vDecl << QStringLiteral("background-color: transparent");
        } else {
            QColor c(m_clrBackground);
            c.setAlpha(qBound(0, g_xOpt.m_nAppUIBackgroundOpacity, 255));
            vDecl << QStringLiteral("background-color: %1").arg(qssRgbaText(c));
        }
    }
    if (!m_sFontFamily.isEmpty())
        vDecl << QStringLiteral("font-family: \"%1\"").arg(m_sFontFamily);
    if (m_dFontSize >= 1.0)
        vDecl << QStringLiteral("font-size: %1pt").arg(sizeText(m_dFontSize));
    if (m_bBold)
        vDecl << QStringLiteral("font-weight: bold");
    if (m_bItalic)
        vDecl << QStringLiteral("font-style: italic");
    // Both lines go into one declaration, because a second text-decoration would replace the
    // first.
    if (m_bUnderline || m_bStrikeout) {
        QStringList vDeco;
        if (m_bUnderline)
            vDeco << QStringLiteral("underline");
        if (m_bStrikeout)
            vDeco << QStringLiteral("line-through");
        vDecl << QStringLiteral("text-decoration: ") + vDeco.join(QLatin1Char(' '));
    }
    return vDecl.join(QStringLiteral("; "));
}

bool _CTextCharFormat::setFamily(const QString& sFamily)
{
    // A refused name leaves the earlier family in place.
    if (sFamily.isEmpty() || sFamily.size() > 127)
        return false;
    m_sFontFamily = sFamily;
    return true;
}

// A font sized in pixels reports -1 points, which counts here as size not set. Oblique counts as
// italic. The colours are not touched.
void _CTextCharFormat::initWithQFont(const QFont& xFont)
{
    m_sFontFamily = xFont.family();
    m_dFontSize = xFont.pointSizeF();
    m_bBold = xFont.weight() > 57;
    m_bItalic = xFont.style() != QFont::StyleNormal;
    m_bUnderline = xFont.underline();
    m_bStrikeout = xFont.strikeOut();
}

// The style flags cannot be filled in: false does not tell "off" from "not set". Returns this
// object so calls can be chained.
_CTextCharFormat& _CTextCharFormat::applyDefaults(const _CTextCharFormat& xOther)
{
    if (m_sFontFamily.isEmpty())
        m_sFontFamily = xOther.m_sFontFamily;
    if (m_dFontSize < 1.0)
        m_dFontSize = xOther.m_dFontSize;
    if (!m_clrForeground.isValid())
        m_clrForeground = xOther.m_clrForeground;
    if (!m_clrBackground.isValid())
        m_clrBackground = xOther.m_clrBackground;
    return *this;
}

_CTextCharFormat& _CTextCharFormat::applyDefaults(const QFont& xFont)
{
    if (m_sFontFamily.isEmpty())
        m_sFontFamily = xFont.family();
    // A font sized in pixels gives -1, so the size then still counts as not set.
    if (m_dFontSize < 1.0)
        m_dFontSize = xFont.pointSizeF();
    return *this;
}

// A flag that is off leaves no key, so reading it back yields the default given to iniGet, not
// necessarily false. The same holds for an unset family, size or colour.
void iniPut(_CKeyValEntries& xEntries, const QString& sPrefix, const _CTextCharFormat& xFmt)
{
    if (sPrefix.isEmpty())
        return;
    if (!xFmt.m_sFontFamily.isEmpty())
        iniPut(xEntries, sPrefix + QStringLiteral(".FontFamily"), xFmt.m_sFontFamily);
    if (xFmt.m_dFontSize >= 1.0)
        iniPut(xEntries, sPrefix + QStringLiteral(".FontSize"), sizeText(xFmt.m_dFontSize));
    if (xFmt.m_bBold)
        iniPut(xEntries, sPrefix + QStringLiteral(".Bold"), QStringLiteral("1"));
    if (xFmt.m_bItalic)
        iniPut(xEntries, sPrefix + QStringLiteral(".Italic"), QStringLiteral("1"));
    if (xFmt.m_bUnderline)
        iniPut(xEntries, sPrefix + QStringLiteral(".Underline"), QStringLiteral("1"));
    if (xFmt.m_bStrikeout)
        iniPut(xEntries, sPrefix + QStringLiteral(".Strikeout"), QStringLiteral("1"));
    if (xFmt.m_clrForeground.isValid())
        iniPut(xEntries, sPrefix + QStringLiteral(".Foreground.Color"), xFmt.m_clrForeground);
    if (xFmt.m_clrBackground.isValid())
        iniPut(xEntries, sPrefix + QStringLiteral(".Background.Color"), xFmt.m_clrBackground);
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sPrefix, _CTextCharFormat& xFmt,
            const _CTextCharFormat& xDef)
{
    const _CTextCharFormat xD(xDef); // xDef may be xFmt itself
    // The defaults go in first, so an empty prefix or a field without a key ends with xDef's
    // value.
    xFmt = xD;
    if (sPrefix.isEmpty())
        return;
    const QString sP = sPrefix + QLatin1Char('.');

    static const char* const s_vFamily[] = {"FontName",  "FaceName",      "FontFamily",
                                            "Font.Name", "Font.FaceName", "Font.Family"};
    // The array order is the precedence. A key that is present but yields an empty family does not
    // end the search; the next alias gets its turn.
    for (const char* psz : s_vFamily) {
        const QString sKey = sP + QLatin1String(psz);
        if (!hasKey(xEntries, sKey))
            continue;
        iniGet(xEntries, sKey, xFmt.m_sFontFamily, xD.m_sFontFamily);
        if (!xFmt.m_sFontFamily.isEmpty())
            break;
    }

    static const char* const s_vSize[] = {"FontSize", "Font.Size", "Font.FontSize", "Font.PointSize"};
    // Same rule for the size: if FontSize reads as 0 and Font.Size as 11, the result is 11.
    for (const char* psz : s_vSize) {
        const QString sKey = sP + QLatin1String(psz);
        if (!hasKey(xEntries, sKey))
            continue;
        iniGet(xEntries, sKey, xFmt.m_dFontSize, xD.m_dFontSize);
        if (xFmt.m_dFontSize >= 1.0)
            break;
    }

    // For flags the first key present decides, whatever its value, since off is a valid answer:
    // Bold=0 wins over a later FontBold=1.
    auto readFlag = [&](std::initializer_list<const char*> vAliases, bool& bVal, bool bDef) {
        for (const char* psz : vAliases) {
            const QString sKey = sP + QLatin1String(psz);
            if (hasKey(xEntries, sKey)) {
                iniGet(xEntries, sKey, bVal, bDef);
                return;
            }
        }
    };
    readFlag({"Bold", "Font.Bold", "FontBold"}, xFmt.m_bBold, xD.m_bBold);
    readFlag({"Italic", "Font.Italic", "FontItalic"}, xFmt.m_bItalic, xD.m_bItalic);
    readFlag({"Underline", "Font.Underline", "FontUnderline"}, xFmt.m_bUnderline, xD.m_bUnderline);
    readFlag({"StrikeOut", "Font.StrikeOut", "FontStrikeOut", "Strikeout", "Font.Strikeout", "FontStrikeout",
              "StrikeThrough", "Font.StrikeThrough", "FontStrikeThrough"},
             xFmt.m_bStrikeout, xD.m_bStrikeout);

    // Colours follow the family's rule: a key whose value gives no valid colour passes the search
    // on to the next alias.
    auto readColor = [&](std::initializer_list<const char*> vAliases, QColor& clr, const QColor& clrDef) {
        for (const char* psz : vAliases) {
            const QString sKey = sP + QLatin1String(psz);
            if (!hasKey(xEntries, sKey))
                continue;
            iniGet(xEntries, sKey, clr, clrDef);
            if (clr.isValid())
                return;
        }
    };
    readColor({"Foreground.Color", "ForeColor", "Color.Fore", "ForegroundColor"}, xFmt.m_clrForeground,
              xD.m_clrForeground);
    readColor({"Background.Color", "BackColor", "Color.Back", "BackgroundColor"}, xFmt.m_clrBackground,
              xD.m_clrBackground);
}
